// The scope editor as a real modal window on a real repository: what each
// editor shows on opening, the arrows, activation and drags between its
// lists, what OK stores and Cancel leaves alone, who may change anything,
// and the openers of the main window, the association window and the
// documents list.
#include <wx/app.h>
#include <wx/log.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "admin/new_topic_dialog.h"
#include "admin/scope_editor.h"
#include "browse/association_window.h"
#include "browse/command_ids.h"
#include "browse/main_frame.h"
#include "dialog_testing.h"
#include "documents/document_actions.h"
#include "main_window_fixture.h"
#include "shell/globals.h"
#include "shell/plugin_binding.h"
#include "shell/timestamp.h"

namespace testsupport {
namespace {

using Names = std::vector<std::string>;
using Ids = std::vector<int64_t>;

// The names column of the list's rows, top to bottom.
Names RowNames(const ListScopes& list) { return list.Rows().names; }

// GetNextItem from -1 starts at row 0, so the rows come back in increasing order.
std::vector<long> SelectedRows(const ListScopes& list)
{
    std::vector<long> rows;
    for (long row = list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = list.GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(row);
    return rows;
}

// Leaves exactly those rows selected.
void SelectOnly(ListScopes& list, const std::vector<long>& rows)
{
    // Clearing every row first means an empty vector leaves nothing selected.
    for (long row = 0; row < list.GetItemCount(); ++row)
        list.SetItemState(row, 0, wxLIST_STATE_SELECTED);
    for (long row : rows)
        list.SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

// Builds the event a double-click or Enter sends and runs it through the list's own handlers at
// once, as the toolkit would.
void Activate(ListScopes& list, long row)
{
    wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, list.GetId());
    event.SetEventObject(&list);
    event.SetIndex(row);
    list.ProcessWindowEvent(event);
}

// The list's begin-drag handler runs the drag through whatever runner SetScopeDragRunner
// installed.
void BeginDrag(ListScopes& list, long row)
{
    wxListEvent event(wxEVT_LIST_BEGIN_DRAG, list.GetId());
    event.SetEventObject(&list);
    event.SetIndex(row);
    list.ProcessWindowEvent(event);
}

std::string PayloadOf(const DragDropScope& data)
{
    // Sized from the data object itself; the string holds the raw bytes, zero bytes included.
    std::string payload(data.GetDataSize(), '\0');
    data.GetDataHere(payload.data());
    return payload;
}

// A list's drop target whose toolkit delivers the given bytes, as a drop
// of a real drag would.
class DeliveringScopeTarget : public DropScopeTarget_Scopedit {
public:
    DeliveringScopeTarget(ListScopes* list, std::string payload)
        : DropScopeTarget_Scopedit(list), m_payload(std::move(payload))
    {
    }
    bool GetData() override
    {
        // Reports whatever SetData returns for these bytes in the scope format.
        return GetDataObject()->SetData(ScopeDataFormat(), m_payload.size(), m_payload.data());
    }

private:
    std::string m_payload;
};

// Keeps only error-level messages, so a test can compare them with the texts the drop code should
// log; other levels are dropped.
class RecordingLog : public wxLog {
public:
    std::vector<wxString> errors;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override
    {
        if (level == wxLOG_Error)
            errors.push_back(message);
    }
};

// The focused window once the display has handed the focus to the editor,
// a little after it appeared.
wxWindow* AwaitFocus(ScopeditWindow& editor)
{
    // Focus reaches the editor from the window system some time after it is shown, so this polls
    // up to 200 times at 10 ms, yielding between tries so pending events run, and finally returns
    // whatever has the focus.
    editor.Raise();
    for (int i = 0; i < 200; ++i) {
        wxWindow* focused = wxWindow::FindFocus();
        if (focused && wxGetTopLevelParent(focused) == &editor)
            return focused;
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
    return wxWindow::FindFocus();
}

ScopeditWindow* OpenEditor()
{
    // The scope editor now in a modal loop, or nullptr when none is.
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* editor = dynamic_cast<ScopeditWindow*>(window))
            if (editor->IsModal())
                return editor;
    return nullptr;
}

// Runs open, which opens an editor and returns once it has ended, with the
// actions inside the editor's modal loop; an editor they leave open is
// ended with StillOpen.
void WithEditor(const std::function<void()>& open,
                const std::function<void(ScopeditWindow&)>& actions)
{
    bool ran = false;
    // CallAfter queues the actions; they run once open() has started the editor's modal loop and
    // events are processed there.
    wxTheApp->CallAfter([&] {
        ran = true;
        // Finds the editor by searching the top-level windows, as open() gives no handle to it.
        ScopeditWindow* editor = OpenEditor();
        if (!editor) {
            ADD_FAILURE() << "no scope editor is open";
            return;
        }
        actions(*editor);
        // Ends an editor the actions left running, so open() returns instead of blocking the test.
        if (editor->IsModal())
            editor->EndModal(StillOpen);
    });
    const ShownForReal editorShown(IsA<ScopeditWindow>);
    open();
    // If the queued call never ran, open() returned without entering a modal loop.
    EXPECT_TRUE(ran) << "the editor never ran its modal loop";
}

// The new-topic and import editors as their openers run them: preset from
// the opener's lists (the new topic's by ids alone), OK's set written back.
void RunNewTopicEditor(wxWindow* parent, const wxPoint& pos, int64_t owner, int64_t group,
                       const char* rights, std::vector<std::string>* names,
                       std::vector<int64_t>* ids)
{
    // Built on the stack: ShowModal blocks, and the editor is gone when this returns.
    ScopeditNewTopic editor(parent, "Select New Topic's Scope", pos, wxSize(420, 350), owner,
                            group, rights);
    // Only the ids are preset, so the editor must find the names itself.
    editor.Preset(ScopeChoice{*ids, {}});
    editor.ShowModal();
    // Choice() is empty after a cancel, so the caller's ids and names keep their values.
    if (editor.Choice()) {
        *ids = editor.Choice()->ids;
        *names = editor.Choice()->names;
    }
}

void RunImportEditor(wxWindow* parent, const wxPoint& pos, std::vector<int64_t>* ids,
                     std::vector<std::string>* names)
{
    ScopeditImport editor(parent, "Scopes to assign to the imported Topic Map", pos,
                          wxSize(420, 350));
    // The import opener presets both ids and names, so it can list a scope the cache does not
    // know.
    editor.Preset(ScopeChoice{*ids, *names});
    editor.ShowModal();
    if (editor.Choice()) {
        *ids = editor.Choice()->ids;
        *names = editor.Choice()->names;
    }
}

class ScopeEditorTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        // Clears a runner lambda that captures a finished test's locals, so no later drag can call
        // it.
        SetScopeDragRunner(nullptr);
        MainWindowTest::TearDown();
    }

    // Five scopes beside the built-in Metadata, in the cache's (name)
    // order Autumn, Metadata, Spring, Summer, Winter, Zenith; Zenith's id
    // needs more than 32 bits.
    struct Scopes {
        // Declared in the cache's name order, the order the available list shows.
        int64_t autumn, metadata, spring, summer, winter, zenith;
    };
    Scopes BuildScopes()
    {
        Scopes s{};
        s.winter = Scope("Winter");
        s.summer = Scope("Summer");
        s.autumn = Scope("Autumn");
        s.spring = Scope("Spring");
        // Raises the next id to 2^33 = 8589934592, so Zenith's id cannot fit in 32 bits and any
        // narrowing in a list or a drag payload would show.
        Map().Exec("alter table node auto_increment = " + std::to_string(int64_t{1} << 33));
        s.zenith = Scope("Zenith");
        // Metadata comes with the repository, so its id is looked up by name.
        s.metadata = Map().Value("select node_id from node where name = 'Metadata'");
        return s;
    }
    int64_t Scope(const std::string& name)
    {
        const int64_t id = Map().Topic(name);
        // Linking a topic under the scope class is what makes it a scope.
        Map().ClassLink(NodeIdScopeClass, id);
        return id;
    }

    // One object of each kind: the topic Hub, its association with Moon
    // and its document Report.txt.
    struct Objects {
        int64_t hub, moon, assoc, doc;
    };
    Objects BuildObjects()
    {
        Objects o{};
        o.hub = Map().Topic("Hub");
        o.moon = Map().Topic("Moon");
        // Hub and Moon are members in the default role; the document is linked to Hub so each
        // opener has its own object.
        o.assoc = Map().Assoc(NodeIdDefaultAssocType,
                              {{o.hub, NodeIdDefaultRole}, {o.moon, NodeIdDefaultRole}});
        o.doc = Map().Document("Report.txt");
        Map().LinkDoc(o.hub, o.doc);
        return o;
    }

    Ids StoredScopes(const std::string& table, const std::string& key, int64_t id)
    {
        Ids ids;
        // Ordered by scope_id, so results compare with Sorted(...).
        for (const auto& row : Select("SELECT scope_id FROM " + table + " WHERE " + key + " = " +
                                      std::to_string(id) + " ORDER BY scope_id"))
            ids.push_back(std::stoll(row.at(0)));
        return ids;
    }
    Ids TopicScopes(int64_t topic) { return StoredScopes("node_scope", "node_id", topic); }
    Ids AssocScopes(int64_t assoc) { return StoredScopes("assoc_scope", "assoc_id", assoc); }
    Ids DocScopes(int64_t doc) { return StoredScopes("doc_scope", "doc_id", doc); }

    static Ids Sorted(Ids ids)
    {
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // A documents-list row of that document, as the list passes it.
    static DocumentRecord DocumentRow(int64_t id, int64_t owner, int64_t group,
                                      const std::string& rights)
    {
        DocumentRecord row;
        row.id = id;
        row.user_id = owner;
        row.group_id = group;
        // Copies at most three characters; a longer string is cut short.
        std::copy_n(rights.begin(), std::min<size_t>(rights.size(), 3), row.rights);
        return row;
    }

    void ShowOnFrame(int64_t topic)
    {
        // Both the frame's record and the global current topic are set, since the openers read the
        // current topic from them.
        Frame().ShowTopic(topic);
        g_CurrentTopicId = topic;
    }

    static void SetScopeEditorLayout(int x, int y, int width, int height)
    {
        // Grows the layout table until the scope editor's index exists, then stores the place and
        // size the openers use.
        if (g_WindowLayouts.size() <= static_cast<size_t>(LayoutScopeEditor))
            g_WindowLayouts.resize(LayoutScopeEditor + 1);
        g_WindowLayouts[LayoutScopeEditor] = WindowLayout{x, y, width, height, 0};
    }
};

// Each opener's editor: title, place, the two lists, the row selected and
// the list with the focus; moves followed by Cancel store nothing and leave
// the opener's lists alone.
TEST_F(ScopeEditorTest, EachEditorShowsItsObjectsScopesAndCancelKeepsThem)
{
    const Scopes s = BuildScopes();
    const auto [hub, moon, assoc, doc] = BuildObjects();
    // Hub holds Summer, the association Summer and Winter, and the document all six scopes, so the
    // document's available list is empty.
    Map().TopicScope(hub, s.summer);
    Map().AssocScope(assoc, s.summer);
    Map().AssocScope(assoc, s.winter);
    for (int64_t scope : {s.autumn, s.metadata, s.spring, s.summer, s.winter, s.zenith})
        Map().DocScope(doc, scope);
    LogIn();
    MyFrame& frame = OpenMainWindow();
    ShowOnFrame(hub);
    // The association, document and new-topic editors appear at this stored place; the topic
    // editor is expected elsewhere.
    SetScopeEditorLayout(100, 80, 300, 200);

    Ids newTopicIds{0};  // the "any scope" filter, as the new-topic dialog presets it
    Names newTopicNames{"kept"};
    Ids importIds{s.spring};
    Names importNames{"Spring"};
    // Kept so the association window opened by its case is destroyed at the end.
    AssociationWindow* assocWindow = nullptr;

    struct Case {
        const char* what;
        std::function<void()> open;
        wxString title;
        wxPoint position;
        Names available, assigned;
    };
    const Names all{"Autumn", "Metadata", "Spring", "Summer", "Winter", "Zenith"};
    const std::vector<Case> cases = {
        {"topic",
         [&] { Click(&frame, IdEditScope); },
         "Modify Topic's Scope",
         wxPoint(250, 180),
         {"Autumn", "Metadata", "Spring", "Winter", "Zenith"},
         {"Summer"}},
        {"association",
         [&] {
             // Opens the association window on Moon's side; the loop keeps the last
             // AssociationWindow found among the top-level windows.
             OpenAssociationWindow(moon, assoc);
             for (wxWindow* window : wxTopLevelWindows)
                 if (auto* found = dynamic_cast<AssociationWindow*>(window))
                     assocWindow = found;
             ASSERT_NE(assocWindow, nullptr);
             wxCommandEvent click(wxEVT_BUTTON);
             // Calls the type panel's handler directly with a plain button event, as a click on
             // its scope button would.
             assocWindow->m_typePanel->OnEditScope(click);
         },
         "Modify Association's Scope",
         wxPoint(100, 80),
         {"Autumn", "Metadata", "Spring", "Zenith"},
         {"Summer", "Winter"}},
        {"document",
         [&] { OpenDocumentScopeEditor(&frame, DocumentRow(doc, 1, 1, "wr-")); },
         "Modify Occurrence's Scope",
         wxPoint(100, 80),
         {},
         all},
        {"new topic",
         [&] {
             // The new-topic dialog's opener asks ScopeEditorPosition for the place, expected to
             // be the stored (100, 80).
             RunNewTopicEditor(&frame, ScopeEditorPosition(false), 1, 1, "wr-", &newTopicNames,
                               &newTopicIds);
         },
         "Select New Topic's Scope",
         wxPoint(100, 80),
         all,
         {}},
        {"import",
         [&] {
             RunImportEditor(&frame, wxPoint(30, 40), &importIds, &importNames);
         },
         "Scopes to assign to the imported Topic Map",
         wxPoint(30, 40),
         {"Autumn", "Metadata", "Summer", "Winter", "Zenith"},
         {"Spring"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WithEditor(c.open, [&](ScopeditWindow& editor) {
            EXPECT_EQ(editor.GetTitle(), c.title);

            EXPECT_EQ(editor.GetSize(), wxSize(420, 350));
            EXPECT_EQ(editor.GetParent(), &frame);
            EXPECT_TRUE(editor.MayModify());
            EXPECT_EQ(RowNames(*editor.m_availableList), c.available);
            EXPECT_EQ(RowNames(*editor.m_assignedList), c.assigned);
            // Selection and focus start in the available list unless it is empty, as for the
            // document, whose scopes are all assigned.
            ListScopes* first =
                c.available.empty() ? editor.m_assignedList : editor.m_availableList;
            EXPECT_EQ(SelectedRows(*first), std::vector<long>{0});
            EXPECT_EQ(AwaitFocus(editor), first);
            // The window system may place the editor after it is shown, so this polls up to 100
            // times at 10 ms before checking the position.
            for (int i = 0; i < 100 && editor.GetPosition() != c.position; ++i) {
                wxTheApp->Yield(true);
                wxMilliSleep(10);
            }
            EXPECT_EQ(editor.GetPosition(), c.position) << "the opener's place, once shown";
            // Everything across one way, then the first row back, then Cancel.
            SelectOnly(*editor.m_availableList, {});
            // Selects every available row, so one click assigns them all.
            for (long row = 0; row < editor.m_availableList->GetItemCount(); ++row)
                editor.m_availableList->SetItemState(row, wxLIST_STATE_SELECTED,
                                                     wxLIST_STATE_SELECTED);
            Click(&editor, ScopeAssignId);
            // All six scopes are assigned now, whatever the case started with.
            EXPECT_EQ(RowNames(*editor.m_assignedList).size(), all.size());
            SelectOnly(*editor.m_assignedList, {0});
            Click(&editor, ScopeRemoveId);
            // The single row sent back is the only row available.
            EXPECT_EQ(RowNames(*editor.m_availableList).size(), 1u);
            // Cancel must store none of the moves above.
            Click(&editor, wxID_CANCEL);
            EXPECT_FALSE(editor.IsModal());
            EXPECT_EQ(editor.GetReturnCode(), wxID_CANCEL);
        });
    }
    // After five cancels every object keeps its stored scopes and every opener's lists keep their
    // presets.
    EXPECT_EQ(TopicScopes(hub), Ids{s.summer});
    EXPECT_EQ(frame.m_currentTopic.scope_ids, Ids{s.summer});
    EXPECT_EQ(AssocScopes(assoc), Sorted({s.summer, s.winter}));
    EXPECT_EQ(DocScopes(doc),
              Sorted({s.autumn, s.metadata, s.spring, s.summer, s.winter, s.zenith}));
    EXPECT_EQ(newTopicIds, Ids{0});
    EXPECT_EQ(newTopicNames, Names{"kept"});
    EXPECT_EQ(importIds, Ids{s.spring});
    EXPECT_EQ(importNames, Names{"Spring"});
    if (assocWindow)
        assocWindow->Destroy();
    // Lets the pending destruction of the association window run before the fixture tears down.
    HandlePendingEvents();
}

// The arrows and activation move the selected rows and leave a row selected
// where the user goes on; one Escape, or Escape typed in a list, closes the
// editor and stores nothing.
TEST_F(ScopeEditorTest, ArrowsAndActivationMoveTheSelectedRows)
{
    const Scopes s = BuildScopes();
    LogIn();
    MyFrame& frame = OpenMainWindow();
    Ids ids{s.summer};
    Names names{"Summer"};
    auto open = [&] {
        // Each editor this opener runs starts from ids and names, which OK below updates.
        RunNewTopicEditor(&frame, wxDefaultPosition, 1, 1, "wr-", &names, &ids);
    };
    WithEditor(open, [&](ScopeditWindow& editor) {
        ListScopes& available = *editor.m_availableList;
        ListScopes& assigned = *editor.m_assignedList;
        // Summer is preset, so the five other scopes are available in cache order.
        ASSERT_EQ(RowNames(available),
                  (Names{"Autumn", "Metadata", "Spring", "Winter", "Zenith"}));
        EXPECT_EQ(AwaitFocus(editor), &available);

        // With nothing selected the arrow moves nothing, and the list keeps row 0 selected and the
        // focus.
        SelectOnly(available, {});
        Click(&editor, ScopeAssignId);
        EXPECT_EQ(RowNames(available).size(), 5u) << "nothing selected, nothing moved";
        EXPECT_EQ(SelectedRows(available), std::vector<long>{0});
        EXPECT_EQ(wxWindow::FindFocus(), &available);

        SelectOnly(available, {2});
        // Spring, row 2, is appended to the assigned list; the row below it, Winter, takes index 2
        // and is selected.
        Click(&editor, ScopeAssignId);
        EXPECT_EQ(RowNames(available), (Names{"Autumn", "Metadata", "Winter", "Zenith"}));
        EXPECT_EQ(RowNames(assigned), (Names{"Summer", "Spring"}));
        EXPECT_EQ(SelectedRows(available), std::vector<long>{2}) << "the row below moves up";

        SelectOnly(available, {3});
        // Zenith was the last row, so the selection falls on the new last row, 2.
        Click(&editor, ScopeAssignId);
        EXPECT_EQ(RowNames(available), (Names{"Autumn", "Metadata", "Winter"}));
        EXPECT_EQ(SelectedRows(available), std::vector<long>{2}) << "the bottom row left";

        SelectOnly(available, {0, 1, 2});
        // Moving every row empties the available list; the first assigned row is selected and the
        // focus moves there.
        Click(&editor, ScopeAssignId);
        EXPECT_EQ(available.GetItemCount(), 0);
        EXPECT_EQ(RowNames(assigned),
                  (Names{"Summer", "Spring", "Zenith", "Autumn", "Metadata", "Winter"}));
        EXPECT_EQ(SelectedRows(assigned), std::vector<long>{0});
        EXPECT_EQ(wxWindow::FindFocus(), &assigned) << "the emptied list hands the focus over";

        SelectOnly(assigned, {1, 3});
        // Activating row 3 moves every selected row, Spring and Autumn, not only the one
        // activated; Metadata, which was below Autumn, takes index 2 and is selected.
        Activate(assigned, 3);
        EXPECT_EQ(RowNames(assigned), (Names{"Summer", "Zenith", "Metadata", "Winter"}));
        EXPECT_EQ(RowNames(available), (Names{"Spring", "Autumn"}));
        EXPECT_EQ(SelectedRows(assigned), std::vector<long>{2});
        SelectOnly(available, {1});
        // Autumn goes back to the assigned list, leaving Spring alone in the available one.
        Activate(available, 1);
        EXPECT_EQ(RowNames(available), Names{"Spring"});

        Click(&editor, ScopeOkId);
        EXPECT_FALSE(editor.IsModal());
        // OK ends the editor with 0, as in the new-topic dialog.
        EXPECT_EQ(editor.GetReturnCode(), 0);
    });
    // OK hands back the assigned list's order, not a sorted one.
    const Ids chosen{s.summer, s.zenith, s.metadata, s.winter, s.autumn};
    EXPECT_EQ(ids, chosen);
    EXPECT_EQ(names, (Names{"Summer", "Zenith", "Metadata", "Winter", "Autumn"}));

    WithEditor(open, [&](ScopeditWindow& editor) {
        SelectOnly(*editor.m_availableList, {0});
        Activate(*editor.m_availableList, 0);
        // Escape pressed in the assigned list ends the editor with wxID_CANCEL and drops the
        // activation above.
        PressKey(editor.m_assignedList, WXK_ESCAPE);
        EXPECT_FALSE(editor.IsModal());
        EXPECT_EQ(editor.GetReturnCode(), wxID_CANCEL);
    });
    EXPECT_EQ(ids, chosen) << "Escape stores nothing";
    WithEditor(open, [&](ScopeditWindow& editor) {
        // A raw char event sent straight to the list takes another path than PressKey and must
        // also close the editor.
        wxKeyEvent key(wxEVT_CHAR);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(editor.m_assignedList);
        editor.m_assignedList->ProcessWindowEvent(key);
        EXPECT_FALSE(editor.IsModal());
        EXPECT_EQ(editor.GetReturnCode(), wxID_CANCEL);
    });
    EXPECT_EQ(ids, chosen) << "Escape stores nothing";
}

// A drag moves the dragged row to the other list, with its whole id; a drop
// on the list the drag began in, and data that is not a scope of this
// process, change nothing.
TEST_F(ScopeEditorTest, ADragMovesOneRowAndOnlyToTheOtherList)
{
    const Scopes s = BuildScopes();
    LogIn();
    MyFrame& frame = OpenMainWindow();
    // A scope preset twice gives two assigned rows.
    Ids ids{s.summer, s.summer};  // a scope held twice: two rows
    Names names;
    ListScopes* dropOn = nullptr;
    std::vector<wxDragResult> results;
    // Replaces the real drag loop: each drag's payload is delivered to whichever list dropOn
    // names, and each drop's result is recorded.
    SetScopeDragRunner([&](ListScopes*, DragDropScope& data) {
        DeliveringScopeTarget target(dropOn, PayloadOf(data));
        results.push_back(target.OnData(4, 4, wxDragMove));
        return results.back();
    });
    RecordingLog log;
    // Errors logged during the editor are captured and compared afterwards; the previous target is
    // restored at the end.
    wxLog* previous = wxLog::SetActiveTarget(&log);
    WithEditor(
        [&] {
            RunNewTopicEditor(&frame, wxDefaultPosition, 1, 1, "wr-", &names, &ids);
        },
        [&](ScopeditWindow& editor) {
            ListScopes& available = *editor.m_availableList;
            ListScopes& assigned = *editor.m_assignedList;
            dropOn = &assigned;
            // Zenith, row 4, goes across with its full id above 32 bits.
            BeginDrag(available, 4);  // Zenith
            EXPECT_EQ(RowNames(available), (Names{"Autumn", "Metadata", "Spring", "Winter"}));
            EXPECT_EQ(assigned.Rows().ids, (Ids{s.summer, s.summer, s.zenith}));

            dropOn = &available;
            // A drop on the list the drag began in gives wxDragNone and moves nothing.
            BeginDrag(available, 1);
            EXPECT_EQ(RowNames(available), (Names{"Autumn", "Metadata", "Spring", "Winter"}))
                << "a drop on its own list is refused";
            dropOn = &assigned;
            BeginDrag(assigned, 2);
            EXPECT_EQ(RowNames(assigned), (Names{"Summer", "Summer", "Zenith"}));

            dropOn = &available;
            // Of the two Summer rows only the dragged one leaves and is appended to the available
            // list.
            BeginDrag(assigned, 0);
            EXPECT_EQ(RowNames(assigned), (Names{"Summer", "Zenith"}))
                << "only the dragged row leaves";
            EXPECT_EQ(RowNames(available),
                      (Names{"Autumn", "Metadata", "Spring", "Winter", "Summer"}));

            // A genuine payload for Autumn, used to build three that must be refused: one byte
            // changed, cut to 12 bytes, and empty.
            const std::string payload = PayloadOf(DragDropScope(TopicRef{s.autumn, "Autumn"}));
            std::string foreign = payload;
            foreign[2] = static_cast<char>(foreign[2] + 1);
            for (const std::string& bytes : {foreign, payload.substr(0, 12), std::string()}) {
                DeliveringScopeTarget target(&assigned, bytes);
                // Each is refused, and each logs the error once; these direct calls do not add to
                // results.
                EXPECT_EQ(target.OnData(1, 1, wxDragMove), wxDragNone);
            }
            EXPECT_EQ(RowNames(assigned), (Names{"Summer", "Zenith"}));
            Click(&editor, ScopeOkId);
        });
    wxLog::SetActiveTarget(previous);
    // Only the four drags through the runner are recorded.
    EXPECT_EQ(results,
              (std::vector<wxDragResult>{wxDragMove, wxDragNone, wxDragNone, wxDragMove}));
    EXPECT_EQ(log.errors, std::vector<wxString>(3, "Failed to get drag and drop data"));
    // OK writes the rows left assigned, one Summer and Zenith.
    EXPECT_EQ(ids, (Ids{s.summer, s.zenith}));
    EXPECT_EQ(names, (Names{"Summer", "Zenith"}));
}

// What OK stores for each editor: the assigned rows, the object's scopes
// that the cache does not know yet, never scope 0; an empty list empties
// the set. The topic's record and its note follow the topic.
TEST_F(ScopeEditorTest, OkStoresTheAssignedScopes)
{
    const Scopes s = BuildScopes();
    const auto [hub, moon, assoc, doc] = BuildObjects();
    Map().TopicScope(hub, s.summer);
    Map().AssocScope(assoc, s.summer);
    Map().AssocScope(assoc, s.winter);
    Map().DocScope(doc, s.spring);
    LogIn();
    // Made after the cache was filled, as by another user of the repository.
    const int64_t late = Scope("Late");
    Map().TopicScope(hub, late);
    Map().DocScope(doc, late);
    // A note saved on Hub is a document whose scopes must follow its topic's.
    const int64_t note =
        store::SaveNote(1, 1, hub, {s.summer}, "<p>rich</p>", "plain", false, MakeTimestamp);
    ASSERT_GT(note, 0);
    MyFrame& frame = OpenMainWindow();
    ShowOnFrame(hub);
    // The frame's record reads the stored scopes, Late included.
    ASSERT_EQ(Sorted(frame.m_currentTopic.scope_ids), Sorted({s.summer, late}));

    // Scope 0 in the preset must be dropped from what OK hands back.
    Ids newTopicIds{0, s.winter};
    Names newTopicNames;
    Ids importIds{s.spring, late};
    Names importNames{"Spring", "Late"};
    // Builds the actions for one editor: assign the given available rows, then send the given
    // assigned rows back if any, then OK.
    auto moveAcross = [](const std::vector<long>& availableRows,
                         const std::vector<long>& assignedRows) {
        return [=](ScopeditWindow& editor) {
            SelectOnly(*editor.m_availableList, availableRows);
            Click(&editor, ScopeAssignId);
            if (!assignedRows.empty()) {
                SelectOnly(*editor.m_assignedList, assignedRows);
                Click(&editor, ScopeRemoveId);
            }
            Click(&editor, ScopeOkId);
            EXPECT_EQ(editor.GetReturnCode(), 0);
        };
    };
    // Available of the topic: Autumn, Metadata, Spring, Winter, Zenith;
    // assigned: Summer.
    WithEditor([&] { Click(&frame, IdEditScope); }, moveAcross({0, 4}, {0}));
    EXPECT_EQ(Sorted(TopicScopes(hub)), Sorted({s.autumn, s.zenith, late}));
    EXPECT_EQ(DocScopes(note), TopicScopes(hub)) << "the note follows its topic";
    // The listed rows come first in list order, then the scope the cache does not know.
    EXPECT_EQ(frame.m_currentTopic.scope_ids, (Ids{s.autumn, s.zenith, late}));
    EXPECT_EQ(frame.m_currentTopic.scope_names, (Names{"Autumn", "Zenith", "Late"}));

    // Assigned of the association: Summer, Winter; both leave.
    WithEditor([&] { OpenAssociationScopeEditor(assoc); }, moveAcross({}, {0, 1}));
    EXPECT_EQ(AssocScopes(assoc), Ids{}) << "an empty list leaves no scope";

    // The document holds Spring, so row 4 of its available list is Zenith.
    WithEditor([&] { OpenDocumentScopeEditor(&frame, DocumentRow(doc, 1, 1, "wr-")); },
               moveAcross({4}, {}));
    EXPECT_EQ(Sorted(DocScopes(doc)), Sorted({s.spring, s.zenith, late}));

    WithEditor(
        [&] {
            // Preset {0, Winter}: only Winter is listed, and row 0, Autumn, is added.
            RunNewTopicEditor(&frame, wxDefaultPosition, 1, 1, "wr-", &newTopicNames,
                              &newTopicIds);
        },
        moveAcross({0}, {}));
    EXPECT_EQ(newTopicIds, (Ids{s.winter, s.autumn})) << "scope 0 is never part of a set";
    EXPECT_EQ(newTopicNames, (Names{"Winter", "Autumn"}));

    WithEditor(
        [&] {
            // The import editor lists Late by the preset name; sending row 0, Spring, back leaves
            // Late.
            RunImportEditor(&frame, wxDefaultPosition, &importIds, &importNames);
        },
        moveAcross({}, {0}));
    EXPECT_EQ(importIds, Ids{late});
    EXPECT_EQ(importNames, Names{"Late"});
}

// An OK the store refuses is told and leaves the editor open, the object's
// scopes and the topic record as they were; OK once the store takes it
// again stores and ends.
TEST_F(ScopeEditorTest, ARefusedOkSaysSoAndKeepsTheEditorOpen)
{
    const Scopes s = BuildScopes();
    const auto [hub, moon, assoc, doc] = BuildObjects();
    Map().TopicScope(hub, s.summer);
    Map().AssocScope(assoc, s.summer);
    Map().DocScope(doc, s.summer);
    LogIn();
    MyFrame& frame = OpenMainWindow();
    ShowOnFrame(hub);

    struct Case {
        const char* what;
        std::function<void()> open;
        std::string table;
        std::function<Ids()> stored;
    };
    const Case cases[] = {
        {"topic", [&] { Click(&frame, IdEditScope); }, "node_scope",
         [&] { return TopicScopes(hub); }},
        {"association", [&] { OpenAssociationScopeEditor(assoc); }, "assoc_scope",
         [&] { return AssocScopes(assoc); }},
        {"document", [&] { OpenDocumentScopeEditor(&frame, DocumentRow(doc, 1, 1, "wr-")); },
         "doc_scope", [&] { return DocScopes(doc); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Ids shown = frame.m_currentTopic.scope_ids;
        WithEditor(c.open, [&](ScopeditWindow& editor) {
            // Available: Autumn, Metadata, Spring, Winter, Zenith.
            SelectOnly(*editor.m_availableList, {0});
            Click(&editor, ScopeAssignId);
            // Writes of that kind to the object's scope table now fail.
            RefuseWrites("update", c.table);
            // The failed OK must raise exactly this error box.
            WithMessages({{"The scopes could not be saved !", "Error"}},
                         [&] { Click(&editor, ScopeOkId); });
            AllowWrites();
            EXPECT_TRUE(editor.IsModal()) << "the editor stays open";
            EXPECT_EQ(RowNames(*editor.m_assignedList), (Names{"Summer", "Autumn"}));
            // The stored set the editor holds stays as loaded until a store succeeds.
            EXPECT_EQ(editor.m_scopeIds, Ids{s.summer});
            EXPECT_EQ(c.stored(), Ids{s.summer});
            // The frame's record is not touched by a failed store.
            EXPECT_EQ(frame.m_currentTopic.scope_ids, shown);
            // With writes allowed again, the same OK stores and ends the editor.
            Click(&editor, ScopeOkId);
            EXPECT_FALSE(editor.IsModal());
        });
        EXPECT_EQ(c.stored(), Sorted({s.autumn, s.summer}));
    }
    // After the topic case the record holds the assigned list's order, Summer then Autumn.
    EXPECT_EQ(frame.m_currentTopic.scope_ids, (Ids{s.summer, s.autumn}));
}

// "New Scope": a scope made in the repository and assigned, or one of the
// lists' scopes assigned from there; the existing-name question; the scope
// filter refilled without doubles.
// What the topic's opener does with the set OK hands it, without an editor:
// a refused store keeps the stored set, and only that topic's record takes it.
TEST_F(ScopeEditorTest, ATopicsSetIsStoredAndAppliedWithoutAnEditor)
{
    const Scopes s = BuildScopes();
    const int64_t hub = Map().Topic("Hub");
    LogIn();
    // The ids and their names, in the same order.
    const ScopeSet set{{s.winter, s.zenith}, {"Winter", "Zenith"}};
    // Returns true once the store has taken the set.
    EXPECT_TRUE(StoreTopicScopes(hub, set));
    EXPECT_EQ(TopicScopes(hub), Sorted({s.winter, s.zenith}));
    RefuseWrites("update", "node_scope");
    // A refused write returns false and the stored set stays as it was.
    EXPECT_FALSE(StoreTopicScopes(hub, ScopeSet{{s.summer}, {"Summer"}}));
    AllowWrites();
    EXPECT_EQ(TopicScopes(hub), Sorted({s.winter, s.zenith}));

    TopicRecord shown;
    shown.node_id = hub;
    // The record takes the set only when its node_id is the topic stored.
    ApplyTopicScopes(shown, hub, set);
    EXPECT_EQ(shown.scope_ids, set.ids);
    EXPECT_EQ(shown.scope_names, set.names);
    TopicRecord other;
    other.node_id = s.summer;
    other.scope_ids = {s.autumn};
    // A record of another topic keeps its own scopes.
    ApplyTopicScopes(other, hub, set);
    EXPECT_EQ(other.scope_ids, Ids{s.autumn});
}

TEST_F(ScopeEditorTest, NewScopeMakesOrAssignsAScope)
{
    const Scopes s = BuildScopes();
    const int64_t hub = Map().Topic("Hub");
    Map().TopicScope(hub, s.summer);
    // Plain and Twice exist as ordinary topics, so naming a new scope after them raises the
    // existing-name question.
    const int64_t plain = Map().Topic("Plain");
    Map().Topic("Twice");
    LogIn();
    MyFrame& frame = OpenMainWindow();
    ShowOnFrame(hub);
    // Five hundred two-byte letters, 1000 bytes of UTF-8, for a name far longer than the others.
    const std::string longName = [] {
        std::string name;
        for (int i = 0; i < 500; ++i)
            name += "\xc3\xa9";  // é
        return name;
    }();
    // The existing-name question, answered with the given button.
    auto question = [](int answer) {
        return ExpectedMessage{"Do you want to turn the existing topic into a scope ?",
                               "A topic with this name already exists", wxICON_QUESTION, answer};
    };
    // True when one association holds the scope class and the topic as members under the role ids
    // the query names.
    auto isScope = [&](int64_t topic) {
        return !Select("SELECT t1.assoc_id FROM assoc_member t1, assoc_member t2 WHERE "
                       "t1.member_id = " + std::to_string(NodeIdScopeClass) +
                       " AND t1.role_id = 16 AND t2.member_id = " + std::to_string(topic) +
                       " AND t2.role_id = 15 AND t1.assoc_id = t2.assoc_id")
                    .empty();
    };

    // "New Scope" in the editor: the name typed, OK, the questions answered.
    auto newScope = [](ScopeditWindow& editor, const std::string& name,
                       const std::vector<ExpectedMessage>& questions) {
        // The trailing filter keeps the name dialog itself from being counted as a message box.
        WithMessages(
            questions,
            [&] {
                // Runs the actions inside the DlgNew that "New Scope" opens.
                WithDialog<DlgNew>([&] { Click(&editor, ScopeNewScopeId); },
                                   [&](DlgNew& dialog) {
                                       dialog.m_nameText->SetValue(wxString::FromUTF8(name));
                                       Click(&dialog, IdNewTopicOk);
                                   });
            },
            [](wxDialog* d) { return dynamic_cast<DlgNew*>(d) != nullptr; });
    };

    struct Case {
        std::string name;
        std::vector<ExpectedMessage> questions;
        size_t named;  // topics of that name afterwards
        bool assignedAfter;  // the name among the assigned rows
        int64_t filter = 0;
    };
    // "Brand new" is made under the Winter filter; Summer, already assigned, is selected; Autumn,
    // available, is moved; Plain with Cancel is not assigned, with Yes becomes a scope; Twice with
    // No makes a second topic of that name.
    const Case cases[] = {
        {"Brand new", {}, 1, true, s.winter},
        {"Summer", {}, 1, true},  // assigned already: selected
        {"Autumn", {}, 1, true},  // available: moved across
        {"Plain", {question(wxID_CANCEL)}, 1, false},
        {"Plain", {question(wxID_YES)}, 1, true},
        {"Twice", {question(wxID_NO)}, 2, true},
        {longName, {}, 1, true},
    };
    for (const Case& c : cases) {
        // The filter in force when the scope is made becomes the new scope's own scope.
        frame.m_scopeFilterId = c.filter;
        WithEditor([&] { Click(&frame, IdEditScope); },
                   [&](ScopeditWindow& editor) {
                       ASSERT_NE(editor.m_newScopeButton, nullptr);
                       newScope(editor, c.name, c.questions);
                       const Names assigned = RowNames(*editor.m_assignedList);
                       EXPECT_EQ(std::count(assigned.begin(), assigned.end(), c.name),
                                 c.assignedAfter ? 1 : 0)
                           << c.name.substr(0, 20);
                       const Names available = RowNames(*editor.m_availableList);
                       EXPECT_EQ(std::count(available.begin(), available.end(), c.name), 0)
                           << c.name.substr(0, 20);
                       editor.EndModal(wxID_CANCEL);
                   });
        // Counts every topic with that name, to tell a new topic from a reused one.
        const Table named = Select("SELECT node_id FROM node WHERE name = " + Map().Quote(c.name) +
                                   " ORDER BY node_id");
        EXPECT_EQ(named.size(), c.named) << c.name.substr(0, 20);
        // The newest topic of that name is the one made or turned into a scope.
        if (c.assignedAfter && !named.empty()) {
            EXPECT_TRUE(isScope(std::stoll(named.back().at(0)))) << c.name.substr(0, 20);
        }
        // The scope filter lists each scope once.
        Names filter;
        for (const wxString& item : frame.m_scopeCombo->GetStrings())
            filter.push_back(item.utf8_string());
        // Sorted so that any doubled name sits beside its twin, which adjacent_find would find.
        Names unique = filter;
        std::sort(unique.begin(), unique.end());
        EXPECT_EQ(std::adjacent_find(unique.begin(), unique.end()), unique.end())
            << c.name.substr(0, 20);
    }
    EXPECT_TRUE(isScope(plain)) << "Yes made the existing topic a scope";
    EXPECT_EQ(TopicScopes(hub), Ids{s.summer}) << "Cancel stored nothing on the topic";
    // A new scope lies in the scope filter of its making, in none under
    // "Any scope"; never in itself.
    auto ownScopes = [&](const std::string& name) {
        // The newest topic of that name, which is the one "New Scope" dealt with.
        return TopicScopes(Map().Value("select max(node_id) from node where name = " +
                                       Map().Quote(name)));
    };
    // Only "Brand new" was made under a filter, Winter; the others were made under "Any scope".
    EXPECT_EQ(ownScopes("Brand new"), Ids{s.winter});
    for (const std::string& name : {std::string("Plain"), std::string("Twice"), longName})
        EXPECT_EQ(ownScopes(name), Ids{}) << name.substr(0, 20);

    // A scope of the lists taken by another letter case is assigned from
    // there, listed once, and keeps its own scopes.
    Map().TopicScope(s.autumn, s.winter);
    WithEditor([&] { Click(&frame, IdEditScope); },
               [&](ScopeditWindow& editor) {
                   // The name differs from Autumn only in letter case; Autumn is assigned once and
                   // leaves the available list.
                   newScope(editor, "AUTUMN", {question(wxID_YES)});
                   const Ids assigned = editor.m_assignedList->Rows().ids;
                   const Ids available = editor.m_availableList->Rows().ids;
                   EXPECT_EQ(std::count(assigned.begin(), assigned.end(), s.autumn), 1);
                   EXPECT_EQ(std::count(available.begin(), available.end(), s.autumn), 0);
                   editor.EndModal(wxID_CANCEL);
               });
    // Autumn's own scope is not replaced by the filter.
    EXPECT_EQ(TopicScopes(s.autumn), Ids{s.winter});

    // A scope whose own scopes the store refuses to set is still made,
    // assigned and listed, and the user is told.
    frame.m_scopeFilterId = 0;
    // The new scope's own scopes cannot be stored, yet the scope is still made.
    RefuseWrites("update", "node_scope");
    WithEditor([&] { Click(&frame, IdEditScope); },
               [&](ScopeditWindow& editor) {
                   newScope(editor, "Refused", {{"The scopes could not be saved !", "Error"}});
                   const Names assigned = RowNames(*editor.m_assignedList);
                   EXPECT_EQ(std::count(assigned.begin(), assigned.end(), "Refused"), 1);
                   editor.EndModal(wxID_CANCEL);
               });
    AllowWrites();
    EXPECT_TRUE(isScope(Map().Value("select node_id from node where name = 'Refused'")));
    // The new scope also appears in the main window's scope filter.
    EXPECT_NE(frame.m_scopeCombo->FindString("Refused", true), wxNOT_FOUND);
}

// Who may change the scopes: the object's rights as CheckRights reads them
// (an association by its members), "New Scope" only for those who may also
// create scopes; a read-only editor offers only Cancel and takes no drop.
TEST_F(ScopeEditorTest, RightsDecideWhetherTheEditorChangesAnything)
{
    const Scopes s = BuildScopes();
    // Hub and Near are owned by user 1 with "w--"; Far belongs to user and group 2 with "wwr".
    const int64_t hub = Map().Topic("Hub", "w--");
    const int64_t near = Map().Topic("Near", "w--");
    const int64_t far = Map().Topic("Far", "wwr", 2, 2);
    const int64_t nearAssoc =
        Map().Assoc(NodeIdDefaultAssocType, {{hub, NodeIdDefaultRole}, {near, NodeIdDefaultRole}});
    const int64_t farAssoc =
        Map().Assoc(NodeIdDefaultAssocType, {{hub, NodeIdDefaultRole}, {far, NodeIdDefaultRole}});
    const int64_t doc = Map().Document("Report.txt");
    Map().DocScope(doc, s.summer);
    Map().AssocScope(farAssoc, s.summer);
    LogIn(true);
    // Each case sets administration and scope creation itself.
    g_IsAdmin = false;
    MyFrame& frame = OpenMainWindow();
    ShowOnFrame(hub);
    // The rights below are read against user 1.
    ASSERT_EQ(g_CurrentUserId, 1);

    struct Case {
        const char* what;
        bool admin, canCreateScopes;
        std::function<void()> open;
        bool editable, newScope;
    };
    // Builds an opener for the document with the given owner, group and rights; it captures those
    // by value so each case keeps its own.
    auto document = [&](int64_t owner, int64_t group, const std::string& rights) {
        return [=, &frame] {
            OpenDocumentScopeEditor(&frame, DocumentRow(doc, owner, group, rights));
        };
    };
    Ids ids;
    Names names;
    // Owner and group-member cases follow the first and second rights letters, another user the
    // third; an administrator may change anything and also gets "New Scope".
    const Case cases[] = {
        {"owner, w--", false, false, document(1, 1, "w--"), true, false},
        {"owner, w--, may create scopes", false, true, document(1, 1, "w--"), true, true},
        {"owner, r--", false, true, document(1, 1, "r--"), false, false},
        {"group member, -w-", false, false, document(2, 1, "-w-"), true, false},
        {"other user, wwr", false, true, document(2, 2, "wwr"), false, false},
        {"administrator, ---", true, false, document(2, 2, "---"), true, true},
        {"association, every member writable", false, false,
         [&] { OpenAssociationScopeEditor(nearAssoc); }, true, false},
        {"association, one member only readable", false, true,
         [&] { OpenAssociationScopeEditor(farAssoc); }, false, false},
        {"import, no rights", false, false,
         [&] {
             RunImportEditor(&frame, wxDefaultPosition, &ids, &names);
         },
         true, false},
        {"new topic of another owner", false, true,
         [&] {
             RunNewTopicEditor(&frame, wxDefaultPosition, 2, 2, "---", &names, &ids);
         },
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the editor opens, since the editor reads them as it is built.
        g_IsAdmin = c.admin;
        g_CanCreateScopes = c.canCreateScopes;
        WithEditor(c.open, [&](ScopeditWindow& editor) {
            EXPECT_EQ(editor.MayModify(), c.editable);
            if (std::string(c.what) == "owner, w--, may create scopes") {
                EXPECT_TRUE(SaveScreenshot(&editor, "scope_editor_editable"));
            }
            if (std::string(c.what) == "association, one member only readable") {
                EXPECT_TRUE(SaveScreenshot(&editor, "scope_editor_read_only"));
            }
            // Both lists, both arrows and OK are enabled exactly when the editor may change
            // anything.
            for (wxWindow* control :
                 std::initializer_list<wxWindow*>{editor.m_availableList, editor.m_assignedList,
                                                  editor.m_forwardButton, editor.m_backButton,
                                                  editor.m_okButton})
                EXPECT_EQ(control->IsEnabled(), c.editable);
            EXPECT_EQ(editor.m_okButton->IsShown(), c.editable);
            // The "New Scope" button exists only when the case expects it.
            EXPECT_EQ(editor.m_newScopeButton != nullptr, c.newScope);
            // A read-only editor installs no drop target, so a drop cannot change it.
            EXPECT_EQ(editor.m_availableList->m_dropTarget != nullptr, c.editable);
            if (!c.editable) {
                const Names before = RowNames(*editor.m_assignedList);
                SelectOnly(*editor.m_assignedList, {0});
                // The remove arrow on a read-only editor leaves the assigned rows as they were.
                Click(&editor, ScopeRemoveId);
                EXPECT_EQ(RowNames(*editor.m_assignedList), before) << "the arrows do nothing";
            }
            // If this click does not end the editor, WithEditor ends it afterwards.
            Click(&editor, ScopeOkId);
        });
    }
    // The read-only association editor stored nothing.
    EXPECT_EQ(AssocScopes(farAssoc), Ids{s.summer}) << "a read-only editor stores nothing";
}

}  // namespace
}  // namespace testsupport
