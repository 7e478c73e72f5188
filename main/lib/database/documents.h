// Internal helpers shared by the document exports and the topic readers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lodestore.h"

namespace lodestore {

class Connection;

// The sixteen parallel document lists of a topic record.
struct DocumentLists {
    std::vector<std::string>* titles;
    std::vector<int64_t>* ids;
    std::vector<int64_t>* owner_ids;
    std::vector<std::string>* owner_names;
    std::vector<int64_t>* group_ids;
    std::vector<std::string>* rights;
    std::vector<int64_t>* sizes;
    std::vector<std::string>* dates_modified;
    std::vector<std::string>* dates_created;
    std::vector<int64_t>* lock_user_ids;
    std::vector<std::string>* lock_user_names;
    std::vector<std::string>* lock_timestamps;
    std::vector<std::string>* lock_descrs;
    std::vector<std::string>* inherited_from;
    std::vector<bool>* inheritable;
    std::vector<bool>* inherited;
};

DocumentLists ListsOf(TopicRecord& record);

// The columns of a document-list row, in this order: title, id, type, owner,
// size, last change, group, rights, lock user, lock date, lock description,
// creation date, owner's name, lock user's name. kDocumentRowFrom names the
// tables: documents as t1, its owner and its lock holder; a document whose
// owner's row is gone is still listed, with an empty owner's name.
inline constexpr int kDocumentRowColumns = 14;
inline constexpr const char* kDocumentRowSelect =
    "t1.title, t1.id, t1.doctype, t1.user, t1.size, t1.date_last_modif, t1.group_id, t1.rights, "
    "t1.lock_user, t1.lock_timestamp, t1.lock_descr, t1.date_cre, owner.name, locker.name";
inline constexpr const char* kDocumentRowFrom =
    " from documents as t1 left join user as owner on owner.user_id = t1.user"
    " left join user as locker on locker.user_id = t1.lock_user";

// A body (UpdateDocument, the upload) is refused when its escaped form does
// not leave this much of the server's packet limit for the rest of its
// statement.
inline constexpr int64_t kStatementReserve = 1024;

// Whether the document's row exists; false also when the read failed.
bool HasDocument(Connection& c, int64_t doc);

// What a topic's note is made of when the topic has none yet.
struct NoteDraft {
    int64_t owner = 0;
    int64_t group = 0;
    std::vector<int64_t> scopes;
    std::string rich, plain;
    bool inheritable = false;
    NowFn* now = nullptr;
};

struct TopicNote {
    int64_t id = 0;
    bool made = false;  // made from the draft by this call
};

// The topic's note, made from the draft (rights "www", titled with the
// topic's id) when the topic has none. Nothing when the topic does not
// exist or a statement failed. Callers on any thread get the same one note.
std::optional<TopicNote> NoteOfTopic(Connection& c, int64_t topic, const NoteDraft& draft);

// Appends one document to the lists; row holds the columns above.
void AppendDocument(const DocumentLists& lists, const std::vector<std::string>& row, bool inherited,
                    std::string inherited_from, bool inheritable);

// The program's own escaping of document bodies: a backslash before
// backslash, single quote and double quote, and NUL as backslash + '0'.
// Bodies are stored in this form.
std::string EscapeBody(std::string_view bytes);

}  // namespace lodestore
