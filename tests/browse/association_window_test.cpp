// The association window as a real window on a real repository: its rows,
// its read-only mode, "OK" and its refusals, the geometry it records, and
// topics dropped on its type, role and member fields.
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "admin/new_topic_dialog.h"
#include "browse/association_window.h"
#include "browse/main_frame.h"
#include "dialog_testing.h"
#include "main_window_fixture.h"
#include "shell/globals.h"
#include "shell/rights.h"

namespace testsupport {
namespace {

// A drop target whose toolkit delivers the payload of a real "wxTopic"
// data object, as a drag from a search window's list would.
template <typename Owner>
class DeliveringTarget : public DropTopicTargetFor<Owner> {
public:
    // The base target is built with an empty topic; the real topic is serialized once here through
    // DragDropTopic, so every later GetData call hands back the same bytes a drag from a search
    // window's list would carry.
    DeliveringTarget(Owner* owner, const TopicRef& topic)
        : DropTopicTargetFor<Owner>(owner, TopicRef{})
    {
        const DragDropTopic source(topic);
        m_payload.resize(source.GetDataSize());
        source.GetDataHere(m_payload.data());
    }
    // Loads the stored bytes into the target's data object under the topic format, so the owner's
    // OnData decodes them exactly as it would decode a real drop; SetData's result is passed back.
    bool GetData() override
    {
        return this->GetDataObject()->SetData(TopicDataFormat(), m_payload.size(),
                                              m_payload.data());
    }

private:
    // Raw serialized DragDropTopic bytes, sized by GetDataSize before GetDataHere fills them;
    // std::string serves only as a byte buffer.
    std::string m_payload;
};

// Drops a topic with the given id and name, its other two fields zero, on owner at the fixed point
// (3, 4) as a copy, and returns the result the owner's target decides. The name is what the window
// then shows, so the member cases below see "Dropped" in the list.
template <typename Owner>
wxDragResult DropOn(Owner* owner, int64_t id, const std::string& name)
{
    DeliveringTarget<Owner> target(owner, TopicRef{id, wxString::FromUTF8(name), 0, 0});
    return target.OnData(3, 4, wxDragCopy);
}

class AssociationWindowTest : public MainWindowTest {
protected:
    // Every association window still open is destroyed before the base teardown, and pending
    // events are processed so the queued deletions run while the fixture still exists.
    void TearDown() override
    {
        for (AssociationWindow* window : OpenWindows())
            window->Destroy();
        HandlePendingEvents();
        MainWindowTest::TearDown();
    }

    // Windows being deleted or queued in wxPendingDelete are skipped, so a window that Destroy()
    // or a close has queued already counts as gone; the tests read an empty result as "the window
    // closed".
    static std::vector<AssociationWindow*> OpenWindows()
    {
        std::vector<AssociationWindow*> windows;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* association = dynamic_cast<AssociationWindow*>(window))
                if (!association->IsBeingDeleted() && !wxPendingDelete.Member(association))
                    windows.push_back(association);
        return windows;
    }

    // Opens the window on assoc from the button of topic and gives it back.
    AssociationWindow& Open(int64_t topic, int64_t assoc)
    {
        // Pending events are processed so that the window the open call creates is shown before it
        // is looked up; the test expects exactly one, and the last one is returned.
        OpenAssociationWindow(topic, assoc);
        HandlePendingEvents();
        const std::vector<AssociationWindow*> windows = OpenWindows();
        EXPECT_EQ(windows.size(), 1u);
        return *windows.back();
    }

    // The names the member list shows, the empty row's prompt included.
    static std::vector<std::string> ListNames(AssociationWindow& window)
    {
        // Only AssocMember_Member children are read, so the member that is shown on the left and
        // the other panel controls are not in the result.
        std::vector<std::string> names;
        for (wxWindow* child : window.m_memberList->GetChildren())
            if (auto* row = dynamic_cast<AssocMember_Member*>(child))
                names.push_back(row->m_nameLabel->GetLabelText().utf8_string());
        return names;
    }

    // The labels of the buttons of the button row.
    static std::vector<std::string> ButtonLabels(AssociationWindow& window)
    {
        std::vector<std::string> labels;
        // Buttons are collected in child order, which is the order in which the window created
        // them.
        for (wxWindow* child : window.m_panel->GetChildren())
            if (auto* button = dynamic_cast<wxButton*>(child))
                labels.push_back(button->GetLabel().utf8_string());
        return labels;
    }

    // Member 0 finds the empty "Drop member here" row, which is how the tests reach it; nullptr
    // means no row shows that member.
    static AssocMember_Member* ListRow(AssociationWindow& window, int64_t member)
    {
        for (wxWindow* child : window.m_memberList->GetChildren())
            if (auto* row = dynamic_cast<AssocMember_Member*>(child))
                if (row->m_memberId == member)
                    return row;
        return nullptr;
    }

    // Rows are ordered by member_id so the comparison with Table literals does not depend on
    // insertion order; values come back as strings, hence Id().
    Table Members(int64_t assoc)
    {
        return Select("SELECT member_id, role_id FROM assoc_member WHERE assoc_id = " +
                      std::to_string(assoc) + " ORDER BY member_id");
    }
    std::string AssocType(int64_t assoc)
    {
        // Both at(0) calls throw if the association row no longer exists.
        return Select("SELECT assoc_type FROM association WHERE assoc_id = " +
                      std::to_string(assoc))
            .at(0)
            .at(0);
    }
    static std::string Id(int64_t id) { return std::to_string(id); }

    // Earth on display, linked to Moon as Satellite (a role).
    struct Pair {
        int64_t earth, moon, satellite, assoc;
    };
    // Satellite becomes a role only through ClassLink under NodeIdRoleClass. Moon's name holds
    // quotes, a backslash, an ampersand and a non-ASCII letter, so labels and combos must carry
    // UTF-8 and special characters unchanged.
    Pair BuildPair()
    {
        Pair pair{};
        pair.earth = Map().Topic("Earth");
        pair.moon = Map().Topic("Moon \"Luna\" \\ & Sélène");
        pair.satellite = Map().Topic("Satellite");
        Map().ClassLink(NodeIdRoleClass, pair.satellite);
        pair.assoc = Map().Assoc(NodeIdDefaultAssocType,
                                 {{pair.earth, NodeIdDefaultRole}, {pair.moon, pair.satellite}});
        return pair;
    }
    // Logged in, with Earth on display in the main window.
    void ShowEarth(const Pair& pair)
    {
        // The current topic global is set by hand next to ShowTopic; the window takes Earth as the
        // topic on display from it.
        LogIn();
        OpenMainWindow().ShowTopic(pair.earth);
        g_CurrentTopicId = pair.earth;
    }
};

// Secret is created with "ww-" and 2, 2, which a non-admin login cannot read. It is therefore
// counted in m_hiddenCount, it is absent from the list and it forces read-only mode, with OK alone
// in the button row.
TEST_F(AssociationWindowTest, AHiddenMemberIsCountedAndOpensTheWindowReadOnly)
{
    const int64_t earth = Map().Topic("Earth");
    const int64_t moon = Map().Topic("Moon");
    const int64_t secret = Map().Topic("Secret", "ww-", 2, 2);
    const int64_t assoc = Map().Assoc(NodeIdDefaultAssocType, {{earth, NodeIdDefaultRole},
                                                               {moon, NodeIdDefaultRole},
                                                               {secret, NodeIdDefaultRole}});
    // The rights are dropped after logging in, so the window sees a non-admin user.
    LogIn(true);
    g_IsAdmin = false;
    MyFrame& frame = OpenMainWindow();
    frame.ShowTopic(earth);
    g_CurrentTopicId = earth;

    AssociationWindow& window = Open(moon, assoc);
    EXPECT_EQ(window.m_hiddenCount, 1);
    EXPECT_EQ(window.m_accessMode, 'r');
    EXPECT_EQ(ListNames(window), (std::vector<std::string>{"Moon", "-- Drop member here --"}));
    ASSERT_FALSE(window.m_rows.empty());
    // Earth is the topic on display, so it sits in the left column as the last entry of m_rows,
    // not in the member list.
    EXPECT_EQ(window.m_rows.back()->m_memberId, earth) << "the left column holds Earth";
    EXPECT_EQ(window.m_rows.back()->m_roleCombo->GetValue(), "Member");
    bool hiddenLine = false;
    for (wxWindow* child : window.m_panel->GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child))
            hiddenLine |= text->GetLabel() == "This Association contains 1 hidden member.";
    EXPECT_TRUE(hiddenLine);
    EXPECT_TRUE(window.m_okButton->IsEnabled());
    EXPECT_EQ(ButtonLabels(window), std::vector<std::string>{"OK"});
    // In read-only mode even the empty row refuses a drop.
    EXPECT_EQ(DropOn(ListRow(window, 0), NodeIdFirstUserTopic + 50, "Anything"), wxDragNone)
        << "the empty row takes no drop";
    EXPECT_TRUE(SaveScreenshot(&window, "association_window_hidden_member"));

    // OK closes a read-only window without a store, so all three rows, the hidden one included,
    // remain.
    Click(&window, AssocOkId);
    HandlePendingEvents();
    EXPECT_TRUE(OpenWindows().empty());
    EXPECT_EQ(Members(assoc).size(), 3u) << "a read-only OK stores nothing";
}

TEST_F(AssociationWindowTest, RowsFollowTheCopyAndTheOpeningTopicStaysOnTheLeft)
{
    const Pair pair = BuildPair();
    const int64_t elsewhere = Map().Topic("Elsewhere");
    ShowEarth(pair);

    AssociationWindow& window = Open(pair.moon, pair.assoc);
    // Every member here is writable by the logged-in user, so the window opens for writing with
    // OK, Cancel and Search.
    EXPECT_EQ(window.m_accessMode, 'w');
    EXPECT_EQ(ListNames(window), (std::vector<std::string>{"Moon \"Luna\" \\ & Sélène",
                                                           "-- Drop member here --"}));
    EXPECT_TRUE(window.m_okButton->IsEnabled());
    EXPECT_EQ(ButtonLabels(window), (std::vector<std::string>{"OK", "Cancel", "Search"}));
    EXPECT_TRUE(SaveScreenshot(&window, "association_window_pair"));

    // The main window moves on; the rebuilt list still leaves Earth out.
    Frame().ShowTopic(elsewhere);
    g_CurrentTopicId = elsewhere;
    AssocMember_Member* moonRow = ListRow(window, pair.moon);
    ASSERT_NE(moonRow, nullptr);
    ASSERT_NE(moonRow->m_removeButton, nullptr);
    Click(moonRow, moonRow->m_removeButton->GetId());
    HandlePendingEvents();
    EXPECT_EQ(window.m_memberIds, std::vector<int64_t>{pair.earth});
    EXPECT_EQ(ListNames(window), std::vector<std::string>{"-- Drop member here --"});
    // With Earth as the only member left, OK is disabled.
    EXPECT_FALSE(window.m_okButton->IsEnabled());
    EXPECT_EQ(window.m_rows.size(), 1u) << "only Earth's row in the left column";
}

TEST_F(AssociationWindowTest, OkRefusesAMissingRoleOrTypeAndStoresNothing)
{
    const Pair pair = BuildPair();
    ShowEarth(pair);

    struct Case {
        const char* role;
        const char* type;
        ExpectedMessage message;
        bool goneMeanwhile = false;  // the association row deleted elsewhere
    };
    // The cases are an unknown role name, an empty type, and an association deleted between
    // opening and OK; each must raise its message and leave the window open.
    const Case cases[] = {
        {"No Such Role", "Related", {"Some members have their role unset",
                                                 "Missing roles"}},
        {"Satellite", "", {"The association has no type", "Missing association type"}},
        {"Satellite", "Related",
         {"The association was not stored: it no longer exists, or the change would make a "
          "class its own subclass.",
          "Association not stored"},
         true},
    };
    for (const Case& c : cases) {
        AssociationWindow& window = Open(pair.moon, pair.assoc);
        ListRow(window, pair.moon)->m_roleCombo->SetValue(wxString::FromUTF8(c.role));
        window.m_typePanel->m_typeCombo->SetValue(wxString::FromUTF8(c.type));
        // Only the association row is deleted; its assoc_member rows stay, which is why the final
        // check still finds both original members.
        if (c.goneMeanwhile)
            Exec("DELETE FROM association WHERE assoc_id = " + Id(pair.assoc));
        WithMessages({c.message}, [&] { Click(&window, AssocOkId); });
        HandlePendingEvents();
        EXPECT_EQ(OpenWindows().size(), 1u) << c.role << " / " << c.type;
        window.Destroy();
        HandlePendingEvents();
    }
    // No case stores anything, so the members keep their original roles.
    EXPECT_EQ(Members(pair.assoc),
              (Table{{Id(pair.earth), Id(NodeIdDefaultRole)},
                     {Id(pair.moon), Id(pair.satellite)}}));
}

TEST_F(AssociationWindowTest, EscapeInTheTypeChoiceClosesAndRecordsTheGeometry)
{
    const Pair pair = BuildPair();
    ShowEarth(pair);

    AssociationWindow& window = Open(pair.moon, pair.assoc);
    // Events are processed after the move so GetRect reports the new position before the window
    // closes.
    window.Move(123, 77);
    HandlePendingEvents();
    const wxRect rect = window.GetRect();
    // An Escape character event is sent straight to the type combo's handler, as if typed there;
    // it must close the whole window.
    wxKeyEvent key(wxEVT_CHAR);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(window.m_typePanel->m_typeCombo);
    window.m_typePanel->m_typeCombo->GetEventHandler()->ProcessEvent(key);
    HandlePendingEvents();
    EXPECT_TRUE(OpenWindows().empty());
    // The closing geometry lands in the LayoutAssociation slot with status 0, and the members are
    // not touched.
    const WindowLayout& slot = g_WindowLayouts.at(LayoutAssociation);
    EXPECT_EQ(wxRect(slot.x, slot.y, slot.width, slot.height), rect);
    EXPECT_EQ(slot.status, 0);
    EXPECT_EQ(Members(pair.assoc).size(), 2u);
}

TEST_F(AssociationWindowTest, OkStoresTheCopyOnceAndTheCachesLearnWhatWasCreated)
{
    const Pair pair = BuildPair();
    const int64_t newcomer = Map().Topic("Newcomer");
    const int64_t escort = Map().Topic("Escort");  // not a role yet
    ShowEarth(pair);

    AssociationWindow& window = Open(pair.moon, pair.assoc);
    // Another letter case names no known type: a new one by that name.
    window.m_typePanel->m_typeCombo->SetValue("RELATED");
    EXPECT_EQ(window.m_typeId, 0);
    EXPECT_EQ(window.m_typeName, "RELATED");
    window.m_typePanel->m_typeCombo->SetValue("Orbit");
    EXPECT_EQ(window.m_typeId, 0);
    // A drop on the empty row adds Newcomer, which gets a row of its own for the next drop.
    EXPECT_EQ(DropOn(ListRow(window, 0), newcomer, "Newcomer"), wxDragCopy);
    HandlePendingEvents();
    AssocMember_Member* added = ListRow(window, newcomer);
    ASSERT_NE(added, nullptr);
    // Escort is not under the role class, yet a drop on the role combo takes its id as the role.
    EXPECT_EQ(DropOn(added->m_roleCombo, escort, "Escort"), wxDragCopy);
    EXPECT_EQ(window.m_roleIds.back(), escort);

    // One OK creates the Orbit type node, stores the third member with Escort as its role, and
    // adds both to the role and type caches; the current topic stays Earth.
    Click(&window, AssocOkId);
    HandlePendingEvents();
    EXPECT_TRUE(OpenWindows().empty());
    const std::string type = AssocType(pair.assoc);
    EXPECT_NE(type, Id(NodeIdDefaultAssocType));
    EXPECT_EQ(Select("SELECT name FROM node WHERE node_id = " + type).at(0).at(0),
              "Orbit");
    EXPECT_EQ(Members(pair.assoc), (Table{{Id(pair.earth), Id(NodeIdDefaultRole)},
                                          {Id(pair.moon), Id(pair.satellite)},
                                          {Id(newcomer), Id(escort)}}));
    EXPECT_NE(std::find(g_RoleIds.begin(), g_RoleIds.end(), escort), g_RoleIds.end());
    EXPECT_NE(std::find(g_AssocTypeIds.begin(), g_AssocTypeIds.end(), std::stoll(type)),
              g_AssocTypeIds.end());
    EXPECT_EQ(g_CurrentTopicId, pair.earth);
}

// The store refills the role cache when it links a role under the role
// class: a role made with the plus button, or an existing role taken by its
// name, is then listed once in every role list, here and after reopening.
TEST_F(AssociationWindowTest, ARoleMadeWithThePlusButtonIsListedOnceInEveryRoleList)
{
    const Pair pair = BuildPair();
    ShowEarth(pair);

    // How often each role list of the window offers the name.
    auto listings = [](AssociationWindow& window, const std::string& name) {
        std::vector<int> counts;
        for (AssocMember_Member* row : window.m_rows) {
            int count = 0;
            for (const wxString& item : row->m_roleCombo->GetStrings())
                count += item == wxString::FromUTF8(name);
            counts.push_back(count);
        }
        return counts;
    };
    struct Case {
        const char* name;
        std::vector<ExpectedMessage> questions;
    };
    // A new name makes a role with no question; the existing name Satellite asks first, and the
    // answer Yes turns it into a role.
    const Case cases[] = {
        {"Escort", {}},
        {"Satellite",
         {{"Turn the existing topic into a role ?", "A topic with this name already exists",
           wxICON_QUESTION, wxID_YES}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AssociationWindow& window = Open(pair.moon, pair.assoc);
        AssocMember_Member* moonRow = ListRow(window, pair.moon);
        ASSERT_NE(moonRow, nullptr);
        // The last StaticBitmapButtonAddRole child of Moon's row is taken as the plus button.
        StaticBitmapButtonAddRole* plus = nullptr;
        for (wxWindow* child : moonRow->GetChildren())
            if (auto* button = dynamic_cast<StaticBitmapButtonAddRole*>(child))
                plus = button;
        ASSERT_NE(plus, nullptr);
        WithMessages(
            c.questions,
            [&] {
                WithDialog<DlgNew>([&] { Click(plus, plus->GetId()); },
                                   [&](DlgNew& dialog) {
                                       dialog.m_nameText->SetValue(c.name);
                                       Click(&dialog, IdNewTopicOk);
                                   });
            },
            [](wxDialog* dialog) { return dynamic_cast<DlgNew*>(dialog) != nullptr; });
        HandlePendingEvents();
        // Exactly one node must carry the name: Escort is created once, and Satellite is reused,
        // not duplicated.
        const Table named = Select("SELECT node_id FROM node WHERE name = '" +
                                   std::string(c.name) + "'");
        ASSERT_EQ(named.size(), 1u);
        const int64_t role = std::stoll(named[0][0]);
        // Index 1 is Moon's row; index 0 is Earth's.
        EXPECT_EQ(window.m_roleIds.at(1), role);
        EXPECT_EQ(listings(window, c.name), (std::vector<int>{1, 1}));

        Click(&window, AssocOkId);
        HandlePendingEvents();
        EXPECT_TRUE(OpenWindows().empty());
        // After the store, the role caches hold the role once, even though the plus button and the
        // store both had it in hand.
        EXPECT_EQ(std::count(g_RoleIds.begin(), g_RoleIds.end(), role), 1);
        EXPECT_EQ(std::count(g_RoleNames.begin(), g_RoleNames.end(), c.name), 1);
        AssociationWindow& again = Open(pair.moon, pair.assoc);
        EXPECT_EQ(listings(again, c.name), (std::vector<int>{1, 1})) << "reopened";
        EXPECT_EQ(ListRow(again, pair.moon)->m_roleCombo->GetValue(), c.name);
        again.Destroy();
        HandlePendingEvents();
    }
    // The second case sets Moon's role back to Satellite and stores it, so the final rows equal
    // the starting ones.
    EXPECT_EQ(Members(pair.assoc), (Table{{Id(pair.earth), Id(NodeIdDefaultRole)},
                                          {Id(pair.moon), Id(pair.satellite)}}));
}

TEST_F(AssociationWindowTest, DropsChangeTheCopyAsTheirRightsAndMembersAllow)
{
    const Pair pair = BuildPair();
    const int64_t other = Map().Topic("Other");
    const int64_t twin = Map().Topic("Satellite");  // a second topic named like the role
    ShowEarth(pair);

    struct RightsCase {
        bool canCreate;
        bool changes;
    };
    // Without create rights, dropping a topic that is neither a type nor a role raises a question
    // and leaves the field as it was; with the rights, the drop takes effect. The drop reports a
    // copy either way.
    for (const RightsCase& c : {RightsCase{false, false}, RightsCase{true, true}}) {
        AssociationWindow& window = Open(pair.moon, pair.assoc);
        // The rights are set after opening, so the window reads them when the drop arrives.
        g_IsAdmin = false;
        g_CanCreateAssocTypes = c.canCreate;
        g_CanCreateRoles = c.canCreate;
        std::vector<ExpectedMessage> messages;
        if (!c.canCreate)
            messages = {{"You're not allowed to create new 'Association types'",
                         "'Association type' creation canceled", wxICON_QUESTION},
                        {"You're not allowed to create new roles", "Role creation canceled",
                         wxICON_QUESTION}};
        WithMessages(messages, [&] {
            EXPECT_EQ(DropOn(window.m_typePanel->m_typeCombo, other, "Other"), wxDragCopy);
            EXPECT_EQ(DropOn(ListRow(window, pair.moon)->m_roleCombo, twin, "Satellite"),
                      wxDragCopy);
        });
        EXPECT_EQ(window.m_typeName, c.changes ? "Other" : "Related");
        // twin shares Satellite's name, but the role keeps the dropped topic's id rather than
        // resolving the name.
        EXPECT_EQ(window.m_roleIds.at(1), c.changes ? twin : pair.satellite)
            << "the dropped id wins over the role of the same name";
        window.Destroy();
        HandlePendingEvents();
    }

    AssociationWindow& window = Open(pair.moon, pair.assoc);
    struct MemberCase {
        const char* what;
        int64_t row;  // 0: the empty row
        int64_t dropped;
        wxDragResult result;
        std::vector<int64_t> members;
        int scrollPos;  // from a list scrolled to the top
    };
    // The cases are: Moon replaced by Other on its own row; Earth refused on the empty row as
    // already a member; Other refused on its own row; the orphans holder accepted without joining
    // the members; and Moon appended again from the empty row, the only case that moves
    // m_scrollPos, here to 51.
    const MemberCase cases[] = {
        {"replace", pair.moon, other, wxDragCopy, {pair.earth, other}, 0},
        {"an existing member", 0, pair.earth, wxDragNone, {pair.earth, other}, 0},
        {"the row's own member", other, other, wxDragNone, {pair.earth, other}, 0},
        {"the orphans holder", 0, NodeIdOrphans, wxDragCopy, {pair.earth, other}, 0},
        {"add", 0, pair.moon, wxDragCopy, {pair.earth, other, pair.moon}, 51},
    };
    for (const MemberCase& c : cases) {
        AssocMember_Member* row = ListRow(window, c.row);
        ASSERT_NE(row, nullptr) << c.what;
        EXPECT_EQ(DropOn(row, c.dropped, "Dropped"), c.result) << c.what;
        HandlePendingEvents();
        EXPECT_EQ(window.m_memberIds, c.members) << c.what;
        EXPECT_EQ(window.m_scrollPos, c.scrollPos) << c.what;
    }
    // Other took over Moon's row and keeps Satellite as its role, while the Moon appended last has
    // role 0.
    EXPECT_EQ(window.m_roleIds, (std::vector<int64_t>{NodeIdDefaultRole, pair.satellite, 0}))
        << "a replaced member keeps its role, an added one has none";
    // Both replaced and appended rows show the name passed by DropOn.
    EXPECT_EQ(ListNames(window),
              (std::vector<std::string>{"Dropped", "Dropped", "-- Drop member here --"}));
}

TEST(AssociationAccessMode, EditsOnlyWhenEveryReadableMemberMayBeWritten)
{
    struct Case {
        bool admin, singleUser, readFailed;
        int hidden;
        std::vector<char> access;
        char mode;
    };
    // Any readable member that is only readable makes the mode 'r' unless the user is admin or in
    // single-user mode. A hidden member forces 'r' even for an admin, and a failed read forces 'r'
    // even for an admin in single-user mode.
    const Case cases[] = {
        {false, false, false, 0, {'w', 'w'}, 'w'},
        {false, false, false, 0, {'w', 'r'}, 'r'},
        {true, false, false, 0, {'w', 'r'}, 'w'},
        {false, true, false, 0, {'r', 'r'}, 'w'},
        {true, false, false, 1, {'w', 'w'}, 'r'},
        {true, true, true, 0, {}, 'r'},
    };
    for (const Case& c : cases) {
        // DecideAssociationAccess reads these globals, so each case sets them before the call.
        g_IsAdmin = c.admin;
        g_SingleUser = c.singleUser;
        EXPECT_EQ(DecideAssociationAccess(c.readFailed, c.hidden, c.access), c.mode)
            << "admin " << c.admin << ", single-user " << c.singleUser << ", read failed "
            << c.readFailed << ", hidden " << c.hidden;
    }
}

}  // namespace
}  // namespace testsupport
