// The group window on a real repository: members whose main group is the
// loaded group stay, whatever moves them; rows moved by the arrows,
// activation and "wxSecurity" drops; the refusals of its modes; and the
// user and group windows telling each other of their saves.
#include <wx/log.h>

#include <cstring>

#include "admin_window_fixture.h"

namespace testsupport {
namespace {

// A drop target of a list whose toolkit delivers the given payload, as a
// drop from the other list would.
class DeliveringTarget : public DropSecurityTarget_Security {
public:
    // Delivers the given bytes as the drop's data: GetData fills the data object from m_payload
    // rather than asking the toolkit, so OnData handles them as it would a drop from the other
    // list.
    DeliveringTarget(ListUsers* owner, std::string payload)
        : DropSecurityTarget_Security(owner, TopicRef()), m_payload(std::move(payload))
    {
    }
    bool GetData() override
    {
        return GetDataObject()->SetData(SecurityDataFormat(), m_payload.size(), m_payload.data());
    }

private:
    std::string m_payload;
};

// Copies the serialized bytes, GetDataSize of them, so a caller can pass them on unchanged or
// altered.
std::string PayloadOf(const DragDropSecurity& data)
{
    std::string payload(data.GetDataSize(), '\0');
    data.GetDataHere(payload.data());
    return payload;
}

class GroupsWindowTest : public AdminWindowTest {
protected:
    // Selects the one row of that name, as a click does, so that it is the
    // list's next drag.
    static void SelectForDrag(ListUsers* list, const std::string& name)
    {
        SelectRows(list, {name});
        const long row = list->FindItem(-1, wxString::FromUTF8(name));
        ASSERT_GE(row, 0) << name;
        // SelectRows only sets the selection state; this event is what reaches the list's own
        // selection handler, with index, id, text and item data filled in.
        wxListEvent selected(wxEVT_LIST_ITEM_SELECTED, list->GetId());
        selected.SetEventObject(list);
        selected.m_itemIndex = row;
        selected.m_item.SetId(row);
        selected.m_item.SetText(list->GetItemText(row));
        selected.m_item.SetData(list->GetItemData(row));
        list->ProcessWindowEvent(selected);
    }

    // Drags the remembered row of from onto to; the number of drags that
    // reached the toolkit (0 when the row may not leave).
    static int Drag(ListUsers* from, ListUsers* to, const std::string& payloadOverride = {})
    {
        int drags = 0;
        // Replaces the toolkit's drag loop: the list calls this with its payload when it starts a
        // drag, and the drag's result is that of the drop on to.
        from->m_runDrag = [&](DragDropSecurity& data) {
            ++drags;
            // An empty override passes on the list's own payload unchanged.
            DeliveringTarget target(to, payloadOverride.empty() ? PayloadOf(data) : payloadOverride);
            return target.OnData(5, 5, wxDragMove);
        };
        // This begin-drag event only asks; the list itself decides whether to call m_runDrag.
        wxListEvent begin(wxEVT_LIST_BEGIN_DRAG, from->GetId());
        begin.SetEventObject(from);
        from->ProcessWindowEvent(begin);
        return drags;
    }

    static void Activate(ListUsers* list)
    {
        // Carries no row: the list acts on its selected rows, which is why callers select before
        // activating.
        wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
        activated.SetEventObject(list);
        list->ProcessWindowEvent(activated);
    }
};

TEST_F(GroupsWindowTest, MainGroupMembersStayWhateverMovesTheRows)
{
    // Ann's main group is Team. Bob and Cid join as plain members through UpdateGroup, and Dan
    // stays outside. The member list given to UpdateGroup leaves Ann out, yet she still shows
    // first, in red, after the load.
    const int64_t team = store::AddGroup("Team", {});
    const int64_t ann = store::AddUser("Ann", "a", false, team, kDatabase, "");
    const int64_t bob = store::AddUser("Bob", "b", false, 1, kDatabase, "");
    const int64_t cid = store::AddUser("Cid", "c", false, 1, kDatabase, "");
    const int64_t dan = store::AddUser("Dan", "d", false, 1, kDatabase, "");
    ASSERT_EQ(store::UpdateGroup(team, "Team", {bob, cid}), 0);
    LogInAdministrator();
    DlgGroups& window = OpenGroups();
    EXPECT_EQ(window.GetTitle(), "Groups Management");
    ListUsers* available = window.m_availableList;
    ListUsers* assigned = window.m_assignedList;
    EXPECT_FALSE(available->IsEnabled()) << "nothing is loaded yet";

    // A single click selects and loads nothing; a double click loads.
    window.m_groupList->SetSelection(window.m_groupList->FindString("Team"));
    EXPECT_EQ(assigned->GetItemCount(), 0);
    DoubleClickLine(&window, window.m_groupList, "Team");
    EXPECT_EQ(Rows(assigned), (std::vector<std::string>{"Ann*", "Bob", "Cid"}));
    // The available list holds every user not in Team: Boss, Dan and the single-user account.
    EXPECT_EQ(Rows(available), (std::vector<std::string>{kBoss, "Dan", kSingleUserAccount}));
    EXPECT_EQ(assigned->UserIdAt(0), ann);
    EXPECT_TRUE(window.m_deleteButton->IsEnabled());
    EXPECT_TRUE(SaveScreenshot(&window, "groups_window_red_member"));

    // Every way out leaves the red row where it is.
    SelectRows(assigned, {"Ann", "Bob", "Cid"});
    // The back arrow moves Bob and Cid, in their order, to the bottom of the available list and
    // leaves Ann where she is.
    Click(&window, UnassignUsersId);
    EXPECT_EQ(Rows(assigned), std::vector<std::string>{"Ann*"}) << "the back arrow";
    EXPECT_EQ(Rows(available),
              (std::vector<std::string>{kBoss, "Dan", kSingleUserAccount, "Bob", "Cid"}));
    SelectRows(assigned, {"Ann"});
    Activate(assigned);
    EXPECT_EQ(Rows(assigned), std::vector<std::string>{"Ann*"}) << "activation";
    SelectForDrag(assigned, "Ann");
    // A red row starts no drag at all, so nothing reaches the toolkit and the count stays 0.
    EXPECT_EQ(Drag(assigned, available), 0) << "no drag starts on a red row";
    EXPECT_EQ(Rows(assigned), std::vector<std::string>{"Ann*"});

    // A drag moves the row to the bottom of the other list, id and all.
    SelectForDrag(available, "Dan");
    EXPECT_EQ(Drag(available, assigned), 1);
    EXPECT_EQ(Rows(assigned), (std::vector<std::string>{"Ann*", "Dan"}));
    EXPECT_EQ(assigned->UserIdAt(1), dan);
    EXPECT_EQ(available->FindUser(dan), -1);
    // Onto its own list: to the bottom of it.
    SelectForDrag(available, kBoss);
    Drag(available, available);
    EXPECT_EQ(Rows(available),
              (std::vector<std::string>{kSingleUserAccount, "Bob", "Cid", kBoss}));
    // A payload of another process or with no usable id is refused, and
    // the source keeps its row.
    {
        // Keeps any log output of the refused drops out of the run.
        wxLogNull quiet;
        SelectForDrag(available, "Bob");
        std::string foreign = PayloadOf(DragDropSecurity(TopicRef{bob, "Bob", 0, 0}));
        // Inverting the first byte gives the foreign payload; the next drop carries id -3, which
        // is no usable id.
        foreign[0] = static_cast<char>(~foreign[0]);
        Drag(available, assigned, foreign);
        SelectForDrag(available, "Bob");
        Drag(available, assigned, PayloadOf(DragDropSecurity(TopicRef{-3, "Bob", 0, 0})));
    }
    EXPECT_EQ(Rows(assigned), (std::vector<std::string>{"Ann*", "Dan"}));
    EXPECT_NE(available->FindUser(bob), -1);

    // Three selected rows arrive in their order, by the arrow and by
    // activation; an arrow with nothing selected moves nothing.
    SelectRows(available, {"Bob", "Cid", kBoss});
    Click(&window, AssignUsersId);
    // The three arrive at the bottom in the list's order: Bob, Cid, then Boss.
    EXPECT_EQ(Rows(assigned), (std::vector<std::string>{"Ann*", "Dan", "Bob", "Cid", kBoss}));
    SelectRows(assigned, {"Ann", "Dan", "Bob"});
    // Activating Ann, Dan and Bob moves only Dan and Bob; Ann stays red at the top.
    Activate(assigned);
    EXPECT_EQ(Rows(assigned), (std::vector<std::string>{"Ann*", "Cid", kBoss}));
    SelectRows(available, {"Dan", "Bob"});
    Activate(available);
    EXPECT_EQ(Rows(assigned), (std::vector<std::string>{"Ann*", "Cid", kBoss, "Dan", "Bob"}));
    SelectRows(available, {});
    // With nothing selected, the arrow leaves the available list as it was, holding only the
    // single-user account.
    Click(&window, AssignUsersId);
    EXPECT_EQ(Rows(available), std::vector<std::string>{kSingleUserAccount});

    SelectRows(assigned, {"Bob"});
    Click(&window, UnassignUsersId);
    // Update saves with no message. The store then has Ann as main member (1) and Boss, Cid and
    // Dan as plain ones (0); Bob is gone.
    WithMessages({}, [&] { Click(&window, GroupUpdateId); });
    EXPECT_EQ(Members(team), (Table{{"Ann", "1"}, {kBoss, "0"}, {"Cid", "0"}, {"Dan", "0"}}));
    EXPECT_EQ(g_UserGroupIds, (std::vector<int64_t>{1, team})) << "Boss joined Team";
    // The session's own group cache follows the save because Boss is now in Team: his ids {1,
    // team} and the SQL list "(1,team) ".
    EXPECT_EQ(g_GroupsSql, "(1," + std::to_string(team) + ") ");
    EXPECT_EQ(assigned->GetItemCount(), 0) << "the form is emptied after a save";
    EXPECT_FALSE(window.m_deleteButton->IsEnabled());
}

TEST_F(GroupsWindowTest, EachModeRefusesWhatItCannotSave)
{
    LogInAdministrator();
    DlgGroups& window = OpenGroups();

    DoubleClickLine(&window, window.m_groupList, "Users");
    EXPECT_FALSE(window.m_deleteButton->IsEnabled()) << "the only group";

    struct Case {
        const char* name;
        std::vector<ExpectedMessage> messages;
    };
    const ExpectedMessage taken{"This group name is already used !", "Wrong group name"};
    // Name checks on a new group: an empty name is refused, and so is an existing name in any case
    // ("USERS" clashes with "Users"); only "Team" saves.
    const Case fresh[] = {
        {"", {{"The group name is mandatory !", "No group name specified"}}},
        {"Users", {taken}},
        {"USERS", {taken}},
        {"Team", {}},
    };
    for (const Case& c : fresh) {
        SCOPED_TRACE(c.name);
        Click(&window, GroupNewId);
        // New starts from all users in the available list, whatever the last case left behind.
        EXPECT_EQ(Rows(window.m_availableList),
                  (std::vector<std::string>{kBoss, kSingleUserAccount}));
        SelectRows(window.m_availableList, {kBoss});
        Click(&window, AssignUsersId);
        window.m_nameText->ChangeValue(c.name);
        WithMessages(c.messages, [&] { Click(&window, GroupOkId); });
        // After a refusal OK stays enabled for another try; after a save it is off.
        EXPECT_EQ(window.m_okButton->IsEnabled(), !c.messages.empty());
    }
    const int64_t team = GroupId("Team");
    ASSERT_GT(team, 0);
    // The group list and g_GroupNames are sorted by name, Team before Users.
    EXPECT_EQ(Lines(window.m_groupList), (std::vector<std::string>{"Team", "Users"}));
    EXPECT_EQ(g_GroupNames, (std::vector<std::string>{"Team", "Users"}));
    EXPECT_EQ(Members(team), (Table{{kBoss, "0"}}));
    EXPECT_EQ(g_UserGroupIds, (std::vector<int64_t>{1, team}));

    // Its own unchanged name is no conflict; another group's is.
    DoubleClickLine(&window, window.m_groupList, "Team");
    WithMessages({}, [&] { Click(&window, GroupUpdateId); });
    DoubleClickLine(&window, window.m_groupList, "Team");
    window.m_nameText->ChangeValue("Users");
    WithMessages({taken}, [&] { Click(&window, GroupUpdateId); });
    EXPECT_EQ(window.m_groupList->GetStringSelection(), "Team");
    window.m_nameText->ChangeValue("");
    WithMessages({{"The group name is mandatory !", "No group name specified"}},
                 [&] { Click(&window, GroupUpdateId); });
    window.m_nameText->ChangeValue("users");
    WithMessages({taken}, [&] { Click(&window, GroupUpdateId); });
    EXPECT_EQ(g_GroupNames, (std::vector<std::string>{"Team", "Users"}));

    // A deletion the store does not finish leaves the group listed.
    DoubleClickLine(&window, window.m_groupList, "Team");
    Click(&window, GroupDeleteId);
    ASSERT_TRUE(Pick(window.m_replaceGroupChoice, "Users"));
    // The store refuses deletes on the groups table, so the delete fails after its replacement has
    // been picked.
    RefuseWrites("delete", "groups");
    WithMessages({{"The group could not be deleted !", "Error"}},
                 [&] { Click(&window, GroupOkId); });
    AllowWrites();
    EXPECT_EQ(Lines(window.m_groupList), (std::vector<std::string>{"Team", "Users"}));
    // g_GroupIds stays parallel to g_GroupNames: Team's id first, then 1.
    EXPECT_EQ(g_GroupIds, (std::vector<int64_t>{team, 1}));
    Click(&window, wxID_CANCEL);

    // Delete without a replacement stays in delete mode.
    DoubleClickLine(&window, window.m_groupList, "Team");
    ASSERT_TRUE(window.m_deleteButton->IsEnabled());
    Click(&window, GroupDeleteId);
    // The replacement choice offers every group but the one being deleted.
    EXPECT_EQ(Lines(window.m_replaceGroupChoice), std::vector<std::string>{"Users"});
    WithMessages({{"Please select a replacement group.", "No replacement group defined"}},
                 [&] { Click(&window, GroupOkId); });
    // The window stays in mode 'D' with OK enabled, so picking a replacement and pressing OK again
    // completes the delete.
    EXPECT_EQ(window.m_mode, 'D');
    EXPECT_TRUE(window.m_okButton->IsEnabled());
    EXPECT_TRUE(Pick(window.m_replaceGroupChoice, "Users"));
    WithMessages({}, [&] { Click(&window, GroupOkId); });
    EXPECT_EQ(GroupId("Team"), 0);
    EXPECT_EQ(Lines(window.m_groupList), std::vector<std::string>{"Users"});
    // Boss was a member of Team, so his group cache and SQL list drop it.
    EXPECT_EQ(g_UserGroupIds, std::vector<int64_t>{1}) << "Boss's deleted group is gone";
    EXPECT_EQ(g_GroupsSql, "(1) ");

    // Nothing loaded: Cancel offers no Delete.
    Click(&window, GroupNewId);
    Click(&window, wxID_CANCEL);
    EXPECT_FALSE(window.m_deleteButton->IsEnabled());
}

TEST_F(GroupsWindowTest, EachWindowShowsTheOthersSavesAtOnce)
{
    // Team exists from the start so that Yan can take it as his main group.
    const int64_t team = store::AddGroup("Team", {});
    LogInAdministrator();
    DlgGroups& groups = OpenGroups();
    DlgUser& users = OpenUsers();
    // The group window has Users loaded, so saves in the user window show up in its two lists.
    DoubleClickLine(&groups, groups.m_groupList, "Users");

    // Adds a user through the user window's New form: name, matching password and verification,
    // main group, then OK with no message.
    auto addUser = [&](const std::string& name, const std::string& group) {
        Click(&users, UserNewId);
        users.m_nameText->ChangeValue(name);
        users.m_passwordText->ChangeValue("pw");
        users.m_verifyText->ChangeValue("pw");
        ASSERT_TRUE(Pick(users.m_mainGroupChoice, group));
        WithMessages({}, [&] { Click(&users, UserOkId); });
    };
    addUser("Zed", "Users");
    addUser("Yan", "Team");
    // Zed, whose main group is Users, arrives red at the bottom of the assigned list. Yan, whose
    // main group is Team, arrives in the available list.
    EXPECT_EQ(Rows(groups.m_assignedList),
              (std::vector<std::string>{kBoss + std::string("*"), kSingleUserAccount + std::string("*"),
                                        "Zed*"}));
    EXPECT_EQ(Rows(groups.m_availableList), std::vector<std::string>{"Yan"});
    EXPECT_FALSE(groups.m_deleteButton->IsEnabled());
    EXPECT_EQ(Members(1).size(), 3u);

    DoubleClickLine(&users, users.m_userList, "Zed");
    users.m_nameText->ChangeValue("Zoe");
    WithMessages({}, [&] { Click(&users, UserUpdateId); });
    // The rename changes the row in place: the last row is now Zoe, still red.
    EXPECT_EQ(Rows(groups.m_assignedList).back(), "Zoe*");
    DoubleClickLine(&users, users.m_userList, "Yan");
    Click(&users, UserDeleteId);
    Pick(users.m_replaceUserChoice, kBoss);
    Pick(users.m_replaceGroupChoice, "Users");
    WithMessages({}, [&] { Click(&users, UserOkId); });
    // Deleting Yan, with Boss and Users as replacements, removes him from the available list at
    // once.
    EXPECT_TRUE(Rows(groups.m_availableList).empty());

    // The group window's saves reach both group choices of the user window.
    Click(&groups, GroupNewId);
    groups.m_nameText->ChangeValue("Crew");
    WithMessages({}, [&] { Click(&groups, GroupOkId); });
    // The choices keep the order groups were added in: the new group comes after Team and Users.
    const std::vector<std::string> withCrew{"Team", "Users", "Crew"};
    EXPECT_EQ(Lines(users.m_mainGroupChoice), withCrew);
    EXPECT_EQ(Lines(users.m_replaceGroupChoice), withCrew);
    DoubleClickLine(&groups, groups.m_groupList, "Crew");
    groups.m_nameText->ChangeValue("Crews");
    WithMessages({}, [&] { Click(&groups, GroupUpdateId); });
    // A rename changes the entry in place, so it is still last.
    EXPECT_EQ(Lines(users.m_mainGroupChoice).back(), "Crews");
    DoubleClickLine(&groups, groups.m_groupList, "Team");
    Click(&groups, GroupDeleteId);
    Pick(groups.m_replaceGroupChoice, "Users");
    WithMessages({}, [&] { Click(&groups, GroupOkId); });
    // Deleting Team, with Users as replacement, removes it from both choices.
    EXPECT_EQ(Lines(users.m_mainGroupChoice), (std::vector<std::string>{"Users", "Crews"}));
    EXPECT_EQ(Lines(users.m_replaceGroupChoice), (std::vector<std::string>{"Users", "Crews"}));
    EXPECT_EQ(GroupId("Team"), 0);
    (void)team;

    // A closed window hears no more saves.
    users.Close();
    HandlePendingEvents();
    // Closing clears g_UsersWindow; the group window's next save still goes through with no user
    // window left to tell.
    ASSERT_EQ(g_UsersWindow, nullptr);
    Click(&groups, GroupNewId);
    groups.m_nameText->ChangeValue("Late");
    WithMessages({}, [&] { Click(&groups, GroupOkId); });
    EXPECT_GT(GroupId("Late"), 0);
}

}  // namespace
}  // namespace testsupport
