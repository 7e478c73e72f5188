// Measures the group window on a repository of 10,000 users and then of
// 100,000: opening it, loading a group that holds every second user (none
// of them in it as his main group) and moving all of those members out with
// one press of the back arrow.
//
//   xvfb-run -a build/benchmarks/groups_window_benchmark [--smallest]
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/listbox.h>

#include <cstdio>
#include <memory>
#include <string>

#include "admin/groups_window.h"
#include "admin/user_lists.h"
#include "benchmark_start.h"
#include "main_window_fixture.h"
#include "shell/globals.h"
#include "shell/open_windows.h"
#include "shell/user_names.h"
#include "window_benchmark_main.h"

using namespace testsupport;

namespace {

// Set from the --smallest flag by StartBenchmarkProgram; it swaps the two sizes of 10,000 and
// 100,000 users for one of 50, and three iterations for one.
bool g_Smallest = false;

using Clock = BenchmarkClock;

// What one Run gives back. The times are in milliseconds. members is the assigned list's length
// after the load, and moved is how much the available list grew after the move; the benchmark
// expects both to equal half the users.
struct Figures {
    double openMs = 0;
    double loadMs = 0;
    double moveMs = 0;
    long members = 0;
    long moved = 0;
};

class GroupsWindowBench : public MainWindowTest {
public:
    void TestBody() override {}

    bool Open()
    {
        SetUp();
        if (HasFailure())
            return false;
        // Logs in with true and sets g_IsAdmin before the main window opens, so the group window
        // is opened as an administrator.
        LogIn(true);
        g_IsAdmin = true;
        OpenMainWindow();
        return !HasFailure();
    }
    void Close() { TearDown(); }

    // Adds users until the repository holds count of them (besides the
    // built-in account), each in group 1 as his main group, and makes a
    // group of every second one; the group's id.
    int64_t Grow(int count)
    {
        // Any exception from the inserts is reported on stderr and turned into a return of 0,
        // which the benchmark treats as failure.
        try {
            constexpr int Batch = 2000;
            std::string users, mains;
            auto flush = [&] {
                if (users.empty())
                    return;
                Map().Exec("insert into user (user_id, name) values " + users);
                Map().Exec("insert into user_group (user_id, group_id, main_group) values " + mains);
                users.clear();
                mains.clear();
            };
            // Starts at the count already stored, so a second, larger call adds only the
            // difference: 10,000 and then 100,000 inserts 90,000 more. Ids are 1000 + i.
            for (int i = m_users; i < count; ++i) {
                const std::string id = std::to_string(UserIdOf(i));
                char name[32];
                std::snprintf(name, sizeof name, "User %06d", i);
                users += std::string(users.empty() ? "" : ", ") + "(" + id + ", '" + name + "')";
                mains += std::string(mains.empty() ? "" : ", ") + "(" + id + ", 1, 1)";
                // Sends a statement each time the index reaches a multiple of 2,000, which keeps
                // each insert bounded; the last partial batch goes out in the flush after the
                // loop.
                if ((i + 1) % Batch == 0)
                    flush();
            }
            flush();
            m_users = count;
            // A new group is made on each call and named after the count, which is how Run finds
            // it in the list.
            const int64_t group =
                Map().Insert("insert into groups (name) values ('Half of " + std::to_string(count) + "')");
            std::string members;
            // Every even index from 0 goes in, giving (count + 1) / 2 members: 10,000 gives 5,000
            // and 50 gives 25. Each is added with main_group 0.
            for (int i = 0; i < count; i += 2) {
                members += std::string(members.empty() ? "" : ", ") + "(" +
                           std::to_string(UserIdOf(i)) + ", " + std::to_string(group) + ", 0)";
                // Sends the member rows whenever the text passes 60,000 characters.
                if (members.size() > 60000) {
                    Map().Exec("insert into user_group (user_id, group_id, main_group) values " +
                               members);
                    members.clear();
                }
            }
            if (!members.empty())
                Map().Exec("insert into user_group (user_id, group_id, main_group) values " +
                           members);
            return group;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 0;
        }
    }

    // Opens the window, loads the group and moves all its members out.
    Figures Run(int64_t group)
    {
        Figures figures;
        // Reloads both caches before the clock starts, so the window sees the users Grow added and
        // the reload itself is not timed.
        ReloadUserCache();
        ReloadGroupCache();
        auto start = Clock::now();
        auto* window = new DlgGroups(nullptr, "Groups Management", wxDefaultPosition,
                                     wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
        g_GroupsWindow = window;
        wxTheApp->Yield(true);
        figures.openMs = MillisecondsSince(start);

        // Looks the group up by the name Grow gave it, matching case.
        const int line = window->m_groupList->FindString(
            "Half of " + std::to_string(m_users), true);
        window->m_groupList->SetSelection(line);
        start = Clock::now();
        // Calls the handler directly with the event a double click would send.
        wxCommandEvent doubleClick(wxEVT_LISTBOX_DCLICK, GroupListId);
        window->OnGroupSelected(doubleClick);
        wxTheApp->Yield(true);
        figures.loadMs = MillisecondsSince(start);
        figures.members = window->m_assignedList->GetItemCount();

        // An index of -1 selects every row, so one press moves all the members.
        window->m_assignedList->SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        const long before = window->m_availableList->GetItemCount();
        start = Clock::now();
        wxCommandEvent arrow(wxEVT_BUTTON, UnassignUsersId);
        window->OnUnassignUsers(arrow);
        wxTheApp->Yield(true);
        figures.moveMs = MillisecondsSince(start);
        figures.moved = window->m_availableList->GetItemCount() - before;
        (void)group;

        // Destroys the window and clears the global, so the next iteration opens a new window.
        window->Destroy();
        g_GroupsWindow = nullptr;
        wxTheApp->Yield(true);
        return figures;
    }

private:
    static int64_t UserIdOf(int i) { return 1000 + i; }
    int m_users = 0;
};

std::unique_ptr<GroupsWindowBench> g_Window;

void BM_GroupOfHalfTheUsers(benchmark::State& state)
{
    const int users = static_cast<int>(state.range(0));
    // Grows the repository outside the timed loop. The fixture is shared across arguments, so the
    // runs accumulate users.
    const int64_t group = g_Window->Grow(users);
    if (group == 0) {
        state.SkipWithError("the users could not be stored");
        return;
    }
    Figures figures;
    for (auto _ : state) {
        figures = g_Window->Run(group);
        // Fails unless every member moved and the count is half the users, rounded up.
        if (figures.moved != figures.members || figures.members != (users + 1) / 2) {
            state.SkipWithError("the members did not all move");
            break;
        }
        // Only the load and the move make up the iteration time; the opening time is reported only
        // as a counter.
        state.SetIterationTime((figures.loadMs + figures.moveMs) / 1000);
    }
    state.counters["users"] = users;
    state.counters["members"] = static_cast<double>(figures.members);
    state.counters["open_ms"] = figures.openMs;
    state.counters["load_ms"] = figures.loadMs;
    state.counters["move_ms"] = figures.moveMs;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!StartBenchmarkProgram(&argc, argv, &g_Smallest))
        return 1;
    if (!StartToolkit(argc, argv))
        return 1;
    auto* benchmark = benchmark::RegisterBenchmark("BM_GroupOfHalfTheUsers", BM_GroupOfHalfTheUsers)
                          ->Unit(benchmark::kMillisecond)
                          ->UseManualTime()
                          ->Iterations(g_Smallest ? 1 : 3);
    // With --smallest there is one run of 50 users; otherwise 10,000 users run first, then
    // 100,000.
    if (g_Smallest)
        benchmark->Arg(50);
    else
        benchmark->Arg(10000)->Arg(100000);
    return RunBenchmarksOnWindow(g_Window);
}
