// The background upload: one file stored on the worker connection, on a
// thread of its own, while the caller waits.
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "access.h"
#include "documents.h"
#include "exports.h"

using namespace lodestore;

namespace {

enum UploadStatus { UploadStored = 0, UploadTitleExists = 1, UploadFailed = 2, UploadNoMemory = 3 };

// What the worker needs of one upload, and what it hands back. It holds no
// password: the worker connection is opened without one. The body stays the
// caller's, who waits until the worker has ended.
struct UploadJob {
    std::string database, server, user, password_prefix, root_folder, home_folder;
    int64_t user_id = 0;
    int64_t group_id = 0;
    std::string rights;
    int64_t packet_limit = 0;
    int64_t topic_id = 0;
    std::string_view body;
    std::string doc_type;
    std::string title;
    int64_t size = 0;
    std::vector<int64_t> scopes;
    NowFn* now = nullptr;

    int status = UploadFailed;
    int64_t limit_or_code = 0;
    std::string rights_out;
    std::string date_out;
    int64_t new_id = 0;
    int64_t group_out = 0;
    int64_t size_out = 0;
};

// The length text has once escaped for a statement, as the client library
// escapes it.
int64_t EscapedLength(std::string_view text)
{
    int64_t length = static_cast<int64_t>(text.size());
    for (char c : text)
        if (c == '\\' || c == '\'' || c == '"' || c == '\0' || c == '\n' || c == '\r' || c == '\032')
            ++length;
    return length;
}

// Only one worker connection exists; uploads take turns on it.
std::mutex g_WorkerInUse;

int Store(Connection& c, UploadJob& job)
{
    if (!IsValidRights(job.rights))
        return UploadFailed;
    char buffer[32] = {};
    if (job.now)
        job.now(buffer);
    const std::string stamp(buffer, strnlen(buffer, 20));
    const std::string title = Quoted(c, job.title);

    auto same_title = c.Query("select id from documents where title = " + title +
                              " and doctype <> 'note'");
    if (!same_title)
        return UploadFailed;
    if (same_title->Next())
        return UploadTitleExists;

    // The body is bound to the statement as it stands; the limits still
    // measure it as the escaped text a statement would hold.
    const std::string head =
        "insert into documents (user, group_id, rights, doctype, data, title, size, "
        "date_last_modif, date_cre) values (" + std::to_string(job.user_id) + ", " +
        std::to_string(job.group_id) + ", '" + job.rights + "', " + Quoted(c, job.doc_type) + ", ";
    const std::string tail = ", " + title + ", " + std::to_string(job.size) + ", " +
                             Quoted(c, stamp) + ", " + Quoted(c, stamp) + ")";
    const int64_t escaped = EscapedLength(job.body);
    // The same margin as a body written by UpdateDocument; a statement
    // that would not fit all the same (a very long title) is refused too.
    if (escaped + kStatementReserve > job.packet_limit ||
        static_cast<int64_t>(head.size() + tail.size()) + escaped + 2 >= job.packet_limit) {
        job.limit_or_code = job.packet_limit;
        return static_cast<int>(std::clamp<int64_t>(escaped, UploadNoMemory + 1, INT32_MAX));
    }
    // The document, its link and its scopes are one whole: a failed upload
    // leaves nothing behind to be refused as a duplicate later.
    Transaction whole(c);
    const int64_t id = c.InsertWithBlob(head + "?" + tail, job.body);
    if (id <= 0)
        return UploadFailed;
    const std::string doc = std::to_string(id);

    // A topic that does not exist (or no longer) gets no link, and the
    // document is undone.
    if (LinkDoc(job.topic_id, id, &c, nullptr) != 0)
        return UploadFailed;

    // Each scope once, in the order given.
    std::string scope_rows;
    for (size_t i = 0; i < job.scopes.size(); ++i)
        if (std::find(job.scopes.begin(), job.scopes.begin() + i, job.scopes[i]) ==
            job.scopes.begin() + i)
            scope_rows += (scope_rows.empty() ? "(" : ", (") + doc + ", " +
                          std::to_string(job.scopes[i]) + ")";
    if (!scope_rows.empty() &&
        !c.Run("insert into doc_scope (doc_id, scope_id) values " + scope_rows))
        return UploadFailed;

    if (!whole.Commit())
        return UploadFailed;
    // The row holds what the insert gave it (a value it could not hold would
    // have failed the insert); reading it back would read the body too.
    job.new_id = id;
    job.size_out = job.size;
    job.rights_out = job.rights;
    job.group_out = job.group_id;
    job.date_out = stamp;
    return UploadStored;
}

void StoreJob(Connection& c, UploadJob& job)
{
    try {
        job.status = Store(c, job);
    } catch (const std::bad_alloc&) {
        job.status = UploadNoMemory;
        job.limit_or_code = UploadNoMemory;
    } catch (...) {
        job.status = UploadFailed;
    }
}

void UploadThreadProc(UploadJob* job)
{
    // The worker connection is opened on this thread, so that the client
    // library knows it; closed, and the thread's client state ended, on
    // every way out.
    struct CloseOnExit {
        ~CloseOnExit() { CloseThreadedDbConnection(); }
    } close_on_exit;
    try {
        if (NewThreadedDbConnection(job->database.c_str(), job->server.c_str(), job->user.c_str(),
                                    nullptr, job->password_prefix, job->root_folder,
                                    job->home_folder) != 0) {
            job->status = UploadFailed;
            return;
        }
        StoreJob(WorkerConnection(), *job);
    } catch (...) {
        job->status = UploadFailed;
    }
}

}  // namespace

LODESTORE_EXPORT int64_t Threaded_Upload(
    const char* database, const char* server, const char* user, const char*,
    std::string password_prefix, std::string root_folder, std::string home_folder,
    int64_t user_id, int64_t group_id, const char* rights, int64_t packet_limit, int64_t topic_id,
    const char* body, int64_t body_length, std::string doc_type, std::string title, int64_t size,
    int* status, bool use_topic_scopes, int64_t scope_id, TopicRecord topic, NowFn* now,
    std::string, bool, std::string* rights_out, int64_t* new_id, int64_t* group_out,
    int64_t* size_out, std::string* date_out, int64_t* limit_or_code)
{
    if (status)
        *status = UploadStored;
    int result = UploadFailed;
    int64_t limit = 0;
    try {
        auto job = std::make_unique<UploadJob>();
        job->database = database ? database : "";
        job->server = server ? server : "";
        job->user = user ? user : "";
        job->password_prefix = std::move(password_prefix);
        job->root_folder = std::move(root_folder);
        job->home_folder = std::move(home_folder);
        job->user_id = user_id;
        job->group_id = group_id;
        job->rights = rights ? rights : "";
        job->packet_limit = packet_limit;
        job->topic_id = topic_id;
        // The body is text (the program's escaped form holds no NUL).
        if (body && body_length > 0)
            job->body = std::string_view(body, strnlen(body, static_cast<size_t>(body_length)));
        job->doc_type = std::move(doc_type);
        job->title = std::move(title);
        job->size = size;
        if (use_topic_scopes)
            job->scopes = topic.scope_ids;
        else if (scope_id != 0)
            job->scopes = {scope_id};
        job->now = now;

        // Inside a batch the document joins the batch's writes: the topic it
        // is linked to may not be committed yet, and no other connection
        // sees it.
        const bool batched = OnServer([&job] {
            if (!WriteBatchOnThisThread())
                return false;
            StoreJob(MainConnection(), *job);
            return true;
        });
        if (!batched) {
            std::lock_guard one_at_a_time(g_WorkerInUse);
            std::thread worker(UploadThreadProc, job.get());
            worker.join();
        }
        result = job->status;
        limit = job->limit_or_code;
        if (result == UploadStored) {
            if (rights_out)
                *rights_out = job->rights_out;
            if (new_id)
                *new_id = job->new_id;
            if (group_out)
                *group_out = job->group_out;
            if (size_out)
                *size_out = job->size_out;
            if (date_out)
                *date_out = job->date_out;
        }
    } catch (const std::bad_alloc&) {
        result = UploadNoMemory;
        limit = UploadNoMemory;
    } catch (...) {
        // No thread could be started.
        result = UploadFailed;
    }
    if (status)
        *status = result;
    if (limit_or_code && result >= UploadNoMemory)
        *limit_or_code = limit;
    return 0;
}
