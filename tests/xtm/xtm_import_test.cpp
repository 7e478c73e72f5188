// The XTM reader on files the export wrote, and the import driver's log,
// against the real plug-in.
#include <algorithm>

#include "shell/globals.h"
#include "xtm/xtm_import.h"
#include "xtm/xtm_reader.h"
#include "xtm/xtm_references.h"
#include "xtm/xtm_text.h"
#include "xtm_export_fixture.h"

namespace testsupport {
namespace {

using Lines = std::vector<std::string>;

// Every line the import logs during the current test is gathered here; SetUp clears it so that
// each test starts from an empty log.
Lines g_ImportLog;
// The line is taken by value and moved into the log, which gives this function the shape of the
// import's log callback.
void CollectImportLog(std::string line)
{
    g_ImportLog.push_back(std::move(line));
}

// The fixture builds on the export fixture, so a map built with Map() can be exported and its text
// handed straight to the reader.
class XtmImportTest : public XtmExportTest {
protected:
    // The export fixture's setup runs first. After it, each test logs in, sets the admin flag and
    // empties the collected log.
    void SetUp() override
    {
        XtmExportTest::SetUp();
        LogIn(true);
        g_IsAdmin = true;
        g_ImportLog.clear();
    }

    // The scan is linear and returns nullptr when nothing matches. A topic matches only when its
    // attribute values are exactly the one exported id of the node, so a topic with extra
    // attributes would not be found.
    static const XtmTopicRecord* TopicNamed(const XtmImport& import, int64_t id)
    {
        for (const XtmTopicRecord& topic : import.topics)
            if (topic.attr_values == Lines{XtmTopicId(id)})
                return &topic;
        return nullptr;
    }
};

// Lines must match exactly; a line that only contains the text is not counted.
bool Contains(const Lines& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(XtmImportTest, AnExportedMapReadsBackWhole)
{
    // Each name mixes characters that need escaping or encoding in XML: quotes, markup signs,
    // backslashes, CR, LF, tab, control bytes and multi-byte UTF-8. Each must come back byte for
    // byte.
    const std::string hostile[] = {
        "Quote \" apostrophe ' & <tag>",
        "Back\\slash \\\\ and _under_score",
        "Two\r\nlines\tand a lone\rCR",
        "Control \x01 and \x1F",
        "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1 \xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A \xE6\xBC\xA2",
    };
    // topics[i] stays aligned with hostile[i], and the checks below rely on that index.
    std::vector<int64_t> topics;
    for (const std::string& name : hostile)
        topics.push_back(Map().Topic(name));

    // Season is linked under the scope class, so it can serve as the scope of a name, an
    // association and a document.
    const int64_t season = Map().Topic("Season");
    Map().ClassLink(NodeIdScopeClass, season);
    const int64_t planet = Map().Topic("Planet");
    Map().ClassLink(planet, topics[0]);
    Map().TopicScope(topics[0], season);
    // Three members are given in order, with the upper-topic role on the middle one; the checks
    // below expect the same order back.
    const int64_t trioId = Map().Assoc(NodeIdDefaultAssocType, {{topics[0], NodeIdDefaultRole},
                                                              {topics[1], NodeIdUpperTopicRole},
                                                              {topics[2], NodeIdDefaultRole}});
    Map().AssocScope(trioId, season);

    const std::string note = "<paragraph>A note with \\ and & and \"quotes\"</paragraph>";
    // The note's markup, backslash and quotes must come back unchanged as the data of an unmarked
    // occurrence.
    Map().LinkDoc(topics[1], Map().Document(std::to_string(topics[1]), note, "note", "www"));
    // The same report is linked to two topics: first with the flag that appears as INHERITABLE in
    // its name, then again from topics[2], where it must come back as a reference.
    const int64_t report = Map().Document("Report <1>.txt", "plain body");
    Map().LinkDoc(topics[1], report, true);
    Map().LinkDoc(topics[2], report);  // written once, referred to after
    const int64_t binary = Map().Document("bin", "x");
    // The body holds a NUL and a high byte, so it cannot pass as plain text and must survive the
    // round trip unchanged.
    SetDocumentBody(binary, std::string("\0\1\2\x80", 4));
    Map().LinkDoc(topics[2], binary);
    Map().DocScope(binary, season);
    // Property group and name hold & and a backslash. The second value is a lone control byte.
    Map().Property(topics[2], "Facts & figures", "size\\name", "3 <m>", true);
    Map().Property(topics[2], "Facts & figures", "raw", std::string("\x02", 1));

    const Export written = RunExport(0, true);
    ASSERT_TRUE(written.written);

    XtmImport import;
    import.log = CollectImportLog;
    // On a parse failure the collected log is printed to show where the reader aborted.
    ASSERT_TRUE(ParseXtmText(import, written.text)) << testing::PrintToString(g_ImportLog);
    ResolveXtmDependencies(import);

    // Every topic, by its id, with its name.
        for (size_t i = 0; i < topics.size(); ++i) {
        SCOPED_TRACE(i);
        const XtmTopicRecord* topic = TopicNamed(import, topics[i]);
        ASSERT_NE(topic, nullptr);
        ASSERT_EQ(topic->base_names.size(), 1u);
        EXPECT_EQ(topic->base_names[0].name, hostile[i]);
    }
    // A topic's log line is "Topic :" followed by its name, with nothing between.
    EXPECT_TRUE(Contains(g_ImportLog, "Topic :" + hostile[0]));

    // The class link and the scope of the name, as bare ids once resolved.
    const XtmTopicRecord& first = *TopicNamed(import, topics[0]);
    EXPECT_EQ(first.instance_of_refs, Lines{XtmTopicId(planet)});
    EXPECT_EQ(first.base_names[0].scope_refs, Lines{XtmTopicId(season)});
    // A pending count of 2 matches the two references still waiting for ids: the class and the
    // scope of the name.
    EXPECT_EQ(first.pending, 2);

    // The association: type, scope, three members with their roles.
    // The built-in class links are associations of the file too.
    const auto trio = std::find_if(import.associations.begin(), import.associations.end(),
                                   [](const XtmAssociationRecord& a) { return a.members.size() == 3; });
    ASSERT_NE(trio, import.associations.end());
    const XtmAssociationRecord& a = *trio;
    EXPECT_EQ(a.instance_of_ref, XtmTopicId(NodeIdDefaultAssocType));
    EXPECT_EQ(a.scope_refs, Lines{XtmTopicId(season)});
    ASSERT_EQ(a.members.size(), 3u);
    // Players and roles are expected in the order they were given to Assoc.
    const int64_t players[] = {topics[0], topics[1], topics[2]};
    const int64_t roles[] = {NodeIdDefaultRole, NodeIdUpperTopicRole, NodeIdDefaultRole};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(a.members[i].player_refs, Lines{XtmTopicId(players[i])});
        EXPECT_EQ(a.members[i].role_ref, XtmTopicId(roles[i]));
    }

    // The note, the inheritable document, its second occurrence referring
    // to the first, the binary document with its scope, the properties.
    const XtmTopicRecord& second = *TopicNamed(import, topics[1]);
    // The note comes first, then the report.
    ASSERT_EQ(second.occurrences.size(), 2u);
    EXPECT_EQ(second.occurrences[0].mark, XtmMark::None);
    EXPECT_EQ(second.occurrences[0].resource_data, note);
    const XtmOccurrenceRecord& doc = second.occurrences[1];
    EXPECT_EQ(doc.mark, XtmMark::Document);
    // The C++ literal holds four backslashes between the document name and INHERITABLE in the
    // marked name.
    EXPECT_EQ(doc.marked_name, "Report <1>.txt\\\\\\\\INHERITABLE");
    EXPECT_EQ(doc.resource_data, "plain body");

    const XtmTopicRecord& third = *TopicNamed(import, topics[2]);
    // The four occurrences of topics[2] are the report reference, the binary document and two
    // properties; they are found by content and not by position.
    ASSERT_EQ(third.occurrences.size(), 4u);
    ASSERT_EQ(doc.attr_values.size(), 1u);
    // When nothing matches, the lambda fails the test but still returns a real occurrence, so the
    // caller never dereferences the end iterator.
    auto find = [&third](auto test) -> const XtmOccurrenceRecord& {
        const auto found = std::find_if(third.occurrences.begin(), third.occurrences.end(), test);
        EXPECT_NE(found, third.occurrences.end());
        return found == third.occurrences.end() ? third.occurrences[0] : *found;
    };
    const XtmOccurrenceRecord& again =
        find([](const XtmOccurrenceRecord& o) { return !o.resource_ref.empty(); });
    // The second link to the report refers to the first occurrence's id. That reference still
    // waits for its target, so its pending count is 1.
    EXPECT_EQ(again.resource_ref, doc.attr_values[0]);
    EXPECT_EQ(again.pending, 1);
    const XtmOccurrenceRecord& bin =
        find([](const XtmOccurrenceRecord& o) { return o.marked_name == "bin"; });
    EXPECT_EQ(bin.mark, XtmMark::Document);
    EXPECT_EQ(bin.resource_data, std::string("\0\1\2\x80", 4));
    EXPECT_EQ(bin.scope_refs, Lines{XtmTopicId(season)});
    const XtmOccurrenceRecord& size = find([](const XtmOccurrenceRecord& o) {
        // The group, the name and the heritable flag are joined by two backslashes each. The
        // single backslash inside the property's own name stays single.
        return o.marked_name == "Facts & figures\\\\size\\name\\\\heritable";
    });
    EXPECT_EQ(size.mark, XtmMark::Property);
    EXPECT_EQ(size.resource_data, "3 <m>");
    const XtmOccurrenceRecord& raw = find(
        [](const XtmOccurrenceRecord& o) { return o.marked_name == "Facts & figures\\\\raw"; });
    EXPECT_EQ(raw.mark, XtmMark::Property);
    // The control byte comes back as the data of the property.
    EXPECT_EQ(raw.resource_data, std::string("\x02", 1));
}

TEST_F(XtmImportTest, TheDriverLogsEachStepAndAbortsBeforeFeeding)
{
    // The map is kept small so that the end of the driver's log can be checked line by line.
    const int64_t season = Map().Topic("Season");
    Map().ClassLink(NodeIdScopeClass, season);
    const int64_t moon = Map().Topic("Moon");
    Map().Assoc(NodeIdDefaultAssocType, {{moon, NodeIdDefaultRole}, {season, NodeIdDefaultRole}});
    const Export written = RunExport(0, true);
    ASSERT_TRUE(written.written);

    // Both scope caches are emptied first, so that finding Season in them later shows ImportXtm
    // reloaded them.
    g_ScopeIds.clear();
    g_ScopeNames.clear();
    ImportXtm(written.text, {0}, CollectImportLog, g_CurrentUserId, 1, "");
    // Into the repository it came from: every topic is found by name,
    // and the associations it already has are counted as found.
    const Lines tail = {"Calculating dependencies between objects",
                        "Feeding the Topic Map into the Database",
                        "Cleaning up memory",
                        "    0 topics,",
                        "associations",
                        "    0 documents,",
                        "    0 properties.",
                        "XTM Import successfully completed"};
    // The parsing lines come before the fixed tail, so the log must be longer than the tail.
    ASSERT_GT(g_ImportLog.size(), tail.size());
    // The association count depends on the built-in associations. The line is checked for its
    // suffix and then replaced with a placeholder, so the whole tail can be compared exactly.
    std::string& associations = g_ImportLog[g_ImportLog.size() - 4];
    EXPECT_TRUE(associations.ends_with(" associations,")) << associations;
    associations = "associations";
    EXPECT_EQ(g_ImportLog.front(), "Start parsing the file...");
    EXPECT_TRUE(Contains(g_ImportLog, "Topic :Moon"));
    EXPECT_TRUE(Contains(g_ImportLog, "Member :" + XtmTopicId(moon)));
    EXPECT_EQ(Lines(g_ImportLog.end() - static_cast<std::ptrdiff_t>(tail.size()),
                    g_ImportLog.end()),
              tail);
    // The scope cache was reloaded.
    EXPECT_TRUE(std::find(g_ScopeIds.begin(), g_ScopeIds.end(), season) != g_ScopeIds.end());

    // A file cut short: its line, the abort, nothing after.
    g_ImportLog.clear();
    // Half the text ends inside the XML, so the log has only the start line and the XML error.
    // Nothing about dependencies or feeding follows.
    ImportXtm(written.text.substr(0, written.text.size() / 2), {}, CollectImportLog, 1, 1,
              "wr-");
    ASSERT_EQ(g_ImportLog.size(), 2u);
    EXPECT_TRUE(g_ImportLog[1].starts_with("Incorrect XML, line ")) << g_ImportLog[1];

    // An element the map does not take: the parser's lines, the abort.
    g_ImportLog.clear();
    XtmImport import;
    import.log = CollectImportLog;
    // RunXtmImport is called with an import record of the test's own, so its topics can be
    // inspected after the abort.
    RunXtmImport(import, "<topicMap><topic><baseName/></topic><topic/></topicMap>");
    // The failure is logged innermost first: the missing baseNameString, then the BaseName abort,
    // then the Topic line. The second topic is never reached.
    EXPECT_EQ(g_ImportLog, (Lines{"Start parsing the file...",
                                  "BaseName tag without BaseNameString tag",
                                  "Incorrect BaseName tag ==> Abort", "Incorrect Topic Tag"}));
    // A topic whose parse failed is not kept in the record.
    EXPECT_TRUE(import.topics.empty());
}

}  // namespace
}  // namespace testsupport
