/*
 * Carries a topic reference through drag and drop. EncodeTopicRef writes a random marker drawn
 * once per process, the id, scope and role, and the UTF-8 name after its length. DecodeTopicRef
 * accepts only data that starts with that same marker and whose size matches the stated name
 * length exactly. DragDropTopic serves the payload to the toolkit and takes it back, and
 * DropTopicTarget hands the toolkit a DragDropTopic.
 */
#include "shell/topic_drag.h"

#include <array>
#include <cstring>
#include <random>

const DragMarker& ThisProcessDragMarker()
{
    // Drawn once, on first use. A payload from another process starts with its own random marker,
    // so it almost never decodes here.
    static const DragMarker marker = [] {
        DragMarker drawn;
        std::random_device source;
        // Each step copies 4 bytes, which requires the marker's size to be a multiple of 4.
        for (size_t i = 0; i < drawn.size(); i += 4) {
            const uint32_t bits = source();
            std::memcpy(drawn.data() + i, &bits, 4);
        }
        return drawn;
    }();
    return marker;
}

namespace {

// marker, id, scope, role, name length, name bytes
constexpr size_t HeaderSize = sizeof(DragMarker) + 3 * sizeof(int64_t) + sizeof(uint32_t);

template <typename T>
void Put(std::string& out, T value)
{
    // Writes the value's raw bytes in this machine's byte order. Only a decoder holding the same
    // marker accepts them.
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
T Take(const unsigned char*& in)
{
    T value;
    // memcpy, because in need not be aligned for T.
    std::memcpy(&value, in, sizeof value);
    in += sizeof value;
    return value;
}

}  // namespace

std::string EncodeTopicRef(const TopicRef& topic)
{
    const wxScopedCharBuffer name = topic.name.utf8_str();
    std::string out;
    out.reserve(HeaderSize + name.length());
    const DragMarker& marker = ThisProcessDragMarker();
    out.append(reinterpret_cast<const char*>(marker.data()), marker.size());
    Put(out, topic.id);
    Put(out, topic.scope_id);
    Put(out, topic.role_id);
    Put(out, static_cast<uint32_t>(name.length()));
    out.append(name.data(), name.length());
    return out;
}

std::optional<TopicRef> DecodeTopicRef(const void* data, size_t size)
{
    if (!data || size < HeaderSize)
        return std::nullopt;
    const auto* in = static_cast<const unsigned char*>(data);
    const DragMarker& marker = ThisProcessDragMarker();
    if (std::memcmp(in, marker.data(), marker.size()) != 0)
        return std::nullopt;
    in += marker.size();
    TopicRef topic;
    topic.id = Take<int64_t>(in);
    topic.scope_id = Take<int64_t>(in);
    topic.role_id = Take<int64_t>(in);
    const uint32_t length = Take<uint32_t>(in);
    // size is at least HeaderSize here, so the subtraction cannot wrap. A name of "ab" needs a
    // size of exactly HeaderSize + 2.
    if (size - HeaderSize != length)
        return std::nullopt;
    topic.name = wxString::FromUTF8(reinterpret_cast<const char*>(in), length);
    // Bytes that give an empty name are treated as malformed UTF-8 and refused.
    if (topic.name.empty() && length != 0)
        return std::nullopt;
    return topic;
}

const wxDataFormat& TopicDataFormat()
{
    static const wxDataFormat format("wxTopic");
    return format;
}

DragDropTopic::DragDropTopic(TopicRef topic) : DragDropTopic(std::move(topic), TopicDataFormat()) {}

DragDropTopic::DragDropTopic(TopicRef topic, const wxDataFormat& format)
    : wxDataObjectSimple(format), m_topic(std::move(topic))
{
    // The role is cleared, so every payload this object encodes carries role 0.
    m_topic.role_id = 0;
}

DragDropTopic::~DragDropTopic() = default;

// Encodes the payload to learn its size. GetDataHere encodes it again and gets the same bytes,
// because the marker and the topic do not change between the calls.
size_t DragDropTopic::GetDataSize() const { return EncodeTopicRef(m_topic).size(); }

bool DragDropTopic::GetDataHere(void* buffer) const
{
    const std::string payload = EncodeTopicRef(m_topic);
    // buffer must hold at least GetDataSize() bytes.
    std::memcpy(buffer, payload.data(), payload.size());
    return true;
}

bool DragDropTopic::SetData(size_t size, const void* buffer)
{
    std::optional<TopicRef> topic = DecodeTopicRef(buffer, size);
    // A failed decode leaves an empty TopicRef and m_hasTopic false.
    m_hasTopic = topic.has_value();
    m_topic = topic.value_or(TopicRef());
    return m_hasTopic;
}

void DragDropTopic::Forget()
{
    m_topic = TopicRef();
    m_hasTopic = false;
}

DropTopicTarget::DropTopicTarget(wxWindow*, TopicRef topic)
    : wxDropTarget(new DragDropTopic(std::move(topic)))
{
}

DropTopicTarget::DropTopicTarget(DragDropTopic* data) : wxDropTarget(data) {}

// wxDropTarget deletes its data object.
DropTopicTarget::~DropTopicTarget() = default;
