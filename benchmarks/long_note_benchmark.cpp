// Measures a long note in the real note editor beside a bare rich-text
// control of the same size and font, for notes of 1,000 to 40,000 lines of
// 79 characters (40,000 lines: 3.2 MB):
//   paste: a press of "Paste" with the text on the clipboard, until the
//     whole text is in; the longest the window is held by one step, and the
//     bare control's Paste(), which holds it the whole time;
//   "OK": the press that stores it, and of that the note's XML and plain
//     text; the bare control's XML save and text;
//   showing the topic as after a restart (the note read from the store):
//     the longest hold and the time until the note is whole; the bare
//     control loading the same XML and laying it out.
// Then notes of 40,000 to 262,144 lines (163,840 lines: 20 MiB as stored;
// 262,144 lines: 20 MiB of text), stored as the editor writes them, are
// shown as after a restart: the time until "Edit" can be pressed, the
// longest hold, and the process's resident memory before, once the note is
// whole and after another topic is shown; beside it, the toolkit's own
// load of the same XML into a buffer, without a window.
//
//   xvfb-run -a build/benchmarks/long_note_benchmark [--smallest]
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/richtext/richtextxml.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "benchmark_start.h"
#include "documents/window_document.h"
#include "main_window_fixture.h"
#include "shell/globals.h"
#include "shell/plugin_binding.h"
#include "shell/rich_text_services.h"
#include "shell/timestamp.h"
#include "window_benchmark_main.h"

using namespace testsupport;

namespace {

bool g_Smallest = false;

std::vector<int> Sizes()
{
    if (g_Smallest)
        return {400};
    return {1000, 4000, 16000, 40000};
}

std::vector<int> StoredSizes()
{
    if (g_Smallest)
        return {400};
    return {40000, 100000, 163840, 262144};
}

constexpr int kLineLength = 79;  // and its line end: 3.2 MB in 40,000 lines
constexpr double kGiveUpMs = 600000;

using Clock = BenchmarkClock;

wxString NoteLine(int i)
{
    wxString line = wxString::Format("Line %d:", i);
    while (line.length() < kLineLength)
        line += " lorem ipsum dolor sit amet";
    line.Truncate(kLineLength);
    return line;
}

wxString NoteText(int lines)
{
    wxString text;
    text.reserve(static_cast<size_t>(lines) * (kLineLength + 1));
    for (int i = 0; i < lines; ++i) {
        if (i)
            text += '\n';
        text += NoteLine(i);
    }
    return text;
}

// The note of that many lines as the editor stores it: the toolkit's XML of
// one paragraph, its paragraph element repeated for each line (a buffer
// of a quarter of a million paragraphs would take long to build).
std::string NoteXml(int lines)
{
    const char* marker = "MARKER-LINE";
    wxRichTextBuffer one;
    one.AddParagraph(marker);
    const std::string xml = RichTextXml(one);
    const size_t text = xml.find(marker);
    size_t start = xml.rfind("<paragraph>", text);
    if (start == std::string::npos)
        start = xml.rfind("<paragraph ", text);
    const size_t end = xml.find("</paragraph>", text);
    if (text == std::string::npos || start == std::string::npos || end == std::string::npos)
        return {};
    const size_t tail = xml.find('<', end + 1);
    const size_t textEnd = text + std::strlen(marker);
    const std::string before = xml.substr(start, text - start);
    const std::string after = xml.substr(textEnd, tail - textEnd);
    std::string note = xml.substr(0, start);
    note.reserve(static_cast<size_t>(lines) * (before.size() + kLineLength + after.size()) +
                 xml.size());
    for (int i = 0; i < lines; ++i)
        note += before + NoteLine(i).ToStdString() + after;
    return note + xml.substr(tail);
}

bool PutOnClipboard(const wxString& text)
{
    if (!wxTheClipboard->Open())
        return false;
    const bool put = wxTheClipboard->SetData(new wxTextDataObject(text));
    wxTheClipboard->Close();
    return put;
}

// Lets the window paint what it has, outside the measures.
void Settle()
{
    for (int i = 0; i < 5; ++i)
        wxTheApp->Yield(true);
}

class LongNoteBench : public MainWindowTest {
public:
    void TestBody() override {}

    bool Open()
    {
        SetUp();
        if (HasFailure())
            return false;
        try {
            m_other = Map().Topic("Other");
            for (int lines : Sizes())
                m_topics[lines] = Map().Topic("Long note of " + std::to_string(lines) + " lines");
            for (int lines : StoredSizes())
                m_stored[lines] =
                    Map().Topic("Stored note of " + std::to_string(lines) + " lines");
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return false;
        }
        LogIn();
        if (HasFailure())
            return false;
        OpenMainWindow();
        if (HasFailure())
            return false;
        // The bare control: the toolkit's own, as large as the note editor,
        // with the same font.
        m_bareFrame = new wxFrame(nullptr, wxID_ANY, "bare");
        m_bare = new wxRichTextCtrl(m_bareFrame, wxID_ANY);
        m_bare->SetFont(Editor().GetFont());
        m_bareFrame->SetClientSize(Editor().GetClientSize());
        m_bareFrame->Show();
        Settle();
        return true;
    }

    void Close()
    {
        if (m_bareFrame)
            m_bareFrame->Destroy();
        TearDown();
    }

    WindowDocument& Window() { return *Frame().m_documentWindow; }
    NoteEditor& Editor() { return *Window().m_noteEditor; }
    wxRichTextCtrl& Bare() { return *m_bare; }
    int64_t TopicOf(int lines) { return m_topics.at(lines); }
    int64_t StoredTopicOf(int lines) { return m_stored.at(lines); }
    int64_t Other() const { return m_other; }

    struct Steps {
        double firstMs = 0;    // the click's own step
        double longestMs = 0;  // the longest step, the click's included
        double wholeMs = 0;
        bool whole = false;
    };
    // Runs the action, then the event loop one event at a time while
    // pending() holds, timing each step.
    template <class Action, class Pending>
    Steps Timed(Action action, Pending pending)
    {
        Steps steps;
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        const auto start = Clock::now();
        action();
        steps.firstMs = steps.longestMs = MillisecondsSince(start);
        while (pending() && MillisecondsSince(start) < kGiveUpMs) {
            const auto step = Clock::now();
            loop.DispatchTimeout(50);
            steps.longestMs = std::max(steps.longestMs, MillisecondsSince(step));
        }
        steps.wholeMs = MillisecondsSince(start);
        steps.whole = !pending();
        Settle();
        return steps;
    }

    void Press(wxButton* button)
    {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        WithMessages({}, [&] { button->ProcessWindowEvent(click); });
    }

    // Shows the topic and presses "Edit" once the note is whole.
    bool StartEditing(int64_t topic)
    {
        WithMessages({}, [&] { Frame().ShowTopic(topic); });
        Window().FinishNoteLoading();
        if (!Window().m_editButton->IsEnabled())
            return false;
        Press(Window().m_editButton);
        Settle();
        return Window().m_okButton->IsEnabled();
    }

    // "Paste", as the tool bar hands it to the editor.
    Steps Paste()
    {
        return Timed(
            [&] {
                wxCommandEvent paste(wxEVT_MENU, wxID_PASTE);
                paste.SetEventObject(&Editor());
                Editor().ProcessWindowEvent(paste);
            },
            [&] { return Editor().PastePending(); });
    }

    double PressOk()
    {
        const auto start = Clock::now();
        Press(Window().m_okButton);
        return MillisecondsSince(start);
    }

    // Shows another topic, then this one, whose note is read from the store
    // as after a restart.
    Steps Show(int64_t topic)
    {
        WithMessages({}, [&] { Frame().ShowTopic(m_other); });
        Settle();
        return Timed([&] { WithMessages({}, [&] { Frame().ShowTopic(topic); }); },
                     [&] { return Window().NoteLoadingPending(); });
    }

    double BarePaste()
    {
        Bare().Clear();
        Settle();
        const auto start = Clock::now();
        Bare().Paste();
        const double ms = MillisecondsSince(start);
        Settle();
        return ms;
    }

    // The bare control's "OK": the handler's XML and the plain text.
    double BareSave(std::string* xml)
    {
        const auto start = Clock::now();
        wxMemoryOutputStream out;
        Bare().GetBuffer().SaveFile(out, wxRICHTEXT_TYPE_XML);
        const wxString plain = Bare().GetValue();
        const double ms = MillisecondsSince(start);
        xml->assign(out.GetLength(), '\0');
        out.CopyTo(xml->data(), xml->size());
        return plain.empty() ? -1 : ms;
    }

    // The bare control loading that XML and laying it out, at once.
    double BareShow(const std::string& xml)
    {
        Bare().Clear();
        Settle();
        const auto start = Clock::now();
        wxMemoryInputStream in(xml.data(), xml.size());
        const bool loaded = Bare().GetBuffer().LoadFile(in, wxRICHTEXT_TYPE_XML);
        Bare().LayoutContent();
        Bare().Refresh();
        Bare().Update();
        const double ms = MillisecondsSince(start);
        Settle();
        return loaded ? ms : -1;
    }

    std::string StoredNote(int64_t topic)
    {
        const Table rows = Select("SELECT t1.data FROM documents AS t1, node_doc AS t2 "
                                  "WHERE t2.id_node = " + std::to_string(topic) +
                                  " AND t2.id_doc = t1.id AND t1.doctype = 'note'");
        return rows.empty() ? std::string() : rows.at(0).at(0);
    }

private:
    int64_t m_other = 0;
    std::map<int, int64_t> m_topics;
    std::map<int, int64_t> m_stored;
    wxFrame* m_bareFrame = nullptr;
    wxRichTextCtrl* m_bare = nullptr;
};

std::unique_ptr<LongNoteBench> g_Bench;

void BM_LongNote(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    const wxString text = NoteText(lines);
    LongNoteBench& bench = *g_Bench;
    const int64_t topic = bench.TopicOf(lines);
    for (auto _ : state) {
        if (!PutOnClipboard(text)) {
            state.SkipWithError("the clipboard did not take the text");
            break;
        }
        const double barePaste = bench.BarePaste();
        std::string bareXml;
        const double bareSave = bench.BareSave(&bareXml);
        const double bareShow = bench.BareShow(bareXml);

        if (!bench.StartEditing(topic)) {
            state.SkipWithError("\"Edit\" did not start editing");
            break;
        }
        const LongNoteBench::Steps paste = bench.Paste();
        if (!paste.whole || bench.Editor().GetValue() != text) {
            state.SkipWithError("the paste did not arrive whole");
            break;
        }
        const double ok = bench.PressOk();
        // Of which the note's XML and plain text, as "OK" makes them.
        const auto texts = Clock::now();
        const std::string xml = RichTextXml(bench.Editor().GetBuffer());
        const wxString plain = bench.Editor().GetValue();
        const double okTexts = MillisecondsSince(texts);
        const std::string stored = bench.StoredNote(topic);
        if (bench.Window().m_okButton->IsEnabled() || stored.size() < text.length()) {
            state.SkipWithError("\"OK\" did not store the note");
            break;
        }
        const LongNoteBench::Steps show = bench.Show(topic);
        if (!show.whole || bench.Editor().GetValue() != text ||
            bench.Editor().GetBuffer().GetChildCount() != static_cast<size_t>(lines)) {
            state.SkipWithError("the note did not come back whole");
            break;
        }
        if (barePaste < 0 || bareSave < 0 || bareShow < 0) {
            state.SkipWithError("the bare control failed");
            break;
        }
        state.SetIterationTime((paste.wholeMs + ok + show.wholeMs) / 1000);

        state.counters["paste_hold_ms"] = paste.longestMs;
        state.counters["paste_whole_ms"] = paste.wholeMs;
        state.counters["bare_paste_ms"] = barePaste;
        state.counters["ok_ms"] = ok;
        state.counters["ok_texts_ms"] = xml.empty() || plain.empty() ? -1 : okTexts;
        state.counters["bare_save_ms"] = bareSave;
        state.counters["show_hold_ms"] = show.longestMs;
        state.counters["show_whole_ms"] = show.wholeMs;
        state.counters["bare_show_ms"] = bareShow;
    }
}

// A long note stored whole, as the editor writes it, shown as after a
// restart: until "Edit" can be pressed, and the memory it leaves behind.
void BM_StoredNote(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    LongNoteBench& bench = *g_Bench;
    const int64_t topic = bench.StoredTopicOf(lines);
    const std::string xml = NoteXml(lines);
    if (xml.empty() ||
        store::SaveNote(1, 1, topic, {}, xml.c_str(), "plain", false, MakeTimestamp) == 0) {
        state.SkipWithError("the note was not stored");
        return;
    }
    for (auto _ : state) {
        // The anchor: the toolkit's own load of the same XML into a buffer,
        // without a window or a layout.
        double loadMs = -1;
        {
            wxRichTextBuffer buffer;
            wxRichTextXMLHandler handler;
            wxMemoryInputStream in(xml.data(), xml.size());
            const auto start = Clock::now();
            if (handler.LoadFile(&buffer, in))
                loadMs = MillisecondsSince(start);
        }
        bench.Show(bench.Other());
        const double rssBefore = ResidentKiB();
        const LongNoteBench::Steps show = bench.Show(topic);
        const double rssWhole = ResidentKiB();
        const bool editable = show.whole && bench.Window().m_editButton->IsEnabled() &&
                              bench.Editor().GetBuffer().GetChildCount() ==
                                  static_cast<size_t>(lines);
        bench.Show(bench.Other());
        state.SetIterationTime(show.wholeMs / 1000);
        state.counters["note_xml_MiB"] = static_cast<double>(xml.size()) / (1 << 20);
        state.counters["editable_ms"] = editable ? show.wholeMs : -1;
        state.counters["hold_ms"] = show.longestMs;
        state.counters["bare_load_ms"] = loadMs;
        state.counters["editable_to_bare_load"] =
            editable && loadMs > 0 ? show.wholeMs / loadMs : -1;
        state.counters["rss_before_MiB"] = rssBefore / 1024;
        state.counters["rss_whole_MiB"] = rssWhole / 1024;
        state.counters["rss_after_MiB"] = ResidentKiB() / 1024;
        // Printed at once: a run that gives up still says how long it waited.
        std::fprintf(stderr,
                     "%d lines: editable %s after %.0f ms (bare load %.0f ms), RSS %.0f / %.0f / "
                     "%.0f MiB\n",
                     lines, editable ? "" : "NOT", show.wholeMs, loadMs, rssBefore / 1024,
                     rssWhole / 1024, ResidentKiB() / 1024);
    }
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

    auto* bench = benchmark::RegisterBenchmark("BM_LongNote", BM_LongNote);
    for (int lines : Sizes())
        bench->Arg(lines);
    bench->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
    auto* stored = benchmark::RegisterBenchmark("BM_StoredNote", BM_StoredNote);
    for (int lines : StoredSizes())
        stored->Arg(lines);
    stored->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
    return RunBenchmarksOnWindow(g_Bench);
}
