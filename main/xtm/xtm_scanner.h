// Reading the text of an XTM file into a tree of elements, and the small
// steps with which the element parsers walk it. The text is any well-formed
// XML 1.0 (UTF-8, UTF-16 or ISO-8859-1 as its declaration or byte-order mark
// says; entities, CDATA, comments, processing instructions and a DOCTYPE);
// names and contents come out as UTF-8. Plain code, any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "xtm/xtm_records.h"

struct XtmElement {
    // The local name when the element is in no namespace or in the XTM 1.0
    // namespace, else the name as written.
    std::string_view name;
    uint32_t attr_begin = 0;  // into XtmDocument's attribute lists
    uint32_t attr_count = 0;
    uint32_t end = 0;  // index just past the element's last descendant
    bool has_children = false;
    uint32_t line = 0;  // of its start tag, counted over the whole text
    std::string text;  // the character data of an element without children
};

// The elements in document order: an element's descendants follow it, up
// to its end. Several documents written one after another (maps pasted
// into one file) are read as one after another.
struct XtmDocument {
    std::vector<XtmElement> elements;
    // Names as written, except that a prefix bound to the XLink namespace
    // is spelt "xlink"; values with references decoded and white space
    // normalised as XML does.
    std::vector<std::string> attr_names;
    std::vector<std::string> attr_values;
    std::deque<std::string> names;  // the distinct element names, which elements view
};

// Reads text whole. False on text that is not well-formed, with *error
// saying at which line and why; then *document holds nothing useful.
bool ReadXtmDocument(std::string_view text, XtmDocument* document, std::string* error);

// A walk over the children of one element.
struct XtmScan {
    const XtmDocument* document = nullptr;
    size_t position = 0;  // the current child, or where the next one is looked for
    size_t end = 0;
};

XtmScan XtmChildren(const XtmDocument& document, size_t element);

// The name of the next child at or after the scan position; the position is
// then that child's index. False when there is none.
bool XtmNextTag(XtmScan& scan, std::string_view* name);
// Moves the scan past the current child (past its closing tag).
void XtmSkipPast(XtmScan& scan);

// The character data of an element; false when it holds child elements,
// which a text-only element may not.
bool XtmElementContent(const XtmDocument& document, size_t element, std::string* content);

// The reference text of a reference tag (xtm_records.h): its xlink:href,
// else its first attribute, as name="value without the closing quote; ""
// without attributes.
void XtmFirstAttribute(const XtmDocument& document, size_t element, std::string* reference);

// Appends the element's attribute names and values, in the order written.
void ParseXtmAttributes(const XtmDocument& document, size_t element,
                        std::vector<std::string>& names, std::vector<std::string>& values);

// Sorts a reference text: 1 not an xlink:href, 2 any address that is not
// local ("http://", "urn:", "other.xtm#x"), 3 local (the value starts with
// "#" and names something): the text is then cut to the bare XTM id.
int XtmHrefKind(std::string& reference);

// Appends an occurrence with the chosen import scopes already in its scope
// lists; gives it back.
XtmOccurrenceRecord& AddXtmOccurrence(std::vector<XtmOccurrenceRecord>& occurrences,
                                      const std::vector<int64_t>& chosenScopes);
