// Topics dragged between the program's own windows: the record that names
// one, the data object that carries it in the "wxTopic" format, and the drop
// targets that hand a dropped record to the drop action of their window.
// GUI thread.
#pragma once

#include <wx/dataobj.h>
#include <wx/dnd.h>
#include <wx/log.h>
#include <wx/string.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// A topic as a drag, a drop action or a shortcut names it (the scope and
// user-or-group formats carry the same record).
struct TopicRef {
    int64_t id = 0;  // 0: none
    wxString name;   // as shown
    int64_t scope_id = 0;  // 0: any scope
    int64_t role_id = 0;   // 0: none
};

// What every drag payload of this process starts with: 16 bytes drawn at
// random once, so that a payload of another process (or of an earlier run)
// never matches.
using DragMarker = std::array<unsigned char, 16>;
const DragMarker& ThisProcessDragMarker();

// The "wxTopic" payload: a marker of this process, the three ids and the
// name as UTF-8, with its length. Nothing in it points into the sender's
// memory, and a payload from another process never decodes.
std::string EncodeTopicRef(const TopicRef& topic);
// The record of a payload made by EncodeTopicRef in this process; none for
// a payload of another process, a short or overlong one, or a name that is
// not UTF-8.
std::optional<TopicRef> DecodeTopicRef(const void* data, size_t size);

// The data format registered under the id "wxTopic".
const wxDataFormat& TopicDataFormat();

// The data object of one dragged topic. Every payload it sends carries role
// 0, whatever the source filled in.
class DragDropTopic : public wxDataObjectSimple {
public:
    explicit DragDropTopic(TopicRef topic);
    // The same record under another format: the scope ("wxScope") and the
    // user-or-group ("wxSecurity") drags derive from this.
    DragDropTopic(TopicRef topic, const wxDataFormat& format);
    ~DragDropTopic() override;

    size_t GetDataSize() const override;
    bool GetDataHere(void* buffer) const override;
    // Takes the record from a payload; false, keeping none, when the payload
    // is refused (see DecodeTopicRef).
    bool SetData(size_t size, const void* buffer) override;

    // The format variants, for callers that name the format.
    size_t GetDataSize(const wxDataFormat&) const override { return GetDataSize(); }
    bool GetDataHere(const wxDataFormat&, void* buffer) const override
    {
        return GetDataHere(buffer);
    }
    bool SetData(const wxDataFormat&, size_t size, const void* buffer) override
    {
        return SetData(size, buffer);
    }

    TopicRef GetTopic() const { return m_topic; }
    // Whether the last SetData delivered a record, or the object was built
    // with one; cleared by Forget before a drop asks for the data.
    bool HasTopic() const { return m_hasTopic; }
    void Forget();

private:
    TopicRef m_topic;
    bool m_hasTopic = true;
};

// The base of every topic drop target: it owns a DragDropTopic of the
// record it was built with (the link panes pass an empty one).
class DropTopicTarget : public wxDropTarget {
public:
    DropTopicTarget(wxWindow* owner, TopicRef topic);
    // A target of another format derived from DragDropTopic; it takes the
    // data object.
    explicit DropTopicTarget(DragDropTopic* data);
    ~DropTopicTarget() override;

protected:
    // Fetches the dropped record and hands it to the action, which returns
    // true when it refused the drop. Data that cannot be had, or that was
    // refused as foreign, logs "Failed to get drag and drop data" and ends
    // the drop with wxDragNone, as does a refusing action.
    template <typename Action>
    wxDragResult DeliverDrop(wxDragResult suggested, Action&& action)
    {
        auto* data = static_cast<DragDropTopic*>(GetDataObject());
        data->Forget();
        if (!GetData() || !data->HasTopic()) {
            wxLogError("Failed to get drag and drop data");
            return wxDragNone;
        }
        return action(data->GetTopic()) ? wxDragNone : suggested;
    }
};

// The drop target of one kind of window: it calls the window's drop action,
// bool Owner::OnTopicDrop(int x, int y, TopicRef topic), with the drop
// position in the window's coordinates.
template <typename Owner>
class DropTopicTargetFor : public DropTopicTarget {
public:
    DropTopicTargetFor(Owner* owner, TopicRef topic)
        : DropTopicTarget(owner, std::move(topic)), m_owner(owner)
    {
    }

    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult suggested) override
    {
        return DeliverDrop(suggested,
                           [&](TopicRef topic) { return m_owner->OnTopicDrop(x, y, topic); });
    }

    Owner* m_owner;
};
