// The XTM reader without a repository: element rules, count rules and log
// lines over a table of texts, files as other tools and other encodings
// write them, every prefix of a realistic map, and the dependency pass.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "xtm/xtm_reader.h"
#include "xtm/xtm_references.h"
#include "xtm/xtm_scanner.h"
#include "xtm_test_maps.h"

namespace {

using Lines = std::vector<std::string>;

// Gathers every log line of one parse; Parse and the prefix test clear it before each run.
Lines g_Log;
void CollectLog(std::string line)
{
    g_Log.push_back(std::move(line));
}

// Holds the parse result, the filled import record and the log without its fixed first line.
struct Parsed {
    bool ok = false;
    XtmImport import;
    Lines log;  // after "Start parsing the file..."
};

// The log callback and the chosen scopes are set before parsing. The log is cleared so that only
// this parse's lines are seen, and the start line is checked and then dropped. Chosen scopes take
// the first scope slots: with {7}, a scope naming #s reads back as refs {" ", href #s} and ids {7,
// 0}.
Parsed Parse(const std::string& text, std::vector<int64_t> chosenScopes = {})
{
    Parsed parsed;
    parsed.import.log = CollectLog;
    parsed.import.chosen_scopes = std::move(chosenScopes);
    g_Log.clear();
    parsed.ok = ParseXtmText(parsed.import, text);
    // Every parse logs at least its start line; the check also keeps front() off an empty vector.
    EXPECT_FALSE(g_Log.empty());
    if (!g_Log.empty()) {
        EXPECT_EQ(g_Log.front(), "Start parsing the file...");
        parsed.log.assign(g_Log.begin() + 1, g_Log.end());
    }
    return parsed;
}

// Builds a reference as the reader stores it, with the attribute name, equals sign and opening
// quote but no closing quote: Href("#b") gives xlink:href="#b.
std::string Href(const std::string& value)
{
    return "xlink:href=\"" + value;
}

// at() throws on a missing topic, which fails the test instead of reading out of range.
const XtmTopicRecord& Topic(const Parsed& p, size_t i = 0)
{
    return p.import.topics.at(i);
}

// One row of the table: its trace name, the input text, the expected result, the expected log
// after the start line and an optional check on the record.
struct Case {
    const char* name;
    std::string text;
    bool ok;
    Lines log;
    std::function<void(const XtmImport&)> check = {};
};

// Each row is parsed with chosen scope 7, and its result and full log are compared exactly, so the
// wording and order of the log lines matter.
TEST(XtmReaderTest, ElementRulesCountRulesAndLogLines)
{
    using testmaps::InMap;
    // Reused snippets: a valid baseName with the name N and a member whose player is #b.
    const std::string base = "<baseName><baseNameString>N</baseNameString></baseName>";
    const std::string member = "<member><topicRef xlink:href=\"#b\"/></member>";
    const Case cases[] = {
        {"topic without baseName", InMap("<topic id=\"a\"/>"), true, {},
         [](const XtmImport& im) {
             // A topic with no baseName is still accepted, and its id attribute is kept as a name
             // list and a value list.
             ASSERT_EQ(im.topics.size(), 1u);
             EXPECT_TRUE(im.topics[0].base_names.empty());
             EXPECT_EQ(im.topics[0].attr_names, Lines{"id"});
             EXPECT_EQ(im.topics[0].attr_values, Lines{"a"});
         }},
        {"baseName without baseNameString", InMap("<topic id=\"a\"><baseName/></topic>"), false,
         {"BaseName tag without BaseNameString tag", "Incorrect BaseName tag ==> Abort",
          "Incorrect Topic Tag"}},
        {"two baseNameStrings",
         InMap("<topic><baseName><baseNameString>A</baseNameString>"
               "<baseNameString>B</baseNameString></baseName></topic>"),
         false,
         {"Topic :A", "Topic :B", "BaseName tag without BaseNameString tag",
          "Incorrect BaseName tag ==> Abort", "Incorrect Topic Tag"}},
        {"two subjectIdentity",
         InMap("<topic><subjectIdentity><subjectIndicatorRef xlink:href=\"http://a\"/>"
               "</subjectIdentity><subjectIdentity><topicRef xlink:href=\"#b\"/>"
               "</subjectIdentity></topic>"),
         false, {"Too many SubjectIdentity tags ==> Abort", "Incorrect Topic Tag"},
         [](const XtmImport& im) {
             // Both subject identities are recorded before the second one makes the topic fail.
             EXPECT_EQ(im.topics.at(0).subject_identity_refs,
                       (Lines{Href("http://a"), Href("#b")}));
         }},
        {"empty instanceOf", InMap("<topic><instanceOf/>" + base + "</topic>"), true,
         {"Topic :N"},
         [](const XtmImport& im) { EXPECT_EQ(im.topics.at(0).instance_of_refs, Lines{""}); }},
        {"instanceOf with both references",
         InMap("<topic><instanceOf><topicRef xlink:href=\"#a\"/>"
               "<subjectIndicatorRef xlink:href=\"#b\"/></instanceOf></topic>"),
         false,
         {"SubjectIndicatorRef AND TopicRef tags simultaneously present",
          "Incorrect InstanceOf tag ==> Abort", "Incorrect Topic Tag"}},
        {"resourceRef and resourceData together",
         InMap("<topic><occurrence><resourceRef xlink:href=\"http://x/y\"/>"
               "<resourceData>data</resourceData></occurrence></topic>"),
         true, {},
         [](const XtmImport& im) {
             // A reference and data in one occurrence are both kept, each in its own field.
             const XtmOccurrenceRecord& o = im.topics.at(0).occurrences.at(0);
             EXPECT_EQ(o.resource_ref, Href("http://x/y"));
             EXPECT_EQ(o.resource_data, "data");
         }},
        {"occurrence with neither",
         InMap("<topic><occurrence><instanceOf/></occurrence></topic>"), false,
         {"Neither ResourceRef nor ResourceData tags", "Incorrect Occurrence tag ==> Abort",
          "Incorrect Topic Tag"}},
        {"second instanceOf in an occurrence",
         InMap("<topic><occurrence><instanceOf/><instanceOf/><resourceData>x</resourceData>"
               "</occurrence></topic>"),
         false,
         {"Too many InstanceOf tags", "Incorrect Occurrence tag ==> Abort",
          "Incorrect Topic Tag"}},
        {"association without member",
         InMap("<association><instanceOf><topicRef xlink:href=\"#t\"/></instanceOf>"
               "</association>"),
         false, {"Association :", "No Member tag", "Incorrect Association Tag"}},
        {"member with only a roleSpec",
         InMap("<association><member><roleSpec><topicRef xlink:href=\"#r\"/></roleSpec>"
               "</member></association>"),
         false,
         {"Association :", "No TopicRef, SubjectIndicatorRef or ResourceRef tags",
          "Incorrect Member tag ==> Abort", "Incorrect Association Tag"}},
        {"members logged, scope of every kind",
         InMap("<association><scope><topicRef xlink:href=\"#s\"/>"
               "<resourceRef xlink:href=\"urn:x:y\"/></scope>" + member +
               "<member><subjectIndicatorRef xlink:href=\"http://p\"/>"
               "<resourceRef xlink:href=\"#d\"/></member></association>"),
         true, {"Association :", "Member :b", "Member :" + Href("http://p")},
         [](const XtmImport& im) {
             // The chosen scope 7 comes first with a blank reference, then each scope reference in
             // order with id 0 until bound. A member may have several players, and a member
             // without roleSpec has an empty role.
             const XtmAssociationRecord& a = im.associations.at(0);
             EXPECT_EQ(a.scope_refs, (Lines{" ", Href("#s"), Href("urn:x:y")}));
             EXPECT_EQ(a.scope_ids, (std::vector<int64_t>{7, 0, 0}));
             ASSERT_EQ(a.members.size(), 2u);
             EXPECT_EQ(a.members[0].player_refs, Lines{Href("#b")});
             EXPECT_EQ(a.members[1].player_refs, (Lines{Href("http://p"), Href("#d")}));
             EXPECT_EQ(a.members[0].role_ref, "");
         }},
        {"empty scope", InMap("<association><scope/>" + member + "</association>"), false,
         {"Association :", "Incorrect Scope tag ==> Abort", "Incorrect Association Tag"}},
        {"variant without parameters",
         InMap("<topic><baseName><baseNameString>N</baseNameString><variant><variantName>"
               "<resourceData>v</resourceData></variantName></variant></baseName></topic>"),
         false,
         {"Topic :N", "Number of parameters <> 1", "Incorrect Variant tag ==> Abort",
          "Incorrect BaseName tag ==> Abort", "Incorrect Topic Tag"}},
        {"variant with empty parameters",
         InMap("<topic><baseName><baseNameString>N</baseNameString><variant><parameters/>"
               "</variant></baseName></topic>"),
         false,
         {"Topic :N", "Incorrect Paramaters tag", "Incorrect Parameters tag ==> Abort",
          "Incorrect Variant tag ==> Abort", "Incorrect BaseName tag ==> Abort",
          "Incorrect Topic Tag"}},
        {"variant without variantName, nested variant skipped",
         InMap("<topic><baseName><baseNameString>N</baseNameString><variant><parameters>"
               "<topicRef xlink:href=\"#p\"/></parameters><variant><bogus/></variant>"
               "</variant><variant><parameters><subjectIndicatorRef xlink:href=\"#q\"/>"
               "</parameters><variantName><resourceRef xlink:href=\"#r\"/></variantName>"
               "</variant></baseName></topic>"),
         true, {"Topic :N"},
         [](const XtmImport& im) {
             // A variant nested in a variant is skipped without failing, and a variant without
             // variantName keeps an empty resource. Both outer variants are recorded.
             const auto& variants = im.topics.at(0).base_names.at(0).variants;
             ASSERT_EQ(variants.size(), 2u);
             EXPECT_EQ(variants[0].param_refs, Lines{Href("#p")});
             EXPECT_EQ(variants[0].resource, "");
             EXPECT_EQ(variants[1].resource, Href("#r"));
         }},
        {"comments and processing instructions between children",
         InMap("<!-- a --><topic><!-- b --><?pi x?><baseName><!-- c -->"
               "<baseNameString>N<!-- d --></baseNameString></baseName><!-- e --></topic>"
               "<!-- f -->"),
         true, {"Topic :N"}},
        {"unknown child", InMap("<topic><occurrence>" + base + "</occurrence></topic>"), false,
         {"Incorrect Occurrence tag ==> Abort", "Incorrect Topic Tag"}},
        {"element inside a text element",
         InMap("<topic><baseName><baseNameString>a<b/></baseNameString></baseName></topic>"),
         false, {"Incorrect BaseName tag ==> Abort", "Incorrect Topic Tag"}},
        {"mergeMap at map level, named with its line",
         InMap("<topic/>\n\n<mergeMap xlink:href=\"other.xtm\"/>"), false,
         {"Incorrect TopicMap tag \"mergeMap\", line 3"}},
        {"topics at map level is no topic", InMap("<topics/>"), false,
         {"Incorrect TopicMap tag \"topics\", line 1"}},
        {"one Topic line per topic, chosen scopes first",
         InMap("<topic id=\"a\"><baseName><scope><topicRef xlink:href=\"#s\"/></scope>"
               "<baseNameString>First</baseNameString></baseName>"
               "<baseName><baseNameString>Second</baseNameString></baseName></topic>"),
         true, {"Topic :First"},
         [](const XtmImport& im) {
             // The chosen scope is put in front of every base name's scope, even a name with no
             // scope of its own. Only the first name of a topic is logged.
             const auto& names = im.topics.at(0).base_names;
             ASSERT_EQ(names.size(), 2u);
             EXPECT_EQ(names[0].scope_refs, (Lines{" ", Href("#s")}));
             EXPECT_EQ(names[0].scope_ids, (std::vector<int64_t>{7, 0}));
             EXPECT_EQ(names[1].scope_ids, (std::vector<int64_t>{7}));
         }},
        {"attributes across lines, single quotes, blanks around =",
         InMap("<topic\r\n   other = \"z\"\r\n\tid = 'a'\r\n>\r\n<instanceOf>\r\n<topicRef\r\n"
               "   xlink:href = '#b'\r\n/></instanceOf></topic>"),
         true, {},
         [](const XtmImport& im) {
             // Attributes are kept in document order. Quote style, line breaks and blanks around
             // the equals sign make no difference.
             EXPECT_EQ(im.topics.at(0).attr_names, (Lines{"other", "id"}));
             EXPECT_EQ(im.topics.at(0).attr_values, (Lines{"z", "a"}));
             EXPECT_EQ(im.topics.at(0).instance_of_refs, Lines{Href("#b")});
         }},
        {"entities and character references",
         InMap("<topic id=\"a&amp;b\"><instanceOf><topicRef xlink:href=\"#c&#38;d\"/>"
               "</instanceOf><baseName><baseNameString>A &amp; B &lt;&#x263A;&gt;"
               "</baseNameString></baseName></topic>"),
         true, {"Topic :A & B <\xE2\x98\xBA>"},
         [](const XtmImport& im) {
             // Entities and character references are decoded in attribute values and in
             // references. The hex reference in the name is logged as its UTF-8 bytes.
             EXPECT_EQ(im.topics.at(0).attr_values, Lines{"a&b"});
             EXPECT_EQ(im.topics.at(0).instance_of_refs, Lines{Href("#c&d")});
         }},
        {"CDATA in resourceData",
         InMap("<topic><occurrence><resourceData><![CDATA[<p>x & y</p>]]>"
               "</resourceData></occurrence></topic>"),
         true, {},
         [](const XtmImport& im) {
             // CDATA content is kept as written, markup and ampersand included.
             EXPECT_EQ(im.topics.at(0).occurrences.at(0).resource_data, "<p>x & y</p>");
         }},
        {"DOCTYPE with an internal entity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE topicMap [ <!ENTITY co \"Company\"> ]>\n" +
             testmaps::MapStart() + "<topic><baseName><baseNameString>&co;</baseNameString>"
             "</baseName></topic></topicMap>",
         true, {"Topic :Company"}},
        {"DOCTYPE with an external DTD",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE topicMap PUBLIC \"-//TopicMaps.Org//DTD XML "
         "Topic Map (XTM) 1.0//EN\" \"xtm1.dtd\">\n" + testmaps::MapStart() + "</topicMap>",
         true, {}},
        {"ISO-8859-1 with accented names",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + testmaps::MapStart() +
             "<topic id=\"caf\xE9\"><baseName><baseNameString>Caf\xE9 cr\xE8me"
             "</baseNameString></baseName></topic></topicMap>",
         true, {"Topic :Caf\xC3\xA9 cr\xC3\xA8me"},
         [](const XtmImport& im) { EXPECT_EQ(im.topics.at(0).attr_values, Lines{"caf\xC3\xA9"}); }},
        {"UTF-8 with Greek, Arabic and CJK",
         InMap("<topic><baseName><baseNameString>\xCE\x9B\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82 "
               "\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A \xE6\xBC\xA2\xE5\xAD\x97</baseNameString>"
               "</baseName></topic>"),
         true,
         {"Topic :\xCE\x9B\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82 \xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A "
          "\xE6\xBC\xA2\xE5\xAD\x97"}},
        {"UTF-16 with a byte-order mark",
         testmaps::Utf16Le("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-16\"?>" +
                           testmaps::MapStart() + "<topic><baseName><baseNameString>"
                           "\xCE\x91\xE6\xBC\xA2</baseNameString></baseName></topic></topicMap>"),
         true, {"Topic :\xCE\x91\xE6\xBC\xA2"}},
        {"xlink bound to another prefix, XTM elements with a prefix",
         "<x:topicMap xmlns:x=\"http://www.topicmaps.org/xtm/1.0/\" "
         "xmlns:xl=\"http://www.w3.org/1999/xlink\"><x:topic><x:instanceOf>"
         "<x:topicRef xl:href=\"#b\"/></x:instanceOf></x:topic></x:topicMap>",
         true, {},
         [](const XtmImport& im) {
             // Elements are matched by their local name, and the href is found by the XLink
             // namespace, not by the prefix xl.
             EXPECT_EQ(im.topics.at(0).instance_of_refs, Lines{Href("#b")});
         }},
        {"two maps one after the other",
         "<?xml version=\"1.0\"?>\r\n<topicMap id=\"m1\"><topic id=\"a\"/></topicMap>\r\n"
         "<topicMap\r\nid=\"m2\"><topic id=\"b\"/></topicMap>\r\n"
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><topicMap><topic id=\"c\xE9\"/>"
         "</topicMap>",
         true, {},
         [](const XtmImport& im) {
             // Three maps in a row are all read, and the third one's declared encoding applies to
             // it. The map id comes from the first map only.
             ASSERT_EQ(im.topics.size(), 3u);
             EXPECT_EQ(im.topics[2].attr_values, Lines{"c\xC3\xA9"});
             EXPECT_EQ(im.map_id, "m1");
         }},
        {"a second map without declaration is UTF-8 whatever the first declared",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<topicMap><topic id=\"c\xE9\"/>"
         "</topicMap>\n<topicMap><topic id=\"d\xC3\xA9\"/></topicMap>",
         true, {},
         [](const XtmImport& im) {
             // The first map's ISO-8859-1 declaration does not carry over: the second map's bytes
             // are taken as UTF-8 as they stand.
             ASSERT_EQ(im.topics.size(), 2u);
             EXPECT_EQ(im.topics[0].attr_values, Lines{"c\xC3\xA9"});
             EXPECT_EQ(im.topics[1].attr_values, Lines{"d\xC3\xA9"});
         }},
        {"two maps in one document",
         "<maps><topicMap><topic id=\"a\"/></topicMap><other/><topicMap><topic id=\"b\"/>"
         "</topicMap></maps>",
         true, {},
         [](const XtmImport& im) {
             // Topic maps nested under another root are both read, and the foreign sibling between
             // them does not abort the parse.
             ASSERT_EQ(im.topics.size(), 2u);
             EXPECT_TRUE(im.map_id.empty());
         }},
        {"a subject identity that names the map",
         "<topicMap id=\"m\" id2=\"x\"><topic><subjectIdentity>"
         "<subjectIndicatorRef xlink:href=\"#m\"/><subjectIndicatorRef xlink:href=\"#n\"/>"
         "<topicRef xlink:href=\"#m\"/></subjectIdentity></topic></topicMap>",
         true, {},
         [](const XtmImport& im) {
             // Map attribute names are kept in order. A subject indicator equal to the map's own
             // id is dropped, while a topicRef to the same id is kept, after the other indicator.
             EXPECT_EQ(im.map_attr_names, (Lines{"id", "id2"}));
             EXPECT_EQ(im.topics.at(0).subject_identity_refs, (Lines{Href("#n"), Href("#m")}));
         }},
        {"no topic map", "<?xml version=\"1.0\"?><topics/>", false, {"No TopicMap tag"}},
        {"unclosed tag", InMap("<topic>\n<baseName>\n</topic>"), false,
         {"Incorrect XML, line 3: mismatched tag"}},
        {"undefined entity", InMap("<topic id=\"&nbsp;\"/>"), false,
         {"Incorrect XML, line 1: undefined entity"}},
        {"stray NUL", InMap(std::string("<topic>\0</topic>", 16)), false,
         {"Incorrect XML, line 1: not well-formed (invalid token)"}},
        {"empty text", "", false, {"Incorrect XML, line 1: no element found"}},
        {"text after the map", InMap("") + "trailing words", false,
         {"Incorrect XML, line 1: junk after document element"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row gets the chosen scope 7, which is why the scope rows above expect 7 in their
        // first id slot.
        const Parsed parsed = Parse(c.text, {7});
        EXPECT_EQ(parsed.ok, c.ok);
        // The logs are compared whole, so an extra, missing or reordered line fails the row.
        EXPECT_EQ(parsed.log, c.log);
        if (c.check)
            c.check(parsed.import);
    }
}

TEST(XtmReaderTest, TheExportsIdsAreDecoded)
{
    // Each as the writer marks it, and ids of other forms left alone.
    const std::string text = testmaps::InMap(
        "<topic id=\"t5\"><baseName id=\"B5\"><baseNameString>AGI=</baseNameString></baseName>"
        "<occurrence id=\"N5\"><resourceData>bm90ZQ==</resourceData></occurrence>"
        "<occurrence id=\"d12-My_20Doc.txt_5C_5C_5C_5CINHERITABLE\"><resourceData>body"
        "</resourceData></occurrence>"
        "<occurrence id=\"D13-bin\"><resourceData>AAE=</resourceData></occurrence>"
        "<occurrence id=\"p5.0.1-Facts_5C_5Csize\"><resourceData>3</resourceData></occurrence>"
        "<occurrence id=\"P5.0.2-Facts_5C_5Craw\"><resourceData>AA==</resourceData></occurrence>"
        "<occurrence id=\"d12-bad_Z\"><resourceData>x</resourceData></occurrence>"
        "<occurrence id=\"D14-nobase64\"><resourceData>*</resourceData></occurrence>"
        "<occurrence id=\"doc.txt\"><resourceData>y</resourceData></occurrence>"
        "<occurrence><resourceRef xlink:href=\"#d12-My_20Doc.txt_5C_5C_5C_5CINHERITABLE\"/>"
        "</occurrence></topic>");
    // No chosen scopes here, so the occurrences' scope slots hold only what the text names.
    const Parsed parsed = Parse(text);
    ASSERT_TRUE(parsed.ok) << testing::PrintToString(parsed.log);
    const XtmTopicRecord& topic = Topic(parsed);
    // The B-prefixed base name id marks base64 content; the name decodes to a NUL followed by b.
    EXPECT_EQ(topic.base_names.at(0).name, std::string("\0b", 2));
    struct Expected {
        XtmMark mark;
        std::string name;
        std::string data;
    };
    // In order of the occurrences: a note, a text document whose name escapes are decoded (_20
    // gives a space), base64 and text documents, text and base64 properties. Then come three ids
    // the reader leaves unmarked, with data as written: a bad escape, invalid base64 and an id of
    // no known form.
    const Expected expected[] = {
        {XtmMark::Note, "", "note"},
        {XtmMark::Document, "My Doc.txt\\\\\\\\INHERITABLE", "body"},
        {XtmMark::Document, "bin", std::string("\0\1", 2)},
        {XtmMark::Property, "Facts\\\\size", "3"},
        {XtmMark::Property, "Facts\\\\raw", std::string("\0", 1)},
        {XtmMark::None, "", "x"},
        {XtmMark::None, "", "*"},
        {XtmMark::None, "", "y"},
    };
    // One more occurrence than the table: the trailing reference, which is not checked here.
    ASSERT_EQ(topic.occurrences.size(), std::size(expected) + 1);
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(topic.occurrences[i].mark, expected[i].mark);
        EXPECT_EQ(topic.occurrences[i].marked_name, expected[i].name);
        EXPECT_EQ(topic.occurrences[i].resource_data, expected[i].data);
    }
    // The id stays as written, so that a later reference to it binds.
    EXPECT_EQ(topic.occurrences[1].attr_values,
              Lines{"d12-My_20Doc.txt_5C_5C_5C_5CINHERITABLE"});
}

// Cut at every byte, a map either parses whole or aborts with a line of
// the log; nothing of a cut text is read past its end (the sanitizer tree
// checks that).
TEST(XtmReaderTest, EveryPrefixOfAMapAbortsOrParses)
{
    // The realistic map is over 4000 bytes, which gives thousands of cut points across every kind
    // of element.
    const std::string map = testmaps::RealisticMap();
    ASSERT_GT(map.size(), 4000u);
    // Only a prefix that reaches the end of the closing tag can succeed. Every shorter prefix must
    // fail, and every longer one, which only adds trailing bytes, must succeed.
    const size_t complete = map.rfind("</topicMap>") + std::string("</topicMap>").size();
    // A failed prefix must end its log with one of these: an XML error naming a line, or the line
    // saying no topic map was found.
    const Lines aborts = {"Incorrect XML, line ", "No TopicMap tag"};
    for (size_t length = 0; length <= map.size(); ++length) {
        // A copy of its own, so that a read past the cut is a read past
        // the allocation.
        const std::string prefix = map.substr(0, length);
        XtmImport import;
        import.log = CollectLog;
        g_Log.clear();
        const bool ok = ParseXtmText(import, prefix);
        // The assertion stops at the first bad length and prints it.
        ASSERT_EQ(ok, length >= complete) << length;
        if (!ok) {
            ASSERT_TRUE(g_Log.back().starts_with(aborts[0]) || g_Log.back() == aborts[1])
                << length << ": " << g_Log.back();
        }
    }
    const Parsed whole = Parse(map);
    // The whole map must read with all its topics and associations.
    EXPECT_EQ(whole.import.topics.size(), 12u);
    EXPECT_EQ(whole.import.associations.size(), 4u);
}

// XtmHrefKind returns 3 for a local "#id" and cuts it down to the bare id in place. It returns 2
// for other URIs and for file-relative references, which stay as they are. It returns 1 for a bare
// "#", non-href text, empty and blank, which also stay as they are.
TEST(XtmReaderTest, KindsOfReferences)
{
    struct {
        std::string text;
        int kind;
        std::string after;
    } cases[] = {
        {Href("#t1"), 3, "t1"},
        {Href("#"), 1, Href("#")},
        {Href("http://x/y#z"), 2, Href("http://x/y#z")},
        {Href("https://x"), 2, Href("https://x")},
        {Href("file:///tmp/a"), 2, Href("file:///tmp/a")},
        {Href("urn:isbn:1"), 2, Href("urn:isbn:1")},
        {Href("other.xtm#x"), 2, Href("other.xtm#x")},
        {"id=\"x", 1, "id=\"x"},
        {"", 1, ""},
        {" ", 1, " "},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A copy, because XtmHrefKind may change its argument.
        std::string text = c.text;
        EXPECT_EQ(XtmHrefKind(text), c.kind);
        EXPECT_EQ(text, c.after);
    }
}

// The dependency pass over one map: references counted, padded and
// indexed; binding fills every slot waiting for an id, once, and never
// takes a counter below 0.
TEST(XtmReaderTest, DependencyPassAndBinding)
{
    const std::string text = testmaps::InMap(
        // Three topics of a class defined after them.
        "<topic id=\"i1\"><instanceOf><topicRef xlink:href=\"#c\"/></instanceOf></topic>"
        "<topic id=\"i2\"><instanceOf><topicRef xlink:href=\"#c\"/></instanceOf>"
        "<instanceOf><topicRef xlink:href=\"#c\"/></instanceOf></topic>"
        "<topic id=\"i3\"><baseName><scope><topicRef xlink:href=\"#c\"/>"
        "<subjectIndicatorRef xlink:href=\"https://psi/x\"/></scope>"
        "<baseNameString>I3</baseNameString><variant><parameters>"
        "<topicRef xlink:href=\"#p\"/></parameters><variantName>"
        "<resourceRef xlink:href=\"#c\"/></variantName></variant></baseName>"
        "<occurrence><instanceOf><topicRef xlink:href=\"#c\"/></instanceOf>"
        "<scope><topicRef xlink:href=\"#c\"/><topicRef xlink:href=\"#missing\"/></scope>"
        "<resourceData>x</resourceData></occurrence>"
        "<occurrence><resourceRef xlink:href=\"#doc\"/></occurrence>"
        "<occurrence><resourceRef xlink:href=\"urn:x\"/></occurrence></topic>"
        "<topic id=\"c\"><instanceOf/><subjectIdentity>"
        "<subjectIndicatorRef xlink:href=\"http://psi/c\"/></subjectIdentity></topic>"
        "<topic/>"
        "<association><instanceOf><topicRef xlink:href=\"#c\"/></instanceOf>"
        "<member><roleSpec><topicRef xlink:href=\"#c\"/></roleSpec>"
        "<topicRef xlink:href=\"#i1\"/><resourceRef xlink:href=\"http://w\"/></member>"
        "<member><topicRef xlink:href=\"#c\"/></member></association>"
        "<association><member><subjectIndicatorRef xlink:href=\"file:///x\"/></member>"
        "</association>");
    // Chosen scope 9 fills the first slot of every scope, which sets the expected ids below.
    Parsed parsed = Parse(text, {9});
    ASSERT_TRUE(parsed.ok) << testing::PrintToString(parsed.log);
    XtmImport& im = parsed.import;
    // The dependency pass counts each local reference into its record's pending count, strips the
    // "#" and indexes which records wait for which id.
    ResolveXtmDependencies(im);

    struct Count {
        const char* what;
        int32_t pending;
        int32_t actual;
    };
    const Count counts[] = {
        {"i1", 1, im.topics[0].pending},
        {"i2", 2, im.topics[1].pending},
        // scope #c, parameter #p, resource #c, occurrence type and scopes
        // #c #missing, occurrence resource #doc
        {"i3", 7, im.topics[2].pending},
        {"i3 first occurrence", 3, im.topics[2].occurrences[0].pending},
        {"i3 document occurrence", 1, im.topics[2].occurrences[1].pending},
        {"i3 urn occurrence", 0, im.topics[2].occurrences[2].pending},
        {"c", 0, im.topics[3].pending},
        {"topic without id", 0, im.topics[4].pending},
        {"association", 4, im.associations[0].pending},
        {"association with a file address", 0, im.associations[1].pending},
    };
    for (const Count& c : counts)
        EXPECT_EQ(c.actual, c.pending) << c.what;
    // The local reference is stripped to c, the https one stays as written, and the chosen scope
    // keeps its blank placeholder.
    EXPECT_EQ(im.topics[2].base_names[0].scope_refs, (Lines{" ", "c", Href("https://psi/x")}));
    EXPECT_EQ(im.topics[2].base_names[0].scope_ids, (std::vector<int64_t>{9, 0, 0}));
    // A non-local subject indicator still gets its own zero slot.
    EXPECT_EQ(im.topics[3].subject_identity_ids, std::vector<int64_t>{0});
    // Player slots line up with the references, so the http player gets a slot that stays 0.
    EXPECT_EQ(im.associations[0].members[0].player_refs, (Lines{"i1", Href("http://w")}));
    EXPECT_EQ(im.associations[0].members[0].player_ids, (std::vector<int64_t>{0, 0}));
    // Each waiting record is listed once: i2 and i3 refer to c several times, yet appear once
    // each. Non-local references and empty ones are not indexed.
    ASSERT_NE(XtmRecordsWaitingFor(im, "c"), nullptr);
    EXPECT_EQ(XtmRecordsWaitingFor(im, "c")->topics, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(XtmRecordsWaitingFor(im, "c")->associations, std::vector<uint32_t>{0});
    EXPECT_EQ(XtmRecordsWaitingFor(im, "https://psi/x"), nullptr);
    EXPECT_EQ(XtmRecordsWaitingFor(im, ""), nullptr);

    // The class receives its id: every reference to it is bound, in all
    // three topics and the association; the topic without an id binds
    // nothing, not even the empty instanceOf.
    BindXtmTopicId(im, "", 55);
    EXPECT_EQ(im.topics[3].instance_of_ids, std::vector<int64_t>{0});
    // A record that has left its list is not looked for.
    im.topics.erase(im.topics.begin() + 4);
    // Every free slot holding c gets 100, and each bound slot lowers its record's count. i3 goes
    // from 7 to 3 after four slots: name scope, variant resource, occurrence type and occurrence
    // scope. The association goes from 4 to 1.
    BindXtmTopicId(im, "c", 100);
    EXPECT_EQ(im.topics[0].instance_of_ids, std::vector<int64_t>{100});
    EXPECT_EQ(im.topics[1].instance_of_ids, (std::vector<int64_t>{100, 100}));
    EXPECT_EQ(im.topics[0].pending, 0);
    EXPECT_EQ(im.topics[1].pending, 0);
    const XtmTopicRecord& i3 = im.topics[2];
    // The chosen scope 9 is left alone, and the https slot stays 0.
    EXPECT_EQ(i3.base_names[0].scope_ids, (std::vector<int64_t>{9, 100, 0}));
    EXPECT_EQ(i3.base_names[0].variants[0].resource_id, 100);
    EXPECT_EQ(i3.occurrences[0].instance_of_id, 100);
    EXPECT_EQ(i3.occurrences[0].scope_ids, (std::vector<int64_t>{9, 100, 0}));
    EXPECT_EQ(i3.occurrences[0].pending, 1);  // #missing
    EXPECT_EQ(i3.pending, 3);                 // #p, #missing, #doc
    const XtmAssociationRecord& a = im.associations[0];
    EXPECT_EQ(a.instance_of_id, 100);
    EXPECT_EQ(a.members[0].role_id, 100);
    EXPECT_EQ(a.members[1].player_ids, std::vector<int64_t>{100});
    EXPECT_EQ(a.pending, 1);  // #i1

    // A second topic of the same id overwrites nothing.
    BindXtmTopicId(im, "c", 200);
    EXPECT_EQ(a.instance_of_id, 100);
    EXPECT_EQ(i3.pending, 3);
    // A document's id is no topic's: the resource reference waits on.
    BindXtmTopicId(im, "doc", 300);
    EXPECT_EQ(i3.occurrences[1].resource_ref_id, 0);
    // Binding i1 fills only the player slot that held i1; the http slot stays 0 and the
    // association's count reaches 0.
    BindXtmTopicId(im, "i1", 1);
    EXPECT_EQ(a.members[0].player_ids, (std::vector<int64_t>{1, 0}));
    EXPECT_EQ(a.pending, 0);
}

TEST(XtmReaderTest, CountAndBindAsPrimitives)
{
    // Two local references to a, one http address, a blank and a local b; ids start with one slot
    // already filled.
    std::vector<std::string> refs = {Href("#a"), Href("http://a"), Href("#a"), " ", Href("#b")};
    std::vector<int64_t> ids = {5};
    int32_t pending = 0;
    // The call returns the number of references, 5. Pending rises by the three local ones, and
    // those lose their "#" in place. The id list is padded with zeros up to the reference count,
    // and the existing 5 is kept.
    EXPECT_EQ(CountXtmReferences(refs, ids, pending), 5u);
    EXPECT_EQ(pending, 3);
    EXPECT_EQ(refs, (Lines{"a", Href("http://a"), "a", " ", "b"}));
    EXPECT_EQ(ids, (std::vector<int64_t>{5, 0, 0, 0, 0}));
    // Slot 0 is taken already: only the free slot of "a" is bound.
    BindXtmReference(refs, ids, pending, "a", 8);
    EXPECT_EQ(ids, (std::vector<int64_t>{5, 0, 8, 0, 0}));
    // One slot bound, so the count drops from 3 to 2.
    EXPECT_EQ(pending, 2);
    int32_t zero = 0;
    // With its counter already at 0, a successful bind leaves it at 0.
    BindXtmReference(refs, ids, zero, "b", 9);
    EXPECT_EQ(zero, 0);
    std::vector<std::string> empty = {""};
    std::vector<int64_t> emptyIds = {0};
    // An empty reference is never bound, even by an empty id into a free slot.
    BindXtmReference(empty, emptyIds, pending, "", 9);
    EXPECT_EQ(emptyIds, std::vector<int64_t>{0});
}

}  // namespace
