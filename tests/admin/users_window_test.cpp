// The user window on a real repository: who reaches it, what the plug-in's
// own login check answers after each save, the refusals, the users nobody
// renames or deletes, and the rectangles the user and group windows leave
// for the next opening and the quit.
#include <functional>

#include "admin_window_fixture.h"
#include "shell/platform/process.h"

namespace testsupport {
namespace {

struct ProcessEnded {
    int code;
};

[[noreturn]] void ThrowProcessEnded(int code) { throw ProcessEnded{code}; }
void KeepServerRunning() {}

class UsersWindowTest : public AdminWindowTest {
protected:
    // New, the four fields and the main group, then OK; no message expected
    // unless given.
    void AddThroughWindow(DlgUser& window, const std::string& name, const std::string& password,
                          const std::vector<ExpectedMessage>& messages = {})
    {
        Click(&window, UserNewId);
        window.m_nameText->ChangeValue(wxString::FromUTF8(name));
        window.m_passwordText->ChangeValue(password);
        window.m_verifyText->ChangeValue(password);
        EXPECT_TRUE(Pick(window.m_mainGroupChoice, "Users"));
        WithMessages(messages, [&] { Click(&window, UserOkId); });
    }

    std::string UserRow(int64_t id)
    {
        const Table rows = Select("SELECT name, admin FROM user WHERE user_id = " +
                                  std::to_string(id));
        return rows.empty() ? "none" : rows[0][0] + "/" + rows[0][1];
    }
};

TEST_F(UsersWindowTest, OnlyAnAdministratorOnAMultiUserConnectionReachesTheWindows)
{
    LogInAdministrator();
    struct Case {
        const char* what;
        bool singleUser;
        bool admin;
        bool offered;
    };
    const Case cases[] = {
        {"administrator, multi-user", false, true, true},
        {"non-administrator, multi-user", false, false, false},
        {"single-user, Designer View off", true, false, false},
        {"single-user, Designer View on", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delete m_frame;
        m_frame = nullptr;
        g_SingleUser = c.singleUser;
        g_IsAdmin = c.admin;
        OpenMainWindow();
        wxMenuBar* bar = Frame().GetMenuBar();
        EXPECT_EQ(bar->FindItem(IdUsers) != nullptr, c.offered);
        EXPECT_EQ(bar->FindItem(IdGroups) != nullptr, c.offered);
        for (int command : {IdUsers, IdGroups}) {
            wxCommandEvent sent(wxEVT_MENU, command);
            Frame().ProcessWindowEvent(sent);
        }
        HandlePendingEvents();
        EXPECT_EQ(dynamic_cast<DlgUser*>(g_UsersWindow) != nullptr, c.offered);
        EXPECT_EQ(dynamic_cast<DlgGroups*>(g_GroupsWindow) != nullptr, c.offered);
        for (wxWindow* window : {g_UsersWindow, g_GroupsWindow})
            if (window)
                window->Close();
        HandlePendingEvents();
        EXPECT_EQ(g_UsersWindow, nullptr);
        EXPECT_EQ(g_GroupsWindow, nullptr);
    }

    // Administrator mode that ends while the window is open stops its saves.
    delete m_frame;
    m_frame = nullptr;
    g_SingleUser = false;
    g_IsAdmin = true;
    OpenMainWindow();
    DlgUser& window = OpenUsers();
    g_IsAdmin = false;
    AddThroughWindow(window, "Late", "late-1",
                     {{"Only an administrator can manage users and groups: nothing was saved.",
                       "Access denied"}});
    EXPECT_EQ(UserId("Late"), 0);
    EXPECT_TRUE(window.m_okButton->IsEnabled()) << "the form stays as it was";
}

TEST_F(UsersWindowTest, ThePluginsLoginCheckFollowsWhatTheWindowSaved)
{
    const int64_t staff = store::AddGroup("Staff", {});
    ASSERT_GT(staff, 0);
    LogInAdministrator();
    DlgUser& window = OpenUsers();

    struct Login {
        std::string name, password;
        int expected;  // 0 in, 1 unknown user, 2 wrong password
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<Login> logins;
    };
    auto load = [&](const std::string& name) {
        DoubleClickLine(&window, window.m_userList, name);
        EXPECT_TRUE(window.m_passwordText->IsEmpty()) << "a loaded password is never shown";
        EXPECT_TRUE(window.m_verifyText->IsEmpty());
    };
    int64_t topic = 0, document = 0;
    const Step steps[] = {
        {"a new user with a password",
         [&] { AddThroughWindow(window, "Ann", "ann-1"); },
         {{"Ann", "ann-1", 0}, {"Ann", "ann-2", 2}}},
        {"Update with the password fields left empty",
         [&] {
             load("Ann");
             window.m_adminCheck->SetValue(true);
             Click(&window, UserUpdateId);
         },
         {{"Ann", "ann-1", 0}}},
        {"Update with a new password",
         [&] {
             load("Ann");
             window.m_passwordText->ChangeValue("ann-2");
             window.m_verifyText->ChangeValue("ann-2");
             Click(&window, UserUpdateId);
         },
         {{"Ann", "ann-2", 0}, {"Ann", "ann-1", 2}}},
        {"a rename",
         [&] {
             load("Ann");
             window.m_nameText->ChangeValue("Anna");
             Click(&window, UserUpdateId);
         },
         {{"Anna", "ann-2", 0}, {"Ann", "ann-2", 1}}},
        {"a deletion",
         [&] {
             const int64_t anna = UserId("Anna");
             topic = Map().Topic("Anna's notes", "wr-", anna, 1);
             document = Map().Document("Anna's file", "body", "txt", "wr-", anna, 1);
             load("Anna");
             Click(&window, UserDeleteId);
             EXPECT_TRUE(window.m_replaceUserChoice->IsShown());
             EXPECT_TRUE(Pick(window.m_replaceUserChoice, kBoss));
             EXPECT_TRUE(Pick(window.m_replaceGroupChoice, "Staff"));
             Click(&window, UserOkId);
         },
         {{"Anna", "ann-2", 1}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        WithMessages({}, step.act);
        EXPECT_TRUE(window.m_passwordText->IsEmpty()) << "the fields are emptied after a save";
        EXPECT_TRUE(window.m_verifyText->IsEmpty());
        EXPECT_FALSE(window.m_okButton->IsEnabled());
        for (const Login& login : step.logins)
            EXPECT_EQ(LogInAs(login.name, login.password), login.expected)
                << login.name << " / " << login.password;
    }
    const std::string boss = std::to_string(m_boss), group = std::to_string(staff);
    EXPECT_EQ(Select("SELECT user_id, group_id FROM node WHERE node_id = " + std::to_string(topic)),
              (Table{{boss, group}}));
    EXPECT_EQ(Select("SELECT user, group_id FROM documents WHERE id = " + std::to_string(document)),
              (Table{{boss, group}}));
    EXPECT_EQ(Lines(window.m_userList), (std::vector<std::string>{kBoss, kSingleUserAccount}));
    EXPECT_EQ(g_UserNames, (std::vector<std::string>{kBoss, kSingleUserAccount}));
    EXPECT_EQ(g_UserAdminFlags, (std::vector<bool>{true, false}));
}

TEST_F(UsersWindowTest, EachModeRefusesWhatItCannotSave)
{
    const int64_t carl = store::AddUser("Carl", "carl-1", false, 1, kDatabase, "");
    const int64_t dora = store::AddUser("Dora", "dora-1", true, 1, kDatabase, "");
    ASSERT_GT(carl, 0);
    ASSERT_GT(dora, 0);
    LogInAdministrator();
    // Another administrator took Boss's flag away meanwhile: the cache,
    // read now, counts Dora as the one administrator left.
    Exec("UPDATE user SET admin = 0 WHERE user_id = " + std::to_string(m_boss));
    DlgUser& window = OpenUsers();
    const Table before = Select("SELECT user_id, name, admin FROM user ORDER BY user_id");

    auto fresh = [&](const std::string& name, const std::string& password,
                     const std::string& verify) {
        Click(&window, UserNewId);
        window.m_nameText->ChangeValue(wxString::FromUTF8(name));
        window.m_passwordText->ChangeValue(password);
        window.m_verifyText->ChangeValue(verify);
    };
    auto load = [&](const std::string& name) {
        DoubleClickLine(&window, window.m_userList, name);
    };
    struct Case {
        const char* what;
        std::function<void()> prepare;
        int button;
        ExpectedMessage message;
    };
    const ExpectedMessage taken{"This user name is already used !", "Wrong user name"};
    const ExpectedMessage mismatch{"The two passwords you entered are not identical",
                                   "Passwords mismatch"};
    const Case cases[] = {
        {"A: empty name", [&] { fresh("", "x", "x"); }, UserOkId,
         {"The user name is mandatory !", "No user name specified"}},
        {"A: empty password", [&] { fresh("Eve", "", ""); }, UserOkId,
         {"The password is mandatory !", "No password specified"}},
        {"A: a taken name", [&] { fresh("Carl", "x", "x"); }, UserOkId, taken},
        {"A: a name taken in other letter case", [&] { fresh("cArl", "x", "x"); }, UserOkId,
         taken},
        {"A: two passwords", [&] { fresh("Eve", "x", "y"); }, UserOkId, mismatch},
        {"A: no main group",
         [&] {
             fresh("Eve", "x", "x");
             window.m_mainGroupChoice->SetSelection(wxNOT_FOUND);
         },
         UserOkId, {"Please select a main group", "No main group selected"}},
        {"U: empty name",
         [&] {
             load("Carl");
             window.m_nameText->ChangeValue("");
         },
         UserUpdateId, {"The user name is mandatory !", "No user name specified"}},
        {"U: a taken name",
         [&] {
             load("Carl");
             window.m_nameText->ChangeValue("Dora");
         },
         UserUpdateId, taken},
        {"U: a name taken in other letter case",
         [&] {
             load("Carl");
             window.m_nameText->ChangeValue("DORA");
         },
         UserUpdateId, taken},
        {"U: two passwords",
         [&] {
             load("Carl");
             window.m_passwordText->ChangeValue("new");
         },
         UserUpdateId, mismatch},
        {"D: the last administrator",
         [&] {
             load("Dora");
             Click(&window, UserDeleteId);
             Pick(window.m_replaceUserChoice, "Carl");
             Pick(window.m_replaceGroupChoice, "Users");
         },
         UserOkId,
         {"You're about to delete the last administrator. First define another one.",
          "Can't delete the last Admin"}},
        {"D: no replacement user",
         [&] {
             load("Carl");
             Click(&window, UserDeleteId);
             Pick(window.m_replaceGroupChoice, "Users");
         },
         UserOkId, {"Please select a replacement user.", "No replacement user defined"}},
        {"D: no replacement group",
         [&] {
             load("Carl");
             Click(&window, UserDeleteId);
             Pick(window.m_replaceUserChoice, kBoss);
             window.m_replaceGroupChoice->SetSelection(wxNOT_FOUND);
         },
         UserOkId, {"Please select a replacement group.", "No replacement group defined"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        const char mode = window.m_mode;
        WithMessages({c.message}, [&] { Click(&window, c.button); });
        EXPECT_EQ(window.m_mode, mode) << "the form keeps its mode";
        EXPECT_TRUE(window.m_okButton->IsEnabled() || window.m_updateButton->IsEnabled())
            << "the form stays open";
        EXPECT_EQ(Select("SELECT user_id, name, admin FROM user ORDER BY user_id"), before);
        Click(&window, wxID_CANCEL);
    }
    EXPECT_EQ(g_UserNames.size(), 4u);
    EXPECT_EQ(window.m_userList->GetCount(), 4u);

    // Once Carl is made an administrator, Dora is no longer the last one.
    load("Carl");
    EXPECT_TRUE(window.m_adminCheck->IsEnabled()) << "another user's flag can change";
    window.m_adminCheck->SetValue(true);
    WithMessages({}, [&] { Click(&window, UserUpdateId); });
    EXPECT_EQ(UserRow(carl), "Carl/1");
    load("Dora");
    Click(&window, UserDeleteId);
    Pick(window.m_replaceUserChoice, "Carl");
    Pick(window.m_replaceGroupChoice, "Users");
    WithMessages({}, [&] { Click(&window, UserOkId); });
    EXPECT_EQ(UserRow(dora), "none");
    // And now Carl is.
    load("Carl");
    Click(&window, UserDeleteId);
    Pick(window.m_replaceUserChoice, kSingleUserAccount);
    Pick(window.m_replaceGroupChoice, "Users");
    WithMessages({{"You're about to delete the last administrator. First define another one.",
                   "Can't delete the last Admin"}},
                 [&] { Click(&window, UserOkId); });
    EXPECT_EQ(UserRow(carl), "Carl/1");

    // A write the store refuses changes neither the list nor the cache.
    Click(&window, wxID_CANCEL);
    RefuseWrites("update", "user");
    load("Carl");
    window.m_nameText->ChangeValue("Carla");
    window.m_adminCheck->SetValue(false);
    WithMessages({{"The user could not be saved !", "Error"}},
                 [&] { Click(&window, UserUpdateId); });
    AllowWrites();
    EXPECT_EQ(UserRow(carl), "Carl/1");
    EXPECT_EQ(Lines(window.m_userList),
              (std::vector<std::string>{kBoss, "Carl", kSingleUserAccount}));
    EXPECT_EQ(g_UserAdminFlags, (std::vector<bool>{false, true, false}));
}

TEST_F(UsersWindowTest, NobodyRenamesOrDeletesHimselfOrTheBuiltInAccount)
{
    const int64_t staff = store::AddGroup("Staff", {});
    const int64_t carl = store::AddUser("Carl", "carl-1", false, 1, kDatabase, "");
    ASSERT_GT(carl, 0);
    // An id beyond 32 bits goes to the store whole.
    const std::string wide = std::to_string((int64_t{1} << 32) + 7);
    Exec("INSERT INTO user (user_id, name) VALUES (" + wide + ", 'Wide')");
    Exec("INSERT INTO user_group (user_id, group_id, main_group) VALUES (" + wide + ", " +
         std::to_string(staff) + ", 1)");
    LogInAdministrator();
    const int64_t shown = Map().Topic("Shown");
    Frame().ShowTopic(shown);
    g_CurrentTopicId = shown;
    DlgUser& window = OpenUsers();
    EXPECT_EQ(window.GetTitle(), "Users Management");
    EXPECT_FALSE(window.m_replaceUserChoice->IsShown());

    struct Case {
        std::string name;
        bool mayRename;
    };
    for (const Case& c : {Case{kBoss, false}, Case{kSingleUserAccount, false}, Case{"Carl", true}}) {
        SCOPED_TRACE(c.name);
        DoubleClickLine(&window, window.m_userList, c.name);
        EXPECT_EQ(window.m_mode, 'U');
        EXPECT_EQ(window.m_nameText->GetValue().utf8_string(), c.name);
        EXPECT_EQ(window.m_nameText->IsEnabled(), c.mayRename);
        EXPECT_EQ(window.m_deleteButton->IsEnabled(), c.mayRename);
        EXPECT_EQ(window.m_adminCheck->IsEnabled(), c.name != kBoss);
        EXPECT_TRUE(window.m_updateButton->IsEnabled());
        EXPECT_TRUE(window.m_passwordText->IsEnabled());
    }
    EXPECT_TRUE(SaveScreenshot(&window, "users_window_loaded"));

    DoubleClickLine(&window, window.m_userList, "Wide");
    EXPECT_EQ(window.m_mainGroupChoice->GetStringSelection(), "Staff");
    window.m_nameText->ChangeValue("Wider");
    WithMessages({}, [&] { Click(&window, UserUpdateId); });
    EXPECT_EQ(Select("SELECT name FROM user WHERE user_id = " + wide), (Table{{"Wider"}}));

    // Boss moves himself to Staff: his login state follows, and the topic
    // on display is read again.
    Exec("UPDATE node SET name = 'Shown again' WHERE node_id = " + std::to_string(shown));
    DoubleClickLine(&window, window.m_userList, kBoss);
    ASSERT_TRUE(Pick(window.m_mainGroupChoice, "Staff"));
    g_IsAdmin = true;
    WithMessages({}, [&] { Click(&window, UserUpdateId); });
    // The main window reads the topic once the save has returned.
    HandlePendingEvents();
    EXPECT_TRUE(g_IsAdmin);
    EXPECT_EQ(g_MainGroupId, staff);
    EXPECT_EQ(g_UserGroupIds, (std::vector<int64_t>{1, staff}));
    EXPECT_EQ(g_GroupsSql, "(1," + std::to_string(staff) + ") ");
    EXPECT_EQ(Frame().m_currentTopic.name, "Shown again");
    EXPECT_EQ(UserRow(m_boss), "Boss/1");
}

TEST_F(UsersWindowTest, ClosedWindowsLeaveTheirRectanglesForTheNextOpeningAndTheQuit)
{
    LogInAdministrator();
    DlgUser* users = &OpenUsers();
    DlgGroups* groups = &OpenGroups();
    users->Move(140, 120);
    groups->Move(460, 180);
    HandlePendingEvents();
    const wxRect usersRect = users->GetRect();
    const wxRect groupsRect = groups->GetRect();
    users->Close();
    groups->Close();
    HandlePendingEvents();
    ASSERT_GE(g_WindowLayouts.size(), 16u);
    for (auto [slot, rect] : {std::pair{LayoutUsers, usersRect}, std::pair{LayoutGroups, groupsRect}}) {
        const WindowLayout& layout = g_WindowLayouts[slot];
        EXPECT_EQ(wxRect(layout.x, layout.y, layout.width, layout.height), rect) << slot;
        EXPECT_EQ(layout.status, 0) << slot;
    }

    users = &OpenUsers();
    groups = &OpenGroups();
    EXPECT_EQ(users->GetPosition(), usersRect.GetPosition());
    EXPECT_EQ(groups->GetPosition(), groupsRect.GetPosition());
    wxCommandEvent again(wxEVT_MENU, IdUsers);
    Frame().ProcessWindowEvent(again);
    EXPECT_EQ(g_UsersWindow, users) << "the open window is raised, not doubled";
    users->Close();
    groups->Close();
    HandlePendingEvents();

    SetProcessEndHandler(ThrowProcessEnded);
    store::ShutdownEmbeddedServer = KeepServerRunning;
    wxCommandEvent quit(wxEVT_MENU, wxID_EXIT);
    int code = -1;
    try {
        Frame().ProcessWindowEvent(quit);
    } catch (const ProcessEnded& ended) {
        code = ended.code;
    }
    SetProcessEndHandler(nullptr);
    EXPECT_EQ(code, 0);
    auto field = [&](const std::string& column, int slot) {
        std::string text = Select("SELECT " + column + " FROM user WHERE user_id = " +
                                  std::to_string(m_boss))
                               .at(0)
                               .at(0);
        for (int i = 0; i < slot; ++i)
            text = text.substr(text.find(';') + 1);
        return text.substr(0, text.find(';'));
    };
    EXPECT_EQ(field("window_x", LayoutUsers), std::to_string(usersRect.GetX()));
    EXPECT_EQ(field("window_width", LayoutUsers), std::to_string(usersRect.GetWidth()));
    EXPECT_EQ(field("window_y", LayoutGroups), std::to_string(groupsRect.GetY()));
    EXPECT_EQ(field("window_height", LayoutGroups), std::to_string(groupsRect.GetHeight()));
    EXPECT_EQ(field("window_status", LayoutUsers), "0");
    EXPECT_EQ(field("window_status", LayoutGroups), "0");
}

}  // namespace
}  // namespace testsupport
