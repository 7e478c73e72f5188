// Measures the association window on an association of 100 members: opening
// its window, and "OK", the one UpdateAssociation that stores it, with the
// number of statements it runs (the redisplay of the topic that ends it
// counted apart as well).
//
//   xvfb-run -a build/benchmarks/association_window_benchmark [--smallest]
#include <benchmark/benchmark.h>
#include <wx/app.h>

#include <cstdio>
#include <memory>
#include <string>

#include "benchmark_start.h"
#include "browse/association_window.h"
#include "browse/main_frame.h"
#include "main_window_fixture.h"
#include "shell/globals.h"
#include "window_benchmark_main.h"

using namespace testsupport;

namespace {

bool g_Smallest = false;

int MemberCount() { return g_Smallest ? 5 : 100; }

using Clock = BenchmarkClock;

class AssociationWindowBench : public MainWindowTest {
public:
    void TestBody() override {}

    bool Open()
    {
        SetUp();
        if (HasFailure())
            return false;
        try {
            m_hub = Map().Topic("Hub");
            m_assoc = Map().Assoc(NodeIdDefaultAssocType, {});
            auto row = [&](int64_t member) {
                return "(" + std::to_string(m_assoc) + ", " + std::to_string(member) + ", " +
                       std::to_string(NodeIdDefaultRole) + ")";
            };
            std::string members = row(m_hub);
            for (int i = 1; i < MemberCount(); ++i)
                members += ", " + row(Map().Topic("Member " + std::to_string(i)));
            Map().Exec("insert into assoc_member (assoc_id, member_id, role_id) values " +
                       members);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return false;
        }
        LogIn();
        if (HasFailure())
            return false;
        OpenMainWindow();
        Frame().ShowTopic(m_hub);
        g_CurrentTopicId = m_hub;
        return !HasFailure();
    }
    void Close() { TearDown(); }

    // Opens the window and lays it out; the window, or null.
    AssociationWindow* OpenWindow(double* ms)
    {
        const auto start = Clock::now();
        auto* window = new AssociationWindow("Modify association", wxDefaultPosition,
                                             wxSize(660, 360), m_hub, m_assoc);
        wxTheApp->Yield(true);
        *ms = MillisecondsSince(start);
        return window->m_memberIds.size() == static_cast<size_t>(MemberCount()) ? window : nullptr;
    }

    // "OK" on the open window: its statements, counted by the server.
    double Ok(AssociationWindow* window, int64_t* statements)
    {
        const int64_t before = Questions();
        const auto start = Clock::now();
        wxCommandEvent ok(wxEVT_BUTTON, AssocOkId);
        window->OnOK(ok);
        const double ms = MillisecondsSince(start);
        // The status read of `after` counts itself once, as `before` did not.
        *statements = Questions() - before - 1;
        HandlePendingEvents();
        return ms;
    }

    // The statements of showing the hub again, which "OK" does last.
    int64_t ShowTopicStatements()
    {
        const int64_t before = Questions();
        Frame().ShowTopic(m_hub);
        return Questions() - before - 1;
    }

private:
    int64_t Questions()
    {
        return std::stoll(Select("show global status like 'Questions'").at(0).at(1));
    }
    int64_t m_hub = 0;
    int64_t m_assoc = 0;
};

std::unique_ptr<AssociationWindowBench> g_Window;

void BM_AssociationOfManyMembers(benchmark::State& state)
{
    double openMs = 0, okMs = 0;
    int64_t statements = 0, showTopic = 0;
    for (auto _ : state) {
        AssociationWindow* window = g_Window->OpenWindow(&openMs);
        if (!window) {
            state.SkipWithError("the window did not read the association");
            break;
        }
        okMs = g_Window->Ok(window, &statements);
        showTopic = g_Window->ShowTopicStatements();
        state.SetIterationTime((openMs + okMs) / 1000);
    }
    state.counters["members"] = MemberCount();
    state.counters["open_ms"] = openMs;
    state.counters["ok_ms"] = okMs;
    state.counters["ok_statements"] = static_cast<double>(statements);
    state.counters["show_topic_statements"] = static_cast<double>(showTopic);
}

}  // namespace

int main(int argc, char** argv)
{
    if (!StartBenchmarkProgram(&argc, argv, &g_Smallest))
        return 1;
    if (!StartToolkit(argc, argv))
        return 1;
    benchmark::RegisterBenchmark("BM_AssociationOfManyMembers", BM_AssociationOfManyMembers)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(g_Smallest ? 1 : 3);
    return RunBenchmarksOnWindow(g_Window);
}
