// Dragging documents: the "wxOccurence" payload and its refusals, the drag
// out of a search list, the drop onto the topic's list, and the "Errors"
// dialog.
#include <wx/clipbrd.h>
#include <wx/log.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>

#include <optional>

#include "document_actions_fixture.h"
#include "browse/search_window.h"
#include "documents/document_drag.h"
#include "documents/document_opening.h"

namespace testsupport {
namespace {

std::string PayloadOf(const DragDropOccurence& data)
{
    std::string payload(data.GetDataSize(), '\0');
    EXPECT_TRUE(data.GetDataHere(payload.data()));
    return payload;
}

const std::vector<int64_t> Ids{12, int64_t(1) << 40, 7};

TEST(DragDropOccurence, CarriesTheIdsAsBytesAndRefusesOtherPayloads)
{
    const DragDropOccurence source(Ids);
    EXPECT_EQ(source.GetFormatCount(wxDataObject::Get), 1u);
    EXPECT_EQ(source.GetPreferredFormat(wxDataObject::Get).GetId(), "wxOccurence");
    const std::string payload = PayloadOf(source);
    EXPECT_EQ(payload.size(), 16u + 8u + 3u * 8u) << "marker, count, ids";

    DragDropOccurence target({});
    ASSERT_TRUE(target.SetData(OccurenceDataFormat(), payload.size(), payload.data()));
    EXPECT_TRUE(target.HasIds());
    EXPECT_EQ(target.m_ids, Ids);
    const std::string none = EncodeDocumentIds({});
    ASSERT_TRUE(target.SetData(none.size(), none.data()));
    EXPECT_TRUE(target.m_ids.empty());

    struct Case {
        std::string what;
        std::string bytes;
    };
    std::vector<Case> cases;
    for (size_t size = 0; size < payload.size(); ++size)
        cases.push_back({"cut to " + std::to_string(size) + " bytes", payload.substr(0, size)});
    cases.push_back({"a byte too many", payload + "x"});
    cases.push_back({"an id too many", payload + std::string(8, '\1')});
    for (size_t at : {size_t(0), size_t(15)}) {
        std::string foreign = payload;
        foreign[at] = static_cast<char>(foreign[at] ^ 0x5a);
        cases.push_back({"marker byte " + std::to_string(at) + " of another process", foreign});
    }
    std::string huge = payload;
    huge.replace(16, 8, std::string(8, '\xff'));
    cases.push_back({"a count that overflows", huge});
    for (const Case& c : cases) {
        DragDropOccurence refused(Ids);
        EXPECT_FALSE(refused.SetData(c.bytes.size(), c.bytes.data())) << c.what;
        EXPECT_FALSE(refused.HasIds()) << c.what;
        EXPECT_TRUE(refused.m_ids.empty()) << c.what;
    }
    EXPECT_FALSE(DecodeDocumentIds(nullptr, payload.size()));
}

TEST(DragDropOccurence, TravelsThroughTheToolkitUnderItsFormat)
{
    ASSERT_TRUE(wxTheClipboard->Open());
    EXPECT_TRUE(wxTheClipboard->SetData(new DragDropOccurence(Ids)));
    wxTheClipboard->Close();
    ASSERT_TRUE(wxTheClipboard->Open());
    EXPECT_TRUE(wxTheClipboard->IsSupported(OccurenceDataFormat()));
    DragDropOccurence received({});
    EXPECT_TRUE(wxTheClipboard->GetData(received));
    wxTheClipboard->Clear();
    wxTheClipboard->Close();
    EXPECT_EQ(received.m_ids, Ids);
}

// A drop target whose toolkit delivers the given bytes, or nothing.
class DeliveringTarget : public DropOccurenceTarget {
public:
    explicit DeliveringTarget(DocumentsList* list) : DropOccurenceTarget(list, {}) {}
    bool GetData() override
    {
        if (!delivered)
            return false;
        GetDataObject()->SetData(OccurenceDataFormat(), delivered->size(), delivered->data());
        return true;
    }
    const std::string* delivered = nullptr;
};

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

class DocumentDragTest : public DocumentActionsTest {
protected:
    void SetUp() override
    {
        DocumentActionsTest::SetUp();
        m_previousLog = wxLog::SetActiveTarget(&m_log);
        m_savedRunner = CurrentOccurenceDragRunner();
        CurrentOccurenceDragRunner() = [this](wxWindow* source, DragDropOccurence& data) {
            m_dragSources.push_back(source);
            m_dragged.push_back(PayloadOf(data));
        };
    }
    void TearDown() override
    {
        CurrentOccurenceDragRunner() = m_savedRunner;
        wxLog::SetActiveTarget(m_previousLog);
        DocumentActionsTest::TearDown();
    }

    // Three documents of another topic that a search for "quarterly" finds.
    std::vector<int64_t> SeedHits()
    {
        const int64_t source = Map().Topic("Archive");
        std::vector<int64_t> ids;
        for (const char* title : {"quarterly alpha.txt", "quarterly beta.txt", "quarterly gamma.txt"}) {
            ids.push_back(Map().Document(title));
            Map().LinkDoc(source, ids.back());
        }
        return ids;
    }

    static void BeginDrag(DocumentsList& list)
    {
        wxListEvent drag(wxEVT_LIST_BEGIN_DRAG, IdDocumentsList);
        drag.SetEventObject(&list);
        list.ProcessWindowEvent(drag);
    }

    // Drops the bytes (or a drop whose data cannot be had) on the topic's
    // list; the drop's result.
    wxDragResult Drop(const std::string* bytes, wxDragResult suggested = wxDragMove)
    {
        auto* target = new DeliveringTarget(&List());
        List().SetDropTarget(target);
        target->delivered = bytes;
        return target->OnData(10, 10, suggested);
    }

    RecordingLog m_log;
    wxLog* m_previousLog = nullptr;
    OccurenceDragRunner m_savedRunner;
    std::vector<wxWindow*> m_dragSources;
    std::vector<std::string> m_dragged;
};

TEST_F(DocumentDragTest, ASearchListDragsItsSelectedDocumentsInListOrder)
{
    const std::vector<int64_t> ids = SeedHits();
    const int64_t topic = Map().Topic("Budget");
    Map().LinkDoc(topic, Map().Document("own.txt"));
    Show(topic);
    DocumentsList& hits = SearchList("quarterly");
    ASSERT_EQ(hits.GetItemCount(), 3);

    SelectRows(hits, {"quarterly gamma.txt", "quarterly alpha.txt"});
    BeginDrag(hits);
    ASSERT_EQ(m_dragged.size(), 1u);
    EXPECT_EQ(m_dragSources[0], &hits);
    EXPECT_EQ(DecodeDocumentIds(m_dragged[0].data(), m_dragged[0].size()),
              (std::vector<int64_t>{ids[0], ids[2]}));

    // A deselected row is not dragged, though the list reports no
    // deselection to its owner.
    hits.SetItemState(0, 0, wxLIST_STATE_SELECTED);
    BeginDrag(hits);
    ASSERT_EQ(m_dragged.size(), 2u);
    EXPECT_EQ(DecodeDocumentIds(m_dragged[1].data(), m_dragged[1].size()),
              std::vector<int64_t>{ids[2]});

    SelectRows(hits, {});
    BeginDrag(hits);
    SelectRows(List(), {"own.txt"});
    BeginDrag(List());
    EXPECT_EQ(m_dragged.size(), 2u) << "nothing selected, or the topic's own list: no drag";
}

TEST_F(DocumentDragTest, AClickOnASelectedHitStartsNoRenameAndItsDragGoes)
{
    const std::vector<int64_t> ids = SeedHits();
    Show(Map().Topic("Budget"));
    DocumentsList& hits = SearchList("quarterly");
    SelectRows(hits, {"quarterly alpha.txt"});
    hits.SetItemState(0, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    // What the toolkit does when a click on the selected row's name was not
    // followed by a second one.
    EXPECT_EQ(hits.EditLabel(0), nullptr);
    EXPECT_FALSE(hits.m_renaming);
    BeginDrag(hits);
    ASSERT_EQ(m_dragged.size(), 1u);
    EXPECT_EQ(DecodeDocumentIds(m_dragged[0].data(), m_dragged[0].size()),
              std::vector<int64_t>{ids[0]});

    // The Rename command still renames there.
    wxKeyEvent f2(wxEVT_KEY_DOWN);
    f2.m_keyCode = WXK_F2;
    f2.SetEventObject(&hits);
    hits.ProcessWindowEvent(f2);
    EXPECT_NE(hits.GetEditControl(), nullptr);
    EXPECT_TRUE(hits.m_renaming);
    hits.EndEditLabel(true);
}

TEST_F(DocumentDragTest, ADropLinksTheIdsInOrderAndReloadsOnce)
{
    const std::vector<int64_t> ids = SeedHits();
    const int64_t topic = Map().Topic("Budget");
    const int64_t own = Map().Document("own.txt");
    Map().LinkDoc(topic, own);
    Show(topic);
    EXPECT_NE(dynamic_cast<DropOccurenceTarget*>(List().GetDropTarget()), nullptr)
        << "the topic's list takes drops";

    const std::string payload = EncodeDocumentIds({ids[2], ids[0], ids[1], own});
    g_StoreCalls = StoreCalls();
    EXPECT_EQ(Drop(&payload), wxDragMove);
    EXPECT_EQ(g_StoreCalls.links, (std::vector<std::pair<int64_t, int64_t>>{
                                      {topic, ids[2]}, {topic, ids[0]}, {topic, ids[1]}, {topic, own}}));
    EXPECT_EQ(g_StoreCalls.topicReads, 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM node_doc WHERE id_node = " + std::to_string(topic)), 4)
        << "a document already linked keeps one link";
    EXPECT_EQ(List().GetItemCount(), 4);
    EXPECT_TRUE(m_log.errors.empty());

    // Data that cannot be had, or is not this process's, links nothing.
    std::string foreign = payload;
    foreign[2] = static_cast<char>(foreign[2] + 1);
    const std::string cut = payload.substr(0, payload.size() - 3);
    g_StoreCalls = StoreCalls();
    for (const std::string* bytes : std::vector<const std::string*>{&foreign, &cut, nullptr})
        EXPECT_EQ(Drop(bytes), wxDragNone);
    EXPECT_EQ(m_log.errors, std::vector<wxString>(3, "Failed to get drag and drop data"));
    EXPECT_TRUE(g_StoreCalls.links.empty());
    EXPECT_EQ(g_StoreCalls.topicReads, 0);
}

TEST_F(DocumentDragTest, TheOrphansHolderAndAReadOnlyTopicTakeNoDrops)
{
    const std::vector<int64_t> ids = SeedHits();
    const std::string payload = EncodeDocumentIds(ids);
    Show(NodeIdOrphans);
    const int64_t orphans = Count("SELECT COUNT(*) FROM node_doc WHERE id_node = 7");
    g_StoreCalls = StoreCalls();
    EXPECT_EQ(Drop(&payload, wxDragCopy), wxDragCopy);
    EXPECT_TRUE(g_StoreCalls.links.empty());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM node_doc WHERE id_node = 7"), orphans);

    Exec("INSERT IGNORE INTO user (user_id, name) VALUES (2, 'other')");
    const int64_t readOnly = Map().Topic("Minutes", "wrr", 2, 99);
    Show(readOnly);
    EXPECT_EQ(Drop(&payload), wxDragNone);
    EXPECT_TRUE(g_StoreCalls.links.empty());
    EXPECT_TRUE(LinkedTitles(readOnly).empty());
    EXPECT_TRUE(m_log.errors.empty());
}

// Records the programs an open would start: the file type of the hits has
// one, so that an open cannot pass unseen.
class RecordingLauncher {
public:
    RecordingLauncher()
        : m_saved(CurrentDocumentLauncher()), m_savedTypes(g_MimeTypes),
          m_savedApplications(g_MimeApplications)
    {
        g_MimeTypes = {"txt"};
        g_MimeApplications = {"/usr/bin/viewer"};
        CurrentDocumentLauncher().startProcess = [this](const std::vector<wxString>& argv) {
            started.push_back(argv);
            return true;
        };
    }
    ~RecordingLauncher()
    {
        CurrentDocumentLauncher() = m_saved;
        g_MimeTypes = m_savedTypes;
        g_MimeApplications = m_savedApplications;
    }

    std::vector<std::vector<wxString>> started;

private:
    DocumentLauncher m_saved;
    std::vector<wxString> m_savedTypes, m_savedApplications;
};

class HitDragTest : public DocumentDragTest {
protected:
    // The three hits in the real search window of the main window, on its
    // documents page, in front of the topic Budget.
    void OpenSearch()
    {
        m_ids = SeedHits();
        m_topic = Map().Topic("Budget");
        m_launcher.emplace();
        Show(m_topic);
        CurrentOccurenceDragRunner() = m_savedRunner;
        wxCommandEvent find(wxEVT_MENU, wxID_FIND);
        Frame().ProcessWindowEvent(find);
        ASSERT_FALSE(g_SearchWindows.empty());
        m_search = g_SearchWindows.back();
        m_search->m_topicTitles->SetValue(false);
        m_search->m_documentNames->SetValue(true);
        m_search->m_text->SetValue("quarterly");
        WithMessages({}, [&] { Click(m_search, IdSearchRun); });
        m_search->m_notebook->SetSelection(1);
        ASSERT_EQ(m_search->m_documentsList->GetItemCount(), 3);
    }

    // The search window's top left corner moved there, in front; m_hit is
    // the first hit's row on the screen.
    void PlaceSearch(const wxPoint& corner)
    {
        m_search->Move(corner);
        m_search->Raise();
        HandleEventsFor(200);
        DocumentsList& hits = *m_search->m_documentsList;
        wxRect row;
        ASSERT_TRUE(hits.GetItemRect(0, row));
        m_hit = wxRect(hits.ClientToScreen(row.GetPosition()), row.GetSize());
    }

    // The search opened at the top right of the main window, beside the
    // topic's list, so that a drop there is free; m_to a point inside the
    // topic's list.
    void OpenSearchBeside()
    {
        ASSERT_NO_FATAL_FAILURE(OpenSearch());
        const wxRect frame = Frame().GetScreenRect();
        ASSERT_NO_FATAL_FAILURE(
            PlaceSearch(wxPoint(frame.GetRight() - m_search->GetSize().x, frame.GetTop())));
        const wxRect target = List().GetScreenRect();
        m_to = wxPoint(target.x + target.width / 4, target.y + target.height / 2);
        ASSERT_FALSE(m_search->GetScreenRect().Contains(m_to));
    }

    // Where a press takes the first hit: the start of its name.
    wxPoint HitGrip() const { return wxPoint(m_hit.x + 4, m_hit.y + m_hit.height / 2); }

    // The user's own mouse, through the X server: a click on the first hit
    // at from, the press of a drag soon after it (within the double click
    // time), the pointer through the path and the release, each step
    // intervalMs after the one before (see DragForReal); then the hit is
    // linked to the topic, and nothing opened.
    void DragFirstHitOntoTopic(const wxPoint& from, const std::vector<wxPoint>& path,
                               int intervalMs)
    {
        g_StoreCalls = StoreCalls();
        m_launcher->started.clear();
        DragForReal(from, path, intervalMs, 1);
        EXPECT_EQ(g_StoreCalls.links,
                  (std::vector<std::pair<int64_t, int64_t>>{{m_topic, m_ids[0]}}));
        EXPECT_TRUE(m_launcher->started.empty()) << "a drag opens nothing";
        EXPECT_TRUE(m_log.errors.empty());
    }

    std::vector<int64_t> m_ids;
    int64_t m_topic = 0;
    std::optional<RecordingLauncher> m_launcher;
    SearchDlgClass* m_search = nullptr;
    wxRect m_hit;
    wxPoint m_to;
};

// A short way along the row first, then on to the topic's list.
TEST_F(HitDragTest, AHitClickedThenDraggedAtOnceIsLinkedAndNotOpened)
{
    ASSERT_NO_FATAL_FAILURE(OpenSearchBeside());
    const wxPoint from(m_hit.x + 20, m_hit.y + m_hit.height / 2);
    std::vector<wxPoint> path;
    for (int d = 4; d <= 40; d += 4)
        path.push_back(from + wxPoint(d, d / 4));
    for (int k = 1; k <= 8; ++k)
        path.push_back(from + (m_to - from) * k / 8);
    DragFirstHitOntoTopic(from, path, 60);
}

// Taken by the start of its name and moved straight from the press to the
// topic's list, 10 pixels every 20 ms: the pointer leaves the search list at
// the first move, before the toolkit would begin a drag.
TEST_F(HitDragTest, AHitClickedThenDraggedStraightAwayIsLinkedAndNotOpened)
{
    ASSERT_NO_FATAL_FAILURE(OpenSearchBeside());
    const wxPoint from = HitGrip();
    ASSERT_LT(m_to.x, from.x) << "the topic's list is on the left of the hit";
    DragFirstHitOntoTopic(from, StraightPath(from, m_to), 20);
}

// Moved along one axis only, straight from the press onto the topic's list,
// 10 pixels every 20 ms: past the drag distance on that axis alone, the drag
// begins. Level and leftwards, the search window beside the list; upwards,
// the window below it.
TEST_F(HitDragTest, AHitDraggedAlongOneAxisIsLinkedAndNotOpened)
{
    ASSERT_NO_FATAL_FAILURE(OpenSearch());
    ASSERT_NO_FATAL_FAILURE(PlaceSearch(wxPoint(0, 0)));
    // Only the distance check may begin the drag. The list's own drag, which
    // names the row, begins at the third move the list reports if that one
    // lies on a row; which moves it reports depends on how soon the program
    // takes them, so its own drag would stand in for a check of one axis at
    // random.
    m_search->m_documentsList->Bind(wxEVT_LIST_BEGIN_DRAG, [](wxListEvent& event) {
        if (event.GetIndex() < 0)
            event.Skip();
    });
    // The press, from the window's corner.
    const wxPoint grip = HitGrip() - m_search->GetScreenPosition();
    const wxRect list = List().GetScreenRect();
    const wxPoint level(list.x + list.width / 4, list.y + list.height / 2);
    const wxPoint upward(list.x + list.width / 2, list.y + list.height / 4);
    struct Case {
        const char* what;
        wxPoint to;
        wxPoint corner;  // of the search window
    };
    for (const Case& c : {Case{"level", level, wxPoint(list.x + list.width / 2, level.y - grip.y)},
                          Case{"vertical", upward, wxPoint(upward.x - grip.x, upward.y + 40)}}) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(PlaceSearch(c.corner));
        const wxPoint from = HitGrip();
        ASSERT_TRUE(from.x == c.to.x || from.y == c.to.y) << "one axis only";
        ASSERT_FALSE(m_search->GetScreenRect().Contains(c.to));
        DragFirstHitOntoTopic(from, StraightPath(from, c.to), 20);
    }
}

TEST(MultiFileErrors, ListsTheNamesBelowTheWrappedMessageUntilClosed)
{
    std::vector<wxString> names;
    for (int i = 0; i < 100; ++i)
        names.push_back(wxString::Format("document %03d.txt", i));
    const wxString message =
        "The following files could not be checked out : another user is locking them.";
    bool seen = false;
    wxTheApp->CallAfter([&] {
        MultiFileErrors* dialog = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* errors = dynamic_cast<MultiFileErrors*>(window))
                dialog = errors;
        ASSERT_NE(dialog, nullptr);
        seen = true;
        EXPECT_TRUE(dialog->IsModal());
        EXPECT_EQ(dialog->GetTitle(), "Errors");
        EXPECT_EQ(dialog->GetName(), "dialog");
        Screenshot(dialog, "multi_file_errors");
        EXPECT_EQ(dialog->GetSize(), wxSize(400, 300)) << "the names scroll; the dialog keeps its size";

        std::vector<wxString> shown;
        for (wxWindow* child : dialog->m_names->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child))
                shown.push_back(text->GetLabel());
        EXPECT_EQ(shown, names);
        int xStep = 0, yStep = 0;
        dialog->m_names->GetScrollPixelsPerUnit(&xStep, &yStep);
        EXPECT_EQ(yStep, 10);
        EXPECT_GT(dialog->m_names->GetVirtualSize().y, dialog->m_names->GetClientSize().y);

        wxStaticText* label = nullptr;
        for (wxWindow* child : dialog->m_names->GetParent()->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child))
                label = text;
        ASSERT_NE(label, nullptr);
        EXPECT_GT(label->GetLabel().Freq('\n'), 0) << "a long message takes several lines";
        wxString joined = label->GetLabel();
        joined.Replace("\n", " ");
        EXPECT_EQ(joined, message);
        EXPECT_LE(label->GetRect().GetBottom(), dialog->m_names->GetRect().GetTop());
        Click(dialog, wxID_CANCEL);
    });
    const ShownForReal errorsShown(IsA<MultiFileErrors>);
    MultiFileErrors errors(nullptr, message, names);
    EXPECT_TRUE(seen);
    EXPECT_EQ(errors.GetReturnCode(), 0);
    EXPECT_FALSE(errors.IsModal());
}

}  // namespace
}  // namespace testsupport
