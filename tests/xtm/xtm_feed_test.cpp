// Importing XTM files into a real repository: an exported map imported
// into a fresh repository gives the same map; hand-written files show how
// topics, associations and occurrences are fed.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <tuple>
#include <cstdlib>
#include <map>
#include <memory>

#include "documents/document_opening.h"
#include "shell/globals.h"
#include "shell/plugin_binding.h"
#include "shell/sql_text.h"
#include "xtm/xtm_feeders.h"
#include "xtm/xtm_import.h"
#include "xtm/xtm_text.h"
#include "small_disk.h"
#include "xtm_export_fixture.h"

namespace testsupport {
namespace {

using Lines = std::vector<std::string>;

// Collects the import's log lines. It is a global because CollectFeedLog captures nothing, and it
// is cleared before each import.
Lines g_FeedLog;
void CollectFeedLog(std::string line)
{
    g_FeedLog.push_back(std::move(line));
}

// Compares whole lines exactly, so a count line must match character for character, including its
// four-space indent.
bool HasLine(const Lines& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Two sorted dumps: fails naming the lines actual lacks and those it has
// more (a line it holds twice among them).
void ExpectSameLines(const Lines& expected, const Lines& actual)
{
    // set_difference needs both inputs sorted, as CanonicalDump returns them, and it compares as
    // multisets. For example, expected {a} against actual {a, a} leaves a in added.
    Lines lost, added;
    std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(),
                        std::back_inserter(lost));
    std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(),
                        std::back_inserter(added));
    EXPECT_TRUE(lost.empty()) << "lost: " << testing::PrintToString(lost);
    EXPECT_TRUE(added.empty()) << "added: " << testing::PrintToString(added);
}

// A map of hand-written elements.
std::string MapOf(const std::string& elements)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<topicMap xmlns=\"http://www.topicmaps.org/xtm/1.0/\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n" +
           elements + "\n</topicMap>\n";
}

// The extra XML goes inside the topic after its base name, and the tests pass occurrences or class
// references through it.
std::string Named(const std::string& id, const std::string& name, const std::string& more = {})
{
    return "<topic id=\"" + id + "\"><baseName><baseNameString>" + name +
           "</baseNameString></baseName>" + more + "</topic>\n";
}

// A reference to a topic of the same file, by its id after "#".
std::string Ref(const std::string& id)
{
    return "<topicRef xlink:href=\"#" + id + "\"/>";
}

// The plug-in's commit, with one of them lost while it is installed: that
// commit takes its batch back and answers that it failed, as on a disk
// that filled up, and leaves the repository as a kill just before it would.
class LostCommit {
public:
    // Installed is false when the plug-in has no EndWriteBatch, and then nothing is replaced. The
    // pointer is saved either way, so the destructor puts back exactly what was there, null
    // included.
    LostCommit() : m_installed(store::EndWriteBatch != nullptr)
    {
        s_plugin = store::EndWriteBatch;
        // Resets the counters so that no commit is lost until Lose is called with a number.
        Lose(0);
        if (m_installed)
            store::EndWriteBatch = &Commit;
    }
    ~LostCommit() { store::EndWriteBatch = s_plugin; }
    bool Installed() const { return m_installed; }
    // Counts commits from here; the failing-th is lost (0: none).
    void Lose(int failing)
    {
        // Counting starts again with every call, so the number names the n-th commit after that
        // call.
        s_commits = 0;
        s_failing = failing;
    }
    int Commits() const { return s_commits; }

private:
    // Installed in the plug-in's function pointer, so it is a static function and keeps its state
    // in statics. Each commit is counted; the failing one has its batch rolled back by passing
    // false and answers 1, while every other one passes its flag through. For example, after
    // Lose(3) the first two commits are kept and the third is rolled back.
    static int Commit(bool keep)
    {
        if (++s_commits != s_failing)
            return s_plugin(keep);
        s_plugin(false);
        return 1;
    }
    static inline EndWriteBatchFn* s_plugin = nullptr;
    static inline int s_commits = 0, s_failing = 0;
    bool m_installed;
};

// Fixture of the import tests: an administrator on the test repository, with the database name set
// for the import and the feed log empty.
class XtmFeedTest : public XtmExportTest {
protected:
    void SetUp() override
    {
        XtmExportTest::SetUp();
        LogIn(true);
        g_IsAdmin = true;
        // The import and CanonicalDump(kDatabase) both refer to the test repository by this name.
        g_DatabaseName = kDatabase;
        g_FeedLog.clear();
    }

    // Imports the text with no chosen scope, rights "wr-"; the log.
    Lines Import(const std::string& text, std::vector<int64_t> scopes = {})
    {
        // Empty scopes mean no chosen scope; the log is collected through CollectFeedLog.
        g_FeedLog.clear();
        ImportXtm(text, std::move(scopes), CollectFeedLog, g_CurrentUserId, g_MainGroupId, "");
        return g_FeedLog;
    }

    // Opens a new repository of that name as the administrator; its name.
    std::string OpenFresh(const std::string& db)
    {
        // Each new repository is logged into again and named, so the import writes into it and the
        // later dumps read it.
        OpenRepository(db);
        LogIn(true);
        g_IsAdmin = true;
        g_DatabaseName = db;
        return db;
    }

    // Imports the text into a new repository of that name, which stays
    // open; the log, whose last line must say the import completed.
    Lines ImportIntoFresh(const std::string& text, const std::string& db = "velmora_fresh")
    {
        OpenFresh(db);
        const Lines log = Import(text);
        // The success line must be the last one, not merely somewhere in the log.
        EXPECT_TRUE(!log.empty() && log.back() == "XTM Import successfully completed")
            << testing::PrintToString(log);
        return log;
    }

    // The same, as the benchmark runs it, with its writes committed every
    // batchSize topics or associations (0: once per call).
    Lines ImportInBatchesOf(size_t batchSize, const std::string& text)
    {
        g_FeedLog.clear();
        // Builds the import by hand so that the batch size can be set; no scope is chosen.
        XtmImport import;
        import.owner = g_CurrentUserId;
        import.group = g_MainGroupId;
        import.log = CollectFeedLog;
        import.batch_size = batchSize;
        RunXtmImport(import, text);
        return g_FeedLog;
    }

    // The topic of exactly that name (case and accents counting); 0 when
    // there is none.
    int64_t TopicId(const std::string& name, const std::string& db = kDatabase)
    {
        // Comparing as BINARY makes case and accents count, so "apple" and "Apple" are two topics.
        // More than one row fails the expectation, and the first row is taken.
        const Table rows = Select("SELECT node_id FROM " + db +
                                  ".node WHERE CAST(name AS BINARY) = CAST(" + Map().Quote(name) +
                                  " AS BINARY)");
        EXPECT_LE(rows.size(), 1u) << name;
        return rows.empty() ? 0 : std::stoll(rows[0][0]);
    }

    // Every property of the topic as "category/name=value inheritable".
    Lines PropertiesOf(int64_t topic)
    {
        // Ordered by category and then name; the inheritable flag appears as the repository stores
        // it, 0 or 1.
        Lines lines;
        for (const auto& row :
             Select("SELECT category, name, value, inheritable FROM properties WHERE node_id = " +
                    std::to_string(topic) + " ORDER BY category, name"))
            lines.push_back(row[0] + "/" + row[1] + "=" + row[2] + " " + row[3]);
        return lines;
    }

    // The documents of the topic (notes left out) as "title|type|inheritable".
    Lines DocumentsOf(int64_t topic)
    {
        // Sorted again after the query, so the order is that of the bytes and not of the
        // database's collation.
        Lines lines;
        for (const auto& row : Select(
                 "SELECT d.title, d.doctype, l.inheritable FROM documents d JOIN node_doc l ON "
                 "l.id_doc = d.id WHERE d.doctype <> 'note' AND l.id_node = " +
                 std::to_string(topic) + " ORDER BY d.title"))
            lines.push_back(row[0] + "|" + row[1] + "|" + row[2]);
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    std::string NoteOf(int64_t topic)
    {
        // The first note's text, or an empty string when the topic has no note.
        const Table rows =
            Select("SELECT d.data FROM documents d JOIN node_doc l ON l.id_doc = d.id WHERE "
                   "d.doctype = 'note' AND l.id_node = " +
                   std::to_string(topic));
        return rows.empty() ? std::string() : rows[0][0];
    }

    // The names of the topic's scopes, ordered by name.
    Lines ScopeNamesOf(int64_t topic)
    {
        Lines lines;
        for (const auto& row : Select("SELECT n.name FROM node_scope s JOIN node n ON n.node_id = "
                                      "s.scope_id WHERE s.node_id = " +
                                      std::to_string(topic) + " ORDER BY n.name"))
            lines.push_back(row[0]);
        return lines;
    }

    // Everything an import must carry over, by name, one line each,
    // sorted: topics; associations as type, scopes and sorted (role,
    // member); topic scopes; notes with their scopes; properties with
    // category and flag; documents with title, type, bytes, inheritable
    // flag and scopes.
    Lines CanonicalDump(const std::string& db)
    {
        // Everything is written by name, never by id, so that two repositories whose ids differ
        // can be compared line by line.
        Lines lines;
        const std::string n = db + ".node";
        for (const auto& row : Select("SELECT name FROM " + n))
            lines.push_back("topic " + row[0]);

        // Keyed by the association id as text. The three queries each fill one part, and the parts
        // are joined per association below.
        std::map<std::string, Lines> members, scopes;
        std::map<std::string, std::string> types;
        for (const auto& row : Select("SELECT a.assoc_id, t.name FROM " + db +
                                      ".association a JOIN " + n +
                                      " t ON t.node_id = a.assoc_type"))
            types[row[0]] = row[1];
        for (const auto& row :
             Select("SELECT m.assoc_id, r.name, p.name FROM " + db + ".assoc_member m JOIN " + n +
                    " r ON r.node_id = m.role_id JOIN " + n + " p ON p.node_id = m.member_id"))
            members[row[0]].push_back(row[1] + ":" + row[2]);
        for (const auto& row : Select("SELECT s.assoc_id, t.name FROM " + db +
                                      ".assoc_scope s JOIN " + n +
                                      " t ON t.node_id = s.scope_id"))
            scopes[row[0]].push_back(row[1]);
        // Only associations whose type resolves to a topic are written. Members and scopes are
        // sorted first, so the order of rows does not matter. For example: "association Rel
        // [Summer;Winter;] Member:A Member:B".
        for (auto& [id, type] : types) {
            // operator[] gives an empty list to an association that has no member rows or no scope
            // rows.
            Lines& m = members[id];
            Lines& s = scopes[id];
            std::sort(m.begin(), m.end());
            std::sort(s.begin(), s.end());
            std::string line = "association " + type + " [";
            for (const std::string& scope : s)
                line += scope + ";";
            line += "]";
            for (const std::string& member : m)
                line += " " + member;
            lines.push_back(line);
        }

        for (const auto& row :
             Select("SELECT t.name, s.name FROM " + db + ".node_scope x JOIN " + n +
                    " t ON t.node_id = x.node_id JOIN " + n + " s ON s.node_id = x.scope_id"))
            lines.push_back("topic scope " + row[0] + ": " + row[1]);
        // The shared FROM clause ends in a space so that a WHERE or JOIN can follow it directly.
        const std::string docs = " FROM " + db + ".node_doc l JOIN " + db +
                                 ".documents d ON d.id = l.id_doc JOIN " + n +
                                 " t ON t.node_id = l.id_node ";
        // Notes are written by their text, since their titles are topic ids, which differ between
        // repositories.
        for (const auto& row : Select("SELECT t.name, d.data" + docs + "WHERE d.doctype = 'note'"))
            lines.push_back("note " + row[0] + ": " + row[1]);
        // HEX makes binary bodies, NUL bytes included, comparable as text; size and the
        // inheritable flag of the link come with them.
        for (const auto& row :
             Select("SELECT t.name, d.title, d.doctype, HEX(d.data), d.size, l.inheritable" + docs +
                    "WHERE d.doctype <> 'note'"))
            lines.push_back("document " + row[0] + ": " + row[1] + " | " + row[2] + " | " +
                            row[3] + " | " + row[4] + " | " + row[5]);
        // A note's scope is written under "note of" and its topic's name, again because its title
        // is an id. The join goes through node_doc, so a document linked to two topics gives each
        // scope twice.
        for (const auto& row : Select("SELECT IF(d.doctype = 'note', CONCAT('note of ', t.name), "
                                      "d.title), s.name" +
                                      docs + "JOIN " + db + ".doc_scope x ON x.doc_id = d.id JOIN " +
                                      n + " s ON s.node_id = x.scope_id"))
            lines.push_back("document scope " + row[0] + ": " + row[1]);
        for (const auto& row :
             Select("SELECT t.name, p.category, p.name, p.value, p.inheritable FROM " + db +
                    ".properties p JOIN " + n + " t ON t.node_id = p.node_id"))
            lines.push_back("property " + row[0] + ": " + row[1] + "/" + row[2] + "=" + row[3] +
                            " " + row[4]);
        // Sorted, as ExpectSameLines and the whole-dump comparisons require.
        std::sort(lines.begin(), lines.end());
        return lines;
    }
};

// Builds a map that exercises every kind of row, exports the whole of it, imports the file into a
// fresh repository and compares the two canonical dumps.
TEST_F(XtmFeedTest, AnExportedMapImportedIntoAFreshRepositoryIsTheSameMap)
{
    // Made as the program makes it: links through the store, with its
    // rules for scopes and classes.
    auto link = [](int64_t type, int64_t a, int64_t roleA, int64_t b, int64_t roleB) {
        // The store answers 0 when it makes no association.
        ASSERT_NE(NewXtmAssociation(type, a, roleA, b, roleB, {}), 0);
    };
    const int64_t season = Map().Topic("Season");
    // Linking Season as an instance of the scope class makes it a scope.
    link(NodeIdClassLinkType, NodeIdScopeClass, NodeIdClassRole, season, NodeIdInstanceRole);
    const int64_t planet = Map().Topic("Planet");
    const int64_t giant = Map().Topic("Gas giant");
    link(NodeIdClassLinkType, planet, NodeIdClassRole, giant, NodeIdSubclassRole);
    // Names with XML markup, backslashes, quotes and non-ASCII UTF-8 bytes test the escaping on
    // both the export and the import side.
    const int64_t earth = Map().Topic("Earth \"blue\" & <wet>");
    const int64_t mars = Map().Topic("Back\\slash 'n' \\\\ Mars");
    const int64_t greek = Map().Topic("\xCE\x91\xCF\x81\xCE\xB7\xCF\x82 \xC3\xBC\xC3\xA9");
    link(NodeIdClassLinkType, planet, NodeIdClassRole, earth, NodeIdInstanceRole);
    link(NodeIdClassLinkType, planet, NodeIdClassRole, mars, NodeIdInstanceRole);

    // Orbits becomes an association type, and Inner and Outer become roles, through class links of
    // the same kind.
    const int64_t orbits = Map().Topic("Orbits");
    link(NodeIdClassLinkType, NodeIdAssocTypeClass, NodeIdClassRole, orbits, NodeIdInstanceRole);
    const int64_t inner = Map().Topic("Inner");
    const int64_t outer = Map().Topic("Outer");
    link(NodeIdClassLinkType, NodeIdRoleClass, NodeIdClassRole, inner, NodeIdInstanceRole);
    link(NodeIdClassLinkType, NodeIdRoleClass, NodeIdClassRole, outer, NodeIdInstanceRole);
    // An association of the default type, scoped in Season.
    Map().AssocScope(Map().Assoc(NodeIdDefaultAssocType,
                                 {{earth, NodeIdDefaultRole}, {mars, NodeIdUpperTopicRole}}),
                     season);
    // One association with three members, two of them in the same role.
    Map().Assoc(orbits, {{earth, inner}, {mars, outer}, {greek, outer}});

    // A note's title is its topic's id as text.
    const int64_t note = Map().Document(std::to_string(earth),
                                        "<paragraph>Home \\ & \"sweet\"</paragraph>", "note", "www");
    Map().LinkDoc(earth, note);
    Map().LinkDoc(mars, Map().Document(std::to_string(mars), "<p/>", "note", "www"));
    // The topics and their notes.
    ASSERT_EQ(store::UpdateTopicScope({season}, earth), 0);
    ASSERT_EQ(store::UpdateTopicScope({season}, mars), 0);
    Map().Property(earth, "Facts & figures", "radius", "6371 km");
    Map().Property(earth, "Facts & figures", "long", std::string(40, 'x'));
    // An inheritable property on the class, with a backslash in its name.
    Map().Property(planet, "Facts & figures", "shape\\form", "round", true);

    const int64_t blob = Map().Document("blob.bin", "x", "bin");
    // Eight bytes including a NUL, two high bytes, a backslash and both quotes. The length is
    // given explicitly because of the NUL.
    SetDocumentBody(blob, std::string("\0\1\2\x80\xFF\\'\"", 8));
    std::string large;
    // Lines are appended until the body reaches 40 KiB, giving a large body full of characters
    // that need escaping.
    for (int i = 0; large.size() < 40 * 1024; ++i)
        large += "Line " + std::to_string(i) + " with \\ and ' and \"quotes\" & <tags>\n";
    const int64_t big = Map().Document("Big report.txt", "x", "txt");
    SetDocumentBody(big, large);
    const int64_t tiny = Map().Document("tiny.txt", "x", "txt");
    SetDocumentBody(tiny, "hi");
    const int64_t manual = Map().Document("Manual <1>.pdf", "x", "pdf");
    SetDocumentBody(manual, "A manual that classes pass down to instances.");
    Map().LinkDoc(earth, blob);
    Map().LinkDoc(earth, big);
    // One document linked to two topics must come back as one document with two links.
    Map().LinkDoc(mars, big);  // one document, two topics
    Map().LinkDoc(greek, tiny);
    // The last argument marks the link inheritable, so the class passes the document down to its
    // instances.
    Map().LinkDoc(planet, manual, true);
    Map().DocScope(big, season);
    // A title that is an address: the user's own document keeps its
    // content (its type the one its title gives, as for every document);
    // the one the import stored for an address stays an address.
    const int64_t report =
        Map().Document("http://example.org/user-report", "x", "org/user-report");
    SetDocumentBody(report, "The report the user wrote, under an address.");
    Map().LinkDoc(mars, report);
    Map().LinkDoc(greek,
                  Map().Document("http://example.org/site", std::string(kXtmAddressBody), ""));
    // An address the import made, then marked inheritable by the user: the
    // class holds it, its instances inherit it.
    Map().LinkDoc(planet, Map().Document("http://example.org/imported-inh",
                                         std::string(kXtmAddressBody), ""),
                  true);

    // Scope 0 with the whole-map flag exports everything.
    const Export written = RunExport(0, true);
    ASSERT_TRUE(written.written);
    const Lines source = CanonicalDump(kDatabase);

    const Lines log = ImportIntoFresh(written.text);
    // Seven documents: blob, big, tiny, manual, the user's report, the site and the inherited
    // address. Notes are not counted, and big counts once despite its two links. The three
    // properties are radius, long and shape\form.
    EXPECT_TRUE(HasLine(log, "    7 documents,")) << testing::PrintToString(log);
    EXPECT_TRUE(HasLine(log, "    3 properties.")) << testing::PrintToString(log);
    const Lines imported = CanonicalDump("velmora_fresh");
    ExpectSameLines(source, imported);
    EXPECT_EQ(imported.size(), source.size());
}

// Export writes documents in id order. A document is therefore first written under an unrelated
// topic or under an heir, and the import must still give the class its inheritable links.
TEST_F(XtmFeedTest, AClassKeepsItsInheritableDocumentWhereverTheDocumentWasWrittenFirst)
{
    // Written in id order: a topic of its own and an heir of the class
    // come before the class. The unrelated topic links the first address
    // and the document first, plainly; the class holds all three
    // inheritable.
    const int64_t unrelated = Map().Topic("Unrelated");
    // Made in this order, so the ids ascend from Unrelated through Early heir and Vessel to Late
    // heir.
    const int64_t earlyHeir = Map().Topic("Early heir");
    const int64_t cls = Map().Topic("Vessel");
    const int64_t lateHeir = Map().Topic("Late heir");
    // Made through the store, which hangs the class under the class root.
    for (const int64_t heir : {earlyHeir, lateHeir})
        ASSERT_NE(NewXtmAssociation(NodeIdClassLinkType, cls, NodeIdClassRole, heir,
                                    NodeIdInstanceRole, {}),
                  0);
    const int64_t shared =
        Map().Document("http://example.org/shared", std::string(kXtmAddressBody), "");
    const int64_t manual = Map().Document("Manual.txt", "x", "txt");
    SetDocumentBody(manual, "A manual that the class passes down to its instances.");
    const int64_t own = Map().Document("http://example.org/class", std::string(kXtmAddressBody), "");
    // The unrelated topic's plain links come before the class's, both in id order and in the file.
    Map().LinkDoc(unrelated, shared);
    Map().LinkDoc(unrelated, manual);
    Map().LinkDoc(cls, shared, true);
    Map().LinkDoc(cls, manual, true);
    Map().LinkDoc(cls, own, true);

    const Export written = RunExport(0, true);
    ASSERT_TRUE(written.written);
    EXPECT_EQ(DtdErrors(m_lastPath), "");
    const Lines source = CanonicalDump(kDatabase);

    ImportIntoFresh(written.text);
    ExpectSameLines(source, CanonicalDump("velmora_fresh"));
    // The class holds all three documents as inheritable (flag 1), and neither heir holds any of
    // them directly.
    EXPECT_EQ(DocumentsOf(TopicId("Vessel")),
              (Lines{"Manual.txt|txt|1", "http://example.org/class||1",
                     "http://example.org/shared||1"}));
    EXPECT_TRUE(DocumentsOf(TopicId("Early heir")).empty());
    EXPECT_TRUE(DocumentsOf(TopicId("Late heir")).empty());
    // Imported again, the heirs still only inherit.
    Import(written.text);
    // The second import goes into the same fresh repository, which OpenFresh left named in
    // g_DatabaseName.
    ExpectSameLines(source, CanonicalDump("velmora_fresh"));
}

// Imports one file through three combinations of the plug-in's exports and expects identical logs
// and identical tables, ids included.
TEST_F(XtmFeedTest, TheStoresFastWritesAndTheCallsOneByOneGiveTheSameTables)
{
    // A class passes an inheritable property down to instances that hold
    // it; one topic meets a topic of the same name and its properties.
    const int64_t season = Map().Topic("Season");
    Map().ClassLink(NodeIdScopeClass, season);
    const int64_t planet = Map().Topic("Planet");
    Map().Property(planet, "Facts", "shape", "round", true);
    // Twelve instances of Planet, with alternating inheritable flags. Worlds 0, 3, 6 and 9 get
    // Season as a scope, and worlds 1, 5 and 9 each get an association with Planet.
    for (int i = 0; i < 12; ++i) {
        const int64_t topic = Map().Topic("World " + std::to_string(i) + " 'q' \\ \"d\"");
        Map().ClassLink(planet, topic);
        Map().Property(topic, "Facts", "shape", "flat " + std::to_string(i), i % 2 == 0);
        Map().Property(topic, "Facts & more", "size", std::to_string(i));
        if (i % 3 == 0)
            Map().TopicScope(topic, season);
        if (i % 4 == 1)
            Map().Assoc(NodeIdDefaultAssocType, {{topic, NodeIdDefaultRole}, {planet, NodeIdDefaultRole}});
    }
    // Each destination repository also gets a topic named Met with a property of its own, so the
    // import meets a topic of that name.
    Map().Property(Map().Topic("Met"), "Facts", "from the file", "1");
    const Export written = RunExport(0, true);
    ASSERT_TRUE(written.written);

    // The plug-in's own exports, counting their calls.
    static SavePropsOfTopicsFn* plugin = store::SavePropsOfTopics;
    // These are statics so that the captureless lambdas below, converted to plug-in function
    // pointers, can reach them.
    static BeginWriteBatchFn* pluginBatch = store::BeginWriteBatch;
    static int calls = 0, batches = 0;
    ASSERT_NE(plugin, nullptr);
    ASSERT_NE(pluginBatch, nullptr);
    // Counts the grouped saves and passes each one on to the plug-in.
    SavePropsOfTopicsFn* manyAtOnce = [](std::vector<TopicProperties>* topics) {
        ++calls;
        return plugin(topics);
    };
    BeginWriteBatchFn* batch = [] {
        ++batches;
        return pluginBatch();
    };
    // Each road: the property lists many at once or one by one, the
    // writes committed in one batch, in batches of two objects (a commit
    // between any two topics or associations), or once per call as with a
    // plug-in without the batch.
    const struct {
        // db: the repository the road imports into; manyAtOnce and batched: whether the grouped
        // save and the batch begin stay installed; batchSize: the import's batch size;
        // fewestBatches and mostBatches: the range of batch begins the road must show.
        const char* db;
        bool manyAtOnce;
        bool batched;
        size_t batchSize;
        int fewestBatches, mostBatches;
    } roads[] = {
        {"velmora_fast", true, true, 1000, 1, 1},
        // Fifteen topics, visited again while they wait, their class links
        // and four associations.
        {"velmora_small_batches", false, true, 2, 10, 100},
        {"velmora_one_by_one", false, false, kXtmBatchSize, 0, 0},
    };
    // Every table the import writes. "{}" stands for the repository name and is replaced for each
    // road.
    const std::string tables[] = {
        "SELECT node_id, name, group_id, user_id, rights, type FROM {}.node",
        "SELECT * FROM {}.association",
        "SELECT * FROM {}.assoc_member",
        "SELECT * FROM {}.assoc_scope",
        "SELECT * FROM {}.node_scope",
        "SELECT id, user, group_id, rights, doctype, title, HEX(data), textsearch, size, "
        "lock_user, lock_timestamp, lock_descr FROM {}.documents",
        "SELECT * FROM {}.node_doc",
        "SELECT * FROM {}.doc_scope",
        "SELECT * FROM {}.properties",
    };
    // One entry per road, filled in the same order as the tables are listed.
    std::vector<Table> stored[std::size(roads)];
    Lines logs[std::size(roads)];
    for (size_t road = 0; road < std::size(roads); ++road) {
        SCOPED_TRACE(roads[road].db);
        const std::string db = roads[road].db;
        OpenRepository(db);
        LogIn(true);
        g_IsAdmin = true;
        g_DatabaseName = db;
        // Made with plain SQL before the import, so this Met and its "kept" property exist on
        // every road alike.
        Exec("INSERT INTO " + db + ".node (name, user_id, group_id) VALUES ('Met', " +
             std::to_string(g_CurrentUserId) + ", " + std::to_string(g_MainGroupId) + ")");
        Exec("INSERT INTO " + db + ".properties (node_id, category, name, value) SELECT node_id, "
             "'Facts', 'kept', 'here' FROM " + db + ".node WHERE name = 'Met'");
        // nullptr stands for a plug-in without that export, so the import must take its one-by-one
        // road.
        store::SavePropsOfTopics = roads[road].manyAtOnce ? manyAtOnce : nullptr;
        store::BeginWriteBatch = roads[road].batched ? batch : nullptr;
        batches = 0;
        logs[road] = ImportInBatchesOf(roads[road].batchSize, written.text);
        // Restored right after each import, so later roads and later tests get the plug-in's own
        // functions.
        store::SavePropsOfTopics = plugin;
        store::BeginWriteBatch = pluginBatch;
        // A batch size of 1000 gives exactly one batch; a size of 2 gives between 10 and 100
        // batches; without the batch there are none.
        EXPECT_GE(batches, roads[road].fewestBatches);
        EXPECT_LE(batches, roads[road].mostBatches);
        for (std::string sql : tables) {
            // The first "{}" is replaced by the repository name.
            sql.replace(sql.find("{}"), 2, db);
            stored[road].push_back(Select(sql));
        }
    }
    // At least one road really used the grouped save.
    EXPECT_GT(calls, 0);
    ASSERT_FALSE(logs[0].empty());
    EXPECT_EQ(logs[0].back(), "XTM Import successfully completed")
        << testing::PrintToString(logs[0]);
    // Every road is compared with the fast one, log and tables alike.
    for (size_t road = 1; road < std::size(roads); ++road) {
        SCOPED_TRACE(roads[road].db);
        EXPECT_EQ(logs[0], logs[road]);
        for (size_t t = 0; t < std::size(tables); ++t)
            EXPECT_EQ(stored[0][t], stored[road][t]) << tables[t];
    }
}

// Eleven topics: a, later, b, c, s, d, e, f, kind, r1 and r2. The six associations are the two
// that the file makes, the two class links to Later class, and the links that make Kind an
// association type and Season a scope.
TEST_F(XtmFeedTest, TopicsAndAssociationsAreFedWithTheirNamesClassesRolesAndScopes)
{
    const std::string text = MapOf(
        "<topic id=\"a\"><instanceOf>" + Ref("later") +
        "</instanceOf><baseName><baseNameString>  Padded name \n\t</baseNameString></baseName>"
        "</topic>" +
        Named("later", "Later class") + "<topic id=\"b\"><instanceOf>" + Ref("later") +
        "</instanceOf></topic>"
        "<topic id=\"c\"><baseName><baseNameString>  </baseNameString></baseName></topic>" +
        Named("s", "Season") +
        "<topic id=\"d\"><baseName><scope>" + Ref("s") +
        "</scope><baseNameString>Scoped one</baseNameString></baseName></topic>"
        "<topic id=\"e\"><baseName><scope>" + Ref("s") +
        "</scope><baseNameString>Scoped two</baseNameString></baseName></topic>"
        "<topic id=\"f\"><instanceOf><topicRef xlink:href=\"http://example.com/c\"/></instanceOf>"
        "<baseName><baseNameString>External class</baseNameString></baseName></topic>"
        // No type, no roles.
        "<association><member>" + Ref("a") + "</member><member>" + Ref("d") +
        "</member></association>"
        // A type, a scope, three members, the last with two players.
        "<association><instanceOf>" + Ref("kind") + "</instanceOf><scope>" + Ref("s") +
        "</scope><member><roleSpec>" + Ref("r1") + "</roleSpec>" + Ref("a") +
        "</member><member><roleSpec>" + Ref("r2") + "</roleSpec>" + Ref("d") +
        "</member><member><roleSpec>" + Ref("r2") + "</roleSpec>" + Ref("e") + Ref("f") +
        "</member></association>"
        // A web address for a second member, and a single member: not made.
        "<association><member>" + Ref("a") +
        "</member><member><resourceRef xlink:href=\"http://example.com/\"/></member>"
        "</association><association><member>" + Ref("e") + "</member></association>" +
        Named("kind", "Kind") + Named("r1", "Role one") + Named("r2", "Role two"));

    const Lines log = Import(text);
    EXPECT_EQ(log.back(), "XTM Import successfully completed") << testing::PrintToString(log);
    EXPECT_TRUE(HasLine(log, "    11 topics,")) << testing::PrintToString(log);
    EXPECT_TRUE(HasLine(log, "    6 associations,")) << testing::PrintToString(log);

    // The padded name is looked up trimmed of its blanks, tab and line feed.
    const int64_t a = TopicId("Padded name");
    const int64_t later = TopicId("Later class");
    // b has no base name and is stored under the no-name name.
    const int64_t b = TopicId("- No Name -");
    const int64_t d = TopicId("Scoped one"), e = TopicId("Scoped two");
    const int64_t f = TopicId("External class"), season = TopicId("Season");
    const int64_t kind = TopicId("Kind"), r1 = TopicId("Role one"), r2 = TopicId("Role two");
    for (const int64_t id : {a, later, b, d, e, f, season, kind, r1, r2})
        ASSERT_NE(id, 0);
    // c, whose name is blanks only, is the one topic of the file not looked up by name above;
    // exactly one topic name of fourteen digits is expected.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM node WHERE name REGEXP '^[0-9]{14}$'"), 1);

    // A class defined after its instance, and before.
    EXPECT_EQ(LinksBetween(later, a), Lines{Link(NodeIdClassLinkType, NodeIdClassRole,
                                                 NodeIdInstanceRole)});
    EXPECT_EQ(LinksBetween(later, b), Lines{Link(NodeIdClassLinkType, NodeIdClassRole,
                                                 NodeIdInstanceRole)});
    // f's class lies outside the file, so f gets no class link and stays in a single association.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM assoc_member WHERE member_id = " + std::to_string(f)),
              1);  // only in the three-member association

    // Default type and role; a type made an association type; all members.
    EXPECT_EQ(LinksBetween(a, d),
              (Lines{Link(NodeIdDefaultAssocType, NodeIdDefaultRole, NodeIdDefaultRole),
                     Link(kind, r1, r2, season)}));
    // Typing an association with Kind makes Kind an instance of the association-type class, once.
    EXPECT_EQ(LinksBetween(NodeIdAssocTypeClass, kind),
              Lines{Link(NodeIdClassLinkType, NodeIdClassRole, NodeIdInstanceRole)});
    EXPECT_EQ(LinksBetween(a, e), Lines{Link(kind, r1, r2, season)});
    EXPECT_EQ(LinksBetween(a, f), Lines{Link(kind, r1, r2, season)});
    // a has three member rows: the untyped association with d, the Kind association and its class
    // link to Later class.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM assoc_member WHERE member_id = " + std::to_string(a)),
              3);

    // The scope of two names: on both topics, a scope once.
    EXPECT_EQ(ScopeNamesOf(d), Lines{"Season"});
    // d and e each get Season as a scope from their scoped base names, and Season is made a scope
    // only once.
    EXPECT_EQ(ScopeNamesOf(e), Lines{"Season"});
    // Once, and (the store's rule for scopes) in the scope itself.
    EXPECT_EQ(LinksBetween(NodeIdScopeClass, season),
              Lines{Link(NodeIdClassLinkType, NodeIdClassRole, NodeIdInstanceRole, season)});
}

TEST_F(XtmFeedTest, ARefusedClassLinkIsNoAssociation)
{
    // B is a class of A; the association would make A a class of B, and
    // its third member would have the store rewrite whatever association
    // the refusal's answer names.
    const Table first = Select("SELECT * FROM assoc_member WHERE assoc_id = 1 ORDER BY member_id");
    // The file's Class link, Class and Instance topics are met by name, so the association asks
    // for a class link that would reverse A's instanceOf of B.
    const std::string text = MapOf(
        "<topic id=\"a\"><instanceOf>" + Ref("b") +
        "</instanceOf><baseName><baseNameString>Alpha</baseNameString></baseName></topic>" +
        Named("b", "Beta") + Named("c", "Gamma") + Named("link", "Class link") +
        Named("class", "Class") + Named("instance", "Instance") +
        "<association><instanceOf>" + Ref("link") + "</instanceOf><member><roleSpec>" +
        Ref("class") + "</roleSpec>" + Ref("a") + "</member><member><roleSpec>" +
        Ref("instance") + "</roleSpec>" + Ref("b") + "</member><member><roleSpec>" +
        Ref("instance") + "</roleSpec>" + Ref("c") + "</member></association>");

    const Lines log = Import(text);
    EXPECT_EQ(log.back(), "XTM Import successfully completed") << testing::PrintToString(log);
    // Only the class link from A's instanceOf is made; the refused association is not counted.
    EXPECT_TRUE(HasLine(log, "    1 associations,")) << testing::PrintToString(log);
    const int64_t a = TopicId("Alpha"), b = TopicId("Beta");
    EXPECT_EQ(LinksBetween(b, a),
              Lines{Link(NodeIdClassLinkType, NodeIdClassRole, NodeIdInstanceRole)});
    // Association 1 of the repository keeps exactly the members it had before the import.
    EXPECT_EQ(Select("SELECT * FROM assoc_member WHERE assoc_id = 1 ORDER BY member_id"), first);
    // The refused association's third member is written nowhere.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM assoc_member WHERE member_id = " +
                    std::to_string(TopicId("Gamma"))),
              0);
}

// Occurrences become properties, notes or documents, depending on their id, type, length and
// content. The same file imported again stores nothing twice.
TEST_F(XtmFeedTest, OccurrencesBecomePropertiesNotesAndDocuments)
{
    // Forty bytes, despite the name.
    const std::string body30(40, 'b');
    std::string large;
    // Grows past 40 KiB. The "&amp;" in it is an entity in the file and is stored as "&".
    while (large.size() < 40 * 1024)
        large += "forty kilobytes of text \\ ' \" &amp; ";
    // The markup is escaped into text, so it travels inside resourceData and comes back as the
    // note's body.
    const std::string rich = "<paragraph>" + std::string(200, 'n') + "</paragraph>";
    std::string richText;
    AppendXmlText(richText, rich);
    const std::string text = MapOf(
        Named("h", "Holder",
              "<occurrence id=\"Facts\\\\size\"><resourceData>12 cm</resourceData></occurrence>"
              "<occurrence id=\"Facts\\\\colour\\\\heritable\"><resourceData>blue</resourceData>"
              "</occurrence>"
              "<occurrence><instanceOf>" +
                  Ref("weight") +
                  "</instanceOf><resourceData>5 kg</resourceData></occurrence>"
                  "<occurrence><instanceOf>" +
                  Ref("weight") +
                  "</instanceOf><resourceData>6 kg</resourceData></occurrence>"
                  "<occurrence><resourceData>short</resourceData></occurrence>"
                  "<occurrence id=\"report.pdf\"><resourceData>" +
                  large +
                  "</resourceData></occurrence>"
                  "<occurrence id=\"plain\"><resourceData>" +
                  body30 +
                  "</resourceData></occurrence>"
                  "<occurrence id=\".hidden\"><resourceData>" +
                  body30 +
                  "</resourceData></occurrence>"
                  "<occurrence id=\"manual.txt\\\\\\\\INHERITABLE\"><resourceData>" +
                  body30 +
                  "</resourceData></occurrence>"
                  "<occurrence id=\"../../etc/evil.sh\"><resourceData>" +
                  body30 +
                  "</resourceData></occurrence>"
                  "<occurrence><resourceRef xlink:href=\"http://example.com/p?a=1&amp;b=2\"/>"
                  "</occurrence>"
                  // Untitled, and titled as a note is (its topic's id).
                  "<occurrence><resourceData></resourceData></occurrence>"
                  "<occurrence id=\"12345\"><resourceData>" +
                  body30 + "</resourceData></occurrence>") +
        Named("weight", "Weight") +
        Named("n1", "Noted",
              "<occurrence><resourceData>" + richText + "</resourceData></occurrence>") +
        Named("n2", "Dotted",
              "<occurrence id=\"x.note\"><resourceData>short note</resourceData></occurrence>") +
        Named("user", "User", "<occurrence><resourceRef xlink:href=\"#report.pdf\"/></occurrence>"));

    const Lines log = Import(text);
    EXPECT_EQ(log.back(), "XTM Import successfully completed") << testing::PrintToString(log);
    // Eight documents: report.pdf, plain, .hidden, manual.txt, evil.sh, the address, the untitled
    // one and Document 12345. The notes of Noted and Dotted are not counted. The three properties
    // are size, colour and the first Weight.
    EXPECT_TRUE(HasLine(log, "    8 documents,")) << testing::PrintToString(log);
    EXPECT_TRUE(HasLine(log, "    3 properties.")) << testing::PrintToString(log);

    const int64_t holder = TopicId("Holder");
    const std::string untitledHash = "cbf29ce484222325";  // of no bytes
    // A typed occurrence goes to the Default category under its type's name; "\\heritable" after
    // the name sets the flag to 1.
    EXPECT_EQ(PropertiesOf(holder),
              (Lines{"Default/Weight=5 kg 0", "Facts/colour=blue 1", "Facts/size=12 cm 0"}));
    // A second value for a property name the topic already holds is logged and left out.
    EXPECT_TRUE(HasLine(log, "Topic Holder: occurrence \"6 kg\" not kept, the topic has one "
                             "property Weight"))
        << testing::PrintToString(log);
    EXPECT_TRUE(HasLine(log, "Topic Holder: occurrence \"short\" not kept, it has no type and "
                             "no property name"))
        << testing::PrintToString(log);
    // The type is the title's extension, with none for "plain" and ".hidden". A title that is a
    // topic id gets "Document " in front, and an empty body gets an untitled title. The address
    // keeps its "&amp;" decoded, and the INHERITABLE suffix marks manual.txt inheritable.
    EXPECT_EQ(DocumentsOf(holder),
              (Lines{"../../etc/evil.sh|sh|0", ".hidden||0", "Document 12345||0",
                     "Untitled " + untitledHash + "||0", "http://example.com/p?a=1&b=2||0",
                     "manual.txt|txt|1", "plain||0", "report.pdf|pdf|0"}));
    // A resourceRef to "#report.pdf" links the document that the file names by that id, and makes
    // no new one.
    EXPECT_EQ(DocumentsOf(TopicId("User")), Lines{"report.pdf|pdf|0"});
    EXPECT_EQ(NoteOf(TopicId("Noted")), rich);
    EXPECT_EQ(NoteOf(TopicId("Dotted")), "short note");
    // Holder has no note: its short untyped text was refused, and its empty body became a
    // document.
    EXPECT_EQ(NoteOf(holder), "");

    // Bodies stored in the escaped form once: they read back as written.
    const Table bodies = Select("SELECT title, data, size FROM documents WHERE title IN "
                                "('report.pdf', 'http://example.com/p?a=1&b=2')");
    ASSERT_EQ(bodies.size(), 2u);
    for (const auto& row : bodies) {
        // On the way in the length is the stored text's length; UnescapeSqlText changes it to the
        // length of the unescaped bytes.
        size_t length = row[1].size();
        const std::unique_ptr<char, decltype(&std::free)> plain(
            UnescapeSqlText(row[1].data(), &length), &std::free);
        ASSERT_NE(plain, nullptr);
        // An address document's body is a single space, which the dumps elsewhere show as HEX 20
        // with size 1.
        std::string expected = row[0] == "report.pdf" ? large : " ";
        size_t at = 0;
        // The file's entities are decoded on import, so the expected body carries "&" wherever the
        // source text had "&amp;".
        while ((at = expected.find("&amp;", at)) != std::string::npos)
            expected.replace(at, 5, "&");
        EXPECT_EQ(std::string(plain.get(), length), expected) << row[0];
        // The size column holds the unescaped length.
        EXPECT_EQ(row[2], std::to_string(expected.size())) << row[0];
    }
    // A title is a name: it never becomes a path out of the folder.
    EXPECT_EQ(DocumentFilePath(wxString::FromUTF8(Home() + "/docs/"),
                               wxString::FromUTF8("../../etc/evil.sh")),
              wxString());

    // The same file again: every document is refused by its title and
    // stored once; properties are not doubled.
    const int64_t documents = Count("SELECT COUNT(*) FROM documents");
    // A second import finds every topic by name and every document by its title.
    const Lines again = Import(text);
    EXPECT_EQ(again.back(), "XTM Import successfully completed");
    EXPECT_TRUE(HasLine(again, "    0 topics,"));
    EXPECT_TRUE(HasLine(again, "    0 documents,"));
    EXPECT_TRUE(HasLine(again, "Document report.pdf not stored: a document of that title exists"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM documents"), documents);
    // Holder still has exactly its eight links, none doubled.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM node_doc WHERE id_node = " + std::to_string(holder)), 8);
    EXPECT_EQ(PropertiesOf(holder).size(), 3u);
}

// A document found again by its title or address gains the chosen scope of the import that finds
// it and keeps the scopes it already had.
TEST_F(XtmFeedTest, ADocumentFoundAgainGainsTheScopesOfTheImportThatFindsIt)
{
    const std::string scope = "<scope>" + Ref("s") + "</scope>";
    const std::string text = MapOf(
        Named("a", "A",
              "<occurrence id=\"doc.txt\">" + scope + "<resourceData>" + std::string(40, 'd') +
                  "</resourceData></occurrence><occurrence>" + scope +
                  "<resourceRef xlink:href=\"https://example.org/x\"/></occurrence>") +
        Named("s", "Summer"));
    Import(text);
    // The second import chooses the Metadata scope and makes no new document.
    const Lines again = Import(text, {NodeIdMetadataScope});
    EXPECT_EQ(again.back(), "XTM Import successfully completed") << testing::PrintToString(again);
    EXPECT_TRUE(HasLine(again, "    0 documents,")) << testing::PrintToString(again);
    Lines scopes;
    for (const std::string& line : CanonicalDump(kDatabase))
        if (line.starts_with("document scope "))
            scopes.push_back(line);
    EXPECT_EQ(scopes, (Lines{"document scope doc.txt: Metadata", "document scope doc.txt: Summer",
                             "document scope https://example.org/x: Metadata",
                             "document scope https://example.org/x: Summer"}));
}

// Topics found by name take the file's properties, across two records of one name. A topic the
// user may only read is linked to and otherwise left alone.
TEST_F(XtmFeedTest, TopicsFoundByNameAreMergedAndReadOnlyOnesLeftAlone)
{
    const int64_t existing = Map().Topic("Existing");
    Map().Property(existing, "Facts", "keep", "old");
    Map().Property(existing, "Facts", "size", "1", true);
    const int64_t apple = Map().Topic("apple");
    // Locked is made with rights "rrr" and 42 for the other two arguments. Clearing g_IsAdmin then
    // makes those rights count during the import.
    const int64_t locked = Map().Topic("Locked", "rrr", 42, 42);
    Map().Property(locked, "Facts", "p", "orig");
    g_IsAdmin = false;

    const std::string text = MapOf(
        Named("x", "Existing",
              "<occurrence id=\"Facts\\\\size\"><resourceData>2</resourceData></occurrence>"
              "<occurrence id=\"Facts\\\\new\"><resourceData>fresh</resourceData></occurrence>") +
        Named("y", "Apple") +
        "<topic id=\"z\"><baseName><scope>" + Ref("x") +
        "</scope><baseNameString>Locked</baseNameString></baseName>"
        "<occurrence id=\"Facts\\\\p\"><resourceData>changed</resourceData></occurrence>"
        "<occurrence><resourceData>A note long enough to count as a note by its length."
        "</resourceData></occurrence></topic>"
        "<association><member>" + Ref("x") + "</member><member>" + Ref("z") +
        "</member></association>" +
        Named("x2", " Existing ",
              "<occurrence id=\"Facts\\\\later\"><resourceData>also</resourceData></occurrence>"));

    const Lines log = Import(text);
    EXPECT_EQ(log.back(), "XTM Import successfully completed") << testing::PrintToString(log);
    // Only Apple is new. Existing, the padded " Existing " and Locked are found by name, while
    // "apple" differs in case.
    EXPECT_TRUE(HasLine(log, "    1 topics,")) << testing::PrintToString(log);
    EXPECT_TRUE(HasLine(log, "Topic Locked may only be read: linked to, its note, documents, "
                             "properties and scopes left as they are"))
        << testing::PrintToString(log);

    // Added, replaced, none removed, across both records of the name.
    EXPECT_EQ(TopicId("Existing"), existing);
    // keep stays, new and later are added, and size is replaced; its flag becomes 0 because the
    // file's occurrence carries no heritable marker.
    EXPECT_EQ(PropertiesOf(existing), (Lines{"Facts/keep=old 0", "Facts/later=also 0",
                                             "Facts/new=fresh 0", "Facts/size=2 0"}));
    EXPECT_EQ(TopicId("apple"), apple);
    EXPECT_NE(TopicId("Apple"), 0);
    // Locked keeps its property and gets neither the note nor the scope that its base name names.
    EXPECT_EQ(PropertiesOf(locked), Lines{"Facts/p=orig 0"});
    EXPECT_EQ(NoteOf(locked), "");
    EXPECT_TRUE(ScopeNamesOf(locked).empty());
    // Being read-only does not keep Locked out of the file's association.
    EXPECT_EQ(LinksBetween(existing, locked),
              Lines{Link(NodeIdDefaultAssocType, NodeIdDefaultRole, NodeIdDefaultRole)});
}

// A file written in another tool's style imports whole. Latin-1 text is stored as UTF-8, entities
// are expanded, and typed occurrences become documents or properties.
TEST_F(XtmFeedTest, AFileOfAnotherToolImportsWhole)
{
    // Another tool's style: ISO-8859-1, attributes across lines in single
    // quotes, an entity, a reified association, typed occurrences pointing
    // at web addresses.
    const std::string text =
        "<?xml version='1.0' encoding='ISO-8859-1'?>\n"
        "<!DOCTYPE topicMap [ <!ENTITY org 'http://example.org/'> ]>\n"
        "<topicMap\n    xmlns='http://www.topicmaps.org/xtm/1.0/'\n"
        "    xmlns:xlink='http://www.w3.org/1999/xlink'\n    id='tm-opera'>\n"
        "  <topic\n      id='opera'>\n"
        "    <baseName><baseNameString>Opera</baseNameString></baseName>\n  </topic>\n"
        "  <topic id = \"puccini\">\n"
        "    <instanceOf><topicRef xlink:href = \"#composer\"/></instanceOf>\n"
        "    <subjectIdentity><subjectIndicatorRef xlink:href='&org;puccini'/>"
        "</subjectIdentity>\n"
        "    <baseName><baseNameString>Giacomo Puccini</baseNameString>\n"
        "      <variant><parameters><topicRef xlink:href='#sort'/></parameters>\n"
        "        <variantName><resourceData>puccini, giacomo</resourceData></variantName>"
        "</variant>\n    </baseName>\n"
        "    <occurrence>\n      <instanceOf><topicRef xlink:href='#homepage'/></instanceOf>\n"
        "      <resourceRef\n        xlink:href='&org;composers/puccini.html'/>\n"
        "    </occurrence>\n"
        "    <occurrence><instanceOf><topicRef xlink:href='#born'/></instanceOf>"
        "<resourceData>1858</resourceData></occurrence>\n  </topic>\n"
        "  <topic id='tosca'><instanceOf><topicRef xlink:href='#opera'/></instanceOf>\n"
        "    <baseName><baseNameString>Tosca &amp; Caf\xE9</baseNameString></baseName>\n"
        "    <occurrence><instanceOf><topicRef xlink:href='#synopsis'/></instanceOf>"
        "<resourceRef xlink:href='http://example.org/tosca.html'/></occurrence>\n  </topic>\n"
        "  <topic id='composer'><baseName><baseNameString>Composer</baseNameString>"
        "</baseName></topic>\n"
        "  <topic id='composed-by'><subjectIdentity><subjectIndicatorRef "
        "xlink:href='#assoc-tosca'/></subjectIdentity>\n"
        "    <baseName><baseNameString>Composed by</baseNameString></baseName></topic>\n"
        "  <!-- roles, occurrence types -->\n"
        "  <topic id='work'><baseName><baseNameString>Work</baseNameString></baseName></topic>\n"
        "  <topic id='homepage'><baseName><baseNameString>Homepage</baseNameString></baseName>"
        "</topic>\n"
        "  <topic id='born'><baseName><baseNameString>Born</baseNameString></baseName></topic>\n"
        "  <topic id='synopsis'><baseName><baseNameString>Synopsis</baseNameString></baseName>"
        "</topic>\n"
        "  <topic id='sort'><baseName><baseNameString>Sort</baseNameString></baseName></topic>\n"
        "  <association id='assoc-tosca'>\n"
        "    <instanceOf><topicRef xlink:href='#composed-by'/></instanceOf>\n"
        "    <member><roleSpec><topicRef xlink:href='#work'/></roleSpec>"
        "<topicRef xlink:href='#tosca'/></member>\n"
        "    <member><roleSpec><topicRef xlink:href='#composer'/></roleSpec>"
        "<topicRef xlink:href='#puccini'/></member>\n"
        "  </association>\n</topicMap>\n";

    const Lines log = Import(text);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "XTM Import successfully completed") << testing::PrintToString(log);
    // The file's ten topics, one per topic element.
    EXPECT_TRUE(HasLine(log, "    10 topics,")) << testing::PrintToString(log);

    std::map<std::string, int64_t> ids;
    // Tosca's name is looked up in its UTF-8 form, since the file gave it as one Latin-1 byte.
    for (const std::string name :
         {"Opera", "Giacomo Puccini", "Tosca & Caf\xC3\xA9", "Composer", "Composed by", "Work",
          "Homepage", "Born", "Synopsis", "Sort"}) {
        ids[name] = TopicId(name);
        EXPECT_NE(ids[name], 0) << name;
    }
    const int64_t puccini = ids["Giacomo Puccini"], tosca = ids["Tosca & Caf\xC3\xA9"];
    const std::string instance = Link(NodeIdClassLinkType, NodeIdClassRole, NodeIdInstanceRole);
    // Each instanceOf becomes a class link.
    EXPECT_EQ(LinksBetween(ids["Composer"], puccini), Lines{instance});
    EXPECT_EQ(LinksBetween(ids["Opera"], tosca), Lines{instance});
    // The reified association is kept with its type and both roles.
    EXPECT_EQ(LinksBetween(tosca, puccini),
              Lines{Link(ids["Composed by"], ids["Work"], ids["Composer"])});
    // The &org; entity is expanded inside the href, and a typed occurrence that points at an
    // address becomes an address document, not a property.
    EXPECT_EQ(DocumentsOf(puccini), Lines{"http://example.org/composers/puccini.html||0"});
    EXPECT_EQ(DocumentsOf(tosca), Lines{"http://example.org/tosca.html||0"});
    // A typed occurrence with data becomes a Default property named after its type.
    EXPECT_EQ(PropertiesOf(puccini), Lines{"Default/Born=1858 0"});
    EXPECT_TRUE(HasLine(log, "Topic Giacomo Puccini: variant \"puccini, giacomo\" not kept, a "
                             "topic has one name"))
        << testing::PrintToString(log);
}

TEST_F(XtmFeedTest, AFileThatDoesNotParseWritesNothing)
{
    const std::string text =
        MapOf(Named("a", "Alpha") + Named("b", "Beta") + "<association><member>" + Ref("a") +
              "</member><member>" + Ref("b") + "</member></association>");
    const Table before = MapRows();
    // Dropping the last twenty characters leaves the root element unclosed, so the parse fails
    // before anything is written.
    const Lines log = Import(text.substr(0, text.size() - 20));
    EXPECT_FALSE(HasLine(log, "XTM Import successfully completed"));
    EXPECT_EQ(MapRows(), before);
}

// The lines of a canonical dump that the expected lines name: each as
// often as it is expected, so that two rows of one line are told from one.
Lines Matching(const Lines& dump, const Lines& expected)
{
    // Keeps the dump's own order and every repetition of a line, so two rows that give one line
    // are told from one row.
    Lines found;
    for (const std::string& line : dump)
        if (std::find(expected.begin(), expected.end(), line) != expected.end())
            found.push_back(line);
    return found;
}

// One case of the small-maps test: a file, the dump lines and log lines it must give, and,
// optionally, scopes for the import and further checks.
struct SmallMap {
    const char* what;
    std::string text;
    Lines rows;         // lines of the canonical dump, each as often as it is there
    Lines logged;       // lines the log holds
    Lines counts;       // count lines of the log
    // The import's chosen scopes, none by default.
    std::vector<int64_t> scopes = {};
    // Further checks on the repository it was imported into.
    std::function<void(const std::string& db)> more = {};
};

TEST_F(XtmFeedTest, SmallMapsKeepWhatTheyHoldAndLogWhatTheyCannot)
{
    const std::string richNote =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<richtext version=\"1.0.0.0\" "
        "xmlns=\"http://www.wxwidgets.org\"><paragraphlayout><paragraph><text>Opera "
        "houses</text></paragraph><paragraph><text>of Italy</text></paragraph>"
        "</paragraphlayout></richtext>\n";
    std::string richNoteText;
    AppendXmlText(richNoteText, richNote);
    // An association without a type or scope is dumped under the type Related with empty scopes,
    // and its members take the role Member.
    const std::string related = "association Related [] ";
    const std::string href = "<resourceRef xlink:href=\"https://example.org/x\"/>";
    const std::string address = "<occurrence>" + href + "</occurrence>";
    auto scopedAddress = [&href](const std::string& scope) {
        return "<occurrence><scope>" + Ref(scope) + "</scope>" + href + "</occurrence>";
    };
    // Each case is imported into a fresh repository. Its rows must appear in the dump as often as
    // listed, and its log lines and count lines must be in the log.
    std::vector<SmallMap> maps = {
        {"topics without a name stay apart",
         MapOf("<topic id=\"a\"/><topic id=\"b\"/>" + Named("c", "C") + "<association><member>" +
               Ref("a") + "</member><member>" + Ref("c") + "</member></association>" +
               "<association><member>" + Ref("b") + "</member><member>" + Ref("c") +
               "</member></association>"),
         {"topic - No Name -", "topic - No Name -", related + "Member:- No Name - Member:C",
          related + "Member:- No Name - Member:C"},
         {},
         {"    3 topics,", "    2 associations,"}},
        {"one address, two topics",
         MapOf(Named("a", "A", address) + Named("b", "B", address)),
         {"document A: https://example.org/x |  | 20 | 1 | 0",
          "document B: https://example.org/x |  | 20 | 1 | 0"},
         {},
         {"    1 documents,"}},
        {"one address in two scopes",
         MapOf(Named("a", "A", scopedAddress("s1")) + Named("b", "B", scopedAddress("s2")) +
               Named("s1", "Summer") + Named("s2", "Winter")),
         // One row per topic the document is linked to.
         {"document scope https://example.org/x: Summer",
          "document scope https://example.org/x: Summer",
          "document scope https://example.org/x: Winter",
          "document scope https://example.org/x: Winter"},
         {},
         {"    1 documents,"}},
        {"references outside the file",
         MapOf("<topic id=\"a\"><instanceOf><topicRef xlink:href=\"other.xtm#composer\"/>"
               "</instanceOf><subjectIdentity><subjectIndicatorRef "
               "xlink:href=\"other.xtm#composed-by\"/></subjectIdentity><baseName><scope>"
               "<topicRef xlink:href=\"other.xtm#composed-by\"/></scope><baseNameString>A"
               "</baseNameString></baseName><occurrence><scope><topicRef "
               "xlink:href=\"other.xtm#season\"/></scope><resourceRef "
               "xlink:href=\"http://example.org/a\"/></occurrence></topic>"
               "<topic id=\"b\"><instanceOf><topicRef xlink:href=\"other.xtm#composer\"/>"
               "</instanceOf><baseName><baseNameString>B</baseNameString></baseName></topic>"
               "<association><instanceOf><topicRef xlink:href=\"other.xtm#composed-by\"/>"
               "</instanceOf><scope><topicRef xlink:href=\"other.xtm#composed-by\"/></scope>"
               "<member><roleSpec><topicRef xlink:href=\"other.xtm#composed-by\"/></roleSpec>" +
               Ref("a") + "</member><member><roleSpec><topicRef xlink:href=\"other.xtm#work\"/>"
               "</roleSpec>" + Ref("b") + "<resourceRef xlink:href=\"http://example.org/b\"/>"
               "</member></association>"),
         {"topic A", "topic B", related + "Member:A Member:B"},
         {"Reference \"http://example.org/b\" outside the file not kept: 1 use as a member",
          "Reference \"other.xtm#composed-by\" outside the file not kept: 1 use as an "
          "association type, 1 use as a role, 2 uses as a scope, 1 use as a subject indicator",
          "Reference \"other.xtm#composer\" outside the file not kept: 2 uses as a class",
          "Reference \"other.xtm#season\" outside the file not kept: 1 use as a scope",
          "Reference \"other.xtm#work\" outside the file not kept: 1 use as a role"},
         {"    2 topics,", "    1 associations,"}},
        {"an occurrence that refers to a topic",
         MapOf(Named("a", "A", "<occurrence><resourceRef xlink:href=\"#b\"/></occurrence>") +
               Named("b", "B")),
         {"topic A", "topic B"},
         {"Topic A: occurrence \"#b\" not kept, it refers to a topic, not a document"},
         {"    2 topics,", "    0 documents,"}},
        {"two notes on one topic",
         MapOf(Named("n", "Noted",
                     "<occurrence><resourceData>The first note of the topic, the one it "
                     "keeps</resourceData></occurrence><occurrence><resourceData>The second\n"
                     "note, which the first replaces in the end</resourceData></occurrence>")),
         {"note Noted: The first note of the topic, the one it keeps"},
         {"Topic Noted: note \"The second note, which the first replace...\" not kept, a "
          "topic has one note"},
         {"    1 topics,"}},
        {"addresses without \"//\" stay addresses",
         MapOf(Named("a", "A",
                     "<occurrence><resourceRef xlink:href=\"mailto:someone@example.org\"/>"
                     "</occurrence><occurrence><resourceRef xlink:href=\"urn:isbn:0451450523\"/>"
                     "</occurrence><occurrence><resourceRef xlink:href=\"news:comp.text.xml\"/>"
                     "</occurrence><occurrence><resourceRef xlink:href=\"tel:+1-201-555-0123\"/>"
                     "</occurrence>")),
         {"document A: mailto:someone@example.org |  | 20 | 1 | 0",
          "document A: news:comp.text.xml |  | 20 | 1 | 0",
          "document A: tel:+1-201-555-0123 |  | 20 | 1 | 0",
          "document A: urn:isbn:0451450523 |  | 20 | 1 | 0"},
         {},
         {"    4 documents,"}},
        {"the first two members are one topic",
         MapOf(Named("a", "A") + Named("b", "B") + Named("r", "R") + Named("k", "Kind") +
               "<association><instanceOf>" + Ref("k") + "</instanceOf><member><roleSpec>" +
               Ref("r") + "</roleSpec>" + Ref("a") + "</member><member>" + Ref("a") +
               "</member><member>" + Ref("b") + "</member></association>"),
         {"association Kind [] Member:A Member:B R:A"},
         {},
         {"    2 associations,"}},
        {"two members after three of the same type",
         MapOf(Named("a", "A") + Named("b", "B") + Named("c", "C") + "<association><member>" +
               Ref("a") + "</member><member>" + Ref("b") + "</member><member>" + Ref("c") +
               "</member></association><association><member>" + Ref("a") +
               "</member><member>" + Ref("b") + "</member></association>"),
         {related + "Member:A Member:B Member:C", related + "Member:A Member:B"},
         {},
         {"    2 associations,"}},
        {"short texts take their type's name",
         MapOf(Named("p", "Person",
                     "<occurrence><instanceOf>" + Ref("dob") +
                         "</instanceOf><resourceData>1858</resourceData></occurrence>"
                         "<occurrence><instanceOf><topicRef "
                         "xlink:href=\"http://psi.example.org/died/\"/></instanceOf>"
                         "<resourceData>1924</resourceData></occurrence>"
                         "<occurrence><instanceOf><subjectIndicatorRef "
                         "xlink:href=\"http://psi.example.org/types#nickname\"/></instanceOf>"
                         "<resourceData>Jack</resourceData></occurrence>"
                         "<occurrence id=\"x\"><resourceData>loose</resourceData></occurrence>") +
               Named("dob", "Date of birth")),
         {"property Person: Default/Date of birth=1858 0", "property Person: Default/died=1924 0",
          "property Person: Default/nickname=Jack 0"},
         {"Topic Person: occurrence \"loose\" not kept, it has no type and no property name"},
         {"    3 properties."}},
        {"one name per topic",
         MapOf("<topic id=\"p\"><baseName><baseNameString>Puccini</baseNameString><variant>"
               "<parameters>" + Ref("sort") + "</parameters><variantName><resourceData>puccini, "
               "giacomo</resourceData></variantName></variant></baseName><baseName><scope>" +
               Ref("it") + "</scope><baseNameString>Giacomo Puccini</baseNameString></baseName>"
               "</topic>" + Named("sort", "Sort") + Named("it", "Italian")),
         {"topic Puccini", "topic scope Puccini: Italian"},
         {"Topic Puccini: variant \"puccini, giacomo\" not kept, a topic has one name",
          "Topic Puccini: name \"Giacomo Puccini\" not kept, a topic has one name"},
         {"    3 topics,"}},
        {"references that cannot be kept",
         MapOf("<topic id=\"a\"><instanceOf>" + Ref("a") +
               "</instanceOf><baseName><baseNameString>A</baseNameString></baseName></topic>"
               "<topic id=\"b\"><instanceOf>" + Ref("c") +
               "</instanceOf><baseName><baseNameString>B</baseNameString></baseName></topic>"
               "<topic id=\"c\"><instanceOf>" + Ref("b") +
               "</instanceOf><baseName><baseNameString>C</baseNameString></baseName></topic>"
               "<topic id=\"d\"><instanceOf>" + Ref("nowhere") +
               "</instanceOf><baseName><baseNameString>D</baseNameString></baseName></topic>" +
               Named("e", "E1") + Named("e", "E2") + "<association><member>" + Ref("e") +
               "</member><member>" + Ref("a") + "</member></association>"),
         {"topic D", "topic E1", "association Class link [] Class:C Instance:B",
          related + "Member:A Member:E2"},
         {"No topic has the id \"nowhere\": references to it are left out",
          "Two topics have the id \"e\": references to it name the last",
          "Class link of A to A not made: a topic is no class of itself",
          "Class link of C to B not made: it would close a cycle of classes"},
         {"    6 topics,", "    2 associations,"}},
        {"a topic without a name gets the chosen scopes",
         MapOf("<topic id=\"a\"/>" + Named("b", "B")),
         {"topic scope - No Name -: Metadata", "topic scope B: Metadata"},
         {},
         {"    2 topics,"},
         {NodeIdMetadataScope}},
        {"a note is searched by its text",
         MapOf(Named("n", "Noted",
                     "<occurrence><resourceData>" + richNoteText + "</resourceData></occurrence>")),
         {"note Noted: " + richNote},
         {},
         {"    1 topics,"},
         {},
         [this](const std::string& db) {
             // A note's search text holds the text of its paragraphs only, one per line, with the
             // markup gone.
             EXPECT_EQ(Select("SELECT textsearch FROM " + db + ".documents WHERE doctype = 'note'"),
                       (Table{{"Opera houses\nof Italy"}}));
         }},
    };

    int repositories = 0;
    // Each call opens a repository of a new name: velmora_small1, velmora_small2 and so on.
    auto fresh = [this, &repositories]() {
        return OpenFresh("velmora_small" + std::to_string(++repositories));
    };
    for (const SmallMap& map : maps) {
        SCOPED_TRACE(map.what);
        const std::string first = fresh();
        const Lines log = Import(map.text, map.scopes);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), "XTM Import successfully completed") << testing::PrintToString(log);
        for (const std::string& line : map.logged)
            EXPECT_TRUE(HasLine(log, line)) << line << "\n" << testing::PrintToString(log);
        for (const std::string& line : map.counts)
            EXPECT_TRUE(HasLine(log, line)) << line << "\n" << testing::PrintToString(log);
        // The whole dump of the first repository is kept for the round trip below.
        const Lines rows = CanonicalDump(first);
        Lines expected = map.rows;
        std::sort(expected.begin(), expected.end());
        // The expected lines are sorted like the dump, so Matching returns them in the same order.
        EXPECT_EQ(Matching(rows, expected), expected) << testing::PrintToString(rows);
        if (map.more)
            map.more(first);

        // Round trip: its export imported into another fresh repository
        // gives the same map, and that one's export the same counts.
        const Export exported = RunExport(0, true, PathInHome("first.xtm"));
        // The export reads the repository just imported into, which OpenFresh left as the current
        // one.
        ASSERT_TRUE(exported.written);
        EXPECT_EQ(DtdErrors(m_lastPath), "");
        const std::string second = fresh();
        const Lines again = Import(exported.text);
        EXPECT_EQ(again.back(), "XTM Import successfully completed")
            << testing::PrintToString(again);
        // The second repository must match the whole first dump, not only the expected lines.
        EXPECT_EQ(CanonicalDump(second), rows);
        if (map.more)
            map.more(second);
        const Export reexported = RunExport(0, true, PathInHome("second.xtm"));
        ASSERT_TRUE(reexported.written);
        // std::tie compares the four counts of both exports in one expectation.
        EXPECT_EQ(std::tie(reexported.topics, reexported.associations, reexported.documents,
                           reexported.properties),
                  std::tie(exported.topics, exported.associations, exported.documents,
                           exported.properties));
    }

    // A map-level element the model has no place for is refused with its
    // name and line; nothing is fed.
    const std::string db = fresh();
    const Lines refused =
        Import(MapOf(Named("a", "A") + "\n<mergeMap xlink:href=\"other.xtm\"/>"));
    EXPECT_EQ(refused.back(), "Incorrect TopicMap tag \"mergeMap\", line 5")
        << testing::PrintToString(refused);
    // The refusal comes before anything is fed, so even topic A is missing from the dump.
    EXPECT_TRUE(Matching(CanonicalDump(db), {"topic A"}).empty());
}

// A write the store refuses is logged and not counted, and the import still completes. Each case
// refuses one kind of insert and then lets writes through again.
TEST_F(XtmFeedTest, RefusedWritesAreLoggedAndNotCounted)
{
    const std::string body(60, 'd');
    const struct {
        const char* what;
        const char* write;
        const char* table;
        std::string condition;
        std::string elements;
        std::string logged;  // the start of the line
        std::string count;
    } cases[] = {
        {"a topic", "insert", "node", "new.name = 'Beta1'", Named("a", "Alpha1") +
         Named("b", "Beta1"), "Topic Beta1 could not be created", "    1 topics,"},
        {"an association", "insert", "association", "new.assoc_type = 8",
         Named("a", "Alpha2") + Named("b", "Beta2") + "<association><member>" + Ref("a") +
             "</member><member>" + Ref("b") + "</member></association>",
         "Association 1 not made: the store refused it", "    0 associations,"},
        {"the members after the first two", "insert", "assoc_member",
         // The store stages new member rows under the negated association id.
         "new.member_id = (select node_id from node where name = 'Gamma3') and (select "
         "assoc_type from association where assoc_id = abs(new.assoc_id)) = 8",
         Named("a", "Alpha3") + Named("b", "Beta3") + Named("c", "Gamma3") +
             "<association><member>" + Ref("a") + "</member><member>" + Ref("b") +
             "</member><member>" + Ref("c") + "</member></association>",
         "Association 1: made with two of its members, the store refused the others",
         "    1 associations,"},
        {"a class link", "insert", "association", "new.assoc_type = 14",
         "<topic id=\"b\"><instanceOf>" + Ref("a") +
             "</instanceOf><baseName><baseNameString>Beta4</baseNameString></baseName></topic>" +
             Named("a", "Alpha4"),
         "Class link of Beta4 to Alpha4 not made: the store failed", "    0 associations,"},
        {"a note", "insert", "documents", "new.doctype = 'note'",
         Named("a", "Alpha5",
               "<occurrence><resourceData>" + body + "</resourceData></occurrence>"),
         "The note of topic ", "    0 documents,"},
        {"a document", "insert", "documents", "new.doctype = 'txt'",
         Named("a", "Alpha6",
               "<occurrence id=\"doc6.txt\"><resourceData>" + body +
                   "</resourceData></occurrence>"),
         "Document doc6.txt not stored: the store failed", "    0 documents,"},
        {"the properties", "insert", "properties", "",
         Named("a", "Alpha7",
               "<occurrence id=\"Facts\\\\size\"><resourceData>12</resourceData></occurrence>"),
         "The properties of topic ", "    0 properties."},
    };
    // Every case runs in the same repository, so each uses names of its own (Alpha1 to Alpha7) and
    // no case meets another's topics.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RefuseWrites(c.write, c.table, c.condition);
        const Lines log = Import(MapOf(c.elements));
        // Writes are let through again before the first assertion, so a failing case leaves no
        // refusal behind for the next.
        AllowWrites();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), "XTM Import successfully completed");
        // Only the start of each expected line is fixed, so the line is matched by its prefix.
        EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                                [&c](const std::string& line) {
                                    return line.starts_with(c.logged);
                                }))
            << c.logged << "\n"
            << testing::PrintToString(log);
        // For example, in the first case Beta1 is refused and only Alpha1 counts, giving "    1
        // topics,".
        EXPECT_TRUE(HasLine(log, c.count)) << testing::PrintToString(log);
    }
}

// An association element: the type, then one member per player.
std::string AssociationOf(const std::string& type, const Lines& players)
{
    // No roles, so every member takes the default role.
    std::string element = "<association><instanceOf>" + Ref(type) + "</instanceOf>";
    for (const std::string& player : players)
        element += "<member>" + Ref(player) + "</member>";
    return element + "</association>\n";
}

bool LogsNotMade(const Lines& log)
{
    // True when any log line reports that something was " not made".
    return std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.find(" not made") != std::string::npos;
    });
}

// Associations whose first two members repeat, or whose type is one of those members, are each
// made once. Imported twice, they are found again and not doubled; imported in a scope, each gains
// that scope.
TEST_F(XtmFeedTest, EachAssociationOfAMapImportedTwiceIsStoredOnce)
{
    const std::string topics = Named("a", "A") + Named("b", "B") + Named("c", "C") +
                               Named("d", "D") + Named("rel", "Rel");
    const std::string relABC = "association Rel [] Member:A Member:B Member:C";
    const std::string relABD = "association Rel [] Member:A Member:B Member:D";
    const std::string relAB = "association Rel [] Member:A Member:B";
    const struct {
        const char* what;
        std::string associations;
        Lines rows;  // the association lines of the canonical dump
    } maps[] = {
        {"the first two members repeat",
         AssociationOf("rel", {"a", "b", "c"}) + AssociationOf("rel", {"a", "b", "d"}) +
             AssociationOf("rel", {"a", "b"}),
         {relABC, relABD, relAB}},
        {"the type is the first member",
         AssociationOf("a", {"a", "b"}) + AssociationOf("a", {"a", "b", "c"}) +
             AssociationOf("rel", {"a", "b", "c"}) + AssociationOf("rel", {"a", "b", "d"}),
         {"association A [] Member:A Member:B", "association A [] Member:A Member:B Member:C",
          relABC, relABD}},
        {"each of the first two members types an association of the two",
         AssociationOf("a", {"a", "b"}) + AssociationOf("b", {"a", "b"}) +
             AssociationOf("rel", {"a", "b", "c"}) + AssociationOf("rel", {"a", "b"}) +
             AssociationOf("rel", {"a", "b", "d"}),
         {"association A [] Member:A Member:B", "association B [] Member:A Member:B", relABC,
          relAB, relABD}},
    };
    // A static, so it keeps the plug-in's look-up while the loop swaps in nullptr.
    static FindSameAssocFn* plugin = store::FindSameAssoc;
    ASSERT_NE(plugin, nullptr);
    int repositories = 0;
    for (const auto& map : maps) {
        // A plug-in without the look-up still makes each association once;
        // only the store's look-up finds them all again.
        for (FindSameAssocFn* lookUp : {plugin, static_cast<FindSameAssocFn*>(nullptr)}) {
            // Each map runs twice: with the plug-in's look-up and without it.
            SCOPED_TRACE(std::string(map.what) + (lookUp ? "" : ", without the look-up"));
            // Each run gets a repository of its own, so the runs cannot see each other's rows.
            const std::string db = "velmora_twice" + std::to_string(++repositories);
            OpenRepository(db);
            LogIn(true);
            g_IsAdmin = true;
            g_DatabaseName = db;
            store::FindSameAssoc = lookUp;
            const std::string text = MapOf(topics + map.associations);
            const Lines log = Import(text);
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log.back(), "XTM Import successfully completed")
                << testing::PrintToString(log);
            EXPECT_FALSE(LogsNotMade(log)) << testing::PrintToString(log);
            const Lines rows = CanonicalDump(db);
            Lines expected = map.rows;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(Matching(rows, expected), expected) << testing::PrintToString(rows);
            // Without the look-up, only the first import is checked.
            if (!lookUp)
                continue;

            const Lines again = Import(text);
            ASSERT_FALSE(again.empty());
            EXPECT_EQ(again.back(), "XTM Import successfully completed")
                << testing::PrintToString(again);
            EXPECT_FALSE(LogsNotMade(again)) << testing::PrintToString(again);
            // The second import finds every topic and association again and writes nothing new.
            EXPECT_TRUE(HasLine(again, "    0 topics,")) << testing::PrintToString(again);
            EXPECT_TRUE(HasLine(again, "    0 associations,")) << testing::PrintToString(again);
            EXPECT_EQ(CanonicalDump(db), rows);

            // Imported in a scope, each gains it, not the one the store
            // answers for its first two members.
            const Lines scoped = Import(text, {NodeIdMetadataScope});
            // The scoped import adds no association either; the existing ones gain the scope.
            EXPECT_TRUE(HasLine(scoped, "    0 associations,")) << testing::PrintToString(scoped);
            Lines inScope;
            // Taken by value, because replace changes the line in place.
            for (std::string line : expected)
                inScope.push_back(line.replace(line.find(" [] "), 4, " [Metadata;] "));
            EXPECT_EQ(Matching(CanonicalDump(db), inScope), inScope);
        }
    }
    // Put back once every map has run.
    store::FindSameAssoc = plugin;
}

// Associations that differ only in their scopes become one association holding every scope. An
// unscoped one adds no scope; importing the same file again changes nothing.
TEST_F(XtmFeedTest, AssociationsThatDifferOnlyInScopesAreOneInEachScopeAtTheFirstImport)
{
    const std::string topics = Named("a", "A") + Named("b", "B") + Named("rel", "Rel") +
                               Named("s1", "Summer") + Named("s2", "Winter");
    // An association of type Rel between A and B, scoped in the given topic, or unscoped for an
    // empty id.
    auto rel = [](const std::string& scope) {
        std::string element = "<association><instanceOf>" + Ref("rel") + "</instanceOf>";
        if (!scope.empty())
            element += "<scope>" + Ref(scope) + "</scope>";
        return element + "<member>" + Ref("a") + "</member><member>" + Ref("b") +
               "</member></association>\n";
    };
    const struct {
        const char* what;
        std::string associations;
        std::string row;  // the association's line of the canonical dump
    } maps[] = {
        {"both scoped", rel("s1") + rel("s2"), "association Rel [Summer;Winter;] Member:A Member:B"},
        {"the unscoped one first", rel("") + rel("s1"),
         "association Rel [Summer;] Member:A Member:B"},
        {"the unscoped one second", rel("s1") + rel(""),
         "association Rel [Summer;] Member:A Member:B"},
    };
    int repositories = 0;
    auto fresh = [this, &repositories]() {
        return OpenFresh("velmora_scoped" + std::to_string(++repositories));
    };
    auto associations = [this](const std::string& db) {
        Lines rows;
        for (const std::string& line : CanonicalDump(db))
            if (line.starts_with("association Rel "))
                rows.push_back(line);
        return rows;
    };
    for (const auto& map : maps) {
        SCOPED_TRACE(map.what);
        const std::string text = MapOf(topics + map.associations);
        const std::string once = fresh();
        const Lines log = Import(text);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), "XTM Import successfully completed") << testing::PrintToString(log);
        EXPECT_FALSE(LogsNotMade(log)) << testing::PrintToString(log);
        // The association and the link that makes Rel a type.
        EXPECT_TRUE(HasLine(log, "    2 associations,")) << testing::PrintToString(log);
        EXPECT_EQ(associations(once), Lines{map.row});

        const std::string twice = fresh();
        // The second repository takes the file twice; the second import must change nothing.
        Import(text);
        const Lines again = Import(text);
        EXPECT_FALSE(LogsNotMade(again)) << testing::PrintToString(again);
        EXPECT_EQ(CanonicalDump(twice), CanonicalDump(once));

        // Imported again in a chosen scope, it gains that one and keeps
        // those it had.
        Import(text, {NodeIdMetadataScope});
        Lines inScope{map.row};
        // Metadata sorts before Summer and Winter, so it comes first in the brackets: "[Summer;]"
        // becomes "[Metadata;Summer;]".
        inScope[0].replace(inScope[0].find(" ["), 2, " [Metadata;");
        EXPECT_EQ(associations(twice), inScope);
    }
    // The same element twice is named once as held twice.
    fresh();
    // The file holds the same scoped association twice; the second copy is its second association.
    const Lines log = Import(MapOf(topics + rel("s1") + rel("s1")));
    EXPECT_TRUE(HasLine(log, "Association 2 not made: the file holds it twice"))
        << testing::PrintToString(log);
}

TEST_F(XtmFeedTest, NoBuiltInTopicStandsInAsAType)
{
    // The second association holds the first one's two members in their
    // roles, so it is made under a stand-in type. Its first member is the
    // built-in class-link type, in the class role: under that type the
    // store would hang it under the class root and take Planet off it.
    const int64_t planet = Map().Topic("Planet");
    Map().ClassLink(NodeIdClassRoot, planet, true);
    // Counts the associations holding both the class root and the topic as members.
    auto underRoot = [this](int64_t topic) {
        return Count("SELECT COUNT(*) FROM assoc_member r JOIN assoc_member m ON m.assoc_id = "
                     "r.assoc_id WHERE r.member_id = " + std::to_string(NodeIdClassRoot) +
                     " AND m.member_id = " + std::to_string(topic));
    };
    ASSERT_EQ(underRoot(planet), 1);
    // Builds a Kind association whose first member is the built-in class-link topic, met by name,
    // in the class role; each player follows in the instance role.
    auto kind = [](const Lines& players) {
        std::string element = "<association><instanceOf>" + Ref("kind") +
                              "</instanceOf><member><roleSpec>" + Ref("class") +
                              "</roleSpec>" + Ref("link") + "</member>";
        for (const std::string& player : players)
            element += "<member><roleSpec>" + Ref("instance") + "</roleSpec>" + Ref(player) +
                       "</member>";
        return element + "</association>\n";
    };
    const Lines log = Import(MapOf(Named("kind", "Kind") + Named("link", "Class link") +
                                   Named("class", "Class") + Named("instance", "Instance") +
                                   Named("planet", "Planet") + Named("moon", "Moon") +
                                   kind({"planet"}) + kind({"planet", "moon"})));
    EXPECT_EQ(log.back(), "XTM Import successfully completed") << testing::PrintToString(log);
    EXPECT_FALSE(LogsNotMade(log)) << testing::PrintToString(log);
    // Planet stays under the class root exactly once.
    EXPECT_EQ(underRoot(planet), 1);
    // The class-link type itself never ends up under the class root.
    EXPECT_EQ(underRoot(NodeIdClassLinkType), 0);
    Lines rows;
    for (const std::string& line : CanonicalDump(kDatabase))
        if (line.starts_with("association Kind "))
            rows.push_back(line);
    // Both associations keep the file's type Kind.
    EXPECT_EQ(rows, (Lines{"association Kind [] Class:Class link Instance:Moon Instance:Planet",
                           "association Kind [] Class:Class link Instance:Planet"}));
}

TEST_F(XtmFeedTest, AnImportWhoseWritesCannotBeCommittedStopsAndSaysWhatIsLeft)
{
    // The commit fails, as on a disk that filled up: the plug-in keeps
    // nothing of that batch.
    LostCommit commit;
    // Without the plug-in's batch commit there is nothing to lose.
    ASSERT_TRUE(commit.Installed());
    // Each plain topic holds a property; the first fed waits for its class,
    // which is made after it.
    std::string more;
    // Six plain topics, each holding a property; Plain 5 is an instance of Season.
    for (int i = 0; i < 6; ++i)
        more += Named("t" + std::to_string(i), "Plain " + std::to_string(i),
                      (i == 5 ? "<instanceOf>" + Ref("s") + "</instanceOf>" : "") +
                          "<occurrence id=\"Facts\\\\size\"><resourceData>" +
                          std::to_string(i) + "</resourceData></occurrence>");
    const std::string text = MapOf(
        Named("s", "Season") +
        Named("a", "Alpha", "<occurrence><resourceData>a note</resourceData></occurrence>") +
        "<topic id=\"b\"><baseName><scope>" + Ref("s") +
        "</scope><baseNameString>Beta</baseNameString></baseName>"
        "<occurrence id=\"doc.txt\"><resourceData>a document</resourceData></occurrence>"
        "</topic><association><member>" + Ref("a") + "</member><member>" + Ref("b") +
        "</member></association>" + more);
    const struct {
        const char* what;
        size_t batchSize;
        int failing;
        const char* logged;
    } cases[] = {
        {"the only commit", kXtmBatchSize, 1,
         "The import could not be stored: the repository is left as it was"},
        {"a later commit", 2, 3,
         "The import stopped: its last writes could not be stored, those stored before them "
         "stay"},
    };
    // Each case imports into a repository of its own, named after the commit that fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string db = std::string("velmora_failing_") + std::to_string(c.failing);
        OpenRepository(db);
        LogIn(true);
        g_IsAdmin = true;
        g_DatabaseName = db;
        const Table before = MapRows();
        // The lost commit is counted from here.
        commit.Lose(c.failing);
        const Lines log = ImportInBatchesOf(c.batchSize, text);
        // The import commits nothing after the lost commit: it stops there.
        EXPECT_EQ(commit.Commits(), c.failing);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), c.logged) << testing::PrintToString(log);
        EXPECT_FALSE(HasLine(log, "XTM Import successfully completed"));
        // The caches hold what the store holds.
        std::vector<int64_t> scopes;
        std::vector<std::string> names;
        // Reads the scope ids back from the store; the cache must agree with what was committed.
        store::FillBuffer(NodeIdScopeClass, &scopes, &names, g_CurrentUserId, g_GroupsSql,
                          g_IsAdmin);
        EXPECT_EQ(g_ScopeIds, scopes);
        // When the only commit is lost, the repository is left exactly as before the import.
        if (c.failing == 1) {
            EXPECT_EQ(MapRows(), before);
            continue;
        }
        // Topics are fed from the last, a class before its instance: the
        // first two batches' four stay (Season with Plain 5), the third's
        // are gone and nothing was fed after it.
        EXPECT_EQ(Select("SELECT name FROM " + db + ".node WHERE name LIKE 'Plain %' OR name IN "
                         "('Season', 'Alpha', 'Beta') ORDER BY name"),
                  (Table{{"Plain 3"}, {"Plain 4"}, {"Plain 5"}, {"Season"}}));
        // A batch ends after the writes of its topics: each kept topic
        // holds its property.
        EXPECT_EQ(Select("SELECT n.name, p.category, p.name, p.value FROM " + db +
                         ".node n LEFT JOIN " + db + ".properties p ON p.node_id = n.node_id "
                         "WHERE n.name LIKE 'Plain %' ORDER BY n.name"),
                  (Table{{"Plain 3", "Facts", "size", "3"},
                         {"Plain 4", "Facts", "size", "4"},
                         {"Plain 5", "Facts", "size", "5"}}));
    }
}

TEST_F(XtmFeedTest, ATopicIsKeptWithWhatTheFileGivesItWhenItsTypesComeFirst)
{
    // A lost commit stands in for a kill: the store keeps the batches
    // committed before it and nothing of the one in hand.
    LostCommit commit;
    // The lost commit needs the plug-in's batch commit.
    ASSERT_TRUE(commit.Installed());
    // The class, the property's type, the scope and the document's type
    // stand before the topics that use them; every item but the first
    // also links the first one's document, and each points at one address.
    std::string elements = Named("kind", "Kind") + Named("size", "Size") +
                           Named("place", "Place") + Named("form", "Form");
    // Twelve items, Item 10 to Item 21. Each has a body of forty copies of one letter, a different
    // letter per item.
    for (int i = 10; i < 22; ++i) {
        const std::string n = std::to_string(i);
        elements += "<topic id=\"i" + n + "\"><instanceOf>" + Ref("kind") +
                    "</instanceOf><baseName><scope>" + Ref("place") +
                    "</scope><baseNameString>Item " + n +
                    "</baseNameString></baseName><occurrence><instanceOf>" + Ref("size") +
                    "</instanceOf><resourceData>" + n +
                    "</resourceData></occurrence><occurrence id=\"doc" + n +
                    ".txt\"><instanceOf>" + Ref("form") + "</instanceOf><resourceData>" +
                    std::string(40, 'a' + static_cast<char>(i - 10)) +
                    "</resourceData></occurrence><occurrence><resourceRef "
                    "xlink:href=\"http://example.org/shared\"/></occurrence>" +
                    (i > 10 ? "<occurrence><resourceRef xlink:href=\"#doc10.txt\"/></occurrence>"
                            : "") +
                    "</topic>\n";
    }
    const std::string text = MapOf(elements);

    auto importInto = [&](const std::string& db, int failingCommit,
                          const std::string& map, size_t batchSize) {
        OpenRepository(db);
        LogIn(true);
        g_IsAdmin = true;
        g_DatabaseName = db;
        commit.Lose(failingCommit);
        return ImportInBatchesOf(batchSize, map);
    };
    // The reference import, with nothing lost and commits every three topics.
    const Lines whole = importInto("velmora_whole", 0, text, 3);
    ASSERT_EQ(whole.back(), "XTM Import successfully completed") << testing::PrintToString(whole);
    const Lines complete = CanonicalDump("velmora_whole");
    // What the complete import gives the topic named name.
    auto linesOf = [](const Lines& dump, const std::string& name) {
        Lines of;
        for (const std::string& line : dump)
            if (line.find(" " + name + ":") != std::string::npos ||
                line.find(":" + name + " ") != std::string::npos || line.ends_with(":" + name))
                of.push_back(line);
        return of;
    };
    // Item 12 has six lines: its class link, its scope, its property, its own document, the shared
    // address and Item 10's document.
    ASSERT_EQ(linesOf(complete, "Item 12").size(), 6u) << testing::PrintToString(complete);

    // The first commit holds three of the four types.
    for (const int lost : {3, 4, 6}) {
        SCOPED_TRACE("commit " + std::to_string(lost) + " lost");
        const std::string db = "velmora_lost_" + std::to_string(lost);
        const Lines log = importInto(db, lost, text, 3);
        // Counting stops at the lost commit, so the import stopped there.
        EXPECT_EQ(commit.Commits(), lost);
        EXPECT_EQ(log.back(),
                  "The import stopped: its last writes could not be stored, those stored before "
                  "them stay")
            << testing::PrintToString(log);
        // Each topic kept holds its class link, scope, property, own
        // document and the first item's document.
        const Lines left = CanonicalDump(db);
        int kept = 0;
        for (int i = 10; i < 22; ++i) {
            const std::string name = "Item " + std::to_string(i);
            // Topics the stop left out are skipped; every topic that was kept must be complete.
            if (!HasLine(left, "topic " + name))
                continue;
            ++kept;
            EXPECT_EQ(linesOf(left, name), linesOf(complete, name)) << name;
        }
        // The import stopped part of the way: some items are kept, but not all twelve.
        EXPECT_GT(kept, 0);
        EXPECT_LT(kept, 12);
        // The same file imported again completes the map, nothing twice.
        commit.Lose(0);
        // Imported again with nothing lost, the map must come out complete and nothing twice.
        const Lines again = ImportInBatchesOf(3, text);
        EXPECT_EQ(again.back(), "XTM Import successfully completed")
            << testing::PrintToString(again);
        ExpectSameLines(complete, CanonicalDump(db));
    }

    // Two topics whose properties are typed by each other: one of them
    // gets its id before the other's turn, and no commit falls between
    // that and its own turn, even at one topic a batch. The last commit,
    // of the file's first topic, is lost.
    const Lines circle = importInto(
        "velmora_circle", 2,
        MapOf(Named("f", "First") + Named("l", "Left", "<occurrence><instanceOf>" + Ref("r") +
                                                           "</instanceOf><resourceData>west"
                                                           "</resourceData></occurrence>") +
              Named("r", "Right", "<occurrence><instanceOf>" + Ref("l") +
                                      "</instanceOf><resourceData>east</resourceData>"
                                      "</occurrence>")),
        1);
    // At one topic a batch the second commit is the last one, First's, and it is lost.
    EXPECT_EQ(commit.Commits(), 2);
    const Lines kept = CanonicalDump("velmora_circle");
    EXPECT_FALSE(HasLine(kept, "topic First"));
    // Left and Right are both kept, each with its property typed by the other.
    EXPECT_TRUE(HasLine(kept, "property Left: Default/Right=west 0") &&
                HasLine(kept, "property Right: Default/Left=east 0"))
        << testing::PrintToString(circle);
}

// The repository on a small disk of its own, a tmpfs, which only root may
// mount: as root a disk that cannot be mounted fails the test.
class XtmFullDiskTest : public XtmFeedTest {
protected:
    // Mounts a 64 MiB tmpfs over the home folder. Members are initialised in declaration order, so
    // errno is read right after mount.
    XtmFullDiskTest()
        : m_mounted(mount("velmora-xtm-disk", Home().c_str(), "tmpfs", 0, "size=64m,mode=0700") ==
                    0)
        , m_error(errno)
    {
    }
    // A lazy detach, so the unmount does not fail while something still has the folder open.
    ~XtmFullDiskTest() override
    {
        if (m_mounted)
            umount2(Home().c_str(), MNT_DETACH);
    }
    void SetUp() override
    {
        // Only root can mount the disk, so a failed mount is a failure for root and a skip for
        // anyone else.
        if (!m_mounted && geteuid() == 0)
            FAIL() << "a small tmpfs cannot be mounted: " << std::strerror(m_error);
        if (!m_mounted)
            GTEST_SKIP() << "a small tmpfs cannot be mounted here (" << std::strerror(m_error)
                         << "); the full-disk test needs root";
        // The base set-up runs only once the disk is mounted over the home folder.
        XtmFeedTest::SetUp();
    }

    // The log's last line after a stop for room.
    static constexpr const char* kStopped =
        "The import stopped: the disk holding the repository is full; what is counted above "
        "stays stored";

    // The file that takes up the disk's room; removing it gives the room back.
    std::string Filler() const { return Home() + "/filler"; }
    // Fills the disk until at most room bytes are left.
    void LeaveRoom(uint64_t room)
    {
        // When the helper fails, the test only goes on if the disk already has no more than the
        // requested room left.
        if (!testsupport::LeaveRoom(Filler(), room)) {
            ASSERT_LE(testsupport::FreeRoomOf(Home()), room);
        }
    }
    // The disk gets its room back as soon as the store tells the import it
    // was full, so that a write after the stop would be stored and seen;
    // until StopGivingRoomBack.
    void GiveRoomBackOnceToldFull()
    {
        // Statics, because the replacement below captures nothing and is installed as a plain
        // function pointer.
        s_filled = this;
        s_pluginWasFull = store::WasDiskFull;
        ASSERT_NE(s_pluginWasFull, nullptr);
        store::WasDiskFull = [] {
            const int full = s_pluginWasFull();
            // The filler is removed only when the plug-in answers 1, so the room comes back right
            // after the store reports the disk full.
            if (full == 1)
                std::filesystem::remove(s_filled->Filler());
            return full;
        };
    }
    // Puts back the plug-in's own function.
    void StopGivingRoomBack() { store::WasDiskFull = s_pluginWasFull; }

private:
    bool m_mounted;
    int m_error;
    static inline XtmFullDiskTest* s_filled = nullptr;
    static inline WasDiskFullFn* s_pluginWasFull = nullptr;
};

// The number a count line of the log gives ("    12 topics,"), -1 without.
long Counted(const Lines& log, const std::string& what)
{
    // Takes the number after the four-space indent: "    12 topics," gives 12.
    for (const std::string& line : log)
        if (line.starts_with("    ") && line.ends_with(" " + what))
            return std::stol(line.substr(4));
    return -1;
}

// An import stops at the first write refused for lack of room. Its counts must match what was
// stored, every topic stored incomplete must be named in the log, and nothing may be written after
// the stop.
TEST_F(XtmFullDiskTest, AnImportStopsAtTheFirstWriteRefusedForLackOfRoomAndSaysWhatStays)
{
    const std::string stopped = kStopped;
    // The plug-in's own exports; the disk gets its room back once the
    // import has heard it was full, so that a write after the stop would
    // be stored and seen.
    static EndWriteBatchFn* pluginCommit = store::EndWriteBatch;
    static UpdateAssociationFn* pluginRewrite = store::UpdateAssociation;
    static SavePropsOfTopicsFn* pluginGroupedSave = store::SavePropsOfTopics;
    static decltype(this) self = nullptr;
    static int commits = 0, fillAfter = 0, groupedSaves = 0, fillAtGroupedSave = 0;
    static bool fillAtRewrite = false;
    ASSERT_NE(pluginCommit, nullptr);
    self = this;
    // Meaning no filling before the import; the disk fills, if at all, from the wrappers below.
    constexpr uint64_t kPlenty = ~uint64_t{0};
    const struct {
        const char* what;
        uint64_t room;  // left before the import
        int fillAfter;  // the disk fills after this commit of a batch of ten
        bool refusedBefore;  // a write refused before the import, its notice untaken
        // The file ends with an association of three whose first two members
        // the first association links in the same roles: it is made under a
        // stand-in type and then rewritten, and the disk fills at that
        // rewrite.
        bool standIn;
        size_t body;
        std::string prefix;  // of the names of the file's topics and documents
        bool stops;
        // Each topic is an instance of a class that stands first in the
        // file.
        bool classes = false;
        // The export's topic ids: the topics' class links are made after
        // the associations.
        bool exportIds = false;
        // The disk fills just before this grouped save of properties.
        int fillAtGroupedSave = 0;
    } cases[] = {
        // The store keeps a reserve of 8 MiB; room for a few documents more.
        {"room for some", (8u << 20) + (3u << 20), 0, false, false, 200 * 1024, "Roomy", true,
         true},
        {"no room", 0, 0, false, false, 200 * 1024, "Full", true},
        // Sixty-one topics, then associations from the seventh commit on.
        {"room gone among the associations", kPlenty, 7, false, false, 100, "Late", true},
        {"room gone among the associations, class links waiting", kPlenty, 7, false, false, 100,
         "Waiting", true, true, true},
        {"room gone at the rewrite of a stand-in", kPlenty, 0, false, true, 100, "Stand", true},
        {"room gone at a grouped save of properties", kPlenty, 0, false, false, 100, "Grouped",
         true, false, false, 2},
        {"a write refused before", kPlenty, 0, true, false, 100, "After", false},
    };
    // Sixty item topics, chained by fifty-nine associations of the link type.
    constexpr int kTopics = 60;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string link = c.prefix + " link", kind = c.prefix + " kind";
        // With export ids the link type is t1, the class t2 and item i t(i+3); otherwise the plain
        // ids k, c and p followed by the number are used.
        auto id = [&c](const std::string& plain, int exported) {
            return c.exportIds ? "t" + std::to_string(exported) : plain;
        };
        const std::string classOf =
            c.classes ? "<instanceOf>" + Ref(id("c", 2)) + "</instanceOf>" : "";
        // The class and the link type stand before every item.
        std::string elements = (c.classes ? Named(id("c", 2), kind) : "") + Named(id("k", 1), link);
        // Occurrences are fed from the last: where the document's write is
        // refused, the property before it is collected or is still to come.
        for (int i = 0; i < kTopics; ++i) {
            const std::string n = c.prefix + " " + std::to_string(i);
            const std::string document = "<occurrence id=\"" + n + ".txt\"><resourceData>" +
                                         std::string(c.body, 'b') + "</resourceData></occurrence>";
            const std::string property = "<occurrence id=\"Facts\\\\size\"><resourceData>" +
                                         std::to_string(i) + "</resourceData></occurrence>";
            // Even items put the document first and odd items the property first, so the refused
            // write finds the property either still to come or already collected.
            elements += Named(id("p" + std::to_string(i), i + 3), n,
                              classOf + (i % 2 == 0 ? document + property : property + document));
        }
        // Item i and item i+1 are joined for each i from 0 to 58.
        for (int i = 0; i + 1 < kTopics; ++i)
            elements += "<association><instanceOf>" + Ref(id("k", 1)) + "</instanceOf><member>" +
                        Ref(id("p" + std::to_string(i), i + 3)) + "</member><member>" +
                        Ref(id("p" + std::to_string(i + 1), i + 4)) + "</member></association>\n";
        if (c.standIn)
            elements += "<association><instanceOf>" + Ref("k") + "</instanceOf><member>" +
                        Ref("p0") + "</member><member>" + Ref("p1") + "</member><member>" +
                        Ref("p2") + "</member></association>\n";

        // A save refused on a full disk before the import leaves a notice that nobody has taken,
        // and the import must not stop for it.
        if (c.refusedBefore) {
            const int64_t topic = Map().Topic("Before " + c.prefix);
            std::vector<PropertyCategory> categories(1);
            categories[0].category = "Default";
            categories[0].names = {"kept"};
            categories[0].values = {"no"};
            categories[0].inheritable = {false};
            categories[0].inheritable_loaded = {false};
            LeaveRoom(0);
            // With no room left, the store refuses the save.
            EXPECT_NE(store::SaveProps(topic, &categories), 0);
            std::filesystem::remove(Filler());
        }
        const Table before = MapRows();
        // The store itself links a new class to the class root; the import
        // does not count that link.
        const std::string associations =
            "SELECT COUNT(*) FROM association a WHERE NOT EXISTS (SELECT 1 FROM assoc_member m "
            "WHERE m.assoc_id = a.assoc_id AND m.member_id = " +
            std::to_string(NodeIdClassRoot) + ")";
        // Links the store makes from new classes to the class root are left out of this count.
        const int64_t associationsBefore = Count(associations);
        // Only cases with a fixed amount of room fill the disk before the import.
        if (c.room != kPlenty)
            LeaveRoom(c.room);
        commits = 0;
        fillAfter = c.fillAfter;
        fillAtRewrite = c.standIn;
        groupedSaves = 0;
        fillAtGroupedSave = c.fillAtGroupedSave;
        // Counts commits and fills the disk right after the chosen one; a fillAfter of 0 never
        // matches, since the count starts at 1.
        store::EndWriteBatch = [](bool keep) {
            const int result = pluginCommit(keep);
            if (++commits == fillAfter)
                self->LeaveRoom(0);
            return result;
        };
        // Fills the disk at every rewrite of an association when the case asks for it.
        store::UpdateAssociation = [](auto... args) {
            if (fillAtRewrite)
                self->LeaveRoom(0);
            return pluginRewrite(args...);
        };
        // Fills the disk just before the chosen grouped save of properties.
        store::SavePropsOfTopics = [](std::vector<TopicProperties>* lists) {
            if (++groupedSaves == fillAtGroupedSave)
                self->LeaveRoom(0);
            return pluginGroupedSave(lists);
        };
        GiveRoomBackOnceToldFull();
        const Lines log = ImportInBatchesOf(10, MapOf(elements));
        // Everything is restored and the room given back before any check, so a failing assertion
        // leaves no wrapper or filler behind.
        store::EndWriteBatch = pluginCommit;
        StopGivingRoomBack();
        store::UpdateAssociation = pluginRewrite;
        store::SavePropsOfTopics = pluginGroupedSave;
        std::filesystem::remove(Filler());

        ASSERT_FALSE(log.empty());
        const std::string like = " LIKE '" + c.prefix + " %'";
        const long topicsStored = Count("SELECT COUNT(*) FROM node WHERE name" + like);
        // The items plus the link type, plus the class when there is one.
        const long allTopics = kTopics + (c.classes ? 2 : 1);
        if (!c.stops) {
            EXPECT_EQ(log.back(), "XTM Import successfully completed")
                << testing::PrintToString(log);
            // The import that completes stores every topic; its sixty associations are the chain
            // and the link that makes its type one.
            EXPECT_EQ(topicsStored, allTopics);
            // The associations and the link that makes their type one.
            EXPECT_TRUE(HasLine(log, "    " + std::to_string(kTopics) + " associations,"))
                << testing::PrintToString(log);
            continue;
        }
        EXPECT_EQ(log.back(), stopped) << testing::PrintToString(log);
        EXPECT_FALSE(HasLine(log, "XTM Import successfully completed"));

        // What the log counts is what the repository holds.
        const long documentsStored = Count("SELECT COUNT(*) FROM documents WHERE title" + like);
        const long propertiesStored = Count(
            "SELECT COUNT(*) FROM properties p JOIN node n ON n.node_id = p.node_id WHERE n.name" +
            like);
        // Each count line of the log must equal the rows stored under this case's names.
        EXPECT_EQ(Counted(log, "topics,"), topicsStored);
        EXPECT_EQ(Counted(log, "associations,"),
                  Count(associations) - associationsBefore);
        EXPECT_EQ(Counted(log, "documents,"), documentsStored);
        EXPECT_EQ(Counted(log, "properties."), propertiesStored);

        // Every topic it stored without its document, its property or its
        // class link is named.
        auto logged = [&log](const std::string& text) {
            return std::any_of(log.begin(), log.end(), [&text](const std::string& line) {
                return line.find(text) != std::string::npos;
            });
        };
        Lines unnamed;
        const std::string classLink =
            "SELECT COUNT(*) FROM association a JOIN assoc_member c ON c.assoc_id = a.assoc_id "
            "JOIN node k ON k.node_id = c.member_id JOIN assoc_member m ON m.assoc_id = "
            "a.assoc_id WHERE a.assoc_type = " + std::to_string(NodeIdClassLinkType) +
            " AND k.name = " + Map().Quote(kind) + " AND m.member_id = ";
        // The link type and the class hold no document or property, so they are skipped.
        for (const auto& row : Select("SELECT node_id, name FROM node WHERE name" + like)) {
            if (row[1] == link || row[1] == kind)
                continue;
            // A missing document counts as named when the log quotes its title or mentions it
            // between spaces.
            if (Count("SELECT COUNT(*) FROM node_doc WHERE id_node = " + row[0]) == 0 &&
                !logged("\"" + row[1] + ".txt\"") && !logged(" " + row[1] + ".txt "))
                unnamed.push_back(row[1] + ": its document");
            if (c.classes && Count(classLink + row[0]) == 0 &&
                !logged("Class link of " + row[1] + " to " + kind + " not made"))
                unnamed.push_back(row[1] + ": its class link");
            // A missing property counts as named when its topic's save is reported failed or the
            // occurrence is reported not kept.
            if (Count("SELECT COUNT(*) FROM properties WHERE node_id = " + row[0]) == 0 &&
                !logged("The properties of topic " + row[1] + " could not be stored") &&
                !logged("Topic " + row[1] + ": occurrence \"Facts\\\\size\" not kept"))
                unnamed.push_back(row[1] + ": its property");
        }
        EXPECT_TRUE(unnamed.empty()) << testing::PrintToString(unnamed) << "\n"
                                     << testing::PrintToString(log);

        // Nothing is written after the stop: the associations of the file
        // stored are the first ones, in file order, and none follows them
        // although the disk has room again.
        std::vector<int> firstMembers, prefix;
        // For each association of the link type, the smallest number among its members' names
        // gives its place in the chain: the association from item i to i+1 gives i.
        for (const auto& row :
             Select("SELECT MIN(CAST(SUBSTRING_INDEX(n.name, ' ', -1) AS UNSIGNED)) FROM "
                    "association a JOIN assoc_member m ON m.assoc_id = a.assoc_id JOIN node n ON "
                    "n.node_id = m.member_id JOIN node t ON t.node_id = a.assoc_type WHERE "
                    "t.name = " + Map().Quote(link) + " GROUP BY a.assoc_id ORDER BY 1"))
            firstMembers.push_back(std::stoi(row[0]));
        for (size_t i = 0; i < firstMembers.size(); ++i)
            prefix.push_back(static_cast<int>(i));
        // The stored associations must be exactly the first ones of the file, 0, 1, 2 and so on,
        // with no gap.
        EXPECT_EQ(firstMembers, prefix);
        if (c.standIn) {
            // A full disk does not keep the store from taking the stand-in
            // back, which only deletes: it is gone, and the association is
            // named as not made.
            EXPECT_EQ(topicsStored, allTopics);
            // The whole chain was stored before the rewrite at the file's last association.
            EXPECT_EQ(firstMembers.size(), static_cast<size_t>(kTopics - 1));
            EXPECT_EQ(Count("SELECT COUNT(*) FROM association a JOIN node t ON t.node_id = "
                            "a.assoc_type WHERE t.name = '" + c.prefix + " 0'"),
                      0);
            EXPECT_TRUE(HasLine(log, "Association " + std::to_string(kTopics) +
                                         " not made: the store refused its members"))
                << testing::PrintToString(log);
        } else if (c.fillAfter != 0) {
            // When the disk fills after a commit, every topic is stored but only part of the
            // chain.
            EXPECT_EQ(topicsStored, allTopics);
            EXPECT_GT(firstMembers.size(), 0u);
            EXPECT_LT(firstMembers.size(), static_cast<size_t>(kTopics - 1));
        } else if (c.room == 0) {
            // With no room at all, the repository is left exactly as it was.
            EXPECT_EQ(MapRows(), before);
        } else {
            // With little room, some documents are stored but not all, and the stop comes before
            // any association.
            EXPECT_LT(documentsStored, kTopics);
            EXPECT_GT(documentsStored, 0);
            EXPECT_TRUE(firstMembers.empty());
        }
    }
}

// When the stop falls at a topic's first class link, the log names both of its links: the refused
// one and the one never asked for.
TEST_F(XtmFullDiskTest, AClassLinkThatAStopLeavesInItsTopicsTurnIsNamed)
{
    // The disk fills at the topic's first class link (its classes are
    // linked from the last); the other one is never asked for.
    static NewAssocFn* plugin = store::NewAssoc;
    static decltype(this) self = nullptr;
    self = this;
    store::NewAssoc = [](int64_t user, int64_t type, int64_t a, int64_t* roleA, int64_t b,
                         int64_t roleB, auto... rest) {
        // Fills the disk only for a class link whose class is a user's topic, not a built-in one.
        if (type == NodeIdClassLinkType && a >= NodeIdFirstUserTopic)
            self->LeaveRoom(0);
        return plugin(user, type, a, roleA, b, roleB, rest...);
    };
    GiveRoomBackOnceToldFull();
    const Lines log = Import(MapOf(Named("k1", "Kind one") + Named("k2", "Kind two") +
                                   "<topic id=\"t\"><instanceOf>" + Ref("k1") +
                                   "</instanceOf><instanceOf>" + Ref("k2") +
                                   "</instanceOf><baseName><baseNameString>Thing"
                                   "</baseNameString></baseName></topic>"));
    store::NewAssoc = plugin;
    StopGivingRoomBack();
    std::filesystem::remove(Filler());
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), kStopped) << testing::PrintToString(log);
    EXPECT_NE(TopicId("Thing"), 0);
    // Classes are linked from the last, so Kind two is the link that the store refused.
    EXPECT_TRUE(HasLine(log, "Class link of Thing to Kind two not made: the store failed"))
        << testing::PrintToString(log);
    // Kind one, whose turn never came, is named as left by the stop.
    EXPECT_TRUE(HasLine(log, "Class link of Thing to Kind one not made: the import stopped"))
        << testing::PrintToString(log);
    // Thing is stored without any class link.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM assoc_member m JOIN association a ON a.assoc_id = "
                    "m.assoc_id WHERE a.assoc_type = " + std::to_string(NodeIdClassLinkType) +
                    " AND m.member_id = " + std::to_string(TopicId("Thing"))),
              0);
}

TEST_F(XtmFullDiskTest, AMapStoppedAtAStandInIsCompletedByImportingItAgain)
{
    // The disk fills at the first rewrite, the stand-in's of the fourth
    // association; the room comes back once the import has heard of it.
    // The stand-in is taken back, or, where that was refused too (as a
    // stop could leave it before deletes were let through on a full
    // disk), left under the type of its first member.
    static UpdateAssociationFn* pluginRewrite = store::UpdateAssociation;
    static DelAssocFn* pluginDelete = store::DelAssoc;
    static decltype(this) self = nullptr;
    self = this;
    // The fourth association repeats the first's two members, so its rewrite is the first one.
    const Lines players[] = {{"p0", "p1"},       {"p1", "p2"},       {"p2", "p3"},
                             {"p0", "p1", "p2"}, {"p0", "p1", "p3"}, {"p3", "p4"}};
    for (const bool standInLeft : {false, true}) {
        // Each row's topics have names of their own.
        const std::string prefix = standInLeft ? "Left" : "Again";
        SCOPED_TRACE(prefix);
        std::string elements = Named("k", prefix + " link");
        for (int i = 0; i < 5; ++i)
            elements += Named("p" + std::to_string(i), prefix + " " + std::to_string(i));
        for (const Lines& members : players)
            elements += AssociationOf("k", members);
        const std::string text = MapOf(elements);
        // Fills the disk at every rewrite; the room comes back once the store reports it full.
        store::UpdateAssociation = [](auto... args) {
            self->LeaveRoom(0);
            return pluginRewrite(args...);
        };
        // The replacement deletes nothing and returns 0.
        if (standInLeft)
            store::DelAssoc = [](auto...) { return 0; };
        GiveRoomBackOnceToldFull();
        const Lines stopped = ImportInBatchesOf(10, text);
        store::UpdateAssociation = pluginRewrite;
        store::DelAssoc = pluginDelete;
        StopGivingRoomBack();
        std::filesystem::remove(Filler());
        ASSERT_FALSE(stopped.empty());
        ASSERT_EQ(stopped.back(), kStopped) << testing::PrintToString(stopped);
        ASSERT_EQ(Count("SELECT COUNT(*) FROM association a JOIN node t ON t.node_id = "
                        "a.assoc_type WHERE t.name = '" + prefix + " 0'"),
                  standInLeft ? 1 : 0);

        const int64_t associationsBefore = Count("SELECT COUNT(*) FROM association");
        const Lines log = ImportInBatchesOf(10, text);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), "XTM Import successfully completed")
            << testing::PrintToString(log);
        EXPECT_FALSE(LogsNotMade(log)) << testing::PrintToString(log);
        // The counted associations must be exactly the rows the second import added.
        EXPECT_EQ(Counted(log, "associations,"),
                  Count("SELECT COUNT(*) FROM association") - associationsBefore);
        Lines expected;
        for (const Lines& members : players) {
            std::string line = "association " + prefix + " link []";
            for (const std::string& member : members)
                line += " Member:" + prefix + " " + member.substr(1);
            expected.push_back(line);
        }
        std::sort(expected.begin(), expected.end());
        Lines stored;
        for (const std::string& line : CanonicalDump(kDatabase))
            if (line.starts_with("association " + prefix + " link "))
                stored.push_back(line);
        EXPECT_EQ(stored, expected);
    }
}

// The same fixture under its own name, for the test that needs the main window.
class XtmFeedWindowTest : public XtmFeedTest {};

TEST_F(XtmFeedWindowTest, TheFirstTopicIsLinkedToTheTopicOnDisplayInTheChosenScope)
{
    const int64_t chosen = Map().Topic("Chosen");
    Map().ClassLink(NodeIdScopeClass, chosen);
    OpenMainWindow();
    // The topic the main window shows once it opens.
    const int64_t shown = Frame().m_currentTopic.node_id;
    ASSERT_NE(shown, 0);

    const std::string body(60, 'd');
    Import(MapOf(Named("first", "First") +
                 Named("second", "Second",
                       "<occurrence id=\"doc.txt\"><resourceData>" + body +
                           "</resourceData></occurrence>")),
           {chosen});
    EXPECT_EQ(g_FeedLog.back(), "XTM Import successfully completed");
    const int64_t first = TopicId("First"), second = TopicId("Second");
    // The file's first topic is linked to the shown topic by a default association in the chosen
    // scope.
    EXPECT_EQ(LinksBetween(shown, first),
              Lines{Link(NodeIdDefaultAssocType, NodeIdDefaultRole, NodeIdDefaultRole, chosen)});
    // Only the first topic gets that link.
    EXPECT_TRUE(LinksBetween(shown, second).empty());
    EXPECT_EQ(ScopeNamesOf(second), Lines{"Chosen"});
    // The chosen scope also goes to the documents the import makes.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM doc_scope s JOIN documents d ON d.id = s.doc_id WHERE "
                    "d.title = 'doc.txt' AND s.scope_id = " +
                    std::to_string(chosen)),
              1);
}

}  // namespace
}  // namespace testsupport
