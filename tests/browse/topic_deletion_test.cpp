// "Delete association" on a topic button of the main window, against a real
// repository: the questions it asks, what reaches the store, and the
// redisplay it posts.
#include <algorithm>
#include <string>
#include <vector>

#include "browse/command_ids.h"
#include "browse/link_pane_plan.h"
#include "main_window_fixture.h"
#include "shell/globals.h"

namespace testsupport {
namespace {

// The confirmation that precedes every deletion here, answered OK; tests copy it and change only
// the answer to decline.
const ExpectedMessage kReally{"Really delete this association ?", "Association Deletion",
                              wxICON_ERROR, wxID_OK};

class TopicDeletionTest : public MainWindowTest {
protected:
    // Shows the topic, then chooses "Delete association" on the button of
    // that label (in any pane), answering the questions as listed.
    void Delete(int64_t shown, const std::string& label,
                const std::vector<ExpectedMessage>& answers)
    {
        // The pane buttons belong to the topic on display, so that topic is shown before its
        // buttons are searched for.
        WithMessages({}, [&] { Frame().ShowTopic(shown); });
        g_CurrentTopicId = shown;
        BoutonNode* button = nullptr;
        // The panes are searched in this order and the first button with the label wins.
        for (int kind : {LinkPaneClasses, LinkPaneInstances, LinkPaneLinks})
            if (!button)
                button = PaneButton(kind, label);
        ASSERT_NE(button, nullptr) << label;
        // Refreshes are counted from here on, and the count is taken before the command so that
        // only refreshes it causes are measured.
        CountRefreshes();
        const int before = m_refreshes;
        // The menu command goes straight to the button's event handler, as if chosen from its
        // context menu, without the menu being shown.
        wxCommandEvent command(wxEVT_MENU, IdLinkDeleteAssociation);
        WithMessages(answers, [&] { button->GetEventHandler()->ProcessEvent(command); });
        // The redisplay is posted, not performed in the handler, so it is only counted once
        // pending events are handled.
        HandlePendingEvents();
        // Holds the outcome of the latest Delete only; each call overwrites it.
        m_refreshed = m_refreshes > before;
    }

    bool AssocExists(int64_t assoc)
    {
        // True when the association row still exists in the store.
        return !Select("SELECT assoc_id FROM association WHERE assoc_id = " +
                       std::to_string(assoc))
                    .empty();
    }
    bool TopicExists(int64_t topic)
    {
        // True when the topic row still exists in the store.
        return !Select("SELECT node_id FROM node WHERE node_id = " + std::to_string(topic))
                    .empty();
    }

    bool m_refreshed = false;
};

TEST_F(TopicDeletionTest, TheAssociationGoesOnlyWhenConfirmedAndTheTopicIsShownAgain)
{
    const int64_t hub = Map().Topic("Hub");
    const int64_t mine = Map().Topic("Mine");
    const int64_t link =
        Map().Assoc(NodeIdDefaultAssocType, {{hub, NodeIdDefaultRole}, {mine, NodeIdDefaultRole}});
    LogIn();
    OpenMainWindow();

    ExpectedMessage cancel = kReally;
    cancel.answer = wxID_CANCEL;
    // Cancelling the confirmation leaves the association in place and posts no redisplay.
    Delete(hub, "Mine", {cancel});
    EXPECT_TRUE(AssocExists(link));
    EXPECT_FALSE(m_refreshed);

    Delete(hub, "Mine", {kReally});
    EXPECT_FALSE(AssocExists(link));
    // Deleting an association removes only the link; the topic on its other end stays.
    EXPECT_TRUE(TopicExists(mine)) << "a link goes, not the topic";
    EXPECT_TRUE(m_refreshed);
}

TEST_F(TopicDeletionTest, OnTheOrphansHolderTheOrphanItselfIsDeleted)
{
    const int64_t lost = Map().Topic("Lost & Ünï");
    // Lost is a subtopic of the orphans holder, which is what makes it appear as one of its
    // buttons.
    Map().Assoc(NodeIdSubTopicType, {{NodeIdOrphans, NodeIdUpperTopicRole}, {lost, NodeIdSubTopicRole}});
    LogIn();
    OpenMainWindow();

    // On the orphans holder the same command deletes the topic itself, not just its link.
    Delete(NodeIdOrphans, "Lost & Ünï", {kReally});
    EXPECT_FALSE(TopicExists(lost));
    EXPECT_TRUE(m_refreshed);
}

TEST_F(TopicDeletionTest, AScopesClassLinkAsksTwiceAndMovesItsShortcutsToAnyScope)
{
    const SeasonalMap seasons = BuildSeasonalMap();
    LogIn();
    OpenMainWindow();
    // Two shortcuts to Hub, one in Summer and one in Winter, so one can be seen to change and the
    // other to stay.
    g_ShortcutTopicIds = {seasons.hub, seasons.hub};
    g_ShortcutScopeIds = {seasons.summer, seasons.winter};
    const ExpectedMessage scope{
        "You are about to delete a scope that may contain topics !\nAll these topics will be "
        "updated !",
        "Scope Deletion", wxICON_ERROR, wxID_OK};
    // Finds any association that has both the scope class and Summer as members, which is the
    // class link that makes Summer a scope.
    const std::string summerLink =
        "SELECT t1.assoc_id FROM assoc_member t1, assoc_member t2 WHERE t1.member_id = " +
        std::to_string(NodeIdScopeClass) + " AND t2.member_id = " + std::to_string(seasons.summer) +
        " AND t1.assoc_id = t2.assoc_id";

    ExpectedMessage keep = scope;
    keep.answer = wxID_CANCEL;
    // A scope asks twice: the usual confirmation, then the scope warning; cancelling the second
    // keeps both the link and the shortcuts.
    Delete(NodeIdScopeClass, "Summer", {kReally, keep});
    EXPECT_FALSE(Select(summerLink).empty());
    EXPECT_EQ(g_ShortcutScopeIds, (std::vector<int64_t>{seasons.summer, seasons.winter}));

    Delete(NodeIdScopeClass, "Summer", {kReally, scope});
    EXPECT_TRUE(Select(summerLink).empty());
    // The Summer shortcut's scope becomes 0, the value used for no particular scope; Winter's
    // shortcut is untouched.
    EXPECT_EQ(g_ShortcutScopeIds, (std::vector<int64_t>{0, seasons.winter}));
    // The stored shortcuts are topic;scope pairs joined by semicolons with no trailing one, so the
    // result reads hub;0;hub;winter.
    EXPECT_EQ(Select("SELECT shortcuts FROM user WHERE user_id = 1").at(0).at(0),
              std::to_string(seasons.hub) + ";0;" + std::to_string(seasons.hub) + ";" +
                  std::to_string(seasons.winter));
    EXPECT_EQ(std::count(g_ScopeIds.begin(), g_ScopeIds.end(), seasons.summer), 0)
        << "the store refilled the scope cache";
}

TEST_F(TopicDeletionTest, AClassLinkRefillsTheClassTree)
{
    const int64_t animals = Map().Topic("Animals");
    Map().ClassLink(NodeIdClassRoot, animals, true);
    LogIn();
    OpenMainWindow();
    // The class tree must hold Animals once before the deletion, or the check that follows would
    // prove nothing.
    ASSERT_EQ(std::count(g_ClassIds.begin(), g_ClassIds.end(), animals), 1);

    Delete(NodeIdClassRoot, "Animals", {kReally});
    // Deleting the class link refills the class cache, and Animals is no longer in it.
    EXPECT_EQ(std::count(g_ClassIds.begin(), g_ClassIds.end(), animals), 0);
}

TEST_F(TopicDeletionTest, ARightLostSinceTheMenuWasOfferedWritesNothing)
{
    const int64_t hub = Map().Topic("Hub");
    const int64_t theirs = Map().Topic("Theirs");
    const int64_t link = Map().Assoc(NodeIdDefaultAssocType,
                                     {{hub, NodeIdDefaultRole}, {theirs, NodeIdDefaultRole}});
    LogIn(true);
    OpenMainWindow();
    CountRefreshes();
    WithMessages({}, [&] { Frame().ShowTopic(hub); });
    g_CurrentTopicId = hub;
    BoutonNode* button = PaneButton(LinkPaneLinks, "Theirs");
    ASSERT_NE(button, nullptr);
    // The delete item is offered while the user can still write the topic; the ownership change
    // below comes after the menu was built.
    ASSERT_TRUE(button->BuildContextMenu()->FindItem(IdLinkDeleteAssociation));

    // Another user takes the topic over while the menu is open.
    Exec("UPDATE node SET user_id = 99, group_id = 99, rights = 'wrr' WHERE node_id = " +
         std::to_string(theirs));
    wxCommandEvent command(wxEVT_MENU, IdLinkDeleteAssociation);
    // The confirmation is still asked; the refusal comes after it, when the rights are checked
    // again.
    WithMessages({kReally, {"You are not allowed to modify this topic.", "Association Deletion"}},
                 [&] { button->GetEventHandler()->ProcessEvent(command); });
    HandlePendingEvents();
    EXPECT_TRUE(AssocExists(link));
    // Nothing was written, so no redisplay was posted.
    EXPECT_EQ(m_refreshes, 0);
}

}  // namespace
}  // namespace testsupport
