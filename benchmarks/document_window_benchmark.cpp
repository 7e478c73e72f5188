// Measures the document window on a topic with 1,000 documents and a note
// of 1 MB of text in 5,000 paragraphs, stored as rich-text XML as the editor
// writes it: GetNode for the topic; filling the documents list; the longest
// time one step holds the window while the topic is shown (the click's
// ShowTopic, then each event the loop dispatches until the note is whole);
// the time until the whole note has arrived; and "OK", the SaveNote and
// SaveProps calls that store the note and the properties, with the number
// of statements they run, beside the same for a note of 1 KB.
//
//   xvfb-run -a build/benchmarks/document_window_benchmark [--smallest]
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/richtext/richtextxml.h>
#include <wx/sstream.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "benchmark_start.h"
#include "window_benchmark_main.h"
#include "documents/document_rows.h"
#include "documents/documents_list.h"
#include "documents/window_document.h"
#include "main_window_fixture.h"
#include "shell/globals.h"
#include "shell/plugin_binding.h"
#include "shell/timestamp.h"
#include "shell/topic_tree.h"

using namespace testsupport;

namespace {

bool g_Smallest = false;

int DocumentCount() { return g_Smallest ? 10 : 1000; }
int NoteParagraphs() { return g_Smallest ? 50 : 5000; }
constexpr int kParagraphLength = 199;  // and its line end: 1 MB in 5,000

using Clock = BenchmarkClock;

std::string NoteText(int paragraphs)
{
    std::string text;
    for (int p = 0; p < paragraphs; ++p) {
        std::string line = "Paragraph " + std::to_string(p) + ":";
        while (line.size() < kParagraphLength)
            line += " lorem ipsum dolor sit amet";
        line.resize(kParagraphLength);
        text += (p ? "\n" : "") + line;
    }
    return text;
}

std::string RichText(const std::string& text)
{
    wxRichTextBuffer buffer;
    buffer.DeleteChildren();
    buffer.AddParagraphs(wxString::FromUTF8(text));
    wxStringOutputStream out;
    wxRichTextXMLHandler handler;
    handler.SaveFile(&buffer, out);
    return out.GetString().utf8_string();
}

class DocumentWindowBench : public MainWindowTest {
public:
    void TestBody() override {}

    bool Open()
    {
        SetUp();
        if (HasFailure())
            return false;
        try {
            m_big = Topic("Big", DocumentCount(), RichText(NoteText(NoteParagraphs())));
            m_small = Topic("Small", 1, RichText(NoteText(5)));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return false;
        }
        LogIn();
        if (HasFailure())
            return false;
        OpenMainWindow();
        return !HasFailure();
    }

    void Close() { TearDown(); }

    WindowDocument& Window() { return *Frame().m_documentWindow; }
    int64_t Big() const { return m_big; }
    int64_t Small() const { return m_small; }

    double GetNodeMs(int64_t id)
    {
        TopicRecord topic;
        std::string note;
        const auto start = Clock::now();
        const int result = store::GetNode(id, &topic, 1, &note, &g_RoleIds, &g_RoleNames,
                                          g_CurrentUserId, g_GroupsSql, g_IsAdmin, 0);
        const double ms = MillisecondsSince(start);
        FreeTopicTree(&topic, false);
        return result == TopicRead ? ms : -1;
    }

    double ListFillMs()
    {
        const auto start = Clock::now();
        Window().m_documentsList->m_records = DocumentRecordsOfTopic(Frame().m_currentTopic);
        Window().m_documentsList->Refill();
        return MillisecondsSince(start);
    }

    struct Showing {
        double showTopicMs = 0;  // the click's own step
        double longestHoldMs = 0;
        double wholeMs = 0;
        bool whole = false;
    };
    // Shows the topic as a click does, then runs the event loop one event at
    // a time until the note is whole, timing each step.
    Showing Show(int64_t id)
    {
        Showing showing;
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        const auto start = Clock::now();
        WithMessages({}, [&] { Frame().ShowTopic(id); });
        showing.showTopicMs = showing.longestHoldMs = MillisecondsSince(start);
        while (Window().NoteLoadingPending() && MillisecondsSince(start) < 60000) {
            const auto step = Clock::now();
            loop.DispatchTimeout(50);
            showing.longestHoldMs = std::max(showing.longestHoldMs, MillisecondsSince(step));
        }
        showing.wholeMs = MillisecondsSince(start);
        showing.whole = !Window().NoteLoadingPending() && g_CurrentTopicId == id;
        // Let the last piece be painted outside the measure.
        for (int i = 0; i < 5; ++i)
            wxTheApp->Yield(true);
        return showing;
    }

    struct Saving {
        double ms = 0;
        int64_t statements = 0;
        bool stored = false;
    };
    // What "OK" stores after an edit of the note and the properties: the
    // editor's XML and plain text with SaveNote, the properties with SaveProps.
    Saving SaveNoteAndProperties()
    {
        Saving saving;
        const int64_t before = Questions();
        const auto start = Clock::now();
        wxStringOutputStream out;
        Window().m_noteEditor->GetBuffer().SaveFile(out, wxRICHTEXT_TYPE_XML);
        const std::string xml = out.GetString().utf8_string();
        const std::string plain = Window().m_noteEditor->GetValue().utf8_string();
        TopicRecord& topic = Frame().m_currentTopic;
        const int64_t note = store::SaveNote(g_CurrentUserId, g_MainGroupId, topic.node_id,
                                             topic.scope_ids, xml.c_str(), plain.c_str(),
                                             topic.note_inheritable, MakeTimestamp);
        const int props = store::SaveProps(topic.node_id, &topic.properties);
        saving.ms = MillisecondsSince(start);
        // The status read of `after` counts itself once, as `before` did not.
        saving.statements = Questions() - before - 1;
        saving.stored = note > 0 && props == 0;
        return saving;
    }

private:
    int64_t Questions()
    {
        return std::stoll(Select("show global status like 'Questions'").at(0).at(1));
    }

    int64_t Topic(const std::string& name, int documents, const std::string& note)
    {
        const int64_t topic = Map().Topic(name);
        std::string rows;
        for (int i = 0; i < documents; ++i)
            rows += std::string(i ? ", " : "") + "(1, 1, 'wr-', 'pdf', " +
                    Map().Quote(name + " document " + std::to_string(i) + ".pdf") +
                    ", 'body', 'body', 4, '20260103000000', '20260104000000')";
        Map().Exec("insert into documents (user, group_id, rights, doctype, title, data, "
                   "textsearch, size, date_cre, date_last_modif) values " + rows);
        Map().Exec("insert into node_doc (id_node, id_doc, inheritable) select " +
                   std::to_string(topic) + ", id, 0 from documents where title like " +
                   Map().Quote(name + " document %"));
        Map().LinkDoc(topic, Map().Document(std::to_string(topic), note, "note", "www"));
        for (int i = 0; i < 5; ++i)
            Map().Property(topic, "General", "name " + std::to_string(i), "value");
        return topic;
    }

    int64_t m_big = 0;
    int64_t m_small = 0;
};

std::unique_ptr<DocumentWindowBench> g_Window;

void BM_ShowTopicWithLongNote(benchmark::State& state)
{
    double getNode = 0, listFill = 0, showTopic = 0, hold = 0, whole = 0;
    size_t rows = 0;
    DocumentWindowBench::Saving big, small;
    for (auto _ : state) {
        g_Window->Show(g_Window->Small());
        getNode = g_Window->GetNodeMs(g_Window->Big());
        const DocumentWindowBench::Showing showing = g_Window->Show(g_Window->Big());
        if (getNode < 0 || !showing.whole) {
            state.SkipWithError("the topic was not shown whole");
            break;
        }
        showTopic = showing.showTopicMs;
        hold = showing.longestHoldMs;
        whole = showing.wholeMs;
        state.SetIterationTime(whole / 1000);
        listFill = g_Window->ListFillMs();
        rows = g_Window->Window().m_documentsList->m_records.size();
        big = g_Window->SaveNoteAndProperties();
        g_Window->Show(g_Window->Small());
        small = g_Window->SaveNoteAndProperties();
        if (!big.stored || !small.stored) {
            state.SkipWithError("OK stored nothing");
            break;
        }
    }
    state.counters["getnode_ms"] = getNode;
    state.counters["list_fill_ms"] = listFill;
    state.counters["list_rows"] = static_cast<double>(rows);
    state.counters["show_topic_ms"] = showTopic;
    state.counters["longest_hold_ms"] = hold;
    state.counters["note_whole_ms"] = whole;
    state.counters["ok_ms"] = big.ms;
    state.counters["ok_statements"] = static_cast<double>(big.statements);
    state.counters["ok_statements_1k_note"] = static_cast<double>(small.statements);
}

}  // namespace

int main(int argc, char** argv)
{
    if (!StartBenchmarkProgram(&argc, argv, &g_Smallest))
        return 1;
    if (!StartToolkit(argc, argv))
        return 1;
    if (!wxRichTextBuffer::FindHandler(wxRICHTEXT_TYPE_XML))
        wxRichTextBuffer::AddHandler(new wxRichTextXMLHandler("XML", "xml", wxRICHTEXT_TYPE_XML));

    benchmark::RegisterBenchmark("BM_ShowTopicWithLongNote", BM_ShowTopicWithLongNote)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(g_Smallest ? 1 : 3);
    return RunBenchmarksOnWindow(g_Window);
}
