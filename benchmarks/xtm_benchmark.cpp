// Measures the XTM export of a repository of 10,000 topics (each with a
// class, a note, two properties and one document, half of them in a scope)
// and 5,000 associations, next to the store reads that the export makes
// alone, and GetNode on one small topic. After the export xmllint checks
// the written file; its time and result are counters of the export.
//
//   xvfb-run -a build/benchmarks/xtm_benchmark [--smallest] [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "benchmark_start.h"
#include "main_window_fixture.h"
#include "shell/globals.h"
#include "shell/plugin_binding.h"
#include "shell/rights.h"
#include "shell/topic_tree.h"
#include "window_benchmark_main.h"
#include "xtm/xtm_writer.h"

using namespace testsupport;

namespace {

bool g_Smallest = false;

int TopicCount()
{
    return g_Smallest ? 100 : 10000;
}

class ExportRepository : public MainWindowTest {
public:
    void TestBody() override {}

    bool Open()
    {
        SetUp();
        if (HasFailure())
            return false;
        try {
            Fill();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return false;
        }
        LogIn(true);
        g_IsAdmin = true;
        return !HasFailure();
    }
    void Close() { TearDown(); }

    std::string OutputPath() const { return Home() + "/export.xtm"; }
    int64_t m_smallTopic = 0;

private:
    void Fill()
    {
        const int topics = TopicCount();
        const int64_t scope = Map().Topic("Half");
        Map().ClassLink(NodeIdScopeClass, scope);
        std::vector<int64_t> classes;
        for (int i = 0; i < 20; ++i)
            classes.push_back(Map().Topic("Class " + std::to_string(i)));
        std::vector<int64_t> ids;
        for (int i = 0; i < topics; ++i) {
            const int64_t topic = Map().Topic("Topic " + std::to_string(i) + " & <co>");
            ids.push_back(topic);
            Map().ClassLink(classes[static_cast<size_t>(i) % classes.size()], topic);
            const int64_t note = Map().Document(std::to_string(topic),
                                                "<paragraph>Note of topic " +
                                                    std::to_string(i) + "</paragraph>",
                                                "note", "www");
            Map().LinkDoc(topic, note);
            Map().Property(topic, "Facts", "size", std::to_string(i));
            Map().Property(topic, "Facts", "colour", "blue & \"green\"");
            const int64_t doc = Map().Document("Document " + std::to_string(i) + ".txt",
                                               "Body of document " + std::to_string(i) +
                                                   " with some text in it.\r\n");
            Map().LinkDoc(topic, doc);
            if (i % 2 == 0)
                Map().TopicScope(topic, scope);
        }
        for (int i = 0; i < topics / 2; ++i) {
            const int64_t assoc = Map().Assoc(
                NodeIdDefaultAssocType,
                {{ids[static_cast<size_t>(i)], NodeIdDefaultRole},
                 {ids[static_cast<size_t>(topics - 1 - i)], NodeIdUpperTopicRole}});
            if (i % 2 == 0)
                Map().AssocScope(assoc, scope);
        }
        m_smallTopic = Map().Topic("Small");
    }
};

std::unique_ptr<ExportRepository> g_Repository;

void NoLog(std::string) {}

void BM_ExportWholeMap(benchmark::State& state)
{
    const std::string path = g_Repository->OutputPath();
    long associations = 0, topics = 0, documents = 0, properties = 0;
    for (auto _ : state) {
        associations = topics = documents = properties = 0;
        if (!WriteXtmFile(wxString::FromUTF8(path), NoLog, 0, true, &associations, &topics,
                          &documents, &properties)) {
            state.SkipWithError("the export failed");
            break;
        }
    }
    state.counters["topics"] = static_cast<double>(topics);
    state.counters["associations"] = static_cast<double>(associations);
    state.counters["documents"] = static_cast<double>(documents);
    state.counters["properties"] = static_cast<double>(properties);
    state.counters["file_MiB"] =
        static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);

    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(("xmllint --noout --dtdvalid '" XTM_DTD_PATH "' '" + path +
                                    "'")
                                       .c_str());
    state.counters["xmllint_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    state.counters["xmllint_valid"] = status == 0 ? 1 : 0;
    if (status != 0)
        state.SkipWithError("xmllint finds the file invalid");
}

// The store calls of a whole-map export, with nothing written.
void BM_ExportStoreReadsOnly(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<int64_t> ids;
        store::GetAllTopics(&ids, 0, g_CurrentUserId, g_GroupsSql, g_IsAdmin);
        TopicRecord topic;
        std::string note;
        for (const int64_t id : ids) {
            if (store::GetNode(id, &topic, 1, &note, &g_RoleIds, &g_RoleNames, g_CurrentUserId,
                               g_GroupsSql, g_IsAdmin, 0) == TopicRead) {
                for (const int64_t doc : topic.doc_ids) {
                    std::vector<int64_t> scopes;
                    store::GetDocScope(&scopes, doc);
                    char* body = nullptr;
                    std::string title;
                    bool inheritable = false;
                    int64_t length = 0;
                    store::DownloadFile(g_CurrentUserId, doc, &body, &title, &inheritable,
                                        &length);
                    std::free(body);
                }
            }
            FreeTopicTree(&topic, false);
        }
        std::vector<int64_t> assocs;
        store::GetAllAssocs(&assocs, 0);
        for (const int64_t assoc : assocs) {
            int64_t type = 0;
            std::string typeName;
            std::vector<int64_t> members, roles, scopes;
            std::vector<std::string> memberNames, roleNames;
            std::vector<char> access;
            int hidden = 0;
            store::GetAssociation(assoc, &type, &typeName, &members, &memberNames, &roles,
                                  &roleNames, &access, &hidden, g_CurrentUserId, g_GroupsSql,
                                  g_IsAdmin, &IsInUserGroups);
            store::GetAssocScope(&scopes, assoc);
        }
        benchmark::DoNotOptimize(assocs.data());
    }
}

void BM_GetNodeSmallTopic(benchmark::State& state)
{
    TopicRecord topic;
    std::string note;
    for (auto _ : state) {
        if (store::GetNode(g_Repository->m_smallTopic, &topic, 1, &note, &g_RoleIds,
                           &g_RoleNames, g_CurrentUserId, g_GroupsSql, g_IsAdmin,
                           0) != TopicRead) {
            state.SkipWithError("the topic was not read");
            break;
        }
        FreeTopicTree(&topic, false);
    }
}

void RegisterBenchmarks()
{
    // One pass over 10,000 topics takes minutes; one is enough.
    const int iterations = 1;
    benchmark::RegisterBenchmark("BM_ExportWholeMap", BM_ExportWholeMap)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(iterations);
    benchmark::RegisterBenchmark("BM_ExportStoreReadsOnly", BM_ExportStoreReadsOnly)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(iterations);
    auto* small = benchmark::RegisterBenchmark("BM_GetNodeSmallTopic", BM_GetNodeSmallTopic);
    small->Unit(benchmark::kMicrosecond)->UseRealTime();
    if (g_Smallest)
        small->Iterations(1);
}

}  // namespace

int main(int argc, char** argv)
{
    if (!StartBenchmarkProgram(&argc, argv, &g_Smallest))
        return 1;
    if (!StartToolkit(argc, argv))
        return 1;

    RegisterBenchmarks();
    return RunBenchmarksOnWindow(g_Repository);
}
