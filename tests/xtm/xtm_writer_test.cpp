// The XTM writer against the real plug-in: what reaches the file, that
// every file is valid against the XTM 1.0 DTD, and that what it holds reads
// back as the repository held it.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <filesystem>
#include <fstream>

#include "shell/globals.h"
#include "shell/plugin_binding.h"
#include "shell/timestamp.h"
#include "ordinary_user.h"
#include "small_disk.h"
#include "xtm/xtm_text.h"
#include "xtm/xtm_writer.h"
#include "xtm_export_fixture.h"

namespace testsupport {
namespace {

using Names = std::vector<std::string>;

// Fixture for every test below: after the base set-up it logs in and makes the current user an
// administrator, so exports see the whole map unless a test sets g_IsAdmin back to false.
class XtmWriterTest : public XtmExportTest {
protected:
    void SetUp() override
    {
        XtmExportTest::SetUp();
        LogIn(true);
        // Administrator by default; the test for a user who is no administrator clears this
        // between its two exports.
        g_IsAdmin = true;
    }
    std::string Id(int64_t topic) { return XtmTopicId(topic); }
    std::string TopicPath(int64_t topic)
    {
        // XPath that picks the one topic element whose id attribute is the writer's id for the
        // given topic, so checks reach the current topic even when the file holds topics from
        // earlier rounds.
        return "//" + E("topic") + "[@id='" + Id(topic) + "']";
    }
    // A text that the writer may have put as base64: decoded when the id
    // says so.
    std::string ReadBack(const std::string& elementPath, const std::string& idPath)
    {
        const std::string text = XPathString(m_lastPath, elementPath);
        const std::string id = XPathString(m_lastPath, idPath);
        // An uppercase first letter of the id marks the text as base64, as with the "D" id of a
        // binary document further down; an empty id or a lowercase one such as "d" or "p" gives
        // the text back as it stands.
        if (id.empty() || !std::isupper(static_cast<unsigned char>(id[0])))
            return text;
        std::string bytes;
        // EXPECT rather than ASSERT because the helper returns a value; a failed decode is
        // reported with its id and the caller then compares whatever was decoded.
        EXPECT_TRUE(DecodeBase64(text, &bytes)) << id;
        return bytes;
    }
    std::string NoteOf(int64_t topic)
    {
        TopicRecord record;
        std::string note;
        // Reads the topic with the current user's roles, groups and admin flag, so the note is the
        // one this user would see; the read must report TopicRead.
        EXPECT_EQ(store::GetNode(topic, &record, 1, &note, &g_RoleIds, &g_RoleNames,
                                 g_CurrentUserId, g_GroupsSql, g_IsAdmin, 0),
                  TopicRead);
        // The record is only needed for the read; its chain is handed to FreeChain before the note
        // is returned.
        FreeChain(record);
        return note;
    }
};

// The exact bytes each export starts with, CRLF line ends included; the tests compare against it
// with starts_with and with equality for an empty export.
const std::string kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<topicMap\r\n"
    "xmlns=\"http://www.topicmaps.org/xtm/1.0/\"\r\n"
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\"\r\n>\r\n";
const std::string kFooter = "</topicMap>\r\n";

// Each text is used in turn as a topic name, a note and a property, with one export per text;
// topics from earlier rounds stay in the map, so every check goes through the current topic's id.
TEST_F(XtmWriterTest, AwkwardTextsAreValidXmlAndReadBackUnchanged)
{
    // The empty text gets only a topic name; it has no note or property, and the checks stop after
    // its name.
    const std::string cases[] = {
        "Less < and ampersand & and greater >",
        "Quotes \" and ' apostrophe",
        "Back\\slash and \\\\ two",
        "Tab\there",
        "Two\r\nlines and a lone\rCR",
        "Bell\x07 and \x1F controls",
        "Four bytes \xF0\x9F\x98\x80 here",
        "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A",  // right to left
        "",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        const int64_t topic = Map().Topic(text);
        if (!text.empty()) {
            Map().LinkDoc(topic, Map().Document(std::to_string(topic), text, "note", "www"));
            Map().Property(topic, "Cat", text, text);
        }
        const Export result = RunExport(0, true);
        // When nothing was written, the first log line carries the reason.
        ASSERT_TRUE(result.written) << result.log.at(0);
        EXPECT_EQ(result.log, Names{"XTM Export successfully completed\n"});
        EXPECT_EQ(DtdErrors(m_lastPath), "");
        // A CR inside a text must not add a second CR before the line end, and every LF in the
        // file must belong to a CRLF; lone CRs and LFs in the texts must therefore be escaped or
        // base64.
        EXPECT_EQ(Occurrences(result.text, "\r\r"), 0u);
        EXPECT_EQ(Occurrences(result.text, "\n"), Occurrences(result.text, "\r\n"));

        const std::string name = TopicPath(topic) + "/" + E("baseName");
        // The name's id decides, through ReadBack, whether the name string is compared as it
        // stands or after base64 decoding.
        EXPECT_EQ(ReadBack(name + "/" + E("baseNameString"), name + "/@id"), text);
        if (text.empty())
            continue;
        const std::string note = TopicPath(topic) + "/" + E("occurrence") + "[1]";
        // The first occurrence is the note; it is compared with the note as the store gives it
        // back, not with the text that went in.
        EXPECT_EQ(ReadBack(note + "/" + E("resourceData"), note + "/@id"), NoteOf(topic));
        // The second occurrence is the property, whose value is the text itself.
        const std::string property = TopicPath(topic) + "/" + E("occurrence") + "[2]";
        EXPECT_EQ(ReadBack(property + "/" + E("resourceData"), property + "/@id"), text);
        // The id names the owning topic and keeps category and name.
        const std::string id = XPathString(m_lastPath, property + "/@id");
        // A property id has the form "p<topic>.0.0-<encoded category and name>", or begins with an
        // uppercase letter when the value is base64.
        const size_t dash = id.find('-');
        ASSERT_NE(dash, std::string::npos) << id;
        // substr(1, dash) skips the first letter, whatever its case, and keeps the dash; for topic
        // 42 it must give "42.0.0-".
        EXPECT_EQ(id.substr(1, dash), std::to_string(topic) + ".0.0-");
        std::string decoded;
        ASSERT_TRUE(DecodeXtmName(id.substr(dash + 1), &decoded)) << id;
        // The decoded name is the category, two backslashes, then the property's name, so "Cat"
        // and "Tab<TAB>here" give "Cat\\Tab<TAB>here".
        EXPECT_EQ(decoded, "Cat\\\\" + text);
    }
}

// Checks the exact layout of a classed topic with a scoped name and a scoped association, and that
// an id of seven digits is written as it is.
TEST_F(XtmWriterTest, WritesClassesScopesMembersAndLongIdsInTheDtdsOrder)
{
    const int64_t scope = Map().Topic("Season");
    Map().ClassLink(NodeIdScopeClass, scope);
    const int64_t planet = Map().Topic("Planet");
    const int64_t big = Map().Topic("Big");
    // The topic is renumbered in SQL, so the export meets a long id, "t1234567", that the helpers
    // never hand out.
    Exec("UPDATE node SET node_id = 1234567 WHERE node_id = " + std::to_string(big));
    // Makes the renumbered topic an instance of Planet; in the file this becomes its instanceOf
    // element.
    Map().ClassLink(planet, 1234567);
    // Gives the topic's base name the scope topic, which must appear inside baseName before
    // baseNameString.
    Map().TopicScope(1234567, scope);
    const int64_t moon = Map().Topic("Moon");
    // The same scope is put on the association, so the scope topic is referenced twice in the
    // file.
    Map().AssocScope(Map().Assoc(NodeIdDefaultAssocType,
                                 {{1234567, NodeIdDefaultRole}, {moon, NodeIdUpperTopicRole}}),
                     scope);

    const Export result = RunExport(0, true);
    ASSERT_TRUE(result.written);
    EXPECT_EQ(DtdErrors(m_lastPath), "");
    EXPECT_TRUE(result.text.starts_with(kHeader));
    EXPECT_TRUE(result.text.ends_with(kFooter));
    const std::string s = Id(scope);
    // instanceOf comes before baseName, and inside baseName the scope comes before the string, in
    // the order the DTD lays down; tabs and CRLFs must match byte for byte.
    EXPECT_NE(result.text.find("<topic id=\"t1234567\">\r\n"
                               "\t<instanceOf><topicRef xlink:href=\"#" + Id(planet) +
                               "\"/></instanceOf>\r\n"
                               "<baseName>\r\n"
                               "\t<scope>\r\n"
                               "<topicRef xlink:href=\"#" + s + "\"/>\r\n"
                               "\t</scope>\r\n"
                               "\t<baseNameString>Big</baseNameString>\r\n"
                               "</baseName>\r\n"
                               "</topic>\r\n"),
              std::string::npos)
        << result.text;
    // In an association the type comes first, then the scope, then one member per role with its
    // roleSpec before its topicRef; the members appear in the order they were passed to Assoc.
    const std::string association =
        "<association>\r\n"
        "\t<instanceOf><topicRef xlink:href=\"#t8\"/></instanceOf>\r\n"
        "<scope>\r\n"
        "\t<topicRef xlink:href=\"#" + s + "\"/>\r\n"
        "</scope>\r\n"
        "<member>\r\n"
        "\t<roleSpec><topicRef xlink:href=\"#t12\"/></roleSpec>\r\n"
        "\t<topicRef xlink:href=\"#t1234567\"/>\r\n"
        "</member>\r\n"
        "<member>\r\n"
        "\t<roleSpec><topicRef xlink:href=\"#t10\"/></roleSpec>\r\n"
        "\t<topicRef xlink:href=\"#" + Id(moon) + "\"/>\r\n"
        "</member>\r\n"
        "</association>\r\n";
    EXPECT_NE(result.text.find(association), std::string::npos) << result.text;
    // The counts the export reports must equal the number of topic and association elements in the
    // file.
    EXPECT_EQ(result.topics, static_cast<long>(Occurrences(result.text, "<topic ")));
    EXPECT_EQ(result.associations, static_cast<long>(Occurrences(result.text, "<association>")));
    // Although referenced by the name and by the association, the scope topic is listed once in
    // g_XtmReferencedTopics.
    EXPECT_EQ(std::count(g_XtmReferencedTopics.begin(), g_XtmReferencedTopics.end(), scope), 1);
}

TEST_F(XtmWriterTest, DocumentsAreWrittenOnceAndReferencedAfterwards)
{
    const int64_t a = Map().Topic("A");
    const int64_t b = Map().Topic("B");
    const int64_t c = Map().Topic("C");
    // Linked to three topics: written once with an id and its body, then referred to twice.
    const int64_t shared = Map().Document("Shared & used", "shared body");
    for (const int64_t topic : {a, b, c})
        Map().LinkDoc(topic, shared);
    const int64_t untitled = Map().Document("", "untitled body");
    Map().LinkDoc(a, untitled);
    // Documents as the import stores addresses: the one blank, or no body.
    const std::string blank(kXtmAddressBody);
    const int64_t web = Map().Document("http://example.org/?a=1&b=2", blank);
    // An address with a scheme and slashes counts as one even with an empty body.
    const int64_t local = Map().Document("file:///tmp/notes.txt", "");
    Map().LinkDoc(b, web);
    Map().LinkDoc(c, local);
    Map().LinkDoc(c, web);
    // Any scheme is an address; a title that only looks like one is not,
    // and a document with a body of its own is written with it.
    const int64_t secure = Map().Document("https://example.org/a.html", blank);
    const int64_t ftp = Map().Document("ftp://example.org/pub/data.gz", blank);
    const int64_t svn = Map().Document("svn+ssh://host/repo", blank);
    const int64_t digit = Map().Document("3d://model", "written");
    const int64_t mail = Map().Document("mailto:someone@example.org", "written");
    const int64_t report = Map().Document("http://example.org/user-report", "written");
    for (const int64_t doc : {secure, ftp, svn, digit, mail, report})
        Map().LinkDoc(a, doc);
    const int64_t parent = Map().Topic("Parent");
    const int64_t child = Map().Topic("Child");
    Map().ClassLink(parent, child);
    const int64_t handed = Map().Document("Template", "handed down");
    // The last argument makes the link inheritable, so the child, an instance of Parent, gets a
    // reference to the document.
    Map().LinkDoc(parent, handed, true);
    const int64_t handedAddress = Map().Document("http://example.org/imported-inh", blank);
    Map().LinkDoc(parent, handedAddress, true);
    const int64_t props = Map().Topic("Props");
    Map().Property(props, "Colours", "red", "1");
    // The last argument marks this property heritable, which shows in its id.
    Map().Property(props, "Colours", "green", "2", true);
    Map().Property(props, "Colours", "blue", "3");

    const Export result = RunExport(0, true);
    ASSERT_TRUE(result.written);
    EXPECT_EQ(DtdErrors(m_lastPath), "");
    // A document's id is "d", its node id, a dash and its title in the encoded form; spaces and
    // the ampersand each become an escape.
    const std::string sharedId = "d" + std::to_string(shared) + "-Shared_20_26_20used";
    EXPECT_EQ(Occurrences(result.text, "<occurrence id=\"" + sharedId + "\">\r\n"
                                       "<resourceData>shared body</resourceData>\r\n"),
              1u);
    EXPECT_EQ(Occurrences(result.text, "<occurrence>\r\n<resourceRef xlink:href=\"#" + sharedId +
                                           "\"/>\r\n</occurrence>\r\n"),
              2u);
    // A document without a title takes its own node id as the name in its id.
    const std::string untitledId = "d" + std::to_string(untitled) + "-" + std::to_string(untitled);
    EXPECT_EQ(Occurrences(result.text, "<occurrence id=\"" + untitledId + "\">"), 1u);

    // Addresses stay addresses, also when referenced again; no content.
    EXPECT_EQ(Occurrences(result.text, "<occurrence>\r\n<resourceRef "
                                       "xlink:href=\"http://example.org/?a=1&amp;b=2\"/>\r\n"
                                       "</occurrence>\r\n"),
              2u);
    EXPECT_EQ(Occurrences(result.text, "<resourceRef xlink:href=\"file:///tmp/notes.txt\"/>"), 1u);
    for (const std::string address :
         {"https://example.org/a.html", "ftp://example.org/pub/data.gz", "svn+ssh://host/repo"})
        EXPECT_EQ(Occurrences(result.text, "<occurrence>\r\n<resourceRef xlink:href=\"" +
                                               address + "\"/>\r\n</occurrence>\r\n"),
                  1u)
            << address;
    // An address's one blank body is never written out as content.
    EXPECT_EQ(Occurrences(result.text, "<resourceData> </resourceData>"), 0u);
    EXPECT_EQ(Occurrences(result.text, "<resourceData>written</resourceData>"), 3u);
    EXPECT_EQ(Occurrences(result.text, "<occurrence id=\"d" + std::to_string(report) +
                                           "-http_3A_2F_2Fexample.org_2Fuser-report\">"),
              1u);

    // The inheritable suffix, in the id and in the reference of the heir.
    const std::string handedId =
        "d" + std::to_string(handed) + "-Template_5C_5C_5C_5CINHERITABLE";
    // An inheritable document's id ends with the encoded INHERITABLE suffix, and the heir's one
    // reference uses that id.
    EXPECT_EQ(Occurrences(result.text, "<occurrence id=\"" + handedId + "\">"), 1u);
    EXPECT_EQ(Occurrences(result.text, "xlink:href=\"#" + handedId + "\""), 1u);
    // An inheritable address keeps the address as it is; the id says it.
    const std::string handedAddressRef =
        "<resourceRef xlink:href=\"http://example.org/imported-inh\"/>\r\n</occurrence>\r\n";
    // An inheritable address gets an occurrence with an id, unlike a plain address, but its
    // resourceRef still holds the address unchanged.
    EXPECT_EQ(Occurrences(result.text,
                          "<occurrence id=\"d" + std::to_string(handedAddress) +
                              "-http_3A_2F_2Fexample.org_2Fimported-inh_5C_5C_5C_5CINHERITABLE\">\r\n" +
                              handedAddressRef),
              1u);
    // The heir's reference to the inheritable address is a plain resourceRef without an id.
    EXPECT_EQ(Occurrences(result.text, "<occurrence>\r\n" + handedAddressRef), 1u);

    const std::string p = "<occurrence id=\"p" + std::to_string(props) + ".0.";
    // Properties are written sorted by name, not in the order they were added: blue, green, red,
    // with indices 0, 1 and 2 in the ids, each on one line with its value as resourceData.
    EXPECT_NE(result.text.find(p + "0-Colours_5C_5Cblue\"><resourceData>3</resourceData></occurrence>\r\n" +
                               p + "1-Colours_5C_5Cgreen_5C_5Cheritable\"><resourceData>2</resourceData></occurrence>\r\n" +
                               p + "2-Colours_5C_5Cred\"><resourceData>1</resourceData></occurrence>\r\n"),
              std::string::npos)
        << result.text;
    // Every link counts, so a document linked three times counts three times: 3 shared, 1
    // untitled, 2 web plus 1 local, the six on A, the two inheritable ones on Parent and the
    // heir's two references, 17 in all.
    EXPECT_EQ(result.documents, 3 + 1 + 3 + 2 + 6 + 2);
    EXPECT_EQ(result.properties, 3);
}

// Titles without slashes: only a scheme followed by something, over a body of one blank, counts as
// an address.
TEST_F(XtmWriterTest, ADocumentStoredForAnAddressWithoutSlashesIsWrittenAsThatAddress)
{
    // The import stores an address as a document titled with it, its body
    // one blank; only such a document is an address.
    const struct {
        const char* title;
        const char* body;
        bool address;
    } cases[] = {
        {"mailto:someone@example.org", " ", true},
        {"urn:isbn:0451450523", " ", true},
        {"news:comp.text.xml", " ", true},
        {"tel:+1-201-555-0123", " ", true},
        {"x-my.app+v2:open?a=1&b=2", " ", true},
        {"mailto:other@example.org", "a body of its own", false},
        {"mailto:third@example.org", "", false},
        {"C:notes.txt", " ", false},
        {"Note: see below", " ", false},
        {"todo:", " ", false},
        {"2do:list", " ", false},
        {":colon first", " ", false},
    };
    const int64_t first = Map().Topic("First");
    const int64_t second = Map().Topic("Second");
    std::vector<int64_t> docs;
    for (const auto& c : cases) {
        docs.push_back(Map().Document(c.title, c.body));
        Map().LinkDoc(first, docs.back());
        Map().LinkDoc(second, docs.back());
    }
    const Export result = RunExport(0, true);
    ASSERT_TRUE(result.written);
    EXPECT_EQ(DtdErrors(m_lastPath), "");
    // Every document is linked to two topics: 2 × 12 = 24.
    EXPECT_EQ(result.documents, static_cast<long>(2 * docs.size()));
    for (size_t i = 0; i < docs.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(std::string(c.title) + " with \"" + c.body + "\"");
        std::string href;
        // The title is escaped the way the writer escapes attributes, so the ampersands in the
        // custom scheme become &amp;.
        AppendXmlAttribute(href, c.title);
        const size_t asAddress = Occurrences(
            result.text, "<occurrence>\r\n<resourceRef xlink:href=\"" + href + "\"/>\r\n</occurrence>\r\n");
        const std::string id = "d" + std::to_string(docs[i]) + "-";
        if (c.address) {
            EXPECT_EQ(asAddress, 2u) << "written, then referred to";
            // An address never gets an id of its own, so no quoted "d<id>-" appears anywhere.
            EXPECT_EQ(Occurrences(result.text, "\"" + id), 0u);
        } else {
            EXPECT_EQ(asAddress, 0u);
            // An ordinary document is written once with its id and referred to once by the second
            // topic.
            EXPECT_EQ(Occurrences(result.text, "<occurrence id=\"" + id), 1u);
            EXPECT_EQ(Occurrences(result.text, "xlink:href=\"#" + id), 1u);
        }
    }
    EXPECT_EQ(Occurrences(result.text, "<resourceData> </resourceData>"), 5u);
}

TEST_F(XtmWriterTest, ANoteNeverWrittenIsNoOccurrence)
{
    // Editing the properties locks the topic, which gives a topic without
    // a note a blank one; a note row may also hold nothing.
    const int64_t edited = Map().Topic("Edited");
    Map().Property(edited, "Cat", "name", "value");
    TopicRecord record;
    record.node_id = edited;
    std::string stamp;
    // The two lock_document calls stand for editing the properties; the second leaves the topic a
    // note of one blank.
    ASSERT_EQ(store::lock_document(false, edited, &stamp, false, "Topic editing", record,
                                   g_CurrentUserId, g_MainGroupId, MakeTimestamp),
              0);
    ASSERT_EQ(store::lock_document(false, edited, &stamp, true, " ", record, g_CurrentUserId,
                                   g_MainGroupId, MakeTimestamp),
              0);
    // Without this the test would not show that a blank note created by the lock is skipped.
    ASSERT_EQ(NoteOf(edited), " ");
    const int64_t empty = Map().Topic("Empty");
    // A note row with an empty body.
    Map().LinkDoc(empty, Map().Document(std::to_string(empty), "", "note", "www"));
    const int64_t blanks = Map().Topic("Blanks");
    // A note of two blanks was written by someone and must be kept.
    Map().LinkDoc(blanks, Map().Document(std::to_string(blanks), "  ", "note", "www"));

    const Export result = RunExport(0, true);
    ASSERT_TRUE(result.written);
    EXPECT_EQ(DtdErrors(m_lastPath), "");
    // A note would be an occurrence without an id; neither the blank note nor the empty one may
    // produce one.
    for (const int64_t topic : {edited, empty})
        EXPECT_EQ(XPathString(m_lastPath, "count(" + TopicPath(topic) + "/" + E("occurrence") +
                                              "[not(@id)])"),
                  "0")
            << topic;
    // The one occurrence left on the edited topic is the property, which has an id.
    EXPECT_EQ(XPathString(m_lastPath, "count(" + TopicPath(edited) + "/" + E("occurrence") + ")"),
              "1")
        << "the property";
    EXPECT_EQ(Occurrences(result.text, "<occurrence><resourceData>  </resourceData></occurrence>"),
              1u)
        << "a note of two blanks was written by someone";
}

TEST_F(XtmWriterTest, DocumentBodiesSurviveTheFileByteForByte)
{
    const int64_t topic = Map().Topic("Holder");
    std::string binary;
    // Three rounds of all 256 byte values, 768 bytes, which the writer must put as base64.
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b)
            binary += static_cast<char>(b);
    std::string text;
    // Lines are added until the text reaches 5 MiB, each holding markup characters, quotes, a
    // backslash, a tab, a two-byte UTF-8 letter and CRLF.
    for (int line = 0; text.size() < 5 * 1024 * 1024; ++line)
        text += "Line " + std::to_string(line) + " <&> \"quoted\" back\\slash\tand \xC3\xA9\r\n";
    // A lone CR and a lone LF at the end must also survive.
    text += "last\rline\n";
    const int64_t binaryDoc = Map().Document("image.png", "x", "png");
    const int64_t textDoc = Map().Document("big.txt", "x");
    // The bodies replace the placeholder "x" given at creation.
    SetDocumentBody(binaryDoc, binary);
    SetDocumentBody(textDoc, text);
    Map().LinkDoc(topic, binaryDoc);
    Map().LinkDoc(topic, textDoc);

    const Export result = RunExport(0, true);
    ASSERT_TRUE(result.written);
    EXPECT_EQ(DtdErrors(m_lastPath), "");
    // The uppercase "D" marks the binary body as base64; the text document's id below starts with
    // a lowercase "d" and is read as it stands.
    const std::string binaryId = "D" + std::to_string(binaryDoc) + "-image.png";
    std::string decoded;
    ASSERT_TRUE(DecodeBase64(XPathString(m_lastPath, "//" + E("occurrence") + "[@id='" +
                                                         binaryId + "']/" + E("resourceData")),
                             &decoded));
    EXPECT_EQ(decoded, binary);
    const std::string textId = "d" + std::to_string(textDoc) + "-big.txt";
    const std::string read = XPathString(
        m_lastPath, "//" + E("occurrence") + "[@id='" + textId + "']/" + E("resourceData"));
    // Comparing sizes first reports a difference without printing 5 MiB; the equality below is
    // wrapped in EXPECT_TRUE for the same reason.
    EXPECT_EQ(read.size(), text.size());
    EXPECT_TRUE(read == text) << "the text differs";
}

TEST_F(XtmWriterTest, AScopeThatNoAssociationCarriesGivesHeaderAndFooterOnly)
{
    const int64_t unused = Map().Topic("Unused scope");
    Map().ClassLink(NodeIdScopeClass, unused);
    Map().Assoc(NodeIdDefaultAssocType,
                {{Map().Topic("X"), NodeIdDefaultRole}, {Map().Topic("Y"), NodeIdDefaultRole}});
    // Exporting by the unused scope without the whole-map flag selects nothing, so the file is
    // exactly header then footer and all four counts are zero.
    const Export result = RunExport(unused, false);
    ASSERT_TRUE(result.written);
    EXPECT_EQ(result.text, kHeader + kFooter);
    EXPECT_EQ(DtdErrors(m_lastPath), "");
    EXPECT_EQ(result.topics + result.associations + result.documents + result.properties, 0);
    // The whole-map flag wins over the scope.
    EXPECT_GT(RunExport(unused, true).associations, 0);
}

TEST_F(XtmWriterTest, ScopedExportsKeepTheirScopesAndWholeExportsIgnoreTheWindowsFilter)
{
    const SeasonalMap seasons = BuildSeasonalMap();
    const int64_t kind = Map().Topic("Kind");
    const int64_t item = Map().Topic("Item");
    // The class link between Kind and Item is scoped to summer; the link between Item and the hub
    // has no scope.
    Map().AssocScope(Map().ClassLink(kind, item), seasons.summer);
    Map().Assoc(NodeIdDefaultAssocType, {{item, NodeIdDefaultRole}, {seasons.hub, NodeIdDefaultRole}});
    const int64_t summerDoc = Map().Document("Summer only");
    // The document carries the summer scope and is linked to the hub.
    Map().DocScope(summerDoc, seasons.summer);
    Map().LinkDoc(seasons.hub, summerDoc);
    MyFrame& frame = OpenMainWindow();
    // Sets a winter filter on the main window; the whole export must not apply it.
    frame.m_scopeFilterId = seasons.winter;
    frame.m_scopeFilterName = "Winter";

    const std::string classLink =
        "\t<instanceOf><topicRef xlink:href=\"#" + Id(kind) + "\"/></instanceOf>";
    const Export whole = RunExport(0, true);
    EXPECT_EQ(DtdErrors(m_lastPath), "");
    // In the whole export the summer-scoped class link is still written once, though the window's
    // filter would hide it.
    EXPECT_EQ(Occurrences(whole.text, classLink), 1u) << "hidden by the window's filter";
    EXPECT_EQ(Occurrences(whole.text, "Summer_20only"), 1u);

    const Export winter = RunExport(seasons.winter, false);
    EXPECT_EQ(DtdErrors(m_lastPath), "");
    EXPECT_EQ(winter.associations, 1);
    // The winter export leaves out the summer document, and Item is not written as a topic.
    EXPECT_EQ(Occurrences(winter.text, "Summer_20only"), 0u) << "the document carries another scope";
    EXPECT_EQ(Occurrences(winter.text, "<topic id=\"" + Id(item) + "\">"), 0u);

    const Export summer = RunExport(seasons.summer, false);
    EXPECT_EQ(DtdErrors(m_lastPath), "");
    EXPECT_EQ(summer.associations, 2) << "Warm's link and the class link";
    EXPECT_EQ(Occurrences(summer.text, classLink), 1u);
    EXPECT_EQ(Occurrences(summer.text, "Summer_20only"), 1u);
}

TEST_F(XtmWriterTest, AUserWhoIsNoAdministratorExportsOnlyWhatHeMayRead)
{
    Map().Topic("Visible");
    // The extra arguments create a topic that a user who is no administrator may not read.
    const int64_t secret = Map().Topic("Secret", "---", 2, 2);
    const Export asAdministrator = RunExport(0, true);
    // Cleared between the two exports, so the only difference between them is the admin flag.
    g_IsAdmin = false;
    const Export asUser = RunExport(0, true);
    EXPECT_EQ(DtdErrors(m_lastPath), "");
    // Exactly one topic fewer, and the reported count still equals the topic elements in the file.
    EXPECT_EQ(asUser.topics, asAdministrator.topics - 1);
    EXPECT_EQ(asUser.topics, static_cast<long>(Occurrences(asUser.text, "<topic ")));
    EXPECT_EQ(Occurrences(asUser.text, "<topic id=\"" + Id(secret) + "\">"), 0u);
    // The secret title appears nowhere, not even in a reference or an id.
    EXPECT_EQ(Occurrences(asUser.text, "Secret"), 0u);
    EXPECT_EQ(Occurrences(asUser.text, "Visible"), 1u);
}

TEST_F(XtmWriterTest, TwoExportsInOneRunWriteTheSameFile)
{
    const int64_t a = Map().Topic("A");
    const int64_t b = Map().Topic("B");
    const int64_t doc = Map().Document("Doc");
    Map().LinkDoc(a, doc);
    Map().LinkDoc(b, doc);
    // Two exports to two files in the same process must give identical text, so nothing left from
    // the first export changes the second.
    const Export first = RunExport(0, true, PathInHome("first.xtm"));
    const Export second = RunExport(0, true, PathInHome("second.xtm"));
    ASSERT_TRUE(first.written && second.written);
    EXPECT_EQ(first.text, second.text);
    // After both exports the list of written documents holds the shared document once.
    EXPECT_EQ(g_XtmWrittenDocIds, std::vector<int64_t>{doc});
}

TEST_F(XtmWriterTest, FailuresAreReportedAndLeaveNoHalfWrittenFile)
{
    Map().Topic("Something");
    // A plain file, so a path beneath it cannot be created.
    std::ofstream(PathInHome("plain-file")) << "x";
    struct Case {
        std::string what, path, reason;
    };
    std::vector<Case> cases = {
        {"a missing folder", PathInHome("missing/map.xtm"), "cannot create"},
        {"a file taken for a folder", PathInHome("plain-file/map.xtm"), "cannot create"},
        {"a full disk", "/dev/full", "cannot write"},
    };
    // Root ignores folder permissions, so the locked-folder case is only added for other users.
    if (geteuid() != 0) {
        std::filesystem::create_directory(PathInHome("locked"));
        std::filesystem::permissions(PathInHome("locked"), std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_exec);
        cases.push_back({"a folder without write permission", PathInHome("locked/map.xtm"),
                         "cannot create"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Export result = RunExport(0, true, c.path);
        EXPECT_FALSE(result.written);
        ASSERT_EQ(result.log.size(), 1u);
        // Each failure is one log line: the prefix, the reason, the path, a colon and a space,
        // then the error text, ending with a newline.
        EXPECT_TRUE(result.log[0].starts_with("XTM Export failed: " + c.reason + " " + c.path + ": "))
            << result.log[0];
        EXPECT_TRUE(result.log[0].ends_with("\n"));
    }
    // A failed write to /dev/full must not remove the device the way it removes a half-written
    // file of its own.
    EXPECT_TRUE(std::filesystem::exists("/dev/full")) << "a device is never removed";

    // An export that fills its disk halfway leaves no file of its own, and
    // the file it was to replace as it was. The disk is a small tmpfs of its
    // own (a limit on the process's file sizes would stop the server's own
    // writes too); only root may mount one.
    const std::string small = PathInHome("small");
    std::filesystem::create_directory(small);
    // Without the mount the rest cannot run, so the test ends here.
    if (!MountSmallDisk(small, "size=64k"))
        return;
    std::string earlier;
    // An earlier file of at least 20000 bytes that the second round is to replace.
    for (int i = 0; earlier.size() < 20000; ++i)
        earlier += "<topic id=\"t" + std::to_string(i) + "\"/>\r\n";
    std::ofstream(small + "/earlier.xtm", std::ios::binary) << earlier;
    // A 200000-byte body cannot fit on the 64 KiB disk, so each export runs out of space partway.
    Map().LinkDoc(Map().Topic("Large"), Map().Document("large.txt", std::string(200000, 'l')));
    // One round to a new name and one over the existing file; in both only earlier.xtm may remain,
    // with its old content.
    for (const std::string name : {"cut.xtm", "earlier.xtm"}) {
        SCOPED_TRACE(name);
        const Export cut = RunExport(0, true, small + "/" + name);
        EXPECT_FALSE(cut.written);
        ASSERT_EQ(cut.log.size(), 1u);
        // rfind(..., 0) == 0 tests that the line starts with the prefix.
        EXPECT_EQ(cut.log[0].rfind("XTM Export failed: cannot write " + small + "/" + name + ": ",
                                   0),
                  0u)
            << cut.log[0];
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(small))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"earlier.xtm"});
        EXPECT_EQ(ReadFile(small + "/earlier.xtm"), earlier);
    }
    // MNT_DETACH unmounts even if something still holds the disk.
    umount2(small.c_str(), MNT_DETACH);
}

// The folder would let the export replace a file the user may not write: it
// is kept, and the log says so as for a folder the user may not write. Root
// may write any file.
TEST_F(XtmWriterTest, AFileTheUserMayNotWriteIsKeptAndTheLogSaysSo)
{
    // Any export must hold at least this topic.
    Map().Topic("Something");
    const std::string earlier = "an earlier map\r\n";
    // Root may write a read-only file, so the export replaces it and the file holds what was
    // exported.
    if (geteuid() == 0) {
        const std::string path = PathInHome("root's.xtm");
        std::ofstream(path) << earlier;
        ASSERT_EQ(chmod(path.c_str(), 0444), 0);
        const Export replaced = RunExport(0, true, path);
        EXPECT_TRUE(replaced.written) << testing::PrintToString(replaced.log);
        EXPECT_EQ(ReadFile(path), replaced.text);
        EXPECT_EQ(Occurrences(replaced.text, "Something"), 1u);
    }
    const TempDir place;
    const std::string folder = OrdinaryUserFolder(place.path()).string();
    // Runs the rest as an ordinary user in a folder that user owns, so the file's permissions
    // decide.
    AsOrdinaryUser([&] {
        const std::string readOnly = folder + "/read-only.xtm";
        const std::string writable = folder + "/writable.xtm";
        for (const std::string& path : {readOnly, writable})
            std::ofstream(path) << earlier;
        ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);

        const Export refused = RunExport(0, true, readOnly);
        EXPECT_FALSE(refused.written);
        // The refusal is logged with the same wording as a folder the user may not write: "cannot
        // create", the path and the text for EACCES.
        EXPECT_EQ(refused.log, Names{"XTM Export failed: cannot create " + readOnly + ": " +
                                     std::strerror(EACCES) + "\n"});
        EXPECT_EQ(ReadFile(readOnly), earlier);
        struct stat info {};
        ASSERT_EQ(stat(readOnly.c_str(), &info), 0);
        // The refused file keeps its content and its mode 0444.
        EXPECT_EQ(info.st_mode & 07777, 0444u);

        const Export replaced = RunExport(0, true, writable);
        EXPECT_TRUE(replaced.written) << testing::PrintToString(replaced.log);
        EXPECT_EQ(Occurrences(replaced.text, "Something"), 1u);
        Names left;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        // Sorted, because directory order is unspecified; only the two files may be present, no
        // leftover from either export.
        EXPECT_EQ(left, (Names{"read-only.xtm", "writable.xtm"}));
    });
}

TEST_F(XtmWriterTest, AnExportOverAnEarlierFileReplacesItWholeAndKeepsItsPermissions)
{
    Map().Topic("Only");
    const std::string path = PathInHome("earlier.xtm");
    // The earlier file is longer than the export, so leftover bytes would show if it were only
    // overwritten.
    std::ofstream(path) << "an earlier map, longer than the export will be" << std::string(4096, '.');
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const std::string linked = PathInHome("through-link.xtm");
    // Exporting through a symlink must write the file the link points to.
    std::filesystem::create_symlink(path, linked);

    const Export result = RunExport(0, true, linked);
    ASSERT_TRUE(result.written) << testing::PrintToString(result.log);
    // The target holds exactly the export, nothing of the longer earlier content.
    EXPECT_EQ(ReadFile(path), result.text) << "written through the link, whole and nothing more";
    // The link itself must stay a link, not be replaced by a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(linked));
    EXPECT_EQ(Occurrences(result.text, "<baseNameString>Only</baseNameString>"), 1u);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The permissions 0640 of the replaced file are kept.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // No file whose name starts with ".earlier.xtm" may be left behind in the home folder.
    for (const auto& entry : std::filesystem::directory_iterator(Home()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".earlier.xtm"))
            << entry.path();
}

TEST_F(XtmWriterTest, AStoreReadThatFailsFailsTheExport)
{
    const int64_t a = Map().Topic("A");
    const int64_t b = Map().Topic("B");
    Map().LinkDoc(a, Map().Document("Doc", "body"));
    Map().Assoc(NodeIdDefaultAssocType, {{a, NodeIdDefaultRole}, {b, NodeIdDefaultRole}});
    // The table put aside fails the list of topics (whole or scoped), the
    // list of associations, the map read whole or, without that read, a
    // topic's read.
    ReadWholeMapFn* const whole = store::ReadWholeMap;
    const struct {
        const char* table;
        int64_t scope;
        const char* reason;
        ReadWholeMapFn* wholeRead;
    } cases[] = {
        {"node", 0, "cannot read the list of topics", whole},
        {"assoc_scope", NodeIdScopeClass, "cannot read the list of topics", whole},
        {"association", 0, "cannot read the list of topics", whole},
        {"properties", 0, "cannot read the map", whole},
        {"properties", 0, "cannot read topic ", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + (c.wholeRead ? "" : ", object by object"));
        // Renaming a table makes every read of it fail until it is renamed back.
        Exec(std::string("RENAME TABLE ") + c.table + " TO put_aside");
        store::ReadWholeMap = c.wholeRead;
        // A nonzero scope exports by that scope without the whole-map flag; zero exports the whole
        // map.
        const Export result = RunExport(c.scope, c.scope == 0, PathInHome("failed.xtm"));
        // The reader and the table are restored before any check, because a failed ASSERT below
        // would leave the loop with the database changed.
        store::ReadWholeMap = whole;
        Exec(std::string("RENAME TABLE put_aside TO ") + c.table);
        EXPECT_FALSE(result.written);
        ASSERT_EQ(result.log.size(), 1u) << testing::PrintToString(result.log);
        EXPECT_TRUE(result.log[0].starts_with(std::string("XTM Export failed: ") + c.reason))
            << result.log[0];
        // A failed read must leave no file at the target path.
        EXPECT_FALSE(std::filesystem::exists(PathInHome("failed.xtm")));
    }
}

TEST_F(XtmWriterTest, FindWrittenDocumentKeepsTheListSortedAndGivesBackFirstNames)
{
    // Both lists are cleared so the test starts from an empty list.
    g_XtmWrittenDocIds.clear();
    g_XtmWrittenDocNames.clear();
    const int64_t ids[] = {50, 10, 30, 70, 20, 60, 40, 5, 80, 25};
    for (const int64_t id : ids) {
        std::string name = "doc" + std::to_string(id);
        // A new id returns 0 and is inserted; after the ten inserts in mixed order the list must
        // be sorted.
        EXPECT_EQ(FindWrittenDocument(g_XtmWrittenDocIds, id, &name), 0) << id;
    }
    EXPECT_TRUE(std::is_sorted(g_XtmWrittenDocIds.begin(), g_XtmWrittenDocIds.end()));
    for (const int64_t id : ids) {
        std::string name = "other";
        // A known id returns 1 and gives back the name stored first, overwriting "other" with
        // "doc<id>".
        EXPECT_EQ(FindWrittenDocument(g_XtmWrittenDocIds, id, &name), 1) << id;
        EXPECT_EQ(name, "doc" + std::to_string(id));
    }
    // The second pass found each id and added none, so ten entries remain.
    EXPECT_EQ(g_XtmWrittenDocIds.size(), 10u);
}

}  // namespace
}  // namespace testsupport
