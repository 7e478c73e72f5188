// Measures a search window filled from many hits, as the store hands them
// over (sorted by name): from the hits to the first rows painted, for topic
// hits and for document hits, then a click on each column of the topics
// list, until the sorted rows are painted. Ten times the hits should cost
// about ten times the time. Then a search that finds nothing, run by the
// window on 100,000 topics with a note of 1 KiB and a document each, beside
// Search alone on the same repository.
//
//   xvfb-run -a build/benchmarks/search_window_benchmark [--smallest] [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <wx/checkbox.h>
#include <wx/notebook.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "benchmark_start.h"
#include "bulk_insert.h"
#include "window_benchmark_main.h"
#include "browse/search_window.h"
#include "browse/topics_list.h"
#include "documents/documents_list.h"
#include "main_window_fixture.h"
#include "shell/globals.h"
#include "shell/plugin_binding.h"

using namespace testsupport;

namespace {

bool g_Smallest = false;

using Clock = BenchmarkClock;

// The plug-in's two searches as the program bound them, and the time the
// window's calls of them took, so that a search of the window is measured
// whole and in its store part without copying its logic.
SearchFn* g_BoundSearch = nullptr;
SearchFn* g_BoundWildcardSearch = nullptr;
double g_StoreMs = 0;

template <SearchFn** bound>
void Timed(std::vector<SearchRecord>* results, std::string text, bool a, bool b, bool c, bool d,
           bool e, bool f, int64_t u9, int64_t u10, int64_t u11, int64_t u12, std::string u13,
           std::string u14, std::string u15, std::string u16, int64_t scope, int64_t user,
           std::string groups, bool admin)
{
    const auto start = Clock::now();
    (*bound)(results, std::move(text), a, b, c, d, e, f, u9, u10, u11, u12, std::move(u13),
             std::move(u14), std::move(u15), std::move(u16), scope, user, std::move(groups),
             admin);
    g_StoreMs += MillisecondsSince(start);
}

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
        Tick(m_window->m_documentNames, documents);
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

    // The text typed and the topic titles alone ticked, with the document
    // names or not, as a user would; false when the search stays disabled.
    bool Ask(const std::string& text, bool documentNames)
    {
        m_window->m_text->SetValue(wxString::FromUTF8(text));
        for (wxCheckBox* box : {m_window->m_noteTexts, m_window->m_propertyNames,
                                m_window->m_propertyValues, m_window->m_metadata})
            Tick(box, false);
        Tick(m_window->m_topicTitles, true);
        Tick(m_window->m_documentNames, documentNames);
        // The keyboard in the field, where the user typed and pressed Enter.
        m_window->m_text->SetFocus();
        Paint();
        return m_window->m_searchButton->IsEnabled();
    }

    // The window's whole search, as its "SEARCH" button runs it, and the
    // part of it spent in the searches it asked the store for; the number
    // of hits it kept.
    size_t Search(double* ms, double* storeMs)
    {
        if (!g_BoundSearch) {
            g_BoundSearch = store::Search;
            g_BoundWildcardSearch = store::WildcardSearch;
            store::Search = Timed<&g_BoundSearch>;
            store::WildcardSearch = Timed<&g_BoundWildcardSearch>;
        }
        g_StoreMs = 0;
        const auto start = Clock::now();
        m_window->RunSearch();
        *ms = MillisecondsSince(start);
        *storeMs = g_StoreMs;
        Paint();
        return m_window->m_results.size();
    }

    // The window's first search alone: Search with what the window asks.
    size_t FirstSearch(double* ms)
    {
        const std::string text = m_window->m_text->GetValue().utf8_string();
        const int64_t scope = m_window->ChosenScopeId();
        const auto start = Clock::now();
        // The plug-in's own, not the timed one the window calls.
        SearchFn* search = g_BoundSearch ? g_BoundSearch : store::Search;
        search(&m_hits, text, m_window->m_topicTitles->IsChecked(),
                      m_window->m_noteTexts->IsChecked(), m_window->m_documentNames->IsChecked(),
                      m_window->m_propertyNames->IsChecked(),
                      m_window->m_propertyValues->IsChecked(), m_window->m_metadata->IsChecked(),
                      0, g_CurrentUserId, 0, 0, "  ", "  ", "  ", "  ", scope, g_CurrentUserId,
                      g_GroupsSql, g_IsAdmin);
        *ms = MillisecondsSince(start);
        return m_hits.size();
    }

    MapBuilder& Repository() { return Map(); }

private:
    void Paint()
    {
        m_window->Update();
        wxTheApp->Yield(true);
    }

    // A click on a box that leaves it so.
    void Tick(wxCheckBox* box, bool on)
    {
        box->SetValue(on);
        wxCommandEvent click(wxEVT_CHECKBOX, box->GetId());
        click.SetInt(on);
        click.SetEventObject(box);
        m_window->OnCriteriaChanged(click);
    }

    std::vector<SearchRecord> m_hits;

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

// 100,000 topics (1,000 in the smallest run), each with a note whose body
// is 1 KiB and a document, notes and documents taking turns in the table,
// as a map grows; no name holds the words searched below.
void FillMissMap(MapBuilder& map)
{
    static bool filled = false;
    if (filled)
        return;
    filled = true;
    int64_t node = NextId(map, "node", "node_id");
    int64_t doc = NextId(map, "documents", "id");
    const std::string body = "<p>" + std::string(1017, 'n') + "</p>";
    BulkInsert nodes(map, "insert into node (node_id, name, group_id, user_id, rights, date_cre, date_upd)");
    BulkInsert docs(map, "insert into documents (id, user, group_id, rights, doctype, title, data, textsearch,"
                         " size, date_cre, date_last_modif)");
    BulkInsert links(map, "insert into node_doc (id_node, id_doc, inheritable)");
    for (int i = 0, topics = g_Smallest ? 1000 : 100000; i < topics; ++i, ++node, doc += 2) {
        const std::string t = std::to_string(node), note = std::to_string(doc),
                          file = std::to_string(doc + 1);
        char name[32];
        std::snprintf(name, sizeof name, "Station %08x", static_cast<unsigned>(i) * 2654435761u);
        nodes.Add(t + ", '" + name + "', 1, 1, 'wr-', '20260101000000', '20260101000000'");
        docs.Add(note + ", 1, 1, 'www', 'note', '" + t + "', '" + body + "', 'about the station " +
                 std::to_string(i) + "', " + std::to_string(body.size()) +
                 ", '20260101000000', '20260101000000'");
        docs.Add(file + ", 1, 1, 'wr-', 'pdf', '" + name + " survey.pdf', 'body', '', 4, "
                 "'20260101000000', '20260101000000'");
        links.Add(t + ", " + note + ", 0");
        links.Add(t + ", " + file + ", 0");
    }
    // Here, where a failure reaches the caller, not in the destructors.
    nodes.Flush();
    docs.Flush();
    links.Flush();
}

struct MissCase {
    const char* name;
    const char* text;
    bool document_names;  // besides the topic titles
};

constexpr MissCase kMissCases[] = {
    {"word_in_no_name_titles", "zeppelin", false},
    {"word_in_no_name_with_documents", "zeppelin", true},
    {"pattern_in_no_name_titles", "*zz*", false},
    {"pattern_in_no_name_with_documents", "*zz*", true},
    // The pattern is read only on the rows the required word finds.
    {"word_in_no_name_excluding_a_pattern_with_documents", "+zeppelin -*zz*", true},
};

// A search that finds nothing, run by the window as its "SEARCH" button
// runs it, beside the window's first search alone, in turns, so that both
// meet the same load. Medians of the runs after one round that warms the
// server's cache.
void BM_SearchMiss(benchmark::State& state, MissCase c)
{
    try {
        FillMissMap(g_Window->Repository());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    if (!g_Window->Ask(c.text, c.document_names)) {
        state.SkipWithError("the window does not allow the search");
        return;
    }
    // A pattern reads every title, about a second a round.
    const int runs = g_Smallest ? 1 : c.text[0] == '*' ? 9 : 101;
    for (auto _ : state) {
        std::vector<double> window_times, store_times, first_times;
        for (int i = 0; i <= runs; ++i) {
            double window_ms = 0, store_ms = 0, first_ms = 0;
            // Each goes first every other round: the one that follows the
            // other at once meets a server still awake.
            const bool windowFirst = i % 2 == 0;
            if ((windowFirst && g_Window->Search(&window_ms, &store_ms) != 0) ||
                g_Window->FirstSearch(&first_ms) != 0 ||
                (!windowFirst && g_Window->Search(&window_ms, &store_ms) != 0)) {
                state.SkipWithError("the search found something");
                return;
            }
            window_times.push_back(window_ms);
            store_times.push_back(store_ms);
            first_times.push_back(first_ms);
        }
        // The first round warmed the cache.
        for (auto* times : {&window_times, &store_times, &first_times})
            times->erase(times->begin());
        const double window_ms = Median(window_times), store_ms = Median(store_times),
                     first_ms = Median(first_times);
        state.SetIterationTime(window_ms / 1000);
        // The searches the window ran, and the whole of it with its busy
        // cursor and the field made ready for the next text.
        state.counters["window_searches_ms"] = store_ms;
        state.counters["window_ms"] = window_ms;
        state.counters["first_search_ms"] = first_ms;
        state.counters["ratio"] = store_ms / first_ms;
        state.counters["whole_ratio"] = window_ms / first_ms;
    }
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
    for (const MissCase& c : kMissCases)
        benchmark::RegisterBenchmark((std::string("BM_SearchMiss/") + c.name).c_str(),
                                     BM_SearchMiss, c)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
    return RunBenchmarksOnWindow(g_Window);
}
