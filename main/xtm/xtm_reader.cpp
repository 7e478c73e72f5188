/*
 * Walks an XTM element tree and fills the import's topic and association records. ParseXtmText
 * reads the text into an XtmDocument, collects the outermost topicMap elements, and sends each
 * topic or association child to its parser, which calls the parsers of its own children in turn.
 * Every parser steps through children with XtmChildren, XtmNextTag and XtmSkipPast, counts tags
 * that may stand only once, and returns 0 or -1. The caller adds its abort line through Aborted.
 * ParseXtmTopic sets import.topic_index, which the base-name and occurrence parsers read to find
 * the topic they append to. New base names and associations start their scopes with
 * import.chosen_scopes; occurrences get them through AddXtmOccurrence.
 */
#include "xtm/xtm_reader.h"

#include <algorithm>
#include <cctype>

#include "xtm/xtm_text.h"

namespace {

// Appends one entry per chosen scope, with the reference " " and the scope's id, so the record's
// scope lists start with these entries before any scope child adds its own; refs and ids grow
// together and stay the same length.
void AddChosenScopes(const XtmImport& import, std::vector<std::string>& refs,
                     std::vector<int64_t>& ids)
{
    for (const int64_t scope : import.chosen_scopes) {
        refs.emplace_back(" ");
        ids.push_back(scope);
    }
}

// Gives whatever text XtmFirstAttribute writes for the element; the string starts empty, so
// nothing written means an empty reference.
std::string Reference(const XtmDocument& document, size_t element)
{
    std::string reference;
    XtmFirstAttribute(document, element, &reference);
    return reference;
}

// Linear search over the two parallel lists: the first matching name wins, the search stops at the
// shorter list, and a missing name gives an empty view. The view points into values, so it holds
// only while that vector is unchanged.
std::string_view AttributeValue(const std::vector<std::string>& names,
                                const std::vector<std::string>& values, std::string_view name)
{
    for (size_t i = 0; i < names.size() && i < values.size(); ++i)
        if (names[i] == name)
            return values[i];
    return {};
}

// ASCII digits only, and an empty text is false: "12" passes, while "" and "1a" fail.
bool AllDigits(std::string_view text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A tag that may stand once but stood count times: logs why.
bool TooMany(const XtmImport& import, int count, std::string_view tags)
{
    // Counts of 0 and 1 pass silently; only a repeat is logged and rejected.
    if (count <= 1)
        return false;
    import.Log("Too many " + std::string(tags) + " tags");
    return true;
}

// A child element's parser gave result; a rejected child logs the abort line.
bool Aborted(const XtmImport& import, int result, std::string_view tag)
{
    // Any negative result from a child parser counts as a rejection.
    if (result >= 0)
        return false;
    import.Log("Incorrect " + std::string(tag) + " tag ==> Abort");
    return true;
}

// A variant name or an occurrence holds one resourceRef or one resourceData.
bool OneResource(const XtmImport& import, int refs, int data)
{
    // Checks run in order: too many resourceRefs, then too many resourceData, then neither
    // present. Only these three cases are rejected.
    if (TooMany(import, refs, "ResourceRef") || TooMany(import, data, "ResourceData"))
        return false;
    if (refs == 0 && data == 0) {
        import.Log("Neither ResourceRef nor ResourceData tags");
        return false;
    }
    return true;
}

// The scope child of a base name, an occurrence or an association.
template <class Record>
int ParseScopeOf(XtmImport& import, const XtmDocument& document, size_t element, Record& record)
{
    // Fits any record with scope_refs and scope_ids lists; the scope's entries go after the chosen
    // scopes already placed there.
    return ParseXtmScope(import, document, element, record.scope_refs, record.scope_ids);
}

}  // namespace

int ParseXtmTopicRef(XtmImport& import, const XtmDocument& document, size_t element,
                     std::string& reference)
{
    // Counts are checked only after the loop, so every child has been read before a repeat is
    // rejected.
    int indicators = 0, topicRefs = 0;
    XtmScan scan = XtmChildren(document, element);
    std::string_view name;
    for (; XtmNextTag(scan, &name); XtmSkipPast(scan)) {
        if (name == "subjectIndicatorRef")
            ++indicators;
        else if (name == "topicRef")
            ++topicRefs;
        else
            return -1;
        // Each child overwrites reference, so the last one wins. With no children, the result is 0
        // and reference stays as passed in.
        reference = Reference(document, scan.position);
    }
    if (TooMany(import, indicators, "SubjectIndicatorRef"))
        return -1;
    if (TooMany(import, topicRefs, "TopicRef"))
        return -1;
    // One subjectIndicatorRef together with one topicRef is refused, even though neither count
    // alone is too high.
    if (indicators == 1 && topicRefs == 1) {
        import.Log("SubjectIndicatorRef AND TopicRef tags simultaneously present");
        return -1;
    }
    return 0;
}

int ParseXtmScope(XtmImport& import, const XtmDocument& document, size_t element,
                  std::vector<std::string>& refs, std::vector<int64_t>& ids)
{
    int found = 0;
    XtmScan scan = XtmChildren(document, element);
    std::string_view name;
    for (; XtmNextTag(scan, &name); XtmSkipPast(scan)) {
        if (name != "subjectIndicatorRef" && name != "topicRef" && name != "resourceRef") {
            import.Log("Incorrect Scope tag");
            return -1;
        }
        // Each reference gets id 0, keeping refs and ids parallel. Entries added before a bad tag
        // stay in the lists after the rejection.
        refs.push_back(Reference(document, scan.position));
        ids.push_back(0);
        ++found;
    }
    // A scope with no children is rejected without its own log line.
    return found == 0 ? -1 : 0;
}

int ParseXtmParameters(XtmImport& import, const XtmDocument& document, size_t element,
                       std::vector<std::string>& refs)
{
    int found = 0;
    XtmScan scan = XtmChildren(document, element);
    std::string_view name;
    for (; XtmNextTag(scan, &name); XtmSkipPast(scan)) {
        // Unlike an empty list, a wrong tag here is rejected without a log line.
        if (name != "topicRef" && name != "subjectIndicatorRef")
            return -1;
        refs.push_back(Reference(document, scan.position));
        ++found;
    }
    if (found == 0) {
        import.Log("Incorrect Paramaters tag");
        return -1;
    }
    return 0;
}

int ParseXtmResource(XtmImport& import, const XtmDocument& document, size_t element,
                     std::string& resource)
{
    int refs = 0, data = 0;
    XtmScan scan = XtmChildren(document, element);
    std::string_view name;
    for (; XtmNextTag(scan, &name); XtmSkipPast(scan)) {
        if (name == "resourceRef") {
            ++refs;
            // The last resourceRef or resourceData child decides the resource; the counts then
            // reject repeats.
            resource = Reference(document, scan.position);
        } else if (name == "resourceData") {
            ++data;
            if (!XtmElementContent(document, scan.position, &resource))
                return -1;
        } else {
            return -1;
        }
    }
    if (!OneResource(import, refs, data))
        return -1;
    return 0;
}

int ParseXtmSubjectIdentity(XtmImport& import, const XtmDocument& document, size_t element,
                            std::vector<std::string>& refs)
{
    int resourceRefs = 0;
    XtmScan scan = XtmChildren(document, element);
    std::string_view name;
    for (; XtmNextTag(scan, &name); XtmSkipPast(scan)) {
        // The reference is read before the tag is checked, so an unknown tag still returns -1
        // below.
        std::string reference = Reference(document, scan.position);
        if (name == "subjectIndicatorRef") {
            // Kept as written: the dependency pass classifies it, once.
            std::string bare = reference;
            // Only the copy goes through XtmHrefKind, so the stored text stays as written. When
            // the kind is 3 and the copy equals the map id, the entry is dropped.
            if (XtmHrefKind(bare) == 3 && bare == import.map_id)
                continue;
        } else if (name == "resourceRef") {
            ++resourceRefs;
        } else if (name != "topicRef") {
            return -1;
        }
        // A reference of any tag that equals the map id verbatim is also left out.
        if (reference != import.map_id)
            refs.push_back(std::move(reference));
    }
    if (TooMany(import, resourceRefs, "ResourceRef"))
        return -1;
    return 0;
}

int ParseXtmVariant(XtmImport& import, const XtmDocument& document, size_t element,
                    std::vector<XtmVariantRecord>& variants)
{
    // The record is appended before its children are read, so a rejected variant stays in the
    // list.
    XtmVariantRecord& variant = variants.emplace_back();
    int parameters = 0, names = 0;
    XtmScan scan = XtmChildren(document, element);
    std::string_view name;
    for (; XtmNextTag(scan, &name); XtmSkipPast(scan)) {
        if (name == "parameters") {
            ++parameters;
            // A second parameters child is parsed and appends to param_refs before the count check
            // after the loop rejects it.
            if (Aborted(import,
                        ParseXtmParameters(import, document, scan.position, variant.param_refs),
                        "Parameters"))
                return -1;
        } else if (name == "variantName") {
            ++names;
            if (Aborted(import,
                        ParseXtmResource(import, document, scan.position, variant.resource),
                        "VariantName"))
                return -1;
        } else if (name != "variant") {  // a nested variant is not read
            // A nested variant is skipped and not counted; any other tag is rejected.
            return -1;
        }
    }
    // Exactly one parameters child is required, while variantName may be absent; only a repeated
    // variantName fails.
    if (parameters != 1) {
        import.Log("Number of parameters <> 1");
        return -1;
    }
    if (TooMany(import, names, "VariantName"))
        return -1;
    return 0;
}

int ParseXtmBaseName(XtmImport& import, const XtmDocument& document, size_t element)
{
    // import.topic_index was set by ParseXtmTopic; adding to base_names leaves the topic list, and
    // so this reference, untouched.
    XtmTopicRecord& topic = import.topics[import.topic_index];
    // Only the topic's first base name is logged as "Topic :".
    const bool first = topic.base_names.empty();
    XtmBaseNameRecord& baseName = topic.base_names.emplace_back();
    AddChosenScopes(import, baseName.scope_refs, baseName.scope_ids);

    std::vector<std::string> attrNames, attrValues;
    ParseXtmAttributes(document, element, attrNames, attrValues);
    const std::string_view id = AttributeValue(attrNames, attrValues, "id");
    // Base64 content is announced by an id whose first character is xtmid::Base64BaseName followed
    // by at least one digit only.
    const bool base64 = id.size() > 1 && id[0] == xtmid::Base64BaseName && AllDigits(id.substr(1));

    int strings = 0, scopes = 0;
    XtmScan scan = XtmChildren(document, element);
    std::string_view name;
    for (; XtmNextTag(scan, &name); XtmSkipPast(scan)) {
        if (name == "baseNameString") {
            ++strings;
            if (!XtmElementContent(document, scan.position, &baseName.name))
                return -1;
            std::string bytes;
            // When decoding fails, the name keeps the text as read.
            if (base64 && DecodeBase64(baseName.name, &bytes))
                baseName.name = std::move(bytes);
            if (first)
                import.Log("Topic :" + baseName.name);
        } else if (name == "variant") {
            if (Aborted(import,
                        ParseXtmVariant(import, document, scan.position, baseName.variants),
                        "Variant"))
                return -1;
        } else if (name == "scope") {
            ++scopes;
            if (Aborted(import, ParseScopeOf(import, document, scan.position, baseName), "Scope"))
                return -1;
        } else {
            return -1;
        }
    }
    // Exactly one baseNameString is required. A second one has already overwritten the name before
    // this check rejects it.
    if (strings != 1) {
        import.Log("BaseName tag without BaseNameString tag");
        return -1;
    }
    if (TooMany(import, scopes, "Scope"))
        return -1;
    return 0;
}

void ReadXtmOccurrenceMark(XtmOccurrenceRecord& occurrence)
{
    const std::string_view id = AttributeValue(occurrence.attr_names, occurrence.attr_values, "id");
    // Shorter ids cannot hold a letter and a number, so the occurrence is left as it is.
    if (id.size() < 2)
        return;
    const char letter = id[0];
    // An uppercase letter marks the base64 form of a kind; the occurrence's data is then decoded
    // below.
    const bool base64 = std::isupper(static_cast<unsigned char>(letter));
    XtmMark mark = XtmMark::None;
    std::string name;
    // The base64 note form only needs digits after its letter, and its marked name stays empty.
    if (letter == xtmid::Base64Note) {
        if (!AllDigits(id.substr(1)))
            return;
        mark = XtmMark::Note;
    } else if (letter == xtmid::Document || letter == xtmid::Base64Document ||
               letter == xtmid::Property || letter == xtmid::Base64Property) {
        // d{document id}-{name}, d{document id}.{topic id}-{name} or
        // p{topic}.{category}.{property}-{name}
        const size_t dash = id.find('-');
        if (dash == std::string_view::npos)
            return;
        // These are the characters between the letter and the first dash. Because only the first
        // dash is used, the name after it may itself hold dashes.
        const std::string_view numbers = id.substr(1, dash - 1);
        const bool document = letter == xtmid::Document || letter == xtmid::Base64Document;
        if (document) {
            const size_t dot = numbers.find('.');
            // With no dot, substr(0, npos) takes the whole text. "d12.7-x" checks "12" and "7",
            // "d12-x" checks "12", and "d-x" fails because "" is not all digits.
            if (!AllDigits(numbers.substr(0, dot)) ||
                (dot != std::string_view::npos && !AllDigits(numbers.substr(dot + 1))))
                return;
        } else {
            const size_t dot1 = numbers.find('.');
            // A property needs two dots: "p3.4.5-x" gives dot1 1 and dot2 3, and checks "3", "4"
            // and "5". With no first dot, dot2 is npos and the id is refused.
            const size_t dot2 = dot1 == std::string_view::npos ? dot1 : numbers.find('.', dot1 + 1);
            if (dot2 == std::string_view::npos || !AllDigits(numbers.substr(0, dot1)) ||
                !AllDigits(numbers.substr(dot1 + 1, dot2 - dot1 - 1)) ||
                !AllDigits(numbers.substr(dot2 + 1)))
                return;
        }
        // The marked name is decoded from the text after the dash; a failure leaves the occurrence
        // as it was.
        if (!DecodeXtmName(id.substr(dash + 1), &name))
            return;
        mark = document ? XtmMark::Document : XtmMark::Property;
    } else {
        return;
    }
    // Nothing is changed unless the announced base64 data is present and decodes, so the mark and
    // the data are set together or not at all.
    if (base64) {
        std::string bytes;
        if (!occurrence.resource_data || !DecodeBase64(*occurrence.resource_data, &bytes))
            return;
        occurrence.resource_data = std::move(bytes);
    }
    occurrence.mark = mark;
    occurrence.marked_name = std::move(name);
}

int ParseXtmOccurrence(XtmImport& import, const XtmDocument& document, size_t element)
{
    XtmTopicRecord& topic = import.topics[import.topic_index];
    // AddXtmOccurrence appends the record and is given the chosen scopes.
    XtmOccurrenceRecord& occurrence = AddXtmOccurrence(topic.occurrences, import.chosen_scopes);
    ParseXtmAttributes(document, element, occurrence.attr_names, occurrence.attr_values);

    int data = 0, refs = 0, types = 0, scopes = 0;
    XtmScan scan = XtmChildren(document, element);
    std::string_view name;
    for (; XtmNextTag(scan, &name); XtmSkipPast(scan)) {
        if (name == "resourceData") {
            ++data;
            std::string content;
            // The content goes to a temporary first, so a failed read leaves resource_data as it
            // was.
            if (!XtmElementContent(document, scan.position, &content))
                return -1;
            occurrence.resource_data = std::move(content);
        } else if (name == "resourceRef") {
            ++refs;
            occurrence.resource_ref = Reference(document, scan.position);
            // Each resourceRef resets the reference id to 0 together with the new text.
            occurrence.resource_ref_id = 0;
        } else if (name == "instanceOf") {
            ++types;
            if (Aborted(import,
                        ParseXtmTopicRef(import, document, scan.position,
                                         occurrence.instance_of_ref),
                        "InstanceOf"))
                return -1;
        } else if (name == "scope") {
            ++scopes;
            if (Aborted(import, ParseScopeOf(import, document, scan.position, occurrence), "Scope"))
                return -1;
        } else {
            return -1;
        }
    }
    if (TooMany(import, types, "InstanceOf"))
        return -1;
    if (TooMany(import, scopes, "Scope"))
        return -1;
    if (!OneResource(import, refs, data))
        return -1;
    // The mark is read only after every check passes, so it sees the final resource_data.
    ReadXtmOccurrenceMark(occurrence);
    return 0;
}

int ParseXtmTopic(XtmImport& import, const XtmDocument& document, size_t element)
{
    import.topic_index = import.topics.size();
    {
        XtmTopicRecord& added = import.topics.emplace_back();
        // The serial is the topic's position in import.topics.
        added.serial = static_cast<uint32_t>(import.topic_index);
        ParseXtmAttributes(document, element, added.attr_names, added.attr_values);
    }
    // The children add to this topic's lists, never to the topic list.
    XtmTopicRecord& topic = import.topics[import.topic_index];
    int subjectIdentities = 0;
    XtmScan scan = XtmChildren(document, element);
    std::string_view name;
    for (; XtmNextTag(scan, &name); XtmSkipPast(scan)) {
        if (name == "instanceOf") {
            // An empty entry is added first for the parser to fill. Several instanceOf children
            // are allowed here, and a rejected one stays in the list.
            topic.instance_of_refs.emplace_back();
            if (Aborted(import,
                        ParseXtmTopicRef(import, document, scan.position,
                                         topic.instance_of_refs.back()),
                        "InstanceOf"))
                return -1;
        } else if (name == "subjectIdentity") {
            // Every subjectIdentity is parsed into the same list; the repeat check waits until
            // after the loop.
            ++subjectIdentities;
            if (Aborted(import,
                        ParseXtmSubjectIdentity(import, document, scan.position,
                                                topic.subject_identity_refs),
                        "Subjectidentity"))
                return -1;
        } else if (name == "baseName") {
            if (Aborted(import, ParseXtmBaseName(import, document, scan.position), "BaseName"))
                return -1;
        } else if (name == "occurrence") {
            if (Aborted(import, ParseXtmOccurrence(import, document, scan.position), "Occurrence"))
                return -1;
        } else {
            return -1;
        }
    }
    // This message carries its own abort wording, since no Aborted call wraps it.
    if (subjectIdentities > 1) {
        import.Log("Too many SubjectIdentity tags ==> Abort");
        return -1;
    }
    return 0;
}

int ParseXtmMember(XtmImport& import, const XtmDocument& document, size_t element,
                   std::vector<XtmMemberRecord>& members)
{
    // The member is appended before its children are read, so a rejected member stays in the
    // association.
    XtmMemberRecord& member = members.emplace_back();
    int roles = 0;
    XtmScan scan = XtmChildren(document, element);
    std::string_view name;
    for (; XtmNextTag(scan, &name); XtmSkipPast(scan)) {
        if (name == "topicRef") {
            member.player_refs.push_back(Reference(document, scan.position));
            // The list keeps the text as written, for the dependency pass.
            std::string bare = member.player_refs.back();
            // Only the copy is passed, so the log shows the text as XtmHrefKind leaves it while
            // the list keeps the original; the return value is unused.
            XtmHrefKind(bare);
            import.Log("Member :" + bare);
        } else if (name == "subjectIndicatorRef") {
            member.player_refs.push_back(Reference(document, scan.position));
            import.Log("Member :" + member.player_refs.back());
        } else if (name == "resourceRef") {
            // A resourceRef player is stored without a log line.
            member.player_refs.push_back(Reference(document, scan.position));
        } else if (name == "roleSpec") {
            ++roles;
            if (Aborted(import,
                        ParseXtmTopicRef(import, document, scan.position, member.role_ref),
                        "RoleSpec"))
                return -1;
        } else {
            return -1;
        }
    }
    // At least one player of any of the three tags is required; a roleSpec alone does not count.
    if (member.player_refs.empty()) {
        import.Log("No TopicRef, SubjectIndicatorRef or ResourceRef tags");
        return -1;
    }
    if (TooMany(import, roles, "RoleSpec"))
        return -1;
    return 0;
}

int ParseXtmAssociation(XtmImport& import, const XtmDocument& document, size_t element)
{
    XtmAssociationRecord& association = import.associations.emplace_back();
    // The serial is the association's position in import.associations.
    association.serial = static_cast<uint32_t>(import.associations.size() - 1);
    // The chosen scopes come first, ahead of any scope child.
    AddChosenScopes(import, association.scope_refs, association.scope_ids);
    import.Log("Association :");

    int types = 0, scopes = 0;
    XtmScan scan = XtmChildren(document, element);
    std::string_view name;
    for (; XtmNextTag(scan, &name); XtmSkipPast(scan)) {
        if (name == "instanceOf") {
            ++types;
            if (Aborted(import,
                        ParseXtmTopicRef(import, document, scan.position,
                                         association.instance_of_ref),
                        "InstanceOf"))
                return -1;
        } else if (name == "scope") {
            ++scopes;
            if (Aborted(import,
                        ParseScopeOf(import, document, scan.position, association),
                        "Scope"))
                return -1;
        } else if (name == "member") {
            if (Aborted(import,
                        ParseXtmMember(import, document, scan.position, association.members),
                        "Member"))
                return -1;
        } else {
            return -1;
        }
    }
    if (TooMany(import, types, "InstanceOf"))
        return -1;
    if (TooMany(import, scopes, "Scope"))
        return -1;
    // An association needs at least one member.
    if (association.members.empty()) {
        import.Log("No Member tag");
        return -1;
    }
    return 0;
}

bool ParseXtmText(XtmImport& import, std::string_view text)
{
    import.Log("Start parsing the file...");
    XtmDocument document;
    std::string error;
    if (!ReadXtmDocument(text, &document, &error)) {
        import.Log("Incorrect XML, " + error);
        return false;
    }

    // The maps: every topicMap element that is not inside another.
    std::vector<size_t> maps;
    // When a topicMap is found, the scan jumps to its end index, so topicMap elements inside it
    // are not collected as maps of their own.
    for (size_t i = 0; i < document.elements.size();) {
        if (document.elements[i].name == "topicMap") {
            maps.push_back(i);
            i = document.elements[i].end;
        } else {
            ++i;
        }
    }
    import.map_attr_names.clear();
    import.map_attr_values.clear();
    import.map_id.clear();
    // The map fields were cleared just before, so a text without a map leaves them empty rather
    // than holding the previous text's values.
    if (maps.empty()) {
        import.Log("No TopicMap tag");
        return false;
    }
    // Only the first map's attributes are kept. If "id" appears twice, the later value wins.
    ParseXtmAttributes(document, maps.front(), import.map_attr_names, import.map_attr_values);
    for (size_t i = 0; i < import.map_attr_names.size(); ++i)
        if (import.map_attr_names[i] == "id")
            import.map_id = import.map_attr_values[i];

    // The topics and associations of every map go into the same import lists. The first rejection
    // stops the whole text, and earlier records stay.
    for (const size_t map : maps) {
        XtmScan scan = XtmChildren(document, map);
        std::string_view name;
        for (; XtmNextTag(scan, &name); XtmSkipPast(scan)) {
            if (name == "topic") {
                if (ParseXtmTopic(import, document, scan.position) < 0) {
                    import.Log("Incorrect Topic Tag");
                    return false;
                }
            } else if (name == "association") {
                if (ParseXtmAssociation(import, document, scan.position) < 0) {
                    import.Log("Incorrect Association Tag");
                    return false;
                }
            } else {
                import.Log("Incorrect TopicMap tag \"" + std::string(name) + "\", line " +
                           std::to_string(document.elements[scan.position].line));
                return false;
            }
        }
    }
    return true;
}
