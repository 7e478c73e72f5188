// Topics dropped on the link panes, their labels and buttons, and the
// right-click menus of the panes, on real windows over a real repository.
#include <wx/menu.h>

#include <map>
#include <memory>

#include "browse/association_window.h"
#include "browse/command_ids.h"
#include "browse/link_drops.h"
#include "browse/link_panes.h"
#include "main_window_fixture.h"
#include "shell/globals.h"

namespace testsupport {
namespace {

// A drop target of the window's own kind whose toolkit delivers a real
// "wxTopic" payload of the topic.
template <typename Owner>
class DeliveringTarget : public DropTopicTargetFor<Owner> {
public:
    // The base target is given an empty topic, and the real one is kept in m_source, so the
    // payload can only come from the bytes that GetData writes below.
    DeliveringTarget(Owner* owner, TopicRef topic)
        : DropTopicTargetFor<Owner>(owner, TopicRef{}), m_source(std::move(topic))
    {
    }
    // Serialises m_source into a byte buffer sized by GetDataSize, then stores those bytes in the
    // target's own data object under TopicDataFormat. Reading the data back therefore goes through
    // the same format decoding as a toolkit drop.
    bool GetData() override
    {
        std::string bytes(m_source.GetDataSize(), '\0');
        m_source.GetDataHere(bytes.data());
        return this->GetDataObject()->SetData(TopicDataFormat(), bytes.size(), bytes.data());
    }

private:
    // The topic whose serialised bytes make up the payload; nothing else reads it.
    DragDropTopic m_source;
};

// Builds a target of the window's own kind carrying only the topic id (named "dropped"), and runs
// OnData at a fixed point with a copy request. The returned wxDragResult is how the tests tell an
// accepted drop (wxDragCopy) from a refused one (wxDragNone).
template <typename Owner>
wxDragResult DropOn(Owner* window, int64_t topicId)
{
    DeliveringTarget<Owner> target(window, TopicRef{topicId, "dropped", 0, 0});
    return target.OnData(3, 4, wxDragCopy);
}

// Each test runs on real main windows, and refreshes are redirected to an event owned by the
// fixture.
class LinkDropsTest : public MainWindowTest {
protected:
    // The role-choice hooks are reset to the program's own, so stubs from an earlier test never
    // leak in. The global refresh pointer is saved before being aimed at m_refresh.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        CurrentLinkRoleChoice() = ProgramLinkRoleChoice();
        // The program makes the refresh request at start-up.
        m_previousRefresh = g_RefreshTopicEvent;
        g_RefreshTopicEvent = &m_refresh;
    }
    // The global pointer is restored before the base teardown, because m_refresh dies with the
    // fixture and must not stay reachable.
    void TearDown() override
    {
        g_RefreshTopicEvent = m_previousRefresh;
        CurrentLinkRoleChoice() = ProgramLinkRoleChoice();
        MainWindowTest::TearDown();
    }


    // Scans the pane's current items for a TopicLabel whose m_text matches exactly, including any
    // leading space such as " Classes". It returns nullptr when none does, so callers can assert
    // on it.
    TopicLabel* Label(int kind, const std::string& text)
    {
        for (wxWindow* item : Pane(kind).m_items)
            if (auto* label = dynamic_cast<TopicLabel*>(item); label && label->m_text == text)
                return label;
        return nullptr;
    }

    // The event g_RefreshTopicEvent points at while a test runs; its id is IdRefreshTopic.
    wxCommandEvent m_refresh{wxEVT_MENU, IdRefreshTopic};
    wxCommandEvent* m_previousRefresh = nullptr;
};


using Links = std::vector<std::string>;

// CheckClassLink is driven through a table. The role lookup and the role chooser are stubbed per
// case, and each case checks the return value, the flag, whether the chooser appeared and the link
// actually stored.
TEST_F(LinkDropsTest, CheckClassLinkTakesTheRolesTheConstraintsAllow)
{
    const int64_t vehicle = Map().Topic("Vehicle");
    const int64_t person = Map().Topic("Person");
    const int64_t plane = Map().Topic("Plane");
    const int64_t lonely = Map().Topic("Lonely");
    Map().ClassLink(NodeIdClassRoot, vehicle, true);
    Map().ClassLink(NodeIdClassRoot, person, true);
    Map().ClassLink(vehicle, plane);
    std::map<std::string, int64_t> role;
    for (const char* name : {"Pilot", "Copilot", "Navigator"}) {
        role[name] = Map().Topic(name);
        Map().ClassLink(NodeIdRoleClass, role[name]);
    }
    LogIn();
    MyFrame& frame = OpenMainWindow();

    struct Case {
        const char* what;
        // The topic put on display before the call, whose classes the lookup should receive.
        int64_t shown;
        int found;  // what the constraint lookup returns
        // The roles the stubbed lookup hands back.
        std::vector<int64_t> roles;
        // The role passed to CheckClassLink as its fourth argument.
        int64_t given;
        int64_t chosen;  // -1: no chooser expected; 0: the chooser is cancelled
        // When non-zero, the "Weird association" question is expected and answered with this
        // button id.
        int weirdAnswer;  // 0: no question expected
        // The value CheckClassLink must return.
        int result;
        int64_t linkedRole;  // 0: nothing linked
        // The value the flag must hold afterwards; checked only when a link is expected.
        bool flag;
    };
    const int64_t pilot = role["Pilot"], copilot = role["Copilot"], nav = role["Navigator"];
    // For example, "three roles, the chooser cancelled": the lookup returns 0 with three roles,
    // the chooser returns 0, and the call must return -1 and store no link. In "none allowed, the
    // link refused", the question is answered wxID_NO, the result is 1 and nothing is linked.
    const Case cases[] = {
        {"the dropped topic has no class", plane, -1, {}, 12, -1, 0, 0, 12, true},
        {"the topic on display has no class", lonely, 0, {pilot}, 12, -1, 0, 0, 12, true},
        {"one role", plane, 0, {pilot}, 12, -1, 0, 0, pilot, true},
        {"two roles, the given one among them", plane, 0, {pilot, copilot}, copilot, -1, 0, 0,
         copilot, true},
        {"three roles, the chooser cancelled", plane, 0, {pilot, copilot, nav}, 12, 0, 0, -1, 0,
         true},
        {"three roles, one chosen", plane, 0, {pilot, copilot, nav}, 12, nav, 0, 0, nav, true},
        {"none allowed while a role is on display", pilot, 0, {}, 12, -1, 0, 0, 12, false},
        {"none allowed, the link refused", plane, 0, {}, 12, -1, wxID_NO, 1, 0, false},
        {"none allowed, the link confirmed", plane, 0, {}, 12, -1, wxID_YES, 0, 12, false},
    };
    for (const Case& c : cases) {
        // Each case drops a fresh subclass of Person, so links made by earlier cases never show up
        // in LinksBetween.
        const int64_t dropped = Map().Topic(std::string("Crew of ") + c.what);
        Map().ClassLink(person, dropped);
        // Showing the topic must raise no message at all.
        WithMessages({}, [&] { frame.ShowTopic(c.shown); });
        int chooserShown = 0;
        std::vector<int64_t> partners;
        // The lookup stub checks that it is asked about the dropped topic, records the classes it
        // receives, and fills the roles from the case.
        CurrentLinkRoleChoice().findAllowedRoles =
            [&](int64_t topic, const std::vector<int64_t>& classes, std::vector<int64_t>* roles) {
                EXPECT_EQ(topic, dropped) << c.what;
                partners = classes;
                *roles = c.roles;
                return c.found;
            };
        // The chooser stub counts its calls and checks that the frame has no selected role while
        // the chooser is up.
        CurrentLinkRoleChoice().selectRole = [&](const std::vector<int64_t>& roles, wxWindow*) {
            ++chooserShown;
            EXPECT_EQ(roles, c.roles) << c.what;
            EXPECT_EQ(frame.m_selectedRoleId, 0) << c.what;
            return c.chosen;
        };
        std::vector<ExpectedMessage> questions;
        if (c.weirdAnswer != 0)
            questions.push_back({"These two classes should not be linked together\nCreate this "
                                 "association anyway ?",
                                 "Weird association", wxICON_ERROR, c.weirdAnswer});
        // The flag starts as the opposite of the expected value, so a passing check proves
        // CheckClassLink wrote it.
        bool flag = !c.flag;
        // 99 matches no expected result, so an unchanged value shows the call never assigned it.
        int result = 99;
        WithMessages(questions, [&] {
            result = CheckClassLink(dropped, NodeIdDefaultAssocType, NodeIdDefaultRole, c.given,
                                    &flag, &Pane(LinkPaneLinks));
        });
        EXPECT_EQ(result, c.result) << c.what;
        // The chooser must appear exactly once when chosen is 0 or a role id, and never when it is
        // -1.
        EXPECT_EQ(chooserShown, c.chosen >= 0 ? 1 : 0) << c.what;
        // The classes handed to the lookup must include the shown topic's class: Vehicle for
        // Plane, and the role class for Pilot. Lonely has no class, so it is skipped.
        if (c.shown != lonely) {
            EXPECT_NE(std::find(partners.begin(), partners.end(),
                                c.shown == pilot ? NodeIdRoleClass : vehicle),
                      partners.end())
                << c.what << ": the classes of the topic on display";
        }
        if (c.linkedRole != 0) {
            EXPECT_EQ(flag, c.flag) << c.what;
            EXPECT_EQ(LinksBetween(c.shown, dropped),
                      Links{Link(NodeIdDefaultAssocType, NodeIdDefaultRole, c.linkedRole)})
                << c.what;
        } else {
            EXPECT_TRUE(LinksBetween(c.shown, dropped).empty()) << c.what;
        }
    }
}

// The class link is made after ShowTopic, so the lookup can only see Vehicle if the classes are
// read again when the drop is checked.
TEST_F(LinkDropsTest, ClassesReadAtEachDropNotWhenShown)
{
    const int64_t vehicle = Map().Topic("Vehicle");
    const int64_t plane = Map().Topic("Plane");
    const int64_t crew = Map().Topic("Crew");
    LogIn();
    MyFrame& frame = OpenMainWindow();
    frame.ShowTopic(plane);
    // The class arrives after the topic was shown.
    Map().ClassLink(vehicle, plane);
    std::vector<int64_t> partners;
    CurrentLinkRoleChoice().findAllowedRoles =
        [&](int64_t, const std::vector<int64_t>& classes, std::vector<int64_t>*) {
            partners = classes;
            // -1 behaves like the "dropped topic has no class" case above, where the result is 0.
            return -1;
        };
    bool flag = false;
    EXPECT_EQ(CheckClassLink(crew, NodeIdDefaultAssocType, NodeIdDefaultRole, NodeIdDefaultRole,
                             &flag, &frame),
              0);
    EXPECT_NE(std::find(partners.begin(), partners.end(), vehicle), partners.end());
}

// Each pane, button and label is a drop place. The place decides the link type and roles, and a
// non-zero scope filter becomes the link's scope. Then come refusals, which must leave no link and
// no refresh.
TEST_F(LinkDropsTest, PaneDropsLinkInThePlaceOfTheDrop)
{
    const SeasonalMap seasons = BuildSeasonalMap();
    const int64_t earth = Map().Topic("Earth");
    const int64_t moon = Map().Topic("Moon");
    const int64_t satellite = Map().Topic("Satellite");
    const int64_t planet = Map().Topic("Planet");
    Map().ClassLink(NodeIdRoleClass, satellite);
    Map().ClassLink(NodeIdClassRoot, planet, true);
    Map().ClassLink(planet, earth);
    Map().Assoc(NodeIdDefaultAssocType, {{earth, NodeIdDefaultRole}, {moon, satellite}});
    LogIn();
    MyFrame& frame = OpenMainWindow();
    CountRefreshes();

    struct Case {
        const char* what;
        std::function<wxDragResult(int64_t dropped)> drop;
        Links links;
        // Written to frame.m_scopeFilterId before the drop; the cases with a season expect that
        // season as the link's scope.
        int64_t scope;
    };
    const int64_t none = 0;
    // The Classes and Instances places store the class link with its two roles in opposite order.
    // Links buttons and group labels pass the role of their own link, satellite, instead of the
    // default.
    const Case cases[] = {
        {"the Classes pane",
         [&](int64_t t) { return DropOn(&Pane(LinkPaneClasses), t); },
         {Link(NodeIdClassLinkType, NodeIdInstanceRole, NodeIdClassRole, seasons.summer)},
         seasons.summer},
        {"a Classes button acts as its pane",
         [&](int64_t t) { return DropOn(PaneButton(LinkPaneClasses, "Planet"), t); },
         {Link(NodeIdClassLinkType, NodeIdInstanceRole, NodeIdClassRole)}, none},
        {"the Links pane",
         [&](int64_t t) { return DropOn(&Pane(LinkPaneLinks), t); },
         {Link(NodeIdDefaultAssocType, NodeIdDefaultRole, NodeIdDefaultRole, seasons.winter)},
         seasons.winter},
        {"a Links button passes its role",
         [&](int64_t t) { return DropOn(PaneButton(LinkPaneLinks, "Moon"), t); },
         {Link(NodeIdDefaultAssocType, NodeIdDefaultRole, satellite)}, none},
        {"the text of a Links group label",
         [&](int64_t t) { return DropOn(Label(LinkPaneLinks, " Satellite")->m_title, t); },
         {Link(NodeIdDefaultAssocType, NodeIdDefaultRole, satellite)}, none},
        // Earth becomes a class here: its later class links make it a subclass.
        {"the Instances pane",
         [&](int64_t t) { return DropOn(&Pane(LinkPaneInstances), t); },
         {Link(NodeIdClassLinkType, NodeIdClassRole, NodeIdInstanceRole)}, none},
        {"the Instances header",
         [&](int64_t t) { return DropOn(Label(LinkPaneInstances, " Instances"), t); },
         {Link(NodeIdClassLinkType, NodeIdClassRole, NodeIdInstanceRole)}, none},
    };
    // Each case shows Earth again, drops a new topic, and expects a copy result, exactly the
    // expected links, and one refresh.
    for (const Case& c : cases) {
        frame.ShowTopic(earth);
        frame.m_scopeFilterId = c.scope;
        const int64_t dropped = Map().Topic(std::string("Dropped on ") + c.what);
        const int refreshes = m_refreshes;
        EXPECT_EQ(c.drop(dropped), wxDragCopy) << c.what;
        EXPECT_EQ(LinksBetween(earth, dropped), c.links) << c.what;
        // The refresh count is compared only after pending events have been handled.
        HandlePendingEvents();
        EXPECT_EQ(m_refreshes, refreshes + 1) << c.what;
    }
    // The filter is cleared so that the refusal drops below run unscoped.
    frame.m_scopeFilterId = 0;
    frame.ShowTopic(earth);
    HandlePendingEvents();

    // Refusals: the orphans holder either way, and the class root's classes.
    const int refreshes = m_refreshes;
    // The orphans holder is refused, whether it is dropped on the pane or on a button.
    EXPECT_EQ(DropOn(&Pane(LinkPaneLinks), NodeIdOrphans), wxDragNone);
    EXPECT_EQ(DropOn(PaneButton(LinkPaneLinks, "Moon"), NodeIdOrphans), wxDragNone);
    EXPECT_TRUE(LinksBetween(earth, NodeIdOrphans).empty());
    frame.ShowTopic(NodeIdOrphans);
    EXPECT_EQ(DropOn(&Pane(LinkPaneInstances), moon), wxDragNone);
    EXPECT_TRUE(LinksBetween(NodeIdOrphans, moon).empty());
    frame.ShowTopic(NodeIdClassRoot);
    // On the class root, a Classes drop still answers wxDragCopy but stores nothing, and no
    // refresh follows either.
    EXPECT_EQ(DropOn(&Pane(LinkPaneClasses), moon), wxDragCopy);
    EXPECT_EQ(DropOn(Label(LinkPaneClasses, " Classes"), moon), wxDragCopy);
    EXPECT_TRUE(LinksBetween(NodeIdClassRoot, moon).empty());
    HandlePendingEvents();
    EXPECT_EQ(m_refreshes, refreshes);

    // The topic on display dropped on itself, and a class link the store
    // refuses: messages, and no refresh.
    frame.ShowTopic(planet);
    // The association count is taken here, so the failed self-link can be shown to add no row.
    const int64_t associations = Map().Value("SELECT COUNT(*) FROM association");
    // A class with no constraint to itself: the question comes first.
    WithMessages({{"These two classes should not be linked together\nCreate this association "
                   "anyway ?",
                   "Weird association", wxICON_ERROR, wxID_YES},
                  {"Circular link", "Impossible link"}},
                 [&] { EXPECT_EQ(DropOn(&Pane(LinkPaneLinks), planet), wxDragCopy); });
    EXPECT_EQ(Map().Value("SELECT COUNT(*) FROM association"), associations);
    HandlePendingEvents();
    const int beforeRefusal = m_refreshes;
    // Planet is already a subclass of the class root, so an Instances drop of the root is refused
    // with a message and no refresh.
    WithMessages({{"These topics already inherit from each other", "Forbidden association"}},
                 [&] { DropOn(&Pane(LinkPaneInstances), NodeIdClassRoot); });
    EXPECT_TRUE(LinksBetween(planet, NodeIdClassRoot).size() == 1) << "the old link alone";
    HandlePendingEvents();
    EXPECT_EQ(m_refreshes, beforeRefusal);
}

// Guarded and Open differ only in their rights string. Drops that would link to the topic on
// display are refused on Guarded and accepted on Open.
TEST_F(LinkDropsTest, LinkingNeedsTheWriteRightOnTheTopicOnDisplay)
{
    const int64_t guarded = Map().Topic("Guarded", "wrr", 99, 99);
    const int64_t open = Map().Topic("Open", "wrw", 99, 99);
    const int64_t other = Map().Topic("Other");
    const int64_t kind = Map().Topic("Kind");
    Map().ClassLink(kind, guarded);
    LogIn(true);
    MyFrame& frame = OpenMainWindow();
    frame.ShowTopic(guarded);
    // The assertions make sure the refusals below come from the rights and not from a missing
    // topic or header.
    ASSERT_EQ(frame.m_currentTopic.node_id, guarded);
    ASSERT_NE(Label(LinkPaneClasses, " Classes"), nullptr);
    EXPECT_EQ(DropOn(&Pane(LinkPaneLinks), other), wxDragNone);
    EXPECT_EQ(DropOn(Label(LinkPaneClasses, " Classes"), other), wxDragNone);
    EXPECT_TRUE(LinksBetween(guarded, other).empty());
    frame.ShowTopic(open);
    EXPECT_EQ(DropOn(&Pane(LinkPaneLinks), other), wxDragCopy);
    EXPECT_EQ(LinksBetween(open, other).size(), 1u);
}

// "+" enabled, "-" disabled, absent items left out.
std::string MenuState(const wxMenu* menu)
{
    // A null menu reads as "no menu", which lets the cases expect no menu at all.
    if (!menu)
        return "no menu";
    std::string state;
    // Only items whose ids fall in the closed range IdLinkModifyAssociation..IdLinkAddToShortcuts
    // are listed, each as "+" or "-" followed by its label, joined by ", ". For example, the
    // enabled item "New association" next to the disabled "Modify association" gives "+New
    // association, -Modify association".
    for (const wxMenuItem* item : menu->GetMenuItems())
        if (item->GetId() >= IdLinkModifyAssociation && item->GetId() <= IdLinkAddToShortcuts)
            state += (state.empty() ? "" : ", ") + std::string(item->IsEnabled() ? "+" : "-") +
                 item->GetItemLabelText().utf8_string();
    return state;
}

// The context menus of buttons and labels are checked on different topics and in both user modes.
// "Modify association" must open the window on the button's own association.
TEST_F(LinkDropsTest, MenusFollowTheLinkAndTheRights)
{
    const int64_t hub = Map().Topic("Hub");
    // The name mixes an ampersand, quotes, a backslash and a non-ASCII letter, to check that the
    // menu title is shown as written.
    const int64_t reader = Map().Topic("R&D \"q\" \\ é", "wrr", 99, 99);
    const int64_t mine = Map().Topic("Mine");
    Map().Assoc(NodeIdDefaultAssocType, {{hub, NodeIdDefaultRole}, {reader, NodeIdDefaultRole}});
    // This id is kept to compare against the association window opened later.
    const int64_t mineLink =
        Map().Assoc(NodeIdDefaultAssocType, {{hub, NodeIdDefaultRole}, {mine, NodeIdDefaultRole}});
    LogIn(true);
    MyFrame& frame = OpenMainWindow();

    const std::string all =
        "+New association, +Modify association, +Delete association, +Add topic to shortcuts";
    struct Case {
        const char* what;
        int64_t shown;
        bool admin;
        std::function<std::unique_ptr<wxMenu>()> menu;
        std::string state;
    };
    // Returns a lambda that looks the button up only when the case runs, after ShowTopic has
    // rebuilt the pane. kind and label are captured by value so the lambda outlives this call.
    auto button = [&](int kind, const std::string& label) {
        return [&, kind, label] {
            BoutonNode* b = PaneButton(kind, label);
            EXPECT_NE(b, nullptr) << label;
            return b ? b->BuildContextMenu() : nullptr;
        };
    };
    // The same deferred lookup as above, for labels.
    auto label = [&](int kind, const std::string& text) {
        return [&, kind, text] {
            TopicLabel* l = Label(kind, text);
            EXPECT_NE(l, nullptr) << text;
            return l ? l->BuildContextMenu() : nullptr;
        };
    };
    const Case cases[] = {
        {"a topic the user may change", hub, false, button(LinkPaneLinks, "Mine"), all},
        {"a topic the user may only read", hub, false,
         button(LinkPaneLinks, "R&D \"q\" \\ é"),
         "+New association, +Modify association, +Add topic to shortcuts"},
        {"the same in administrator mode", hub, true,
         button(LinkPaneLinks, "R&D \"q\" \\ é"), all},
        {"the root's link to the orphans holder", NodeIdRoot, false,
         button(LinkPaneLinks, "Orphans"),
         "-New association, -Modify association, -Delete association, +Add topic to shortcuts"},
        {"the orphans holder on display", NodeIdOrphans, false, button(LinkPaneLinks, "Root"),
         "-New association, -Modify association, -Delete association, +Add topic to shortcuts"},
        {"the Classes header of the class root", NodeIdClassRoot, false,
         label(LinkPaneClasses, " Classes"), "no menu"},
        {"the Instances header of the class root", NodeIdClassRoot, false,
         label(LinkPaneInstances, " Instances"), "+New association"},
        {"a group label", hub, false, label(LinkPaneLinks, " Member"), "+New association"},
        {"a label on the orphans holder", NodeIdOrphans, false,
         label(LinkPaneLinks, " Upper topic"), "no menu"},
    };
    // The admin flag is set per case before the topic is shown.
    for (const Case& c : cases) {
        g_IsAdmin = c.admin;
        WithMessages({}, [&] { frame.ShowTopic(c.shown); });
        const std::unique_ptr<wxMenu> menu = c.menu();
        EXPECT_EQ(MenuState(menu.get()), c.state) << c.what;
    }
    g_IsAdmin = false;
    frame.ShowTopic(hub);
    const std::unique_ptr<wxMenu> menu =
        PaneButton(LinkPaneLinks, "R&D \"q\" \\ é")->BuildContextMenu();
    // The toolkit shows the title as the menu's first item.
    EXPECT_EQ(menu->GetMenuItems().front()->GetItemLabelText().utf8_string(), "R&D \"q\" \\ é")
        << "the name is no mnemonic";

    // "Modify association" opens the window on the button's own association.
    BoutonNode* mineButton = PaneButton(LinkPaneLinks, "Mine");
    ASSERT_NE(mineButton, nullptr);
    // Sending the menu event through the button's own handler acts as if the item had been chosen
    // from its menu.
    wxCommandEvent modify(wxEVT_MENU, IdLinkModifyAssociation);
    mineButton->GetEventHandler()->ProcessEvent(modify);
    HandlePendingEvents();
    // Exactly one AssociationWindow must be open among the top-level windows.
    std::vector<AssociationWindow*> windows;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* association = dynamic_cast<AssociationWindow*>(window))
            windows.push_back(association);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->m_assocId, mineLink);
    // The window lists the members in the order hub, then mine.
    EXPECT_EQ(windows[0]->m_memberIds, (std::vector<int64_t>{hub, mine}));
    // The window is destroyed and pending events are handled, so it is gone before teardown.
    windows[0]->Destroy();
    HandlePendingEvents();
}

// A Links pane of three hundred links holds windows for a screenful: the
// button that a scroll to the end shows was another link's before, and a
// drop on it takes its new link's role.
TEST_F(LinkDropsTest, ADropOnALinkScrolledToTakesThatLinksRole)
{
    const int64_t earth = Map().Topic("Earth");
    const int64_t satellite = Map().Topic("Satellite");
    Map().ClassLink(NodeIdRoleClass, satellite);
    // The 300 rock links are made inside one transaction.
    Map().Exec("START TRANSACTION");
    for (int i = 0; i < 300; ++i) {
        const int64_t rock = Map().Topic("Rock " + std::to_string(i));
        Map().Assoc(NodeIdDefaultAssocType, {{earth, NodeIdDefaultRole}, {rock, NodeIdDefaultRole}});
    }
    const int64_t moonTopic = Map().Topic("Moon");
    // Moon is the only link with the satellite role; every rock link uses the default role.
    Map().Assoc(NodeIdDefaultAssocType, {{earth, NodeIdDefaultRole}, {moonTopic, satellite}});
    Map().Exec("COMMIT");
    const int64_t probe = Map().Topic("Probe");
    const int64_t comet = Map().Topic("Comet");
    LogIn();
    MyFrame& frame = OpenMainWindow();
    CountRefreshes();
    frame.ShowTopic(earth);

    WindowBouton& links = Pane(LinkPaneLinks);
    // The button windows are copied before scrolling, to detect reuse afterwards.
    const std::vector<wxWindow*> top = links.m_items;
    wxScrollWinEvent end(wxEVT_SCROLLWIN_BOTTOM, 0, wxVERTICAL);
    end.SetEventObject(&links);
    links.ProcessWindowEvent(end);
    BoutonNode* moon = nullptr;
    BoutonNode* rock = nullptr;
    // rock ends as the last non-Moon button that comes before Moon in the items.
    for (wxWindow* item : links.m_items) {
        if (auto* button = dynamic_cast<BoutonNode*>(item)) {
            if (button->GetLabelText() == "Moon")
                moon = button;
            else if (!moon)
                rock = button;
        }
    }
    ASSERT_NE(moon, nullptr);
    ASSERT_NE(rock, nullptr);
    // Moon's button was already one of the windows before the scroll, so a reused window must take
    // the new link's role.
    EXPECT_NE(std::find(top.begin(), top.end(), moon), top.end())
        << "the window showed a link at the top before";
    EXPECT_EQ(moon->m_roleId, satellite);

    // Probe, dropped on Moon, must get satellite, while Comet, dropped on a rock, gets the default
    // role.
    EXPECT_EQ(DropOn(moon, probe), wxDragCopy);
    EXPECT_EQ(DropOn(rock, comet), wxDragCopy);
    HandlePendingEvents();
    EXPECT_EQ(LinksBetween(earth, probe),
              Links{Link(NodeIdDefaultAssocType, NodeIdDefaultRole, satellite)});
    EXPECT_EQ(LinksBetween(earth, comet),
              Links{Link(NodeIdDefaultAssocType, NodeIdDefaultRole, NodeIdDefaultRole)});
}

TEST_F(LinkDropsTest, AddTopicToShortcutsKeepsTheButtonsTopic)
{
    const SeasonalMap seasons = BuildSeasonalMap();
    LogIn();
    MyFrame& frame = OpenMainWindow();
    frame.ShowTopic(seasons.hub);
    frame.m_scopeFilterId = seasons.summer;
    BoutonNode* warm = PaneButton(LinkPaneLinks, "Warm");
    ASSERT_NE(warm, nullptr);
    wxCommandEvent none;
    // The handler is called directly with an empty event; the summer filter set above must be
    // stored with the topic.
    warm->OnAddToShortcuts(none);
    const int64_t warmId = warm->m_nodeId;
    EXPECT_NE(std::find(g_ShortcutTopicIds.begin(), g_ShortcutTopicIds.end(), warmId),
              g_ShortcutTopicIds.end());
    EXPECT_NE(std::find(g_ShortcutGroupScopeIds.begin(), g_ShortcutGroupScopeIds.end(),
                        seasons.summer),
              g_ShortcutGroupScopeIds.end());
    const std::string stored = Select("SELECT shortcuts FROM user WHERE user_id = 1").at(0).at(0);
    // Wrapping the stored string in ";" lets the id-and-scope pair match at its start or end. For
    // example, a stored "5;7" becomes ";5;7;", which contains ";5;7;".
    EXPECT_NE((";" + stored + ";").find(";" + std::to_string(warmId) + ";" +
                                  std::to_string(seasons.summer) + ";"),
              std::string::npos)
        << stored;
}

}  // namespace
}  // namespace testsupport
