// Report templates: one section record, the section tree's item data, and
// the template text that holds a tree of sections.
//
// The template text is narrow UTF-8. Each section is written as its three
// ids and its four parts behind markers ("[topic_id]", "[section_header]",
// ...) that start a line, followed by its sub-sections, each between
// "[section_start]" and "[section_end]". A part is empty or one rich-text
// XML document as the toolkit's XML handler writes it. Readers start at the
// text's fourth character, past the "\n[s" of the root's "[section_start]".
#pragma once

#include <wx/string.h>
#include <wx/treebase.h>

#include <cstdint>
#include <string>
#include <vector>

struct ReportSection {
    int64_t role_id;  // role of the section's topics in the followed link; 0: every link
    int64_t topic_id;
    int64_t assoc_type_id;
    wxString section_header;
    wxString section_footer;
    wxString topic_header;
    wxString topic_footer;
    // The subclasses of topic_id, offered by the editor; never written.
    std::vector<int64_t> subclass_ids;
    std::vector<std::string> subclass_names;
};

// One section of the editor's section tree; the tree item owns it.
class ReportTreeData : public wxTreeItemData {
public:
    ReportTreeData() { section.topic_id = 0; }

    // Appends the inherited properties of topic_id to property_entries and
    // replaces the subclass lists with the topic's subclasses (then the
    // topic itself, in the ids only). Built with the report windows.
    void BuildPropertyLists();

    ReportSection section;
    // "Cat: " + category + " /Prop: " + name for each property of the topic.
    std::vector<std::string> property_entries;
};

// Appends "[topic_id]" to "[section_footer]" of one section (the parts as
// held: whole documents in the edit form).
void WriteSectionFields(wxString* text, const ReportSection& section);

// Appends one section and, recursively, its children in order, each child
// between "[section_start]" and "[section_end]". sectionOf(item) gives the
// item's section, childrenOf(item) its children first to last; the editor's
// tree control and a plain ReportSectionNode tree both fit.
template <typename Item, typename SectionOf, typename ChildrenOf>
void WriteSectionTree(wxString* text, const Item& item, SectionOf sectionOf, ChildrenOf childrenOf)
{
    WriteSectionFields(text, sectionOf(item));
    for (const auto& child : childrenOf(item)) {
        *text << "[section_start]\n";
        WriteSectionTree(text, child, sectionOf, childrenOf);
        *text << "[section_end]\n";
    }
}

// A section tree held without a window.
struct ReportSectionNode {
    ReportSection section;
    std::vector<ReportSectionNode> children;
};

// The whole template text of a tree, UTF-8.
std::string WriteReportTemplate(const ReportSectionNode& root);

// Reads one section at *cursor (text and *cursor are the same position; the
// text is zero-terminated and writable). Returns true when a sub-section
// follows: *cursor then stands on the "]" of its "[section_start]". Returns
// false at the section's end (*cursor on the "]" of its "[section_end]"), at
// the end of the text (*cursor unchanged, or null when no marker followed).
// Reaching the text's closing "[section_end]" overwrites the text at
// *cursor with "[section_end]" and a zero byte. Malformed text ends the
// reading; nothing outside the text is read or written.
bool ParseSection(char* text, ReportSection* section, char** cursor, bool editForm);

// Sets part from the text after a part marker's closing bracket: the whole
// document without its last line break (edit form) or its content lines
// (generation form). Anything that is not such a document gives "".
void ExtractPart(const char* closingBracket, wxString* part, bool editForm);

// A note's text without its first two lines and its last 24 characters.
std::string StripNoteProlog(std::string note);

// The next marker at or after from (a line break, "[", up to the next
// "]"): its name and its "]". False when none follows.
bool FindNextMarker(char* from, std::string* name, char** close);

// From where ParseSection left *cursor after returning true: the "]" of the
// "[section_end]" that closes the section, or null when the text ends first.
char* SkipSubSections(char* cursor);

// Reads a whole template text into a tree; a text the reader cannot follow
// gives what could be read.
ReportSectionNode ReadReportTemplate(const std::string& text, bool editForm);
