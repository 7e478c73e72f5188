// Documents dragged from a search window's documents list onto the topic's
// own list: the "wxOccurence" data object that carries their ids, the drop
// target of the topic's list, and the small dialog that lists the documents
// a command on several of them failed on. GUI thread.
#pragma once

#include <wx/dataobj.h>
#include <wx/dialog.h>
#include <wx/dnd.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class DocumentsList;
class wxScrolledWindow;

// The "wxOccurence" payload: a marker of this process, the number of ids and
// the ids. Nothing in it points into the sender's memory, and a payload from
// another process never decodes.
std::string EncodeDocumentIds(const std::vector<int64_t>& ids);
// The ids of a payload made by EncodeDocumentIds in this process; none for a
// payload of another process, or one whose length does not match its count.
std::optional<std::vector<int64_t>> DecodeDocumentIds(const void* data, size_t size);

// The data format registered under the id "wxOccurence".
const wxDataFormat& OccurenceDataFormat();

class DragDropOccurence : public wxDataObjectSimple {
public:
    explicit DragDropOccurence(std::vector<int64_t> ids);
    ~DragDropOccurence() override;

    size_t GetDataSize() const override;
    bool GetDataHere(void* buffer) const override;
    // Takes the ids of a payload; false, keeping none, when it is refused
    // (see DecodeDocumentIds).
    bool SetData(size_t size, const void* buffer) override;

    size_t GetDataSize(const wxDataFormat&) const override { return GetDataSize(); }
    bool GetDataHere(const wxDataFormat&, void* buffer) const override
    {
        return GetDataHere(buffer);
    }
    bool SetData(const wxDataFormat&, size_t size, const void* buffer) override
    {
        return SetData(size, buffer);
    }

    // Whether the last SetData delivered ids, or the object was built with
    // them; cleared by Forget before a drop asks for the data.
    bool HasIds() const { return m_hasIds; }
    void Forget();

    std::vector<int64_t> m_ids;

private:
    bool m_hasIds = true;
};

// The drop target of a documents list in mode 2, owned by the list once
// attached. A drop links the dropped documents to the topic on display.
class DropOccurenceTarget : public wxDropTarget {
public:
    DropOccurenceTarget(DocumentsList* list, std::vector<int64_t> ids);
    ~DropOccurenceTarget() override;

    // Data that cannot be had, or that is not this process's, logs "Failed
    // to get drag and drop data" and ends the drop with wxDragNone; a topic
    // that takes no documents (the orphans holder, one the user may not
    // write) links nothing.
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult suggested) override;

    DocumentsList* m_list;
};

// Links the documents to the topic on display, in order, then shows the
// topic again once. Nothing is linked while the orphans holder is shown, or
// when the user may not write the topic. Whether the documents were linked.
bool LinkDocumentsToShownTopic(const std::vector<int64_t>& ids);

// Runs the drag of data out of source, allowing a move, until it ends; the
// real one runs the toolkit's drag. Tests put another in.
using OccurenceDragRunner = std::function<void(wxWindow* source, DragDropOccurence& data)>;
OccurenceDragRunner& CurrentOccurenceDragRunner();

// "Errors": the message above the names of the documents it concerns, in a
// scrolled list. The constructor shows the dialog modally and returns when
// it is closed.
class MultiFileErrors : public wxDialog {
public:
    MultiFileErrors(wxWindow* parent, wxString message, std::vector<wxString> fileNames);
    ~MultiFileErrors() override;

    // Ends the modal loop with code 0.
    void OnClose(wxCommandEvent& event);

    wxScrolledWindow* m_names = nullptr;

private:
    wxDECLARE_EVENT_TABLE();
};
