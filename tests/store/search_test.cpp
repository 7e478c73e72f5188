#include <algorithm>
#include <functional>

#include "map_seed.h"

using namespace testsupport;

namespace {

// What a search is asked for; by default topic titles, as user 1 of group 1.
struct Ask {
    bool titles = true;
    bool notes = false;
    bool documents = false;
    bool property_names = false;
    bool property_values = false;
    bool metadata = false;
    int64_t scope = 0;
    int64_t user = 1;
    std::string groups = "(1) ";
    bool admin = false;
};

Ask Everything()
{
    Ask a;
    a.notes = a.documents = a.property_names = a.property_values = true;
    return a;
}

std::vector<SearchRecord> Find(SearchFn* search, const std::string& text, const Ask& a)
{
    std::vector<SearchRecord> results(2);  // the search empties the list first
    search(&results, text, a.titles, a.notes, a.documents, a.property_names, a.property_values,
           a.metadata, 0, a.user, 0, 0, " ", " ", " ", " ", a.scope, a.user, a.groups, a.admin);
    return results;
}

// "T name" for a topic hit, "D name" for a document hit, in list order.
std::vector<std::string> Names(const std::vector<SearchRecord>& hits)
{
    std::vector<std::string> names;
    for (const auto& h : hits)
        names.push_back((h.kind == SearchKindTopic ? "T " : h.kind == SearchKindDocument ? "D " : "? ") +
                        h.name);
    return names;
}

using List = std::vector<std::string>;

class SearchTest : public MapSeedTest {
protected:
    List Search(const std::string& text, const Ask& a = {}) { return Names(Find(STORE(Search), text, a)); }
    List Wildcard(const std::string& text, const Ask& a = {})
    {
        return Names(Find(STORE(WildcardSearch), text, a));
    }
    List Exact(const std::string& text, const Ask& a = {}) { return Names(Find(STORE(ExactSearch), text, a)); }

    // Natural-language search ignores words found in half of the rows; a few
    // unrelated rows keep the searched ones rare.
    void Fillers()
    {
        for (int i = 0; i < 4; ++i) {
            int64_t t = Topic("filler " + std::to_string(i));
            Note(t, "nothing to see " + std::to_string(i));
            Property(t, "misc", "weight", "grey");
        }
    }

    // The rows the server's tables have handed over, on every connection
    // (the statement that asks adds a few of its own, the same each time).
    int64_t RowsRead()
    {
        int64_t rows = 0;
        for (const auto& counter : Select("show global status like 'Handler_read%'"))
            rows += std::stoll(counter[1]);
        return rows;
    }

    int64_t Statements()
    {
        return std::stoll(Select("show global status like 'Com_select'")[0][1]);
    }
};

}  // namespace

TEST_F(SearchTest, TitlesNotesAndPropertiesInOneListSortedByName)
{
    Topic("Zebra river");
    int64_t beta = Topic("Beta");
    Note(beta, "down by the river bank");
    int64_t gamma = Topic("Gamma");
    Property(gamma, "Geography", "flows into", "river delta");
    // One hit for the title and one per matching property row.
    int64_t river = Topic("river");
    Property(river, "river", "river", "x");
    Property(river, "Water", "kind", "river");
    Fillers();

    const List all = {"T Beta", "T Gamma", "T Zebra river", "T river", "T river", "T river"};
    EXPECT_EQ(Search("river", Everything()), all);
    Ask titles_only;
    EXPECT_EQ(Search("river", titles_only), (List{"T Zebra river", "T river"}));
    // The note found by the other two searches is the note itself, named
    // with its topic's id.
    const std::string note = "D " + std::to_string(beta);
    EXPECT_EQ(Wildcard("river", Everything()),
              (List{note, "T Gamma", "T Zebra river", "T river", "T river", "T river"}));
    EXPECT_EQ(Exact("down by the river bank", Everything()), (List{note}));
    EXPECT_EQ(Exact("river", Everything()), (List{"T river", "T river", "T river"}));
}

TEST_F(SearchTest, HitsCarryTheRowsOfTheirTopicOrDocument)
{
    int64_t topic = Topic("Lighthouse", "wr-", 1, 1);
    Fillers();
    int64_t doc = Document("lighthouse plans.pdf", topic);
    Exec("update documents set size = 1234, lock_user = 1, lock_descr = 'checked out', "
         "lock_timestamp = '20250107000000' where id = " + std::to_string(doc));

    auto hits = Find(STORE(Search), "lighthouse", Everything());
    ASSERT_EQ(hits.size(), 2u);
    const SearchRecord& t = hits[0];
    EXPECT_EQ(t.kind, SearchKindTopic);
    EXPECT_EQ(t.id, topic);
    EXPECT_EQ(t.name, "Lighthouse");
    EXPECT_EQ(t.user_id, 1);
    EXPECT_EQ(t.group_id, 1);
    EXPECT_STREQ(t.rights, "wr-");
    EXPECT_EQ(t.date_cre, "20260101000000");
    EXPECT_EQ(t.date_upd, "20260102000000");
    EXPECT_EQ(t.lock_user, 0);
    EXPECT_EQ(t.size, 0);
    EXPECT_EQ(t.lock_descr, "");

    const SearchRecord& d = hits[1];
    EXPECT_EQ(d.kind, SearchKindDocument);
    EXPECT_EQ(d.id, doc);
    EXPECT_EQ(d.name, "lighthouse plans.pdf");
    EXPECT_EQ(d.size, 1234);
    EXPECT_EQ(d.lock_user, 1);
    EXPECT_EQ(d.lock_descr, "checked out");
    EXPECT_EQ(d.lock_timestamp, "20250107000000");
    EXPECT_EQ(d.date_cre, "20260103000000");
    EXPECT_EQ(d.date_upd, "20260104000000");
    EXPECT_STREQ(d.rights, "wr-");

    // A note is never a document hit, whatever its text.
    Note(topic, "lighthouse keeper");
    Ask documents_only;
    documents_only.titles = false;
    documents_only.documents = true;
    for (auto* search : {STORE(Search), STORE(WildcardSearch)})
        EXPECT_EQ(Names(Find(search, "lighthouse", documents_only)), (List{"D lighthouse plans.pdf"}));
    EXPECT_EQ(Exact("lighthouse plans.pdf", documents_only), (List{"D lighthouse plans.pdf"}));
}

TEST_F(SearchTest, ScopeAndMetadata)
{
    int64_t season = Topic("Season");
    TopicScope(Topic("apple inside"), season);
    Topic("apple outside");
    int64_t meta = Topic("apple meta");
    TopicScope(meta, season);
    TopicScope(meta, NodeIdMetadataScope);
    DocScope(Document("apple.txt"), season);
    DocScope(Document("apple-meta.txt"), NodeIdMetadataScope);
    int64_t noted = Topic("Orchard");
    TopicScope(noted, season);
    DocScope(Note(noted, "apple trees"), season);

    struct Case {
        int64_t scope;
        bool metadata;
        List expected;
    };
    const Case cases[] = {
        {0, false, {"T Orchard", "T apple inside", "T apple outside", "D apple.txt"}},
        {season, false, {"T Orchard", "T apple inside", "D apple.txt"}},
        {season, true, {"T Orchard", "T apple inside", "T apple meta", "D apple.txt"}},
        {0, true,
         {"T Orchard", "T apple inside", "T apple meta", "T apple outside", "D apple-meta.txt",
          "D apple.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scope " << c.scope << " metadata " << c.metadata);
        Ask a;
        a.documents = a.notes = true;
        a.scope = c.scope;
        a.metadata = c.metadata;
        EXPECT_EQ(Search("apple", a), c.expected);
    }
}

TEST_F(SearchTest, ScopeOfAListLongerThanOneLookUpByIds)
{
    // 1,500 topics: every third in the season, every fifth in the metadata.
    int64_t season = Topic("Season");
    std::string topics, scopes;
    for (int i = 0; i < 1500; ++i) {
        const std::string id = std::to_string(1000 + i);
        topics += (i ? ", (" : "(") + id + ", 'bulk " + std::to_string(i) + "', 1, 1, 'wrr')";
        if (i % 3 == 0)
            scopes += (scopes.empty() ? "(" : ", (") + id + ", " + std::to_string(season) + ")";
        if (i % 5 == 0)
            scopes += (scopes.empty() ? "(" : ", (") + id + ", 6)";
    }
    Exec("insert into node (node_id, name, group_id, user_id, rights) values " + topics);
    Exec("insert into node_scope (node_id, scope_id) values " + scopes);
    auto count_of = [&](int64_t scope, bool metadata) {
        Ask a;
        a.scope = scope;
        a.metadata = metadata;
        return Find(STORE(Search), "bulk", a).size();
    };
    EXPECT_EQ(count_of(0, true), 1500u);
    EXPECT_EQ(count_of(0, false), 1200u);
    EXPECT_EQ(count_of(season, true), 500u);
    EXPECT_EQ(count_of(season, false), 400u);
}

TEST_F(SearchTest, ReadFilterForUsersAndAdministrators)
{
    OtherUser();
    int64_t secret = Topic("secret plan", "w--", 1, 1);
    Topic("group plan", "wr-", 1, 2);
    Topic("open plan", "wrr", 1, 1);
    Topic("own plan", "w--", 2, 2);
    Property(secret, "plan", "plan", "plan");
    // Notes are made readable by all; the topic's own rights still hide it.
    Note(secret, "plan");
    Document("plan.doc", 0, "w--", 1);
    Fillers();

    Ask other = Everything();
    other.user = 2;
    other.groups = "(2) ";
    const List readable = {"T group plan", "T open plan", "T own plan"};
    EXPECT_EQ(Search("plan", other), readable);
    EXPECT_EQ(Wildcard("plan", other), readable);
    EXPECT_EQ(Exact("plan", other), List{});

    Ask admin = other;
    admin.admin = true;
    EXPECT_EQ(Search("plan", admin),
              (List{"T group plan", "T open plan", "T own plan", "D plan.doc", "T secret plan",
                    "T secret plan", "T secret plan"}));
    // the note by its text, the topic by its property
    EXPECT_EQ(Exact("plan", admin), (List{"D " + std::to_string(secret), "T secret plan"}));

    Ask no_group = other;
    no_group.user = 3;
    no_group.groups = "() ";
    EXPECT_EQ(Search("plan", no_group), (List{"T open plan"}));

    // A group list in any other form than the login's reads nothing.
    Ask forged = other;
    forged.groups = "(2) or 1=1";
    EXPECT_EQ(Search("plan", forged), List{});
}

TEST_F(SearchTest, NoteOfATopicTheUserMayNotReadIsNotListed)
{
    OtherUser();
    int64_t hidden = Topic("Hidden diary", "w--", 1, 1);
    int64_t shown = Topic("Shown diary", "wrr", 1, 1);
    int64_t hidden_note = Note(hidden, "whispered confession");
    int64_t shown_note = Note(shown, "public confession");
    Fillers();
    Ask notes;
    notes.titles = false;
    notes.notes = true;
    notes.user = 2;
    notes.groups = "(2) ";
    EXPECT_EQ(Search("confession", notes), (List{"T Shown diary"}));
    EXPECT_EQ(Wildcard("confession", notes), (List{"D " + std::to_string(shown)}));
    EXPECT_EQ(Exact("whispered confession", notes), List{});
    notes.admin = true;
    EXPECT_EQ(Search("confession", notes), (List{"T Hidden diary", "T Shown diary"}));
    (void)hidden_note;
    (void)shown_note;
}

TEST_F(SearchTest, PercentAloneMatchesAllButNotInTheExactSearch)
{
    int64_t star = Topic("a*b");
    Topic("a%b");
    Topic("axb");
    Property(star, "c", "n", "v");
    Note(star, "some text");
    Document("file.txt");
    const int64_t outside_metadata =
        Count("select count(*) from node where node_id not in "
              "(select node_id from node_scope where scope_id = 6)");

    auto hits = Find(STORE(Search), "%", Everything());
    // every topic by title, the one property, the one note and the document
    EXPECT_EQ(static_cast<int64_t>(hits.size()), outside_metadata + 3);
    EXPECT_TRUE(std::is_sorted(hits.begin(), hits.end(),
                               [](auto& a, auto& b) { return a.name < b.name; }));

    // The exact search compares literally: "%" and "*" are plain characters.
    EXPECT_EQ(Exact("%", Everything()), List{});
    EXPECT_EQ(Exact("a*b"), (List{"T a*b"}));
    EXPECT_EQ(Exact("a%b"), (List{"T a%b"}));
    EXPECT_EQ(Exact("*"), List{});
    Topic("%");
    EXPECT_EQ(Exact("%"), (List{"T %"}));

    // The wildcard search of nothing looks for "%%", which is no word.
    EXPECT_EQ(Wildcard("", Everything()), List{});
}

// The fall-back search takes a text with a "*" as a pattern on titles and
// document names: "*" for any run of characters, anywhere; every other
// character, "%", "_" and the backslash included, for itself. The full-text
// search cannot look up a word by its end, and leaves to it a text whose
// words all have a leading "*", or where one of those is required or
// excluded.
TEST_F(SearchTest, TheWildcardSearchMatchesTitlesAndDocumentNamesAsAPattern)
{
    Topic("Apollo");
    Topic("Banana split");
    Topic("50% off");
    Topic("50 cents");
    Topic("snake_case");
    Topic("snakeXcase");
    Topic("back\\slash");
    Topic("Hidden apollo", "w--", 1, 1);
    Document("Apollo notes.pdf", 0, "wrr");
    Document("report_2024.txt", 0, "wrr");
    Document("report-2024.txt", 0, "wrr");
    Document("apollo plans.pdf", 0, "w--");
    Fillers();
    Ask titles_and_documents;
    titles_and_documents.documents = true;
    titles_and_documents.user = 2;
    titles_and_documents.groups = "(2) ";
    OtherUser();
    const List apollo = {"T Apollo", "D Apollo notes.pdf"};
    struct Case {
        const char* text;
        List expected;
    };
    const Case cases[] = {
        {"*ollo", apollo},
        {"ap*lo", apollo},
        {"apol*", apollo},
        {"*POLL", apollo},
        {"*nan*", {"T Banana split"}},
        {"b*n*a*t", {"T Banana split"}},
        {"50%*", {"T 50% off"}},
        {"snake_case*", {"T snake_case"}},
        {"report_2024*", {"D report_2024.txt"}},
        {"*k\\s", {"T back\\slash"}},
        {"*zzz*", {}},
        {"*ollo notes", {"D Apollo notes.pdf"}},
        // Without a "*", whole words, as the full-text indexes hold them.
        {"POLL", {}},
        {"APOLLO", apollo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Wildcard(c.text, titles_and_documents), c.expected);
    }
    for (const char* leading : {"*ollo", "*nan*", "*ollo *nan*"}) {
        SCOPED_TRACE(leading);
        EXPECT_EQ(Search(leading, titles_and_documents), List{}) << "left to the pattern";
    }
    EXPECT_EQ(Search("apol*", titles_and_documents), apollo);
}

// The fall-back search follows a search that found nothing: a word in no
// name costs it index look-ups alone, and a pattern reads the documents'
// table once at most, the notes' rows with it where the server would
// rather scan it than look the documents up by their type.
TEST_F(SearchTest, AMissReadsNoRowsAndAPatternTheDocumentsOnce)
{
    // Topics each with a note and a document, as many documents as notes.
    constexpr int kTopics = 300;
    std::string topics, documents, links;
    for (int i = 0; i < kTopics; ++i) {
        const std::string topic = std::to_string(1000 + i), note = std::to_string(5000 + 2 * i),
                          file = std::to_string(5001 + 2 * i);
        const std::string comma = i ? ", " : "";
        topics += comma + "(" + topic + ", 'Place " + topic + "', 1, 1, 'wrr')";
        documents += comma + "(" + note + ", 'note', '" + topic + "', '" +
                     std::string(1000, 'b') + "', 'about place " + topic + "', 'www'), (" + file +
                     ", 'pdf', 'map of " + topic + ".pdf', 'body', '', 'wr-')";
        links += comma + "(" + topic + ", " + note + ", 0), (" + topic + ", " + file + ", 0)";
    }
    Exec("insert into node (node_id, name, group_id, user_id, rights) values " + topics);
    Exec("insert into documents (id, doctype, title, data, textsearch, rights) values " +
         documents);
    Exec("insert into node_doc (id_node, id_doc, inheritable) values " + links);

    auto rows_read = [&](SearchFn* search, const std::string& text, const Ask& a) {
        const int64_t before = RowsRead();
        EXPECT_EQ(Names(Find(search, text, a)), List{}) << text;
        return RowsRead() - before;
    };
    // A handful of rows beyond the first search's; the pattern reads each
    // row of the table once at most.
    const int64_t first = rows_read(STORE(Search), "nowhere", Everything());
    EXPECT_LT(rows_read(STORE(WildcardSearch), "nowhere", Everything()), first + 30);
    // A pattern beside a word is read only on the rows the word finds.
    for (const char* text : {"+nowhere +*zz*", "nowhere -*zz*"})
        EXPECT_LT(rows_read(STORE(Search), text, Everything()), first + 30) << text;
    Ask documents_only;
    documents_only.titles = false;
    documents_only.documents = true;
    EXPECT_LT(rows_read(STORE(WildcardSearch), "*zz*", documents_only), first + 2 * kTopics + 30);
    // The pattern is read on document names alone: a note, named by its
    // topic's id, is no document here.
    Ask every_document = documents_only;
    every_document.admin = true;
    EXPECT_EQ(Names(Find(STORE(WildcardSearch), "*1001*", every_document)),
              List{"D map of 1001.pdf"});
}

TEST_F(SearchTest, QuotesAndBackslashesAreSearchedAsText)
{
    const std::string name = "O'Brien's \"quoted\" back\\slash";
    Topic(name);
    Topic("unrelated");
    Fillers();
    struct Case {
        const char* text;
        bool found;
    };
    const Case cases[] = {
        {"O'Brien's", true},  {"\"quoted\"", true}, {"back\\slash", true},
        {"slash\\", true},    {"'", false},         {"\\", false},
        {"' or 1=1 -- ", false}, {"\\' or name like '%", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Search(c.text), c.found ? List{"T " + name} : List{});
    }
    EXPECT_EQ(Exact(name), List{"T " + name});
    EXPECT_EQ(Wildcard("O'Brien's"), List{"T " + name});
}

TEST_F(SearchTest, ShortAndCommonWordsAreFound)
{
    // The wildcard search looks for words in property values.
    for (const char* title : {"AI lab", "The art of war", "About the house", "Go is a game",
                              "What it is"})
        Property(Topic(title), "misc", "title", title);
    Fillers();
    Ask values;
    values.titles = false;
    values.property_values = true;
    struct Case {
        const char* word;
        List expected;
    };
    const Case cases[] = {
        {"AI", {"T AI lab"}},
        {"art", {"T The art of war"}},
        {"war", {"T The art of war"}},
        {"of", {"T The art of war"}},
        {"go", {"T Go is a game"}},
        {"about", {"T About the house"}},
        {"the", {"T About the house", "T The art of war"}},
        {"is", {"T Go is a game", "T What it is"}},
        {"what", {"T What it is"}},
        {"+art +war", {"T The art of war"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(Search(c.word), c.expected);
        EXPECT_EQ(Wildcard(c.word, values), c.expected);
    }
}

// What a user types is searched whatever operator characters it holds: an
// operator that applies to something keeps its meaning, one that applies to
// nothing is left out, and no list is lost to a statement the server
// refuses.
TEST_F(SearchTest, OperatorCharactersAreKeptWhereTheyApplyAndDroppedElsewhere)
{
    Topic("River delta");
    Topic("River mouth");
    Topic("Lake shore");
    Topic("Mountain lake");
    Topic("Riverside");
    const List rivers = {"T River delta", "T River mouth"};
    const List lakes = {"T Lake shore", "T Mountain lake"};
    // What "river*" finds, and "river" alone does not.
    const List prefixed = {"T River delta", "T River mouth", "T Riverside"};
    const std::string deep = std::string(40, '(') + "river" + std::string(40, ')');
    std::string long_phrase = "river \"";
    for (int i = 0; i < 200; ++i)
        long_phrase += "w" + std::to_string(i) + " ";
    long_phrase += '"';
    // Brackets deeper than the server takes lose their operators, not the
    // pattern's meaning.
    const std::string deep_excluded = "river " + std::string(33, '(') + "-(mouth *elt*)";
    const std::string deep_required = "river " + std::string(33, '(') + "+(*elt*)";
    struct Case {
        std::string text;
        List expected;
    };
    const Case cases[] = {
        // Alone, an operator looks for nothing; beside a word, it is left out.
        {"+", {}},
        {"-", {}},
        {"*", {}},
        {"~", {}},
        {"<", {}},
        {">", {}},
        {"(", {}},
        {")", {}},
        {"(((", {}},
        {"\"\"", {}},
        {"'--", {}},
        {"river +", rivers},
        {"river -", rivers},
        {"river-", rivers},
        {"river *", rivers},
        {"river ~", rivers},
        {"river <", rivers},
        {"river >", rivers},
        {"river (", rivers},
        {"river )", rivers},
        {"river)", rivers},
        {"@river", rivers},
        {"river '--", rivers},
        {"river') or 1=1 -- ", rivers},
        {"river%", rivers},
        {"+ river", rivers},
        {"river \"\"", rivers},
        {"river**", prefixed},
        // A word looked up by its end looks for nothing; the others count,
        // where leaving it out can only narrow the list.
        {"lake *delta", lakes},
        {"*delta", {}},
        {"*elt*", {}},
        {"*elt*river", {}},
        {"lake *del*river", lakes},
        {"river ~*elta", rivers},
        {"+river (*elta)", rivers},
        {"river +(mouth *elta)", {"T River mouth"}},
        // Excluded or required, it counts as a word would.
        {"river -*elta", {"T River mouth"}},
        {"delta -*iver", {}},
        {"+river +*elta", {"T River delta"}},
        {"+*delta lake", {"T River delta"}},
        // Inside a bracket, where it would widen the list left out, the
        // text finds nothing.
        {"river (mouth -*elta)", {}},
        {"river -(mouth *elta)", {}},
        {"river -(mouth (*elta))", {}},
        {"river +(*elta)", {}},
        {"river +((*elta) (*outh))", {}},
        {deep_excluded, {}},
        {deep_required, {}},
        // Deeper brackets and longer phrases than the server takes.
        {deep, rivers},
        {long_phrase, rivers},
        // Operators that apply keep their meaning.
        {"+river -delta", {"T River mouth"}},
        {"-+river", rivers},
        {"+-river", {}},
        {"riv*", prefixed},
        {"+riv* -mouth", {"T River delta", "T Riverside"}},
        {"+river -(delta lake)", {"T River mouth"}},
        {"+lake +(shore", {"T Lake shore"}},
        // Brackets left open close at the end; what follows them counts.
        {"((river", rivers},
        {"((river -delta", {"T River mouth"}},
        {"+lake +((shore", {"T Lake shore"}},
        {"lake ((river", {"T Lake shore", "T Mountain lake", "T River delta", "T River mouth"}},
        {"((river))", rivers},
        {"lake ~shore", lakes},
        {"<river >lake", {"T Lake shore", "T Mountain lake", "T River delta", "T River mouth"}},
        {"\"river delta\"", {"T River delta"}},
        {"\"delta river\"", {}},
        {"\"river delta\"@", {"T River delta"}},
        {"\"mountain lake\"@2", {"T Mountain lake"}},
        {"\"river", rivers},
        // Inside a word, a prefix operator only separates words.
        {"lake-shore", lakes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Search(c.text), c.expected);
    }

    // Every list takes the same query.
    int64_t noted = Topic("Noted");
    Note(noted, "a river runs");
    Property(noted, "river", "river", "river");
    Document("river.pdf");
    const List all = Search("river", Everything());
    ASSERT_EQ(all.size(), 5u);
    for (const char* text : {"river )", "river +", "(river"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Search(text, Everything()), all);
    }
}

// A pattern required or excluded keeps the boolean meaning of its operator
// in every list: a row holds every "+" item and no "-" item and, where
// nothing is required, one other item at least.
TEST_F(SearchTest, ARequiredOrExcludedPatternCountsAsAWordInEveryList)
{
    const std::vector<std::string> texts = {
        "alpha",         "alpha beta",      "alpha beta gamma", "alpha stargazer",
        "alpha gazer",   "gazer",           "river bank",       "river delta",
        "river mouth",   "Apollo mission",  "Apollo of Apollonia", "mountain range",
        "mountain chains", "Sean O'Brien", "Sean Obrien"};
    // Each text as a title, a document name, a note and a property value;
    // the topics that hold a note or a value are named by number alone.
    for (size_t i = 0; i < texts.size(); ++i) {
        Topic(texts[i]);
        Document(texts[i] + ".pdf");
        Note(Topic("n" + std::to_string(i)), texts[i]);
        Property(Topic("v" + std::to_string(i)), "misc", "about", texts[i]);
    }
    struct List {
        const char* label;
        Ask ask;
        std::function<std::string(size_t)> hit;
    };
    Ask titles, documents, notes, values;
    documents.titles = notes.titles = values.titles = false;
    documents.documents = notes.notes = values.property_values = true;
    const List lists[] = {
        {"titles", titles, [&](size_t i) { return "T " + texts[i]; }},
        {"document names", documents, [&](size_t i) { return "D " + texts[i] + ".pdf"; }},
        {"note texts", notes, [](size_t i) { return "T n" + std::to_string(i); }},
        {"property values", values, [](size_t i) { return "T v" + std::to_string(i); }},
    };
    struct Case {
        const char* text;
        std::vector<size_t> found;  // indexes in texts
    };
    const Case cases[] = {
        {"alpha -*gazer", {0, 1, 2}},
        {"+alpha +*gazer", {3, 4}},
        {"+*gazer", {3, 4, 5}},
        {"+*gazer -stargazer", {4, 5}},
        {"*gazer -alpha", {5}},
        {"-*gazer", {}},
        {"-*gazer -alpha", {}},
        // Beside words, a pattern with no operator is left out.
        {"alpha *gazer", {0, 1, 2, 3, 4}},
        {"alpha -*zzz", {0, 1, 2, 3, 4}},
        {"river -*ank", {7, 8}},
        {"river -(mouth) *elta", {6, 7}},
        {"river -(mouth) (bank *elta)", {6, 7}},
        {"Apollo -*onia", {9}},
        {"mountain -*ains", {11}},
        {"+O'Brien +*rien", {13}},
        {"+*rien -O'Brien", {14}},
    };
    for (const List& list : lists) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(list.label) + ": " + c.text);
            std::vector<std::string> expected;
            for (size_t i : c.found)
                expected.push_back(list.hit(i));
            std::sort(expected.begin(), expected.end());
            std::vector<std::string> found = Search(c.text, list.ask);
            std::sort(found.begin(), found.end());
            EXPECT_EQ(found, expected);
        }
    }
}

TEST_F(SearchTest, PropertyNameOrValueForUsersAndAdministrators)
{
    int64_t by_name = Topic("Named");
    int64_t by_category = Topic("Categorised");
    int64_t by_value = Topic("Valued");
    Property(by_name, "misc", "colour", "x");
    Property(by_category, "colour", "y", "z");
    Property(by_value, "misc", "tint", "colour");
    Fillers();
    struct Case {
        bool names;
        bool values;
        List expected;
    };
    const Case cases[] = {
        {true, false, {"T Categorised", "T Named"}},
        {false, true, {"T Valued"}},
        {true, true, {"T Categorised", "T Named", "T Valued"}},
    };
    for (bool admin : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "admin " << admin << " names " << c.names
                                            << " values " << c.values);
            Ask a;
            a.titles = false;
            a.admin = admin;
            a.property_names = c.names;
            a.property_values = c.values;
            EXPECT_EQ(Search("colour", a), c.expected);
            EXPECT_EQ(Exact("colour", a), c.expected);
        }
}

TEST_F(SearchTest, PropertyOrNoteOfAMissingTopicGivesNoHit)
{
    Property(999, "ghost", "ghost", "ghost");
    Exec("insert into documents (doctype, title, textsearch, rights) values ('note', '999', 'ghost', 'www')");
    Exec("insert into node_doc values (999, last_insert_id(), 0)");
    EXPECT_EQ(Search("ghost", Everything()), List{});
    EXPECT_EQ(Exact("ghost", Everything()), List{});
}

TEST_F(SearchTest, StatementsDoNotGrowWithTheHits)
{
    auto seed = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            int64_t t = Topic("needle " + std::to_string(i));
            Note(t, "needle");
            Property(t, "needle", "needle", "needle");
            Document("needle " + std::to_string(i) + ".txt");
        }
    };
    Fillers();
    seed(0, 3);
    auto statements_of = [&](SearchFn* search) {
        int64_t before = Statements();
        auto hits = Find(search, "needle", Everything());
        return std::make_pair(Statements() - before, hits.size());
    };
    auto few = statements_of(STORE(Search));
    auto few_exact = statements_of(STORE(ExactSearch));
    seed(3, 40);
    auto many = statements_of(STORE(Search));
    auto many_exact = statements_of(STORE(ExactSearch));
    EXPECT_EQ(few.second, 3u * 4);
    EXPECT_EQ(many.second, 40u * 4);
    EXPECT_EQ(few.first, many.first);
    EXPECT_EQ(few_exact.first, many_exact.first);
    // one statement per list and one scope look-up beside it
    EXPECT_LE(many.first, 4 * 2);
}

// Names compare byte by byte; a hit goes before the entries of its name,
// except a document joining a list of one topic of that name.
TEST(DichotomicSearchAndInsert, PlacesEachRecordByName)
{
    struct Step {
        char kind;  // 'T' or 'D'
        const char* name;
        size_t position;
    };
    struct Case {
        const char* label;
        std::vector<Step> steps;
        List expected;
    };
    const Case cases[] = {
        {"into an empty list", {{'T', "m", 0}}, {"T m"}},
        {"before and after", {{'T', "m", 0}, {'T', "a", 0}, {'T', "z", 2}}, {"T a", "T m", "T z"}},
        {"document after the only topic of its name", {{'T', "a", 0}, {'D', "a", 1}}, {"T a", "D a"}},
        {"topic before the only document of its name", {{'D', "a", 0}, {'T', "a", 0}}, {"T a", "D a"}},
        {"document between two topics, before its name",
         {{'T', "a", 0}, {'T', "b", 1}, {'D', "b", 1}},
         {"T a", "D b", "T b"}},
        {"into the middle", {{'T', "a", 0}, {'T', "e", 1}, {'T', "c", 1}, {'T', "d", 2}, {'T', "b", 1}},
         {"T a", "T b", "T c", "T d", "T e"}},
        {"upper case, prefixes and multi-byte letters",
         {{'T', "abc", 0}, {'T', "\xC3\xA9t\xC3\xA9", 1}, {'T', "ab", 0}, {'T', "Zoo", 0}, {'T', "z", 3}},
         {"T Zoo", "T ab", "T abc", "T z", "T \xC3\xA9t\xC3\xA9"}},
        {"equal names in a longer list",
         {{'T', "a", 0}, {'T', "c", 1}, {'T', "b", 1}, {'D', "b", 1}, {'T', "b", 1}},
         {"T a", "T b", "D b", "T b", "T c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<SearchRecord> list;
        for (const Step& s : c.steps) {
            SearchRecord r;
            r.kind = s.kind == 'T' ? SearchKindTopic : SearchKindDocument;
            r.name = s.name;
            size_t position = 99;
            EXPECT_EQ(STORE(DichotomicSearchAndInsert)(&position, &list, r), 0);
            EXPECT_EQ(position, s.position) << s.name;
        }
        EXPECT_EQ(Names(list), c.expected);
    }
}
