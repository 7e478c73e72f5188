// The check-out lock of a document or of a topic's note.
#include <cstring>

#include "documents.h"
#include "exports.h"

using namespace lodestore;

namespace {

enum LockResult { LockDone = 0, LockHeldByOther = 1, LockFailed = 2, LockRenewed = 3 };

}  // namespace

LODESTORE_EXPORT int lock_document(bool is_document, int64_t id, std::string* lock_date,
                                   bool release, std::string description, TopicRecord topic,
                                   int64_t user_id, int64_t group_id, NowFn* now)
{
    LODESTORE_ON_SERVER_THREAD(lock_document, is_document, id, lock_date, release, description,
                               topic, user_id, group_id, now);
    // Refused before a missing note is made for it.
    if (description.size() > kMaxLockDescriptionBytes)
        return LockFailed;
    Connection& c = MainConnection();
    int64_t doc_id = id;
    if (!is_document) {
        // A topic without a note gets an empty one (a blank), not
        // inheritable, with the record's scopes; a note found is left as it
        // is.
        auto note = NoteOfTopic(
            c, id, NoteDraft{user_id, group_id, topic.scope_ids, " ", " ", false, now});
        doc_id = note ? note->id : 0;
    }
    if (doc_id <= 0)
        return LockFailed;
    const std::string where = " where id = " + std::to_string(doc_id);

    // Releasing frees the lock whoever holds it.
    if (release) {
        // Nothing changed: released already with that description, or no
        // such document.
        auto changed = c.Execute("update documents set lock_user = 0, lock_descr = " +
                                 Quoted(c, description) + ", lock_timestamp = ''" + where);
        return changed && (*changed > 0 || HasDocument(c, doc_id)) ? LockDone : LockFailed;
    }

    char buffer[32] = {};
    if (now)
        now(buffer);
    const std::string stamp(buffer, strnlen(buffer, 20));
    const std::string user = std::to_string(user_id);
    const std::string take = "update documents set lock_user = " + user + ", lock_descr = " +
                             Quoted(c, description) + ", lock_timestamp = " + Quoted(c, stamp) +
                             where;
    // The holder's own lock first, then a free one: each is one conditional
    // statement, so of two callers only one can find the lock free, and the
    // caller learns whether the lock was already theirs.
    auto renewed = c.Execute(take + " and lock_user = " + user);
    if (!renewed)
        return LockFailed;
    LockResult result = LockRenewed;
    if (*renewed == 0) {
        auto taken = c.Execute(take + " and lock_user = 0");
        if (!taken)
            return LockFailed;
        result = LockDone;
        if (*taken == 0) {
            // Nothing changed: held by someone else, renewed with the very
            // same values, or no such document.
            auto holder = c.QueryInt("select lock_user from documents" + where);
            if (!holder)
                return LockFailed;
            if (*holder != user_id)
                return LockHeldByOther;
            result = LockRenewed;
        }
    }
    if (lock_date)
        *lock_date = stamp;
    return result;
}
