// User and group windows on a real repository: an administrator made
// through the plug-in logs in on a multi-user connection, the main window
// opens, and the windows open through its commands.
#pragma once

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "admin/groups_window.h"
#include "admin/user_lists.h"
#include "admin/users_window.h"
#include "browse/command_ids.h"
#include "dialog_testing.h"
#include "main_window_fixture.h"
#include "shell/globals.h"
#include "shell/login_road.h"
#include "shell/lookup_caches.h"
#include "shell/open_windows.h"
#include "shell/plugin_binding.h"
#include "shell/rights.h"
#include "shell/timestamp.h"

namespace testsupport {

class AdminWindowTest : public MainWindowTest {
protected:
    static constexpr const char* kBoss = "Boss";
    static constexpr const char* kBossPassword = "boss-secret";

    void TearDown() override
    {
        for (wxWindow* window : {g_UsersWindow, g_GroupsWindow})
            if (window)
                window->Destroy();
        g_UsersWindow = g_GroupsWindow = nullptr;
        HandlePendingEvents();
        MainWindowTest::TearDown();
    }

    // Makes Boss, an administrator in group Users (1), through the plug-in,
    // logs him in as the login road does and opens the main window.
    void LogInAdministrator()
    {
        m_boss = store::AddUser(kBoss, kBossPassword, true, 1, kDatabase, "");
        ASSERT_GT(m_boss, 0);
        ASSERT_EQ(LogInAs(kBoss, kBossPassword), 0);
        g_SingleUser = false;
        g_DatabaseName = kDatabase;
        g_UserName = "boss";
        ASSERT_EQ(LoginIntoGlobals(kBoss), 0);
        FillLookupCaches();
        LoadHistory();
        OpenMainWindow();
    }

    // The plug-in's own check of a login, as the login road makes it:
    // TestConnection with the name lower-cased, then Login. 0 logged in, 1
    // unknown user, 2 wrong password. The session's globals stay as they
    // were; a refused login leaves the store closed, so Boss logs in again.
    int LogInAs(const std::string& name, const std::string& password)
    {
        std::string version = kSchemaVersion;
        const int tested =
            TestAs(kDatabase, wxString::FromUTF8(name).Lower().utf8_string(), password, false,
                   false, &version);
        int found = tested;
        if (tested == 0) {
            bool admin = false;
            int64_t id = 0, position = 0, mainGroup = 0, packet = 0;
            std::string language, groupsSql, perspective;
            std::vector<int64_t> topics, scopes, groups;
            std::vector<std::string> titles;
            std::vector<WindowLayout> layouts;
            bool a = false, b = false, c = false;
            found = store::Login(name, &admin, &id, &position, &language, &topics, &scopes,
                                 &titles, &groupsSql, &groups, &mainGroup, &a, &b, &c,
                                 IsInUserGroups, MakeTimestamp, &layouts, &packet, &perspective);
        }
        if (m_boss != 0 && name != kBoss) {
            std::string again = kSchemaVersion;
            EXPECT_EQ(TestAs(kDatabase, "boss", kBossPassword, false, false, &again), 0);
        }
        return found;
    }

    DlgUser& OpenUsers()
    {
        wxCommandEvent command(wxEVT_MENU, IdUsers);
        Frame().ProcessWindowEvent(command);
        HandlePendingEvents();
        auto* window = dynamic_cast<DlgUser*>(g_UsersWindow);
        EXPECT_NE(window, nullptr);
        return *window;
    }

    DlgGroups& OpenGroups()
    {
        wxCommandEvent command(wxEVT_MENU, IdGroups);
        Frame().ProcessWindowEvent(command);
        HandlePendingEvents();
        auto* window = dynamic_cast<DlgGroups*>(g_GroupsWindow);
        EXPECT_NE(window, nullptr);
        return *window;
    }

    // A double-click on the line of that name in a list box.
    static void DoubleClickLine(wxWindow* window, wxListBox* list, const std::string& name)
    {
        const int line = list->FindString(wxString::FromUTF8(name), true);
        ASSERT_NE(line, wxNOT_FOUND) << name;
        list->SetSelection(line);
        Click(window, list->GetId(), wxEVT_LISTBOX_DCLICK);
    }

    // Selects the entry of that text in a choice; false when there is none.
    static bool Pick(wxChoice* choice, const std::string& text)
    {
        const int entry = choice->FindString(wxString::FromUTF8(text), true);
        choice->SetSelection(entry);
        return entry != wxNOT_FOUND;
    }

    static std::vector<std::string> Lines(const wxItemContainer* control)
    {
        std::vector<std::string> lines;
        for (unsigned i = 0; i < control->GetCount(); ++i)
            lines.push_back(control->GetString(i).utf8_string());
        return lines;
    }

    // The rows of a user list, red ones marked "*".
    static std::vector<std::string> Rows(const ListUsers* list)
    {
        std::vector<std::string> rows;
        for (long row = 0; row < list->GetItemCount(); ++row)
            rows.push_back(list->GetItemText(row).utf8_string() +
                           (list->IsKeptRow(row) ? "*" : ""));
        return rows;
    }

    // Selects exactly the rows of those names in a user list.
    static void SelectRows(ListUsers* list, const std::vector<std::string>& names)
    {
        for (long row = 0; row < list->GetItemCount(); ++row) {
            const std::string text = list->GetItemText(row).utf8_string();
            const bool wanted = std::find(names.begin(), names.end(), text) != names.end();
            list->SetItemState(row, wanted ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
        }
    }

    int64_t UserId(const std::string& name)
    {
        const Table rows = Select("SELECT user_id FROM user WHERE name = '" + name + "'");
        return rows.empty() ? 0 : std::stoll(rows.at(0).at(0));
    }
    int64_t GroupId(const std::string& name)
    {
        const Table rows = Select("SELECT group_id FROM groups WHERE name = '" + name + "'");
        return rows.empty() ? 0 : std::stoll(rows.at(0).at(0));
    }
    // The members of a group as "name" or "name*" for a main membership,
    // by name.
    Table Members(int64_t group)
    {
        return Select("SELECT u.name, g.main_group FROM user_group g JOIN user u ON "
                      "u.user_id = g.user_id WHERE g.group_id = " +
                      std::to_string(group) + " ORDER BY u.name");
    }

    int64_t m_boss = 0;
};

}  // namespace testsupport
