/*
 * Reads the XML text with expat into a flat element tree for the XTM reader. Elements are stored
 * in document order, with their attributes in shared name and value lists. Each element's end is
 * one past its last descendant, so XtmChildren, XtmNextTag and XtmSkipPast walk an element's
 * children by jumping from one child to the next sibling. A text holding several documents one
 * after another is read into one tree, with a new parser for each document. The helpers after the
 * reader turn attributes into the reference text that XtmHrefKind classifies.
 */
#include "xtm/xtm_scanner.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <unordered_set>

namespace {

constexpr std::string_view kXtmNamespace = "http://www.topicmaps.org/xtm/1.0/";
constexpr std::string_view kXlinkNamespace = "http://www.w3.org/1999/xlink";
// The start of every href reference text, as XtmFirstAttribute builds it.
constexpr std::string_view kHrefPrefix = "xlink:href=\"";

// Builds the element tree from expat's callbacks.
class TreeBuilder {
public:
    explicit TreeBuilder(XtmDocument* document) : m_document(document) {}

    // True while some element is open; a following document is only accepted when this is false.
    bool InsideElement() const { return !m_open.empty(); }
    // The parser of the document being read, and the lines of the text
    // before it.
    void Reading(XML_Parser parser, unsigned long lineBase)
    {
        m_parser = parser;
        m_lineBase = lineBase;
    }

    static void OnStart(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        static_cast<TreeBuilder*>(data)->Start(name, attributes);
    }
    static void OnEnd(void* data, const XML_Char*) { static_cast<TreeBuilder*>(data)->End(); }
    // Text goes only to the innermost open element, and only until that element gets a child.
    // Expat may pass one run of text in several calls, hence the append.
    static void OnText(void* data, const XML_Char* text, int length)
    {
        auto* self = static_cast<TreeBuilder*>(data);
        if (self->m_open.empty())
            return;
        XtmElement& element = self->m_document->elements[self->m_open.back()];
        if (!element.has_children)
            element.text.append(text, static_cast<size_t>(length));
    }

private:
    struct Binding {
        std::string prefix;
        std::string uri;
    };

    void Start(const char* name, const char** attributes)
    {
        // Bindings declared on this element are pushed before its own name is resolved, so they
        // apply to the element itself, and they are counted so that End pops exactly them. Only
        // prefixed declarations are tracked; a name without a prefix is kept as written.
        const size_t bindingsBefore = m_bindings.size();
        for (const char** a = attributes; *a; a += 2)
            if (std::string_view(a[0]).starts_with("xmlns:"))
                m_bindings.push_back({a[0] + 6, a[1]});
        m_bindingCounts.push_back(m_bindings.size() - bindingsBefore);

        if (!m_open.empty()) {
            // Only elements without children keep their text: the white
            // space between children means nothing.
            XtmElement& parent = m_document->elements[m_open.back()];
            parent.has_children = true;
            parent.text.clear();
            parent.text.shrink_to_fit();
        }
        XtmElement element;
        element.name = Intern(ElementName(name));
        // The lines of earlier documents in the text are added, and the sum is capped to fit the
        // field.
        element.line = static_cast<uint32_t>(
            std::min<unsigned long>(m_lineBase + XML_GetCurrentLineNumber(m_parser), UINT32_MAX));
        element.attr_begin = static_cast<uint32_t>(m_document->attr_names.size());
        for (const char** a = attributes; *a; a += 2) {
            m_document->attr_names.push_back(AttributeName(a[0]));
            m_document->attr_values.emplace_back(a[1]);
        }
        element.attr_count =
            static_cast<uint32_t>(m_document->attr_names.size() - element.attr_begin);
        // The new element's index is the size before the push.
        m_open.push_back(m_document->elements.size());
        m_document->elements.push_back(std::move(element));
    }

    void End()
    {
        // Every descendant has been pushed by now, so the current size is one past the last of
        // them.
        m_document->elements[m_open.back()].end =
            static_cast<uint32_t>(m_document->elements.size());
        m_open.pop_back();
        m_bindings.resize(m_bindings.size() - m_bindingCounts.back());
        m_bindingCounts.pop_back();
    }

    std::string_view Namespace(std::string_view prefix) const
    {
        // The innermost binding is searched first, so a redeclared prefix takes its nearest
        // meaning. An unbound prefix gives an empty namespace.
        for (auto it = m_bindings.rbegin(); it != m_bindings.rend(); ++it)
            if (it->prefix == prefix)
                return it->uri;
        return {};
    }

    std::string_view ElementName(std::string_view name) const
    {
        // Only a prefix bound to the XTM namespace is dropped: with xmlns:t bound to it, t:topic
        // is stored as topic. Other prefixed names keep their prefix.
        const size_t colon = name.find(':');
        if (colon != std::string_view::npos && Namespace(name.substr(0, colon)) == kXtmNamespace)
            return name.substr(colon + 1);
        return name;
    }

    // An href of the XLink namespace is spelt xlink:href whatever the
    // file's prefix; an unbound xlink: prefix is taken by its name.
    std::string AttributeName(std::string_view name) const
    {
        const size_t colon = name.find(':');
        // Example: with xmlns:xl bound to the XLink namespace, xl:href is stored as xlink:href.
        if (colon == std::string_view::npos || name.substr(0, colon) == "xlink" ||
            name.substr(0, colon) == "xmlns" || Namespace(name.substr(0, colon)) != kXlinkNamespace)
            return std::string(name);
        return "xlink:" + std::string(name.substr(colon + 1));
    }

    std::string_view Intern(std::string_view name)
    {
        // Each distinct name is stored once in document->names, and elements hold views of it.
        const auto found = m_names.find(name);
        if (found != m_names.end())
            return *found;
        m_document->names.emplace_back(name);
        return *m_names.insert(m_document->names.back()).first;
    }

    XtmDocument* m_document;
    std::vector<size_t> m_open;  // indices of the open elements, innermost last
    std::vector<Binding> m_bindings;
    std::vector<size_t> m_bindingCounts;  // per open element
    std::unordered_set<std::string_view> m_names;
    XML_Parser m_parser = nullptr;
    unsigned long m_lineBase = 0;
};

// The encoding a document that follows another in the same text is read in
// when it has no declaration of its own: UTF-16 when the text is (only the
// first document carries the mark), else UTF-8, the default of XML, whatever
// the first one declared.
std::string FollowingEncoding(std::string_view text)
{
    // A byte-order mark, or '<' with a zero byte beside it, shows UTF-16 and its byte order.
    if (text.starts_with("\xFF\xFE") || text.starts_with(std::string_view("<\0", 2)))
        return "UTF-16LE";
    if (text.starts_with("\xFE\xFF") || text.starts_with(std::string_view("\0<", 2)))
        return "UTF-16BE";
    return "UTF-8";
}

// Whether text holds ascii at byte at, in the units of the encoding.
bool HasAt(std::string_view text, size_t at, std::string_view ascii, const std::string& encoding)
{
    // Width 2 for UTF-16, where each ascii character must be one unit whose other byte is 0.
    // Example: "<" at a UTF-16LE offset needs text[at] == '<' and text[at + 1] == 0.
    const size_t width = encoding.starts_with("UTF-16") ? 2 : 1;
    if (at + ascii.size() * width > text.size())
        return false;
    for (size_t i = 0; i < ascii.size(); ++i) {
        const size_t unit = at + i * width;
        const size_t low = encoding == "UTF-16BE" ? unit + 1 : unit;
        if (text[low] != ascii[i] || (width == 2 && text[encoding == "UTF-16BE" ? unit : unit + 1]))
            return false;
    }
    return true;
}

}  // namespace

bool ReadXtmDocument(std::string_view text, XtmDocument* document, std::string* error)
{
    *document = XtmDocument();
    // Room for every element at once: no element is shorter than "<a/>",
    // and moving the tree as it grows costs more than reading it.
    document->elements.reserve(
        std::min<size_t>(std::count(text.begin(), text.end(), '<'), text.size() / 4));
    TreeBuilder builder(document);
    // Stays empty until the first parse error, then holds the encoding used for later documents.
    std::string following;  // empty for the first document
    bool forceEncoding = false;
    size_t offset = 0;
    unsigned long lineBase = 0;
    for (;;) {
        // The first document is left to expat's own detection; a later one is forced to the
        // following encoding only when it has no declaration of its own.
        XML_Parser parser = XML_ParserCreate(forceEncoding ? following.c_str() : nullptr);
        if (!parser) {
            *error = "not enough memory";
            return false;
        }
        XML_SetUserData(parser, &builder);
        builder.Reading(parser, lineBase);
        XML_SetElementHandler(parser, &TreeBuilder::OnStart, &TreeBuilder::OnEnd);
        XML_SetCharacterDataHandler(parser, &TreeBuilder::OnText);

        const std::string_view part = text.substr(offset);
        // XML_Parse takes an int length, so the text goes in pieces of 2^28 bytes, the last one
        // flagged as final. An empty part is still fed once, as final.
        constexpr size_t kChunk = 1u << 28;
        XML_Status status = XML_STATUS_OK;
        size_t fed = 0;
        do {
            const size_t length = std::min(kChunk, part.size() - fed);
            const bool last = fed + length == part.size();
            status = XML_Parse(parser, part.data() + fed, static_cast<int>(length), last);
            fed += length;
        } while (status == XML_STATUS_OK && fed < part.size());

        // The whole rest of the text parsed, so the tree now holds every document read.
        if (status == XML_STATUS_OK) {
            XML_ParserFree(parser);
            return true;
        }
        const XML_Error code = XML_GetErrorCode(parser);
        // A negative byte index is taken as 0, which the check below refuses.
        const auto at = static_cast<size_t>(std::max<XML_Index>(XML_GetCurrentByteIndex(parser), 0));
        const unsigned long line = XML_GetCurrentLineNumber(parser);
        XML_ParserFree(parser);
        if (following.empty())
            following = FollowingEncoding(text);
        // A second document after the first: read it on its own, in the
        // following encoding unless it starts with a declaration of its own.
        if ((code == XML_ERROR_JUNK_AFTER_DOC_ELEMENT || code == XML_ERROR_MISPLACED_XML_PI) &&
            !builder.InsideElement() && at > 0 && HasAt(text, offset + at, "<", following)) {
            // A document that starts with its own declaration lets expat read that declaration;
            // any other is forced to the following encoding.
            forceEncoding = !HasAt(text, offset + at, "<?xml", following);
            offset += at;
            lineBase += line - 1;
            continue;
        }
        *error = "line " + std::to_string(lineBase + line) + ": " + XML_ErrorString(code);
        return false;
    }
}

XtmScan XtmChildren(const XtmDocument& document, size_t element)
{
    // The children lie between the element's index and its end.
    return {&document, element + 1, document.elements[element].end};
}

// Does not advance: after handling the child, the caller moves on with XtmSkipPast, which jumps
// past the child's subtree to its next sibling.
bool XtmNextTag(XtmScan& scan, std::string_view* name)
{
    if (scan.position >= scan.end)
        return false;
    *name = scan.document->elements[scan.position].name;
    return true;
}

void XtmSkipPast(XtmScan& scan)
{
    scan.position = scan.document->elements[scan.position].end;
}

// Only a childless element has content, its text with entities decoded by expat; an element with
// children gives false.
bool XtmElementContent(const XtmDocument& document, size_t element, std::string* content)
{
    const XtmElement& e = document.elements[element];
    if (e.has_children)
        return false;
    *content = e.text;
    return true;
}

// Builds the reference text the records keep: the xlink:href attribute if there is one, else the
// first attribute, as name="value with no closing quote, and empty without attributes.
void XtmFirstAttribute(const XtmDocument& document, size_t element, std::string* reference)
{
    const XtmElement& e = document.elements[element];
    reference->clear();
    if (e.attr_count == 0)
        return;
    size_t chosen = e.attr_begin;
    for (size_t i = e.attr_begin; i < e.attr_begin + e.attr_count; ++i)
        if (document.attr_names[i] == "xlink:href") {
            chosen = i;
            break;
        }
    *reference = document.attr_names[chosen] + "=\"" + document.attr_values[chosen];
}

// Appends, so the lists are not cleared first.
void ParseXtmAttributes(const XtmDocument& document, size_t element,
                        std::vector<std::string>& names, std::vector<std::string>& values)
{
    const XtmElement& e = document.elements[element];
    for (size_t i = e.attr_begin; i < e.attr_begin + e.attr_count; ++i) {
        names.push_back(document.attr_names[i]);
        values.push_back(document.attr_values[i]);
    }
}

// Returns 1 for no href or a bare #, 2 for an href outside the file, and 3 for a local href, which
// is cut in place to its bare id, e.g. xlink:href="#t12 becomes t12. Only kind 3 changes the
// reference.
int XtmHrefKind(std::string& reference)
{
    if (!reference.starts_with(kHrefPrefix))
        return 1;
    const std::string_view value = std::string_view(reference).substr(kHrefPrefix.size());
    if (!value.starts_with('#'))
        return 2;
    // A bare "#" names nothing: like a reference that is no xlink:href, it
    // is never bound.
    if (value.size() == 1)
        return 1;
    reference.erase(0, kHrefPrefix.size() + 1);
    return 3;
}

// Chosen scopes come first, with reference " ", which is never local, and their ids already set,
// so the dependency pass leaves them as they are. The returned reference lasts until occurrences
// grows again.
XtmOccurrenceRecord& AddXtmOccurrence(std::vector<XtmOccurrenceRecord>& occurrences,
                                      const std::vector<int64_t>& chosenScopes)
{
    XtmOccurrenceRecord& occurrence = occurrences.emplace_back();
    for (const int64_t scope : chosenScopes) {
        occurrence.scope_refs.emplace_back(" ");
        occurrence.scope_ids.push_back(scope);
    }
    return occurrence;
}
