// Feeding the resolved records of an XTM import into the store, and
// freeing what is left of them. Everything runs on the GUI thread, inside
// the import, with the logged-in user's context and lookup caches. Ids 0
// and 1 that the store answers for a refused link are never taken as
// associations; no id of 0 and no empty name is handed to the store.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xtm/xtm_records.h"

// Gives every topic its database id (a readable topic of the same name, or
// a new one), binds it, makes the class links, feeds the occurrences and
// scopes of the topics the user may write, stores the properties each turn
// of a topic collected, and last feeds the associations. A topic's turn
// comes after those of the topics it refers to, so that the batch that
// stores a topic holds what the file gives it. Counts into the import.
void FeedXtmTopics(XtmImport& import);

// Opens the store's write batch for the feed, where the plug-in offers one
// and the import's batch_size is not 0; without it each call commits alone.
void OpenXtmBatch(XtmImport& import);

// Before each topic or association is fed: commits the open batch once it
// holds batch_size of them (with the properties waiting to be stored, so
// that no topic is committed without them) and opens the next; without
// mayCommit the batch goes on growing. False once the import is stopped
// (XtmImportStopped): nothing more is fed.
bool NextInXtmBatch(XtmImport& import, bool mayCommit = true);

// True once nothing more may be fed: a commit failed, or the store said
// (asked here, where the plug-in tells) that a write was refused because
// the disk holding the repository is full.
bool XtmImportStopped(XtmImport& import);

// Commits the open batch, if any; false when that failed or an earlier
// commit did (the import is stopped then).
bool CommitXtmBatch(XtmImport& import);

// Moves the bound scope ids out of the base names (a base name left
// without scopes leaves the list) and gives them to the topic, each made
// an instance of the scope class.
void FeedXtmTopicScopes(XtmImport& import, int64_t topicId,
                        std::vector<XtmBaseNameRecord>& baseNames);

// Makes each association whose references are all bound, in file order:
// its type an association type (type 8 when it has none), the association
// from its first two different players (role 12 for a member without one),
// then the full member list in file order. An association the repository
// holds already with exactly these members is not made again; one that
// only shares two members with another is. Class links go through the
// store's class-link checks only. What is not made is logged.
void FeedXtmAssociations(XtmImport& import);

// Makes each scope an instance of the scope class, once per import.
void ClassifyXtmScopes(XtmImport& import, std::vector<int64_t> scopes);

// Gives the document the scopes (0 dropped, duplicates once) it lacks,
// each classified.
void AddXtmDocumentScopes(XtmImport& import, int64_t documentId, std::vector<int64_t> scopes);

// Feeds every occurrence of the topic at topicIndex (its db_id set) whose
// references are all bound: a link to a document, an uploaded document, the
// note or a collected property; each leaves the list. True when a document
// was stored, so that what waits for it can be fed in another pass.
bool FeedXtmOccurrences(XtmImport& import, size_t topicIndex);

// A document stored under xtmId as docId: every unbound reference of refs
// to it leaves the list (with its id slot), one off pending each, and the
// topic gains an occurrence that links the document.
void BindXtmDocumentReference(XtmImport& import, std::vector<std::string>& refs,
                              std::vector<int64_t>& ids, int32_t& pending,
                              const std::string& xtmId, int64_t docId, XtmTopicRecord& topic);

// Stores the properties collected for the topic record: added to, or
// replacing by category and name, those the topic has; none removed. Those
// of a topic the import made wait, where the plug-in stores many topics'
// lists at once, until FlushXtmProperties.
void StoreXtmProperties(XtmImport& import, const XtmTopicRecord& topic);

// Stores the waiting property lists, in the order they came, as the calls
// one by one would have stored them. Called before anything that reads
// properties or makes a class link (which a stored flag passes down), and
// before the associations are fed.
void FlushXtmProperties(XtmImport& import);

// After the import stopped for a full disk, with what it stored kept: a
// line for each topic it stored whose properties, one of whose class
// links, or one of whose occurrences, it did not store. Empties what
// waited to be stored.
void LogXtmWritesLeft(XtmImport& import);

// An inheritable document the file gives to a class, marked, and to its
// heirs stays linked to the topics that have no class holding it marked,
// as the file marks each, and is left to pass down to the heirs. Once the
// class links are made.
void SettleXtmInheritableDocuments(XtmImport& import);

// Empties the import's topic and association records and what the feed
// kept of them.
void FreeXtmRecords(XtmImport& import);

// A two-member association in the scopes (0 dropped) through the store's
// NewAssoc; its id, or 0 when nothing was made or the store refused it
// (*answer, when given, holds the store's own answer: 1 refused, 0 failed).
// The id may be of an association the store held already.
int64_t NewXtmAssociation(int64_t type, int64_t memberA, int64_t roleA, int64_t memberB,
                          int64_t roleB, std::vector<int64_t> scopes, int64_t* answer = nullptr);

// True when id is an association this import made and had not seen yet:
// neither held before the feed nor taken already. Takes it.
bool TakeNewXtmAssociation(XtmImport& import, int64_t id);

// A topic's name for the log: the name it was given or found under, else
// "#" and its id.
std::string XtmTopicLabel(const XtmImport& import, int64_t id);

// "Class link of" the topic "to" the class, for the log.
std::string XtmClassLinkLabel(const XtmImport& import, int64_t cls, int64_t topic);

// A document title from a file: used as a name, never as a path. Empty or
// all digits (which is how a note is titled after its topic) it gets a
// name of its own: "Untitled " and a hash of the content, or "Document "
// and the digits.
std::string XtmDocumentTitle(const std::string& title, const std::string& content);
