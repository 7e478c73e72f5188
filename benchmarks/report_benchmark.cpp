// Measures the generation of a report over a class with 1,000 and then
// 10,000 instances, each with a note of a few paragraphs and five
// properties, through a template whose instance section holds the name,
// the id, a numbering token, the note and the five properties. Beside the
// whole generation it reports the time spent inside GetNode, the rest (the
// program's own share), and the statements the server ran; beside it, the
// two raw statements that fetch what the report shows, timed in the same
// run. The report over 1,000 instances is also loaded into a
// generated-report window and laid out, beside the toolkit's own load and
// layout of the same document in a bare wxRichTextCtrl.
//
//   xvfb-run -a build/benchmarks/report_benchmark [--smallest]
#include <benchmark/benchmark.h>

#include <wx/mstream.h>
#include <wx/frame.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/richtext/richtextxml.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "benchmark_start.h"
#include "main_window_fixture.h"
#include "reports/report_generation.h"
#include "reports/report_generator.h"
#include "reports/rich_text_editor.h"
#include "reports/report_template.h"
#include "shell/globals.h"
#include "shell/plugin_binding.h"
#include "shell/timestamp.h"
#include "shell/topic_tree.h"
#include "window_benchmark_main.h"

using namespace testsupport;

namespace {

bool g_Smallest = false;
GetNodeFn* g_RealGetNode = nullptr;
double g_GetNodeSeconds = 0;
int64_t g_GetNodeCalls = 0;

int TimedGetNode(int64_t topic_id, TopicRecord* record, int unused, std::string* note_text,
                 std::vector<int64_t>* role_ids, std::vector<std::string>* role_names,
                 int64_t user_id, std::string groups_sql, bool is_admin, int64_t scope_filter)
{
    const auto start = std::chrono::steady_clock::now();
    const int result = g_RealGetNode(topic_id, record, unused, note_text, role_ids, role_names,
                                     user_id, std::move(groups_sql), is_admin, scope_filter);
    g_GetNodeSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++g_GetNodeCalls;
    return result;
}

ReadWholeMapFn* g_RealReadWholeMap = nullptr;
int64_t g_WholeMapReads = 0;

int TimedReadWholeMap(MapTables* map, bool with_bodies, int64_t user_id, std::string groups_sql,
                      bool is_admin)
{
    const auto start = std::chrono::steady_clock::now();
    const int result = g_RealReadWholeMap(map, with_bodies, user_id, std::move(groups_sql), is_admin);
    g_GetNodeSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++g_WholeMapReads;
    return result;
}

std::string SaveBuffer(wxRichTextBuffer& buffer)
{
    wxRichTextXMLHandler handler;
    wxMemoryOutputStream out;
    handler.SaveFile(&buffer, out);
    std::string text(out.GetLength(), '\0');
    out.CopyTo(text.data(), text.size());
    return text;
}

wxString Part(const std::string& text)
{
    wxRichTextBuffer buffer;
    buffer.AddParagraph(wxString::FromUTF8(text));
    std::string document = SaveBuffer(buffer);
    if (!document.empty() && document.back() == '\n')
        document.pop_back();
    return wxString::FromUTF8(document);
}

class ReportRepository : public MainWindowTest {
public:
    void TestBody() override {}

    bool Open()
    {
        SetUp();
        if (HasFailure())
            return false;
        LogIn(true);
        g_IsAdmin = true;
        try {
            MakeTemplate();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return false;
        }
        return !HasFailure();
    }

    // Adds instances to the class until it has count; false when the map
    // could not be written.
    bool Grow(int count)
    {
        wxRichTextBuffer note;
        note.AddParagraph("A first paragraph of the note, with a few words in it.");
        note.AddParagraph("A second paragraph & <some> characters to escape.");
        note.AddParagraph("A third one.");
        const std::string noteText = SaveBuffer(note);
        try {
            for (; m_instances < count; ++m_instances) {
                const int i = m_instances;
                const int64_t topic = Map().Topic("Instance " + std::to_string(i));
                Map().ClassLink(m_class, topic);
                for (int p = 0; p < 5; ++p)
                    Map().Property(topic, "Facts", "p" + std::to_string(p), std::to_string(i * p));
                if (store::SaveNote(1, 1, topic, {}, noteText.c_str(), "plain", false,
                                    MakeTimestamp) == 0)
                    return false;
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return false;
        }
        return true;
    }
    void Close() { TearDown(); }

    int64_t Questions() { return std::stoll(Select("show global status like 'Questions'").at(0).at(1)); }

    // The anchor: the two statements that fetch everything the report
    // shows of the instances (their rows with their notes, and their
    // properties), on the benchmark's own connection; their time in ms.
    double RawStatementsMs()
    {
        const std::string instances =
            " FROM assoc_member AS c JOIN assoc_member AS i ON i.assoc_id = c.assoc_id"
            " AND i.role_id = " + std::to_string(NodeIdInstanceRole) +
            " JOIN node AS n ON n.node_id = i.member_id";
        const std::string ofTheClass = " WHERE c.member_id = " + std::to_string(m_class) +
                                       " AND c.role_id = " + std::to_string(NodeIdClassRole);
        const std::string statements[] = {
            "SELECT n.node_id, n.name, n.user_id, n.rights, n.date_upd, d.data" + instances +
                " LEFT JOIN node_doc AS l ON l.id_node = n.node_id LEFT JOIN documents AS d"
                " ON d.id = l.id_doc AND d.doctype = 'note'" + ofTheClass,
            "SELECT p.node_id, p.category, p.name, p.value" + instances +
                " JOIN properties AS p ON p.node_id = n.node_id" + ofTheClass};
        MYSQL* db = Db();
        const auto begin = std::chrono::steady_clock::now();
        for (const std::string& sql : statements) {
            if (mysql_real_query(db, sql.data(), sql.size()) != 0)
                return -1;
            MYSQL_RES* result = mysql_store_result(db);
            while (result && mysql_fetch_row(result)) {
            }
            mysql_free_result(result);
        }
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
            .count();
    }

    int64_t m_class = 0;
    int m_instances = 0;
    std::string m_template;

private:
    void MakeTemplate()
    {
        m_class = Map().Topic("Class");
        ReportSectionNode root;
        root.section.topic_header = Part("Report on [Topic Name]");
        ReportSectionNode instances;
        instances.section.assoc_type_id = NodeIdClassLinkType;
        instances.section.role_id = NodeIdInstanceRole;
        std::string header = "[Numbering (1, 2, 3)]. [Topic Name] ([Topic Id]) [Topic Notes]";
        for (int p = 0; p < 5; ++p)
            header += " [Property Cat: Facts /Prop: p" + std::to_string(p) + "]";
        instances.section.topic_header = Part(header);
        root.children.push_back(instances);
        m_template = WriteReportTemplate(root);
    }
};

std::unique_ptr<ReportRepository> g_Repository;

// The instances a run is on: state's argument; the map grows to it.
bool GrowTo(benchmark::State& state)
{
    if (g_Repository->Grow(static_cast<int>(state.range(0))))
        return true;
    state.SkipWithError("the map could not be filled");
    return false;
}

void BM_GenerateReport(benchmark::State& state)
{
    if (!GrowTo(state))
        return;
    TopicRecord start;
    std::string note;
    if (store::GetNode(g_Repository->m_class, &start, 1, &note, &g_RoleIds, &g_RoleNames,
                       g_CurrentUserId, g_GroupsSql, g_IsAdmin, 0) != TopicRead) {
        state.SkipWithError("the class was not read");
        return;
    }
    g_RealGetNode = store::GetNode;
    store::GetNode = TimedGetNode;
    g_RealReadWholeMap = store::ReadWholeMap;
    if (store::ReadWholeMap)
        store::ReadWholeMap = TimedReadWholeMap;
    double total = 0, inside = 0;
    int64_t statements = 0, calls = 0;
    size_t size = 0;
    for (auto _ : state) {
        g_GetNodeSeconds = 0;
        g_GetNodeCalls = 0;
        g_WholeMapReads = 0;
        const int64_t before = g_Repository->Questions();
        const auto begin = std::chrono::steady_clock::now();
        ReportGenerator generator;
        const wxString report = generator.GenerateReport(g_Repository->m_template, start, note, 0);
        total = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        statements = g_Repository->Questions() - before - 1;
        inside = g_GetNodeSeconds;
        calls = g_GetNodeCalls;
        size = report.length();
    }
    store::GetNode = g_RealGetNode;
    store::ReadWholeMap = g_RealReadWholeMap;
    FreeTopicTree(&start, false);
    state.counters["total_ms"] = total * 1000;
    // The store's share: GetNode calls and whole-map reads.
    state.counters["store_ms"] = inside * 1000;
    state.counters["whole_map_reads"] = static_cast<double>(g_WholeMapReads);
    state.counters["own_ms"] = (total - inside) * 1000;
    state.counters["getnode_calls"] = static_cast<double>(calls);
    state.counters["statements"] = static_cast<double>(statements);
    state.counters["report_kchars"] = static_cast<double>(size) / 1000.0;
    const double rawMs = g_Repository->RawStatementsMs();
    state.counters["two_statements_ms"] = rawMs;
    state.counters["total_to_two_statements"] = rawMs > 0 ? total * 1000 / rawMs : 0;
}

// The same generation as a plug-in without ReadWholeMap has it read: one
// GetNode per topic.
void BM_GenerateReportObjectByObject(benchmark::State& state)
{
    ReadWholeMapFn* whole = store::ReadWholeMap;
    store::ReadWholeMap = nullptr;
    BM_GenerateReport(state);
    store::ReadWholeMap = whole;
}

double Milliseconds(std::chrono::steady_clock::time_point begin)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
        .count();
}

// The window's load and layout of the report against the toolkit's own in a
// bare control of the same size and font.
void BM_ShowReport(benchmark::State& state)
{
    if (!GrowTo(state))
        return;
    TopicRecord start;
    std::string note;
    if (store::GetNode(g_Repository->m_class, &start, 1, &note, &g_RoleIds, &g_RoleNames,
                       g_CurrentUserId, g_GroupsSql, g_IsAdmin, 0) != TopicRead) {
        state.SkipWithError("the class was not read");
        return;
    }
    ReportGenerator generator;
    const wxString report = generator.GenerateReport(g_Repository->m_template, start, note, 0);
    FreeTopicTree(&start, false);
    const wxScopedCharBuffer utf8 = report.utf8_str();

    auto* window = new ReportGeneration(nullptr, "bench.VelmoraReport", "");
    RichTextControl* control = window->m_editor->m_control;
    auto* bareFrame = new wxFrame(nullptr, wxID_ANY, "bare", wxDefaultPosition, wxSize(750, 600));
    auto* bare = new wxRichTextCtrl(bareFrame, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                    control->GetSize());
    bare->SetFont(control->GetFont());
    bareFrame->Show();
    wxTheApp->Yield();

    double windowMs = 0, bareMs = 0;
    bool loaded = true;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        loaded = window->ShowReport(report) && loaded;
        windowMs = Milliseconds(begin);

        begin = std::chrono::steady_clock::now();
        wxMemoryInputStream in(utf8.data(), utf8.length());
        loaded = bare->GetBuffer().LoadFile(in, wxRICHTEXT_TYPE_XML) && loaded;
        bare->LayoutContent();
        bareMs = Milliseconds(begin);
    }
    if (!loaded)
        state.SkipWithError("the report did not load");
    state.counters["paragraphs"] =
        static_cast<double>(control->GetBuffer().GetChildCount());
    state.counters["window_ms"] = windowMs;
    state.counters["bare_ctrl_ms"] = bareMs;
    state.counters["window_to_bare"] = bareMs > 0 ? windowMs / bareMs : 0;
    window->Destroy();
    bareFrame->Destroy();
    wxTheApp->ProcessIdle();
}

}  // namespace

int main(int argc, char** argv)
{
    if (!StartBenchmarkProgram(&argc, argv, &g_Smallest))
        return 1;
    if (!StartToolkit(argc, argv))
        return 1;
    // The first generation of a process pays for warming up the toolkit's
    // XML and text code: three runs each, of which the median counts. The
    // map grows between the sizes, so each size runs whole before the next.
    using Run = void (*)(benchmark::State&);
    const std::pair<const char*, Run> runs[] = {
        {"BM_GenerateReport", BM_GenerateReport},
        {"BM_GenerateReportObjectByObject", BM_GenerateReportObjectByObject}};
    const std::vector<int> sizes = g_Smallest ? std::vector<int>{20} : std::vector<int>{1000, 10000};
    for (const int size : sizes) {
        for (const auto& [name, run] : runs)
            benchmark::RegisterBenchmark(name, run)
                ->Arg(size)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1)
                ->Repetitions(g_Smallest ? 1 : 3);
        // The window's load is measured on the first size only.
        if (size == sizes.front())
            benchmark::RegisterBenchmark("BM_ShowReport", BM_ShowReport)
                ->Arg(size)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1);
    }
    return RunBenchmarksOnWindow(g_Repository);
}
