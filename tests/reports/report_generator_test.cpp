// Report generation against the real plug-in: which topics each section
// reaches, what the field tokens give, that values and notes reach the
// loaded report intact, and that any map and template ends.
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/richtext/richtextxml.h>
#include <wx/xml/xml.h>

#include <sstream>

#include "main_window_fixture.h"
#include "reports/report_generator.h"
#include "reports/report_template.h"
#include "rich_map.h"
#include "shell/globals.h"
#include "shell/plugin_binding.h"
#include "shell/timestamp.h"

namespace testsupport {
namespace {

using Lines = std::vector<std::string>;

// Saves a buffer through the XML handler into memory, failing the test if saving fails, and
// returns the whole output, trailing newline included.
std::string SaveBuffer(wxRichTextBuffer& buffer)
{
    wxRichTextXMLHandler handler;
    wxMemoryOutputStream out;
    EXPECT_TRUE(handler.SaveFile(&buffer, out));
    std::string text(out.GetLength(), '\0');
    out.CopyTo(text.data(), text.size());
    return text;
}

// A part as the part editor holds it: one paragraph of text.
wxString Part(const std::string& text)
{
    // Empty text gives an empty string rather than a document with one empty paragraph, so a part
    // left blank in Sec stays unset.
    if (text.empty())
        return {};
    wxRichTextBuffer buffer;
    buffer.AddParagraph(wxString::FromUTF8(text));
    std::string document = SaveBuffer(buffer);
    // Drops the one trailing newline that SaveBuffer keeps.
    if (!document.empty() && document.back() == '\n')
        document.pop_back();
    return wxString::FromUTF8(document);
}

// Builds one section from its link type, role, topic filter and four parts. In the cases below, a
// child section with type, role and topic all 0 reaches every link of its topic.
ReportSectionNode Sec(int64_t type, int64_t role, int64_t topic, const std::string& topicHeader,
                      const std::string& sectionHeader = "", const std::string& sectionFooter = "",
                      const std::string& topicFooter = "")
{
    ReportSectionNode node;
    node.section.assoc_type_id = type;
    node.section.role_id = role;
    node.section.topic_id = topic;
    node.section.topic_header = Part(topicHeader);
    node.section.section_header = Part(sectionHeader);
    node.section.section_footer = Part(sectionFooter);
    node.section.topic_footer = Part(topicFooter);
    return node;
}

// An instance section: class-link type and instance role, with no topic filter and no section
// header or footer.
ReportSectionNode Instances(const std::string& topicHeader, const std::string& topicFooter = "")
{
    return Sec(NodeIdClassLinkType, NodeIdInstanceRole, 0, topicHeader, "", "", topicFooter);
}

// Takes the node by value and replaces its children, so a nested tree can be written as one
// expression.
ReportSectionNode With(ReportSectionNode node, std::vector<ReportSectionNode> children)
{
    node.children = std::move(children);
    return node;
}

// Splits on '\n'; getline leaves no empty last line when the text ends with a newline.
Lines Split(const std::string& text)
{
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class ReportGeneratorTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        // Logged in and an administrator, so every topic the tests make is readable unless a test
        // turns g_IsAdmin off.
        MainWindowTest::SetUp();
        LogIn(true);
        g_IsAdmin = true;
    }

    std::string Generate(const ReportSectionNode& root, int64_t start)
    {
        // Reads the start topic, runs a new generator over the written template, and frees the
        // record's link chain.
        TopicRecord record;
        std::string note;
        EXPECT_EQ(store::GetNode(start, &record, 1, &note, &g_RoleIds, &g_RoleNames,
                                 g_CurrentUserId, g_GroupsSql, g_IsAdmin, 0),
                  TopicRead);
        ReportGenerator generator;
        const wxString report = generator.GenerateReport(WriteReportTemplate(root), record, note, 0);
        FreeChain(record);
        // After a whole run, the generator's m_topicNames must hold exactly one entry.
        EXPECT_EQ(generator.m_topicNames.size(), 1u);
        return std::string(report.utf8_str());
    }

    // Loads the report as the report window does; fails the test when it
    // is not well-formed or does not load.
    void Load(const std::string& report, wxRichTextBuffer* buffer)
    {
        {
            wxMemoryInputStream in(report.data(), report.size());
            wxXmlDocument doc;
            EXPECT_TRUE(doc.Load(in)) << report;
        }
        wxMemoryInputStream in(report.data(), report.size());
        wxRichTextXMLHandler handler;
        EXPECT_TRUE(handler.LoadFile(buffer, in)) << report;
    }

    Lines Report(const ReportSectionNode& root, int64_t start)
    {
        // The loaded buffer's text puts one paragraph on each line, so a report reads as a list of
        // lines.
        wxRichTextBuffer buffer;
        Load(Generate(root, start), &buffer);
        return Split(std::string(buffer.GetText().utf8_str()));
    }

    // The names of the topic's links, in chain order, that pass keep.
    Lines ChainNames(int64_t topic, bool (*keep)(const TopicRecord&))
    {
        // Walks the record's singly linked chain from first_link, keeping the names that keep
        // accepts.
        TopicRecord record;
        std::string note;
        EXPECT_EQ(store::GetNode(topic, &record, 1, &note, &g_RoleIds, &g_RoleNames,
                                 g_CurrentUserId, g_GroupsSql, g_IsAdmin, 0),
                  TopicRead);
        Lines names;
        for (const TopicRecord* link = record.first_link; link; link = link->next_link)
            if (keep(*link))
                names.push_back(link->name);
        FreeChain(record);
        return names;
    }

    void SetNote(int64_t topic, const std::string& note)
    {
        // SaveNote returns 0 when the save fails; any other value passes.
        ASSERT_NE(store::SaveNote(1, 1, topic, {}, note.c_str(), "plain", false, MakeTimestamp), 0);
    }
};

Lines Concat(std::initializer_list<Lines> parts)
{
    Lines all;
    for (const Lines& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(ReportGeneratorTest, SectionsReachTheirTopics)
{
    // Root has three instances, one subclass, Sub, and a typed association where Root plays Lead
    // and Mate plays Helper: five links in all.
    const int64_t root = Map().Topic("Root");
    for (const char* name : {"I1", "I2", "I3"})
        Map().ClassLink(root, Map().Topic(name));
    const int64_t sub = Map().Topic("Sub");
    Map().ClassLink(root, sub, true);
    const int64_t type = Map().Topic("Works with");
    const int64_t roleA = Map().Topic("Lead");
    const int64_t roleB = Map().Topic("Helper");
    Map().Assoc(type, {{root, roleA}, {Map().Topic("Mate"), roleB}});

    // The expected lines are taken from the chain itself, so the cases do not depend on the order
    // the store returns links in.
    const Lines every = ChainNames(root, [](const TopicRecord&) { return true; });
    const Lines instances = ChainNames(root, [](const TopicRecord& link) {
        return link.assoc_type == NodeIdClassLinkType && link.role_id == NodeIdInstanceRole;
    });
    ASSERT_EQ(every.size(), 5u);
    ASSERT_EQ(instances.size(), 3u);

    // Wraps the children in a root that writes "top <name>" before them and "end" after.
    const auto rooted = [](std::vector<ReportSectionNode> children) {
        return With(Sec(0, 0, 0, "top [Topic Name]", "", "", "end"), std::move(children));
    };
    const int64_t none = 0;
    // Root alone writes section header, topic header, topic footer, section footer in that order.
    // A typed section picks the links whose other end plays the named role, so Helper reaches
    // Mate, while Lead, Root's own role, reaches nothing. Root is nobody's instance or subclass,
    // so the class role gives nothing. A section header and footer appear once, the header filled
    // from the first matched topic and the footer from Root.
    struct Case {
        const char* what;
        ReportSectionNode root;
        Lines expected;
    } cases[] = {
        {"root alone", Sec(0, 0, 0, "th [Topic Name]", "sh [Topic Name]", "sf", "tf"),
         {"sh Root", "th Root", "tf", "sf"}},
        {"every link", rooted({Sec(0, 0, 0, "[Topic Name]")}),
         Concat({{"top Root"}, every, {"end"}})},
        {"instances", rooted({Instances("[Topic Name]")}),
         Concat({{"top Root"}, instances, {"end"}})},
        {"the named subclass",
         rooted({Sec(NodeIdClassLinkType, NodeIdSubclassRole, sub, "[Topic Name]")}),
         {"top Root", "Sub", "end"}},
        {"a topic that is no subclass",
         rooted({Sec(NodeIdClassLinkType, NodeIdSubclassRole, none + 2, "[Topic Name]")}),
         {"top Root", "end"}},
        {"the class role", rooted({Sec(NodeIdClassLinkType, NodeIdClassRole, 0, "[Topic Name]")}),
         {"top Root", "end"}},
        {"a typed link", rooted({Sec(type, roleB, 0, "[Topic Name]")}), {"top Root", "Mate", "end"}},
        {"a typed link, other role", rooted({Sec(type, roleA, 0, "[Topic Name]")}),
         {"top Root", "end"}},
        {"header and footer once",
         rooted({Sec(NodeIdClassLinkType, NodeIdInstanceRole, 0, "[Topic Name]",
                     "H [Topic Name]", "F [Topic Name]")}),
         Concat({{"top Root", "H " + instances[0]}, instances, {"F Root", "end"}})},
        {"nothing matched, the next at its level",
         rooted({With(Sec(NodeIdClassLinkType, NodeIdClassRole, 0, "class"),
                      {Instances("deep")}),
                 Instances("[Topic Name]")}),
         Concat({{"top Root"}, instances, {"end"}})},
    };
    // A section that matches nothing writes nothing, not even its children, and the next section
    // at its level still runs.
    for (const Case& c : cases)
        EXPECT_EQ(Report(c.root, root), c.expected) << c.what;
}

TEST_F(ReportGeneratorTest, TokensFillFromTheLevels)
{
    // Root holds A as an instance and A holds B, giving three levels; B has two scopes.
    const int64_t root = Map().Topic("Root");
    const int64_t a = Map().Topic("A");
    const int64_t b = Map().Topic("B");
    Map().ClassLink(root, a);
    Map().ClassLink(a, b);
    Map().TopicScope(b, Map().Topic("Scope one"));
    Map().TopicScope(b, Map().Topic("Scope two"));
    std::string author;
    {
        TopicRecord record;
        std::string note;
        // B's owner name is read directly, so the author token can be checked without knowing how
        // owners are set.
        ASSERT_EQ(store::GetNode(b, &record, 1, &note, &g_RoleIds, &g_RoleNames, g_CurrentUserId,
                                 g_GroupsSql, g_IsAdmin, 0),
                  TopicRead);
        author = record.owner_name;
        FreeChain(record);
    }
    ASSERT_FALSE(author.empty());
    // At the root, numbering stays as typed while the author is filled.
    const ReportSectionNode tree = With(
        Sec(0, 0, 0, "root [Numbering (1, 2, 3)] [Topic Author]"),
        {With(Instances("[Topic Name]"),
              {Instances("[Topic Name (-1)]|[Topic Name (-2)]|[Topic Name (-3)]|[Topic Id (-1)]|"
                         "[Topic Id (-3)]|[Topic Author]|[Scope Name 3]|[Topic Id]|[Topic Id (-4)]")})});
    // On B's line, (-1) gives Root and (-2) gives A; the name at (-3), a third scope and level -4
    // stay as typed, while Topic Id (-3) and the plain Topic Id both give B's id.
    const std::string id = std::to_string(b);
    EXPECT_EQ(Report(tree, root),
              (Lines{"root [Numbering (1, 2, 3)] " + author, "A",
                     "Root|A|[Topic Name (-3)]|" + std::to_string(root) + "|" + id + "|" + author +
                         "|[Scope Name 3]|" + id + "|[Topic Id (-4)]"}));
}

TEST_F(ReportGeneratorTest, NumberingCountsBelowEachTopic)
{
    // X and Y are instances of Root, each holding two instances of its own.
    const int64_t root = Map().Topic("Root");
    for (const char* name : {"X", "Y"}) {
        const int64_t upper = Map().Topic(name);
        Map().ClassLink(root, upper);
        Map().ClassLink(upper, Map().Topic(std::string(name) + "1"));
        Map().ClassLink(upper, Map().Topic(std::string(name) + "2"));
    }
    // The two instance sections under one upper topic share a count: under X they give 1, 2 and
    // then 3, 4, and the count starts again under Y, making eleven lines with "top".
    const ReportSectionNode twoSections =
        With(Sec(0, 0, 0, "top"),
             {With(Instances("[Topic Name]"),
                   {Instances("[Numbering (1, 2, 3)]"), Instances("[Numbering (1, 2, 3)]")})});
    const Lines lines = Report(twoSections, root);
    ASSERT_EQ(lines.size(), 11u);
    // lines[1] and lines[6] are X and Y in whichever order the chain gives; only the numbers
    // beneath them are fixed.
    EXPECT_EQ(Lines(lines.begin() + 1, lines.begin() + 6), (Lines{lines[1], "1", "2", "3", "4"}));
    EXPECT_EQ(Lines(lines.begin() + 6, lines.end()), (Lines{lines[6], "1", "2", "3", "4"}));

    const ReportSectionNode headerAndFooter =
        With(Sec(0, 0, 0, "top"), {Instances("h[Numbering (1, 2, 3)]", "f[Numbering (1, 2, 3)]")});
    EXPECT_EQ(Report(headerAndFooter, root), (Lines{"top", "h1", "f2", "h3", "f4"}));

    // Within one part a style advances once: each of its tokens there gets
    // the same number, beside the other styles' own.
    const ReportSectionNode twiceInOnePart =
        With(Sec(0, 0, 0, "top"),
             {Instances("[Numbering (1, 2, 3)]-[Numbering (a, b, c)]-[Numbering (1, 2, 3)]-"
                        "[Numbering (a, b, c)]")});
    EXPECT_EQ(Report(twiceInOnePart, root), (Lines{"top", "1-a-1-a", "2-b-2-b"}));
}

TEST_F(ReportGeneratorTest, RomanAndLetterNumberingStopAtTheirEnds)
{
    const int64_t root = Map().Topic("Root");
    // Fifty-one instances: one more than the Roman styles reach and well past the alphabet.
    for (int i = 0; i < 51; ++i)
        Map().ClassLink(root, Map().Topic("T" + std::to_string(i)));
    const ReportSectionNode tree =
        With(Sec(0, 0, 0, "top"),
             {Instances("[Numbering (I, II, III)]|[Numbering (i, ii, iii)]|[Numbering (A, B, C)]|"
                        "[Numbering (a, b, c)]")});
    const Lines lines = Report(tree, root);
    // One "top" line plus one line per instance.
    ASSERT_EQ(lines.size(), 52u);
    EXPECT_EQ(lines[1], "I|i|A|a");
    // The letter styles end at Z, the 26th; from the 27th on their tokens stay as typed, while
    // Roman goes on to L, the 50th, and the 51st line leaves all four as typed.
    EXPECT_EQ(lines[26], "XXVI|xxvi|Z|z");
    EXPECT_EQ(lines[27], "XXVII|xxvii|[Numbering (A, B, C)]|[Numbering (a, b, c)]");
    EXPECT_EQ(lines[50], "L|l|[Numbering (A, B, C)]|[Numbering (a, b, c)]");
    EXPECT_EQ(lines[51],
              "[Numbering (I, II, III)]|[Numbering (i, ii, iii)]|[Numbering (A, B, C)]|"
              "[Numbering (a, b, c)]");
}

TEST_F(ReportGeneratorTest, PropertiesOwnInheritedOrMissing)
{
    const int64_t cls = Map().Topic("Class");
    const int64_t topic = Map().Topic("Topic");
    Map().ClassLink(cls, topic);
    // Topic owns q and self; p is set on the class and, as the expected line shows, reaches Topic
    // as inherited.
    Map().Property(cls, "C", "p", "inherited", true);
    Map().Property(topic, "C", "q", "own");
    Map().Property(topic, "C", "self", "[Property Cat: C /Prop: self]");
    // Left to right: the own value, the inherited value, N/A for a missing property each time it
    // appears, a value that looks like a token written as it is without a second expansion, and a
    // token with no closing bracket left as typed.
    const ReportSectionNode tree = Sec(
        0, 0, 0,
        "[Property Cat: C /Prop: q]|[Property Cat: C /Prop: p]|[Property Cat: C /Prop: zz]|"
        "[Property Cat: C /Prop: zz]|[Property Cat: C /Prop: self]|[Property Cat: C /Prop: q");
    EXPECT_EQ(Report(tree, topic),
              (Lines{"own|inherited|N/A|N/A|[Property Cat: C /Prop: self]|[Property Cat: C /Prop: q"}));
}

TEST_F(ReportGeneratorTest, ValuesReachTheReportAsTyped)
{
    // Quotes, XML specials, an apostrophe, a tab and non-ASCII characters, one of them outside the
    // Basic Multilingual Plane, must pass through the XML unchanged.
    const std::string odd = "\"<a&b> it's\tx é 中 😀\"";
    const int64_t topic = Map().Topic(odd);
    Map().TopicScope(topic, Map().Topic(odd));
    Map().Property(topic, "C", "v", odd);
    // A topic named like a token is written as its name, not expanded again; with no scope and no
    // property, the other tokens give "[Scope Name 1]" as typed and N/A.
    const int64_t typed = Map().Topic("[Topic Id]");
    const ReportSectionNode tree =
        Sec(0, 0, 0, "[Topic Name]|[Scope Name 1]|[Property Cat: C /Prop: v]");
    EXPECT_EQ(Report(tree, topic), (Lines{odd + "|" + odd + "|" + odd}));
    EXPECT_EQ(Report(tree, typed), (Lines{"[Topic Id]|[Scope Name 1]|N/A"}));
}

TEST_F(ReportGeneratorTest, NotesGoInAtTheirToken)
{
    // Saving the note's image needs image handlers; they are installed only when PNG is not yet
    // known.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxInitAllImageHandlers();
    wxRichTextBuffer note;
    note.AddParagraph("Plain start");
    note.AddParagraph("Bold words");
    wxRichTextAttr bold;
    bold.SetFontWeight(wxFONTWEIGHT_BOLD);
    // wxRichTextRange ends are inclusive, so start + 9 covers all ten characters of "Bold words",
    // and start + 3 below covers "Item".
    const long boldStart = note.GetText().Find("Bold words");
    note.SetStyle(wxRichTextRange(boldStart, boldStart + 9), bold);
    note.AddParagraph("Item");
    wxRichTextAttr bullet;
    bullet.SetBulletStyle(wxTEXT_ATTR_BULLET_STYLE_STANDARD);
    bullet.SetLeftIndent(60, 60);
    const long itemStart = note.GetText().Find("Item");
    note.SetStyle(wxRichTextRange(itemStart, itemStart + 3), bullet, wxRICHTEXT_SETSTYLE_PARAGRAPHS_ONLY);
    note.AddImage(wxImage(4, 4));

    const int64_t rich = Map().Topic("Rich");
    SetNote(rich, SaveBuffer(note));
    const int64_t plain = Map().Topic("Plain");
    SetNote(plain, "just <text> & more");
    const int64_t bare = Map().Topic("Bare");
    const ReportSectionNode tree = Sec(0, 0, 0, "Before [Topic Notes] after");

    wxRichTextBuffer report;
    Load(Generate(tree, rich), &report);
    const std::string text(report.GetText().utf8_str());
    // rfind at position 0 tests for a prefix: the header's "Before " ends its paragraph, and the
    // note's paragraphs follow, each on its own line.
    EXPECT_EQ(text.rfind("Before \nPlain start\nBold words\nItem\n", 0), 0u) << text;
    // The note's paragraphs go in, never its declaration or start tag.
    EXPECT_EQ(text.find("xml"), std::string::npos) << text;
    EXPECT_EQ(text.find("richtext"), std::string::npos) << text;
    // The text after the token goes into a paragraph of its own, hence the newline before "
    // after".
    EXPECT_EQ(text.substr(text.size() - 7), "\n after") << text;
    const long boldAt = report.GetText().Find("Bold words");
    wxRichTextAttr style;
    ASSERT_TRUE(report.GetStyle(boldAt + 2, style));
    EXPECT_EQ(style.GetFontWeight(), wxFONTWEIGHT_BOLD);
    // Position 0, in "Before ", keeps its normal weight, so the note's bold does not spill onto
    // the header.
    ASSERT_TRUE(report.GetStyle(0, style));
    EXPECT_NE(style.GetFontWeight(), wxFONTWEIGHT_BOLD);
    int images = 0, bullets = 0;
    // Every top-level child must be a paragraph; the loop counts standard bullets among them and
    // images among their children, expecting one of each from the note.
    for (wxRichTextObjectList::compatibility_iterator node = report.GetChildren().GetFirst(); node;
         node = node->GetNext()) {
        ASSERT_TRUE(node->GetData()->IsKindOf(wxCLASSINFO(wxRichTextParagraph)));
        auto* paragraph = static_cast<wxRichTextParagraph*>(node->GetData());
        bullets += paragraph->GetAttributes().HasBulletStyle() &&
                   paragraph->GetAttributes().GetBulletStyle() == wxTEXT_ATTR_BULLET_STYLE_STANDARD;
        for (auto child = paragraph->GetChildren().GetFirst(); child; child = child->GetNext())
            images += child->GetData()->IsKindOf(wxCLASSINFO(wxRichTextImage));
    }
    EXPECT_EQ(images, 1);
    EXPECT_EQ(bullets, 1);

    // A plain-text note goes in inline, its angle brackets and ampersand kept as text.
    EXPECT_EQ(Report(tree, plain), (Lines{"Before just <text> & more after"}));
    // A topic with no note still writes the text on both sides of the token, on one line.
    EXPECT_EQ(Report(tree, bare), (Lines{"Before   after"}));
}

// A part written by hand, so that the document holds only what the test
// gives: paragraphs of runs, a run starting with '*' in bold.
wxString HandPart(const std::vector<std::vector<std::string>>& paragraphs)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<richtext version=\"1.0.0.0\" xmlns=\"http://www.wxwidgets.org\">\n"
                       "  <paragraphlayout>\n";
    // Each run is written in quotes, as the handler writes text; a run starting with '*' loses
    // that mark and gets weight 700.
    for (const auto& runs : paragraphs) {
        text += "    <paragraph>\n";
        for (const std::string& run : runs)
            text += run[0] == '*' ? "      <text fontweight=\"700\">\"" + run.substr(1) + "\"</text>\n"
                                  : "      <text>\"" + run + "\"</text>\n";
        text += "    </paragraph>\n";
    }
    text += "  </paragraphlayout>\n</richtext>";
    return wxString::FromUTF8(text);
}

// Every kind of piece a report is made of, nested three levels: the
// document comes out in the same order, to the byte.
TEST_F(ReportGeneratorTest, TheDocumentKeepsItsOrder)
{
    // Three ships whose sizes are "A", "B" and "C", the name from its sixth character on; only
    // Ship B has crew; Ship A's note is rich text with a bold run, Ship C's is plain, and Ship B
    // has none.
    const int64_t fleet = Map().Topic("Fleet");
    std::vector<int64_t> ships;
    for (const char* name : {"Ship A", "Ship B", "Ship C"}) {
        ships.push_back(Map().Topic(name));
        Map().ClassLink(fleet, ships.back());
        Map().Property(ships.back(), "Facts", "size", std::string(name).substr(5));
    }
    Map().ClassLink(ships[1], Map().Topic("Crew 1"));
    Map().ClassLink(ships[1], Map().Topic("Crew 2"));
    SetNote(ships[0], "<richtext><paragraphlayout><paragraph><text>First</text></paragraph>"
                      "<paragraph><text>Second </text><text fontweight=\"700\">bold</text>"
                      "</paragraph></paragraphlayout></richtext>");
    SetNote(ships[2], "plain and simple");

    ReportSectionNode root;
    root.section.section_header = HandPart({{"Fleet report"}});
    root.section.topic_header = HandPart({{"[Topic Name]:"}});
    root.section.topic_footer = HandPart({{"end of [Topic Name]"}});
    root.section.section_footer = HandPart({{"That was all"}});
    ReportSectionNode ship;
    ship.section.assoc_type_id = NodeIdClassLinkType;
    ship.section.role_id = NodeIdInstanceRole;
    ship.section.section_header = HandPart({{"Ships"}});
    // The ship header has two paragraphs: a numbered line with the name in bold, and a note line
    // whose bold run carries the size.
    ship.section.topic_header =
        HandPart({{"[Numbering (1, 2, 3)]. ", "*[Topic Name]"},
                  {"Note: [Topic Notes] and", "* size [Property Cat: Facts /Prop: size]"}});
    ship.section.topic_footer = HandPart({{"/[Topic Name]"}});
    ship.section.section_footer = HandPart({{"Ships done under [Topic Name]"}});
    // The crew section copies the ship section and changes its parts; its empty topic footer and
    // section footer write nothing.
    ReportSectionNode crew = ship;
    crew.section.section_header = HandPart({{"Crew"}});
    crew.section.topic_header = HandPart({{"[Numbering (a, b, c)] [Topic Name (-1)]/[Topic Name]"}});
    crew.section.topic_footer.clear();
    crew.section.section_footer.clear();
    ship.children.push_back(crew);
    root.children.push_back(ship);

    // Every piece in its place, to the byte.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<richtext version=\"1.0.0.0\" xmlns=\"http://www.wxwidgets.org\">"
        "<paragraphlayout><paragraph><text>\"Fleet report\"</text></paragraph></paragraphlayout>"
        "<paragraphlayout><paragraph><text>\"Fleet:\"</text></paragraph></paragraphlayout>"
        "<paragraphlayout><paragraph><text>\"Ships\"</text></paragraph></paragraphlayout>"
        "<paragraphlayout><paragraph><text>\"1. \"</text><text fontweight=\"700\">\"Ship A\"</text></paragraph><paragraph><text>\"Note: \"</text></paragraph><paragraph><text>First</text></paragraph><paragraph><text>Second </text><text fontweight=\"700\">bold</text></paragraph><paragraph><text>\" and\"</text><text fontweight=\"700\">\" size A\"</text></paragraph></paragraphlayout>"
        "<paragraphlayout><paragraph><text>\"/Ship A\"</text></paragraph></paragraphlayout>"
        "<paragraphlayout><paragraph><text>\"2. \"</text><text fontweight=\"700\">\"Ship B\"</text></paragraph><paragraph><text>\"Note:   and\"</text><text fontweight=\"700\">\" size B\"</text></paragraph></paragraphlayout>"
        "<paragraphlayout><paragraph><text>\"Crew\"</text></paragraph></paragraphlayout>"
        "<paragraphlayout><paragraph><text>\"a Fleet/Crew 1\"</text></paragraph></paragraphlayout>"
        "<paragraphlayout><paragraph><text>\"b Fleet/Crew 2\"</text></paragraph></paragraphlayout>"
        "<paragraphlayout><paragraph><text>\"/Ship B\"</text></paragraph></paragraphlayout>"
        "<paragraphlayout><paragraph><text>\"3. \"</text><text fontweight=\"700\">\"Ship C\"</text></paragraph><paragraph><text>\"Note: plain and simple and\"</text><text fontweight=\"700\">\" size C\"</text></paragraph></paragraphlayout>"
        "<paragraphlayout><paragraph><text>\"/Ship C\"</text></paragraph></paragraphlayout>"
        "<paragraphlayout><paragraph><text>\"Ships done under Fleet\"</text></paragraph></paragraphlayout>"
        "<paragraphlayout><paragraph><text>\"end of Fleet\"</text></paragraph></paragraphlayout>"
        "<paragraphlayout><paragraph><text>\"That was all\"</text></paragraph></paragraphlayout></richtext>\n";
    // Each part becomes its own paragraph layout in walk order: root section header, root topic
    // header, the ships' section header, then for each ship its header, any crew section and its
    // footer, then the ships' section footer filled from Fleet, and the root footers. A rich note
    // splits its header paragraph around the note's own paragraphs, a plain note stays inline, and
    // a missing one leaves "Note:   and".
    EXPECT_EQ(Generate(root, fleet), expected);
}

TEST_F(ReportGeneratorTest, AnyMapAndTemplateEnds)
{
    // Two classes that are instances of each other, under instance sections
    // nested ten deep: each is written once more on its way, never walked again.
    const int64_t a = Map().Topic("A");
    const int64_t b = Map().Topic("B");
    Map().ClassLink(a, b);
    Map().ClassLink(b, a);
    ReportSectionNode nested = Instances("[Topic Name]");
    // Ten instance sections in all: the one built first and nine wrapped around it.
    for (int i = 0; i < 9; ++i)
        nested = With(Instances("[Topic Name]"), {nested});
    // A writes itself, then B as its instance, then A again as B's instance, where the walk stops
    // instead of following A to B again.
    EXPECT_EQ(Report(With(Sec(0, 0, 0, "[Topic Name]"), {nested}), a), (Lines{"A", "B", "A"}));

    // A chain of forty topics under a template nested forty deep stops at
    // the depth limit.
    std::vector<int64_t> chain{Map().Topic("T0")};
    // T0 to T40, each an instance of the one before: forty links deep.
    for (int i = 1; i <= 40; ++i) {
        chain.push_back(Map().Topic("T" + std::to_string(i)));
        Map().ClassLink(chain[i - 1], chain[i]);
    }
    ReportSectionNode deep = Instances("[Topic Name]");
    // Forty instance sections under the root section, enough to reach T40 if nothing stopped the
    // walk.
    for (int i = 0; i < 39; ++i)
        deep = With(Instances("[Topic Name]"), {deep});
    const Lines lines = Report(With(Sec(0, 0, 0, "[Topic Name]"), {deep}), chain[0]);
    // One line per level, from T0 down to the depth limit, so the last name is "T" followed by
    // kMaxDepth.
    ASSERT_EQ(lines.size(), static_cast<size_t>(ReportGenerator::kMaxDepth) + 1);
    EXPECT_EQ(lines.back(), "T" + std::to_string(ReportGenerator::kMaxDepth));
}

TEST_F(ReportGeneratorTest, UnreadableTopicsAreLeftOut)
{
    const int64_t root = Map().Topic("Root");
    Map().ClassLink(root, Map().Topic("Seen"));
    Map().ClassLink(root, Map().Topic("Hidden", "---", 99, 99));
    g_IsAdmin = false;
    // With g_IsAdmin off, Hidden, made with extra arguments, is left out while Seen is written.
    EXPECT_EQ(Report(With(Sec(0, 0, 0, "top"), {Instances("[Topic Name]")}), root),
              (Lines{"top", "Seen"}));
}

TEST_F(ReportGeneratorTest, AFailedReadEndsTheGeneration)
{
    const int64_t root = Map().Topic("Root");
    Map().ClassLink(root, Map().Topic("Seen"));
    TopicRecord record;
    std::string note;
    // Root is read before the table goes, so the failure comes inside the generation, when it
    // reads Seen.
    ASSERT_EQ(store::GetNode(root, &record, 1, &note, &g_RoleIds, &g_RoleNames, g_CurrentUserId,
                             g_GroupsSql, g_IsAdmin, 0),
              TopicRead);
    Exec("RENAME TABLE properties TO put_aside");
    ReportGenerator generator;
    const wxString report = generator.GenerateReport(
        WriteReportTemplate(With(Sec(0, 0, 0, "top"), {Instances("[Topic Name]")})), record, note,
        0);
    // The table is restored before the record is freed and before the checks.
    Exec("RENAME TABLE put_aside TO properties");
    FreeChain(record);
    EXPECT_TRUE(generator.ReadFailed());
    // A failed read yields an empty report, not a partial one.
    EXPECT_EQ(report, "");
    // The next generation starts afresh.
    EXPECT_EQ(Report(With(Sec(0, 0, 0, "top"), {Instances("[Topic Name]")}), root),
              (Lines{"top", "Seen"}));
}

}  // namespace
}  // namespace testsupport

namespace testsupport {
namespace {

// A report that reaches many topics reads them from the map read whole:
// the same document in a few statements, under the same rights and scope.
TEST_F(ReportGeneratorTest, AReportOverManyTopicsReadsTheMapWholeAndWritesTheSame)
{
    // The rich map's hub and secret topics join 45 plain instances, each with a size property and
    // a rich note, so the walk reaches many topics.
    const RichMap rich = BuildRichMap(Map());
    const int64_t many = Map().Topic("Many");
    Map().ClassLink(many, rich.hub);
    Map().ClassLink(many, rich.secret);
    for (int i = 0; i < 45; ++i) {
        const int64_t topic = Map().Topic("Instance " + std::to_string(i));
        Map().ClassLink(many, topic);
        Map().Property(topic, "Facts", "size", std::to_string(i));
        SetNote(topic, "<richtext><paragraphlayout><paragraph><text>Note " + std::to_string(i) +
                           "</text></paragraph></paragraphlayout></richtext>");
    }
    // The instance header uses every token kind; below it, each instance has a section for its
    // default associations and one for its classes, which also reads an inherited property.
    const ReportSectionNode tree = With(
        Sec(0, 0, 0, "Report on [Topic Name]"),
        {With(Instances("[Numbering (1, 2, 3)]. [Topic Name] [Topic Id] [Topic Author] "
                        "[Last Modification Date] [Access Rights] [Scope Name 1] [Scope Name 2] "
                        "[Topic Notes] [Property Cat: Facts /Prop: size] "
                        "[Property Cat: Inherited /Prop: colour]"),
              {Sec(NodeIdDefaultAssocType, NodeIdDefaultRole, 0, "related [Topic Name]"),
               Sec(NodeIdClassLinkType, NodeIdClassRole, 0,
                   "class [Topic Name] [Property Cat: Inherited /Prop: colour]")})});
    const std::string text = WriteReportTemplate(tree);

    // Generates once under scope and stores in statements how many statements the server counted
    // meanwhile.
    auto generate = [&](int64_t scope, int64_t* statements) {
        TopicRecord record;
        std::string note;
        EXPECT_EQ(store::GetNode(many, &record, 1, &note, &g_RoleIds, &g_RoleNames,
                                 g_CurrentUserId, g_GroupsSql, g_IsAdmin, scope),
                  TopicRead);
        const auto questions = [this] {
            return std::stoll(Select("show global status like 'Questions'").at(0).at(1));
        };
        // The server's global statement count is read before and after; the one subtracted
        // discounts a counting query of its own.
        const int64_t before = questions();
        ReportGenerator generator;
        const wxString report = generator.GenerateReport(text, record, note, scope);
        *statements = questions() - before - 1;
        FreeChain(record);
        EXPECT_FALSE(generator.ReadFailed());
        return std::string(report.utf8_str());
    };
    for (const bool admin : {false, true})
        for (const int64_t scope : {int64_t{0}, rich.spring}) {
            SCOPED_TRACE(std::string(admin ? "administrator" : "user") + ", scope " +
                         std::to_string(scope));
            g_IsAdmin = admin;
            // With ReadWholeMap null, the topic-by-topic run gives the expected document; the hook
            // is then restored, and the whole-map run must match it byte for byte.
            ReadWholeMapFn* whole = store::ReadWholeMap;
            store::ReadWholeMap = nullptr;
            int64_t perTopic = 0, wholeMap = 0;
            const std::string expected = generate(scope, &perTopic);
            store::ReadWholeMap = whole;
            const std::string got = generate(scope, &wholeMap);
            EXPECT_EQ(got, expected);
            // The last instance is present, and the secret topic's text appears only for the
            // administrator.
            EXPECT_NE(got.find("Instance 44"), std::string::npos);
            EXPECT_EQ(got.find("Secret") != std::string::npos, admin);
            // The topic-by-topic run needs over 400 statements here, the whole-map run fewer than
            // 40.
            EXPECT_GT(perTopic, 400);
            EXPECT_LT(wholeMap, 40);
        }
}

}  // namespace
}  // namespace testsupport
