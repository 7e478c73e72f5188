// The occurrence feeder: what an occurrence is (a link to a document
// already stored, a web address, the note, a property or a document) comes
// from the export's id marks when the file has them, else from the id's
// form and the length of the data.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "documents/note_loading.h"
#include "shell/globals.h"
#include "shell/main_window_seam.h"
#include "shell/platform/folders.h"
#include "shell/plugin_binding.h"
#include "shell/sql_text.h"
#include "shell/timestamp.h"
#include "xtm/xtm_feeders.h"
#include "xtm/xtm_references.h"
#include "xtm/xtm_scanner.h"
#include "xtm/xtm_text.h"

namespace {

constexpr std::string_view kHeritableSuffix = "\\\\heritable";
constexpr std::string_view kPropertySeparator = "\\\\";
// A fed occurrence waits for nothing; this marks it for removal.
constexpr int32_t kFed = -1;

void Decrease(int32_t& pending, int32_t by)
{
    pending = std::max<int32_t>(0, pending - by);
}

// The text after the last dot, unless that dot comes first.
std::string TextAfterLastDot(const std::string& text)
{
    const size_t dot = text.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : text.substr(dot + 1);
}

// Cuts the inheritable suffix off a document name; true when it had one.
bool CutInheritableSuffix(std::string& name)
{
    if (name.size() <= kXtmInheritableSuffix.size() || !name.ends_with(kXtmInheritableSuffix))
        return false;
    name.resize(name.size() - kXtmInheritableSuffix.size());
    return true;
}

// Every topic waiting for the document under xtmId gets it.
void BindDocument(XtmImport& import, const std::string& xtmId, int64_t docId)
{
    const XtmWaitingRecords* waiting = XtmRecordsWaitingFor(import, xtmId);
    if (!waiting || xtmId.empty())
        return;
    for (const uint32_t serial : waiting->topics) {
        XtmTopicRecord* topic = FindXtmTopic(import, serial);
        if (!topic)
            continue;
        BindXtmDocumentReference(import, topic->instance_of_refs, topic->instance_of_ids,
                                 topic->pending, xtmId, docId, *topic);
        BindXtmDocumentReference(import, topic->subject_identity_refs,
                                 topic->subject_identity_ids, topic->pending, xtmId, docId,
                                 *topic);
        for (size_t b = 0; b < topic->base_names.size(); ++b) {
            BindXtmDocumentReference(import, topic->base_names[b].scope_refs,
                                     topic->base_names[b].scope_ids, topic->pending, xtmId, docId,
                                     *topic);
            for (size_t v = 0; v < topic->base_names[b].variants.size(); ++v) {
                BindXtmDocumentReference(import, topic->base_names[b].variants[v].param_refs,
                                         topic->base_names[b].variants[v].param_ids,
                                         topic->pending, xtmId, docId, *topic);
                XtmVariantRecord& variant = topic->base_names[b].variants[v];
                if (variant.resource_id == 0 && variant.resource == xtmId) {
                    variant.resource_id = docId;
                    Decrease(topic->pending, 1);
                }
            }
        }
        // Links added while binding are new occurrences at the end.
        const size_t count = topic->occurrences.size();
        for (size_t j = 0; j < count; ++j) {
            if (topic->occurrences[j].pending == kFed)
                continue;
            {
                XtmOccurrenceRecord& occurrence = topic->occurrences[j];
                if (occurrence.resource_ref_id == 0 && occurrence.resource_ref == xtmId) {
                    occurrence.resource_ref_id = docId;
                    Decrease(topic->pending, 1);
                    Decrease(occurrence.pending, 1);
                }
            }
            if (topic->occurrences[j].instance_of_id == 0 &&
                !topic->occurrences[j].instance_of_ref.empty() &&
                topic->occurrences[j].instance_of_ref == xtmId) {
                topic->occurrences[j].instance_of_ref.clear();
                Decrease(topic->pending, 1);
                Decrease(topic->occurrences[j].pending, 1);
                AddXtmOccurrence(topic->occurrences, import.chosen_scopes).resource_ref_id = docId;
            }
            // Moved out: binding may append to the list they live in.
            std::vector<std::string> refs = std::move(topic->occurrences[j].scope_refs);
            std::vector<int64_t> ids = std::move(topic->occurrences[j].scope_ids);
            const size_t before = refs.size();
            int32_t counter = static_cast<int32_t>(before);
            BindXtmDocumentReference(import, refs, ids, counter, xtmId, docId, *topic);
            const auto bound = static_cast<int32_t>(before - refs.size());
            XtmOccurrenceRecord& occurrence = topic->occurrences[j];
            occurrence.scope_refs = std::move(refs);
            occurrence.scope_ids = std::move(ids);
            Decrease(occurrence.pending, bound);
            Decrease(topic->pending, bound);
        }
    }
}

// Uploads one document for the topic; its new id, or 0 when the store
// refused it (logged; *titleTaken tells a title another document has).
int64_t UploadDocument(XtmImport& import, int64_t topicId, const std::string& title,
                       const std::string& type, const std::string& content, bool* titleTaken)
{
    *titleTaken = false;
    const std::unique_ptr<char, decltype(&std::free)> escaped(
        EscapeSqlText(content.data(), content.size(), false), &std::free);
    if (!escaped) {
        import.Log("Document " + title + " not stored: not enough memory");
        return 0;
    }
    int status = -1;
    int64_t newId = 0, groupOut = 0, sizeOut = 0, limit = 0;
    std::string rightsOut, dateOut;
    const TopicRecord* current = CurrentTopic();
    store::Threaded_Upload(g_DatabaseName.utf8_string().c_str(), g_ServerAddress.c_str(),
                           g_UserName.c_str(), g_LoginPassword.c_str(), g_PasswordPrefix,
                           std::string(g_RootFolder.mb_str()), HomeFolder().utf8_string(),
                           import.owner, import.group, import.rights.c_str(), g_MaxAllowedPacket,
                           topicId, escaped.get(), static_cast<int64_t>(std::strlen(escaped.get())),
                           type, title, static_cast<int64_t>(content.size()),
                           &status, false, import.scope_filter,
                           current ? *current : TopicRecord(), MakeTimestamp, g_GroupsSql,
                           g_IsAdmin, &rightsOut, &newId, &groupOut, &sizeOut, &dateOut, &limit);
    if (status == 0 && newId != 0)
        return newId;
    *titleTaken = status == 1;
    const char* why = status == 1   ? "a document of that title exists"
                      : status == 3 ? "not enough memory"
                      : status > 3  ? "too large for the server"
                                    : "the store failed";
    import.Log("Document " + title + " not stored: " + why);
    return 0;
}

// Links a document stored before to the topic.
void LinkDocument(XtmImport& import, int64_t topicId, int64_t docId)
{
    if (store::LinkDoc(topicId, docId, nullptr, nullptr) != 0)
        import.Log("Document " + std::to_string(docId) + " could not be linked to topic " +
                   XtmTopicLabel(import, topicId));
}

// The document titled title that an import of the file stored before: the
// address's document (its body the one blank, or none), or a document the
// topic holds; *held tells whether the topic holds it. 0 when there is none.
int64_t StoredXtmDocument(int64_t topicId, const std::string& title, bool address, bool* held)
{
    *held = false;
    std::vector<SearchRecord> hits;
    store::ExactSearch(&hits, title, false, false, true, false, false, true, 0, 0, 0, 0, "", "",
                       "", "", 0, g_CurrentUserId, g_GroupsSql, g_IsAdmin);
    for (const SearchRecord& hit : hits) {
        if (hit.kind != SearchKindDocument || hit.id == 0 || hit.name != title)
            continue;
        if (address && hit.size > static_cast<int64_t>(kXtmAddressBody.size()))
            return 0;
        std::vector<int64_t> topics;
        std::vector<std::string> names, rights;
        std::vector<int64_t> owners, groups;
        store::GetTopicsFromDocument(hit.id, g_CurrentUserId, g_GroupsSql, g_IsAdmin, &topics,
                                     &names, &owners, &groups, &rights);
        *held = std::find(topics.begin(), topics.end(), topicId) != topics.end();
        return address || *held ? hit.id : 0;
    }
    return 0;
}

// The file gives the topic the document through a plain occurrence: the
// topic holds it, or, when a class of the topic holds it inheritable, is
// an heir that only lists it.
void AddDocumentLinker(XtmImport& import, int64_t docId, int64_t topicId)
{
    import.document_linkers[docId].push_back(topicId);
}

// The file marks the topic's own link to the document inheritable.
void HoldInheritable(XtmImport& import, int64_t topicId, int64_t docId, const std::string& title)
{
    if (store::InheritDoc(topicId, docId, true) != 0)
        import.Log("Document " + title + " could not be made inheritable");
    import.inheritable_holders[docId].push_back(topicId);
}

// A document occurrence; the document's id, 0 when it was not stored.
// A web address keeps an empty type.
int64_t FeedDocument(XtmImport& import, int64_t topicId, const XtmOccurrenceRecord& occurrence,
                     std::string title, const std::string& content, const std::string& bindId,
                     bool address = false)
{
    const bool inheritable = !address && CutInheritableSuffix(title);
    const std::string type = address ? std::string() : TextAfterLastDot(title);
    const std::string documentTitle = XtmDocumentTitle(title, content);
    bool titleTaken = false;
    const int64_t docId =
        UploadDocument(import, topicId, documentTitle, type, content, &titleTaken);
    if (docId == 0 && titleTaken) {
        // Stored by an import of the file that stopped before the topics
        // that refer to it: they are linked to it now, as they would have
        // been then.
        bool held = false;
        const int64_t stored = StoredXtmDocument(topicId, documentTitle, address, &held);
        if (stored == 0)
            return 0;
        if (!held)
            LinkDocument(import, topicId, stored);
        if (inheritable)
            HoldInheritable(import, topicId, stored, title);
        else
            AddDocumentLinker(import, stored, topicId);
        AddXtmDocumentScopes(import, stored, occurrence.scope_ids);
        BindDocument(import, bindId, stored);
        return stored;
    }
    if (docId == 0)
        return 0;
    ++import.document_count;
    if (inheritable)
        HoldInheritable(import, topicId, docId, title);
    else
        AddDocumentLinker(import, docId, topicId);
    AddXtmDocumentScopes(import, docId, occurrence.scope_ids);
    BindDocument(import, bindId, docId);
    return docId;
}

// The plain text of a note, as the note editor stores it beside the note
// for searching: the text of its paragraphs when it is rich text.
std::string NotePlainText(const std::string& note)
{
    return ReadNote(note)->GetText().utf8_string();
}

// The start of a note's text on one line, to tell it in the log.
std::string NoteExcerpt(const std::string& plain)
{
    constexpr size_t kLength = 40;
    std::string excerpt;
    for (const char c : plain) {
        const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
        if (blank && (excerpt.empty() || excerpt.back() == ' '))
            continue;
        // Cut before a character, never inside one.
        if (excerpt.size() >= kLength && (static_cast<unsigned char>(c) & 0xC0) != 0x80)
            return excerpt + "...";
        excerpt += blank ? ' ' : c;
    }
    if (!excerpt.empty() && excerpt.back() == ' ')
        excerpt.pop_back();
    return excerpt;
}

void FeedNote(XtmImport& import, int64_t topicId, const XtmOccurrenceRecord& occurrence,
              const std::string& text)
{
    const std::string plain = NotePlainText(text);
    const int64_t noteId = store::SaveNote(import.owner, import.group, topicId, {}, text.c_str(),
                                           plain.c_str(), false, MakeTimestamp);
    if (noteId == 0) {
        import.Log("The note of topic " + XtmTopicLabel(import, topicId) +
                   " could not be stored");
        return;
    }
    // A topic has one note: a second one of the file takes its place.
    std::string excerpt = NoteExcerpt(plain);
    const auto [given, first] = import.notes_given.try_emplace(topicId, excerpt);
    if (!first) {
        import.Log("Topic " + XtmTopicLabel(import, topicId) + ": note \"" + given->second +
                   "\" not kept, a topic has one note");
        given->second = std::move(excerpt);
    }
    AddXtmDocumentScopes(import, noteId, occurrence.scope_ids);
}

void Collect(XtmImport& import, const XtmTopicRecord& topic, XtmProperty property)
{
    import.collected_properties[topic.serial].push_back(std::move(property));
}

// A property in the export's form: category, two backslashes, name, and
// two backslashes and "heritable" when inheritable.
void CollectMarkedProperty(XtmImport& import, const XtmTopicRecord& topic,
                           const XtmOccurrenceRecord& occurrence, const std::string& value)
{
    std::string name = occurrence.marked_name;
    const bool inheritable = name.ends_with(kHeritableSuffix);
    if (inheritable)
        name.resize(name.size() - kHeritableSuffix.size());
    const size_t separator = name.find(kPropertySeparator);
    if (separator == std::string::npos)
        return;
    Collect(import, topic,
            {name.substr(0, separator), name.substr(separator + kPropertySeparator.size()), value,
             inheritable});
}

// The name a property takes from an occurrence type that is an address:
// its last segment ("born" of "http://example.org/psi/born" or of
// "http://example.org/psi#born").
std::string LastSegment(std::string address)
{
    if (address.starts_with("xlink:href=\""))
        address.erase(0, 12);
    while (!address.empty() && (address.back() == '/' || address.back() == '#'))
        address.pop_back();
    const size_t cut = address.find_last_of("/#");
    return cut == std::string::npos ? address : address.substr(cut + 1);
}

// A short occurrence of a file without the export's marks: named after its
// type (the type topic's name, or the last segment of a type's address),
// or read from its id's backslash-separated parts. One it cannot name is
// logged.
void CollectPlainProperty(XtmImport& import, const XtmTopicRecord& topic,
                          const XtmOccurrenceRecord& occurrence, const std::string& value)
{
    const std::string notKept = "Topic " + XtmTopicLabel(import, topic.db_id) + ": occurrence \"" +
                                value + "\" not kept, ";
    std::string typeName;
    if (occurrence.instance_of_id != 0)
        typeName = XtmTopicLabel(import, occurrence.instance_of_id);
    else if (!occurrence.instance_of_ref.empty())
        typeName = LastSegment(occurrence.instance_of_ref);
    if (!typeName.empty()) {
        // Occurrences are fed from the last: of two of one type, the first
        // in the file is fed last and stays.
        std::vector<XtmProperty>& collected = import.collected_properties[topic.serial];
        const auto same = std::find_if(collected.begin(), collected.end(),
                                       [&typeName](const XtmProperty& p) {
                                           return p.category == "Default" && p.name == typeName;
                                       });
        if (same != collected.end()) {
            import.Log("Topic " + XtmTopicLabel(import, topic.db_id) + ": occurrence \"" +
                       same->value + "\" not kept, the topic has one property " + typeName);
            same->value = value;
        } else {
            Collect(import, topic, {"Default", typeName, value, false});
        }
        return;
    }
    const std::string v = XtmIdOf(occurrence.attr_names, occurrence.attr_values);
    const size_t n = v.size();
    auto separatorAt = [&v](size_t at) { return v[at] == '\\' || v[at + 1] == '\\'; };
    size_t p = n >= 3 ? n - 2 : 0;
    while (p >= 1 && !separatorAt(p))
        --p;
    if (p < 1) {
        import.Log(notKept + "it has no type and no property name");
        return;
    }
    size_t r = p >= 4 ? p - 3 : 0;
    while (r >= 1 && !separatorAt(r))
        --r;
    if (r >= 1 && p >= r + 2)
        Collect(import, topic, {v.substr(0, r - 1), v.substr(r + 1, p - 2 - r), value, true});
    else if (r < 1)
        Collect(import, topic, {v.substr(0, p - 1), v.substr(p + 1, n - 1 - p), value, false});
    else
        import.Log(notKept + "its id \"" + v + "\" names no property");
}

// Feeds one occurrence, already taken out of its topic's list; true when a
// document was stored.
bool FeedOccurrence(XtmImport& import, size_t topicIndex, const XtmOccurrenceRecord& occurrence)
{
    const XtmTopicRecord& topic = import.topics[topicIndex];
    const int64_t topicId = topic.db_id;
    // The export marks a topic's own inheritable link in the occurrence's id.
    std::string marked =
        occurrence.mark == XtmMark::Document ? occurrence.marked_name : std::string();
    const bool markedInheritable = CutInheritableSuffix(marked);
    if (occurrence.resource_ref_id != 0) {
        LinkDocument(import, topicId, occurrence.resource_ref_id);
        if (markedInheritable)
            HoldInheritable(import, topicId, occurrence.resource_ref_id, marked);
        else
            AddDocumentLinker(import, occurrence.resource_ref_id, topicId);
        return false;
    }
    if (!occurrence.resource_data) {
        std::string address = occurrence.resource_ref;
        if (address.starts_with("xlink:href=\""))
            address.erase(0, 12);
        // One document per address, however many topics point at it.
        const auto known = import.address_documents.find(address);
        const bool made = known == import.address_documents.end();
        int64_t docId = 0;
        if (!made) {
            docId = known->second;
            LinkDocument(import, topicId, docId);
            AddXtmDocumentScopes(import, docId, occurrence.scope_ids);
        } else {
            docId = FeedDocument(import, topicId, occurrence, address,
                                 std::string(kXtmAddressBody), std::string(), true);
            if (docId == 0)
                return false;
            import.address_documents.emplace(address, docId);
        }
        if (markedInheritable)
            HoldInheritable(import, topicId, docId, address);
        else
            AddDocumentLinker(import, docId, topicId);
        return made;
    }

    const std::string& data = *occurrence.resource_data;
    const std::string id = XtmIdOf(occurrence.attr_names, occurrence.attr_values);
    switch (occurrence.mark) {
    case XtmMark::Note:
        FeedNote(import, topicId, occurrence, data);
        return false;
    case XtmMark::Document:
        return FeedDocument(import, topicId, occurrence, occurrence.marked_name, data, id) != 0;
    case XtmMark::Property:
        CollectMarkedProperty(import, topic, occurrence, data);
        return false;
    case XtmMark::None:
        break;
    }

    // The export writes a note without id; other files say what an
    // occurrence is by its id's extension, or by its data.
    std::string type;
    if (!id.empty())
        type = TextAfterLastDot(id);
    else if (import.writer_marks && occurrence.instance_of_ref.empty())
        type = "note";
    else if (data.find('\\') != std::string::npos || data.size() > 30)
        type = "note";
    if (type == "note") {
        FeedNote(import, topicId, occurrence, data);
        return false;
    }
    if (!data.empty() && data.size() < 30) {
        CollectPlainProperty(import, topic, occurrence, data);
        return false;
    }
    return FeedDocument(import, topicId, occurrence, id, data, id) != 0;
}

uint64_t ContentHash(const std::string& content)
{
    uint64_t hash = 14695981039346656037ull;
    for (const char c : content) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace

std::string XtmDocumentTitle(const std::string& title, const std::string& content)
{
    if (title.empty()) {
        char hash[17];
        std::snprintf(hash, sizeof hash, "%016llx",
                      static_cast<unsigned long long>(ContentHash(content)));
        return "Untitled " + std::string(hash);
    }
    if (std::all_of(title.begin(), title.end(),
                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return "Document " + title;
    return title;
}

void BindXtmDocumentReference(XtmImport& import, std::vector<std::string>& refs,
                              std::vector<int64_t>& ids, int32_t& pending,
                              const std::string& xtmId, int64_t docId, XtmTopicRecord& topic)
{
    if (xtmId.empty())
        return;
    size_t links = 0;
    for (size_t i = 0; i < refs.size();) {
        if (refs[i] == xtmId && (i >= ids.size() || ids[i] == 0)) {
            refs.erase(refs.begin() + static_cast<std::ptrdiff_t>(i));
            if (i < ids.size())
                ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(i));
            Decrease(pending, 1);
            ++links;
        } else {
            ++i;
        }
    }
    // refs may live in one of the topic's occurrences: the list grows only
    // once they are no longer used.
    for (size_t k = 0; k < links; ++k)
        AddXtmOccurrence(topic.occurrences, import.chosen_scopes).resource_ref_id = docId;
}

bool FeedXtmOccurrences(XtmImport& import, size_t topicIndex)
{
    bool stored = false;
    // From the last to the first; links that binding appends come after
    // and are fed in turn.
    size_t begin = 0;
    size_t end = import.topics[topicIndex].occurrences.size();
    while (begin < end && !XtmImportStopped(import)) {
        for (size_t k = end; k-- > begin && !XtmImportStopped(import);) {
            XtmOccurrenceRecord& slot = import.topics[topicIndex].occurrences[k];
            if (slot.pending != 0)
                continue;
            const XtmOccurrenceRecord occurrence = std::move(slot);
            slot = XtmOccurrenceRecord();
            slot.pending = kFed;
            if (FeedOccurrence(import, topicIndex, occurrence))
                stored = true;
        }
        begin = end;
        end = import.topics[topicIndex].occurrences.size();
    }
    std::erase_if(import.topics[topicIndex].occurrences,
                  [](const XtmOccurrenceRecord& occurrence) { return occurrence.pending == kFed; });
    return stored;
}

namespace {

// The topic's own categories with the collected properties added, or
// replacing theirs by category and name.
void MergeXtmProperties(std::vector<PropertyCategory>& own, const std::vector<XtmProperty>& collected)
{
    for (PropertyCategory& category : own) {
        const size_t n = category.names.size();
        category.values.resize(n);
        category.inheritable.resize(n, false);
        category.inheritable_loaded.assign(n, false);
        category.overrides_inherited.clear();
    }
    for (const XtmProperty& property : collected) {
        auto category = std::find_if(own.begin(), own.end(), [&property](const PropertyCategory& c) {
            return c.category == property.category;
        });
        if (category == own.end()) {
            own.emplace_back();
            own.back().category = property.category;
            category = own.end() - 1;
        }
        const auto name =
            std::find(category->names.begin(), category->names.end(), property.name);
        if (name != category->names.end()) {
            const size_t at = static_cast<size_t>(name - category->names.begin());
            category->values[at] = property.value;
            category->inheritable[at] = property.inheritable;
        } else {
            category->names.push_back(property.name);
            category->values.push_back(property.value);
            category->inheritable.push_back(property.inheritable);
            category->inheritable_loaded.push_back(false);
        }
    }
}

void LogPropertiesNotStored(const XtmImport& import, int64_t topicId)
{
    import.Log("The properties of topic " + XtmTopicLabel(import, topicId) +
               " could not be stored");
}

void SaveXtmProperties(XtmImport& import, int64_t topicId, std::vector<PropertyCategory>& own,
                       size_t collected)
{
    if (store::SaveProps(topicId, &own) != 0) {
        LogPropertiesNotStored(import, topicId);
        return;
    }
    import.property_count += static_cast<long>(collected);
}

// An occurrence as the log names it: its document or property name, its
// id, its address, the document it links, or the start of its text.
std::string OccurrenceName(const XtmOccurrenceRecord& occurrence)
{
    if (occurrence.mark == XtmMark::Document || occurrence.mark == XtmMark::Property)
        return occurrence.marked_name;
    if (std::string id = XtmIdOf(occurrence.attr_names, occurrence.attr_values); !id.empty())
        return id;
    if (occurrence.resource_ref_id != 0)
        return "document " + std::to_string(occurrence.resource_ref_id);
    if (!occurrence.resource_ref.empty())
        return occurrence.resource_ref.starts_with("xlink:href=\"")
                   ? occurrence.resource_ref.substr(12)
                   : occurrence.resource_ref;
    return NoteExcerpt(occurrence.resource_data.value_or(std::string()));
}

// Enough lists per statement that the commit is a small share of it.
constexpr size_t kPropertyListsAtOnce = 500;

}  // namespace

void StoreXtmProperties(XtmImport& import, const XtmTopicRecord& topic)
{
    if (XtmImportStopped(import))
        return;
    const auto found = import.collected_properties.find(topic.serial);
    if (found == import.collected_properties.end())
        return;
    std::vector<XtmProperty> collected = std::move(found->second);
    import.collected_properties.erase(found);
    if (collected.empty() || topic.db_id == 0)
        return;

    // A topic the import made has nothing to merge with.
    const bool fresh = import.fresh_topics.erase(topic.db_id) != 0;
    if (fresh && store::SavePropsOfTopics) {
        import.properties_waiting.emplace_back(topic.db_id, std::move(collected));
        if (import.properties_waiting.size() >= kPropertyListsAtOnce)
            FlushXtmProperties(import);
        return;
    }
    FlushXtmProperties(import);
    std::vector<PropertyCategory> own, inherited;
    if (!fresh && store::GetPropertiesForReporting(topic.db_id, &own, &inherited) != 0) {
        // Saving over a list that could not be read would drop what it holds.
        import.Log("The properties of topic " + XtmTopicLabel(import, topic.db_id) +
                   " could not be read: none stored");
        return;
    }
    MergeXtmProperties(own, collected);
    SaveXtmProperties(import, topic.db_id, own, collected.size());
}

void FlushXtmProperties(XtmImport& import)
{
    if (import.properties_waiting.empty() || XtmImportStopped(import))
        return;
    std::vector<TopicProperties> lists;
    for (const auto& [topicId, collected] : import.properties_waiting) {
        TopicProperties& list = lists.emplace_back();
        list.topic_id = topicId;
        MergeXtmProperties(list.categories, collected);
    }
    if (store::SavePropsOfTopics(&lists) == 0) {
        for (const auto& waiting : import.properties_waiting)
            import.property_count += static_cast<long>(waiting.second.size());
    } else {
        // Stored one by one, each list succeeds or fails on its own; after
        // a stop none is tried, and each is named.
        for (size_t i = 0; i < lists.size(); ++i)
            if (XtmImportStopped(import))
                LogPropertiesNotStored(import, lists[i].topic_id);
            else
                SaveXtmProperties(import, lists[i].topic_id, lists[i].categories,
                                  import.properties_waiting[i].second.size());
    }
    import.properties_waiting.clear();
}

void LogXtmWritesLeft(XtmImport& import)
{
    for (const auto& waiting : import.properties_waiting)
        LogPropertiesNotStored(import, waiting.first);
    import.properties_waiting.clear();
    std::vector<uint32_t> serials;
    for (const auto& [serial, collected] : import.collected_properties)
        if (!collected.empty())
            serials.push_back(serial);
    std::sort(serials.begin(), serials.end());
    for (const uint32_t serial : serials)
        if (const XtmTopicRecord* topic = FindXtmTopic(import, serial); topic && topic->db_id != 0)
            LogPropertiesNotStored(import, topic->db_id);
    import.collected_properties.clear();
    const std::string stopped = " not made: the import stopped";
    for (const auto& [cls, topic] : import.deferred_class_links)
        if (!import.class_links_made.contains({cls, topic}))
            import.Log(XtmClassLinkLabel(import, cls, topic) + stopped);
    import.deferred_class_links.clear();
    for (const XtmTopicRecord& topic : import.topics) {
        if (topic.db_id == 0 || topic.read_only)
            continue;
        for (const int64_t cls : topic.instance_of_ids)
            if (cls != 0 && cls != topic.db_id)
                import.Log(XtmClassLinkLabel(import, cls, topic.db_id) + stopped);
        for (const XtmOccurrenceRecord& occurrence : topic.occurrences)
            import.Log("Topic " + XtmTopicLabel(import, topic.db_id) + ": occurrence \"" +
                       OccurrenceName(occurrence) + "\" not kept, the import stopped");
    }
}

void SettleXtmInheritableDocuments(XtmImport& import)
{
    for (auto& [docId, holders] : import.inheritable_holders) {
        std::sort(holders.begin(), holders.end());
        holders.erase(std::unique(holders.begin(), holders.end()), holders.end());
        std::vector<int64_t> linked = holders;
        const auto linkers = import.document_linkers.find(docId);
        if (linkers != import.document_linkers.end())
            linked.insert(linked.end(), linkers->second.begin(), linkers->second.end());
        std::sort(linked.begin(), linked.end());
        linked.erase(std::unique(linked.begin(), linked.end()), linked.end());
        if (linked.size() < 2)
            continue;
        // An heir lists what a class above it holds inheritable; the file
        // gave it a link that the store would not keep.
        for (const int64_t topic : linked) {
            std::vector<int64_t> classes;
            store::GetClassesFromTopic(topic, &classes);
            const bool heir = std::any_of(classes.begin(), classes.end(), [&](int64_t cls) {
                return cls != topic && std::binary_search(holders.begin(), holders.end(), cls);
            });
            if (heir)
                store::UnlinkDoc(topic, docId);
        }
    }
    import.inheritable_holders.clear();
    import.document_linkers.clear();
}
