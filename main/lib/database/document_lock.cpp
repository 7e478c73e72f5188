// The check-out lock of a document or of a topic's note.
#include <cstring>

#include "exports.h"

using namespace lodestore;

namespace {

enum LockResult { LockDone = 0, LockHeldByOther = 1, LockFailed = 2 };

// The topic's note, made (empty, not inheritable, with the record's scopes)
// when the topic has none. 0 when it can be neither found nor made.
int64_t NoteOfTopic(Connection& c, int64_t topic_id, const TopicRecord& topic, int64_t user_id,
                    int64_t group_id, NowFn* now)
{
    auto rows = c.Query("select t2.id from node_doc as t1, documents as t2 where t1.id_node = " +
                        std::to_string(topic_id) +
                        " and t2.doctype = 'note' and t1.id_doc = t2.id order by t2.id");
    if (!rows)
        return 0;
    if (rows->Next())
        return rows->Int(0);
    return SaveNote(user_id, group_id, topic_id, topic.scope_ids, " ", " ", false, now);
}

}  // namespace

LODESTORE_EXPORT int lock_document(bool is_document, int64_t id, std::string* lock_date,
                                   bool release, std::string description, TopicRecord topic,
                                   int64_t user_id, int64_t group_id, NowFn* now)
{
    // Refused before a missing note is made for it.
    if (description.size() > kMaxLockDescriptionBytes)
        return LockFailed;
    Connection& c = MainConnection();
    const int64_t doc_id = is_document ? id : NoteOfTopic(c, id, topic, user_id, group_id, now);
    if (doc_id <= 0)
        return LockFailed;
    const std::string where = " where id = " + std::to_string(doc_id);

    // Releasing frees the lock whoever holds it.
    if (release)
        return c.Run("update documents set lock_user = 0, lock_descr = " + Quoted(c, description) +
                     ", lock_timestamp = ''" + where)
                   ? LockDone
                   : LockFailed;

    char buffer[32] = {};
    if (now)
        now(buffer);
    const std::string stamp(buffer, strnlen(buffer, 20));
    const std::string user = std::to_string(user_id);
    // One conditional statement takes the lock, so of two callers only one
    // can find it free.
    auto changed = c.Execute("update documents set lock_user = " + user + ", lock_descr = " +
                             Quoted(c, description) + ", lock_timestamp = " + Quoted(c, stamp) +
                             where + " and (lock_user = 0 or lock_user = " + user + ")");
    if (!changed)
        return LockFailed;
    if (*changed == 0) {
        // Nothing changed: held by someone else, renewed with the very same
        // values, or no such document.
        auto holder = c.QueryInt("select lock_user from documents" + where);
        if (!holder)
            return LockFailed;
        if (*holder != user_id)
            return LockHeldByOther;
    }
    if (lock_date)
        *lock_date = stamp;
    return LockDone;
}
