// What a search window does with hits without a window: the rule that
// allows a search, whether the fall-back may find more, the rows made from
// hits, and their order by a column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browse/search_results.h"

namespace {

// Every hit gets the same creation and update texts, so rows can be checked against exact strings.
// The owner defaults to 1, which NameOf turns into "admin".
SearchRecord Hit(int32_t kind, int64_t id, const std::string& name, int64_t owner = 1)
{
    SearchRecord hit;
    hit.kind = kind;
    hit.id = id;
    hit.name = name;
    hit.user_id = owner;
    hit.date_cre = "20260101000000";
    hit.date_upd = "20260102000000";
    return hit;
}

// This is the name lookup passed to RowsOfHits. Id 1 gives "admin" and every other id gives
// "Unknown".
wxString NameOf(int64_t id) { return id == 1 ? "admin" : "Unknown"; }

TEST(SearchAllowed, NeedsThreeCharactersBesidesBlanksAndAPlaceToLook)
{
    SearchCriteria titles;
    titles.topicTitles = true;
    struct Case {
        const char* text;
        bool allowed;
    };
    // "  ab  " and "\tab\n" are refused, so blanks, tabs and newlines do not count toward the
    // three characters. "***" is refused while " ***" is allowed, so the rule is more than a count
    // of non-blank characters.
    const Case cases[] = {
        {"ab", false},   {"  ab  ", false}, {"abc", true},   {" abc", true},
        {"***", false},  {" ***", true},    {"**", false},   {"", false},
        {"\tab\n", false}, {"é\xc3\xa9x", true},
    };
    // Each text is read as UTF-8, so the accented case reaches SearchAllowed as characters rather
    // than raw bytes.
    for (const Case& c : cases)
        EXPECT_EQ(SearchAllowed(wxString::FromUTF8(c.text), titles), c.allowed) << c.text;

    // With no box ticked nothing is allowed. The loop then shows that any one of the five boxes
    // alone is enough.
    EXPECT_FALSE(SearchAllowed("apple", SearchCriteria{})) << "no box: no search";
    for (int box = 0; box < 5; ++box) {
        SearchCriteria one;
        // The pointers list the five boxes in order, so each pass ticks exactly one box on a fresh
        // criteria.
        bool* boxes[] = {&one.topicTitles, &one.noteTexts, &one.documentNames,
                         &one.propertyNames, &one.propertyValues};
        *boxes[box] = true;
        EXPECT_TRUE(SearchAllowed("apple", one)) << box;
    }
}

// Plain words give both searches the same words; anything else may not.
TEST(WildcardMayFindMore, OnlyForATextWithMoreThanPlainWords)
{
    struct Case {
        const char* text;
        bool more;
    };
    // The first block is plain words: letters of any script, digits, underscores and any
    // whitespace, all false. The second is operators, quotes, punctuation and a control byte, all
    // true. In the last block a pattern counts as more only when no "+" or "-" applies to it.
    const Case cases[] = {
        {"zeppelin", false},
        {"two Words_2024", false},
        {"na\xc3\xafve caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac", false},
        {" tab\tline\nfeed\r\f\v ", false},
        {"", false},
        {"*ul*", true},
        {"ul*", true},
        {"\"a phrase\"", true},
        {"+must", true},
        {"-not", true},
        {"~less", true},
        {"<low >high", true},
        {"(group)", true},
        {"\"near\"@3", true},
        {"e-mail", true},
        {"O'Brien", true},
        {"50%", true},
        {"end.", true},
        {"comma,split", true},
        {"back\\slash", true},
        {"a\x01b", true},
        // The full-text search gives "+" and "-" their meaning on patterns.
        {"alpha *gazer", true},
        {"e-mail *gazer", true},
        {"alpha -*gazer", false},
        {"+alpha +*gazer", false},
        {"alpha -(chart *gazer)", false},
        {"alpha* -beta", false},
        {"\t-*gazer", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WildcardMayFindMore(c.text), c.more) << c.text;
}

TEST(RowsOfHits, DropsRepeatedHitsOfOneKindOnly)
{
    // Kind 1 is a topic and kind 2 a document; topic 20 and document 20 share an id. Each is
    // repeated once, giving topics 20, 21 and documents 20, 22.
    std::vector<SearchRecord> hits = {Hit(1, 20, "Apple"), Hit(2, 20, "apple.txt", 7),
                                      Hit(1, 21, "Banana"), Hit(1, 20, "Apple"),
                                      Hit(2, 20, "apple.txt", 7), Hit(2, 22, "report.tar.gz")};
    // Only the first document hit has a lock, a size and rights; its repeat at index 4 has none.
    // The row shows them, so the first hit of an id wins.
    hits[1].lock_user = 1;
    hits[1].size = 1234;
    // Four bytes are copied, which includes the terminating null, so rights compares as the string
    // "wr-".
    std::copy_n("wr-", 4, hits[1].rights);
    const SearchRows rows = RowsOfHits(hits, NameOf);
    ASSERT_EQ(rows.topics.size(), 2u);
    EXPECT_EQ(rows.topics[0].title, "Apple");
    EXPECT_EQ(rows.topics[0].author, "admin");
    EXPECT_EQ(rows.topics[0].date_cre, "20260101000000");
    EXPECT_TRUE(rows.topics[0].creation.empty()) << "formatted when first drawn";
    EXPECT_EQ(rows.topics[1].id, 21);
    ASSERT_EQ(rows.documents.size(), 2u);
    const DocumentRecord& doc = rows.documents[0];
    EXPECT_EQ(doc.id, 20);
    // Owner 7 is unknown to NameOf, while lock holder 1 maps to "admin". Owner and lock holder are
    // looked up separately.
    EXPECT_EQ(doc.owner_name, "Unknown");
    EXPECT_EQ(doc.lock_user_name, "admin");
    EXPECT_EQ(doc.size_text, "1234");
    EXPECT_EQ(doc.extension, "txt");
    EXPECT_STREQ(doc.rights, "wr-");
    EXPECT_EQ(doc.date_last_modif, "20260102000000");
    // For "report.tar.gz" the extension is the text after the last dot only.
    EXPECT_EQ(rows.documents[1].extension, "gz");
    EXPECT_TRUE(rows.documents[1].lock_user_name.empty()) << "an unlocked document has no holder";
}

TEST(RowsOfHits, KeepsATopicAndADocumentOfOneIdApartWhereverTheyMeet)
{
    // Ids spread as a repository's are, each a topic and a document, in
    // both orders and each hit twice: among so many, hits of one id and two
    // kinds meet in the table that drops the repeats.
    std::vector<int64_t> ids;
    // A fixed-seed 64-bit linear congruential step makes the same 400 ids on every run. Shifting
    // right by 33 leaves 31 bits, so every id is non-negative.
    uint64_t state = 12345;
    for (int i = 0; i < 400; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        ids.push_back(static_cast<int64_t>(state >> 33));
    }
    std::vector<SearchRecord> hits;
    for (size_t i = 0; i < ids.size(); ++i) {
        const SearchRecord topic = Hit(SearchKindTopic, ids[i], "topic");
        const SearchRecord document = Hit(SearchKindDocument, ids[i], "document");
        // Odd ids interleave document, topic, document, topic; even ids give both topics before
        // both documents.
        if (i % 2)
            hits.insert(hits.end(), {document, topic, document, topic});
        else
            hits.insert(hits.end(), {topic, topic, document, document});
    }
    const SearchRows rows = RowsOfHits(hits, NameOf);
    ASSERT_EQ(rows.topics.size(), ids.size());
    ASSERT_EQ(rows.documents.size(), ids.size());
    // Each list keeps the order in which an id first appeared for its kind.
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(rows.topics[i].id, ids[i]) << i;
        EXPECT_EQ(rows.documents[i].id, ids[i]) << i;
    }
}

TEST(SortSearchResultItems, AscendingThenDescendingKeepingEqualKeysInOrder)
{
    auto item = [](int64_t id, const char* title, const char* author, const char* created) {
        SearchResultItem i;
        i.id = id;
        i.title = title;
        i.author = author;
        i.date_cre = created;
        i.date_upd = created;
        return i;
    };
    std::vector<SearchResultItem> items = {
        item(1, "pear", "bob", "20260301000000"), item(2, "Apple", "Ann", "20250101000000"),
        item(3, "apple", "bob", "20260101000000"), item(4, "Fig", "ann", "20261201000000")};
    auto ids = [&items] {
        std::vector<int64_t> out;
        for (const SearchResultItem& i : items)
            out.push_back(i.id);
        return out;
    };
    // Titles pear, Apple, apple and Fig sort without case as 2, 3, 4, 1. Apple and apple tie and
    // stay in their earlier order.
    SortSearchResultItems(items, SearchColumnTitle);
    EXPECT_EQ(ids(), (std::vector<int64_t>{2, 3, 4, 1})) << "case ignored, equal keys in order";
    SortSearchResultItems(items, SearchColumnTitle);
    // Even descending, the tied ids 2 and 3 keep their relative order.
    EXPECT_EQ(ids(), (std::vector<int64_t>{1, 4, 2, 3})) << "already ascending: descending";
    SortSearchResultItems(items, SearchColumnTitle);
    EXPECT_EQ(ids(), (std::vector<int64_t>{2, 3, 4, 1})) << "then ascending again";
    SortSearchResultItems(items, SearchColumnAuthor);
    // Authors Ann, bob, ann and bob (ids 2, 3, 4, 1) sort without case as Ann(2), ann(4), bob(3),
    // bob(1).
    EXPECT_EQ(ids(), (std::vector<int64_t>{2, 4, 3, 1}));
    SortSearchResultItems(items, SearchColumnCreation);
    // Creation dates ascending give 2 (2025), then 3, 1 and 4 in 2026.
    EXPECT_EQ(ids(), (std::vector<int64_t>{2, 3, 1, 4}));
    SortSearchResultItems(items, SearchColumnLastUpdate);
    // date_upd equals date_cre, so the list is already ascending on this new column and comes out
    // descending. The direction follows the current order, not which column was clicked last.
    EXPECT_EQ(ids(), (std::vector<int64_t>{4, 1, 3, 2}));
    SortSearchResultItems(items, 4);
    // Column 4 matches no column, so the items keep their order.
    EXPECT_EQ(ids(), (std::vector<int64_t>{4, 1, 3, 2})) << "no such column";
    EXPECT_EQ(items[0].title, "Fig") << "rows move whole";

    std::vector<SearchResultItem> one = {item(9, "b", "", "")};
    SortSearchResultItems(one, SearchColumnTitle);
    EXPECT_EQ(one[0].id, 9);
}

TEST(ScopeIdOfName, TheLastEntryOfThatNameElseAnyScope)
{
    // ids and names are parallel lists, and "Summer" appears at both 30 and 32. The unknown name
    // and the differently cased "summer" both give 0, so matching respects case.
    const std::vector<int64_t> ids = {30, 31, 32};
    const std::vector<std::string> names = {"Summer", "Winter", "Summer"};
    EXPECT_EQ(ScopeIdOfName("Summer", ids, names), 32);
    EXPECT_EQ(ScopeIdOfName("Winter", ids, names), 31);
    EXPECT_EQ(ScopeIdOfName("Any scope", ids, names), 0);
    EXPECT_EQ(ScopeIdOfName("summer", ids, names), 0);
}

}  // namespace
