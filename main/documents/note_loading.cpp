// Putting a stored note into the note editor in pieces.
#include "documents/note_loading.h"

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/richtext/richtextxml.h>
#include <wx/textfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>

#include "lodestore.h"

namespace {

// Notes up to this size are read on the GUI thread: reading them takes a
// few milliseconds.
constexpr size_t kReadInPlaceBytes = 64 * 1024;
// The first piece; later pieces are sized from the time the one before
// took, to take about kPieceMs each. Each piece also costs a walk over
// the paragraphs already in (the toolkit's range and layout bookkeeping),
// so pieces that are too small make the whole note take time that grows
// with the square of its paragraphs.
constexpr size_t kPieceParagraphs = 40;
constexpr long kPieceCharacters = 8000;
constexpr double kPieceMs = 40;
constexpr double kPieceGrowth = 2;  // at most, from one piece to the next

constexpr wchar_t kReplacement = 0xFFFD;

}  // namespace

wxString DecodeUtf8Lossy(const std::string& text)
{
    if (text.empty())
        return wxString();
    const wxString valid = wxString::FromUTF8(text.data(), text.size());
    if (!valid.empty())
        return valid;
    wxString out;
    out.reserve(text.size());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out += wxUniChar(lead);
            ++i;
            continue;
        }
        size_t length = 0;
        uint32_t code = 0;
        uint32_t least = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, code = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code = lead & 0x07, least = 0x10000;
        }
        bool good = length != 0 && i + length <= n;
        for (size_t k = 1; good && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            good = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        good = good && code >= least && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (good) {
            out += wxUniChar(code);
            i += length;
        } else {
            // One byte at a time, so that what follows a bad byte still shows.
            out += wxUniChar(kReplacement);
            ++i;
        }
    }
    return out;
}

std::unique_ptr<wxRichTextBuffer> ReadNote(const std::string& stored)
{
    // The store's stand-in for a note with empty data is no text to show.
    static const std::string none;
    const std::string& note = stored == kEmptyNoteText ? none : stored;
    // A note that does not parse is shown as text, not reported.
    wxLogNull quiet;
    auto buffer = std::make_unique<wxRichTextBuffer>();
    if (note.compare(0, 5, "<?xml") == 0) {
        // A handler of its own: the process-wide list is the GUI thread's.
        wxRichTextXMLHandler handler("XML", "xml", wxRICHTEXT_TYPE_XML);
        wxMemoryInputStream stream(note.data(), note.size());
        if (handler.LoadFile(buffer.get(), stream)) {
            buffer->UpdateRanges();
            return buffer;
        }
        // Broken XML shows as the text it is.
        buffer = std::make_unique<wxRichTextBuffer>();
    }
    buffer->DeleteChildren();
    // Line ends of any system, as the editor's own text input takes them.
    const wxString text = wxTextFile::Translate(DecodeUtf8Lossy(note), wxTextFileType_Unix);
    buffer->AddParagraphs(text);
    // A last line end opens an empty last paragraph, as typing it would.
    if (!text.empty() && text.Last() == '\n')
        buffer->AddParagraph(wxEmptyString);
    buffer->UpdateRanges();
    return buffer;
}

struct NoteLoading::Reading {
    explicit Reading(std::string text) : text(std::move(text)) {}
    const std::string text;
    // Written by the reader before it queues its hand-over; read on the GUI
    // thread only after that.
    std::unique_ptr<wxRichTextBuffer> result;
    std::atomic<bool> ended{false};
};

NoteLoading::NoteLoading(wxRichTextCtrl* editor, std::function<void()> onWhole)
    : m_editor(editor), m_onWhole(std::move(onWhole))
{
    m_editor->Bind(wxEVT_IDLE, &NoteLoading::OnIdle, this);
}

NoteLoading::~NoteLoading()
{
    m_editor->Unbind(wxEVT_IDLE, &NoteLoading::OnIdle, this);
    for (auto& reader : m_readers)
        reader.second.join();
}

void NoteLoading::Start(const std::string& note)
{
    m_read.reset();
    m_reading.reset();
    JoinFinishedReaders();
    m_editor->Clear();
    m_pending = true;
    if (note.size() <= kReadInPlaceBytes) {
        m_read = ReadNote(note);
        m_firstPiece = true;
        MoveFirstPiece();
        return;
    }
    auto reading = std::make_shared<Reading>(note);
    m_reading = reading;
    m_readers.emplace_back(reading, std::thread([this, reading] {
        reading->result = ReadNote(reading->text);
        CallAfter([this, reading] { OnReadingDone(reading); });
        reading->ended = true;
    }));
}

void NoteLoading::Finish()
{
    if (!m_pending)
        return;
    if (m_reading) {
        for (auto it = m_readers.begin(); it != m_readers.end(); ++it) {
            if (it->first == m_reading) {
                it->second.join();
                m_readers.erase(it);
                break;
            }
        }
        // Its queued hand-over finds it dropped.
        m_read = std::move(m_reading->result);
        m_reading.reset();
        m_firstPiece = true;
    }
    MovePiece(SIZE_MAX, LONG_MAX);
}

void NoteLoading::OnReadingDone(std::shared_ptr<Reading> reading)
{
    JoinFinishedReaders();
    if (reading != m_reading)
        return;
    m_read = std::move(reading->result);
    m_reading.reset();
    m_firstPiece = true;
    MoveFirstPiece();
}

void NoteLoading::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    if (!m_pending || !m_read)
        return;
    const auto start = std::chrono::steady_clock::now();
    MovePiece(m_pieceParagraphs, m_pieceCharacters);
    if (!m_pending)
        return;
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double factor = std::clamp(kPieceMs / std::max(ms, 1.0), 1 / kPieceGrowth, kPieceGrowth);
    m_pieceParagraphs = std::max<size_t>(kPieceParagraphs, m_pieceParagraphs * factor);
    m_pieceCharacters = std::max<long>(kPieceCharacters, m_pieceCharacters * factor);
    event.RequestMore();
}

void NoteLoading::MoveFirstPiece()
{
    m_pieceParagraphs = kPieceParagraphs;
    m_pieceCharacters = kPieceCharacters;
    MovePiece(m_pieceParagraphs, m_pieceCharacters);
}

void NoteLoading::MovePiece(size_t paragraphs, long characters)
{
    wxRichTextBuffer& target = m_editor->GetBuffer();
    if (m_firstPiece) {
        // The editor's own font stays where the note says nothing.
        if (!m_baseAttributesKept) {
            m_baseAttributes = target.GetAttributes();
            m_baseAttributesKept = true;
        }
        wxRichTextAttr attributes = m_baseAttributes;
        attributes.Apply(m_read->GetAttributes());
        target.SetAttributes(attributes);
        target.DeleteChildren();
        m_firstPiece = false;
    }
    wxRichTextObjectList& from = m_read->GetChildren();
    wxRichTextObject* first = nullptr;
    size_t moved = 0;
    long length = 0;
    while (!from.empty() && moved < paragraphs && length < characters) {
        wxRichTextObjectList::compatibility_iterator node = from.GetFirst();
        wxRichTextObject* paragraph = node->GetData();
        from.Erase(node);
        length += paragraph->GetRange().GetLength();
        target.AppendChild(paragraph);
        if (!first)
            first = paragraph;
        ++moved;
    }
    const bool whole = from.empty();
    if (whole && target.GetChildCount() == 0)
        target.AddParagraph(wxEmptyString);
    target.UpdateRanges();
    if (first)
        target.Invalidate(wxRichTextRange(first->GetRange().GetStart(), target.GetOwnRange().GetEnd()));
    else
        target.Invalidate(wxRICHTEXT_ALL);
    m_editor->LayoutContent();
    m_editor->SetupScrollbars();
    // Painting costs a visit to the X server per paragraph shown: only a
    // piece that shows is painted.
    const wxRect shown(m_editor->GetUnscaledPoint(m_editor->GetFirstVisiblePoint()),
                       m_editor->GetUnscaledSize(m_editor->GetClientSize()));
    if (!first || first->GetPosition().y <= shown.GetBottom())
        m_editor->Refresh();
    m_editor->DiscardEdits();
    if (!whole) {
        // The next piece waits for an idle moment: GTK paints and takes
        // input first.
        wxWakeUpIdle();
        return;
    }
    m_read.reset();
    m_pending = false;
    if (m_onWhole)
        m_onWhole();
}

void NoteLoading::JoinFinishedReaders()
{
    for (auto it = m_readers.begin(); it != m_readers.end();) {
        // Only readers that have ended: joining a running one would hold
        // the window.
        if (it->first->ended) {
            it->second.join();
            it = m_readers.erase(it);
        } else {
            ++it;
        }
    }
}
