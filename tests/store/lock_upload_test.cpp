/*
 * Tests of the store's document locks and uploads, run over the seeded map of MapSeedTest.
 * LockUploadTest wraps STORE(lock_document) as Lock, Release and LockNote, and
 * STORE(Threaded_Upload) as Send, which takes an Upload of arguments with defaults and returns an
 * Uploaded whose marks show which outputs the call left alone. Tests read results back with Select
 * and Count, and compare document, link and scope counts before and after a refused call to show
 * it left no rows. Race tests start two threads at a barrier and repeat for hundreds of rounds, so
 * that a bad interleaving is likely to show up at least once.
 */
#include <barrier>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>
#include <thread>

#include "body_text.h"
#include "map_seed.h"

using namespace testsupport;

namespace {

// Only the id and the scope list are set; every other field keeps TopicRecord's defaults.
TopicRecord TopicWithScopes(int64_t id, std::vector<int64_t> scopes)
{
    TopicRecord topic;
    topic.node_id = id;
    topic.scope_ids = std::move(scopes);
    return topic;
}

// One upload's arguments, with the program's defaults.
struct Upload {
    // AFailedStepStoresAndLinksNothing swaps in a database that does not exist to make the upload
    // fail.
    std::string database = "velmora_test";
    std::string title = "report.pdf";
    std::string type = "pdf";
    std::string body = "some body";
    std::string rights = "wr-";
    int64_t topic = 0;
    int64_t user = 1;
    int64_t group = 1;
    // 64 << 20 is 67108864 bytes; the limit tests lower it so that the body is refused, and the
    // store then reports the length it counted as status and writes the limit back.
    int64_t packet_limit = 64 << 20;
    // With topic_scopes set, record_scopes are stored as well, each id once; scope alone gives one
    // doc_scope row.
    bool topic_scopes = false;
    int64_t scope = 0;
    std::vector<int64_t> record_scopes;
};

// What came back; outputs that were not written keep these marks.
struct Uploaded {
    // The store is not expected to write these values, so a test that still finds one knows that
    // output was left alone; a duplicate title, for example, leaves id at -7 and rights at
    // "unset".
    int status = -1;
    int64_t id = -7;
    std::string rights = "unset";
    int64_t group = -7;
    int64_t size = -7;
    std::string date = "unset";
    int64_t limit = -7;
};

class LockUploadTest : public MapSeedTest {
protected:
    // The first argument true makes doc a document id; LockNote passes false to name a topic
    // instead. Results seen in the tests: 0 taken, 3 already the caller's, 1 held by someone else,
    // 2 failed. Without date, the lock time goes to a local that is dropped.
    int Lock(int64_t doc, int64_t user, const std::string& description = "editing",
             std::string* date = nullptr)
    {
        std::string ignored;
        return STORE(lock_document)(true, doc, date ? date : &ignored, false, description,
                                    TopicRecord{}, user, 1, FixedNow);
    }
    // The expectation checks that a release never writes the date, so "unset" must survive it.
    int Release(int64_t doc, int64_t user)
    {
        std::string date = "unset";
        int result = STORE(lock_document)(true, doc, &date, true, "", TopicRecord{}, user, 1, FixedNow);
        EXPECT_EQ(date, "unset");
        return result;
    }
    // One row per document; a free lock reads back as "0", "", "".
    Table LockOf(int64_t doc)
    {
        return Select("select lock_user, lock_descr, lock_timestamp from documents where id = " +
                      std::to_string(doc));
    }

    // The body is sent as the caller gave it, already escaped, and its size is passed both as the
    // length and as the file size. Each output points into out, so any output the store does not
    // write keeps its mark.
    Uploaded Send(const Upload& u)
    {
        Uploaded out;
        std::string escaped_body = u.body;
        STORE(Threaded_Upload)(u.database.c_str(), "", "mhwarirw_vdkm", "a password", "", "/", Home(),
                               u.user, u.group, u.rights.c_str(), u.packet_limit, u.topic,
                               escaped_body.c_str(), static_cast<int64_t>(escaped_body.size()),
                               u.type, u.title, static_cast<int64_t>(escaped_body.size()),
                               &out.status, u.topic_scopes, u.scope,
                               TopicWithScopes(u.topic, u.record_scopes), FixedNow, "(1) ", false,
                               &out.rights, &out.id, &out.group, &out.size, &out.date, &out.limit);
        return out;
    }
    int64_t Documents() { return Count("select count(*) from documents"); }
    int64_t Links() { return Count("select count(*) from node_doc"); }
    int64_t DocScopes() { return Count("select count(*) from doc_scope"); }
    int64_t Notes() { return Count("select count(*) from documents where doctype = 'note'"); }
    // The notes linked to the topic: id, rich text, inheritable, lock user.
    Table NotesOf(int64_t topic)
    {
        // The topic's notes, found through node_doc; the column order matches the comment above.
        return Select("select t1.id, t1.data, t2.inheritable, t1.lock_user from documents as t1, "
                      "node_doc as t2 where t1.id = t2.id_doc and t1.doctype = 'note' and "
                      "t2.id_node = " + std::to_string(topic));
    }
    // The date output is thrown away; the TopicRecord names the topic with no scopes.
    int LockNote(int64_t topic, int64_t user, bool release = false)
    {
        std::string date;
        return STORE(lock_document)(false, topic, &date, release, "note work",
                                    TopicWithScopes(topic, {}), user, 1, FixedNow);
    }
    // A topic row that is gone again.
    int64_t DeletedTopic()
    {
        // The id was a real topic a moment ago and now matches no node row.
        const int64_t topic = Topic("Deleted");
        Exec("delete from node where node_id = " + std::to_string(topic));
        return topic;
    }
};

// Runs a and b at the same moment, each on a thread of its own.
void RaceOnce(const std::function<void()>& a, const std::function<void()>& b)
{
    // Neither thread calls its function before both have reached the barrier, which narrows the
    // gap between the two calls. The lambdas capture a and b by reference, and the joins keep them
    // alive until both threads end.
    std::barrier start(2);
    std::thread first([&] { start.arrive_and_wait(); a(); });
    std::thread second([&] { start.arrive_and_wait(); b(); });
    first.join();
    second.join();
}

// The largest int64_t, used as an id that no row has.
constexpr int64_t kHugeId = std::numeric_limits<int64_t>::max();

size_t ThreadsOfThisProcess()
{
    // On Linux, /proc/self/task has one entry for each thread of the process.
    auto tasks = std::filesystem::directory_iterator("/proc/self/task");
    return static_cast<size_t>(std::distance(begin(tasks), end(tasks)));
}

}  // namespace

TEST_F(LockUploadTest, LockIsTakenRenewedRefusedAndReleased)
{
    OtherUser();
    int64_t doc = Document("plan.odt");
    std::string date;
    EXPECT_EQ(Lock(doc, 1, "first draft", &date), 0);
    EXPECT_EQ(date, kFixedNow);
    EXPECT_EQ(LockOf(doc), (Table{{"1", "first draft", kFixedNow}}));

    // The holder takes it again, even with the very same values, and is
    // told that it was his already.
    date.clear();
    // Taking the lock again returns 3, not 0, and writes the date once more.
    EXPECT_EQ(Lock(doc, 1, "first draft", &date), 3);
    EXPECT_EQ(date, kFixedNow);
    EXPECT_EQ(Lock(doc, 1, "second draft"), 3);
    EXPECT_EQ(LockOf(doc), (Table{{"1", "second draft", kFixedNow}}));

    // Someone else is refused and changes nothing.
    date = "unset";
    // The refused caller gets 1, and its date output is left as it was.
    EXPECT_EQ(Lock(doc, 2, "mine now", &date), 1);
    EXPECT_EQ(date, "unset");
    EXPECT_EQ(LockOf(doc), (Table{{"1", "second draft", kFixedNow}}));

    // Releasing frees it whoever holds it; releasing it again is no failure.
    EXPECT_EQ(Release(doc, 2), 0);
    EXPECT_EQ(LockOf(doc), (Table{{"0", "", ""}}));
    EXPECT_EQ(Release(doc, 2), 0);
    EXPECT_EQ(Lock(doc, 2, "mine now"), 0);
    EXPECT_EQ(LockOf(doc), (Table{{"2", "mine now", kFixedNow}}));

    // A renewal the store refuses changes nothing.
    RefuseWrites("update", "documents");
    // With updates on documents refused, the holder's renewal fails with 2.
    EXPECT_EQ(Lock(doc, 2, "refused"), 2);
    AllowWrites();
    EXPECT_EQ(LockOf(doc), (Table{{"2", "mine now", kFixedNow}}));
}

TEST_F(LockUploadTest, DescriptionIsStoredAsTyped)
{
    int64_t doc = Document("quotes.txt");
    // A quote, double quotes, a backslash, a percent sign, a semicolon and a comment marker must
    // all come back byte for byte.
    const std::string description = "Ann's \"final\" draft \\ 100% done; -- ok";
    EXPECT_EQ(Lock(doc, 1, description), 0);
    EXPECT_EQ(LockOf(doc), (Table{{"1", description, kFixedNow}}));
}

TEST_F(LockUploadTest, LockingTheNoteOfATopicWithoutOneCreatesIt)
{
    int64_t season = Topic("Season");
    int64_t topic = Topic("Lonely");
    std::string date;
    // User 1 with group 4 and scopes season and 6; the note it creates carries group "4", rights
    // "www", a single space as data and as search text, and inheritable "0".
    auto lock_note = [&] {
        return STORE(lock_document)(false, topic, &date, false, "note work",
                                    TopicWithScopes(topic, {season, 6}), 1, 4, FixedNow);
    };
    EXPECT_EQ(lock_note(), 0);
    Table note = Select("select t1.id, t1.data, t1.textsearch, t1.rights, t1.group_id, t1.lock_user, "
                        "t1.lock_descr, t2.inheritable from documents as t1, node_doc as t2 "
                        "where t1.doctype = 'note' and t2.id_doc = t1.id and t2.id_node = " +
                        std::to_string(topic));
    ASSERT_EQ(note.size(), 1u);
    const std::string id = note[0][0];
    EXPECT_EQ(note[0], (std::vector<std::string>{id, " ", " ", "www", "4", "1", "note work", "0"}));
    // Ordered by id, 6 comes before season.
    EXPECT_EQ(Select("select scope_id from doc_scope where doc_id = " + id + " order by scope_id"),
              (Table{{"6"}, {std::to_string(season)}}));
    EXPECT_EQ(date, kFixedNow);

    // The next lock finds that note, its lock the user's already.
    EXPECT_EQ(lock_note(), 3);
    EXPECT_EQ(Count("select count(*) from documents where doctype = 'note'"), 1);
    // A release by topic needs no scopes in the record.
    EXPECT_EQ(STORE(lock_document)(false, topic, &date, true, "", TopicRecord{}, 1, 1, FixedNow), 0);
    EXPECT_EQ(Select("select lock_user from documents where id = " + id), (Table{{"0"}}));
}

TEST_F(LockUploadTest, FailuresAreReported)
{
    // No document has id 999.
    EXPECT_EQ(Lock(999, 1), 2);  // no such document
    int64_t doc = Document("broken.txt");
    // Without this column the store's lock and release statements fail, and each call returns 2.
    Exec("alter table documents drop column lock_descr");
    EXPECT_EQ(Lock(doc, 1), 2);
    EXPECT_EQ(Release(doc, 1), 2);
}

TEST_F(LockUploadTest, OfTwoCallersOnlyOneTakesTheLock)
{
    OtherUser();
    int64_t doc = Document("contested.txt");
    // Each round one caller must get 0 and the other 1, so the sum is exactly 1. Release by user 1
    // frees the lock whoever won, so the next round starts with a free lock.
    for (int round = 0; round < 300; ++round) {
        int results[2] = {-1, -1};
        std::barrier start(2);
        auto contend = [&](int who) {
            start.arrive_and_wait();
            results[who] = Lock(doc, who + 1);
        };
        std::thread a(contend, 0), b(contend, 1);
        a.join();
        b.join();
        ASSERT_EQ(results[0] + results[1], 1) << "round " << round;
        const std::string winner = results[0] == 0 ? "1" : "2";
        ASSERT_EQ(LockOf(doc)[0][0], winner) << "round " << round;
        ASSERT_EQ(Release(doc, 1), 0);
    }
}

TEST_F(LockUploadTest, TwoCallersLockingTheNoteOfATopicWithoutOneMakeOneNote)
{
    OtherUser();
    for (int round = 0; round < 300; ++round) {
        // Each round uses a new topic with no note, so both callers race to create the note.
        const int64_t topic = Topic("Round " + std::to_string(round));
        int results[2] = {-1, -1};
        RaceOnce([&] { results[0] = LockNote(topic, 1); },
                 [&] { results[1] = LockNote(topic, 2); });
        ASSERT_EQ(results[0] + results[1], 1) << "round " << round;
        ASSERT_EQ(NotesOf(topic).size(), 1u) << "round " << round;
        // Notes counts every note in the store, so round + 1 shows that the loser made no second
        // note anywhere.
        ASSERT_EQ(Notes(), round + 1) << "round " << round;
    }
}

TEST_F(LockUploadTest, LockingTheNoteWhileItIsSavedKeepsTheSavedText)
{
    for (int round = 0; round < 200; ++round) {
        const int64_t topic = Topic("Round " + std::to_string(round));
        int64_t saved = -1;
        int locked = -1;
        RaceOnce(
            [&] {
                // Whichever call runs first, the one note left must carry the saved id and text,
                // inheritable "1" from SaveNote's true, and the lock of user 1.
                saved = STORE(SaveNote)(1, 1, topic, {}, "<r>kept</r>", "kept", true, FixedNow);
            },
            [&] { locked = LockNote(topic, 1); });
        ASSERT_EQ(locked, 0) << "round " << round;
        ASSERT_EQ(NotesOf(topic), (Table{{std::to_string(saved), "<r>kept</r>", "1", "1"}}))
            << "round " << round;
        ASSERT_EQ(Notes(), round + 1) << "round " << round;
    }
}

TEST_F(LockUploadTest, LocksOfMissingDocumentsAndTopicsAreRefused)
{
    int64_t doc = Document("gone.txt", Topic("Holder"));
    const std::string gone = std::to_string(doc);
    // The link goes first, then the row, so doc becomes an id that existed once and no longer
    // does.
    Exec("delete from node_doc where id_doc = " + gone);
    Exec("delete from documents where id = " + gone);
    const int64_t topic = DeletedTopic();
    const int64_t documents = Documents(), links = Links(), scopes = DocScopes();

    for (int64_t missing : {int64_t{0}, int64_t{-1}, kHugeId, doc}) {
        EXPECT_EQ(Lock(missing, 1), 2) << "document " << missing;
        EXPECT_EQ(Release(missing, 1), 2) << "document " << missing;
    }
    // No note is made for a topic that does not exist.
    for (int64_t missing : {int64_t{0}, int64_t{-1}, kHugeId, topic}) {
        // Neither a lock with a scope nor a release may create a note or a scope row for a missing
        // topic; the counts below check that.
        EXPECT_EQ(STORE(lock_document)(false, missing, nullptr, false, "",
                                       TopicWithScopes(missing, {6}), 1, 1, FixedNow),
                  2)
            << "topic " << missing;
        EXPECT_EQ(LockNote(missing, 1, true), 2) << "topic " << missing;
    }
    EXPECT_EQ(Documents(), documents);
    EXPECT_EQ(Links(), links);
    EXPECT_EQ(DocScopes(), scopes);
}

TEST_F(LockUploadTest, UploadStoresLinksAndScopesTheFile)
{
    int64_t topic = Topic("Reports");
    int64_t season = Topic("Season");
    Upload u;
    u.topic = topic;
    u.scope = season;
    // The stored data column equals the escaped text that was sent, not the original.
    u.body = EscapeSqlText("it's a \"body\"");
    Uploaded out = Send(u);
    ASSERT_EQ(out.status, 0);
    // The limit output is written only when a body is refused.
    EXPECT_EQ(out.limit, -7);
    Table row = Select("select id, size, rights, group_id, date_cre, date_last_modif, user, doctype, "
                       "title, data from documents where id = " + std::to_string(out.id));
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0], (std::vector<std::string>{std::to_string(out.id), std::to_string(out.size),
                                                out.rights, std::to_string(out.group), out.date,
                                                out.date, "1", "pdf", "report.pdf", u.body}));
    EXPECT_EQ(out.rights, "wr-");
    EXPECT_EQ(out.group, 1);
    EXPECT_EQ(out.size, static_cast<int64_t>(u.body.size()));
    EXPECT_EQ(out.date, kFixedNow);
    EXPECT_EQ(Select("select id_node from node_doc where id_doc = " + std::to_string(out.id)),
              (Table{{std::to_string(topic)}}));
    EXPECT_EQ(Select("select scope_id from doc_scope where doc_id = " + std::to_string(out.id)),
              (Table{{std::to_string(season)}}));

    // With the topic's scopes, each of them once; a note's title is no
    // duplicate.
    Note(topic, "text");
    Upload v = u;
    v.title = std::to_string(topic);
    v.topic_scopes = true;
    // Together with scope season, the duplicated season is stored once: rows 6 and season.
    v.record_scopes = {season, 6, season};
    Uploaded second = Send(v);
    ASSERT_EQ(second.status, 0);
    EXPECT_EQ(Select("select scope_id from doc_scope where doc_id = " + std::to_string(second.id) +
                     " order by scope_id"),
              (Table{{"6"}, {std::to_string(season)}}));
}

TEST_F(LockUploadTest, UploadRefusesADuplicateTitleAndAFileOverTheLimit)
{
    int64_t topic = Topic("Reports");
    int64_t season = Topic("Season");
    Document("report.pdf", topic);
    const int64_t documents = Documents(), links = Links(), scopes = DocScopes();

    Upload u;
    u.topic = topic;
    u.scope = season;
    // The title is already on this topic, so the upload returns 1 and writes none of its outputs.
    Uploaded dup = Send(u);
    EXPECT_EQ(dup.status, 1);
    EXPECT_EQ(dup.id, -7);
    EXPECT_EQ(dup.rights, "unset");
    EXPECT_EQ(dup.date, "unset");

    u.title = "big.bin";
    // 3000 quotes become 6000 characters here and 12000 after the plug-in escapes them again,
    // which is the status reported against a limit of 8000.
    u.body = EscapeSqlText(std::string(3000, '\''));  // escaped twice over for the statement
    u.packet_limit = 8000;
    Uploaded big = Send(u);
    EXPECT_EQ(big.status, 12000);
    EXPECT_EQ(big.limit, 8000);
    EXPECT_EQ(big.id, -7);

    EXPECT_EQ(Documents(), documents);
    EXPECT_EQ(Links(), links);
    EXPECT_EQ(DocScopes(), scopes);
}

TEST_F(LockUploadTest, UploadStoresABodyAtTheLimitAndRefusesOneByteMore)
{
    Upload u;
    u.topic = Topic("Reports");
    u.packet_limit = 64 << 10;
    // The plug-in escapes the program's text once more for its statement
    // (the two characters of an escaped quote become four), and the limit
    // counts that form; 1 KiB is left for the rest of the statement.
    const int64_t fits = u.packet_limit - 1024;
    u.title = "fits.txt";
    // The escaped quote is 2 characters plus fits - 4 letters, 64510 in all; the plug-in turns the
    // 2 into 4, so the counted length is 4 + 64508 = 64512, exactly fits.
    u.body = EscapeSqlText("'") + std::string(static_cast<size_t>(fits - 4), 'a');
    Uploaded at = Send(u);
    ASSERT_EQ(at.status, 0);
    EXPECT_EQ(at.limit, -7);
    EXPECT_EQ(Select("select length(data) from documents where id = " + std::to_string(at.id)),
              (Table{{std::to_string(u.body.size())}}));

    const int64_t documents = Documents(), links = Links();
    u.title = "over.txt";
    // One more byte makes the counted length 64513, which comes back as status.
    u.body += 'b';
    Uploaded over = Send(u);
    EXPECT_EQ(over.status, fits + 1);
    EXPECT_EQ(over.limit, u.packet_limit);
    EXPECT_EQ(over.id, -7);
    EXPECT_EQ(Documents(), documents);
    EXPECT_EQ(Links(), links);
}

TEST_F(LockUploadTest, AFileOfEveryByteValueComesBackByteForByte)
{
    int64_t topic = Topic("Binaries");
    std::string bytes;
    // Three passes over all 256 byte values give 768 bytes, including zero bytes and quotes.
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b)
            bytes += static_cast<char>(b);
    Upload u;
    u.topic = topic;
    u.title = "all bytes.bin";
    u.body = EscapeSqlText(bytes);
    Uploaded out = Send(u);
    ASSERT_EQ(out.status, 0);

    // DownloadFile returns the stored escaped body, released here with std::free.
    char* body = nullptr;
    int64_t length = 0;
    std::string title;
    bool inheritable = true;
    STORE(DownloadFile)(1, out.id, &body, &title, &inheritable, &length);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(UnescapeSqlText(std::string_view(body, length)), bytes);
    EXPECT_EQ(title, "all bytes.bin");
    std::free(body);
}

TEST_F(LockUploadTest, AnEmptyFileIsStoredAsAnEmptyDocument)
{
    Upload u;
    u.topic = Topic("Drafts");
    u.title = "empty.txt";
    u.type = "txt";
    u.body.clear();
    Uploaded out = Send(u);
    ASSERT_EQ(out.status, 0);
    EXPECT_EQ(out.size, 0);
    // The data column is empty, not null, and both its length and the size are 0.
    EXPECT_EQ(Select("select data is null, length(data), size from documents where id = " +
                     std::to_string(out.id)),
              (Table{{"0", "0", "0"}}));

    char* body = nullptr;
    int64_t length = -1;
    std::string title;
    bool inheritable = true;
    STORE(DownloadFile)(1, out.id, &body, &title, &inheritable, &length);
    // Even an empty file comes back as a buffer that is not null, with length 0.
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(title, "empty.txt");
    std::free(body);
}

TEST_F(LockUploadTest, AFailedStepStoresAndLinksNothing)
{
    int64_t topic = Topic("Reports");
    int64_t season = Topic("Season");
    struct Case {
        const char* label;
        // The trigger created for this table fails the insert with SQLSTATE 45000, so the upload
        // fails at that step.
        std::string refusing;  // a table that refuses every new row
        Upload upload;
    };
    Upload base;
    base.topic = topic;
    base.scope = season;
    Upload no_database = base;
    no_database.database = "no_such_database";
    Upload bad_rights = base;
    bad_rights.rights = "rw'";
    auto to_topic = [&](int64_t id) {
        Upload u = base;
        u.topic = id;
        return u;
    };
    const Case cases[] = {
        {"no worker connection", "", no_database},
        {"rights not of the form", "", bad_rights},
        {"topic 0", "", to_topic(0)},
        {"topic -1", "", to_topic(-1)},
        {"huge topic id", "", to_topic(kHugeId)},
        {"deleted topic", "", to_topic(DeletedTopic())},
        {"insert fails", "documents", base},
        {"link fails", "node_doc", base},
        {"scopes fail", "doc_scope", base},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (!c.refusing.empty())
            Exec("create trigger refuse before insert on " + c.refusing +
                 " for each row signal sqlstate '45000' set message_text = 'refused'");
        const int64_t documents = Documents();
        Uploaded out = Send(c.upload);
        EXPECT_EQ(out.status, 2);
        EXPECT_EQ(out.id, -7);
        EXPECT_EQ(Documents(), documents);
        // The trigger is dropped before the next case, so at most one table refuses at a time; the
        // drop is harmless when none was made. No upload in the loop may succeed, so links and
        // scopes stay at zero.
        Exec("drop trigger if exists refuse");
        EXPECT_EQ(Links(), 0);
        EXPECT_EQ(DocScopes(), 0);
    }
    // Everything mended, the same upload goes through.
    EXPECT_EQ(Send(base).status, 0);
}

TEST_F(LockUploadTest, ManyUploadsLeaveNoConnectionOrThread)
{
    int64_t topic = Topic("Reports");
    // The embedded server keeps no connection count; its process list does.
    auto connected = [&] { return Count("select count(*) from information_schema.processlist"); };
    const size_t threads = ThreadsOfThisProcess();
    const int64_t connections = connected();

    // Stored files, duplicates and files too large, each ending its worker.
    Upload u;
    u.topic = topic;
    std::set<std::string> stored;
    // Titles cycle through 20 names. For example, i = 6 gives "file 6.txt", too large under a
    // limit of 10, so status 9, the body's length, and it is not stored; i = 26 has the same
    // title, is not too large, and returns 0; i = 20 repeats "file 0.txt", so it returns 1 even
    // though it is too large.
    for (int i = 0; i < 40; ++i) {
        u.title = "file " + std::to_string(i % 20) + ".txt";
        const bool too_large = i % 7 == 6;
        u.packet_limit = too_large ? 10 : 64 << 20;
        const int expected = stored.count(u.title) ? 1 : too_large ? static_cast<int>(u.body.size()) : 0;
        if (expected == 0)
            stored.insert(u.title);
        ASSERT_EQ(Send(u).status, expected) << i;
        // The check runs after every upload, so a connection left open is caught at the upload
        // that left it.
        ASSERT_EQ(connected(), connections) << i;
    }
    // The server's own pool grows and shrinks a few threads as it likes; a
    // worker left behind per upload would leave dozens.
    EXPECT_LE(ThreadsOfThisProcess(), threads + 5);
    // The main connection still answers.
    std::vector<SearchRecord> hits;
    // A search for "Reports" must find exactly one hit after all the uploads.
    STORE(ExactSearch)(&hits, "Reports", true, false, false, false, false, true, 0, 0, 0, 0, "", "",
                       "", "", 0, 1, "(1) ", true);
    EXPECT_EQ(hits.size(), 1u);
}
