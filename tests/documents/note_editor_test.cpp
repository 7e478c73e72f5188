// A long note in the real note editor of the real main window, against the
// real store: pasted in pieces while the window handles its events, stored
// with "OK" and shown again whole; input, "OK" and "Cancel" during a paste.
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/time.h>

#include <functional>
#include <set>

#include "edit_cycle_fixture.h"

namespace testsupport {
namespace {

// Generous: a loaded machine running the sanitizer build is slow.
constexpr long kPatienceMs = 120000;

class NoteEditorTest : public EditCycleTest {
protected:
    NoteEditor& Note() { return *Doc().m_noteEditor; }

    static wxString Lines(int count)
    {
        wxString text;
        for (int i = 0; i < count; ++i)
            text << (i ? "\n" : "") << "line " << i << ": some words to make it longer";
        return text;
    }

    void PasteText(const wxString& text)
    {
        ASSERT_TRUE(wxTheClipboard->Open());
        ASSERT_TRUE(wxTheClipboard->SetData(new wxTextDataObject(text)));
        wxTheClipboard->Close();
        // As the tool bar and the Edit menu hand it to the editor.
        wxCommandEvent paste(wxEVT_MENU, wxID_PASTE);
        paste.SetEventObject(&Note());
        Note().ProcessWindowEvent(paste);
    }

    // Runs the event loop while pending() holds. Counts in handledBetween
    // the events posted to the editor that were handled while it still
    // held, and in sizes the paragraph counts seen between events.
    bool RunWhile(const std::function<bool()>& pending, int* handledBetween = nullptr,
                  std::set<size_t>* sizes = nullptr)
    {
        const wxLongLong deadline = wxGetLocalTimeMillis() + kPatienceMs;
        while (pending() && wxGetLocalTimeMillis() < deadline) {
            Note().CallAfter([&, handledBetween] {
                if (handledBetween && pending())
                    ++*handledBetween;
            });
            wxTheApp->Yield(true);
            if (sizes)
                sizes->insert(Note().GetBuffer().GetChildCount());
        }
        // The last posted calls run before the locals they count go.
        wxTheApp->Yield(true);
        return !pending();
    }
    bool WholePaste(int* handledBetween = nullptr, std::set<size_t>* sizes = nullptr)
    {
        return RunWhile([&] { return Note().PastePending(); }, handledBetween, sizes);
    }
    bool WholeNote(int* handledBetween = nullptr)
    {
        return RunWhile([&] { return Doc().NoteLoadingPending(); }, handledBetween);
    }

    std::string StoredText(int64_t topic) { return NoteColumn(topic, "textsearch"); }
};

TEST_F(NoteEditorTest, ALongPasteComesInPiecesBetweenEventsIsStoredAndShownAgainWhole)
{
    const int64_t topic = Map().Topic("Long");
    const int64_t other = Map().Topic("Other");
    ShowTopic(topic);
    PressEdit();
    const wxString text = Lines(1600);

    PasteText(text);
    EXPECT_TRUE(Note().PastePending()) << "a long paste holds the window for one piece only";
    EXPECT_LT(Note().GetBuffer().GetChildCount(), 1600u);
    int handledBetween = 0;
    std::set<size_t> sizes;
    ASSERT_TRUE(WholePaste(&handledBetween, &sizes));
    EXPECT_GT(handledBetween, 0) << "events are handled while the paste comes in";
    EXPECT_GE(sizes.size(), 3u) << "the text came in pieces";
    EXPECT_EQ(Note().GetValue(), text);
    EXPECT_EQ(Note().GetBuffer().GetChildCount(), 1600u);

    // One step to undo and to redo, as a short paste.
    Note().Undo();
    EXPECT_EQ(Note().GetValue(), "");
    Note().Redo();
    EXPECT_EQ(Note().GetValue(), text);

    PressOk();
    EXPECT_FALSE(InEditMode());
    EXPECT_EQ(StoredText(topic), text.utf8_string());
    EXPECT_EQ(NoteColumn(topic, "data").compare(0, 5, "<?xml"), 0);

    // Read from the store again, as after a restart.
    ShowTopic(other);
    ShowTopic(topic);
    EXPECT_TRUE(Doc().NoteLoadingPending());
    handledBetween = 0;
    ASSERT_TRUE(WholeNote(&handledBetween));
    EXPECT_GT(handledBetween, 0) << "events are handled while the note comes in";
    EXPECT_EQ(Note().GetValue(), text);
    EXPECT_EQ(Note().GetBuffer().GetChildCount(), 1600u);
    EXPECT_FALSE(Note().IsModified());
    EXPECT_TRUE(Doc().m_editButton->IsEnabled());
}

TEST_F(NoteEditorTest, TypingOkAndCancelDuringALongPasteActOnTheWholeText)
{
    const int64_t topic = Map().Topic("Short");
    SeedNote(topic, "before after");
    ShowTopic(topic);
    ASSERT_TRUE(WholeNote());
    PressEdit();
    const wxString text = Lines(1000) + "\n";

    // A key typed during the paste lands after the whole text.
    Note().SetInsertionPoint(7);
    PasteText(text);
    ASSERT_TRUE(Note().PastePending());
    wxKeyEvent key(wxEVT_CHAR);
    key.m_keyCode = 'x';
    key.m_uniChar = 'x';
    key.SetEventObject(&Note());
    Note().ProcessWindowEvent(key);
    EXPECT_FALSE(Note().PastePending());
    EXPECT_EQ(Note().GetValue(), "before " + text + "xafter");
    Note().Undo();
    Note().Undo();
    EXPECT_EQ(Note().GetValue(), "before after") << "the paste is one step to undo";

    // "OK" during the paste stores the whole text.
    Note().SetInsertionPoint(7);
    PasteText(text);
    ASSERT_TRUE(Note().PastePending());
    PressOk();
    EXPECT_FALSE(Note().PastePending());
    EXPECT_EQ(StoredText(topic), ("before " + text + "after").utf8_string());

    // "Cancel" during the paste brings back the stored note, and no
    // piece arrives after it.
    PressEdit();
    Note().SetInsertionPointEnd();
    PasteText(text);
    ASSERT_TRUE(Note().PastePending());
    PressCancel();
    ASSERT_TRUE(WholeNote());
    for (int i = 0; i < 10; ++i)
        wxTheApp->Yield(true);
    EXPECT_FALSE(Note().PastePending());
    EXPECT_EQ(Note().GetValue(), "before " + text + "after");
    EXPECT_FALSE(Note().IsModified());
}

}  // namespace
}  // namespace testsupport
