/*
 * Inserts a long plain-text paste in pieces: Paste inserts the first piece and OnIdle inserts the
 * next ones while PastePending holds, all inside one batch undo. m_paste, m_pasteNext and
 * m_pastePosition carry the paste from one call to the next. A key, click, menu command, new paste
 * or Clear first completes or drops what is left. Layout goes through RichTextLayoutDC.
 */
#include "documents/note_editor.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/richtext/richtextbuffer.h>

#include "shell/rich_text_services.h"

namespace {

// A paste longer than this goes in pieces of about this size: a piece
// takes some 40 ms to lay out with lines of ordinary length.
constexpr size_t kPastePieceCharacters = 16000;

}  // namespace

NoteEditor::NoteEditor(wxWindow* parent, wxWindowID id, long style)
    : wxRichTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, style,
                     wxDefaultValidator, "text")
{
    Bind(wxEVT_IDLE, &NoteEditor::OnIdle, this);
    // Keys, typed characters, mouse presses and menu commands all finish a pending paste before
    // they act on the text.
    Bind(wxEVT_KEY_DOWN, &NoteEditor::OnInputWhilePasting, this);
    Bind(wxEVT_CHAR, &NoteEditor::OnInputWhilePasting, this);
    for (const auto type : {wxEVT_LEFT_DOWN, wxEVT_MIDDLE_DOWN, wxEVT_RIGHT_DOWN})
        Bind(type, &NoteEditor::OnInputWhilePasting, this);
    Bind(wxEVT_MENU, &NoteEditor::OnInputWhilePasting, this);
}

NoteEditor::~NoteEditor() = default;

void NoteEditor::DoLayoutBuffer(wxRichTextBuffer& buffer, wxDC& dc,
                                wxRichTextDrawingContext& context, const wxRect& rect,
                                const wxRect& parentRect, int flags)
{
    // Layout measures text through a RichTextLayoutDC built on the DC it is given.
    RichTextLayoutDC layoutDC(dc);
    wxRichTextCtrl::DoLayoutBuffer(buffer, layoutDC, context, rect, parentRect, flags);
}

wxString NoteEditor::LongClipboardText()
{
    wxString text;
    if (!wxTheClipboard->Open())
        return text;
    // Rich text and pictures are the toolkit's to paste.
    const wxDataFormat richText(wxRichTextBufferDataObject::GetRichTextBufferFormatId());
    if (!wxTheClipboard->IsSupported(richText) &&
        (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || wxTheClipboard->IsSupported(wxDF_TEXT))) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data))
            text = data.GetText();
    }
    wxTheClipboard->Close();
    // A text of 16000 characters or fewer comes back empty, so Paste leaves it to the toolkit in
    // one go.
    if (text.length() <= kPastePieceCharacters)
        text.clear();
    return text;
}

void NoteEditor::Paste()
{
    // A paste still in progress is completed first, so the new one goes in after it and opens its
    // own undo batch.
    FinishPaste();
    if (!CanPaste())
        return;
    wxString text = LongClipboardText();
    if (text.empty()) {
        wxRichTextCtrl::Paste();
        return;
    }
    // What the toolkit's paste does, with the text put in piece by piece.
    BeginBatchUndo(_("Paste"));
    long position = GetCaretPosition();
    DeleteSelectedContent(&position);
    m_paste = std::move(text);
    m_pasteNext = 0;
    // The caret position is one before where typed text goes, hence the + 1.
    m_pastePosition = position + 1;
    PastePiece(kPastePieceCharacters);
}

void NoteEditor::PastePiece(size_t characters)
{
    size_t end = m_paste.length();
    // Example: with 40000 characters, starting at 0 and asking for 16000, the first line end at or
    // after 16000 (say at 16010) ends the piece, and the next piece starts at 16011; with no later
    // line end, all the rest goes in.
    if (m_pasteNext + characters < end) {
        // A piece ends after a line end, so that its paragraphs are whole.
        const size_t lineEnd = m_paste.find('\n', m_pasteNext + characters);
        end = lineEnd == wxString::npos ? end : lineEnd + 1;
    }
    const wxString piece = m_paste.substr(m_pasteNext, end - m_pasteNext);
    GetFocusObject()->InsertTextWithUndo(&GetBuffer(), m_pastePosition, piece, this,
                                         wxRICHTEXT_INSERT_WITH_PREVIOUS_PARAGRAPH_STYLE);
    m_pasteNext = end;
    m_pastePosition += static_cast<long>(piece.length());
    if (PastePending()) {
        wxWakeUpIdle();
        return;
    }
    EndPaste();
    ShowPosition(m_pastePosition - 1);
}

void NoteEditor::EndPaste()
{
    m_paste.clear();
    m_pasteNext = 0;
    // Closing only an open batch keeps EndBatchUndo matched to the BeginBatchUndo in Paste.
    if (BatchingUndo())
        EndBatchUndo();
}

void NoteEditor::FinishPaste()
{
    // Asking for the whole length makes PastePiece insert everything left in one piece and then
    // end the paste.
    if (PastePending())
        PastePiece(m_paste.length());
}

void NoteEditor::Clear()
{
    if (PastePending())
        EndPaste();
    wxRichTextCtrl::Clear();
}

void NoteEditor::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    if (!PastePending())
        return;
    PastePiece(kPastePieceCharacters);
    // RequestMore asks for another idle event, which inserts the next piece.
    if (PastePending())
        event.RequestMore();
}

void NoteEditor::OnInputWhilePasting(wxEvent& event)
{
    FinishPaste();
    // Skip lets the input go on to its normal handling once the text is all in.
    event.Skip();
}
