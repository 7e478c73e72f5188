// Measures the XTM export of a repository of 10,000 topics (each with a
// class, a note, two properties and one document, half of them in a scope)
// and 5,000 associations, next to the store reads that the export makes
// alone, and GetNode on one small topic. The export runs again with a
// document of 100 MiB on one topic. After the export xmllint checks
// the written file; its time, its result and the export's time over it are
// counters of the export. Beside the store reads, SELECT * of the nine
// tables of the map. Both run once with the map read whole and once object
// by object, as without ReadWholeMap.
// Then the XTM reader parses and resolves a file of 100,000 topics and
// 50,000 associations in the export's form (about 40 MB), next to
// xmllint --noout on the same file. Last, the exported file is imported
// into a fresh repository (three times: as the plug-in allows, its writes
// committed every few hundred topics or associations; with a commit per
// call as without BeginWriteBatch; and with the topics' property lists
// stored topic by topic as without SavePropsOfTopics), and each
// time the rows the import made are inserted again
// into empty copies of the tables with multi-row inserts of 2,000 rows, the
// store's own way of bulk loading, to set the import's time beside the raw
// insert rate of the embedded server.
//
//   xvfb-run -a build/benchmarks/xtm_benchmark [--smallest] [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "benchmark_start.h"
#include "body_text.h"
#include "main_window_fixture.h"
#include "shell/globals.h"
#include "shell/plugin_binding.h"
#include "shell/rights.h"
#include "shell/topic_tree.h"
#include "shell/whole_map.h"
#include "window_benchmark_main.h"
#include "xtm/xtm_import.h"
#include "xtm/xtm_reader.h"
#include "xtm/xtm_references.h"
#include "xtm/xtm_text.h"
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

    // Opens a fresh repository of that name and logs in to it.
    bool SwitchTo(const std::string& database)
    {
        OpenRepository(database);
        if (HasFailure())
            return false;
        LogIn(true);
        g_IsAdmin = true;
        g_DatabaseName = database;
        return !HasFailure();
    }

    // Copies every row of the map's tables of database from into empty
    // copies in database to, with multi-row inserts; the rows copied and
    // the time the inserts took, in seconds (reading the rows not counted).
    bool CopyRows(const std::string& from, const std::string& to, size_t* rows, double* seconds);
    MYSQL* Connection() { return Db(); }
    void Exec(const std::string& sql) { Map().Exec(sql); }
    void DeleteDocument(int64_t id) { Map().DeleteDocument(id); }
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

bool ExportRepository::CopyRows(const std::string& from, const std::string& to, size_t* rows,
                                double* seconds)
{
    MYSQL* db = Db();
    auto run = [db](const std::string& sql) {
        if (mysql_real_query(db, sql.data(), sql.size()) == 0)
            return true;
        std::fprintf(stderr, "%s: %s\n", sql.substr(0, 80).c_str(), mysql_error(db));
        return false;
    };
    if (!run("CREATE DATABASE " + to))
        return false;
    *rows = 0;
    *seconds = 0;
    for (const char* table : {"node", "association", "assoc_member", "assoc_scope", "node_scope",
                              "documents", "node_doc", "doc_scope", "properties"}) {
        const std::string source = from + "." + table;
        if (!run("CREATE TABLE " + to + "." + table + " LIKE " + source) ||
            !run("SELECT * FROM " + source))
            return false;
        MYSQL_RES* result = mysql_store_result(db);
        if (!result)
            return false;
        const unsigned columns = mysql_num_fields(result);
        std::vector<std::string> statements;
        std::string statement;
        size_t inStatement = 0;
        std::string escaped;
        while (MYSQL_ROW row = mysql_fetch_row(result)) {
            const unsigned long* lengths = mysql_fetch_lengths(result);
            statement += inStatement++ ? ",(" : "INSERT INTO " + to + "." + table + " VALUES (";
            for (unsigned c = 0; c < columns; ++c) {
                if (c)
                    statement += ',';
                if (!row[c]) {
                    statement += "NULL";
                    continue;
                }
                escaped.resize(2 * lengths[c] + 1);
                escaped.resize(mysql_real_escape_string(db, escaped.data(), row[c], lengths[c]));
                statement += '\'';
                statement += escaped;
                statement += '\'';
            }
            statement += ')';
            ++*rows;
            if (inStatement == 2000 || statement.size() > (4u << 20)) {
                statements.push_back(std::move(statement));
                statement.clear();
                inStatement = 0;
            }
        }
        if (inStatement)
            statements.push_back(std::move(statement));
        mysql_free_result(result);
        const auto start = BenchmarkClock::now();
        for (const std::string& insert : statements)
            if (!run(insert))
                return false;
        *seconds += MillisecondsSince(start) / 1000.0;
    }
    return true;
}

std::unique_ptr<ExportRepository> g_Repository;

void NoLog(std::string) {}

void BM_ExportWholeMap(benchmark::State& state)
{
    const std::string path = g_Repository->OutputPath();
    long associations = 0, topics = 0, documents = 0, properties = 0;
    double exportMs = 0;
    for (auto _ : state) {
        associations = topics = documents = properties = 0;
        const auto begin = BenchmarkClock::now();
        const bool written = WriteXtmFile(wxString::FromUTF8(path), NoLog, 0, true, &associations, &topics,
                          &documents, &properties);
        exportMs = MillisecondsSince(begin);
        if (!written) {
            state.SkipWithError("the export failed");
            break;
        }
    }
    state.counters["export_ms"] = exportMs;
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
    state.counters["export_to_xmllint"] =
        state.counters["xmllint_ms"] > 0 ? exportMs / state.counters["xmllint_ms"] : 0;
    if (status != 0)
        state.SkipWithError("xmllint finds the file invalid");
}

// The whole-map export after a document of 100 MiB (1 MiB in the smallest
// run) of random bytes joins one topic, beside the same export
// before the upload, in the same run; the document is deleted after, and
// the server's purge of it done before the next row.
void BM_ExportWithLargeDocument(benchmark::State& state)
{
    const size_t size = g_Smallest ? 1 << 20 : 100 << 20;
    std::string body;
    {
        std::mt19937_64 rng(7);
        std::string bytes(size, '\0');
        for (char& b : bytes)
            b = static_cast<char>(rng());
        body = EscapeSqlText(bytes);
    }
    // A file of its own, removed after: the import's row reads the whole-map
    // export's file.
    const std::string path = g_Repository->OutputPath() + ".large.xtm";
    auto exportMs = [&] {
        long associations = 0, topics = 0, documents = 0, properties = 0;
        const auto begin = BenchmarkClock::now();
        const bool written = WriteXtmFile(wxString::FromUTF8(path), NoLog, 0, true, &associations,
                                          &topics, &documents, &properties);
        return written ? MillisecondsSince(begin) : -1;
    };
    for (auto _ : state) {
        const double without = exportMs();
        const double fileWithout = static_cast<double>(std::filesystem::file_size(path));
        // The row an upload writes, on the benchmark's own connection.
        MYSQL* db = g_Repository->Connection();
        const std::string insert =
            "insert into documents (user, group_id, rights, doctype, data, title, size,"
            " date_last_modif, date_cre) values (1, 1, 'wr-', 'bin', '" + body +
            "', 'large.bin', " + std::to_string(size) + ", '20260101000000', '20260101000000')";
        if (mysql_real_query(db, insert.data(), insert.size()) != 0) {
            state.SkipWithError(mysql_error(db));
            break;
        }
        const int64_t id = static_cast<int64_t>(mysql_insert_id(db));
        g_Repository->Exec("insert into node_doc (id_node, id_doc, inheritable) values (" +
                           std::to_string(g_Repository->m_smallTopic) + ", " +
                           std::to_string(id) + ", 0)");
        const double with = exportMs();
        const double fileWith = static_cast<double>(std::filesystem::file_size(path));
        g_Repository->DeleteDocument(id);
        std::filesystem::remove(path);
        if (without < 0 || with < 0) {
            state.SkipWithError("the export failed");
            break;
        }
        state.counters["export_ms"] = with;
        state.counters["export_without_ms"] = without;
        state.counters["ratio"] = with / without;
        state.counters["file_MiB"] = fileWith / (1024.0 * 1024.0);
        state.counters["file_without_MiB"] = fileWithout / (1024.0 * 1024.0);
        state.counters["rss_MiB"] = ResidentKiB() / 1024;
    }
}

// The store reads of a whole-map export, with nothing written: the lists,
// the map read whole (or, without ReadWholeMap, every topic, document and
// association read one by one) and every answer the writer takes from it.
// Beside it, SELECT * of the nine tables of the map on the benchmark's own
// connection, the rows fetched.
void ReadAsTheExportDoes()
{
    std::vector<int64_t> ids;
    store::GetAllTopics(&ids, 0, g_CurrentUserId, g_GroupsSql, g_IsAdmin);
    std::optional<WholeMap> map;
    if (store::ReadWholeMap)
        map = WholeMap::ReadForCurrentUser(true);
    TopicRecord topic;
    std::string note;
    for (const int64_t id : ids) {
        const int read = map ? map->ReadTopic(id, &topic, &note, &g_RoleIds, &g_RoleNames, 0)
                             : store::GetNode(id, &topic, 1, &note, &g_RoleIds, &g_RoleNames,
                                              g_CurrentUserId, g_GroupsSql, g_IsAdmin, 0);
        if (read == TopicRead) {
            for (const int64_t doc : topic.doc_ids) {
                std::string title;
                if (map) {
                    benchmark::DoNotOptimize(map->DocumentScopes(doc));
                    benchmark::DoNotOptimize(map->DocumentBody(doc, &title));
                    continue;
                }
                bool inheritable = false;
                std::vector<int64_t> scopes;
                store::GetDocScope(&scopes, doc);
                char* body = nullptr;
                int64_t length = 0;
                store::DownloadFile(g_CurrentUserId, doc, &body, &title, &inheritable, &length);
                std::free(body);
            }
        }
        FreeTopicTree(&topic, false);
    }
    std::vector<int64_t> assocs;
    store::GetAllAssocs(&assocs, 0);
    for (const int64_t assoc : assocs) {
        if (map) {
            WholeMap::Association read;
            benchmark::DoNotOptimize(map->ReadAssociation(assoc, &read));
            benchmark::DoNotOptimize(map->AssociationScopes(assoc));
            continue;
        }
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

double SelectEveryTableMs(MYSQL* db)
{
    const auto begin = BenchmarkClock::now();
    for (const char* table : {"node", "association", "assoc_member", "assoc_scope", "node_scope",
                              "documents", "node_doc", "doc_scope", "properties"}) {
        const std::string sql = std::string("SELECT * FROM ") + table;
        if (mysql_real_query(db, sql.data(), sql.size()) != 0)
            return -1;
        MYSQL_RES* result = mysql_store_result(db);
        while (result && mysql_fetch_row(result)) {
        }
        mysql_free_result(result);
    }
    return MillisecondsSince(begin);
}

void BM_ExportStoreReadsOnly(benchmark::State& state)
{
    double readsMs = 0;
    for (auto _ : state) {
        const auto begin = BenchmarkClock::now();
        ReadAsTheExportDoes();
        readsMs = MillisecondsSince(begin);
    }
    const double selectMs = SelectEveryTableMs(g_Repository->Connection());
    state.counters["reads_ms"] = readsMs;
    state.counters["select_all_ms"] = selectMs;
    state.counters["reads_to_select_all"] = selectMs > 0 ? readsMs / selectMs : 0;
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

// A map as the export writes it: every topic with a class, a name (half
// of them in a scope) and a property; a note on every fourth; associations
// of two members with roles, half of them scoped.
std::string ExportShapedMap(int topics)
{
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<topicMap\r\n"
        "xmlns=\"http://www.topicmaps.org/xtm/1.0/\"\r\n"
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\"\r\n>\r\n";
    const int64_t first = 1000;
    const int64_t scope = 20;
    auto ref = [](int64_t id) { return "<topicRef xlink:href=\"#" + XtmTopicId(id) + "\"/>"; };
    for (int i = 0; i < topics; ++i) {
        const int64_t id = first + i;
        out += "<topic id=\"" + XtmTopicId(id) + "\">\r\n";
        out += "\t<instanceOf>" + ref(100 + i % 20) + "</instanceOf>\r\n";
        out += "<baseName>\r\n";
        if (i % 2 == 0)
            out += "\t<scope>\r\n" + ref(scope) + "\r\n\t</scope>\r\n";
        out += "\t<baseNameString>";
        AppendXmlText(out, "Topic " + std::to_string(i) + " & <co>");
        out += "</baseNameString>\r\n</baseName>\r\n";
        if (i % 4 == 0) {
            out += "\t<occurrence><resourceData>";
            AppendXmlText(out, "<paragraph>Note of topic " + std::to_string(i) + "</paragraph>");
            out += "</resourceData></occurrence>\r\n";
        }
        out += "<occurrence id=\"p" + std::to_string(id) + ".0.0-" +
               EncodeXtmName("Facts\\\\size") + "\"><resourceData>" + std::to_string(i) +
               "</resourceData></occurrence>\r\n";
        out += "</topic>\r\n";
    }
    for (int i = 0; i < topics / 2; ++i) {
        out += "<association>\r\n\t<instanceOf>" + ref(NodeIdDefaultAssocType) +
               "</instanceOf>\r\n";
        if (i % 2 == 0)
            out += "<scope>\r\n\t" + ref(scope) + "\r\n</scope>\r\n";
        const int64_t members[] = {first + i, first + topics - 1 - i};
        const int64_t roles[] = {NodeIdDefaultRole, NodeIdUpperTopicRole};
        for (int m = 0; m < 2; ++m)
            out += "<member>\r\n\t<roleSpec>" + ref(roles[m]) + "</roleSpec>\r\n\t" +
                   ref(members[m]) + "\r\n</member>\r\n";
        out += "</association>\r\n";
    }
    out += "</topicMap>\r\n";
    return out;
}

void BM_ReadXtmFile(benchmark::State& state)
{
    const int topics = g_Smallest ? 1000 : 100000;
    const std::string text = ExportShapedMap(topics);
    const std::string path = g_Repository->OutputPath() + ".read.xtm";
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    size_t parsedTopics = 0;
    for (auto _ : state) {
        XtmImport import;
        if (!ParseXtmText(import, text)) {
            state.SkipWithError("the reader refused the file");
            break;
        }
        ResolveXtmDependencies(import);
        parsedTopics = import.topics.size();
        benchmark::DoNotOptimize(import.waiting.size());
    }
    state.counters["topics"] = static_cast<double>(parsedTopics);
    state.counters["file_MiB"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));

    const auto start = BenchmarkClock::now();
    const int status = std::system(("xmllint --noout '" + path + "'").c_str());
    state.counters["xmllint_ms"] = MillisecondsSince(start);
    if (status != 0)
        state.SkipWithError("xmllint refuses the file");
    std::filesystem::remove(path);
}

// Time spent inside the store's exports that the import calls, by export.
std::map<std::string, double> g_StoreSeconds;

struct StoreTimer {
    explicit StoreTimer(const char* name) : m_name(name) {}
    ~StoreTimer() { g_StoreSeconds[m_name] += MillisecondsSince(m_start) / 1000.0; }
    const char* m_name;
    BenchmarkClock::time_point m_start = BenchmarkClock::now();
};

// Puts a timing wrapper around each bound export the import calls.
#define VELMORA_TIME_EXPORT(name)                                                  \
    {                                                                              \
        static name##Fn* real = store::name;                                       \
        store::name = [](auto... args) {                                           \
            StoreTimer timer(#name);                                               \
            return real(args...);                                                  \
        };                                                                         \
    }

void TimeStoreExports()
{
    VELMORA_TIME_EXPORT(ExactSearch)
    VELMORA_TIME_EXPORT(NewNode)
    VELMORA_TIME_EXPORT(NewAssoc)
    VELMORA_TIME_EXPORT(UpdateAssociation)
    VELMORA_TIME_EXPORT(UpdateTopicScope)
    VELMORA_TIME_EXPORT(UpdateDocScope)
    VELMORA_TIME_EXPORT(Threaded_Upload)
    VELMORA_TIME_EXPORT(LinkDoc)
    VELMORA_TIME_EXPORT(InheritDoc)
    VELMORA_TIME_EXPORT(SaveNote)
    VELMORA_TIME_EXPORT(SaveProps)
    VELMORA_TIME_EXPORT(GetPropertiesForReporting)
    if (store::SavePropsOfTopics)
        VELMORA_TIME_EXPORT(SavePropsOfTopics)
    if (store::EndWriteBatch)
        VELMORA_TIME_EXPORT(EndWriteBatch)
}

// Topics or associations per committed batch of the import; 0 commits once
// per call, as a plug-in without BeginWriteBatch has it.
size_t g_BatchSize = kXtmBatchSize;

// The whole-map export imported into a fresh repository, and the rows it
// made copied with bulk inserts. Runs last: it leaves the program logged in
// to that repository.
void BM_ImportExportedMap(benchmark::State& state)
{
    const std::string path = g_Repository->OutputPath();
    if (!std::filesystem::exists(path)) {
        long associations = 0, topics = 0, documents = 0, properties = 0;
        if (!WriteXtmFile(wxString::FromUTF8(path), NoLog, 0, true, &associations, &topics,
                          &documents, &properties)) {
            state.SkipWithError("the export failed");
            return;
        }
    }
    std::string text;
    {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) {
            state.SkipWithError("the export cannot be read");
            return;
        }
        char buffer[1 << 16];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, got);
        std::fclose(file);
    }

    static bool timed = false;
    if (!timed) {
        TimeStoreExports();
        timed = true;
    }
    // Every run imports into a repository and copies into tables of its own.
    static int round = 0;
    const int first = round;
    XtmImport import;
    double importSeconds = 0;
    for (auto _ : state) {
        const std::string database = "velmora_import" + std::to_string(round++);
        state.PauseTiming();
        if (!g_Repository->SwitchTo(database)) {
            state.SkipWithError("the fresh repository cannot be opened");
            break;
        }
        state.ResumeTiming();
        g_StoreSeconds.clear();
        const auto start = BenchmarkClock::now();
        import = XtmImport();
        import.log = NoLog;
        import.owner = g_CurrentUserId;
        import.group = g_MainGroupId;
        import.batch_size = g_BatchSize;
        RunXtmImport(import, text);
        importSeconds = MillisecondsSince(start) / 1000.0;
    }
    if (round == first)
        return;
    size_t rows = 0;
    double rawSeconds = 0;
    if (!g_Repository->CopyRows("velmora_import" + std::to_string(round - 1),
                                "velmora_raw" + std::to_string(round - 1), &rows, &rawSeconds)) {
        state.SkipWithError("the bulk copy failed");
        return;
    }
    state.counters["file_MiB"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
    state.counters["topics"] = static_cast<double>(import.topic_count);
    state.counters["associations"] = static_cast<double>(import.association_count);
    state.counters["documents"] = static_cast<double>(import.document_count);
    state.counters["properties"] = static_cast<double>(import.property_count);
    state.counters["import_s"] = importSeconds;
    state.counters["ms_per_topic"] =
        import.topic_count ? 1000.0 * importSeconds / static_cast<double>(import.topic_count) : 0;
    for (const auto& [name, seconds] : g_StoreSeconds)
        state.counters["s_" + name] = seconds;
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["bulk_s"] = rawSeconds;
    state.counters["bulk_rows_per_s"] = rawSeconds > 0 ? static_cast<double>(rows) / rawSeconds : 0;
    state.counters["import_rows_per_s"] =
        importSeconds > 0 ? static_cast<double>(rows) / importSeconds : 0;
    state.counters["import_to_bulk"] = rawSeconds > 0 ? importSeconds / rawSeconds : 0;
}

// The same two without ReadWholeMap, as a plug-in without it has them
// read: object by object.
template <void (*Benchmark)(benchmark::State&)>
void ObjectByObject(benchmark::State& state)
{
    ReadWholeMapFn* whole = store::ReadWholeMap;
    store::ReadWholeMap = nullptr;
    Benchmark(state);
    store::ReadWholeMap = whole;
}

// The import as a plug-in without SavePropsOfTopics has it store the
// properties: topic by topic.
void ImportPropertiesOneByOne(benchmark::State& state)
{
    SavePropsOfTopicsFn* manyAtOnce = store::SavePropsOfTopics;
    store::SavePropsOfTopics = nullptr;
    BM_ImportExportedMap(state);
    store::SavePropsOfTopics = manyAtOnce;
}

// The import committing once per call, as without BeginWriteBatch.
void ImportCommitPerCall(benchmark::State& state)
{
    g_BatchSize = 0;
    BM_ImportExportedMap(state);
    g_BatchSize = kXtmBatchSize;
}

void RegisterBenchmarks()
{
    // One pass over 10,000 topics takes minutes; one is enough.
    const int iterations = 1;
    benchmark::RegisterBenchmark("BM_ExportWholeMap", BM_ExportWholeMap)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(iterations);
    benchmark::RegisterBenchmark("BM_ExportWithLargeDocument", BM_ExportWithLargeDocument)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(iterations);
    benchmark::RegisterBenchmark("BM_ExportStoreReadsOnly", BM_ExportStoreReadsOnly)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(iterations);
    benchmark::RegisterBenchmark("BM_ExportWholeMapObjectByObject",
                                 ObjectByObject<BM_ExportWholeMap>)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(iterations);
    benchmark::RegisterBenchmark("BM_ExportStoreReadsObjectByObject",
                                 ObjectByObject<BM_ExportStoreReadsOnly>)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(iterations);
    benchmark::RegisterBenchmark("BM_ReadXtmFile", BM_ReadXtmFile)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(g_Smallest ? 1 : 3);
    auto* small = benchmark::RegisterBenchmark("BM_GetNodeSmallTopic", BM_GetNodeSmallTopic);
    small->Unit(benchmark::kMicrosecond)->UseRealTime();
    if (g_Smallest)
        small->Iterations(1);
    benchmark::RegisterBenchmark("BM_ImportExportedMap", BM_ImportExportedMap)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_ImportExportedMapCommitPerCall", ImportCommitPerCall)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_ImportExportedMapPropertiesOneByOne",
                                 ImportPropertiesOneByOne)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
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
