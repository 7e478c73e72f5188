// Creating topics from the main window's New buttons and roles from the
// association window's plus button, against a real repository: the dialog
// answered as a user would, then what reached the store and the display.
#include <wx/bmpbuttn.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "admin/new_topic_dialog.h"
#include "browse/association_window.h"
#include "browse/link_pane_plan.h"
#include "main_window_fixture.h"
#include "shell/globals.h"

namespace testsupport {
namespace {

// True only for the new-topic dialog; it is passed to WithMessages next to the expected questions
// whenever a New or plus button opens that dialog.
bool IsNewTopicDialog(wxDialog* dialog) { return dynamic_cast<DlgNew*>(dialog) != nullptr; }

class TopicCreationTest : public MainWindowTest {
protected:
    // Association windows opened by a test are top-level windows that outlive it, so each one is
    // destroyed here; wxWidgets defers Destroy of top-level windows, which is why pending events
    // are handled before the fixture's own teardown runs.
    void TearDown() override
    {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* association = dynamic_cast<AssociationWindow*>(window))
                association->Destroy();
        HandlePendingEvents();
        MainWindowTest::TearDown();
    }

    // Clicks New in the pane and answers the dialog with the name (OK, or
    // Cancel for an empty name), then the existing-name question if any.
    void CreateFromPane(int kind, const std::string& name,
                        const std::vector<ExpectedMessage>& questions = {})
    {
        // The pane's New button; the assertion ends the helper at once if the pane has none,
        // before any dialog is expected.
        wxButton* button = NewButton(kind);
        ASSERT_NE(button, nullptr);
        // The dialog runs inside WithMessages, so a question raised after OK, such as the one
        // about an existing name, is answered within the same scope as the dialog.
        WithMessages(questions, [&] {
            WithDialog<DlgNew>([&] { Click(button, button->GetId()); },
                               [&](DlgNew& dialog) {
                                   // The name is typed before the button is chosen: an empty name
                                   // leads to Cancel instead of OK, so the same helper can also
                                   // drive a dialog that is given up.
                                   dialog.m_nameText->SetValue(wxString::FromUTF8(name));
                                   if (name.empty())
                                       dialog.EndModal(wxID_CANCEL);
                                   else
                                       Click(&dialog, IdNewTopicOk);
                               });
            // The creation posts its redisplay of the new topic; handling it here, while the
            // questions are still expected, lets any message it raises be matched.
            HandlePendingEvents();
        }, IsNewTopicDialog);
    }

    // Ids of every topic with exactly this name, as strings in ascending node_id order, or an
    // empty vector when there is none; the name goes into the SQL unquoted.
    std::vector<std::string> IdsNamed(const std::string& name)
    {
        std::vector<std::string> ids;
        for (const auto& row : Select("SELECT node_id FROM node WHERE name = '" + name +
                                      "' ORDER BY node_id"))
            ids.push_back(row[0]);
        return ids;
    }
};

TEST_F(TopicCreationTest, EachPanesNewButtonMakesTheTopicLinksItAndShowsIt)
{
    // Hub together with the Summer and Winter scopes, which the cases below link within.
    const SeasonalMap seasons = BuildSeasonalMap();
    LogIn();
    MyFrame& frame = OpenMainWindow();

    struct Case {
        int kind;
        const char* name;
        int64_t roleShown, roleNew, type;
    };
    // For each pane, roleShown is the role Hub plays and roleNew the role of the new topic: a
    // class of Hub makes Hub the instance and the new topic the class, an instance reverses them,
    // and a plain link gives both the default role under the default association type.
    const Case cases[] = {
        {LinkPaneClasses, "A class of Hub", NodeIdInstanceRole, NodeIdClassRole,
         NodeIdClassLinkType},
        {LinkPaneInstances, "An instance of Hub", NodeIdClassRole, NodeIdInstanceRole,
         NodeIdClassLinkType},
        {LinkPaneLinks, "Linked «é» 'q' \\", NodeIdDefaultRole, NodeIdDefaultRole,
         NodeIdDefaultAssocType},
    };
    for (const Case& c : cases) {
        // Each case ends with the new topic on display (checked below), so Hub is shown again
        // before the next New.
        WithMessages({}, [&] { frame.ShowTopic(seasons.hub); });
        g_CurrentTopicId = seasons.hub;
        // The scope filter in force becomes the scope of the new link, which is why the expected
        // Link ends with Summer.
        frame.m_scopeFilterId = seasons.summer;
        // The links pane is clicked with IdNewLinkedTopic directly, not through CreateFromPane, so
        // the dialog's role list can be checked before it is answered.
        if (c.kind == LinkPaneLinks) {
            // The full form: the role list holds the cached roles, the
            // default one chosen.
            WithDialog<DlgNew>([&] { Click(NewButton(c.kind), IdNewLinkedTopic); },
                               [&](DlgNew& dialog) {
                                   EXPECT_NE(dialog.m_roleChoice, nullptr);
                                   EXPECT_EQ(dialog.m_roleChoice->SelectedRole(),
                                             NodeIdDefaultRole);
                                   dialog.m_nameText->SetValue(wxString::FromUTF8(c.name));
                                   Click(&dialog, IdNewTopicOk);
                               });
            HandlePendingEvents();
        } else {
            CreateFromPane(c.kind, c.name);
        }
        // Map().Quote is used instead of IdsNamed because the third name holds a quote and a
        // backslash.
        const Table made = Select("SELECT node_id, user_id, group_id, rights FROM node WHERE "
                                  "name = " + Map().Quote(c.name) + " ORDER BY node_id");
        ASSERT_EQ(made.size(), 1u) << c.name;
        // Owner user 1, group 1 and rights "wr-" are what a new topic gets from this login.
        EXPECT_EQ(made[0][1] + " " + made[0][2] + " " + made[0][3], "1 1 wr-") << c.name;
        const int64_t topic = std::stoll(made[0][0]);
        // Exactly one link may join Hub and the new topic; a second one would turn up as a second
        // string in the vector.
        EXPECT_EQ(LinksBetween(seasons.hub, topic),
                  std::vector<std::string>{Link(c.type, c.roleShown, c.roleNew, seasons.summer)})
            << c.name;
        EXPECT_EQ(g_CurrentTopicId, topic) << c.name << ": the new topic is on display";
        EXPECT_EQ(frame.m_currentTopic.node_id, topic) << c.name;
        // The new topic is also the history entry at the cursor, so the visit was recorded as well
        // as shown.
        EXPECT_EQ(g_HistoryTopicIds.at(static_cast<size_t>(g_HistoryPosition)), topic) << c.name;
    }
    // The screenshot shows the state after the last case, the linked topic with the awkward name.
    SaveScreenshot(&frame, "main_window_after_new_topic");
}

TEST_F(TopicCreationTest, ANameAlreadyTakenAsksWhetherToLinkTheExistingTopic)
{
    const int64_t hub = Map().Topic("Hub");
    const int64_t twin = Map().Topic("Twin");
    LogIn();
    MyFrame& frame = OpenMainWindow();
    // The question about an existing name; each case copies it and replaces only the answer.
    const ExpectedMessage question{"Do you want to create a link to the existing topic ?",
                                   "A topic with this name already exists", wxICON_QUESTION,
                                   wxID_CANCEL};

    struct Case {
        int answer;
        size_t twins;  // topics named Twin afterwards
        bool linked;
    };
    // Cancel leaves one Twin and no link; Yes links the existing Twin and makes nothing; No makes
    // a second Twin and links it. Since IdsNamed orders by node_id, back() is the highest id,
    // which is the original Twin in the first two cases and the second Twin after No.
    for (const Case& c : {Case{wxID_CANCEL, 1, false}, Case{wxID_YES, 1, true},
                          Case{wxID_NO, 2, true}}) {
        WithMessages({}, [&] { frame.ShowTopic(hub); });
        g_CurrentTopicId = hub;
        ExpectedMessage asked = question;
        asked.answer = c.answer;
        CreateFromPane(LinkPaneInstances, "Twin", {asked});
        EXPECT_EQ(IdsNamed("Twin").size(), c.twins) << c.answer;
        const int64_t last = std::stoll(IdsNamed("Twin").back());
        EXPECT_EQ(!LinksBetween(hub, last).empty(), c.linked) << c.answer;
    }
    // After all three answers only Yes linked the original Twin, because No linked the new topic
    // instead.
    EXPECT_EQ(LinksBetween(hub, twin).size(), 1u) << "Yes linked the existing topic once";
}

TEST_F(TopicCreationTest, AnotherUsersTopicTakenByNameIsLinkedButNotChanged)
{
    const int64_t hub = Map().Topic("Hub");
    const int64_t scope = Map().Topic("Spring");
    // The class link to the scope class makes Spring a scope, so the filter set below is a real
    // scope that the link could pass on.
    Map().ClassLink(NodeIdScopeClass, scope);
    // Theirs belongs to user 99 and group 99 with rights "wrr", so this user may read it but not
    // write it.
    const int64_t theirs = Map().Topic("Theirs", "wrr", 99, 99);
    LogIn(true);
    MyFrame& frame = OpenMainWindow();
    WithMessages({}, [&] { frame.ShowTopic(hub); });
    g_CurrentTopicId = hub;
    frame.m_scopeFilterId = scope;

    CreateFromPane(LinkPaneInstances, "Theirs",
                   {{"Do you want to create a link to the existing topic ?",
                     "A topic with this name already exists", wxICON_QUESTION, wxID_YES}});
    // Yes makes no new topic: the only Theirs is still the one created above.
    EXPECT_EQ(IdsNamed("Theirs"), std::vector<std::string>{std::to_string(theirs)});
    EXPECT_EQ(LinksBetween(hub, theirs).size(), 1u);
    EXPECT_TRUE(Select("SELECT scope_id FROM node_scope WHERE node_id = " +
                       std::to_string(theirs))
                    .empty())
        << "no scope was given to a topic the user may only read";
    // Owner and rights are unchanged by the link.
    EXPECT_EQ(Select("SELECT user_id, rights FROM node WHERE node_id = " +
                     std::to_string(theirs)),
              (Table{{"99", "wrr"}}));
}

TEST_F(TopicCreationTest, ThePlusButtonMakesARoleAndGivesItToTheRowsMember)
{
    const int64_t earth = Map().Topic("Earth");
    const int64_t moon = Map().Topic("Moon");
    // One association between Earth and Moon, both in the default role; the plus button of Moon's
    // row is the one under test.
    const int64_t assoc =
        Map().Assoc(NodeIdDefaultAssocType, {{earth, NodeIdDefaultRole}, {moon, NodeIdDefaultRole}});
    const int64_t known = Map().Topic("Known");
    // Known becomes an instance of the role class, which is how it gets into the role cache the
    // second case relies on.
    Map().ClassLink(NodeIdRoleClass, known);
    LogIn();
    MyFrame& frame = OpenMainWindow();
    WithMessages({}, [&] { frame.ShowTopic(earth); });
    g_CurrentTopicId = earth;

    struct Case {
        const char* name;
        std::vector<ExpectedMessage> questions;
    };
    const Case cases[] = {
        {"Satellite", {}},
        // A name the role cache holds: the first cached role of that name.
        {"Known",
         {{"Turn the existing topic into a role ?", "A topic with this name already exists",
           wxICON_QUESTION, wxID_YES}}},
    };
    for (const Case& c : cases) {
        // Each case opens a fresh window on Moon's side of the association; the previous one is
        // destroyed at the end of the loop.
        OpenAssociationWindow(moon, assoc);
        HandlePendingEvents();
        AssociationWindow* window = nullptr;
        // The last association window in the top-level list is taken; destroying the window at the
        // end of each case keeps an earlier one from being found.
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* found = dynamic_cast<AssociationWindow*>(top))
                window = found;
        ASSERT_NE(window, nullptr);
        wxBitmapButton* plus = nullptr;
        // The plus button is looked for only among the children of the row whose member is Moon.
        for (AssocMember_Member* row : window->m_rows)
            if (row->m_memberId == moon)
                for (wxWindow* child : row->GetChildren())
                    if (auto* button = dynamic_cast<StaticBitmapButtonAddRole*>(child))
                        plus = button;
        ASSERT_NE(plus, nullptr);
        WithMessages(c.questions, [&] {
            WithDialog<DlgNew>([&] { Click(plus, plus->GetId()); },
                               [&](DlgNew& dialog) {
                                   // A role is asked for by name alone, so the dialog is built
                                   // without a class tree.
                                   EXPECT_EQ(dialog.m_classTree, nullptr) << "the bare form";
                                   dialog.m_nameText->SetValue(c.name);
                                   Click(&dialog, IdNewTopicOk);
                               });
        }, IsNewTopicDialog);
        HandlePendingEvents();
        const std::vector<std::string> named = IdsNamed(c.name);
        ASSERT_EQ(named.size(), 1u) << c.name;
        const int64_t role = std::stoll(named[0]);
        // A new role is made an instance of the role class within the metadata scope; a cached
        // role answered Yes is taken as it is, with no new topic.
        if (c.questions.empty())
            EXPECT_EQ(LinksBetween(NodeIdRoleClass, role),
                      std::vector<std::string>{Link(NodeIdClassLinkType, NodeIdClassRole,
                                                    NodeIdInstanceRole, NodeIdMetadataScope)});
        else
            EXPECT_EQ(role, known);
        // m_memberIds and m_roleIds run in parallel, so Moon's index in one finds the role chosen
        // for it in the other.
        const size_t at = static_cast<size_t>(
            std::find(window->m_memberIds.begin(), window->m_memberIds.end(), moon) -
            window->m_memberIds.begin());
        // Guards the indexing below: when Moon is missing, at equals the size and the assertion
        // fails.
        ASSERT_LT(at, window->m_roleIds.size());
        EXPECT_EQ(window->m_roleIds[at], role) << c.name;
        // The window is destroyed and its deferred destruction completed, so the next case's
        // search finds only the new window.
        window->Destroy();
        HandlePendingEvents();
    }
}

// A link the store refuses shows no topic; a role is never made of another
// user's topic that the user may only read.
TEST_F(TopicCreationTest, ARefusedLinkShowsNothingAndAReadOnlyTopicBecomesNoRole)
{
    const int64_t animal = Map().Topic("Animal");
    const int64_t dog = Map().Topic("Dog");
    // Dog is linked to Animal through the class link, so the two already inherit from each other
    // before Dog is asked for as a class of Animal.
    Map().ClassLink(animal, dog, true);
    const int64_t theirs = Map().Topic("Theirs", "wrr", 99, 99);
    const int64_t earth = Map().Topic("Earth");
    const int64_t assoc = Map().Assoc(NodeIdDefaultAssocType,
                                      {{earth, NodeIdDefaultRole}, {dog, NodeIdDefaultRole}});
    LogIn(true);
    MyFrame& frame = OpenMainWindow();
    WithMessages({}, [&] { frame.ShowTopic(animal); });
    g_CurrentTopicId = animal;

    // Dog as a class of its own class.
    CreateFromPane(LinkPaneClasses, "Dog",
                   {{"Do you want to create a link to the existing topic ?",
                     "A topic with this name already exists", wxICON_QUESTION, wxID_YES},
                    {"These topics already inherit from each other", "Forbidden association"}});
    // The store refused the link, so no redisplay moved the display away from Animal.
    EXPECT_EQ(g_CurrentTopicId, animal) << "the topic on display stays";
    // Yes reused the existing Dog; no second topic was made before the refusal.
    EXPECT_EQ(IdsNamed("Dog").size(), 1u);

    WithMessages({}, [&] { frame.ShowTopic(earth); });
    g_CurrentTopicId = earth;
    OpenAssociationWindow(dog, assoc);
    HandlePendingEvents();
    AssociationWindow* window = nullptr;
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* found = dynamic_cast<AssociationWindow*>(top))
            window = found;
    ASSERT_NE(window, nullptr);
    StaticBitmapButtonAddRole* plus = nullptr;
    // Unlike the previous test, the plus button of any row will do here; the last one found is
    // used.
    for (AssocMember_Member* row : window->m_rows)
        for (wxWindow* child : row->GetChildren())
            if (auto* button = dynamic_cast<StaticBitmapButtonAddRole*>(child))
                plus = button;
    ASSERT_NE(plus, nullptr);
    WithMessages(
        {{"Turn the existing topic into a role ?", "A topic with this name already exists",
          wxICON_QUESTION, wxID_YES},
         {"You are not allowed to modify this topic.", "New Role"}},
        [&] {
            WithDialog<DlgNew>([&] { Click(plus, plus->GetId()); },
                               [&](DlgNew& dialog) {
                                   dialog.m_nameText->SetValue("Theirs");
                                   Click(&dialog, IdNewTopicOk);
                               });
        },
        IsNewTopicDialog);
    HandlePendingEvents();
    // Yes was refused: Theirs received no class link to the role class, and its owner and rights
    // below are untouched.
    EXPECT_TRUE(LinksBetween(NodeIdRoleClass, theirs).empty());
    EXPECT_EQ(Select("SELECT user_id, rights FROM node WHERE node_id = " +
                     std::to_string(theirs)),
              (Table{{"99", "wrr"}}));
}

}  // namespace
}  // namespace testsupport
