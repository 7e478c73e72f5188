/*
 * Moves document ids between documents lists by drag and drop, and shows the documents that a
 * command on several of them failed on. EncodeDocumentIds packs the ids behind this process's drag
 * marker and a count. DragDropOccurence encodes again on each size or data request, and decodes
 * through DecodeDocumentIds when data arrives. DropOccurenceTarget clears its data object, fetches
 * the drop and hands the ids to LinkDocumentsToShownTopic, which links them to the topic in
 * g_CurrentTopicId and shows that topic again. The drag itself runs through a replaceable runner,
 * and MultiFileErrors builds, shows and closes its modal dialog inside its own constructor.
 */
#include "documents/document_drag.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cstring>

#include "documents/documents_list.h"
#include "shell/bitmap_panel.h"
#include "shell/globals.h"
#include "shell/main_window_seam.h"
#include "shell/plugin_binding.h"
#include "shell/program_images.h"
#include "shell/rights.h"
#include "shell/topic_drag.h"
#include "shell/wrap_text.h"

namespace {

// marker, then the number of ids
constexpr size_t OccurenceHeaderSize = sizeof(DragMarker) + sizeof(uint64_t);

// Because the Close button has the id wxID_CANCEL, the Escape key in the dialog triggers the same
// handler.
constexpr int IdErrorsClose = wxID_CANCEL;

}  // namespace

std::string EncodeDocumentIds(const std::vector<int64_t>& ids)
{
    std::string out;
    // Reserves exactly the header plus eight bytes per id: for three ids, that is the marker, 8
    // count bytes and 24 id bytes.
    out.reserve(OccurenceHeaderSize + ids.size() * sizeof(int64_t));
    const DragMarker& marker = ThisProcessDragMarker();
    // The marker goes first so that DecodeDocumentIds can refuse any payload whose first bytes
    // differ.
    out.append(reinterpret_cast<const char*>(marker.data()), marker.size());
    const uint64_t count = ids.size();
    // The count and the ids are written as raw memory in this machine's byte order, and
    // DecodeDocumentIds reads them back the same way with memcpy.
    out.append(reinterpret_cast<const char*>(&count), sizeof count);
    // An empty list writes the header alone.
    if (!ids.empty())
        out.append(reinterpret_cast<const char*>(ids.data()), ids.size() * sizeof(int64_t));
    return out;
}

std::optional<std::vector<int64_t>> DecodeDocumentIds(const void* data, size_t size)
{
    // A payload shorter than the marker plus the count has no count to read, and a null pointer is
    // refused the same way.
    if (!data || size < OccurenceHeaderSize)
        return std::nullopt;
    const auto* in = static_cast<const unsigned char*>(data);
    const DragMarker& marker = ThisProcessDragMarker();
    if (std::memcmp(in, marker.data(), marker.size()) != 0)
        return std::nullopt;
    uint64_t count = 0;
    // The count is copied with memcpy because it sits right after the marker, at an offset that
    // need not be aligned for uint64_t.
    std::memcpy(&count, in + marker.size(), sizeof count);
    // Compared by division, so that no count can overflow the product.
    const size_t rest = size - OccurenceHeaderSize;
    // Example: with 24 bytes after the header, the count must be 3. With 20 bytes, or with a count
    // of 4, the payload is refused.
    if (rest % sizeof(int64_t) != 0 || rest / sizeof(int64_t) != count)
        return std::nullopt;
    std::vector<int64_t> ids(count);
    // When the count is zero, rest is zero too, so nothing is copied.
    if (count > 0)
        std::memcpy(ids.data(), in + OccurenceHeaderSize, rest);
    return ids;
}

const wxDataFormat& OccurenceDataFormat()
{
    // The format is built on first use and shared by every data object and drop target afterwards.
    static const wxDataFormat format("wxOccurence");
    return format;
}

DragDropOccurence::DragDropOccurence(std::vector<int64_t> ids)
    : wxDataObjectSimple(OccurenceDataFormat()), m_ids(std::move(ids))
{
}

DragDropOccurence::~DragDropOccurence() = default;

// Encodes the ids only to measure them. GetDataHere encodes again, so the two calls agree as long
// as m_ids does not change between them.
size_t DragDropOccurence::GetDataSize() const { return EncodeDocumentIds(m_ids).size(); }

bool DragDropOccurence::GetDataHere(void* buffer) const
{
    const std::string payload = EncodeDocumentIds(m_ids);
    // The buffer must hold GetDataSize() bytes.
    std::memcpy(buffer, payload.data(), payload.size());
    return true;
}

bool DragDropOccurence::SetData(size_t size, const void* buffer)
{
    std::optional<std::vector<int64_t>> ids = DecodeDocumentIds(buffer, size);
    // A refused payload leaves m_ids empty and HasIds false, which the drop target can tell apart
    // from a valid empty list.
    m_hasIds = ids.has_value();
    m_ids = ids.value_or(std::vector<int64_t>());
    return m_hasIds;
}

void DragDropOccurence::Forget()
{
    m_ids.clear();
    m_hasIds = false;
}

// The data object is created here and handed to wxDropTarget, which owns it from then on.
DropOccurenceTarget::DropOccurenceTarget(DocumentsList* list, std::vector<int64_t> ids)
    : wxDropTarget(new DragDropOccurence(std::move(ids))), m_list(list)
{
}

// wxDropTarget deletes its data object.
DropOccurenceTarget::~DropOccurenceTarget() = default;

wxDragResult DropOccurenceTarget::OnData(wxCoord, wxCoord, wxDragResult suggested)
{
    auto* data = static_cast<DragDropOccurence*>(GetDataObject());
    // Cleared first, so that HasIds reflects only what this drop's GetData delivered and not ids
    // left from the constructor or an earlier drop.
    data->Forget();
    if (!GetData() || !data->HasIds()) {
        wxLogError("%s", _("Failed to get drag and drop data"));
        return wxDragNone;
    }
    // The next drop overwrites the data object: work on a copy.
    const std::vector<int64_t> ids = data->m_ids;
    // While the orphans holder is shown, the drop is reported with the suggested result, but
    // nothing is linked.
    if (g_CurrentTopicId == NodeIdOrphans)
        return suggested;
    // A refused link, for example no main window or no write access, turns the drop into
    // wxDragNone.
    return LinkDocumentsToShownTopic(ids) ? suggested : wxDragNone;
}

bool LinkDocumentsToShownTopic(const std::vector<int64_t>& ids)
{
    if (g_CurrentTopicId == NodeIdOrphans || !MainWindow())
        return false;
    const TopicRecord& topic = MainWindow()->ShownTopic();
    // Only full write access passes; any other access leaves every document unlinked.
    if (CheckRights(topic.user_id, topic.group_id, topic.rights) != AccessWrite)
        return false;
    // A failed link shows in the reloaded list.
    for (int64_t id : ids)
        store::LinkDoc(g_CurrentTopicId, id, nullptr, nullptr);
    // The topic is shown again once, after all the links, so the list reflects the whole batch.
    MainWindow()->ShowTopic(g_CurrentTopicId);
    return true;
}

OccurenceDragRunner& CurrentOccurenceDragRunner()
{
    // Built on first use. Tests can assign another runner through the returned reference, and
    // every later drag uses it.
    static OccurenceDragRunner runner = [](wxWindow* source, DragDropOccurence& data) {
        wxDropSource drag(data, source);
        // Blocks until the user drops or cancels. The result is not looked at, because the drop
        // target does the linking.
        drag.DoDragDrop(wxDrag_AllowMove);
    };
    return runner;
}

wxBEGIN_EVENT_TABLE(MultiFileErrors, wxDialog)
    EVT_BUTTON(IdErrorsClose, MultiFileErrors::OnClose)
wxEND_EVENT_TABLE()

MultiFileErrors::MultiFileErrors(wxWindow* parent, wxString message,
                                 std::vector<wxString> fileNames)
    : wxDialog(parent, wxID_ANY, _("Errors"), wxDefaultPosition, wxSize(400, 300),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX, "dialog")
{
    SetIcon(ProgramIcon());

    wxPanel* background = NewDefaultBackgroundPanel(this);

    std::string wrapped;
    // Wraps the message to a width of 350 so that it fits inside the dialog, which is 400 wide.
    WrapText(message.utf8_string(), &wrapped, 350);
    auto* text = new wxStaticText(background, wxID_ANY, wxString::FromUTF8(wrapped),
                                  wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);

    m_names = new wxScrolledWindow(background, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxSUNKEN_BORDER | wxVSCROLL);
    auto* names = new wxBoxSizer(wxVERTICAL);
    for (const wxString& name : fileNames)
        names->Add(new wxStaticText(m_names, wxID_ANY, wxControl::EscapeMnemonics(name)));
    m_names->SetSizer(names);
    const int contentHeight = names->GetMinSize().y;
    // Scrolls in steps of 10 pixels, with the number of steps rounded up: 95 pixels of names give
    // 10 steps, so the last name can still be reached.
    m_names->SetScrollbars(0, 10, 0, (contentHeight + 9) / 10);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(background, IdErrorsClose, _("Close")),
                 wxSizerFlags().Border(wxALL, 5));

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(text, wxSizerFlags().Centre().Border(wxALL, 5));
    column->Add(m_names, wxSizerFlags(1).Expand().Border(wxALL, 5));
    column->Add(buttons, wxSizerFlags().Centre());
    background->SetSizer(column);

    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(background, wxSizerFlags(1).Expand());
    SetSizer(outer);
    Layout();
    CentreOnParent();
    // The constructor blocks here until OnClose ends the modal loop, so the caller gets control
    // back only after the dialog closes.
    ShowModal();
}

MultiFileErrors::~MultiFileErrors() = default;

void MultiFileErrors::OnClose(wxCommandEvent&)
{
    EndModal(0);
}
