#include "reports/report_template.h"

#include <cstring>
#include <string_view>

namespace {

constexpr size_t kMaxMarkerLength = 99;

struct Marker {
    char* open = nullptr;   // the "["
    char* close = nullptr;  // the "]"
    std::string_view name;  // empty when longer than a marker may be
};

// The next line break followed by "[" at or after from, up to the next "]".
// A "[" without a "]" after it ends the text for the reader.
bool FindMarker(char* from, Marker* marker)
{
    char* lineBreak = std::strstr(from, "\n[");
    if (!lineBreak)
        return false;
    char* open = lineBreak + 1;
    char* close = std::strchr(open, ']');
    if (!close)
        return false;
    marker->open = open;
    marker->close = close;
    const size_t length = static_cast<size_t>(close - open) + 1;
    marker->name = length <= kMaxMarkerLength ? std::string_view(open, length) : std::string_view();
    return true;
}

// Whether more than n characters remain from p on.
bool TextRemainsMoreThan(const char* p, size_t n)
{
    return strnlen(p, n + 1) > n;
}

// A signed decimal up to the line break: leading blanks, a sign, digits;
// no digits give 0, and a value beyond 64 bits stops at the limit.
int64_t ReadId(const char* p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    uint64_t value = 0;
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const uint64_t digit = static_cast<uint64_t>(*p - '0');
        if (value > (limit - digit) / 10) {
            value = limit;
            break;
        }
        value = value * 10 + digit;
    }
    return negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
}

// The part that a part marker names, or null.
wxString* PartOf(ReportSection* section, std::string_view name)
{
    if (name == "[section_header]")
        return &section->section_header;
    if (name == "[topic_header]")
        return &section->topic_header;
    if (name == "[topic_footer]")
        return &section->topic_footer;
    if (name == "[section_footer]")
        return &section->section_footer;
    return nullptr;
}

// Reads the section at at and its sub-sections; gives the "]" of the
// "[section_end]" that closes it, or null when the text ended first.
char* ReadSectionAt(char* at, ReportSectionNode* node, bool editForm)
{
    char* cursor = at;
    if (!ParseSection(at, &node->section, &cursor, editForm))
        return cursor == at ? nullptr : cursor;
    while (cursor) {
        node->children.emplace_back();
        char* end = ReadSectionAt(cursor, &node->children.back(), editForm);
        Marker marker;
        if (!end || !FindMarker(end, &marker))
            return nullptr;
        if (marker.name == "[section_end]")
            return marker.close;
        if (marker.name != "[section_start]")
            return nullptr;
        cursor = marker.close;
    }
    return nullptr;
}

}  // namespace

void WriteSectionFields(wxString* text, const ReportSection& section)
{
    const auto id = [](int64_t value) { return std::to_string(static_cast<uint64_t>(value)); };
    *text << "[topic_id]" << id(section.topic_id) << "\n";
    *text << "[role_id]" << id(section.role_id) << "\n";
    *text << "[assoc_type_id]" << id(section.assoc_type_id) << "\n";
    *text << "[section_header]" << section.section_header << "\n";
    *text << "[topic_header]" << section.topic_header << "\n";
    *text << "[topic_footer]" << section.topic_footer << "\n";
    *text << "[section_footer]" << section.section_footer << "\n";
}

std::string WriteReportTemplate(const ReportSectionNode& root)
{
    wxString text = "\n[section_start]\n";
    WriteSectionTree(
        &text, root, [](const ReportSectionNode& node) -> const ReportSection& { return node.section; },
        [](const ReportSectionNode& node) -> const std::vector<ReportSectionNode>& {
            return node.children;
        });
    text << "[section_end]\n";
    return std::string(text.utf8_str());
}

bool ParseSection(char* text, ReportSection* section, char** cursor, bool editForm)
{
    if (!text)
        return false;
    Marker marker;
    if (!FindMarker(text, &marker))
        return false;
    for (bool first = true;; first = false) {
        const std::string_view name = marker.name;
        if (name == "[topic_id]")
            section->topic_id = ReadId(marker.close + 1);
        else if (name == "[role_id]")
            section->role_id = ReadId(marker.close + 1);
        else if (name == "[assoc_type_id]")
            section->assoc_type_id = ReadId(marker.close + 1);
        else if (wxString* part = PartOf(section, name))
            ExtractPart(marker.close, part, editForm);
        else if (name == "[section_start]" && !first) {
            *cursor = marker.close;
            return true;
        } else if (name == "[section_end]") {
            if (TextRemainsMoreThan(marker.close, 10)) {
                *cursor = marker.close;
                return false;
            }
            // The text's last marker: from here on the text reads as that
            // marker alone. It lies at or after text, so the write fits.
            std::memcpy(text, "[section_end]", 14);
            return false;
        }
        if (!TextRemainsMoreThan(marker.close, 10))
            return false;
        if (!FindMarker(marker.close, &marker)) {
            *cursor = nullptr;
            return false;
        }
    }
}

void ExtractPart(const char* closingBracket, wxString* part, bool editForm)
{
    part->clear();
    const char* p = closingBracket + 1;
    if (*p != '<')
        return;
    const char* end = std::strstr(p, "</richtext>");
    if (!end)
        return;
    if (!editForm) {
        // Past the declaration and the start tag, to the first content line.
        const auto* first = static_cast<const char*>(std::memchr(p, '\n', end - p));
        if (!first || end - first < 3)
            return;
        const auto* second = static_cast<const char*>(std::memchr(first + 2, '\n', end - (first + 2)));
        if (!second)
            return;
        p = second + 1;
    }
    const char* last = end - 1;  // the line break before "</richtext>"
    if (last > p)
        *part = wxString::FromUTF8(p, static_cast<size_t>(last - p));
    if (editForm)
        *part << "\n</richtext>";
}

std::string StripNoteProlog(std::string note)
{
    const size_t first = note.find('\n');
    if (first != std::string::npos) {
        const size_t second = note.find('\n', first + 1);
        if (second != std::string::npos)
            note.erase(0, second + 1);
    }
    if (note.size() < 24)
        return note;
    note.resize(note.size() - 24);
    return note;
}

bool FindNextMarker(char* from, std::string* name, char** close)
{
    Marker marker;
    if (!from || !FindMarker(from, &marker))
        return false;
    *name = std::string(marker.name);
    *close = marker.close;
    return true;
}

char* SkipSubSections(char* cursor)
{
    // The cursor stands inside the first sub-section's "[section_start]".
    int open = 2;
    Marker marker;
    for (char* from = cursor; from && FindMarker(from, &marker); from = marker.close) {
        if (marker.name == "[section_start]")
            ++open;
        else if (marker.name == "[section_end]" && --open == 0)
            return marker.close;
    }
    return nullptr;
}

ReportSectionNode ReadReportTemplate(const std::string& text, bool editForm)
{
    ReportSectionNode root;
    root.section.role_id = root.section.topic_id = root.section.assoc_type_id = 0;
    if (text.size() < 3)
        return root;
    std::vector<char> working(text.begin() + 3, text.end());
    working.push_back('\0');
    ReadSectionAt(working.data(), &root, editForm);
    return root;
}
