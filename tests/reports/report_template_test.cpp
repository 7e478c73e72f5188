// The template text: what the writer puts down reads back the same in both
// forms, the reader's cursor lands where its callers expect, and text the
// reader cannot follow ends the reading without touching outside it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "reports/report_template.h"

namespace {

// A part as the toolkit's XML handler writes it, without its last line break.
std::string PartDocument(const std::string& text)
{
    // The text goes between quotes inside the text element, so PartDocument("abc") holds "\"abc\""
    // on its fifth line. The XML declaration and the richtext opening tag come first, each on its
    // own line.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<richtext version=\"1.0.0.0\" xmlns=\"http://www.wxwidgets.org\">\n"
           "  <paragraphlayout textcolor=\"#000000\">\n"
           "    <paragraph>\n"
           "      <text>\"" + text + "\"</text>\n"
           "    </paragraph>\n"
           "  </paragraphlayout>\n"
           "</richtext>";
}

// Returns what lies between the second line break and the last "\n</richtext>". For PartDocument's
// output that is the four lines from "  <paragraphlayout" to "  </paragraphlayout>", without the
// declaration, the richtext opening line or the closing tag.
std::string ContentLines(const std::string& document)
{
    const size_t first = document.find('\n');
    const size_t second = document.find('\n', first + 1);
    const size_t end = document.rfind("\n</richtext>");
    // end - second - 1 is the length from the first character after the second line break up to,
    // but not including, the break before </richtext>.
    return document.substr(second + 1, end - second - 1);
}

// Only the three ids are set here; the four parts keep whatever a default ReportSection holds.
ReportSection Section(int64_t topic, int64_t role, int64_t type)
{
    ReportSection section;
    section.topic_id = topic;
    section.role_id = role;
    section.assoc_type_id = type;
    return section;
}

// A tree up to four deep whose parts are empty or hold "[Topic Name]", é
// and 中; ids 1 and the largest 64-bit value among them.
ReportSectionNode MakeTree(int depth, int64_t seed)
{
    const int64_t big = std::numeric_limits<int64_t>::max();
    ReportSectionNode node;
    // An odd seed gives the largest topic id and an even one gives 1. A seed that is a multiple of
    // 3 gives the largest role id. For example, seed 3 gives topic big, role big and type 3, and
    // seed 4 gives topic 1, role 1 and type 4.
    node.section = Section(seed % 2 ? big : 1, seed % 3 ? 1 : big, seed);
    const auto part = [&](int n) {
        // Part n is empty when (seed + n) % 3 == 0, so each node has one or two empty parts. Seed
        // 4 empties only part 2 (4+2=6), and seed 3 empties parts 0 and 3. The others carry the
        // seed-derived number seed*10+n.
        return (seed + n) % 3 == 0 ? wxString()
                                   : wxString::FromUTF8(PartDocument(
                                         "[Topic Name] é 中 " + std::to_string(seed * 10 + n)));
    };
    node.section.section_header = part(0);
    node.section.topic_header = part(1);
    node.section.topic_footer = part(2);
    node.section.section_footer = part(3);
    // A node gets (seed + depth) % 3 children, from 0 to 2. Seed 1 at depth 1 gets two children,
    // with seeds 4 and 5. Starting at depth 1, the depth < 4 check limits the tree to four levels.
    if (depth < 4)
        for (int i = 0; i < (seed + depth) % 3; ++i)
            node.children.push_back(MakeTree(depth + 1, seed * 3 + i + 1));
    return node;
}

// This is what the reader returns for a part in the generation form: its content lines only. An
// empty part stays empty instead of being cut.
wxString Generation(const wxString& part)
{
    return part.empty() ? part : wxString::FromUTF8(ContentLines(std::string(part.utf8_str())));
}

// The comparison is recursive. In the edit form each part must match exactly; in the generation
// form it must match the part's content lines. The where string grows a path such as "seed 4/1/0".
// Because the child-count check is an ASSERT, this call returns before indexing children of
// unequal lists.
void ExpectSameTree(const ReportSectionNode& read, const ReportSectionNode& written, bool editForm,
                    const std::string& where)
{
    const ReportSection& a = read.section;
    const ReportSection& b = written.section;
    EXPECT_EQ(a.topic_id, b.topic_id) << where;
    EXPECT_EQ(a.role_id, b.role_id) << where;
    EXPECT_EQ(a.assoc_type_id, b.assoc_type_id) << where;
    const auto expected = [&](const wxString& part) { return editForm ? part : Generation(part); };
    EXPECT_EQ(a.section_header, expected(b.section_header)) << where;
    EXPECT_EQ(a.topic_header, expected(b.topic_header)) << where;
    EXPECT_EQ(a.topic_footer, expected(b.topic_footer)) << where;
    EXPECT_EQ(a.section_footer, expected(b.section_footer)) << where;
    ASSERT_EQ(read.children.size(), written.children.size()) << where;
    for (size_t i = 0; i < read.children.size(); ++i)
        ExpectSameTree(read.children[i], written.children[i], editForm,
                       where + "/" + std::to_string(i));
}

TEST(ReportTemplateTest, TreesReadBackAsWrittenInBothForms)
{
    // Twelve seeds give trees of different shapes and mix ids of 1 with the largest 64-bit value,
    // so every id is read back at both extremes.
    for (int64_t seed = 1; seed <= 12; ++seed) {
        const ReportSectionNode tree = MakeTree(1, seed);
        const std::string text = WriteReportTemplate(tree);
        for (bool editForm : {true, false}) {
            const ReportSectionNode read = ReadReportTemplate(text, editForm);
            ExpectSameTree(read, tree, editForm, "seed " + std::to_string(seed));
        }
        // Written again from the edit form, the text is unchanged.
        EXPECT_EQ(WriteReportTemplate(ReadReportTemplate(text, true)), text) << seed;
    }
}

TEST(ReportTemplateTest, RootAloneIsItsSevenLinesAndEndsOnItsLastMarker)
{
    ReportSectionNode root;
    root.section = Section(5, 0, 0);
    const std::string text = WriteReportTemplate(root);
    // Each marker sits on its own line after a leading line break, and an empty part is a bare
    // marker with nothing after it.
    EXPECT_EQ(text,
              "\n[section_start]\n[topic_id]5\n[role_id]0\n[assoc_type_id]0\n[section_header]\n"
              "[topic_header]\n[topic_footer]\n[section_footer]\n[section_end]\n");
    // The buffer leaves out the first three characters, as the readers do, so it starts partway
    // through the opening marker, at "ection_start]".
    std::vector<char> working(text.begin() + 3, text.end());
    // ParseSection takes a char pointer into a NUL-terminated buffer, so the text is copied into
    // writable memory with a terminator.
    working.push_back('\0');
    char* cursor = working.data();
    ReportSection read = Section(0, 0, 0);
    // With no child, ParseSection returns false yet still fills in the section. The buffer then
    // starts with "[section_end]" followed by a terminator, and the cursor points at that start.
    EXPECT_FALSE(ParseSection(cursor, &read, &cursor, true));
    EXPECT_EQ(cursor, working.data());
    EXPECT_STREQ(cursor, "[section_end]");
    EXPECT_EQ(read.topic_id, 5);
}

TEST(ReportTemplateTest, CursorWalksThreeLevels)
{
    ReportSectionNode root;
    root.section = Section(1, 0, 0);
    root.children.emplace_back();
    root.children[0].section = Section(2, 15, 14);
    root.children[0].children.emplace_back();
    root.children[0].children[0].section = Section(3, 18, 14);
    const std::string text = WriteReportTemplate(root);
    std::vector<char> working(text.begin() + 3, text.end());
    working.push_back('\0');
    char* const base = working.data();
    // The copy is taken before any parsing, so positions are measured against the text as written
    // even if ParseSection changes the buffer.
    const std::string copy(base);
    const auto at = [&](const char* p) { return static_cast<size_t>(p - base); };

    char* cursor = base;
    ReportSection section = Section(0, 0, 0);
    ASSERT_TRUE(ParseSection(cursor, &section, &cursor, false));
    // The root stops at its child's "[section_start]", 15 characters long, with the cursor 14 past
    // its start, on the closing bracket. The root's own marker is cut by the three skipped
    // characters, so the first find lands on the child's.
    EXPECT_EQ(at(cursor), copy.find("[section_start]") + 14);
    ASSERT_TRUE(ParseSection(cursor, &section, &cursor, false));
    EXPECT_EQ(section.topic_id, 2);
    EXPECT_EQ(at(cursor), copy.find("[section_start]", copy.find("[section_start]") + 1) + 14);
    EXPECT_FALSE(ParseSection(cursor, &section, &cursor, false));
    EXPECT_EQ(section.topic_id, 3);
    EXPECT_EQ(section.role_id, 18);
    // With no child, the grandchild returns false and leaves the cursor on the closing bracket of
    // the first "[section_end]" (13 characters long, so 12 past its start).
    EXPECT_EQ(at(cursor), copy.find("[section_end]") + 12);
    std::string name;
    char* close = nullptr;
    // Two more "[section_end]" markers follow, the child's and then the root's. After the last one
    // no marker remains.
    ASSERT_TRUE(FindNextMarker(cursor, &name, &close));
    EXPECT_EQ(name, "[section_end]");
    ASSERT_TRUE(FindNextMarker(close, &name, &close));
    EXPECT_EQ(name, "[section_end]");
    EXPECT_FALSE(FindNextMarker(close, &name, &close));
}

TEST(ReportTemplateTest, ValuesAndPartsOfHandWrittenText)
{
    char text[] =
        "\n[section_start]\n[topic_id]15abc\n[role_id]\n[assoc_type_id] -7\n[unknown]\n"
        "[section_header]no document\n[topic_header]\n[section_end]\n";
    char* cursor = text + 3;
    ReportSection section = Section(9, 9, 9);
    section.section_header = "old";
    // "15abc" reads as 15, the number ending at the first non-digit. An empty value overwrites the
    // old 9 with 0. " -7" reads as -7. "[unknown]" is passed over. A header without an XML
    // document replaces "old" with an empty part.
    EXPECT_FALSE(ParseSection(cursor, &section, &cursor, true));
    EXPECT_EQ(section.topic_id, 15);
    EXPECT_EQ(section.role_id, 0);
    EXPECT_EQ(section.assoc_type_id, -7);
    EXPECT_EQ(section.section_header, "");
    EXPECT_EQ(section.topic_header, "");
}

TEST(ReportTemplateTest, StripNoteProlog)
{
    const std::string third(40, 'x');
    // The expected values show the text up to the second line break going, then the last 24
    // characters of what remains: 40 x's keep 16. With one line break nothing leaves the front,
    // and 30 y's keep 6. "short" and "" come back as they were.
    EXPECT_EQ(StripNoteProlog("one\ntwo\n" + third), std::string(16, 'x'));
    EXPECT_EQ(StripNoteProlog("short"), "short");
    EXPECT_EQ(StripNoteProlog(""), "");
    EXPECT_EQ(StripNoteProlog("a\n" + std::string(30, 'y')), "a\n" + std::string(6, 'y'));
}

// Reads a text held in a buffer of exactly its size, as the generator and
// the editor read, and counts the sections found.
size_t ReadExactly(const std::string& text)
{
    size_t count = 0;
    // Texts shorter than the three skipped characters are not read at all.
    if (text.size() < 3)
        return 0;
    // The buffer is sized to the text plus its terminator and nothing more, so any read past the
    // terminator leaves the allocation.
    auto* buffer = new char[text.size() - 3 + 1];
    std::memcpy(buffer, text.data() + 3, text.size() - 3);
    buffer[text.size() - 3] = '\0';
    char* cursor = buffer;
    // The guard bounds the loop at 1000 calls. The reading ends when ParseSection returns false
    // and the cursor has not moved or has become null.
    for (int guard = 0; cursor && guard < 1000; ++guard) {
        ReportSection section = Section(0, 0, 0);
        char* before = cursor;
        const bool more = ParseSection(cursor, &section, &cursor, false);
        // The count includes the final call that returned false.
        ++count;
        if (!more && (cursor == before || !cursor))
            break;
    }
    delete[] buffer;
    return count;
}

TEST(ReportTemplateTest, MalformedTextEndsTheReading)
{
    ReportSectionNode tree = MakeTree(1, 4);
    const std::string text = WriteReportTemplate(tree);
    // Every prefix of a written tree, from empty to whole, is read in both forms and by
    // ReadExactly. No results are checked here; the loop only has to finish without a crash.
    for (size_t length = 0; length <= text.size(); ++length) {
        const std::string prefix = text.substr(0, length);
        ReadReportTemplate(prefix, true);
        ReadReportTemplate(prefix, false);
        ReadExactly(prefix);
    }
    const std::string longName = "\n[" + std::string(120, 'n') + "]\n";
    // The odd texts are: a lone line break; an opened bracket; two characters, fewer than the
    // three skipped; a marker cut mid-name; a 120-character marker name; a part whose XML stops
    // before </richtext>; and a part whose closing tag comes on its first line.
    for (const std::string& odd :
         {std::string("\n"), std::string("\n["), std::string("ab"),
          std::string("\n[section_start]\n[topic_id"),
          "\n[section_start]\n[topic_id]4\n" + longName + "[role_id]3\n[section_end]\n",
          std::string("\n[section_start]\n[section_header]<?xml?>\n<richtext>\n  <p/>\n[section_end]\n"),
          std::string("\n[section_start]\n[topic_header]<a</richtext>\n[section_end]\n")}) {
        ReadReportTemplate(odd, false);
        ReadReportTemplate(odd, true);
        ReadExactly(odd);
    }
    // A marker name too long is skipped; the reading goes on after it.
    const ReportSectionNode read = ReadReportTemplate(
        "\n[section_start]\n[topic_id]4\n" + longName + "[role_id]3\n[section_end]\n", false);
    // Topic 4 and role 3 are both read, so the long marker between them did not end the section.
    EXPECT_EQ(read.section.topic_id, 4);
    EXPECT_EQ(read.section.role_id, 3);
    // A part without its closing tag is empty; one with too few lines for
    // the generation form too.
    const ReportSectionNode parts = ReadReportTemplate(
        "\n[section_start]\n[topic_header]<a</richtext>\n[section_header]<?xml?>\n<richtext>\n"
        "  <p/>\n[section_end]\n",
        false);
    EXPECT_EQ(parts.section.section_header, "");
    EXPECT_EQ(parts.section.topic_header, "");
}

}  // namespace
