// Measures the scope editor on a large scope cache: 5,000 and 50,000 cached
// scopes, every other one assigned. It times opening the editor (filling
// both lists, until its modal loop runs) and one arrow press that moves
// every row of "Available Scopes" across (selecting them is not timed).
// The editor reads only the cache and its opener's list, so no repository
// is needed.
//
//   xvfb-run -a build/benchmarks/scope_editor_benchmark [--smallest]
#include <benchmark/benchmark.h>
#include <wx/app.h>

#include <memory>
#include <string>
#include <vector>

#include "admin/scope_editor.h"
#include "benchmark_start.h"
#include "shell/globals.h"
#include "window_benchmark_main.h"

namespace {

bool g_Smallest = false;

using Clock = BenchmarkClock;

// The harness's window: here only the scope cache.
class ScopeCache {
public:
    bool Open() { return true; }
    void Close()
    {
        g_ScopeIds.clear();
        g_ScopeNames.clear();
    }
};

std::unique_ptr<ScopeCache> g_Cache;

void BM_ScopeEditor(benchmark::State& state)
{
    const auto count = static_cast<int64_t>(state.range(0));
    g_ScopeIds.clear();
    g_ScopeNames.clear();
    std::vector<int64_t> assigned;
    for (int64_t i = 0; i < count; ++i) {
        // Ids above 32 bits, names in the cache's (name) order.
        const int64_t id = (int64_t{1} << 33) + 7 * i;
        const std::string number = std::to_string(count + i);
        g_ScopeIds.push_back(id);
        g_ScopeNames.push_back("Scope " + number);
        if (i % 2 == 0)
            assigned.push_back(id);
    }
    double openMs = 0, moveMs = 0;
    long moved = 0;
    for (auto _ : state) {
        std::vector<int64_t> ids = assigned;
        const auto start = Clock::now();
        wxTheApp->CallAfter([&] {
            openMs = MillisecondsSince(start);
            ScopeditWindow* editor = nullptr;
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* found = dynamic_cast<ScopeditWindow*>(window))
                    editor = found;
            if (!editor)
                return;
            ListScopes& available = *editor->m_availableList;
            available.SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            moved = available.GetItemCount();
            const auto press = Clock::now();
            wxCommandEvent click(wxEVT_BUTTON, ScopeAssignId);
            editor->OnAssign(click);
            editor->m_assignedList->Update();
            moveMs = MillisecondsSince(press);
            if (available.GetItemCount() != 0)
                moved = -1;
            editor->EndModal(wxID_CANCEL);
        });
        ScopeditNewTopic editor(nullptr, "Select New Topic's Scope", wxDefaultPosition,
                                wxSize(ScopeEditorWidth, ScopeEditorHeight), 0, 0, "");
        editor.Preset(ScopeChoice{ids, {}});
        editor.ShowModal();
        if (moved != count - static_cast<long>(assigned.size())) {
            state.SkipWithError("the arrow did not move every available row");
            break;
        }
        state.SetIterationTime((openMs + moveMs) / 1000);
    }
    state.counters["scopes"] = static_cast<double>(count);
    state.counters["open_ms"] = openMs;
    state.counters["move_ms"] = moveMs;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!StartBenchmarkProgram(&argc, argv, &g_Smallest))
        return 1;
    if (!StartToolkit(argc, argv))
        return 1;
    auto* benchmark = benchmark::RegisterBenchmark("BM_ScopeEditor", BM_ScopeEditor)
                          ->Unit(benchmark::kMillisecond)
                          ->UseManualTime()
                          ->Iterations(g_Smallest ? 1 : 3);
    if (g_Smallest)
        benchmark->Arg(50);
    else
        benchmark->Arg(5000)->Arg(50000);
    return RunBenchmarksOnWindow(g_Cache);
}
