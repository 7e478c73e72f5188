// Measures showing a topic with 10, 1,000 and 10,000 related topics in the
// main window: from the click on its button in the Links pane to the painted
// panes, with the process's resident memory (VmRSS) before the first click
// and after the last. Beside it, from the same run, what the machine does at
// all: the time inside GetNode during the click, and a bare virtual
// wxListCtrl of as many rows, made and painted in a frame of the Links
// pane's size. The repository and the main window are built as the window
// tests build them, on a display of the program's own.
//
//   xvfb-run -a build/benchmarks/window_benchmark [--smallest] [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/time.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "browse/link_panes.h"
#include "main_window_fixture.h"
#include "shell/bitmap_panel.h"
#include "shell/plugin_binding.h"
#include "benchmark_start.h"
#include "window_benchmark_main.h"

using namespace testsupport;

namespace {

bool g_Smallest = false;

std::vector<int> RelatedCounts()
{
    if (g_Smallest)
        return {10};
    return {10, 1000, 10000};
}

// The time spent inside GetNode, through a timing wrapper on the binding.
GetNodeFn* g_RealGetNode = nullptr;
double g_GetNodeMs = 0;

int TimedGetNode(int64_t topic_id, TopicRecord* record, int unused, std::string* note_text,
                 std::vector<int64_t>* role_ids, std::vector<std::string>* role_names,
                 int64_t user_id, std::string groups_sql, bool is_admin, int64_t scope_filter)
{
    const auto start = BenchmarkClock::now();
    const int result = g_RealGetNode(topic_id, record, unused, note_text, role_ids, role_names,
                                     user_id, std::move(groups_sql), is_admin, scope_filter);
    g_GetNodeMs += MillisecondsSince(start);
    return result;
}

// The toolkit's own list of as many rows, drawn on demand.
class BareList : public wxListCtrl {
public:
    BareList(wxWindow* parent, long rows)
        : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, parent->GetClientSize(),
                     wxLC_REPORT | wxLC_VIRTUAL | wxLC_NO_HEADER | wxLC_SINGLE_SEL)
    {
        AppendColumn(wxEmptyString, wxLIST_FORMAT_LEFT, parent->GetClientSize().x);
        SetItemCount(rows);
    }
    wxString OnGetItemText(long item, long) const override
    {
        return wxString::Format("Topic %08lx", static_cast<unsigned long>(item) * 2654435761u);
    }
};

// The window tests' main window on a repository that holds, for each count,
// a topic linked to the root and to that many topics of its own.
class HubWindow : public MainWindowTest {
public:
    void TestBody() override {}

    // False when the repository or the window could not be made (the
    // failures are printed).
    bool Open()
    {
        SetUp();
        if (HasFailure())
            return false;
        try {
            Map().Exec("START TRANSACTION");
            for (int n : RelatedCounts())
                m_hubs[n] = FillHub(n);
            Map().Exec("COMMIT");
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return false;
        }
        LogIn();
        if (HasFailure())
            return false;
        OpenMainWindow();
        for (int kind : {LinkPaneClasses, LinkPaneInstances, LinkPaneLinks})
            Pane(kind).m_panel->Bind(wxEVT_PAINT, [this, kind](wxPaintEvent& event) {
                m_painted[kind] = true;
                event.Skip();
            });
        const wxRect links = Pane(LinkPaneLinks).GetScreenRect();
        m_bareFrame =
            new wxFrame(nullptr, wxID_ANY, "bare list", links.GetPosition(), wxDefaultSize);
        m_bareFrame->SetClientSize(Pane(LinkPaneLinks).GetClientSize());
        m_bareFrame->Show();
        return !HasFailure() && WaitForPaint();
    }

    void Close()
    {
        if (m_bareFrame)
            m_bareFrame->Destroy();
        m_bareFrame = nullptr;
        TearDown();
    }

    static std::string HubName(int n) { return "Hub " + std::to_string(n); }

    // Clicks the button of that label in the Links pane and returns once the
    // main window has shown its topic and painted the three link panes.
    // False when there is no such button, a message box opened, or the
    // panes were not painted within ten seconds.
    bool ClickAndWaitForPaint(const std::string& label)
    {
        BoutonNode* button = PaneButton(LinkPaneLinks, label);
        if (!button)
            return false;
        m_painted[0] = m_painted[1] = m_painted[2] = false;
        WithMessages({}, [&] {
            Click(button, button->GetId());
            HandlePendingEvents();
        });
        return !HasFailure() && WaitForPaint();
    }

    // Shows the root again, painted, outside the measured time.
    bool ShowRoot()
    {
        m_painted[0] = m_painted[1] = m_painted[2] = false;
        WithMessages({}, [&] { Frame().ShowTopic(NodeIdRoot); });
        return !HasFailure() && WaitForPaint();
    }

    int ButtonCount() { return Pane(LinkPaneLinks).m_buttonCount; }

    // Makes a bare virtual list of that many rows in a frame of the Links
    // pane's size and returns the milliseconds until it was painted; -1
    // when it was not painted within ten seconds.
    double ShowBareList(long rows)
    {
        const auto start = BenchmarkClock::now();
        auto* list = new BareList(m_bareFrame, rows);
        bool painted = false;
        for (wxWindow* part : list->GetChildren())
            part->Bind(wxEVT_PAINT, [&painted](wxPaintEvent& event) {
                painted = true;
                event.Skip();
            });
        const bool shown = WaitFor([&] { return painted; });
        const double ms = MillisecondsSince(start);
        list->Destroy();
        return shown ? ms : -1;
    }

private:
    int64_t FillHub(int n)
    {
        const int64_t hub = Map().Topic(HubName(n));
        Map().Assoc(NodeIdDefaultAssocType, {{NodeIdRoot, NodeIdDefaultRole}, {hub, NodeIdDefaultRole}});
        for (int i = 0; i < n; ++i) {
            // Names in no particular order, so that the sort has work to do.
            char name[32];
            std::snprintf(name, sizeof name, "Topic %08x", static_cast<unsigned>(i) * 2654435761u);
            Map().Assoc(NodeIdDefaultAssocType,
                        {{hub, NodeIdDefaultRole}, {Map().Topic(name), NodeIdDefaultRole}});
        }
        return hub;
    }

    // GTK lays out and paints in its own loop, on the frame clock's ticks:
    // the panes are painted once each of them had a paint event.
    bool WaitForPaint()
    {
        return WaitFor([this] { return m_painted[0] && m_painted[1] && m_painted[2]; });
    }

    template <typename Condition>
    static bool WaitFor(Condition done)
    {
        const wxLongLong deadline = wxGetLocalTimeMillis() + 10000;
        while (!done()) {
            if (wxGetLocalTimeMillis() > deadline)
                return false;
            wxTheApp->Yield(true);
        }
        return true;
    }

    std::map<int, int64_t> m_hubs;
    bool m_painted[3] = {};
    wxFrame* m_bareFrame = nullptr;
};

std::unique_ptr<HubWindow> g_Window;

// The click's time is the benchmark's; its counters give the anchor beside
// it: getnode_ms (inside the click), bare_list_ms, their sum anchor_ms, and
// ratio, the click over the anchor. Each is the mean of the iterations.
void BM_ShowRelatedTopics(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::string hub = HubWindow::HubName(n);
    double before = -1;
    double clicks = 0, getNode = 0, bareList = 0;
    int runs = 0;
    g_RealGetNode = store::GetNode;
    store::GetNode = TimedGetNode;
    for (auto _ : state) {
        if (!g_Window->ShowRoot()) {
            state.SkipWithError("the root was not shown");
            break;
        }
        if (before < 0)
            before = ResidentKiB();
        g_GetNodeMs = 0;
        const auto start = BenchmarkClock::now();
        if (!g_Window->ClickAndWaitForPaint(hub)) {
            state.SkipWithError("the click did not show the topic, painted");
            break;
        }
        const double click = MillisecondsSince(start);
        state.SetIterationTime(click / 1000);
        const double list = g_Window->ShowBareList(n);
        if (list < 0) {
            state.SkipWithError("the bare list was not painted");
            break;
        }
        clicks += click;
        getNode += g_GetNodeMs;
        bareList += list;
        ++runs;
    }
    store::GetNode = g_RealGetNode;
    // The hub's related topics and the root.
    if (g_Window->ButtonCount() != n + 1)
        state.SkipWithError("the Links pane does not show every related topic");
    if (runs > 0) {
        state.counters["getnode_ms"] = getNode / runs;
        state.counters["bare_list_ms"] = bareList / runs;
        state.counters["anchor_ms"] = (getNode + bareList) / runs;
        state.counters["ratio"] = clicks / (getNode + bareList);
    }
    state.counters["rss_before_MiB"] = before / 1024;
    state.counters["rss_after_MiB"] = ResidentKiB() / 1024;
}

void RegisterBenchmarks()
{
    auto* show = benchmark::RegisterBenchmark("BM_ShowRelatedTopics", BM_ShowRelatedTopics);
    for (int n : RelatedCounts())
        show->Arg(n);
    // Wall-clock time: most of it goes to the toolkit and the X server,
    // outside this process's CPU time.
    show->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(g_Smallest ? 1 : 5);
}

}  // namespace

int main(int argc, char** argv)
{
    if (!StartBenchmarkProgram(&argc, argv, &g_Smallest))
        return 1;
    if (!StartToolkit(argc, argv))
        return 1;

    RegisterBenchmarks();
    return RunBenchmarksOnWindow(g_Window);
}
