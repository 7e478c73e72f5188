/*
 * Tests how per-user settings survive storage: window layouts, the perspective text, history,
 * shortcuts and language. Each is written through a STORE call and read back through Login,
 * GetHistory or direct selects on the single user row. The tests also cover two more cases: a
 * trigger that refuses updates, which makes each write return 1 and leave the row as it was, and
 * history entries, which are filtered by read rights.
 */
#include <functional>
#include <iterator>

#include "store_fixture.h"

using namespace testsupport;

namespace {

class UserDataTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        OpenRepository();
    }

    // Logs in as kSingleUserAccount at FixedNow and ignores every output except the layouts and
    // the perspective. The login itself must return 0.
    std::vector<WindowLayout> LoginLayouts(std::string* perspective)
    {
        bool admin = false, a = false, b = false, c = false;
        int64_t id = 0, pos = 0, main = 0, packet = 0;
        std::string language, groups;
        std::vector<int64_t> t, s, g;
        std::vector<std::string> titles;
        std::vector<WindowLayout> layouts;
        EXPECT_EQ(STORE(Login)(kSingleUserAccount, &admin, &id, &pos, &language, &t, &s, &titles,
                               &groups, &g, &main, &a, &b, &c, nullptr, FixedNow, &layouts, &packet,
                               perspective),
                  0);
        return layouts;
    }
};

}  // namespace

TEST_F(UserDataTest, LayoutsAndPerspectiveRoundTripThroughLogin)
{
    std::vector<WindowLayout> layouts;
    for (int i = 0; i < LayoutSlotCount; ++i)
        layouts.push_back(WindowLayout{i * 10 - 5, i, 800 + i, 600 - i, i % 2});
    layouts.push_back(WindowLayout{1, 2, 3, 4, 1});  // a seventeenth record is not stored
    // The text holds an apostrophe, double quotes and a backslash, so it must come back byte for
    // byte.
    const std::string perspective = "layout2|name=Links;caption=It's \"here\" \\ too|";
    // The second argument ends up in lastnode, as the select below shows with 4.
    STORE(UpdateUserParms)(1, 4, &layouts, perspective);

    std::string back;
    std::vector<WindowLayout> read = LoginLayouts(&back);
    // Seventeen records were passed, but only LayoutSlotCount come back.
    ASSERT_EQ(read.size(), 16u);
    for (int i = 0; i < LayoutSlotCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i].x, layouts[i].x);
        EXPECT_EQ(read[i].y, layouts[i].y);
        EXPECT_EQ(read[i].width, layouts[i].width);
        EXPECT_EQ(read[i].height, layouts[i].height);
        EXPECT_EQ(read[i].status, layouts[i].status);
    }
    EXPECT_EQ(back, perspective);
    EXPECT_EQ(Select("select lastnode, window_status from user"),
              (Table{{"4", "0;1;0;1;0;1;0;1;0;1;0;1;0;1;0;1;"}}));

    // Fewer records than slots: the rest are stored as closed and empty.
    std::vector<WindowLayout> one{WindowLayout{7, 8, 9, 10, 1}};
    STORE(UpdateUserParms)(1, 0, &one, "");
    read = LoginLayouts(&back);
    ASSERT_EQ(read.size(), 16u);
    EXPECT_EQ(read[0].width, 9);
    EXPECT_EQ(read[15].status, 0);
    EXPECT_EQ(back, "");
}

TEST_F(UserDataTest, ExtraEntriesOfAWindowColumnAreIgnored)
{
    // Only two widths are stored, so two records come back, and the third and fourth x values are
    // dropped.
    Exec("update user set window_width = '1;2;', window_x = '5;6;7;8;'");
    std::string perspective;
    std::vector<WindowLayout> read = LoginLayouts(&perspective);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].x, 6);
}

TEST_F(UserDataTest, HistoryAndShortcutTextForms)
{
    // SaveHistory writes history with a trailing ';', but UpdateShortcuts writes shortcuts without
    // one. The last argument of SaveHistory, 1, ends up in lastnode.
    STORE(SaveHistory)({1, 7}, {0, 12}, 1, 1);
    STORE(UpdateShortcuts)({1, 7}, {0, 12}, 1);
    EXPECT_EQ(Select("select history, shortcuts, lastnode from user"),
              (Table{{"1;0;7;12;", "1;0;7;12", "1"}}));
    // Empty vectors store an empty text rather than a lone separator.
    STORE(UpdateShortcuts)({}, {}, 1);
    EXPECT_EQ(Select("select shortcuts from user"), (Table{{""}}));
    STORE(UpdateLanguage)(1, "pt_BR'x");
    EXPECT_EQ(Select("select language from user"), (Table{{"pt_BR'x"}}));
}

TEST_F(UserDataTest, RefusedWritesAreFailuresAndChangeNothing)
{
    std::vector<WindowLayout> layouts(LayoutSlotCount, WindowLayout{1, 2, 3, 4, 1});
    // Each lambda is one write to the user row. The trigger below refuses every update on user, so
    // each write must return 1 and leave the row unchanged. Once the trigger is dropped, the same
    // writes return 0.
    const std::function<int()> writes[] = {
        [&] { return STORE(UpdateUserParms)(1, 3, &layouts, "p"); },
        [] { return STORE(SaveHistory)({1, 7}, {0, 12}, 1, 1); },
        [] { return STORE(UpdateShortcuts)({7}, {0}, 1); },
        [] { return STORE(UpdateLanguage)(1, "fr"); },
    };
    const auto row = [&] { return Select("select * from user"); };
    const Table before = row();
    Exec("create trigger refuse before update on user for each row signal sqlstate '45000'");
    for (size_t i = 0; i < std::size(writes); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(writes[i](), 1);
        EXPECT_EQ(row(), before);
    }
    Exec("drop trigger refuse");
    for (size_t i = 0; i < std::size(writes); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(writes[i](), 0);
    }
    EXPECT_NE(row(), before);
}

TEST_F(UserDataTest, HistoryKeepsOnlyReadableEntriesInOrder)
{
    // Both topics belong to user 8 and group 9. Only 'wwr' has r in its third place, so user 1 can
    // read 31 but not 30.
    Exec("insert into node (node_id, name, user_id, group_id, rights) values "
         "(30, 'secret', 8, 9, 'ww-'), (31, 'visible', 8, 9, 'wwr')");
    // Entries 30 (unreadable) and 999 (no such topic) are dropped, and the scopes of the other
    // entries stay paired with their topics in the original order.
    STORE(SaveHistory)({1, 30, 31, 999, 7}, {0, 5, 6, 2, 3}, 4, 1);
    std::vector<int64_t> topics, scopes;
    std::vector<std::string> titles;
    STORE(GetHistory)(&topics, &scopes, &titles, 1, "(1) ", false);
    EXPECT_EQ(topics, (std::vector<int64_t>{1, 31, 7}));
    EXPECT_EQ(scopes, (std::vector<int64_t>{0, 6, 3}));
    EXPECT_EQ(titles, (std::vector<std::string>{"Root", "visible", "Orphans"}));

    topics.clear();
    STORE(GetHistory)(&topics, &scopes, &titles, 1, "(1) ", true);
    // With the last argument true, topic 30 is kept as well, which gives 4 entries; 999 still has
    // no row.
    EXPECT_EQ(topics.size(), 4u) << "an administrator reads the secret topic";
}
