// A program killed at any moment of a write loses nothing it was told was
// stored, and leaves every object either as it was before the write or as
// the write makes it. A child process writes in a loop and says, over a
// pipe, what it begins and what the store confirmed; the test kills it at a
// random moment. The next child opens the repository (the server recovers
// it), checks every table and every object against what was confirmed, and
// says what it found before it writes on.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <thread>

#include "store_fixture.h"

using namespace testsupport;

namespace {

enum class Kind { Note, Properties, Association, Upload };

#if defined(__SANITIZE_ADDRESS__)
// Each start of the server takes seconds under the sanitizers; the plain
// build kills twenty times.
constexpr int kKills = 5;
#else
constexpr int kKills = 20;
#endif
constexpr int kProperties = 500;
constexpr size_t kNoteBytes = 2 << 20;
constexpr size_t kUploadBytes = 1 << 20;

// What the parent heard of the writes, in order; the child inherits a copy.
struct Progress {
    int64_t begun = -1;  // the last write begun
    int64_t confirmed = -1;  // the last write the store confirmed
    std::vector<std::pair<int64_t, int64_t>> stored;  // (write, id) of confirmed objects
    int failed = 0;  // writes the store refused while nobody killed it
};

std::string Filler(int64_t write, size_t bytes)
{
    std::string text = "write " + std::to_string(write) + " ";
    text.resize(bytes, static_cast<char>('a' + write % 26));
    return text;
}

std::string Join(const Table& rows)
{
    std::string text;
    for (const auto& row : rows) {
        for (const auto& column : row)
            text += column.substr(0, 60) + " ";
        text += "; ";
    }
    return text;
}

class KillTest : public StoreTest {
protected:
    // The first child makes and flushes the data folder itself: a kill
    // must find a folder the server made, not a copy.
    KillTest()
        : StoreTest(true)
    {
    }
    void KillLoop(Kind kind);

private:
    // In the child: open, check, report, then write until killed.
    [[noreturn]] void Child(Kind kind, int out, const Progress& progress);
    int64_t WriteOnce(Kind kind, int64_t write);
    // What is wrong with the repository, or nothing; *found := the write
    // whose state the note or the properties are in.
    std::string Check(Kind kind, const Progress& progress, int64_t* found);
    std::string CheckTables();
    std::string CheckObjects(Kind kind, const Progress& progress, int64_t* found);
};

void Say(int out, const std::string& line)
{
    const std::string text = line + "\n";
    if (write(out, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        _exit(3);
}

void KillTest::Child(Kind kind, int out, const Progress& progress)
{
    std::string version = kSchemaVersion;
    const bool first = progress.begun < 0 && Test(kDatabase, true, false, &version) == 2;
    const int opened = Test(kDatabase, false, first, &version);
    int64_t found = -1;
    const std::string faults = opened != 0
                                   ? "the repository did not open: " + std::to_string(opened)
                                   : Check(kind, progress, &found);
    Say(out, "checked " + std::to_string(found) + " " + faults);
    for (int64_t write = progress.begun + 1;; ++write) {
        Say(out, "begin " + std::to_string(write));
        const int64_t id = WriteOnce(kind, write);
        if (id <= 0)
            Say(out, "failed " + std::to_string(write));
        else
            Say(out, "done " + std::to_string(write) + " " + std::to_string(id));
    }
}

int64_t KillTest::WriteOnce(Kind kind, int64_t write)
{
    std::vector<int64_t> ids;
    std::vector<std::string> names;
    switch (kind) {
    case Kind::Note: {
        const std::string rich = Filler(write, kNoteBytes);
        return STORE(SaveNote)(1, 1, NodeIdRoot, {}, rich.c_str(),
                               ("plain " + std::to_string(write)).c_str(), false, FixedNow);
    }
    case Kind::Properties: {
        PropertyCategory set;
        set.category = "set " + std::to_string(write);
        for (int i = 0; i < kProperties; ++i) {
            set.names.push_back("name " + std::to_string(i));
            set.values.push_back(Filler(write, 200 + i));
            set.inheritable.push_back(false);
        }
        std::vector<PropertyCategory> categories{set};
        return STORE(SaveProps)(NodeIdRoot, &categories) == 0 ? 1 : 0;
    }
    case Kind::Association: {
        const std::string name = "member " + std::to_string(write);
        const int64_t topic =
            STORE(NewNode)(1, 1, "wr-", name.c_str(), 0, TopicRecord{}, true, 0, 0, {}, &ids,
                           &names, "(1) ", false, &ids, &names, &ids, &names, FixedNow);
        if (topic <= 0)
            return 0;
        int64_t role = NodeIdDefaultRole;
        const int64_t assoc = STORE(NewAssoc)(1, NodeIdDefaultAssocType, NodeIdRoot, &role, topic,
                                              NodeIdDefaultRole, {}, TopicRecord{}, &ids, &names,
                                              "(1) ", false, &ids, &names, &ids, &names);
        return assoc > 1 ? assoc : 0;
    }
    case Kind::Upload: {
        const std::string body = Filler(write, kUploadBytes);
        std::string rights, date;
        int status = -1;
        int64_t id = 0, group = 0, size = 0, limit = 0;
        STORE(Threaded_Upload)(kDatabase, "", kSingleUserAccount, "", "", "/", Home(), 1, 1, "wr-",
                               64 << 20, NodeIdRoot, body.c_str(),
                               static_cast<int64_t>(body.size()), "txt",
                               "file " + std::to_string(write) + ".txt",
                               static_cast<int64_t>(body.size()), &status, false, 0, TopicRecord{},
                               FixedNow, "(1) ", false, &rights, &id, &group, &size, &date, &limit);
        return status == 0 ? id : 0;
    }
    }
    return 0;
}

std::string KillTest::Check(Kind kind, const Progress& progress, int64_t* found)
{
    std::string faults = CheckTables() + CheckObjects(kind, progress, found);
    if (!faults.empty())
        faults += "(confirmed " + std::to_string(progress.confirmed) + ", begun " +
                  std::to_string(progress.begun) + ")";
    // One line on the pipe.
    std::replace(faults.begin(), faults.end(), '\n', ' ');
    return faults;
}

std::string KillTest::CheckTables()
{
    std::string tables;
    for (const auto& row : Select("select table_name from information_schema.tables where "
                                  "table_schema = database()"))
        tables += (tables.empty() ? "" : ", ") + ("`" + row[0] + "`");
    std::string faults;
    for (const auto& row : Select("check table " + tables))
        if (row.size() < 4 || row[2] != "status" || row[3] != "OK")
            faults += "check table: " + Join({row}) + "\n";
    return faults;
}

std::string KillTest::CheckObjects(Kind kind, const Progress& p, int64_t* found)
{
    std::string faults;
    auto fault = [&faults](const std::string& text) { faults += text + "\n"; };
    // The states the object may be in: the last confirmed write's, or that
    // of a write begun since, which a kill cut short before or after it was
    // stored.
    auto allowed = [&p, found](int64_t write) {
        *found = write;
        return write == p.confirmed || (write > p.confirmed && write <= p.begun);
    };
    switch (kind) {
    case Kind::Note: {
        Table notes = Select("select d.data, d.textsearch from documents as d, node_doc as l where "
                             "d.id = l.id_doc and l.id_node = 1 and d.doctype = 'note'");
        if (notes.empty()) {
            if (p.confirmed >= 0)
                fault("the confirmed note is gone");
            break;
        }
        if (notes.size() != 1)
            fault("the topic has " + std::to_string(notes.size()) + " notes");
        const std::string plain = notes[0][1];
        const int64_t write = plain.rfind("plain ", 0) == 0 ? std::stoll(plain.substr(6)) : -2;
        if (!allowed(write) || notes[0][0] != Filler(write, kNoteBytes))
            fault("the note is not whole: " + plain + ", " + std::to_string(notes[0][0].size()) +
                  " bytes");
        break;
    }
    case Kind::Properties: {
        Table sets = Select("select category, count(*) from properties where node_id = 1 "
                            "group by category");
        if (sets.empty()) {
            if (p.confirmed >= 0)
                fault("the confirmed properties are gone");
            break;
        }
        const int64_t write = sets[0][0].rfind("set ", 0) == 0 ? std::stoll(sets[0][0].substr(4))
                                                               : -2;
        if (sets.size() != 1 || !allowed(write) || sets[0][1] != std::to_string(kProperties))
            fault("the properties are mixed or partial: " + Join(sets));
        break;
    }
    case Kind::Association: {
        for (const auto& [write, assoc] : p.stored)
            if (Count("select count(*) from assoc_member where assoc_id = " + std::to_string(assoc) +
                      " and member_id in (select node_id from node)") != 2)
                fault("confirmed association " + std::to_string(assoc) + " of write " +
                      std::to_string(write) + " lost a member or is gone");
        Table partial = Select(
            "select a.assoc_id, count(m.member_id) from association as a left join assoc_member "
            "as m on m.assoc_id = a.assoc_id group by a.assoc_id having count(m.member_id) <> 2");
        if (!partial.empty())
            fault("associations without both members: " + Join(partial));
        Table loose = Select("select m.assoc_id from assoc_member as m left join association as a "
                             "on a.assoc_id = m.assoc_id where a.assoc_id is null");
        if (!loose.empty())
            fault("members of no association: " + Join(loose));
        break;
    }
    case Kind::Upload: {
        for (const auto& [write, doc] : p.stored) {
            Table body = Select("select data from documents where id = " + std::to_string(doc));
            if (body.size() != 1 || body[0][0] != Filler(write, kUploadBytes))
                fault("confirmed upload " + std::to_string(doc) + " is gone or not whole");
        }
        Table unlinked = Select("select d.id, d.title from documents as d where not exists "
                                "(select 1 from node_doc as l where l.id_doc = d.id)");
        if (!unlinked.empty())
            fault("documents on no topic: " + Join(unlinked));
        Table cut = Select("select id, length(data) from documents where length(data) <> " +
                           std::to_string(kUploadBytes));
        if (!cut.empty())
            fault("bodies cut short: " + Join(cut));
        break;
    }
    }
    return faults;
}

// Reads one line from the child, or nothing once it has closed the pipe or
// said nothing for a minute.
std::optional<std::string> ReadLine(int in, std::string& pending)
{
    for (;;) {
        if (auto end = pending.find('\n'); end != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            return line;
        }
        pollfd ready{in, POLLIN, 0};
        if (poll(&ready, 1, 60'000) <= 0)
            return std::nullopt;
        char buffer[4096];
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n <= 0)
            return std::nullopt;
        pending.append(buffer, static_cast<size_t>(n));
    }
}

void Heard(Progress& p, const std::string& line)
{
    std::istringstream words(line);
    std::string what;
    int64_t write = 0, id = 0;
    words >> what >> write >> id;
    if (what == "begin")
        p.begun = write;
    else if (what == "done") {
        p.confirmed = write;
        p.stored.emplace_back(write, id);
    } else if (what == "failed") {
        ++p.failed;
    }
}

void KillTest::KillLoop(Kind kind)
{
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    Progress progress;
    int writes_cut = 0;
    for (int kill = 0; kill <= kKills; ++kill) {
        int channel[2];
        ASSERT_EQ(pipe(channel), 0);
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(channel[0]);
            Child(kind, channel[1], progress);
        }
        close(channel[1]);
        std::string pending;
        auto checked = ReadLine(channel[0], pending);
        if (!checked || checked->rfind("checked ", 0) != 0) {
            ADD_FAILURE() << "after kill " << kill << " the child said nothing";
        } else {
            std::istringstream words(checked->substr(8));
            int64_t found = -1;
            words >> found;
            std::string faults;
            std::getline(words >> std::ws, faults);
            EXPECT_EQ(faults, "") << "after kill " << kill;
            // A write found stored is as good as confirmed from now on.
            progress.confirmed = std::max(progress.confirmed, found);
        }
        // Into a write: after a few have begun, a little later still.
        const int64_t last = kill == kKills ? progress.begun
                                            : progress.begun + 1 + static_cast<int64_t>(random() % 3);
        while (progress.begun < last) {
            auto line = ReadLine(channel[0], pending);
            if (!line)
                break;
            Heard(progress, *line);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20'000));
        ::kill(child, SIGKILL);
        while (auto line = ReadLine(channel[0], pending))
            Heard(progress, *line);
        close(channel[0]);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the child ended by itself after kill " << kill;
        writes_cut += progress.begun > progress.confirmed;
    }
    // Most kills must land inside a write, or the loop proves little.
    EXPECT_GE(writes_cut, kKills / 2);
    EXPECT_GT(progress.confirmed, 0);
    EXPECT_EQ(progress.failed, 0);

    // This process checks the last state itself too, and finds no copies
    // of tables that a repair left behind.
    std::string version = kSchemaVersion;
    ASSERT_EQ(Test(kDatabase, false, false, &version), 0);
    int64_t found = -1;
    EXPECT_EQ(Check(kind, progress, &found), "");
    for (const auto& file : std::filesystem::recursive_directory_iterator(
             std::filesystem::path(Home()) / "velmora.docs" / "datafiles"))
        EXPECT_NE(file.path().extension(), ".BAK") << file.path();
}

TEST_F(KillTest, SavingANote) { KillLoop(Kind::Note); }
TEST_F(KillTest, SavingProperties) { KillLoop(Kind::Properties); }
TEST_F(KillTest, MakingAnAssociation) { KillLoop(Kind::Association); }
TEST_F(KillTest, Uploading) { KillLoop(Kind::Upload); }

}  // namespace
