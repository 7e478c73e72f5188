// Turning XTM references into database ids. The dependency pass runs once,
// after the whole text is parsed: it classifies every reference, cuts the
// local ones to their bare XTM ids, sizes every id list to its reference
// list (new slots 0), counts each record's unbound local references and
// indexes, per XTM id, the records that wait for it. Binding then visits
// only those records. Plain code, the import's thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xtm/xtm_records.h"

// The value of a record's "id" attribute; empty when it has none.
std::string XtmIdOf(const std::vector<std::string>& names, const std::vector<std::string>& values);

// Classifies every reference of refs (XtmHrefKind), appends a 0 to ids for
// each reference it lacks a slot for, and adds the local ones to pending.
// The number of references.
size_t CountXtmReferences(std::vector<std::string>& refs, std::vector<int64_t>& ids,
                          int32_t& pending);

// Binds dbId into every slot of refs that names xtmId and is still 0, one
// off pending per slot (never below 0). An empty xtmId binds nothing: a
// topic without id is not what an empty reference means.
void BindXtmReference(std::vector<std::string>& refs, std::vector<int64_t>& ids, int32_t& pending,
                      const std::string& xtmId, int64_t dbId);

void ResolveXtmDependencies(XtmImport& import);

// After the dependency pass: logs each id that two topics have, and each
// local id referred to that no topic (nor document occurrence) has.
void LogXtmUndefinedIds(const XtmImport& import);

// After the dependency pass: logs each reference outside the file (another
// file's id, a web address) that the import cannot keep, once, with what it
// was used as (a class, an association type, a role, a member, a scope, a
// subject indicator) and how many uses of each kind are not kept.
void LogXtmOutsideReferences(const XtmImport& import);

// The records that wait for xtmId; null when none does.
const XtmWaitingRecords* XtmRecordsWaitingFor(const XtmImport& import, const std::string& xtmId);
// A record by serial, null once it has left its list.
XtmTopicRecord* FindXtmTopic(XtmImport& import, uint32_t serial);
XtmAssociationRecord* FindXtmAssociation(XtmImport& import, uint32_t serial);

// A topic received dbId: binds it into every reference to xtmId of the
// records waiting for it (class, subject identity, base-name scope, variant
// parameter and resource, occurrence type and scope; association type,
// scope, player and role), each bound slot one off its record's pending
// count (and its occurrence's). Occurrence resource references wait for
// documents, not topics, and are left alone.
void BindXtmTopicId(XtmImport& import, const std::string& xtmId, int64_t dbId);

// One step of a pass over the topic records: the record at index is given
// its database id only, or has its turn (its id if it has none, then all
// it can be fed).
struct XtmTopicStep {
    size_t index = 0;
    bool id_only = false;
};

// The steps of one pass over import.topics: each record's turn once, from
// the last to the first, except that a turn comes after the turns of the
// records it still waits for (the topics its unbound references name, and
// the topics whose document occurrence it refers to), so that a topic is
// fed whole in its turn. Of records that wait for each other in a circle,
// the one the circle comes back to gets its id just before the turn that
// needs it, and its own turn later.
std::vector<XtmTopicStep> XtmTopicPassOrder(const XtmImport& import);
