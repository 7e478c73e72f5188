// Measures showing a topic with 1,000 related topics in the main window: from
// the click on its button in the Links pane to the painted panes, with the
// process's resident memory (VmRSS) before the first click and after the
// last. The repository and the main window are built as the window tests
// build them, on a display of the program's own.
//
//   xvfb-run -a build/benchmarks/window_benchmark [--smallest] [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/time.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "browse/link_panes.h"
#include "main_window_fixture.h"
#include "shell/bitmap_panel.h"
#include "benchmark_start.h"
#include "window_benchmark_main.h"

using namespace testsupport;

namespace {

bool g_Smallest = false;

std::vector<int> RelatedCounts()
{
    if (g_Smallest)
        return {10};
    return {1000};
}

// The resident memory of this process in KiB, or -1 when it cannot be read.
double ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6));
    return -1;
}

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
            for (int n : RelatedCounts())
                m_hubs[n] = FillHub(n);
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
        return !HasFailure() && WaitForPaint();
    }

    void Close() { TearDown(); }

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
        const wxLongLong deadline = wxGetLocalTimeMillis() + 10000;
        while (!(m_painted[0] && m_painted[1] && m_painted[2])) {
            if (wxGetLocalTimeMillis() > deadline)
                return false;
            wxTheApp->Yield(true);
        }
        return true;
    }

    std::map<int, int64_t> m_hubs;
    bool m_painted[3] = {};
};

std::unique_ptr<HubWindow> g_Window;

void BM_ShowRelatedTopics(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::string hub = HubWindow::HubName(n);
    double before = -1;
    for (auto _ : state) {
        state.PauseTiming();
        if (!g_Window->ShowRoot()) {
            state.SkipWithError("the root was not shown");
            break;
        }
        if (before < 0)
            before = ResidentKiB();
        state.ResumeTiming();
        if (!g_Window->ClickAndWaitForPaint(hub)) {
            state.SkipWithError("the click did not show the topic, painted");
            break;
        }
    }
    // The hub's related topics and the root.
    if (g_Window->ButtonCount() != n + 1)
        state.SkipWithError("the Links pane does not show every related topic");
    state.counters["rss_before_MiB"] = before / 1024;
    state.counters["rss_after_MiB"] = ResidentKiB() / 1024;
}

void RegisterBenchmarks()
{
    auto* show = benchmark::RegisterBenchmark("BM_ShowRelatedTopics", BM_ShowRelatedTopics);
    for (int n : RelatedCounts())
        show->Arg(n);
    // Most of the time goes to the toolkit and the X server, outside this
    // process's CPU time.
    show->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(g_Smallest ? 1 : 5);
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
