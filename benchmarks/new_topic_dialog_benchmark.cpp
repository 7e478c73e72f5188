// Measures opening the full new-topic dialog on a class cache of 10,000 and
// 100,000 classes: unconstrained (the whole class tree and every role), and
// constrained, the topic on display pairing with a tenth of the classes
// through as many constraints (the partner classes sorted by depth, each
// with its subtree). The topic on display and its class are real rows of a
// repository; the class cache and the constraints are filled in memory, as
// start-up would fill them.
//
//   xvfb-run -a build/benchmarks/new_topic_dialog_benchmark [--smallest]
#include <benchmark/benchmark.h>
#include <wx/app.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "admin/new_topic_dialog.h"
#include "benchmark_start.h"
#include "browse/main_frame.h"
#include "main_window_fixture.h"
#include "shell/globals.h"
#include "window_benchmark_main.h"

using namespace testsupport;

namespace {

bool g_Smallest = false;

using Clock = BenchmarkClock;

class NewTopicDialogBench : public MainWindowTest {
public:
    void TestBody() override {}

    bool Open()
    {
        SetUp();
        if (HasFailure())
            return false;
        try {
            m_person = Map().Topic("Person");
            Map().ClassLink(NodeIdClassRoot, m_person, true);
            m_ann = Map().Topic("Ann");
            Map().ClassLink(m_person, m_ann);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return false;
        }
        LogIn();
        if (HasFailure())
            return false;
        OpenMainWindow();
        Frame().ShowTopic(m_ann);
        g_CurrentTopicId = m_ann;
        return !HasFailure() && Frame().m_currentTopic.has_superclass;
    }
    void Close() { TearDown(); }

    // A class tree of count classes under the class root, ten to a parent
    // and three levels deep at most, with Person among them; with
    // constrained, every tenth class a partner of Person in role Member.
    void FillCaches(int64_t count, bool constrained)
    {
        g_ClassIds = {NodeIdClassRoot, m_person};
        g_ClassNames = {"Classes", "Person"};
        g_ClassLevels = {1, 2};
        g_ClassNoteInheritable = {false, false};
        g_Constraints.clear();
        for (int64_t i = 0; i < count; ++i) {
            const int64_t id = (int64_t{1} << 33) + i;
            g_ClassIds.push_back(id);
            g_ClassNames.push_back("Class " + std::to_string(i));
            g_ClassLevels.push_back(i % 10 == 0 ? 2 : i % 10 == 2 ? 4 : 3);
            g_ClassNoteInheritable.push_back(i % 7 == 0);
            if (constrained && i % 10 == 3)
                g_Constraints.push_back(ConstraintRecord{
                    id + 1000000, {m_person, id}, {NodeIdDefaultRole, NodeIdDefaultRole}});
        }
    }

    // Builds the dialog up to its first layout; the time it took.
    double OpenDialog()
    {
        wxString name;
        int64_t noteTemplate = 0, classId = 0, role = NodeIdDefaultRole;
        int64_t owner = 1, group = 1;
        char rights[4] = "wr-";
        std::vector<int64_t> scopes{0};
        bool constraints = true;
        const auto start = Clock::now();
        auto* dialog = new DlgNew("Topic name :", &name, "New topic", wxDefaultPosition,
                                  wxSize(350, 120), &noteTemplate, &classId, &role, &owner,
                                  &group, rights, &scopes, &constraints, false);
        dialog->Show();
        wxTheApp->Yield(true);
        const double ms = MillisecondsSince(start);
        m_treeItems = dialog->m_classTree->GetCount();
        dialog->Destroy();
        wxTheApp->Yield(true);
        return ms;
    }

    int64_t m_person = 0;
    int64_t m_ann = 0;
    size_t m_treeItems = 0;
};

std::unique_ptr<NewTopicDialogBench> g_Dialog;

void BM_NewTopicDialog(benchmark::State& state)
{
    const int64_t count = state.range(0);
    const bool constrained = state.range(1) != 0;
    g_Dialog->FillCaches(count, constrained);
    double ms = 0;
    for (auto _ : state) {
        ms = g_Dialog->OpenDialog();
        state.SetIterationTime(ms / 1000);
    }
    state.counters["classes"] = static_cast<double>(count);
    state.counters["partners"] = static_cast<double>(g_Constraints.size());
    state.counters["tree_items"] = static_cast<double>(g_Dialog->m_treeItems);
    state.counters["open_ms"] = ms;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!StartBenchmarkProgram(&argc, argv, &g_Smallest))
        return 1;
    if (!StartToolkit(argc, argv))
        return 1;
    auto* benchmark = benchmark::RegisterBenchmark("BM_NewTopicDialog", BM_NewTopicDialog)
                          ->Unit(benchmark::kMillisecond)
                          ->UseManualTime()
                          ->Iterations(g_Smallest ? 1 : 3)
                          ->ArgNames({"classes", "constrained"});
    if (g_Smallest)
        benchmark->Args({100, 0})->Args({100, 1});
    else
        benchmark->Args({10000, 0})->Args({10000, 1})->Args({100000, 0})->Args({100000, 1});
    return RunBenchmarksOnWindow(g_Dialog);
}
