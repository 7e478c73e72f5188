// What an XTM import reads out of a file and hands to the feeders: one
// record per element, references kept as text beside database-id slots that
// the feed fills, and the state that one import shares between the reader,
// the dependency pass and the feeders. Plain values; one import at a time,
// on the thread that runs it.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "xtm/xtm_log.h"

// Reference texts. The reader stores every reference as the text
// `xlink:href="` followed by the attribute's value (entities decoded, no
// closing quote), or, for a reference tag without an xlink:href, its first
// attribute in the same form, or "" for a tag without attributes. The
// dependency pass classifies each one once with XtmHrefKind, which cuts a
// local reference down to the bare XTM id. Each id slot is 0 until bound.

struct XtmVariantRecord {
    std::vector<std::string> param_refs;
    std::vector<int64_t> param_ids;
    std::string resource;  // resourceRef text, or resourceData content
    int64_t resource_id = 0;
};

struct XtmBaseNameRecord {
    std::string name;  // baseNameString, base64 already undone
    // The chosen import scopes first (reference " ", id set), then one
    // entry per scope reference (id 0).
    std::vector<std::string> scope_refs;
    std::vector<int64_t> scope_ids;
    std::vector<XtmVariantRecord> variants;
};

// What the export's element id says an occurrence is (xtm_text.h).
enum class XtmMark {
    None,      // no id of the export's form: the id is a plain name
    Document,  // marked_name: the title, "\\\\\\\\INHERITABLE" when inheritable
    Property,  // marked_name: category, "\\\\", name, "\\\\heritable" when inheritable
    Note,
};

struct XtmOccurrenceRecord {
    std::string resource_ref;
    int64_t resource_ref_id = 0;
    std::string instance_of_ref;
    int64_t instance_of_id = 0;
    std::vector<std::string> scope_refs;  // chosen scopes first, as in a base name
    std::vector<int64_t> scope_ids;
    std::optional<std::string> resource_data;  // base64 already undone
    std::vector<std::string> attr_names;
    std::vector<std::string> attr_values;  // the XTM id is the value named "id", as written
    int32_t pending = 0;
    XtmMark mark = XtmMark::None;
    std::string marked_name;  // the decoded name of a Document or Property mark
};

struct XtmMemberRecord {
    std::vector<std::string> player_refs;  // topicRef, subjectIndicatorRef, resourceRef
    std::vector<int64_t> player_ids;
    std::string role_ref;  // empty when the member has no roleSpec reference
    int64_t role_id = 0;
};

struct XtmTopicRecord {
    int64_t db_id = 0;
    std::vector<std::string> instance_of_refs;  // "" for an instanceOf without reference
    std::vector<int64_t> instance_of_ids;
    std::vector<std::string> subject_identity_refs;
    std::vector<int64_t> subject_identity_ids;
    std::vector<XtmBaseNameRecord> base_names;
    std::vector<XtmOccurrenceRecord> occurrences;
    int32_t pending = 0;  // local references of the topic and its parts still unbound
    std::vector<std::string> attr_names;
    std::vector<std::string> attr_values;  // the XTM id is the value named "id"
    // Place in file order, fixed for the import: records may leave the
    // list, the ones left keep ascending serials.
    uint32_t serial = 0;
    // Set by the feed for a topic found by name that the user may only
    // read: it may be linked to, but nothing of it is changed.
    bool read_only = false;
};

struct XtmAssociationRecord {
    std::string instance_of_ref;  // the association type; empty without instanceOf
    int64_t instance_of_id = 0;
    std::vector<std::string> scope_refs;  // chosen scopes first
    std::vector<int64_t> scope_ids;
    std::vector<XtmMemberRecord> members;
    int32_t pending = 0;
    uint32_t serial = 0;  // as in XtmTopicRecord
};

struct XtmRefListRecord {
    std::vector<std::string> refs;
    std::vector<int64_t> ids;
    int32_t pending = 0;
};

// The records that hold a local reference to one XTM id, by serial, each
// once, ascending.
struct XtmWaitingRecords {
    std::vector<uint32_t> topics;
    std::vector<uint32_t> associations;
};

// A property an occurrence holds, collected until its topic's properties
// are stored.
struct XtmProperty {
    std::string category;
    std::string name;
    std::string value;
    bool inheritable = false;
};

// Topics or associations fed per committed batch. Each export inside a
// batch takes a savepoint whose cost grows with the writes the transaction
// holds, so a whole map in one batch is slower than a commit per call; a
// hundred keeps both savepoints and commits cheap.
inline constexpr size_t kXtmBatchSize = 100;

// One import: built fresh for each, so nothing of an earlier import (its
// records, counters, first-topic link or classified scopes) carries over.
struct XtmImport {
    // Given by the caller.
    int64_t owner = 0;
    int64_t group = 0;
    std::string rights = "wr-";
    XtmLogCallback log = nullptr;
    std::vector<int64_t> chosen_scopes;  // no 0 among them
    // The scope that new topics, associations and documents get: the first
    // chosen scope, else the main window's filter when the import started.
    int64_t scope_filter = 0;
    // Topics, or associations, whose writes the store commits together
    // where the plug-in offers a write batch; 0 commits once per call.
    size_t batch_size = kXtmBatchSize;

    // Filled by the reader.
    std::vector<std::string> map_attr_names;  // of the first topicMap
    std::vector<std::string> map_attr_values;
    std::string map_id;  // its last "id" attribute; "" without
    std::vector<XtmTopicRecord> topics;  // file order
    std::vector<XtmAssociationRecord> associations;
    size_t topic_index = 0;  // the topic being parsed
    std::vector<XtmRefListRecord> ref_lists;  // never filled

    // Filled by the dependency pass: every local XTM id referred to, and
    // the records that wait for it, so that binding an id visits only those.
    std::unordered_map<std::string, XtmWaitingRecords> waiting;

    // Kept by the feeders.
    bool batch_open = false;
    size_t batch_fed = 0;  // topics or associations fed in the open batch
    bool batch_committed = false;  // some batch of this import was kept
    bool stopped = false;  // a batch could not be committed: nothing more is fed
    // The store refused a write for lack of room: nothing more is fed, and
    // what was stored stays.
    bool disk_full = false;
    long topic_count = 0;
    long association_count = 0;
    long document_count = 0;
    long property_count = 0;
    bool first_topic_linked = false;
    std::vector<int64_t> classified_scopes;
    // Whether the file carries the export's element ids (every topic id of
    // the form t{digits}): an occurrence without id is then a note.
    bool writer_marks = false;
    // Properties collected per topic record (by serial), stored once when
    // the record leaves.
    std::unordered_map<uint32_t, std::vector<XtmProperty>> collected_properties;
    // Topics this import created whose properties were not stored yet:
    // there is nothing of theirs to merge with.
    std::unordered_set<int64_t> fresh_topics;
    // Collected properties of fresh topics that wait to be stored together
    // (FlushXtmProperties), in the order they were collected.
    std::vector<std::pair<int64_t, std::vector<XtmProperty>>> properties_waiting;
    // Each inheritable document and the topics whose occurrence of it the
    // file marks inheritable, and each document and the topics it gives it
    // to unmarked: the export writes it with the class, marked, and again
    // with every heir.
    std::unordered_map<int64_t, std::vector<int64_t>> inheritable_holders;
    std::unordered_map<int64_t, std::vector<int64_t>> document_linkers;
    // Class links (class, member) and association types the association
    // feed has made: each is asked of the store once.
    std::set<std::pair<int64_t, int64_t>> class_links_made;
    // Class links (class, member) of a file with the export's ids, made
    // once the associations are; those a stop left unmade stay.
    std::vector<std::pair<int64_t, int64_t>> deferred_class_links;
    std::unordered_set<int64_t> association_types_made;
    // The names topics were given or found under, for the log.
    std::unordered_map<int64_t, std::string> topic_names;
    // Associations that were in the repository before the feed, and those
    // it made: the store answers with an association it already holds when
    // one of the same type links the same two members, whatever else it
    // links.
    std::unordered_set<int64_t> associations_before;
    std::unordered_set<int64_t> associations_made;
    // Each association the association feed made or found, with each set
    // of scopes (sorted) an element of the file gave it: an element that
    // repeats one adds nothing.
    std::set<std::pair<int64_t, std::vector<int64_t>>> association_scopes_given;
    // Documents stored for a web address: a second occurrence of the
    // address links the same document.
    std::unordered_map<std::string, int64_t> address_documents;
    // The start of the note this import gave each topic: a second one
    // replaces it, and the log says which.
    std::unordered_map<int64_t, std::string> notes_given;

    void Log(std::string line) const
    {
        if (log)
            log(std::move(line));
    }
};
