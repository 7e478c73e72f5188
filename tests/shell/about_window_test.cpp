// The About box against a filled repository.
#include <gtest/gtest.h>
#include <wx/weakref.h>

#include <algorithm>

#include "dialog_expectations.h"
#include "shell/about_window.h"
#include "shell/globals.h"
#include "shell/plugin_binding.h"
#include "shell_store_fixture.h"
#include "window_support.h"

namespace {

// Fixture for the About box tests; the store helpers used below (m_map, Topic, ClassLink, Assoc,
// STORE) come from ShellStoreTest.
class AboutWindowTest : public ShellStoreTest {
protected:
    // Opens an About box and answers its texts.
    std::vector<wxString> ShownTexts(AboutWindow** box = nullptr)
    {
        AboutWindow* window = nullptr;
        // The box is built with no parent; the checks that follow show that it is already visible
        // and titled once the constructor returns, with no Show call here.
        WX_TEST_NO_DIALOG(window = new AboutWindow(nullptr, "About Velmora"));
        EXPECT_TRUE(window->IsShown());
        EXPECT_EQ(window->GetTitle(), "About Velmora");
        std::vector<wxString> texts = StaticTexts(window);
        // With an out-pointer the caller takes the window and must Destroy it; otherwise it is
        // destroyed here, after its texts were copied out.
        if (box)
            *box = window;
        else
            window->Destroy();
        return texts;
    }

    static bool Shows(const std::vector<wxString>& texts, const wxString& text)
    {
        // Matches a whole text exactly, so a line that merely contains the wanted words does not
        // count.
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
};

TEST_F(AboutWindowTest, ShowsTheCountsOfAFilledRepository)
{
    // Insert returns the new row's id, which the membership row and AddUser both use.
    const int64_t group = m_map->Insert("insert into groups (name) values ('Lab')");
    ASSERT_GT(STORE(AddUser)("ada", "secret", false, group, kDatabase, ""), 0);
    // Adds a membership of user 1 (the built-in account, as the next test shows) in the new group;
    // the count c[1] counts such rows, which is why 3 is expected.
    m_map->Exec("insert into user_group (user_id, group_id, main_group) values (1, " +
                std::to_string(group) + ", 0)");
    // Three new topics, one instance link, one association of two members and two documents, so
    // c[4] is 2.
    const int64_t a = Topic("Ada"), b = Topic("Babbage"), cls = Topic("Person");
    ClassLink(cls, a, NodeIdInstanceRole);
    Assoc(NodeIdDefaultAssocType, {{a, 12}, {b, 12}});
    m_map->LinkDoc(a, m_map->Document("Notes on the engine"));
    m_map->LinkDoc(b, m_map->Document("Letters"));

    // Zero-filled because GetStatistics writes only through the pointers it is given.
    std::array<int64_t, 10> c = {};
    STORE(GetStatistics)(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7], &c[8], &c[9]);
    EXPECT_EQ(c[0], 2) << "the built-in account and ada";
    EXPECT_EQ(c[1], 3) << "memberships, not groups";
    EXPECT_EQ(c[4], 2);
    EXPECT_EQ(c[6], 1) << "the built-in scope";

    AboutWindow* box = nullptr;
    const std::vector<wxString> texts = ShownTexts(&box);
    // The cast to long long keeps %lld right whatever type int64_t is defined as.
    auto number = [](int64_t n) { return wxString::Format("%lld", static_cast<long long>(n)); };
    // Counts that depend on the built-in data (topics, associations, roles, types) are taken from
    // c rather than fixed, so only the counts this test controls are written as literals.
    const wxString expected[] = {
        "Velmora Release 1.0 ( February 2012 )",
        "Database namespace : velmora_test",
        "Current User : " + wxString(kSingleUserAccount) + " / Current Group : Users",
        "2 users spread over 3 groups",
        number(c[3]) + " topics",
        "2 documents",
        number(c[5]) + " associations",
        "1 scope",
        number(c[7]) + " roles",
        number(c[8]) + " association types",
    };
    for (const wxString& text : expected)
        EXPECT_TRUE(Shows(texts, text)) << text;
    // One text beyond the expected list, the contact line, is checked only by its presence in the
    // count.
    EXPECT_EQ(texts.size(), std::size(expected) + 1) << "and the contact line";
    EXPECT_GT(c[3], 20) << "the built-in topics and the three new ones";
    SaveScreenshot(box, "about_box");
    box->Destroy();
}

TEST_F(AboutWindowTest, NamesTheStoreDoesNotKnowShowAsUnknown)
{
    // Ids the store has no rows for, so both names fall back to "Unknown".
    g_CurrentUserId = 999;
    g_MainGroupId = 998;
    EXPECT_TRUE(Shows(ShownTexts(), "Current User : Unknown / Current Group : Unknown"));

    // The main group only, whatever other groups the user belongs to.
    g_CurrentUserId = 1;
    g_MainGroupId = m_map->Insert("insert into groups (name) values ('Lab')");
    EXPECT_TRUE(Shows(ShownTexts(),
                      "Current User : " + wxString(kSingleUserAccount) + " / Current Group : Lab"));
}

// Stands in for a statistics call whose statements all failed: it writes none of the ten counts.
void CountsNothing(int64_t*, int64_t*, int64_t*, int64_t*, int64_t*, int64_t*, int64_t*, int64_t*,
                   int64_t*, int64_t*)
{
}

TEST_F(AboutWindowTest, CountsWhoseStatementFailedShowZero)
{
    // A failed statement leaves its count untouched.
    store::GetStatistics = CountsNothing;
    const std::vector<wxString> texts = ShownTexts();
    // The box shows 0 for every count, so it must start them at zero; zero takes the plural, as in
    // "0 scopes".
    EXPECT_TRUE(Shows(texts, "0 users spread over 0 groups"));
    for (const char* suffix :
         {" topics", " documents", " associations", " scopes", " roles", " association types"})
        EXPECT_TRUE(Shows(texts, wxString("0") + suffix)) << suffix;
}

// Sets all ten counts to 1, so every line must use its singular form.
void CountsOneOfEach(int64_t* a, int64_t* b, int64_t* c, int64_t* d, int64_t* e, int64_t* f,
                     int64_t* g, int64_t* h, int64_t* i, int64_t* j)
{
    for (int64_t* count : {a, b, c, d, e, f, g, h, i, j})
        *count = 1;
}

TEST_F(AboutWindowTest, ACountOfOneTakesTheSingular)
{
    store::GetStatistics = CountsOneOfEach;
    const std::vector<wxString> texts = ShownTexts();
    for (const char* line : {"1 user spread over 1 group", "1 topic", "1 document",
                             "1 association", "1 scope", "1 role", "1 association type"})
        EXPECT_TRUE(Shows(texts, line)) << line;
}

TEST_F(AboutWindowTest, EscapeOrTheCloseBoxClosesIt)
{
    AboutWindow* box = nullptr;
    ShownTexts(&box);
    // A weak reference turns null when the window is destroyed, so the check never touches a
    // dangling pointer.
    wxWeakRef<AboutWindow> first(box);
    PressEscape(box);
    // Destruction of a top-level window is deferred, so pending events are handled before
    // checking.
    HandlePendingEvents();
    EXPECT_FALSE(first) << "Escape closes and destroys the box";

    ShownTexts(&box);
    wxWeakRef<AboutWindow> second(box);
    // The second box is closed through Close rather than Escape; it must end destroyed the same
    // way.
    box->Close();
    HandlePendingEvents();
    EXPECT_FALSE(second);

    // Several boxes may be open at once, each with its own Escape.
    AboutWindow *one = nullptr, *two = nullptr;
    ShownTexts(&one);
    ShownTexts(&two);
    wxWeakRef<AboutWindow> oneRef(one), twoRef(two);
    // Escape pressed in the second box destroys only that box; the first stays alive and is
    // destroyed by hand.
    PressEscape(two);
    HandlePendingEvents();
    EXPECT_TRUE(oneRef);
    EXPECT_FALSE(twoRef);
    one->Destroy();
}

}  // namespace
