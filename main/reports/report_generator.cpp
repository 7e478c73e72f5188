/*
 * Turns a report template into rich-text XML for a start topic. GenerateReport resets all per-run
 * state, parses the root section from a copy of the template, and calls GenerateSection.
 * GenerateSection walks the sub-sections at a cursor into the text, reads each linked topic that
 * matches a sub-section's role and association, and recurses for it. Each header or footer part is
 * parsed once into m_parsedParts. Its layouts are deep-copied, and the tokens in their text
 * elements are replaced by a FieldFiller, which draws on the name, id and counter stacks that
 * PushLevel and PopLevel keep one entry deep per level. Linked topics are read one at a time from
 * the store unless PlanReads has decided to read the whole map. A failed read sets m_readFailed,
 * which stops the walk and makes GenerateReport return an empty string.
 */
#include "reports/report_generator.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <cstring>

#include "reports/report_fields.h"
#include "shell/globals.h"
#include "shell/plugin_binding.h"
#include "shell/topic_tree.h"

namespace {

// Used both to wrap each part for parsing and as the xmlns attribute of the generated root.
const char kRichTextNamespace[] = "http://www.wxwidgets.org";

// Returns null when the text does not parse or has no root; logging is silenced for the duration
// of the load.
std::unique_ptr<wxXmlDocument> ParseXml(const std::string& utf8)
{
    wxLogNull quiet;  // a part or note that does not parse is left out, not reported
    wxMemoryInputStream in(utf8.data(), utf8.size());
    auto doc = std::make_unique<wxXmlDocument>();
    if (!doc->Load(in) || !doc->GetRoot())
        return nullptr;
    return doc;
}

// The text of a text element as the rich-text loader reads it: it drops one
// double quote at each end, which the writer puts around texts with
// leading or trailing blanks.
wxString TextOf(const wxXmlNode* element)
{
    wxString text = element->GetNodeContent();
    if (text.StartsWith("\""))
        text.erase(0, 1);
    if (text.EndsWith("\""))
        text.RemoveLast();
    return text;
}

// Sets a text element's text; the quotes keep a value's own quotes, blanks
// and last line break through the loader.
void SetText(wxXmlNode* element, const wxString& text)
{
    // Every existing child is removed first, so the element ends up with exactly one text node.
    // For example, " a " is stored as "\" a \"" and TextOf reads back " a ".
    while (wxXmlNode* child = element->GetChildren()) {
        element->RemoveChild(child);
        delete child;
    }
    element->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), "\"" + text + "\""));
}

// Copies the name and attributes but no children. A new paragraph or text run therefore keeps the
// formatting of the one it was cut from.
wxXmlNode* ShallowCopy(const wxXmlNode* element)
{
    auto* copy = new wxXmlNode(wxXML_ELEMENT_NODE, element->GetName());
    for (const wxXmlAttribute* attribute = element->GetAttributes(); attribute;
         attribute = attribute->GetNext())
        copy->AddAttribute(attribute->GetName(), attribute->GetValue());
    return copy;
}

// Detaches and returns the children of node, in order.
std::vector<wxXmlNode*> TakeChildren(wxXmlNode* node)
{
    // The children are gathered before any is removed, because unlinking a node while iterating
    // would break the GetNext walk.
    std::vector<wxXmlNode*> children;
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
        children.push_back(child);
    for (wxXmlNode* child : children)
        node->RemoveChild(child);
    return children;
}

}  // namespace

// The last child is found once; every append after that links it directly,
// so a report's length costs no walks of the lists it grows.
class ReportGenerator::Appender {
public:
    // This is the single walk to the end of the existing children; an empty parent starts with
    // m_last null.
    explicit Appender(wxXmlNode* parent)
        : m_parent(parent)
        , m_last(parent->GetChildren())
    {
        while (m_last && m_last->GetNext())
            m_last = m_last->GetNext();
    }

    void Append(wxXmlNode* child)
    {
        // The next link is cleared so that a node taken from another list does not bring its
        // former siblings along.
        child->SetNext(nullptr);
        child->SetParent(m_parent);
        // The first append to an empty parent sets the parent's child list; every later append
        // links after m_last.
        if (m_last)
            m_last->SetNext(child);
        else
            m_parent->SetChildren(child);
        m_last = child;
    }

    void Append(const std::vector<wxXmlNode*>& children)
    {
        for (wxXmlNode* child : children)
            Append(child);
    }

private:
    wxXmlNode* m_parent;
    wxXmlNode* m_last;
};

namespace {

using Appender = ReportGenerator::Appender;

// Any element other than a text element (an image, for example) counts as content. A text element
// counts only when its text, after quote stripping, is non-empty, and nodes that are not elements
// are ignored.
bool HasContent(const wxXmlNode* paragraph)
{
    for (const wxXmlNode* child = paragraph->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        if (child->GetName() != "text" || !TextOf(child).empty())
            return true;
    }
    return false;
}

// A topic's note as it goes in at "[Topic Notes]": the paragraphs of a
// rich-text note, or plain text (one space for no note at all).
struct NoteInsert {
    // Owns the parsed note; the entries of paragraphs point into it and are valid only while it
    // lives.
    std::unique_ptr<wxXmlDocument> doc;
    std::vector<const wxXmlNode*> paragraphs;
    wxString plain;
};

// A note that is empty or all blanks gives plain " " with no document. A note that does not parse,
// or whose root is not "richtext", gives its own text as plain. Otherwise only the first
// paragraphlayout is used, and when none of its paragraphs has content the list is emptied while
// the document is kept.
NoteInsert ReadNote(const std::string& note)
{
    NoteInsert insert;
    insert.plain = " ";
    if (note.find_first_not_of(" \t\r\n") == std::string::npos)
        return insert;
    insert.doc = ParseXml(note);
    const wxXmlNode* root = insert.doc ? insert.doc->GetRoot() : nullptr;
    if (!root || root->GetName() != "richtext") {
        insert.doc.reset();
        insert.plain = wxString::FromUTF8(note);
        return insert;
    }
    bool content = false;
    for (const wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "paragraphlayout")
            continue;
        for (const wxXmlNode* p = child->GetChildren(); p; p = p->GetNext()) {
            if (p->GetType() != wxXML_ELEMENT_NODE)
                continue;
            insert.paragraphs.push_back(p);
            content = content || HasContent(p);
        }
        break;
    }
    if (!content)
        insert.paragraphs.clear();
    return insert;
}

// One stretch of a filled text: plain text, or the place of the note.
struct Piece {
    wxString text;
    bool note = false;
};

// Built once from g_ReportFieldTokens up to its null entry, so each position in the list matches
// the ReportFieldToken value of that token.
const std::vector<wxString>& Tokens()
{
    static const std::vector<wxString> tokens = [] {
        std::vector<wxString> list;
        for (int i = 0; g_ReportFieldTokens[i]; ++i)
            list.emplace_back(g_ReportFieldTokens[i]);
        return list;
    }();
    return tokens;
}

// Fills the tokens of one part for one topic. Each numbering style advances
// at most once per part, every occurrence getting that value.
class FieldFiller {
public:
    // Holds references to the topic and note, so it must not outlive the call that creates it.
    // SubstituteFields makes a new one for each part, which gives the "once per part" rule of the
    // numbering.
    FieldFiller(ReportGenerator& generator, const TopicRecord& topic, const std::string& note)
        : m_generator(generator), m_topic(topic), m_note(note)
    {
    }

    // The text with its tokens filled, split where the note goes. Values are
    // never searched again for tokens.
    std::vector<Piece> Fill(const wxString& text)
    {
        // There is always at least one piece. Each notes token closes the current piece, adds a
        // note marker and opens a new piece. For example, text "A " + notes token + " B" gives the
        // pieces "A ", note, " B".
        std::vector<Piece> pieces(1);
        const size_t size = text.length();
        for (size_t at = 0; at < size;) {
            const size_t open = text.find('[', at);
            if (open == wxString::npos) {
                pieces.back().text += text.Mid(at);
                break;
            }
            pieces.back().text += text.Mid(at, open - at);
            size_t length = 0;
            wxString value;
            // The notes token is tested first, and Value skips it, so it is never filled as a
            // plain value.
            if (text.compare(open, Tokens()[FieldTopicNotes].length(), Tokens()[FieldTopicNotes]) ==
                0) {
                pieces.push_back({wxString(), true});
                pieces.emplace_back();
                at = open + Tokens()[FieldTopicNotes].length();
            } else if (Value(text, open, &length, &value)) {
                pieces.back().text += value;
                at = open + length;
            } else {
                // An unrecognised '[' is kept as text and the scan resumes one character later, so
                // a token that starts right after it is still found.
                pieces.back().text += '[';
                at = open + 1;
            }
        }
        return pieces;
    }

    const NoteInsert& Note()
    {
        if (!m_noteRead) {
            m_noteInsert = ReadNote(m_note);
            m_noteRead = true;
        }
        return m_noteInsert;
    }

private:
    // The first table token, in index order, that matches at this position wins. If its value is
    // unavailable, the whole token stays as text and the property form is not tried.
    bool Value(const wxString& text, size_t at, size_t* length, wxString* value)
    {
        const std::vector<wxString>& tokens = Tokens();
        for (int i = 0; i < FieldTokenCount; ++i) {
            if (i == FieldTopicNotes || text.compare(at, tokens[i].length(), tokens[i]) != 0)
                continue;
            *length = tokens[i].length();
            return TableValue(i, value);
        }
        return PropertyValue(text, at, length, value);
    }

    bool TableValue(int token, wxString* value)
    {
        const auto& names = m_generator.m_topicNames;
        const auto& ids = m_generator.m_topicIds;
        // The current topic's name comes from the record itself, not from the stack.
        if (token == FieldTopicName)
            *value = wxString::FromUTF8(m_topic.name);
        else if (token > FieldTopicName && token < FieldTopicId) {
            // The entry is counted from the bottom of the stack, where the start topic sits. With
            // the stack [start, a, b], token 1 gives "start", token 2 gives "a", and token 3 stays
            // as text because the size, 3, is not above 3.
            const size_t up = static_cast<size_t>(token - FieldTopicName);
            if (names.size() <= up)
                return false;
            *value = wxString::FromUTF8(names[up - 1]);
        } else if (token == FieldTopicId)
            *value = std::to_string(m_topic.node_id);
        else if (token > FieldTopicId && token < FieldTopicAuthor) {
            const size_t up = static_cast<size_t>(token - FieldTopicId);
            if (ids.size() < up)
                return false;
            *value = wxString::FromUTF8(ids[up - 1]);
        } else if (token == FieldTopicAuthor)
            *value = wxString::FromUTF8(m_topic.owner_name);
        else if (token == FieldModificationDate)
            *value = wxString::FromUTF8(m_topic.date_upd, strnlen(m_topic.date_upd, sizeof m_topic.date_upd));
        else if (token == FieldAccessRights)
            *value = wxString::FromUTF8(m_topic.rights);
        else if (token >= FieldScopeName1 && token < FieldTopicNotes) {
            // Scope tokens 15 to 24 select scope_names[0] to [9]; a missing entry leaves the token
            // as text.
            const size_t n = static_cast<size_t>(token - FieldScopeName1);
            if (m_topic.scope_names.size() <= n)
                return false;
            *value = wxString::FromUTF8(m_topic.scope_names[n]);
        } else
            return Numbering(token - FieldNumberingArabic, value);
        return true;
    }

    // The counter of the level above the topic's; with no such level the
    // token stays.
    bool Numbering(int style, wxString* value)
    {
        // Later occurrences of a style within the same part repeat the first result, including a
        // failure, because m_numberGiven stays false after one.
        if (m_numbered[style]) {
            *value = m_numbers[style];
            return m_numberGiven[style];
        }
        m_numbered[style] = true;
        std::vector<int>* counters[] = {
            &m_generator.m_arabicCounters, &m_generator.m_upperRomanCounters,
            &m_generator.m_lowerRomanCounters, &m_generator.m_upperLetterCounters,
            &m_generator.m_lowerLetterCounters};
        std::vector<int>& stack = *counters[style];
        if (stack.size() < 2)
            return false;
        // The counter at size-2 belongs to the enclosing topic's level. The children under one
        // parent therefore count 1, 2, 3, the counter of each newly pushed level starts at 0, and
        // the start topic, alone on the stack, gets no number.
        int& counter = stack[stack.size() - 2];
        wxString number;
        switch (style) {
        case 0:
            // Pre-increment: a counter of 0 gives "1" and is left at 1.
            number = std::to_string(++counter);
            break;
        case 1:
        case 2:
            // g_RomanNumerals has 50 entries and entry k holds k+1, so counter 0 gives the numeral
            // of 1; from the 51st child on, the token stays as text.
            if (counter >= 50)
                return false;
            number = g_RomanNumerals[counter++];
            if (style == 2)
                number.MakeLower();
            break;
        default:
            if (counter >= 26)
                return false;
            // Counter 0 gives 'A' or 'a'; past 26 children the token stays as text.
            number = wxString(wxUniChar((style == 3 ? 'A' : 'a') + counter++));
            break;
        }
        m_numbers[style] = number;
        m_numberGiven[style] = true;
        *value = number;
        return true;
    }

    // "[Property Cat: " category " /Prop: " name "]": the topic's own value,
    // else the inherited one, else "N/A". A token without its " /Prop: "
    // or "]" stays as text.
    bool PropertyValue(const wxString& text, size_t at, size_t* length, wxString* value)
    {
        static const wxString start = "[Property Cat: ";
        static const wxString separator = " /Prop: ";
        // For example, "[Property Cat: Size /Prop: Width]" gives the category "Size" and the name
        // "Width", and length runs through the closing ']'.
        if (text.compare(at, start.length(), start) != 0)
            return false;
        const size_t categoryStart = at + start.length();
        const size_t categoryEnd = text.find(separator, categoryStart);
        if (categoryEnd == wxString::npos)
            return false;
        const size_t nameStart = categoryEnd + separator.length();
        const size_t nameEnd = text.find(']', nameStart);
        if (nameEnd == wxString::npos)
            return false;
        const std::string category(text.Mid(categoryStart, categoryEnd - categoryStart).utf8_str());
        const std::string name(text.Mid(nameStart, nameEnd - nameStart).utf8_str());
        *length = nameEnd + 1 - at;
        // The topic's own properties are searched before the inherited ones, and the first
        // category and name that match win. An entry with more names than values compares names
        // only up to the shorter count.
        for (const auto* list : {&m_topic.properties, &m_topic.inherited_properties}) {
            for (const PropertyCategory& entry : *list) {
                if (entry.category != category)
                    continue;
                for (size_t i = 0; i < entry.names.size() && i < entry.values.size(); ++i) {
                    if (entry.names[i] == name) {
                        *value = wxString::FromUTF8(entry.values[i]);
                        return true;
                    }
                }
            }
        }
        *value = _("N/A");
        return true;
    }

    ReportGenerator& m_generator;
    const TopicRecord& m_topic;
    const std::string& m_note;
    bool m_noteRead = false;
    NoteInsert m_noteInsert;
    // These three arrays are indexed by style 0 to 4, the same order as the counter table in
    // Numbering.
    bool m_numbered[5] = {};
    bool m_numberGiven[5] = {};
    wxString m_numbers[5];
};

// FillNested and FillLayout call each other, so one of them must be declared first.
void FillLayout(wxXmlNode* layout, FieldFiller& filler);

// Layouts nested in a paragraph's objects (text boxes, tables).
void FillNested(wxXmlNode* node, FieldFiller& filler)
{
    // Every element is searched for nested layouts, at any depth, and each one found is filled
    // with the same filler. Numbering and the parsed note are therefore shared across the whole
    // part.
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        if (child->GetName() == "paragraphlayout")
            FillLayout(child, filler);
        else
            FillNested(child, filler);
    }
}

// One paragraph filled: it becomes several where a rich-text note goes in,
// the note's paragraphs between the text before and after the token.
void FillParagraph(wxXmlNode* paragraph, FieldFiller& filler, std::vector<wxXmlNode*>* out)
{
    wxXmlNode* current = ShallowCopy(paragraph);
    Appender currentEnd(current);
    bool split = false;
    // The children are taken out of paragraph and redistributed among the copies; the emptied
    // original is deleted by FillLayout.
    for (wxXmlNode* child : TakeChildren(paragraph)) {
        // Elements other than text keep their place, after any layouts nested inside them are
        // filled.
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "text") {
            if (child->GetType() == wxXML_ELEMENT_NODE)
                FillNested(child, filler);
            currentEnd.Append(child);
            continue;
        }
        const std::vector<Piece> pieces = filler.Fill(TextOf(child));
        wxString run;
        auto flushRun = [&] {
            if (run.empty())
                return;
            wxXmlNode* text = ShallowCopy(child);
            SetText(text, run);
            currentEnd.Append(text);
            run.clear();
        };
        for (const Piece& piece : pieces) {
            if (!piece.note) {
                run += piece.text;
                continue;
            }
            const NoteInsert& note = filler.Note();
            if (!note.doc || note.paragraphs.empty()) {
                // A plain note, or a rich note with no content, goes inline as text: the plain
                // text, which is " " for a blank note, or " " for an empty rich note.
                run += note.paragraphs.empty() && note.doc ? wxString(" ") : note.plain;
                continue;
            }
            flushRun();
            // The part of the paragraph before the token is kept only when it holds something; the
            // note's paragraphs follow it as deep copies.
            if (current->GetChildren())
                out->push_back(current);
            else
                delete current;
            for (const wxXmlNode* p : note.paragraphs)
                out->push_back(new wxXmlNode(*p));
            current = ShallowCopy(paragraph);
            currentEnd = Appender(current);
            split = true;
        }
        // Without a note the original text element is kept and only its text changes, even when
        // that text is empty.
        if (pieces.size() == 1) {
            SetText(child, run);
            currentEnd.Append(child);
            continue;
        }
        // When the text was split, its runs went into copies of the element, so the original is no
        // longer needed.
        flushRun();
        delete child;
    }
    // An empty tail left after a split is dropped, but a paragraph that was never split is kept
    // even when empty, so blank lines survive.
    if (current->GetChildren() || !split)
        out->push_back(current);
    else
        delete current;
}

void FillLayout(wxXmlNode* layout, FieldFiller& filler)
{
    std::vector<wxXmlNode*> filled;
    // Paragraphs are replaced by their filled results, while every other node keeps its place. The
    // Appender then relinks all of them in order.
    for (wxXmlNode* child : TakeChildren(layout)) {
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == "paragraph") {
            FillParagraph(child, filler, &filled);
            delete child;
        } else {
            filled.push_back(child);
        }
    }
    Appender(layout).Append(filled);
}

bool LinkMatches(const ReportSection& section, const TopicRecord& link)
{
    // A sub-section with role 0 matches every link.
    if (section.role_id == 0)
        return true;
    // For the class link type, the link must have that association and the section's role. The
    // instance role then matches any such link, the subclass role only the link to the section's
    // own topic_id, and any other role none.
    if (section.assoc_type_id == NodeIdClassLinkType) {
        if (link.assoc_type != NodeIdClassLinkType || link.role_id != section.role_id)
            return false;
        if (section.role_id == NodeIdInstanceRole)
            return true;
        return section.role_id == NodeIdSubclassRole && link.node_id == section.topic_id;
    }
    return link.assoc_type == section.assoc_type_id && link.role_id == section.role_id;
}

bool RemainsMoreThan(const char* p, size_t n)
{
    // Reads at most n+1 characters and is false for null. With n 5, "abcdef" gives true and
    // "abcde" gives false.
    return p && strnlen(p, n + 1) > n;
}

}  // namespace

// Keeps the name, id and five counter stacks at the same depth; each PushLevel must be paired with
// a PopLevel.
void ReportGenerator::PushLevel(const std::string& name, int64_t id)
{
    m_topicNames.push_back(name);
    m_topicIds.push_back(std::to_string(id));
    for (auto* counters : {&m_arabicCounters, &m_upperRomanCounters, &m_lowerRomanCounters,
                           &m_upperLetterCounters, &m_lowerLetterCounters})
        counters->push_back(0);
}

void ReportGenerator::PopLevel()
{
    m_topicNames.pop_back();
    m_topicIds.pop_back();
    for (auto* counters : {&m_arabicCounters, &m_upperRomanCounters, &m_lowerRomanCounters,
                           &m_upperLetterCounters, &m_lowerLetterCounters})
        counters->pop_back();
}

void ReportGenerator::PlanReads(size_t links)
{
    // Reading the map whole costs about as much as one GetNode per forty
    // topics of the map (measured on maps of 1,000 and 10,000 topics); a
    // handful of reads never needs it.
    constexpr size_t kTopicsPerRead = 40;
    constexpr size_t kFewReads = 16;
    // The count accumulates over the whole generation. Up to 16 reads never trigger a whole-map
    // read, and m_mapTried limits the attempt to one.
    m_topicReads += links;
    if (m_mapTried || m_topicReads <= kFewReads || !store::ReadWholeMap)
        return;
    // The map's topic count is fetched at most once per generation.
    if (m_mapTopics < 0) {
        int64_t topics = 0;
        store::GetStatistics(nullptr, nullptr, nullptr, &topics, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr);
        m_mapTopics = topics;
    }
    // For example, with a map of 1,000 topics the whole map is read once the total planned reads
    // reach 25, since 25 × 40 is not below 1,000.
    if (m_topicReads * kTopicsPerRead < static_cast<size_t>(m_mapTopics))
        return;
    m_mapTried = true;
    m_map = WholeMap::ReadForCurrentUser(false);
    // A failed whole-map read is treated like a failed topic read and ends the generation.
    if (!m_map)
        m_readFailed = true;
}

int ReportGenerator::ReadLinked(int64_t topicId, TopicRecord* record, std::string* note)
{
    // Both paths apply the scope filter, and both return a status that GenerateSection compares
    // with TopicRead and TopicNotFound.
    if (m_map)
        return m_map->ReadTopic(topicId, record, note, &g_RoleIds, &g_RoleNames, m_scopeFilter);
    return store::GetNode(topicId, record, 1, note, &g_RoleIds, &g_RoleNames, g_CurrentUserId,
                          g_GroupsSql, g_IsAdmin, m_scopeFilter);
}

const wxXmlNode* ReportGenerator::ParsedPart(const wxString& part)
{
    // An empty part yields no output.
    if (part.empty())
        return nullptr;
    auto found = m_parsedParts.find(part);
    // A part is stored without a root, so it is wrapped in a namespaced richtext element before
    // parsing. A part that fails to parse is cached as null, so it is parsed only once.
    if (found == m_parsedParts.end()) {
        const std::string xml = "<richtext xmlns=\"" + std::string(kRichTextNamespace) + "\">" +
                                std::string(part.utf8_str()) + "</richtext>";
        found = m_parsedParts.emplace(part, std::shared_ptr<wxXmlDocument>(ParseXml(xml))).first;
    }
    // The node is owned by the cache and stays valid until m_parsedParts is cleared at the start
    // of the next GenerateReport.
    return found->second ? found->second->GetRoot() : nullptr;
}

void ReportGenerator::SubstituteFields(const wxString& part, const TopicRecord& topic,
                                       const std::string& note, Appender& output)
{
    const wxXmlNode* root = ParsedPart(part);
    if (!root)
        return;
    FieldFiller filler(*this, topic, note);
    for (const wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "paragraphlayout")
            continue;
        // The cached tree is deep-copied before filling, so the same part can be filled again for
        // another topic.
        auto* layout = new wxXmlNode(*child);
        FillLayout(layout, filler);
        output.Append(layout);
    }
}

void ReportGenerator::GenerateSection(const TopicRecord& topic, const TopicRecord& enclosing,
                                      const std::string& note, const std::string& enclosingNote,
                                      const ReportSection& section, Appender& output,
                                      char** cursor, bool leaf, int depth)
{
    // Output order is the topic header, then each sub-section's header, topics and footer in
    // template order, then the topic footer.
    SubstituteFields(section.topic_header, topic, note, output);
    // A leaf topic, or one at kMaxDepth, writes only its own header and footer; its sub-sections
    // are not walked and the cursor is left unchanged.
    if (!leaf && depth < kMaxDepth && cursor && *cursor) {
        char* position = *cursor;
        while (RemainsMoreThan(position, 5)) {
            ReportSection child{};
            char* childStart = position;
            const bool childHasSubSections = ParseSection(position, &child, &childStart, false);
            // Without a sub-section and without its "[section_end]" the
            // reading ended with the text.
            const bool textEnded =
                !childHasSubSections && (childStart == position || childStart == nullptr);
            bool matched = false;
            size_t links = 0;
            for (const TopicRecord* link = topic.first_link; link; link = link->next_link)
                links += LinkMatches(child, *link) ? 1 : 0;
            PlanReads(links);
            for (const TopicRecord* link = topic.first_link; link && !m_readFailed;
                 link = link->next_link) {
                if (!LinkMatches(child, *link))
                    continue;
                TopicRecord linked;
                std::string linkedNote;
                const int read = ReadLinked(link->node_id, &linked, &linkedNote);
                if (read != TopicRead) {
                    FreeTopicTree(&linked, false);
                    // A topic the user may not read is left out; one whose
                    // read failed ends the generation.
                    if (read == TopicNotFound)
                        continue;
                    m_readFailed = true;
                    break;
                }
                // The sub-section header is written once, before the first readable matching
                // topic, and is filled for that topic.
                if (!matched)
                    SubstituteFields(child.section_header, linked, linkedNote, output);
                matched = true;
                // A topic already on the way down is written, not walked again.
                const bool onPath =
                    std::find(m_path.begin(), m_path.end(), link->node_id) != m_path.end();
                // The level is pushed before the recursion and popped after it, so the child's
                // parts see its own level on top and the parent's counters just below it.
                PushLevel(link->name, link->node_id);
                m_path.push_back(link->node_id);
                // Each linked topic starts reading the child's sub-sections from the same place.
                // The position the recursion reaches is discarded, and the loop skips ahead with
                // SkipSubSections instead.
                char* childCursor = childStart;
                GenerateSection(linked, topic, linkedNote, note, child, output, &childCursor,
                                !childHasSubSections || onPath || textEnded, depth + 1);
                m_path.pop_back();
                PopLevel();
                FreeTopicTree(&linked, false);
                if (m_readFailed)
                    break;
            }
            if (m_readFailed)
                break;
            if (matched)
                SubstituteFields(child.section_footer, enclosing, enclosingNote, output);
            if (textEnded)
                break;
            char* after = childHasSubSections ? SkipSubSections(childStart) : childStart;
            std::string name;
            char* close = nullptr;
            // Requiring after to lie beyond position guarantees the loop advances; a missing
            // marker, or too little text left, ends the walk.
            if (!after || after <= position || !RemainsMoreThan(after, 5) ||
                !FindNextMarker(after, &name, &close))
                break;
            // "[section_end]" closes this section's list of sub-sections, so the cursor moves to
            // where FindNextMarker left close.
            if (name == "[section_end]") {
                position = close;
                break;
            }
            position = after;
        }
        *cursor = position;
    }
    SubstituteFields(section.topic_footer, topic, note, output);
}

wxString ReportGenerator::GenerateReport(const std::string& templateText, const TopicRecord& start,
                                         const std::string& startNote, int64_t scopeFilter)
{
    // All per-run state is reset here, so the same generator can produce a report again.
    for (auto* stack : {&m_topicNames, &m_topicIds})
        stack->clear();
    for (auto* counters : {&m_arabicCounters, &m_upperRomanCounters, &m_lowerRomanCounters,
                           &m_upperLetterCounters, &m_lowerLetterCounters})
        counters->clear();
    m_scopeFilter = scopeFilter;
    m_readFailed = false;
    m_map.reset();
    m_mapTried = false;
    m_mapTopics = -1;
    m_topicReads = 0;
    m_parsedParts.clear();
    // The start topic is on the path from the outset, so a link back to it is written but not
    // walked.
    m_path.assign(1, start.node_id);
    PushLevel(start.name, start.node_id);

    // The cursor runs through a copy: the reader writes into the text.
    std::vector<char> working;
    // The first three characters of the template are skipped, and a template of three characters
    // or fewer gives an empty text. The terminating null is added because the reader works on C
    // strings.
    if (templateText.size() > 3)
        working.assign(templateText.begin() + 3, templateText.end());
    working.push_back('\0');
    char* cursor = working.data();
    ReportSection root{};
    const bool hasSubSections = ParseSection(cursor, &root, &cursor, false);

    auto* richtext = new wxXmlNode(wxXML_ELEMENT_NODE, "richtext");
    richtext->AddAttribute("version", "1.0.0.0");
    richtext->AddAttribute("xmlns", kRichTextNamespace);
    wxXmlDocument doc;
    doc.SetRoot(richtext);
    Appender end(richtext);
    // The root's own section header is written once for the start topic, before GenerateSection
    // adds the topic header.
    SubstituteFields(root.section_header, start, startNote, end);
    GenerateSection(start, start, startNote, startNote, root, end, &cursor, !hasSubSections, 0);
    // On a read failure the partial document is discarded with doc and an empty string is
    // returned.
    if (m_readFailed)
        return wxString();
    SubstituteFields(root.section_footer, start, startNote, end);

    wxStringOutputStream out;
    // The whole document is saved without indentation into a string, which ShowReport loads.
    doc.Save(out, wxXML_NO_INDENTATION);
    return out.GetString();
}
