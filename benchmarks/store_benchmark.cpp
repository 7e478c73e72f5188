// Measures GetNode on a topic without links and on topics with 10, 1,000 and
// 10,000 associated topics, each with a few documents and properties, beside
// the one statement that reads those links, sent as it stands on a
// connection of the benchmark's own; GetNode and the whole-map read before
// and after a document of 100 MiB joins the topic, and that document's
// rename, lock and unlock beside a small one's; Search over 100,000
// topics with a note and three properties each; and the upload of a 10 MiB
// file. All through the real plug-in loaded with dlopen, on a repository in
// a temporary folder.
//
//   build/benchmarks/store_benchmark [--smallest] [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "body_text.h"
#include "bulk_insert.h"
#include "map_builder.h"
#include "benchmark_start.h"
#include "store_fixture.h"

using namespace testsupport;

namespace {

constexpr const char* kDatabase = "velmora_benchmark";
constexpr int kDocumentsPerTopic = 3;
constexpr int kPropertiesPerTopic = 3;

std::unique_ptr<TempDir> g_Home;
MYSQL* g_Db = nullptr;

// A hub topic, instance of a class that passes down a document and a
// property, with a note, documents and properties of its own, associated
// with n topics that each hold a few documents and properties.
int64_t FillHub(int n)
{
    MapBuilder map(g_Db);
    const int64_t cls = map.Topic("Hub class " + std::to_string(n));
    const int64_t hub = map.Topic("Hub " + std::to_string(n));
    map.ClassLink(cls, hub);
    map.Property(cls, "Inherited", "colour", "blue", true);
    map.LinkDoc(cls, map.Document("template.odt"), true);
    map.LinkDoc(hub, map.Document(std::to_string(hub), "<richtext>note</richtext>", "note", "www"));
    for (int i = 0; i < kDocumentsPerTopic; ++i)
        map.LinkDoc(hub, map.Document("hub document " + std::to_string(i) + ".pdf"));
    for (int i = 0; i < kPropertiesPerTopic; ++i)
        map.Property(hub, "General", "property " + std::to_string(i), "value");

    int64_t node = NextId(map, "node", "node_id");
    int64_t assoc = NextId(map, "association", "assoc_id");
    int64_t doc = NextId(map, "documents", "id");
    {
        BulkInsert nodes(
            map, "insert into node (node_id, name, group_id, user_id, rights, date_cre, date_upd)");
        BulkInsert assocs(map, "insert into association (assoc_id, assoc_type)");
        BulkInsert members(map, "insert into assoc_member (assoc_id, member_id, role_id)");
        BulkInsert docs(
            map, "insert into documents (id, user, group_id, rights, doctype, title, data, size,"
                 " date_cre, date_last_modif)");
        BulkInsert links(map, "insert into node_doc (id_node, id_doc, inheritable)");
        BulkInsert props(map,
                         "insert into properties (node_id, category, name, value, inheritable)");
        for (int i = 0; i < n; ++i, ++node, ++assoc) {
            const std::string t = std::to_string(node), a = std::to_string(assoc);
            // Names in no particular order, so that the sort has work to do.
            char name[32];
            std::snprintf(name, sizeof name, "Topic %08x", static_cast<unsigned>(i) * 2654435761u);
            nodes.Add(t + ", '" + name + "', 1, 1, 'wr-', '20260101000000', '20260101000000'");
            assocs.Add(a + ", " + std::to_string(NodeIdDefaultAssocType));
            members.Add(a + ", " + std::to_string(hub) + ", " + std::to_string(NodeIdDefaultRole));
            members.Add(a + ", " + t + ", " + std::to_string(NodeIdUpperTopicRole));
            for (int d = 0; d < kDocumentsPerTopic; ++d, ++doc) {
                docs.Add(std::to_string(doc) + ", 1, 1, 'wr-', 'txt', 'doc " + std::to_string(doc) +
                         ".txt', 'body', 5, '20260101000000', '20260101000000'");
                links.Add(t + ", " + std::to_string(doc) + ", 0");
            }
            for (int p = 0; p < kPropertiesPerTopic; ++p)
                props.Add(t + ", 'Details', 'name " + std::to_string(p) + "', 'value', 0");
        }
    }
    return hub;
}

// Every hub lives in the one repository, filled before any measurement, so
// that each is read among the rows of all the others. Hub 0 is a topic
// with nothing: no class, note, document, property or association.
std::map<int, int64_t> g_Hubs;
bool g_Smallest = false;

std::vector<int> HubSizes()
{
    if (g_Smallest)
        return {0, 10};
    return {0, 10, 1000, 10000};
}

int64_t FillTopic(int n)
{
    return n == 0 ? MapBuilder(g_Db).Topic("Topic without links") : FillHub(n);
}

// The statement GetNode reads a topic's links with, for the benchmark's
// user (1, in group 1, not an administrator), with every row fetched: what
// the server itself takes for the bulk of the read.
double RawJoinMs(int64_t topic, int64_t runs)
{
    const std::string t = std::to_string(topic);
    const std::string sql =
        "select straight_join t0.assoc_id, a.assoc_type, tn.name, t1.role_id, t2.node_id,"
        " t2.name, t2.group_id, t2.user_id, t2.rights, t2.date_cre, t2.date_upd, u.name, r.name"
        " from assoc_member as t0 join association as a on a.assoc_id = t0.assoc_id"
        " join node as tn on tn.node_id = a.assoc_type"
        " join assoc_member as t1 on t1.assoc_id = t0.assoc_id"
        " join node as t2 on t2.node_id = t1.member_id"
        " left join user as u on u.user_id = t2.user_id"
        " left join node as r on r.node_id = t1.role_id"
        " where t0.member_id = " + t + " and t1.member_id <> " + t +
        " and ((t2.user_id = 1 and t2.rights not like '-__')"
        " or (t2.user_id != 1 and t2.group_id in (1) and t2.rights not like '_-_')"
        " or (t2.user_id != 1 and t2.group_id not in (1) and t2.rights not like '__-'))";
    // On a thread of its own, where the embedded server serves statements
    // at its best.
    double ms = -1;
    std::thread runner([&] {
        mysql_thread_init();
        const auto start = std::chrono::steady_clock::now();
        for (int64_t i = 0; i < runs; ++i) {
            if (mysql_real_query(g_Db, sql.data(), sql.size()) != 0)
                return;
            MYSQL_RES* result = mysql_store_result(g_Db);
            while (result && mysql_fetch_row(result))
                ;
            mysql_free_result(result);
        }
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                 .count() / static_cast<double>(runs);
        mysql_thread_end();
    });
    runner.join();
    return ms;
}

void BM_GetNode(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const int64_t hub = g_Hubs.at(n);
    auto* get_node = reinterpret_cast<GetNodeFn*>(FindExport("GetNode"));
    TopicRecord head;
    std::string note;
    std::vector<int64_t> role_ids;
    std::vector<std::string> role_names;
    int64_t links = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (get_node(hub, &head, 1, &note, &role_ids, &role_names, 1, "(1) ", false, 0) != 0) {
            state.SkipWithError("GetNode failed");
            break;
        }
        links = 0;
        for (TopicRecord* l = head.first_link; l; l = l->next_link)
            ++links;
        FreeChain(head);
    }
    const double get_node_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count() / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    // The associated topics and the hub's class.
    if (links != (n == 0 ? 0 : n + 1))
        state.SkipWithError("the chain does not hold every associated topic");
    state.counters["links"] = static_cast<double>(links);
    const double raw_ms = RawJoinMs(hub, std::max<int64_t>(state.iterations(), 1));
    if (raw_ms <= 0) {
        state.SkipWithError("the raw statement failed");
        return;
    }
    state.counters["raw_join_ms"] = raw_ms;
    state.counters["ratio"] = get_node_ms / raw_ms;
    if (n > 0)
        state.SetComplexityN(n);
}

// The median time of runs calls of read, in milliseconds, after one call
// that brings the pages it reads back into the server's cache; negative
// when a call failed.
template <typename Read>
double MedianMs(int runs, Read read)
{
    if (!read())
        return -1;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = BenchmarkClock::now();
        if (!read())
            return -1;
        times.push_back(MillisecondsSince(start));
    }
    return Median(std::move(times));
}

// The medians of renaming, taking the lock of and releasing one document,
// in milliseconds, after one round that warms the server's cache; negative
// when a call failed.
struct DocumentWrites {
    double rename = -1, lock = -1, unlock = -1;
};

DocumentWrites TimeDocumentWrites(int64_t doc, int runs)
{
    auto* rename = reinterpret_cast<RenameDocumentFn*>(FindExport("RenameDocument"));
    auto* lock = reinterpret_cast<lock_documentFn*>(FindExport("lock_document"));
    std::vector<double> renames, locks, unlocks;
    for (int i = 0; i <= runs; ++i) {
        std::string date;
        auto start = BenchmarkClock::now();
        if (rename(doc, "renamed " + std::to_string(i) + ".bin", &date, FixedNow) != 0)
            return {};
        renames.push_back(MillisecondsSince(start));
        start = BenchmarkClock::now();
        if (lock(true, doc, &date, false, "writes", TopicRecord{}, 1, 1, FixedNow) != 0)
            return {};
        locks.push_back(MillisecondsSince(start));
        start = BenchmarkClock::now();
        if (lock(true, doc, &date, true, "", TopicRecord{}, 1, 1, FixedNow) != 0)
            return {};
        unlocks.push_back(MillisecondsSince(start));
    }
    // The first round warmed the cache.
    for (auto* times : {&renames, &locks, &unlocks})
        times->erase(times->begin());
    return {Median(renames), Median(locks), Median(unlocks)};
}

// GetNode of a topic with a note, documents, properties and links, and the
// whole-map read without bodies, before and after a document of 100 MiB
// (1 MiB in the smallest run) is uploaded to that topic: the anchor of each
// is the same read before the upload, in the same run. Then the document
// is renamed, locked and unlocked, beside the same on a small document of
// the topic.
void BM_LargeDocument(benchmark::State& state)
{
    const size_t size = g_Smallest ? 1 << 20 : 100 << 20;
    const int runs = g_Smallest ? 1 : 20;
    const int map_runs = g_Smallest ? 1 : 5;
    MapBuilder map(g_Db);
    const int64_t topic = map.Topic("Large document holder");
    map.LinkDoc(topic,
                map.Document(std::to_string(topic), "<richtext>note</richtext>", "note", "www"));
    int64_t small = 0;
    for (int i = 0; i < kDocumentsPerTopic; ++i) {
        small = map.Document("holder document " + std::to_string(i) + ".pdf");
        map.LinkDoc(topic, small);
    }
    for (int i = 0; i < kPropertiesPerTopic; ++i)
        map.Property(topic, "General", "property " + std::to_string(i), "value");
    for (int i = 0; i < 10; ++i)
        map.Assoc(NodeIdDefaultAssocType, {{topic, NodeIdDefaultRole},
                                           {map.Topic("Holder link " + std::to_string(i)),
                                            NodeIdDefaultRole}});

    auto* get_node = reinterpret_cast<GetNodeFn*>(FindExport("GetNode"));
    auto* whole_map = reinterpret_cast<ReadWholeMapFn*>(FindExport("ReadWholeMap"));
    auto read_topic = [&] {
        TopicRecord head;
        std::string note;
        std::vector<int64_t> role_ids;
        std::vector<std::string> role_names;
        const bool read = get_node(topic, &head, 1, &note, &role_ids, &role_names, 1, "(1) ",
                                   false, 0) == 0 &&
                          !note.empty();
        FreeChain(head);
        return read;
    };
    auto read_map = [&] {
        MapTables tables;
        return whole_map(&tables, false, 1, "(1) ", false) == 0;
    };

    std::mt19937_64 rng(7);
    std::string bytes(size, '\0');
    for (char& b : bytes)
        b = static_cast<char>(rng());
    const std::string body = EscapeSqlText(bytes);
    bytes.clear();
    bytes.shrink_to_fit();
    auto* upload = reinterpret_cast<Threaded_UploadFn*>(FindExport("Threaded_Upload"));

    for (auto _ : state) {
        const double topic_before = MedianMs(runs, read_topic);
        const double map_before = MedianMs(map_runs, read_map);
        int status = -1;
        std::string rights, date;
        int64_t id = 0, group = 0, stored = 0, limit = 0;
        upload(kDatabase, "", "", "", "", "/", g_Home->path().string(), 1, 1, "wr-", 256 << 20,
               topic, body.c_str(), static_cast<int64_t>(body.size()), "bin", "large.bin",
               static_cast<int64_t>(size), &status, false, 0, TopicRecord{}, FixedNow, "(1) ",
               false, &rights, &id, &group, &stored, &date, &limit);
        if (status != 0) {
            state.SkipWithError("the upload failed");
            break;
        }
        const double topic_after = MedianMs(runs, read_topic);
        const double map_after = MedianMs(map_runs, read_map);
        const DocumentWrites large_writes = TimeDocumentWrites(id, map_runs);
        const DocumentWrites small_writes = TimeDocumentWrites(small, runs);
        map.DeleteDocument(id);
        if (topic_before <= 0 || topic_after <= 0 || map_before <= 0 || map_after <= 0) {
            state.SkipWithError("a read failed");
            break;
        }
        if (large_writes.rename < 0 || large_writes.lock < 0 || large_writes.unlock < 0 ||
            small_writes.rename < 0 || small_writes.lock < 0 || small_writes.unlock < 0) {
            state.SkipWithError("a rename or a lock failed");
            break;
        }
        state.counters["body_mib"] = static_cast<double>(size >> 20);
        state.counters["getnode_before_ms"] = topic_before;
        state.counters["getnode_ms"] = topic_after;
        state.counters["getnode_ratio"] = topic_after / topic_before;
        state.counters["whole_map_before_ms"] = map_before;
        state.counters["whole_map_ms"] = map_after;
        state.counters["whole_map_ratio"] = map_after / map_before;
        state.counters["rename_ms"] = large_writes.rename;
        state.counters["rename_small_ms"] = small_writes.rename;
        state.counters["lock_ms"] = large_writes.lock;
        state.counters["lock_small_ms"] = small_writes.lock;
        state.counters["unlock_ms"] = large_writes.unlock;
        state.counters["unlock_small_ms"] = small_writes.unlock;
    }
}

// 100,000 topics (1,000 in the smallest run) named after one of eight
// words each, with a note naming
// another and three properties holding a third; every thousandth topic has
// a "lantern" property, and one topic and its note are "quixotic".
int SearchTopics() { return g_Smallest ? 1000 : 100000; }

void FillSearchMap()
{
    static bool filled = false;
    if (filled)
        return;
    filled = true;
    MapBuilder map(g_Db);
    const char* const words[] = {"river", "mountain", "lake",  "forest",
                                 "desert", "ocean",   "valley", "island"};
    int64_t node = NextId(map, "node", "node_id");
    int64_t doc = NextId(map, "documents", "id");
    BulkInsert nodes(map, "insert into node (node_id, name, group_id, user_id, rights, date_cre, date_upd)");
    BulkInsert notes(map, "insert into documents (id, user, group_id, rights, doctype, title, data, textsearch,"
                          " size, date_cre, date_last_modif)");
    BulkInsert links(map, "insert into node_doc (id_node, id_doc, inheritable)");
    BulkInsert props(map, "insert into properties (node_id, category, name, value, inheritable)");
    for (int i = 0, topics = SearchTopics(); i < topics; ++i, ++node, ++doc) {
        const std::string t = std::to_string(node), d = std::to_string(doc);
        char name[48];
        std::snprintf(name, sizeof name, "Place %08x %s", static_cast<unsigned>(i) * 2654435761u,
                      words[i % 8]);
        nodes.Add(t + ", '" + name + "', 1, 1, 'wr-', '20260101000000', '20260101000000'");
        const std::string text = std::string("about the ") + words[(i + 3) % 8] + " " + std::to_string(i);
        notes.Add(d + ", 1, 1, 'www', 'note', '" + t + "', '<p>" + text + "</p>', '" + text + "', " +
                  std::to_string(text.size() + 7) + ", '20260101000000', '20260101000000'");
        links.Add(t + ", " + d + ", 0");
        for (int p = 0; p < kPropertiesPerTopic; ++p)
            props.Add(t + ", 'Details', 'name " + std::to_string(p) + "', '" +
                      (p == 0 && i % 1000 == 0 ? std::string("lantern") : words[(i + p) % 8]) +
                      " " + std::to_string(i % 977) + "', 0");
    }
    nodes.Flush();
    notes.Flush();
    links.Flush();
    props.Flush();
    const int64_t rare = map.Topic("Quixotic expedition");
    map.LinkDoc(rare, map.Document(std::to_string(rare), "quixotic", "note", "www"));
}

int64_t SelectStatements()
{
    return MapBuilder(g_Db).Value(
        "select variable_value from information_schema.global_status where variable_name = 'COM_SELECT'");
}

struct SearchCase {
    const char* name;
    const char* text;
    bool every_list;  // titles only, or titles, notes, documents and properties
};

constexpr SearchCase kSearchCases[] = {
    {"rare_word_every_list", "quixotic", true},
    {"word_of_100_topics_every_list", "lantern", true},
    {"word_of_one_title_in_eight", "river", false},
    {"word_of_one_topic_in_eight_every_list", "river", true},
    {"percent_every_list", "%", true},
};

void BM_Search(benchmark::State& state, SearchCase c)
{
    try {
        FillSearchMap();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    auto* search = reinterpret_cast<SearchFn*>(FindExport("Search"));
    const bool all = c.every_list;
    std::vector<SearchRecord> hits;
    auto run = [&] {
        search(&hits, c.text, true, all, all, all, all, false, 0, 1, 0, 0, " ", " ", " ", " ", 0, 1,
               "(1) ", false);
    };
    for (auto _ : state)
        run();
    const int64_t before = SelectStatements();
    run();
    state.counters["hits"] = static_cast<double>(hits.size());
    // Less the statement that reads the counter itself.
    state.counters["statements"] = static_cast<double>(SelectStatements() - before - 1);
}

// One 10 MiB file of random bytes, escaped as the program escapes it, stored
// and linked on the worker connection; each stored copy is deleted again
// outside the measured time.
void BM_Upload(benchmark::State& state)
{
    constexpr size_t kFileSize = 10 << 20;
    std::mt19937 rng(11);
    std::string bytes(kFileSize, '\0');
    for (char& b : bytes)
        b = static_cast<char>(rng());
    const std::string body = EscapeSqlText(bytes);
    MapBuilder map(g_Db);
    const int64_t topic = map.Topic("Uploads");
    auto* upload = reinterpret_cast<Threaded_UploadFn*>(FindExport("Threaded_Upload"));
    int serial = 0;
    for (auto _ : state) {
        int status = -1;
        std::string rights, date;
        int64_t id = 0, group = 0, size = 0, limit = 0;
        upload(kDatabase, "", "", "", "", "/", g_Home->path().string(), 1, 1, "wr-", 256 << 20,
               topic, body.c_str(), static_cast<int64_t>(body.size()), "bin",
               "file " + std::to_string(++serial) + ".bin", static_cast<int64_t>(kFileSize), &status,
               false, 0, TopicRecord{}, FixedNow, "(1) ", false, &rights, &id, &group, &size, &date,
               &limit);
        state.PauseTiming();
        if (status != 0) {
            state.SkipWithError("the upload failed");
            break;
        }
        map.DeleteDocument(id);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void RegisterBenchmarks()
{
    std::vector<benchmark::internal::Benchmark*> all;
    all.push_back(benchmark::RegisterBenchmark("BM_GetNode_without_links", BM_GetNode)
                      ->Arg(0)
                      ->Unit(benchmark::kMillisecond));
    auto* get_node = benchmark::RegisterBenchmark("BM_GetNode", BM_GetNode);
    for (int n : HubSizes())
        if (n > 0)
            get_node->Arg(n);
    all.push_back(get_node->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN));
    // Before the search map fills the repository.
    all.push_back(benchmark::RegisterBenchmark("BM_LargeDocument", BM_LargeDocument)
                      ->Unit(benchmark::kMillisecond)
                      ->UseRealTime()
                      ->Iterations(1));
    for (const SearchCase& c : kSearchCases)
        all.push_back(
            benchmark::RegisterBenchmark((std::string("BM_Search/") + c.name).c_str(), BM_Search, c)
                ->Unit(benchmark::kMillisecond));
    // The work happens on the worker thread: wall-clock time is the measure.
    all.push_back(benchmark::RegisterBenchmark("BM_Upload", BM_Upload)
                      ->Unit(benchmark::kMillisecond)
                      ->UseRealTime()
                      ->Iterations(8));
    if (g_Smallest)
        for (auto* b : all)
            b->Iterations(1);
}

bool OpenRepository()
{
    g_Home = std::make_unique<TempDir>();
    std::filesystem::create_directories(g_Home->path() / "velmora.docs" / "datafiles");
    auto* test_connection = reinterpret_cast<TestConnectionFn*>(FindExport("TestConnection"));
    if (!test_connection)
        return false;
    // A single-user login: the built-in account, whose name stands in for
    // the password it does not have.
    std::string version = kSchemaVersion, further, prefix;
    if (test_connection(kDatabase, "", kSingleUserAccount, kSingleUserAccount, &version, &further,
                        false, &prefix, "/", g_Home->path().string(), true,
                        LODESTORE_PLUGIN_DIR) != 0)
        return false;
    g_Db = mysql_init(nullptr);
    mysql_options(g_Db, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(g_Db, nullptr, nullptr, nullptr, kDatabase, 0, nullptr, 0))
        return false;
    try {
        for (int n : HubSizes())
            g_Hubs[n] = FillTopic(n);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!StartBenchmarkProgram(&argc, argv, &g_Smallest))
        return 1;
    RegisterBenchmarks();
    if (!OpenRepository()) {
        std::fprintf(stderr, "cannot open a repository in a temporary folder\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    mysql_close(g_Db);
    reinterpret_cast<ShutdownEmbeddedServerFn*>(FindExport("ShutdownEmbeddedServer"))();
    g_Home.reset();
    return 0;
}
