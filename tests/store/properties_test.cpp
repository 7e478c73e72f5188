/*
 * Tests how the store reads and saves topic properties, using a MapTest fixture that builds
 * topics, class links and property rows directly. Category builds a PropertyCategory from parallel
 * vectors, and Show turns categories into text so that one EXPECT_EQ shows every difference at
 * once. Own reads a topic through the store API, while Rows reads the properties table directly.
 * The tests cover awkward text, grouping by exact category text, topic id validation, flags passed
 * down class links with cycles, rollback when a write is refused, and batch saves that must match
 * saving one topic at a time.
 */
#include <iterator>

#include "map_test.h"

using namespace testsupport;

namespace {

using Categories = std::vector<PropertyCategory>;

// The vectors are parallel, with one slot per entry. When no loaded vector is given, it becomes
// all false with one slot per name, so Show can index every vector at the same position.
PropertyCategory Category(std::string name, std::vector<std::string> names,
                          std::vector<std::string> values, std::vector<bool> inheritable,
                          std::vector<bool> loaded = {})
{
    PropertyCategory c;
    c.category = std::move(name);
    c.names = std::move(names);
    c.values = std::move(values);
    c.inheritable = std::move(inheritable);
    c.inheritable_loaded =
        loaded.empty() ? std::vector<bool>(c.names.size(), false) : std::move(loaded);
    return c;
}

// A category as one comparable text: "cat: name=value(flag,loaded) ...".
std::string Show(const PropertyCategory& c)
{
    std::string text = c.category + ":";
    // The other vectors are read with at(), so a category whose values or flags are shorter than
    // its names throws instead of reading past the end.
    for (size_t i = 0; i < c.names.size(); ++i)
        text += " " + c.names[i] + "=" + c.values.at(i) + "(" + (c.inheritable.at(i) ? "1" : "0") +
                "," + (c.inheritable_loaded.at(i) ? "1" : "0") + ")";
    return text;
}

// Keeps the list order, so a comparison also checks the order in which the categories came back.
std::vector<std::string> Show(const Categories& list)
{
    std::vector<std::string> out;
    for (const auto& c : list)
        out.push_back(Show(c));
    return out;
}

using Texts = std::vector<std::string>;

class PropertiesTest : public MapTest {
protected:
    // Passes the id as decimal text, the form GetTopicProperties takes. A nonzero status is
    // recorded as a failure, but the list is still returned.
    Categories Own(int64_t topic)
    {
        Categories list;
        EXPECT_EQ(STORE(GetTopicProperties)(std::to_string(topic).c_str(), &list), 0);
        return list;
    }
    // Rows of one topic as "category/name=value(flag)", sorted.
    Texts Rows(int64_t topic)
    {
        Texts out;
        // Reads the table directly, bypassing the store's readers, so a test sees exactly the rows
        // a save left. Ordering by value as well keeps repeated names in a stable order.
        for (auto& r :
             Select("select category, name, value, inheritable from properties where node_id = " +
                    std::to_string(topic) + " order by category, name, value"))
            out.push_back(r[0] + "/" + r[1] + "=" + r[2] + "(" + r[3] + ")");
        return out;
    }
};

}  // namespace

TEST_F(PropertiesTest, SaveAndReadRoundTripWithQuotesBackslashesAndAccents)
{
    int64_t topic = Map().Topic("Topic");
    // This row is absent from the expected result, so the save must replace the topic's existing
    // rows.
    Map().Property(topic, "Old", "gone", "x");
    // The first category has one entry with an empty name and one with both name and value empty.
    // Quotes, backslashes and non-ASCII text check that the text reaches the table unchanged.
    Categories list{
        Category("Général \"A\"", {"it's", "back\\slash", "", ""},
                 {"va\"lue", "x\\'y", "only value", ""}, {true, false, false, true}),
        Category("Zéro", {"ß"}, {"Ünïcode"}, {false}),
        Category("Empty", {}, {}, {}),
    };
    // Entries come back sorted by name: the empty name first, then back\slash, then it's. The only
    // inheritable one reads back as (1,1), and the dropped empty entry's flag does not matter.
    EXPECT_EQ(STORE(SaveProps)(topic, &list), 0);

    // The empty entry is not stored, nor the category without entries.
    EXPECT_EQ(Show(Own(topic)),
              (Texts{"Général \"A\": =only value(0,0) back\\slash=x\\'y(0,0) it's=va\"lue(1,1)",
                     "Zéro: ß=Ünïcode(0,0)"}));
}

TEST_F(PropertiesTest, CategoriesAreGroupedByTheirExactText)
{
    int64_t topic = Map().Topic("Topic");
    // Été, ete and Ete differ only in accent or case, which the utf8mb4_uca1400_ai_ci collation
    // would treat as equal. Three separate categories, in byte order E < e < É, show that the
    // grouping uses the exact text; b and d share Été.
    Map().Property(topic, "Été", "b", "1");
    Map().Property(topic, "ete", "a", "2");
    Map().Property(topic, "Ete", "c", "3");
    Map().Property(topic, "Été", "d", "4");
    EXPECT_EQ(Show(Own(topic)),
              (Texts{"Ete: c=3(0,0)", "ete: a=2(0,0)", "Été: b=1(0,0) d=4(0,0)"}));
}

TEST_F(PropertiesTest, TheTopicIdTextMustBeDigitsOnly)
{
    int64_t topic = Map().Topic("Topic");
    Map().Property(topic, "C", "n", "v", true);
    // Each text breaks the digits-only rule: empty, signed, a leading space, trailing SQL, a
    // separator, and a number beyond the int64 range. Both readers must return 1 and leave their
    // lists empty.
    for (const char* text : {"", "-1", " 20", "20 or 1=1", "20;", "99999999999999999999"}) {
        Categories own, inherited;
        EXPECT_EQ(STORE(GetTopicProperties)(text, &own), 1) << text;
        EXPECT_EQ(STORE(GetInheritedProperties)(text, &inherited), 1) << text;
        EXPECT_TRUE(own.empty() && inherited.empty()) << text;
    }
    // The topic's one category still reads back, so none of the refused calls touched its rows.
    EXPECT_EQ(Own(topic).size(), 1u);
}

TEST_F(PropertiesTest, EntriesLoadedFromAClassAreNotStoredOnTheTopic)
{
    int64_t cls = Map().Topic("Class"), topic = Map().Topic("Instance");
    Map().ClassLink(cls, topic);
    Map().Property(cls, "Shared", "colour", "red", true);
    Map().Property(topic, "Shared", "size", "9");

    // The program merges what it read and stores it back.
    Categories own, inherited;
    // The instance holds only the Shared category, so own[0] is that category and inherited[0] is
    // the class's matching one.
    STORE(GetPropertiesForReporting)(topic, &own, &inherited);
    ASSERT_EQ(Show(inherited), (Texts{"Shared: colour=red(1,1)"}));
    // Appends the class's colour entry with loaded set, as a caller that merged both lists would.
    // The save must drop it.
    own[0].names.push_back(inherited[0].names[0]);
    own[0].values.push_back(inherited[0].values[0]);
    own[0].inheritable.push_back(true);
    own[0].inheritable_loaded.push_back(true);
    STORE(SaveProps)(topic, &own);

    EXPECT_EQ(Rows(topic), (Texts{"Shared/size=9(0)"}));
    EXPECT_EQ(Rows(cls), (Texts{"Shared/colour=red(1)"}));
}

TEST_F(PropertiesTest, TheInheritableFlagPassesDownWhileChildrenHoldTheProperty)
{
    // A has instance B (holding P) and subclass M (not holding P), whose
    // instance E holds P; B's subclass-of-itself loop must not hang the walk.
    int64_t a = Map().Topic("A"), b = Map().Topic("B"), m = Map().Topic("M"), e = Map().Topic("E");
    Map().ClassLink(a, b);
    Map().ClassLink(a, m, true);
    Map().ClassLink(m, e);
    Map().ClassLink(b, a, true);
    Map().Property(b, "Cat", "P", "b's own value");
    Map().Property(b, "Cat", "Q", "other");
    Map().Property(e, "Cat", "P", "e's value");

    // Saving A with P inheritable sets the flag on B's P row but keeps B's own value, and Q stays
    // as it was. E reaches A only through M, which lacks P, so E's flag stays 0.
    Categories list{Category("Cat", {"P"}, {"a's value"}, {true})};
    STORE(SaveProps)(a, &list);
    EXPECT_EQ(Rows(a), (Texts{"Cat/P=a's value(1)"}));
    EXPECT_EQ(Rows(b), (Texts{"Cat/P=b's own value(1)", "Cat/Q=other(0)"}));
    EXPECT_EQ(Rows(e), (Texts{"Cat/P=e's value(0)"}));

    // Clearing the flag on A clears it again on B's P row.
    list[0].inheritable = {false};
    STORE(SaveProps)(a, &list);
    EXPECT_EQ(Rows(b), (Texts{"Cat/P=b's own value(0)", "Cat/Q=other(0)"}));
}

TEST_F(PropertiesTest, InheritedPropertiesJoinTheFirstCategoryOfTheSameName)
{
    int64_t c1 = Map().Topic("C1"), c2 = Map().Topic("C2");
    Map().Property(c1, "X", "a", "1", true);
    Map().Property(c1, "Y", "b", "2", true);
    Map().Property(c1, "X", "private", "3", false);
    Map().Property(c2, "X", "c", "4", true);

    Categories inherited;
    // Both calls append to one list. C2's X entry joins the X category already read from c1, and
    // c1's non-inheritable entry is left out.
    STORE(GetInheritedProperties)(std::to_string(c1).c_str(), &inherited);
    STORE(GetInheritedProperties)(std::to_string(c2).c_str(), &inherited);
    EXPECT_EQ(Show(inherited), (Texts{"X: a=1(1,1) c=4(1,1)", "Y: b=2(1,1)"}));
}

TEST_F(PropertiesTest, ReportingListsOwnAndInheritedPropertiesOfEveryClassOnce)
{
    // Topic is an instance of L and R, both subclasses of Top: a diamond.
    int64_t top = Map().Topic("Top"), l = Map().Topic("L"), r = Map().Topic("R"),
            topic = Map().Topic("T");
    Map().ClassLink(top, l, true);
    Map().ClassLink(top, r, true);
    Map().ClassLink(l, topic);
    Map().ClassLink(r, topic);
    Map().Property(topic, "Own", "p", "mine", true);
    Map().Property(l, "Cls", "l", "1", true);
    Map().Property(r, "Cls", "r", "2", true);
    Map().Property(top, "Cls", "top", "3", true);
    Map().Property(top, "Cls", "hidden", "4", false);

    Categories own, inherited;
    // Top is reached through both L and R, yet top appears once and hidden never appears. The
    // inherited list also begins with the topic's own inheritable entries.
    EXPECT_EQ(STORE(GetPropertiesForReporting)(topic, &own, &inherited), 0);
    EXPECT_EQ(Show(own), (Texts{"Own: p=mine(1,1)"}));
    EXPECT_EQ(Show(inherited), (Texts{"Own: p=mine(1,1)", "Cls: l=1(1,1) r=2(1,1) top=3(1,1)"}));
}

TEST_F(PropertiesTest, AFailedSaveLeavesEveryTopicsPropertiesAsTheyWere)
{
    // A passes P down to its instance B, and B to its instance C.
    int64_t a = Map().Topic("A"), b = Map().Topic("B"), c = Map().Topic("C");
    Map().ClassLink(a, b);
    Map().ClassLink(b, c);
    Map().Property(a, "Cat", "P", "a's", false);
    Map().Property(a, "Cat", "Q", "kept", false);
    Map().Property(b, "Cat", "P", "b's", false);
    Map().Property(c, "Cat", "P", "c's", false);
    Categories list{Category("Cat", {"P", "R"}, {"new", "added"}, {true, false})};
    // The instances below A. The final check expects P's flag on both of them.
    const std::string ids = "(" + std::to_string(b) + ", " + std::to_string(c) + ")";
    // Each case makes the table refuse one kind of write, optionally only for rows matching a
    // condition on old values, so a different step of the save fails each time.
    struct Case {
        const char* label;
        const char* write;
        std::string condition;
    } cases[] = {
        {"the new rows", "insert", ""},
        {"the swap of old and new rows", "update", ""},
        {"the old rows", "delete", "old.value in ('a''s', 'kept')"},
        {"the flag of the second instance down", "update", "old.node_id = " + std::to_string(c)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        const Table before = MapRows();
        RefuseWrites(k.write, "properties", k.condition);
        // A refused step must make SaveProps return 1 and leave every map table as it was. Neither
        // A's rows nor its instances' flags may be half-changed.
        EXPECT_EQ(STORE(SaveProps)(a, &list), 1);
        AllowWrites();
        EXPECT_EQ(MapRows(), before);
    }
    // With writes allowed, the same save succeeds: A gets exactly P and R, and the flag reaches B
    // and C.
    EXPECT_EQ(STORE(SaveProps)(a, &list), 0);
    EXPECT_EQ(Rows(a), (Texts{"Cat/P=new(1)", "Cat/R=added(0)"}));
    EXPECT_EQ(Select("select node_id from properties where inheritable = 1 and node_id in " + ids +
                     " order by node_id"),
              (Table{{std::to_string(b)}, {std::to_string(c)}}));
}

TEST_F(PropertiesTest, ManyTopicsAtOnceAreStoredAsOneByOne)
{
    // A is a class of B and B of C, each holding P: a flag A passes down
    // lands on B, and B's own list, later in the batch, replaces it.
    int64_t a = Map().Topic("A"), b = Map().Topic("B"), c = Map().Topic("C"),
            d = Map().Topic("D");
    Map().ClassLink(a, b);
    Map().ClassLink(b, c);
    // Both ways of saving must start from identical rows, so the table is reset before each run.
    auto seed = [&] {
        Exec("delete from properties");
        Map().Property(a, "Cat", "P", "a's", false);
        Map().Property(b, "Cat", "P", "b's", false);
        Map().Property(c, "Cat", "P", "c's", false);
        Map().Property(d, "Old", "gone", "1", false);
    };
    // The first batch saves C before A, and B after A, and gives D an empty entry that must be
    // dropped. The second batch flags B first, then saves A without the flag, and empties D.
    const std::vector<TopicProperties> batches[] = {
        {{c, {Category("Cat", {"P"}, {"c new"}, {false})}},
         {a, {Category("Cat", {"P", "R"}, {"a new", "it's \\ \"r\""}, {true, false})}},
         {b, {Category("Cat", {"P"}, {"b new"}, {false})}},
         {d, {Category("New", {"x", ""}, {"1", ""}, {true, false})}}},
        {{b, {Category("Cat", {"P"}, {"b new"}, {true})}},
         {a, {Category("Cat", {"P"}, {"a new"}, {false})}},
         {d, {}}},
    };
    for (size_t i = 0; i < std::size(batches); ++i) {
        SCOPED_TRACE(i);
        seed();
        // Works on a copy, so the second run starts from the original batch even if a call changed
        // the lists.
        std::vector<TopicProperties> lists = batches[i];
        for (TopicProperties& list : lists)
            ASSERT_EQ(STORE(SaveProps)(list.topic_id, &list.categories), 0);
        // select * compares every column, flags included.
        const Table oneByOne = Select("select * from properties order by node_id, category, name");

        seed();
        lists = batches[i];
        ASSERT_EQ(STORE(SavePropsOfTopics)(&lists), 0);
        EXPECT_EQ(Select("select * from properties order by node_id, category, name"), oneByOne);
    }
}

TEST_F(PropertiesTest, ManyTopicsAtOnceAreStoredWholeOrNotAtAll)
{
    int64_t a = Map().Topic("A"), b = Map().Topic("B");
    Map().ClassLink(a, b);
    Map().Property(a, "Cat", "P", "a's", false);
    Map().Property(b, "Cat", "P", "b's", false);
    const Table before = MapRows();
    auto list = [](int64_t topic, std::string value, bool inheritable = true) {
        return TopicProperties{topic, {Category("Cat", {"P"}, {std::move(value)}, {inheritable})}};
    };
    struct Case {
        const char* label;
        std::vector<TopicProperties> lists;
        std::string refused;  // a write the table refuses, or none
        std::string condition;
    } cases[] = {
        {"a topic twice", {list(a, "1"), list(b, "2"), list(a, "3")}, "", ""},
        {"a topic that is not there", {list(b, "2"), list(b + 1000, "3")}, "", ""},
        {"a text too long", {list(b, "2"), list(a, std::string(kMaxPropertyTextBytes + 1, 'x'))},
         "", ""},
        {"the rows refused", {list(b, "2"), list(a, "1")}, "insert", ""},
        {"the flag passed down refused", {list(b, "2", false), list(a, "1")}, "update",
         "old.node_id = " + std::to_string(b) + " and new.inheritable = 1"},
    };
    for (Case& k : cases) {
        SCOPED_TRACE(k.label);
        if (!k.refused.empty())
            RefuseWrites(k.refused, "properties", k.condition);
        EXPECT_EQ(STORE(SavePropsOfTopics)(&k.lists), 1);
        AllowWrites();
        EXPECT_EQ(MapRows(), before);
    }
    // A null list pointer is refused with status 1.
    EXPECT_EQ(STORE(SavePropsOfTopics)(nullptr), 1);
}
