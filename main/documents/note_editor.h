// The note's rich-text editor. It lays text out with a DC that reads the
// window's pixels per inch once (see RichTextLayoutDC), and a long plain
// text from the clipboard goes in a piece at a time between events, so that
// the window paints and takes input while it arrives; the whole paste stays
// one step to undo. GUI thread.
#pragma once

#include <wx/richtext/richtextctrl.h>

class NoteEditor : public wxRichTextCtrl {
public:
    NoteEditor(wxWindow* parent, wxWindowID id, long style);
    ~NoteEditor() override;

    void Paste() override;
    // Drops what is left of a paste along with the text.
    void Clear() override;

    // Puts the rest of a paste in at once; what reads or stores the text
    // calls this first.
    void FinishPaste();
    bool PastePending() const { return m_pasteNext < m_paste.length(); }

protected:
    void DoLayoutBuffer(wxRichTextBuffer& buffer, wxDC& dc, wxRichTextDrawingContext& context,
                        const wxRect& rect, const wxRect& parentRect, int flags) override;

private:
    // The clipboard's plain text when it is long enough to go in pieces;
    // empty otherwise (short, rich text, a picture or nothing).
    wxString LongClipboardText();
    void PastePiece(size_t characters);
    void EndPaste();
    void OnIdle(wxIdleEvent& event);
    // An input that acts on the text first waits for the whole paste.
    void OnInputWhilePasting(wxEvent& event);

    wxString m_paste;       // the text being pasted
    size_t m_pasteNext = 0;  // its first character not yet in the buffer
    long m_pastePosition = 0;  // where that character goes
};
