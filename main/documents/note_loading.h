// Puts a stored note into a rich-text editor without holding the window:
// laying out a long note at once takes seconds, so the note is read into a
// buffer of its own (on a worker thread when it is long) and its paragraphs
// reach the editor in pieces, each laid out when the window is idle.
// GUI thread, except the reading on the worker.
#pragma once

#include <wx/event.h>
#include <wx/richtext/richtextbuffer.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class wxRichTextCtrl;

// The text decoded from UTF-8; a byte that is not part of a valid sequence
// becomes U+FFFD, so that invalid input shows what can be read.
wxString DecodeUtf8Lossy(const std::string& text);

// A note whose first five bytes are "<?xml" read as rich-text XML, any other
// (or XML that does not load) as plain text; the store's kEmptyNoteText as
// an empty note. Never null.
std::unique_ptr<wxRichTextBuffer> ReadNote(const std::string& note);

class NoteLoading : public wxEvtHandler {
public:
    // onWhole runs each time a note has arrived whole in the editor.
    NoteLoading(wxRichTextCtrl* editor, std::function<void()> onWhole);
    ~NoteLoading() override;

    // Empties the editor and starts putting the note in, dropping what is
    // left of the previous one. A short note is whole on return.
    void Start(const std::string& note);
    // Puts the rest in at once (waiting for the reading if need be).
    void Finish();
    bool Pending() const { return m_pending; }

private:
    struct Reading;

    void OnReadingDone(std::shared_ptr<Reading> reading);
    void OnIdle(wxIdleEvent& event);
    // Moves up to `paragraphs` paragraphs (and about `characters`
    // characters) into the editor and lays them out.
    void MovePiece(size_t paragraphs, long characters);
    void MoveFirstPiece();
    void JoinFinishedReaders();

    wxRichTextCtrl* m_editor;
    std::function<void()> m_onWhole;
    bool m_pending = false;
    bool m_firstPiece = false;
    size_t m_pieceParagraphs = 0;  // the next piece's size
    long m_pieceCharacters = 0;
    wxRichTextAttr m_baseAttributes;  // the editor's own, kept from the first note
    bool m_baseAttributesKept = false;
    std::shared_ptr<Reading> m_reading;       // the note on its way, null once read
    std::unique_ptr<wxRichTextBuffer> m_read;  // what is left to move
    // Readers of notes that were dropped still run to their end; they are
    // joined once done, and at the latest when this object goes.
    std::vector<std::pair<std::shared_ptr<Reading>, std::thread>> m_readers;
};
