// Writing the topic map, or the part of it in one scope, as an XTM 1.0
// file: UTF-8, every text escaped, children in the order of the XTM 1.0
// DTD, ids encoded as xtm_text.h says, CR LF line ends. All data comes
// from the store plug-in under the logged-in user's rights. One export at
// a time, GUI thread only; the state below is process-wide and unlocked.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "lodestore.h"
#include "xtm/xtm_log.h"

// The export's log receives one line per export: the success line, or one
// line that says what failed.

inline constexpr const char* kXtmExportSucceeded = "XTM Export successfully completed\n";

// The running export's state, emptied when an export starts and kept
// until the next one.
extern std::vector<int64_t> g_XtmExportTopicIds;  // as GetAllTopics gave them
extern std::vector<int64_t> g_XtmExportAssocIds;  // as GetAllAssocs gave them
// Exported topics that a written scope list refers to, once each, in the
// order of their first reference.
extern std::vector<int64_t> g_XtmReferencedTopics;
// Documents already written, sorted by id, and, parallel, the id (or, for
// a document that stands for an address, the address) each was written
// under.
extern std::vector<int64_t> g_XtmWrittenDocIds;
extern std::vector<std::string> g_XtmWrittenDocNames;
extern int64_t g_XtmExportScopeId;  // 0: the whole map
extern XtmLogCallback g_XtmExportLog;
extern std::FILE* g_XtmExportStream;  // open only while an export runs

// Writes the file at path and counts what it wrote into the counters, which
// it only increments. wholeMap exports every readable topic whatever
// scopeId holds. Opening, every write and closing are checked: on a
// failure the log gets one line saying what failed, never the success line,
// and the result is false. A regular file (or one a link at path names) is
// written beside and renamed over only once whole and on disk, so a failed
// export leaves the earlier file as it was and no file of its own; a device
// or pipe at path is written to directly.
bool WriteXtmFile(wxString path, XtmLogCallback log, int64_t scopeId, bool wholeMap,
                  long* associations, long* topics, long* documents, long* properties);

// One topic element: its classes (from the link records whose association
// type is 14 and whose role is 16), its name with its scopes, its note, its
// documents and its own properties.
void WriteXtmTopic(TopicRecord* topic, std::string note, long* topics, long* documents,
                   long* properties);
// An association as the logged-in user reads it: its type and its
// readable members with their roles, in the store's order. read is false
// when the store gave nothing (no such association, no readable member, or
// a failed read).
struct XtmStoredAssociation {
    bool read = false;
    int64_t type = 0;
    std::vector<int64_t> members;
    std::vector<int64_t> roles;
    int hidden = 0;  // members the user may not read
};
XtmStoredAssociation ReadXtmAssociation(int64_t assocId);

// One association element, when it has a readable member and, in a scoped
// export, carries the export scope; counted only then.
void WriteXtmAssociation(int64_t assocId, long* associations);
// One document occurrence inside the topic being written, unless the
// document carries scopes of which none is the export scope. Its content is
// written the first time only; later occurrences refer to the first. The
// occurrence's id is marked when inheritable says that the topic's own link
// to the document is: the first one's as d{doc}-{name}, a later one's as
// d{doc}.{topic}-{name}. Every occurrence is counted.
void WriteXtmDocument(int64_t topicId, int64_t docId, bool inheritable, long* documents);
// One occurrence per property of the topic's category at categoryIndex;
// each is counted.
void WriteXtmProperties(int64_t topicId, size_t categoryIndex, PropertyCategory category,
                        long* properties);
// Keeps in scopes, in order, the ids that are exported topics, and appends
// each one that is new to g_XtmReferencedTopics.
void AddReferencedTopics(std::vector<int64_t>& scopes);
// Looks docId up in the sorted written list. Found: sets *name to the name
// it was written under and gives 1. Not found: inserts docId and *name at
// their sorted place (in g_XtmWrittenDocNames) and gives 0.
int FindWrittenDocument(std::vector<int64_t>& writtenIds, int64_t docId, std::string* name);
