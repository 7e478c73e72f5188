// The link panes as real windows: what each pane shows of a small solar
// map, clicks on its buttons, and the fill's conditions.
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/tooltip.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

#include "browse/command_ids.h"
#include "browse/history_buttons.h"
#include "browse/link_panes.h"
#include "browse/topic_header.h"
#include "main_window_fixture.h"
#include "shell/bitmap_panel.h"
#include "shell/configuration.h"
#include "shell/globals.h"

namespace testsupport {
namespace {

// The topics of the map, by name.
struct SolarMap {
    // Maps each name to its topic id as BuildSolarMap creates it.
    std::map<std::string, int64_t> id;
    // Reads through at(), so a name that was never created throws std::out_of_range instead of
    // quietly adding an id of 0.
    int64_t operator[](const std::string& name) const { return id.at(name); }
};

class LinkPanesTest : public MainWindowTest {
protected:
    // Classes Body and Star under the class root, Planet under Body with
    // five instances; Earth with links in three roles (one of them under a
    // name with "&" and a tab), the Sun centre of all five planets.
    SolarMap BuildSolarMap()
    {
        SolarMap map;
        // Creates the topic and records its id under its name, which the lookups below depend on.
        auto topic = [&](const std::string& name) { return map.id[name] = Map().Topic(name); };
        for (const char* name : {"Body", "Star", "Planet", "Earth", "Jupiter", "Mars", "Mercury",
                                 "Venus", "Moon", "Sun", "R&D\tLab", "Satellite", "Centre",
                                 "Lonely"})
            topic(name);
        Map().ClassLink(NodeIdClassRoot, map["Body"], true);
        Map().ClassLink(NodeIdClassRoot, map["Star"], true);
        Map().ClassLink(map["Body"], map["Planet"], true);
        for (const char* planet : {"Earth", "Jupiter", "Mars", "Mercury", "Venus"}) {
            Map().ClassLink(map["Planet"], map[planet]);
            // Each planet is joined to the Sun, the planet in the default role and the Sun in role
            // Centre. This is why Earth's Links pane opens with "[ Centre] Sun" and the Sun's pane
            // shows one Member group of five.
            Map().Assoc(NodeIdDefaultAssocType,
                        {{map[planet], NodeIdDefaultRole}, {map["Sun"], map["Centre"]}});
        }
        Map().ClassLink(map["Star"], map["Sun"]);
        // Satellite and Centre become instances of the role class, so they can serve as roles in
        // the associations below.
        Map().ClassLink(NodeIdRoleClass, map["Satellite"]);
        Map().ClassLink(NodeIdRoleClass, map["Centre"]);
        // "R&D\tLab" puts a mnemonic sign and a tab into a shown name, which
        // ButtonsAndLabelsCarryTheirLinks checks.
        for (const char* other : {"Jupiter", "Mars", "R&D\tLab", "Venus"})
            Map().Assoc(NodeIdDefaultAssocType,
                        {{map["Earth"], NodeIdDefaultRole}, {map[other], NodeIdDefaultRole}});
        Map().Assoc(NodeIdDefaultAssocType,
                    {{map["Earth"], NodeIdDefaultRole}, {map["Moon"], map["Satellite"]}});
        return map;
    }

    // What the pane shows, walking the children of its background panel:
    // "[label]" for a group label, the text of a topic button, "---" for a
    // spacer, "<New>" for the New button.
    std::vector<std::string> PaneContents(int kind)
    {
        std::vector<std::string> shown;
        // Reads the real child windows of the pane's panel in their child order, not the pane's
        // own item list.
        for (wxWindow* child : Pane(kind).m_panel->GetChildren())
            shown.push_back(Describe(child));
        return shown;
    }

    static std::string Describe(wxWindow* item)
    {
        // The casts are tried in this order. Any child that is none of the three counts as a
        // spacer.
        if (auto* label = dynamic_cast<TopicLabel*>(item))
            return "[" + label->m_title->GetLabelText().utf8_string() + "]";
        if (auto* button = dynamic_cast<BoutonNode*>(item))
            return button->GetLabelText().utf8_string();
        if (auto* plain = dynamic_cast<wxButton*>(item))
            return "<" + plain->GetLabelText().utf8_string() + ">";
        return "---";
    }
};

using Items = std::vector<std::string>;

TEST_F(LinkPanesTest, EachPaneShowsItsLinksGroupedAndCounted)
{
    const SolarMap map = BuildSolarMap();
    LogIn();
    MyFrame& frame = OpenMainWindow();

    struct Case {
        const char* what;
        int64_t topic;
        Items classes, instances, links;
    };
    // In real windows a count is part of the label's text, as in "[ Instances (5)]", not appended
    // after the brackets. The orphans holder and class root rows list topics ("Root", "Event",
    // "Hidden") that BuildSolarMap does not make.
    const Case cases[] = {
        {"a class with five instances", map["Planet"], {"[ Classes]", "Body", "<New>"},
         {"[ Instances (5)]", "Earth", "Jupiter", "Mars", "Mercury", "Venus", "<New>"},
         {"<New>"}},
        {"an instance in several roles", map["Earth"], {"[ Classes]", "Planet", "<New>"},
         {"[ Instances]", "<New>"},
         {"[ Centre]", "Sun", "---", "[ Member]", "Jupiter", "Mars", "R&D Lab", "Venus", "---",
          "[ Satellite]", "Moon", "<New>"}},
        {"a group of five", map["Sun"], {"[ Classes]", "Star", "<New>"},
         {"[ Instances]", "<New>"},
         {"[ Member (5)]", "Earth", "Jupiter", "Mars", "Mercury", "Venus", "<New>"}},
        {"no link at all", map["Lonely"], {"<New>"}, {"<New>"}, {"<New>"}},
        {"the orphans holder", NodeIdOrphans, {"[ Classes]"}, {"[ Instances]"},
         {"[ Upper topic]", "Root"}},
        {"the class root", NodeIdClassRoot, {"[ Classes]"},
         {"[ Instances]", "Body", "Event", "Hidden", "Star", "<New>"}, {"<New>"}},
    };
    for (const Case& c : cases) {
        // Showing the topic with an empty list of expected messages.
        WithMessages({}, [&] { frame.ShowTopic(c.topic); });
        EXPECT_EQ(PaneContents(LinkPaneClasses), c.classes) << c.what;
        EXPECT_EQ(PaneContents(LinkPaneInstances), c.instances) << c.what;
        EXPECT_EQ(PaneContents(LinkPaneLinks), c.links) << c.what;
        for (int kind : {LinkPaneClasses, LinkPaneInstances, LinkPaneLinks}) {
            const WindowBouton& pane = Pane(kind);
            // Each planned item is exactly one child of the panel, so no window from an earlier
            // topic is left behind.
            EXPECT_EQ(pane.m_items.size(), pane.m_panel->GetChildren().size()) << c.what;
            // m_buttonCount must equal the number of topic buttons whose labels the pane shows.
            EXPECT_EQ(pane.m_buttonCount, static_cast<int>(PaneLabels(kind).size())) << c.what;
        }
    }
}

TEST_F(LinkPanesTest, ButtonsAndLabelsCarryTheirLinks)
{
    const SolarMap map = BuildSolarMap();
    LogIn();
    MyFrame& frame = OpenMainWindow();
    frame.ShowTopic(map["Earth"]);

    BoutonNode* moon = PaneButton(LinkPaneLinks, "Moon");
    ASSERT_NE(moon, nullptr);
    EXPECT_EQ(moon->m_nodeId, map["Moon"]);
    EXPECT_EQ(moon->m_roleId, map["Satellite"]);
    EXPECT_EQ(moon->m_assocType, NodeIdDefaultAssocType);
    // The Moon takes part in only one association, so this query yields a single row.
    EXPECT_EQ(moon->m_assocId, Map().Value("SELECT assoc_id FROM assoc_member WHERE member_id = " +
                                           std::to_string(map["Moon"])));
    EXPECT_EQ(moon->m_rights, "wr-");
    EXPECT_EQ(moon->m_ownerId, 1);
    // The tooltip names the association type of the button's link.
    EXPECT_EQ(moon->GetToolTipText(), "Assoc type :  Related");
    EXPECT_NE(moon->GetDropTarget(), nullptr);

    // A name is shown as text: the "&" is no mnemonic, the tab a blank.
    BoutonNode* lab = PaneButton(LinkPaneLinks, "R&D Lab");
    ASSERT_NE(lab, nullptr);
    // GetLabel keeps "&" doubled so wx takes it as a literal ampersand. GetLabelText above gave
    // "R&D Lab", with the tab turned into a blank.
    EXPECT_EQ(lab->GetLabel(), "R&&D Lab");

    const std::vector<wxWindow*>& items = Pane(LinkPaneLinks).m_items;
    // Earth's Links items are: 0 "[ Centre]", 1 Sun, 2 spacer, 3 "[ Member]", 4–7 the four
    // members, 8 spacer, 9 "[ Satellite]".
    auto* satellite = dynamic_cast<TopicLabel*>(items.at(9));
    ASSERT_NE(satellite, nullptr);
    EXPECT_EQ(satellite->m_roleId, map["Satellite"]);
    EXPECT_EQ(satellite->m_assocType, NodeIdDefaultAssocType);
    // The title control points back at the label that owns it.
    EXPECT_EQ(satellite->m_title->m_label, satellite);
    EXPECT_EQ(items.at(2)->GetSize().GetHeight(), g_DefaultCharHeight) << "the spacer";
    auto* header = dynamic_cast<TopicLabel*>(Pane(LinkPaneClasses).m_items.at(0));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->m_roleId, NodeIdClassRole);

    // This array is indexed by pane kind, so its order must follow the values of LinkPaneClasses,
    // LinkPaneInstances and LinkPaneLinks.
    const int newIds[] = {IdNewClassTopic, IdNewInstanceTopic, IdNewLinkedTopic};
    for (int kind : {LinkPaneClasses, LinkPaneInstances, LinkPaneLinks}) {
        wxWindow* newButton = Pane(kind).m_items.back();
        EXPECT_EQ(newButton->GetId(), newIds[kind]);
        EXPECT_EQ(newButton->GetLabel(), "New");
    }
    EXPECT_TRUE(frame.m_currentTopic.has_superclass) << "Earth has a class";
}

TEST_F(LinkPanesTest, LongNamesAreWrappedToThePaneAtFillTime)
{
    const int64_t earth = Map().Topic("Earth");
    const int64_t longName = Map().Topic("The third planet from the Sun and the only one with life");
    Map().Assoc(NodeIdDefaultAssocType,
                {{earth, NodeIdDefaultRole}, {longName, NodeIdDefaultRole}});
    LogIn();
    MyFrame& frame = OpenMainWindow();
    frame.ShowTopic(earth);
    const WindowBouton& links = Pane(LinkPaneLinks);
    ASSERT_GT(links.m_width, 0);
    const std::vector<std::string> labels = PaneLabels(LinkPaneLinks);
    ASSERT_EQ(labels.size(), 1u);
    // At most one character per 8 pixels of pane width. A width of 200 allows 25 characters a
    // line.
    const size_t limit = links.m_width / 8;
    size_t start = 0, lines = 0;
    // Each pass measures one line, from start to the next '\n' or to the end. end becoming npos
    // ends the loop after the last line is counted.
    for (size_t end = 0; end != std::string::npos; start = end + 1, ++lines) {
        end = labels[0].find('\n', start);
        EXPECT_LE((end == std::string::npos ? labels[0].size() : end) - start, limit) << labels[0];
    }
    // More than one line shows that the name was actually wrapped, not just short enough.
    EXPECT_GT(lines, 1u) << labels[0];
}

TEST_F(LinkPanesTest, AClickShowsTheTopicAndRecordsTheVisit)
{
    const SolarMap map = BuildSolarMap();
    LogIn();
    MyFrame& frame = OpenMainWindow();
    frame.ShowTopic(map["Earth"]);

    BoutonNode* sun = PaneButton(LinkPaneLinks, "Sun");
    ASSERT_NE(sun, nullptr);
    WithMessages({}, [&] {
        Click(sun, sun->GetId());
        HandlePendingEvents();
    });
    EXPECT_EQ(g_CurrentTopicId, map["Sun"]);
    EXPECT_EQ(frame.m_currentTopic.name, "Sun");
    // The history holds the root the window opened on, followed by the Sun.
    EXPECT_EQ(g_HistoryTopicIds, (std::vector<int64_t>{NodeIdRoot, map["Sun"]}));
    EXPECT_EQ(g_HistoryTitles.back(), "Sun");
    EXPECT_EQ(g_HistoryPosition, 1);
    EXPECT_TRUE(frame.m_backButton->IsEnabled());
    // The stored history alternates topic id and scope id per entry (root 1 with scope 0, then the
    // Sun with scope 0). lastnode holds the cursor 1.
    EXPECT_EQ(Select("SELECT history, lastnode FROM user WHERE user_id = 1").at(0),
              (std::vector<std::string>{"1;0;" + std::to_string(map["Sun"]) + ";0;", "1"}));

    // A double click: two clicks of a button that the first one's display
    // destroys.
    BoutonNode* earth = PaneButton(LinkPaneLinks, "Earth");
    ASSERT_NE(earth, nullptr);
    wxMouseEvent doubleClick(wxEVT_LEFT_DCLICK);
    doubleClick.SetEventObject(earth);
    // The later events reach a button that no longer exists. The expectations below show they
    // neither crash nor move the display off Earth.
    WithMessages({}, [&] {
        Click(earth, earth->GetId());
        earth->ProcessWindowEvent(doubleClick);
        Click(earth, earth->GetId());
        HandlePendingEvents();
    });
    EXPECT_EQ(g_CurrentTopicId, map["Earth"]);
    EXPECT_EQ(PaneLabels(LinkPaneClasses), Items{"Planet"});
    EXPECT_EQ(g_HistoryTopicIds.at(g_HistoryPosition), map["Earth"]);
}

TEST_F(LinkPanesTest, NothingIsFilledDuringStartUpAndTheReportItemFollowsEveryTopic)
{
    const SolarMap map = BuildSolarMap();
    LogIn();
    MyFrame& frame = OpenMainWindow();
    wxMenu file;
    // The item belongs to a menu local to this test, so the frame's pointer is cleared again at
    // the end, before the menu is destroyed.
    frame.m_newReportItem = file.Append(IdCreateReport, "Create a report");

    frame.ShowTopic(map["Earth"]);
    // The report item is enabled only for a topic with a class, or for the class root itself.
    EXPECT_TRUE(frame.m_newReportItem->IsEnabled()) << "Earth has a class";
    frame.ShowTopic(map["Moon"]);
    EXPECT_FALSE(frame.m_newReportItem->IsEnabled()) << "the Moon has links but no class";
    frame.ShowTopic(NodeIdClassRoot);
    EXPECT_TRUE(frame.m_newReportItem->IsEnabled()) << "the class root";
    frame.ShowTopic(map["Lonely"]);
    EXPECT_FALSE(frame.m_newReportItem->IsEnabled()) << "no link at all: no class either";

    frame.ShowTopic(map["Sun"]);
    const std::vector<wxWindow*> before = Pane(LinkPaneLinks).m_items;
    const std::vector<std::string> labels = PaneLabels(LinkPaneLinks);
    // While g_StartingUp is set, ShowTopic leaves the Links pane's windows and labels from the Sun
    // untouched.
    g_StartingUp = true;
    frame.ShowTopic(map["Earth"]);
    EXPECT_EQ(Pane(LinkPaneLinks).m_items, before);
    EXPECT_EQ(PaneLabels(LinkPaneLinks), labels);
    // Resets the global so that later tests fill their panes.
    g_StartingUp = false;
    frame.m_newReportItem = nullptr;
}

// A topic with a thousand links: the Links pane holds windows for a
// screenful of them, which show other links as the pane scrolls.
class ManyLinksTest : public LinkPanesTest {
protected:
    // Far more links than a screen can show, so the pane must reuse its windows.
    static constexpr int Links = 1000;

    // A hub linked to Topic 0000 to Topic 0999 in the default role, and to
    // Zone A, B and C in a role of its own, whose group ends the Links pane.
    void BuildHub()
    {
        m_hub = Map().Topic("Hub");
        m_zone = Map().Topic("Zone");
        Map().ClassLink(NodeIdRoleClass, m_zone);
        auto link = [&](const std::string& name, int64_t role) {
            // Every linked topic is recorded by name, so a button's caption can be checked against
            // its node id.
            const int64_t topic = m_topics[name] = Map().Topic(name);
            Map().Assoc(NodeIdDefaultAssocType, {{m_hub, NodeIdDefaultRole}, {topic, role}});
        };
        // All the inserts below are made in one transaction and committed together.
        Map().Exec("START TRANSACTION");
        for (int i = 0; i < Links; ++i) {
            char name[16];
            // Zero-padded to four digits. "Topic 0999" is 10 characters, so it fits the 16-byte
            // buffer.
            std::snprintf(name, sizeof name, "Topic %04d", i);
            link(name, NodeIdDefaultRole);
        }
        for (const char* name : {"Zone A", "Zone B", "Zone C"})
            link(name, m_zone);
        Map().Exec("COMMIT");
    }

    // Everything the Links pane would show, top to bottom, as PaneContents
    // names it, with the links in the order of the topic's link chain.
    std::vector<std::string> AllRows()
    {
        // The thousand default-role links form one group, counted because it holds five or more.
        std::vector<std::string> rows{"[ Member (1000)]"};
        for (const TopicRecord* link = Frame().m_currentTopic.first_link; link;
             link = link->next_link) {
            // The first Zone link follows a "Topic" row, so a spacer and the Zone label are put in
            // front of it. Later Zone links follow a row that starts with "Zone" and open nothing.
            // Three links get no count.
            if (link->role_id == m_zone && rows.back().rfind("Zone", 0) != 0)
                rows.insert(rows.end(), {"---", "[ Zone]"});
            rows.push_back(link->name);
        }
        rows.push_back("<New>");
        return rows;
    }

    // The windows of the Links pane that are in view, top to bottom; each
    // lies below the one before.
    std::vector<wxWindow*> InView()
    {
        // An item is in view when any part of it lies within the client height. The overlap check
        // also proves that the reused windows are stacked top to bottom.
        const WindowBouton& pane = Pane(LinkPaneLinks);
        const int height = pane.GetClientSize().y;
        std::vector<wxWindow*> shown;
        for (wxWindow* item : pane.m_items) {
            const wxRect rect = item->GetRect();
            if (rect.GetBottom() < 0 || rect.GetTop() >= height)
                continue;
            if (!shown.empty()) {
                EXPECT_GT(rect.GetTop(), shown.back()->GetRect().GetBottom())
                    << Describe(item) << " overlaps " << Describe(shown.back());
            }
            shown.push_back(item);
        }
        return shown;
    }

    std::vector<std::string> Shown()
    {
        std::vector<std::string> shown;
        for (wxWindow* item : InView())
            shown.push_back(Describe(item));
        return shown;
    }

    // Where the rows in view start among all rows; none when they are no
    // run of consecutive rows.
    std::optional<size_t> StartOfShown()
    {
        const std::vector<std::string> all = AllRows();
        const std::vector<std::string> shown = Shown();
        // std::search finds the rows in view as one consecutive run of all the rows. An empty run
        // would match at the start, which is why the emptiness check comes first.
        const auto at = std::search(all.begin(), all.end(), shown.begin(), shown.end());
        if (shown.empty() || at == all.end())
            return std::nullopt;
        return static_cast<size_t>(at - all.begin());
    }

    void ScrollLinks(wxEventType type, int position = 0)
    {
        // The position argument matters only for the thumb events. The event is sent straight to
        // the Links pane, as its scrollbar would send it.
        wxScrollWinEvent scroll(type, position, wxVERTICAL);
        scroll.SetEventObject(&Pane(LinkPaneLinks));
        Pane(LinkPaneLinks).ProcessWindowEvent(scroll);
    }

    BoutonNode* ButtonInView(const std::string& caption)
    {
        // Yields null when no window in view has that caption.
        for (wxWindow* item : InView())
            if (Describe(item) == caption)
                return dynamic_cast<BoutonNode*>(item);
        return nullptr;
    }

    int64_t m_hub = 0;
    int64_t m_zone = 0;
    std::map<std::string, int64_t> m_topics;
};

TEST_F(ManyLinksTest, TheLinksPaneScrollsThroughEveryLinkOnAScreenfulOfWindows)
{
    BuildHub();
    LogIn();
    MyFrame& frame = OpenMainWindow();
    WithMessages({}, [&] { frame.ShowTopic(m_hub); });
    const WindowBouton& pane = Pane(LinkPaneLinks);
    const std::vector<std::string> all = AllRows();
    // 1 Member label + 1000 links + spacer + Zone label + 3 Zone links + New = 1007 rows.
    ASSERT_EQ(all.size(), Links + 7u);

    // 1000 topic links plus 3 Zone links give 1003 buttons, although far fewer windows exist.
    EXPECT_EQ(pane.m_buttonCount, Links + 3);
    std::vector<std::string> links(all.begin() + 1, all.begin() + 1 + Links);
    links.insert(links.end(), {"Zone A", "Zone B", "Zone C"});
    EXPECT_EQ(PaneLabels(LinkPaneLinks), links);
    EXPECT_LT(pane.m_items.size(), 40u) << "windows for a screenful, not for every link";
    EXPECT_EQ(pane.m_items.size(), pane.m_panel->GetChildren().size());
    EXPECT_GT(Shown().size(), 5u);
    EXPECT_EQ(StartOfShown(), 0u) << "the top";

    const struct {
        const char* what;
        wxEventType type;
        int position;  // in scroll units of 10 pixels
    } scrolls[] = {
        {"a line down", wxEVT_SCROLLWIN_LINEDOWN, 0},
        {"a page down", wxEVT_SCROLLWIN_PAGEDOWN, 0},
        {"the thumb dragged to the middle", wxEVT_SCROLLWIN_THUMBTRACK, 1700},
        {"the thumb dragged back a little", wxEVT_SCROLLWIN_THUMBTRACK, 1650},
        {"to the end", wxEVT_SCROLLWIN_BOTTOM, 0},
    };
    size_t start = 0;
    int top = InView().front()->GetPosition().y;
    for (const auto& scroll : scrolls) {
        ScrollLinks(scroll.type, scroll.position);
        const std::optional<size_t> now = StartOfShown();
        ASSERT_TRUE(now) << scroll.what;
        const int nowTop = InView().front()->GetPosition().y;
        // A line down may only shift pixels within the same rows, so either the first row or its
        // position must change.
        EXPECT_TRUE(*now != start || nowTop != top) << scroll.what << ": nothing moved";
        start = *now;
        top = nowTop;
        EXPECT_LT(pane.m_items.size(), 40u) << scroll.what;
        EXPECT_EQ(pane.m_items.size(), pane.m_panel->GetChildren().size()) << scroll.what;
    }
    const std::vector<std::string> end = Shown();
    EXPECT_EQ(end.back(), "<New>");
    // The shown run starting at start reaches the very last row of all.
    EXPECT_EQ(start + end.size(), all.size()) << "the last rows";

    // A click on a link scrolled to shows its own topic; showing the hub
    // again starts at the top.
    BoutonNode* last = ButtonInView(all[Links]);
    ASSERT_NE(last, nullptr);
    WithMessages({}, [&] {
        Click(last, last->GetId());
        HandlePendingEvents();
    });
    EXPECT_EQ(g_CurrentTopicId, m_topics.at(all[Links]));
    EXPECT_EQ(frame.m_currentTopic.name, all[Links]);
    WithMessages({}, [&] { frame.ShowTopic(m_hub); });
    EXPECT_EQ(StartOfShown(), 0u);
}

TEST_F(ManyLinksTest, TheMenuOfALinkScrolledToActsOnItsOwnLink)
{
    BuildHub();
    LogIn();
    MyFrame& frame = OpenMainWindow();
    CountRefreshes();
    WithMessages({}, [&] { frame.ShowTopic(m_hub); });
    // The current topic is set to the hub, so the deletion below acts on the hub's links.
    g_CurrentTopicId = m_hub;
    ScrollLinks(wxEVT_SCROLLWIN_THUMBTRACK, 1200);
    const std::vector<wxWindow*> shown = InView();
    ASSERT_GT(shown.size(), 3u);
    // A window from the middle of the view shows a link reached only by scrolling, not one of the
    // first screenful.
    auto* button = dynamic_cast<BoutonNode*>(shown[shown.size() / 2]);
    ASSERT_NE(button, nullptr);
    const std::string name = button->GetLabelText().utf8_string();
    const int64_t topic = m_topics.at(name);
    EXPECT_EQ(button->m_nodeId, topic);
    EXPECT_EQ(button->GetToolTipText(), "Assoc type :  Related");
    EXPECT_EQ(button->BuildContextMenu()->GetTitle(), name);

    wxCommandEvent command(wxEVT_MENU, IdLinkDeleteAssociation);
    // The deletion must ask exactly this question, under this title, before it removes the
    // association.
    WithMessages({{"Really delete this association ?", "Association Deletion"}},
                 [&] { button->GetEventHandler()->ProcessEvent(command); });
    HandlePendingEvents();
    EXPECT_TRUE(LinksBetween(m_hub, topic).empty()) << name;
    // The hub had 1003 associations, and one was deleted.
    EXPECT_EQ(Map().Value("SELECT COUNT(*) FROM assoc_member WHERE member_id = " +
                    std::to_string(m_hub)),
              Links + 2);
    const std::vector<std::string> labels = PaneLabels(LinkPaneLinks);
    EXPECT_EQ(labels.size(), Links + 2u);
    EXPECT_EQ(std::find(labels.begin(), labels.end(), name), labels.end());
}

TEST_F(ManyLinksTest, TheFocusedLinkKeepsItsWindowWhileThePaneScrolls)
{
    BuildHub();
    LogIn();
    MyFrame& frame = OpenMainWindow();
    WithMessages({}, [&] { frame.ShowTopic(m_hub); });
    BoutonNode* first = PaneButton(LinkPaneLinks, "Topic 0000");
    ASSERT_NE(first, nullptr);
    first->SetFocus();
    // Yielding lets the focus events run before the focus is checked.
    wxTheApp->Yield(true);
    ASSERT_EQ(wxWindow::FindFocus(), first);

    ScrollLinks(wxEVT_SCROLLWIN_BOTTOM);
    const std::vector<wxWindow*>& items = Pane(LinkPaneLinks).m_items;
    // After scrolling to the bottom, the focused button keeps its window and its own link even
    // though its row is out of view.
    EXPECT_NE(std::find(items.begin(), items.end(), first), items.end());
    EXPECT_EQ(first->GetLabelText(), "Topic 0000");
    EXPECT_EQ(first->m_nodeId, m_topics.at("Topic 0000"));
    EXPECT_EQ(wxWindow::FindFocus(), first);
    EXPECT_EQ(Shown().back(), "<New>");

    // The focus moving to a row out of view brings that row into view.
    ScrollLinks(wxEVT_SCROLLWIN_TOP);
    const std::vector<wxWindow*> shown = InView();
    // After scrolling back to the top, the last window holds a row below the view.
    wxWindow* below = items.at(items.size() - 1);
    ASSERT_EQ(std::find(shown.begin(), shown.end(), below), shown.end())
        << Describe(below) << " lies beyond the view";
    const std::string caption = Describe(below);
    below->SetFocus();
    wxTheApp->Yield(true);
    EXPECT_EQ(wxWindow::FindFocus(), below);
    EXPECT_EQ(Describe(below), caption);
    const std::vector<wxWindow*> now = InView();
    // Taking the focus scrolls that row into view, and its caption stays the same.
    EXPECT_NE(std::find(now.begin(), now.end(), below), now.end());
}

// Pictures of the main window with filled panes, in colours of the
// connection's own. The screen shows a window's first paint only, so each
// picture is taken in a test of its own.
class LinkPanesPictureTest : public LinkPanesTest {
protected:
    void UseConnectionColours()
    {
        g_DefaultCharHeight = 17;
        // The per-connection colour tables are read at index g_ConnectionIndex, so each table gets
        // one entry.
        g_ConnectionIndex = 0;
        SetDefaultConnectionColours(255);
        g_ConnectionCustomColors = {true};
        g_ConnectionColorBitmap = {false};
        g_ClassesColorRed = {220}, g_ClassesColorGreen = {235}, g_ClassesColorBlue = {255};
        g_InstancesColorRed = {225}, g_InstancesColorGreen = {250}, g_InstancesColorBlue = {225};
        g_AssociationsColorRed = {255}, g_AssociationsColorGreen = {245},
        g_AssociationsColorBlue = {220};
        g_HeaderColorRed = {240}, g_HeaderColorGreen = {240}, g_HeaderColorBlue = {250};
        // 0x1b4 (436) is out of a byte's range. The label keeps its low byte, 0xb4 = 180, the red
        // of "rgb(180, 200, 230)" below.
        g_LabelsColorRed = {0x1b4}, g_LabelsColorGreen = {200}, g_LabelsColorBlue = {230};
    }
};

TEST_F(LinkPanesPictureTest, AnInstanceInSeveralRoles)
{
    const SolarMap map = BuildSolarMap();
    UseConnectionColours();
    LogIn();
    MyFrame& frame = OpenMainWindow();
    frame.ShowTopic(map["Earth"]);
    auto* label = dynamic_cast<TopicLabel*>(Pane(LinkPaneLinks).m_items.at(0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetBackgroundColour(), wxColour(0xb4, 200, 230)) << "the low byte of each";
    EXPECT_TRUE(SaveScreenshot(m_frame, "link_panes_earth"));
}

TEST_F(LinkPanesPictureTest, AClassWithCountedInstances)
{
    const SolarMap map = BuildSolarMap();
    UseConnectionColours();
    // LogIn(true) opens a multi-user connection, as the access-rights test in main_frame_test.cpp
    // uses it.
    LogIn(true);
    MyFrame& frame = OpenMainWindow();
    frame.ShowTopic(map["Planet"]);
    const wxImage picture = Screenshot(m_frame, "link_panes_planet");
    ASSERT_TRUE(picture.IsOk());

    // Below its last button each pane shows the connection's colour of its
    // family; the group label, the labels' colour.
    const std::pair<int, const char*> panes[] = {
        {LinkPaneClasses, "rgb(220, 235, 255)"},
        {LinkPaneInstances, "rgb(225, 250, 225)"},
        {LinkPaneLinks, "rgb(255, 245, 220)"},
    };
    for (const auto& [kind, colour] : panes) {
        const wxRect pane = RectInPicture(&Pane(kind), m_frame);
        const wxRect last = RectInPicture(Pane(kind).m_items.back(), m_frame);
        // At least 8 pixels must be free below the last item, so the sample taken 4 pixels above
        // the pane's bottom hits the background.
        ASSERT_LT(last.GetBottom() + 8, pane.GetBottom()) << "pane " << kind;
        EXPECT_EQ(ColourAt(picture, {pane.GetLeft() + pane.GetWidth() / 2, pane.GetBottom() - 4}),
                  colour)
            << "pane " << kind;
    }
    auto* label = dynamic_cast<TopicLabel*>(Pane(LinkPaneInstances).m_items.at(0));
    ASSERT_NE(label, nullptr);
    const wxRect shown = RectInPicture(label, m_frame);
    EXPECT_EQ(ColourAt(picture, {shown.GetLeft() + 3, shown.GetTop() + shown.GetHeight() / 2}),
              "rgb(180, 200, 230)");
}

}  // namespace
}  // namespace testsupport
