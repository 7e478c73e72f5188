// Measures a search window filled from many hits, as the store hands them
// over (sorted by name): from the hits to the first rows painted, for topic
// hits and for document hits, then a click on each column of the topics
// list, until the sorted rows are painted. Ten times the hits should cost
// about ten times the time.
//
//   xvfb-run -a build/benchmarks/search_window_benchmark [--smallest]
#include <benchmark/benchmark.h>
#include <wx/checkbox.h>
#include <wx/notebook.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "benchmark_start.h"
#include "window_benchmark_main.h"
#include "browse/search_window.h"
#include "browse/topics_list.h"
#include "documents/documents_list.h"
#include "main_window_fixture.h"
#include "shell/globals.h"

using namespace testsupport;

namespace {

bool g_Smallest = false;

using Clock = BenchmarkClock;

std::string Digits(long value, int width)
{
    std::string text = std::to_string(value);
    return std::string(static_cast<size_t>(width) - std::min<size_t>(text.size(), width), '0') +
           text;
}

// Hits in the store's order: by name, with dates, owners and sizes spread
// so that every column sorts otherwise.
std::vector<SearchRecord> Hits(int32_t kind, long count)
{
    std::vector<SearchRecord> hits(static_cast<size_t>(count));
    for (long i = 0; i < count; ++i) {
        SearchRecord& hit = hits[static_cast<size_t>(i)];
        hit.kind = kind;
        hit.id = 1000 + i;
        hit.name = (kind == SearchKindTopic ? "Star " : "Star chart ") + Digits(i, 6) +
                   (kind == SearchKindTopic ? "" : ".pdf");
        const long scrambled = (i * 7919) % count;
        hit.date_cre = "2025" + Digits(1 + scrambled % 12, 2) + Digits(1 + scrambled % 28, 2) +
                       Digits(scrambled % 24, 2) + "0000";
        hit.date_upd = "2026" + Digits(1 + (scrambled / 3) % 12, 2) + "15" +
                       Digits((scrambled / 7) % 24, 2) + "3000";
        hit.user_id = 1 + i % 3;
        hit.group_id = 1;
        hit.size = scrambled;
        std::copy_n("wr-", 4, hit.rights);
    }
    return hits;
}

class SearchWindowBench : public MainWindowTest {
public:
    void TestBody() override {}

    bool Open()
    {
        SetUp();
        if (HasFailure())
            return false;
        LogIn();
        if (HasFailure())
            return false;
        OpenMainWindow();
        m_window = OpenSearchWindow(0, wxPoint(100, 100), 0);
        m_window->SetSize(900, 700);
        return !HasFailure() && m_window;
    }

    void Close()
    {
        delete m_window;
        g_SearchWindows.clear();
        TearDown();
    }

    // From the hits to the first rows painted.
    double Fill(std::vector<SearchRecord> hits, bool documents)
    {
        m_window->m_documentNames->SetValue(documents);
        wxCommandEvent box(wxEVT_CHECKBOX, IdSearchDocumentNames);
        m_window->OnCriteriaChanged(box);
        m_window->m_notebook->SetSelection(documents ? 1 : 0);
        Paint();
        const auto start = Clock::now();
        m_window->m_results = std::move(hits);
        m_window->ShowResults();
        if (documents)
            m_window->m_notebook->SetSelection(1);
        Paint();
        return MillisecondsSince(start);
    }

    // A click on a column title, until the rows are painted again.
    double SortBy(int column)
    {
        const auto start = Clock::now();
        wxListEvent click(wxEVT_LIST_COL_CLICK, IdSearchResults);
        click.m_col = column;
        click.SetEventObject(m_window->m_topicsList);
        m_window->m_topicsList->ProcessWindowEvent(click);
        Paint();
        return MillisecondsSince(start);
    }

    // Ctrl+A in the topics list, until painted.
    double SelectAll()
    {
        const auto start = Clock::now();
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = 'A';
        key.SetControlDown(true);
        m_window->m_topicsList->ProcessWindowEvent(key);
        Paint();
        return MillisecondsSince(start);
    }

    long TopicRows() const { return m_window->m_topicsList->GetItemCount(); }
    long DocumentRows() const { return m_window->m_documentsList->GetItemCount(); }

private:
    void Paint()
    {
        m_window->Update();
        wxTheApp->Yield(true);
    }

    SearchDlgClass* m_window = nullptr;
};

std::unique_ptr<SearchWindowBench> g_Window;

void BM_FillTopics(benchmark::State& state)
{
    const long count = state.range(0);
    const std::vector<SearchRecord> hits = Hits(SearchKindTopic, count);
    double fill = 0, sorts[4] = {}, selectAll = 0;
    for (auto _ : state) {
        fill = g_Window->Fill(hits, false);
        state.SetIterationTime(fill / 1000);
        if (g_Window->TopicRows() != count) {
            state.SkipWithError("not every hit became a row");
            break;
        }
        for (int column = 0; column < 4; ++column)
            sorts[column] = g_Window->SortBy(column);
        selectAll = g_Window->SelectAll();
    }
    state.counters["select_all_ms"] = selectAll;
    state.counters["first_rows_ms"] = fill;
    state.counters["sort_title_ms"] = sorts[0];
    state.counters["sort_author_ms"] = sorts[1];
    state.counters["sort_creation_ms"] = sorts[2];
    state.counters["sort_update_ms"] = sorts[3];
}

void BM_FillDocuments(benchmark::State& state)
{
    const long count = state.range(0);
    const std::vector<SearchRecord> hits = Hits(SearchKindDocument, count);
    double fill = 0;
    for (auto _ : state) {
        fill = g_Window->Fill(hits, true);
        state.SetIterationTime(fill / 1000);
        if (g_Window->DocumentRows() != count) {
            state.SkipWithError("not every hit became a row");
            break;
        }
    }
    state.counters["first_rows_ms"] = fill;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!StartBenchmarkProgram(&argc, argv, &g_Smallest))
        return 1;
    if (!StartToolkit(argc, argv))
        return 1;
    for (auto* bench : {benchmark::RegisterBenchmark("BM_FillTopics", BM_FillTopics),
                        benchmark::RegisterBenchmark("BM_FillDocuments", BM_FillDocuments)}) {
        if (g_Smallest)
            bench->Arg(1000);
        else
            bench->Arg(10000)->Arg(100000);
        bench->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(g_Smallest ? 1 : 3);
    }
    return RunBenchmarksOnWindow(g_Window);
}
