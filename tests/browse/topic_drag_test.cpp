// Dragged topics: the "wxTopic" payload, its refusals, and the drop
// targets that hand a dropped topic to their window's action.
#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/log.h>
#include <wx/window.h>

#include <string>
#include <vector>

#include "shell/topic_drag.h"

namespace {

// Non-ASCII UTF-8 sequences, an ampersand and a tab in one name, so any byte lost or re-encoded on
// the way fails the name comparisons.
const wxString Name = wxString::FromUTF8("Caf\xc3\xa9 & co\tLtd \xf0\x9f\x98\x80");

// The fields are read below as id, name, scope and role; the role 12 is here only to show that it
// is dropped.
TopicRef Sample() { return TopicRef{42, Name, 7, 12}; }

// The bytes a data object offers for the drag.
std::string PayloadOf(const DragDropTopic& data)
{
    // The buffer is sized by GetDataSize and filled by GetDataHere; a false return fails the
    // calling test, but the buffer is still returned.
    std::string payload(data.GetDataSize(), '\0');
    EXPECT_TRUE(data.GetDataHere(payload.data()));
    return payload;
}

TEST(DragDropTopic, CarriesTheRecordAsBytesWithRoleZero)
{
    const DragDropTopic source(Sample());
    // Sample carries role 12, yet the data object reports 0 already on the sending side.
    EXPECT_EQ(source.GetTopic().role_id, 0) << "a dragged topic never carries a role";
    // Exactly one format is offered for both getting and setting, and it has the same id either
    // way.
    EXPECT_EQ(source.GetFormatCount(wxDataObject::Get), 1u);
    EXPECT_EQ(source.GetFormatCount(wxDataObject::Set), 1u);
    EXPECT_EQ(source.GetPreferredFormat(wxDataObject::Get).GetId(), "wxTopic");
    EXPECT_EQ(source.GetPreferredFormat(wxDataObject::Set).GetId(), "wxTopic");
    wxDataFormat formats[1];
    source.GetAllFormats(formats);
    EXPECT_EQ(formats[0], TopicDataFormat());

    const std::string payload = PayloadOf(source);
    // The size query with a format and the one without it both match the bytes actually written.
    EXPECT_EQ(source.GetDataSize(TopicDataFormat()), payload.size());
    // The name travels as its UTF-8 bytes, not as the sender's string.
    EXPECT_NE(payload.find(Name.utf8_string()), std::string::npos);

    // The receiver starts from an empty topic, so everything checked below comes from the bytes.
    DragDropTopic target(TopicRef{});
    ASSERT_TRUE(target.SetData(TopicDataFormat(), payload.size(), payload.data()));
    EXPECT_TRUE(target.HasTopic());
    const TopicRef topic = target.GetTopic();
    EXPECT_EQ(topic.id, 42);
    EXPECT_EQ(topic.name, Name);
    EXPECT_EQ(topic.scope_id, 7);
    EXPECT_EQ(topic.role_id, 0);

    // Ids keep all their bits; an empty name is a name.
    const DragDropTopic big(TopicRef{int64_t(1) << 40, "", -(int64_t(1) << 33), 0});
    const std::string bigPayload = PayloadOf(big);
    // The SetData overload without a format accepts the same bytes and replaces the topic decoded
    // earlier.
    ASSERT_TRUE(target.SetData(bigPayload.size(), bigPayload.data()));
    EXPECT_EQ(target.GetTopic().id, int64_t(1) << 40);
    EXPECT_EQ(target.GetTopic().scope_id, -(int64_t(1) << 33));
    EXPECT_TRUE(target.GetTopic().name.empty());
}

TEST(DragDropTopic, RefusesShortForeignAndMalformedPayloads)
{
    const std::string payload = PayloadOf(DragDropTopic(Sample()));
    struct Case {
        std::string what;
        std::string bytes;
    };
    std::vector<Case> cases;
    // Every prefix from 0 bytes up to one byte short of the full payload must be refused.
    for (size_t size = 0; size < payload.size(); ++size)
        cases.push_back({"cut to " + std::to_string(size) + " bytes", payload.substr(0, size)});
    cases.push_back({"a byte too many", payload + "x"});
    // Another process draws another marker: the first bytes differ.
    for (size_t at : {size_t(0), size_t(15)}) {
        std::string foreign = payload;
        // XOR with 0x5a always changes the byte, so each case differs from the real payload in
        // that one position only.
        foreign[at] = static_cast<char>(foreign[at] ^ 0x5a);
        cases.push_back({"marker byte " + std::to_string(at) + " of another process", foreign});
    }
    std::string badName = payload;
    // 0xff never occurs in UTF-8, so the name's bytes can no longer be decoded.
    badName[badName.size() - 4] = '\xff';
    cases.push_back({"a name that is not UTF-8", badName});

    for (const Case& c : cases) {
        // Each target starts out holding Sample, so these checks also show that a refused SetData
        // clears the earlier topic, leaving id 0.
        DragDropTopic target(Sample());
        EXPECT_FALSE(target.SetData(c.bytes.size(), c.bytes.data())) << c.what;
        EXPECT_FALSE(target.HasTopic()) << c.what;
        EXPECT_EQ(target.GetTopic().id, 0) << c.what;
        // The free decoder must refuse the same bytes as the data object.
        EXPECT_FALSE(DecodeTopicRef(c.bytes.data(), c.bytes.size())) << c.what;
    }
    // A null buffer is refused even when its size is correct.
    EXPECT_FALSE(DecodeTopicRef(nullptr, payload.size()));
}

TEST(DragDropTopic, TravelsThroughTheToolkitUnderItsFormat)
{
    ASSERT_TRUE(wxTheClipboard->Open());
    // The clipboard takes ownership of the new data object.
    EXPECT_TRUE(wxTheClipboard->SetData(new DragDropTopic(Sample())));
    wxTheClipboard->Close();
    ASSERT_TRUE(wxTheClipboard->Open());
    EXPECT_TRUE(wxTheClipboard->IsSupported(TopicDataFormat()));
    DragDropTopic received(TopicRef{});
    EXPECT_TRUE(wxTheClipboard->GetData(received));
    // Cleared so the topic does not stay on the clipboard after the test.
    wxTheClipboard->Clear();
    wxTheClipboard->Close();
    EXPECT_TRUE(received.HasTopic());
    EXPECT_EQ(received.GetTopic().id, 42);
    EXPECT_EQ(received.GetTopic().name, Name);
}

// A window's drop action that records what reached it.
struct Owner : wxWindow {
    // Records every call; the returned flag is what OnData sees, and true makes OnData answer
    // wxDragNone.
    bool OnTopicDrop(int x, int y, TopicRef topic)
    {
        drops.push_back({x, y, topic});
        return refuse;
    }
    struct Drop {
        int x, y;
        TopicRef topic;
    };
    std::vector<Drop> drops;
    bool refuse = false;
};

// A drop target whose toolkit delivers the given bytes, or nothing.
class DeliveringTarget : public DropTopicTargetFor<Owner> {
public:
    explicit DeliveringTarget(Owner* owner) : DropTopicTargetFor<Owner>(owner, TopicRef{}) {}
    // Returns false when no bytes are set, as the toolkit does when it has no data. Otherwise it
    // feeds the bytes to the target's data object and returns true whatever SetData made of them,
    // so any refusal must come from the data object's own state.
    bool GetData() override
    {
        if (!delivered)
            return false;
        GetDataObject()->SetData(TopicDataFormat(), delivered->size(), delivered->data());
        return true;
    }
    const std::string* delivered = nullptr;
};

class RecordingLog : public wxLog {
public:
    std::vector<wxString> errors;

protected:
    // Only error-level records are kept; every other level is dropped.
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override
    {
        if (level == wxLOG_Error)
            errors.push_back(message);
    }
};

TEST(DropTopicTarget, HandsTheTopicToTheActionOrEndsTheDrop)
{
    Owner owner;
    DeliveringTarget target(&owner);
    RecordingLog log;
    // The previous log target is put back at the end of the test.
    wxLog* previous = wxLog::SetActiveTarget(&log);
    const std::string payload = PayloadOf(DragDropTopic(Sample()));
    std::string foreign = payload;
    // One marker byte is changed by one.
    foreign[3] = static_cast<char>(foreign[3] + 1);

    target.delivered = &payload;
    // A good payload reaches the action along with the drop point, and the suggested result comes
    // back unchanged.
    EXPECT_EQ(target.OnData(5, 6, wxDragMove), wxDragMove);
    ASSERT_EQ(owner.drops.size(), 1u);
    EXPECT_EQ(owner.drops[0].x, 5);
    EXPECT_EQ(owner.drops[0].y, 6);
    EXPECT_EQ(owner.drops[0].topic.id, 42);
    EXPECT_EQ(owner.drops[0].topic.name, Name);
    EXPECT_EQ(owner.drops[0].topic.role_id, 0);

    owner.refuse = true;
    // A refusal by the action is not a data failure: it is still recorded as a second drop and
    // logs no error.
    EXPECT_EQ(target.OnData(5, 6, wxDragCopy), wxDragNone) << "refused by the action";
    EXPECT_EQ(owner.drops.size(), 2u);
    EXPECT_TRUE(log.errors.empty());

    const std::string shortPayload = payload.substr(0, 20);
    const std::string* deliveries[] = {&foreign, &shortPayload, nullptr};
    // Foreign bytes, a short payload and no data at all each end the drop without calling the
    // action.
    for (const std::string* bytes : deliveries) {
        target.delivered = bytes;
        EXPECT_EQ(target.OnData(5, 6, wxDragCopy), wxDragNone);
    }
    // The toolkit's own target outside a drag has no data to give.
    DropTopicTargetFor<Owner> plain(&owner, TopicRef{});
    EXPECT_EQ(plain.OnData(5, 6, wxDragCopy), wxDragNone);
    EXPECT_EQ(owner.drops.size(), 2u) << "nothing refused by the data reaches the action";
    // Four errors in all: the three failed deliveries plus the plain target's.
    EXPECT_EQ(log.errors, std::vector<wxString>(4, "Failed to get drag and drop data"));
    wxLog::SetActiveTarget(previous);
}

}  // namespace
