// Every text an export writes is stored whole or refused: at its column's
// limit it is kept byte for byte, one byte or character over it the export
// fails (or, without a result, changes nothing) and no row is left behind.
#include <functional>
#include <optional>

#include "map_seed.h"

using namespace testsupport;

namespace {

// A text of n units: bytes, or two-byte characters where the limit counts
// characters, so that a cut by bytes would show. Each variant repeats
// another unit, so that a text cut to the limit is not the text before it.
std::string Text(size_t n, bool characters, int variant = 0)
{
    // Each variant is a one-byte unit, so a text of n units is n bytes long; variant indexes both
    // tables and must stay from 0 to 3.
    static const char* const bytes[] = {"x", "y", "z", "w"};
    // Each entry is a two-byte sequence counted as one character, so n units make 2n bytes and a
    // column cut by bytes would keep only half of them.
    static const char* const twoBytes[] = {"\xc3\xa9", "\xc3\xbc", "\xc3\xb6", "\xc3\xb1"};
    std::string text;
    for (size_t i = 0; i < n; ++i)
        text += characters ? twoBytes[variant] : bytes[variant];
    return text;
}

// For a rename that must not meet the name an earlier case added.
std::string OtherText(size_t n, bool over) { return Text(n, true, over ? 3 : 2); }

// Id pairs as the store keeps them, exactly n bytes long: "1;0;" repeated
// (terminated) or "1;0" joined by ";"; the first id takes the spare digits.
std::string IdListText(size_t n, bool terminated)
{
    // Without the terminator the final ";" is dropped, so one more byte is built first. For n = 10
    // terminated: units 10, 10 % 4 = 2 gives "100;0;" and one more "1;0;" makes 10 bytes. For n =
    // 9 unterminated: the same 10 bytes less the last ";". Units below 4 give a text longer than
    // n.
    const size_t units = terminated ? n : n + 1;
    std::string text = "1" + std::string(units % 4, '0') + ";0;";
    for (size_t i = 1; i < units / 4; ++i)
        text += "1;0;";
    if (!terminated)
        text.pop_back();
    return text;
}

// Splits the text at each ";" and gives its numbers to topics and scopes in turn. "100;0;1;0"
// gives topics {100, 1} and scopes {0, 0}; a trailing ";" adds nothing, while an empty field makes
// stoll throw.
void SplitPairs(const std::string& text, std::vector<int64_t>* topics, std::vector<int64_t>* scopes)
{
    size_t start = 0;
    for (bool topic = true; start < text.size(); topic = !topic) {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        (topic ? topics : scopes)->push_back(std::stoll(text.substr(start, end - start)));
        // Past the last separator start passes the text's size, which ends the loop.
        start = end + 1;
    }
}

// One export under test: how to call it, where its text lands and which rows a refusal must leave
// unchanged.
struct TextCase {
    std::string what;
    // Counted in characters when characters is set, otherwise in bytes.
    size_t limit;
    bool characters;
    // Calls the export; its verdict, or nothing for an export without one.
    std::function<std::optional<bool>(const std::string&)> write;
    // The text as the column holds it afterwards.
    std::function<std::string()> stored;
    // Rows a refused write must not add.
    std::string rows = "select count(*) from node";
    // The text at the limit, or over it; by default Text's first variants.
    std::function<std::string(size_t, bool over)> make = {};
};

// Holds the ids of the seeded topic, association and document; the test sets them before Cases()
// reads them.
class TextLimitsTest : public MapSeedTest {
protected:
    // A missing row yields "no row", which no generated text equals, so a vanished value fails the
    // comparison rather than throwing.
    std::string One(const std::string& sql)
    {
        Table t = Select(sql);
        return t.empty() || t[0].empty() ? std::string("no row") : t[0][0];
    }

    // Uploads the four-byte body under m_topic with the given title and type, returning the status
    // the export sets; callers take 0 as stored.
    int Upload(const std::string& title, const std::string& type)
    {
        TopicRecord topic;
        topic.node_id = m_topic;
        std::string body = "body", rights, date;
        int status = -1;
        int64_t id = 0, group = 0, size = 0, limit = 0;
        STORE(Threaded_Upload)(kDatabase, "", kSingleUserAccount, "", "", "/", Home(), 1, 1, "wr-",
                               64 << 20, m_topic, body.c_str(), 4, type, title, 4, &status, false,
                               0, topic, FixedNow, "(1) ", false, &rights, &id, &group, &size,
                               &date, &limit);
        return status;
    }

    void UpdateAssociation(std::string type_name, std::string role_name)
    {
        // An empty type name keeps the default type's id; a given name goes with id 0, as the new
        // role ids below do.
        int64_t type = type_name.empty() ? NodeIdDefaultAssocType : 0;
        std::vector<int64_t> members = {m_topic, m_other};
        // The first role is new each time: made before the second name or the
        // type's would be refused, it would be left behind.
        std::vector<int64_t> roles = {0, role_name.empty() ? NodeIdDefaultRole : 0};
        // The counter gives each call a first role name no earlier call used: "Role 1", then "Role
        // 2".
        std::vector<std::string> names = {"Role " + std::to_string(++m_roles), role_name};
        TopicRecord on_display;
        on_display.node_id = m_topic;
        Caches& k = m_caches;
        STORE(UpdateAssociation)(1, m_assoc, &type, &type_name, &members, &roles, &names, {}, 0,
                                 on_display, &k.role_ids, &k.role_names, 1, "(1) ", false,
                                 &k.scope_ids, &k.scope_names, &k.type_ids, &k.type_names,
                                 FixedNow, &k.class_levels, &k.class_ids, &k.class_names,
                                 &k.class_notes);
    }

    // The program's lookup caches, which the exports refill.
    struct Caches {
        // Filled by each export that takes them; the tests only pass them through.
        std::vector<int64_t> role_ids, scope_ids, type_ids, class_ids;
        std::vector<std::string> role_names, scope_names, type_names, class_names;
        std::vector<int> class_levels;
        std::vector<bool> class_notes;
    } m_caches;

    std::vector<TextCase> Cases();

    int64_t m_topic = 0;
    int64_t m_other = 0;
    int64_t m_assoc = 0;
    int64_t m_doc = 0;
    // Counts the calls to UpdateAssociation for its role names.
    int m_roles = 0;
};

// The ids are turned into strings when Cases runs, so it must be called after the test body has
// set them.
std::vector<TextCase> TextLimitsTest::Cases()
{
    const std::string topic = std::to_string(m_topic);
    const std::string other = std::to_string(m_other);
    const std::string assoc = std::to_string(m_assoc);
    const std::string doc = std::to_string(m_doc);
    // Reads the column from the row with the highest key, the row an export that adds rows has
    // just made; the inner lambda copies its arguments so it outlives this call.
    auto newest = [this](const std::string& column, const std::string& table,
                         const std::string& key) {
        return [=, this] {
            return One("select " + column + " from " + table + " order by " + key +
                       " desc limit 1");
        };
    };
    // Field 0 puts the text in the category, 1 in the name and 2 in the value, the other two
    // keeping their fixed texts; SaveProps gives no verdict to return.
    auto saveProperty = [this](int field) {
        return [this, field](const std::string& text) -> std::optional<bool> {
            std::vector<std::string> texts = {"General", "colour", "blue"};
            texts[field] = text;
            std::vector<PropertyCategory> categories = {
                {texts[0], {texts[1]}, {texts[2]}, {false}, {false}, {}}};
            STORE(SaveProps)(m_topic, &categories);
            return std::nullopt;
        };
    };
    auto userColumn = [this](const std::string& column) {
        return [this, column] { return One("select " + column + " from user where user_id = 1"); };
    };
    return {
        {"NewNode", kMaxTopicNameBytes, false,
         [this](const std::string& name) -> std::optional<bool> {
             Caches& k = m_caches;
             return STORE(NewNode)(1, 1, "wr-", name.c_str(), 0, TopicRecord{}, true, 0, 0, {},
                                   &k.role_ids, &k.role_names, "(1) ", false, &k.scope_ids,
                                   &k.scope_names, &k.type_ids, &k.type_names, FixedNow) != 0;
         },
         newest("name", "node", "node_id")},
        {"ModifTitle", kMaxTopicNameBytes, false,
         [this](const std::string& name) -> std::optional<bool> {
             // ModifTitle takes the id by pointer, so a copy is passed rather than the member.
             int64_t id = m_topic;
             STORE(ModifTitle)(&id, name, FixedNow);
             return std::nullopt;
         },
         [=, this] { return One("select name from node where node_id = " + topic); }},
        {"UpdateAssociation role", kMaxTopicNameBytes, false,
         [this](const std::string& name) -> std::optional<bool> {
             UpdateAssociation("", name);
             return std::nullopt;
         },
         [=, this] {
             return One("select n.name from assoc_member as m, node as n where m.assoc_id = " +
                        assoc + " and m.member_id = " + other + " and n.node_id = m.role_id");
         }},
        {"UpdateAssociation type", kMaxTopicNameBytes, false,
         [this](const std::string& name) -> std::optional<bool> {
             UpdateAssociation(name, "");
             return std::nullopt;
         },
         [=, this] {
             return One("select n.name from association as a, node as n where a.assoc_id = " +
                        assoc + " and n.node_id = a.assoc_type");
         }},
        {"Threaded_Upload title", kMaxDocumentTitleBytes, false,
         [this](const std::string& title) -> std::optional<bool> {
             return Upload(title, "pdf") == 0;
         },
         newest("title", "documents", "id"), "select count(*) from documents"},
        {"Threaded_Upload type", kMaxDocumentTypeChars, true,
         [this](const std::string& type) -> std::optional<bool> {
             // The title carries the type's byte length, so the call at the limit and the call
             // over it upload different titles.
             return Upload("upload " + std::to_string(type.size()), type) == 0;
         },
         newest("doctype", "documents", "id"), "select count(*) from documents"},
        {"RenameDocument title", kMaxDocumentTitleBytes, false,
         [this](const std::string& title) -> std::optional<bool> {
             std::string date;
             return STORE(RenameDocument)(m_doc, title, &date, FixedNow) == 0;
         },
         [=, this] { return One("select title from documents where id = " + doc); }},
        {"RenameDocument type", kMaxDocumentTypeChars, true,
         [this](const std::string& type) -> std::optional<bool> {
             std::string date;
             // The type reaches the export only as the suffix of the new title; the check reads
             // the doctype column it is kept in.
             return STORE(RenameDocument)(m_doc, "file." + type, &date, FixedNow) == 0;
         },
         [=, this] { return One("select doctype from documents where id = " + doc); }},
        {"lock_document", kMaxLockDescriptionBytes, false,
         [this](const std::string& description) -> std::optional<bool> {
             std::string date;
             // Taken, or renewed by its holder.
             const int locked = STORE(lock_document)(true, m_doc, &date, false, description,
                                                     TopicRecord{}, 1, 1, FixedNow);
             return locked == 0 || locked == 3;
         },
         [=, this] { return One("select lock_descr from documents where id = " + doc); }},
        {"SaveProps category", kMaxPropertyTextBytes, false, saveProperty(0),
         [=, this] { return One("select category from properties where node_id = " + topic); }},
        {"SaveProps name", kMaxPropertyTextBytes, false, saveProperty(1),
         [=, this] { return One("select name from properties where node_id = " + topic); }},
        {"SaveProps value", kMaxPropertyTextBytes, false, saveProperty(2),
         [=, this] { return One("select value from properties where node_id = " + topic); }},
        {"AddUser", kMaxUserNameChars, true,
         [](const std::string& name) -> std::optional<bool> {
             // A positive result is the new user's id.
             return STORE(AddUser)(name, "pw", false, 1, kDatabase, "") > 0;
         },
         newest("name", "user", "user_id"), "select count(*) from user"},
        {"UpdateUser", kMaxUserNameChars, true,
         [](const std::string& name) -> std::optional<bool> {
             // User 2 is the one OtherUser() made; OtherText keeps these names apart from those
             // AddUser added before.
             return STORE(UpdateUser)(2, name, "", false, 2, kDatabase, "") == 0;
         },
         [this] { return One("select name from user where user_id = 2"); },
         "select count(*) from user", OtherText},
        {"AddGroup", kMaxGroupNameChars, true,
         [](const std::string& name) -> std::optional<bool> {
             return STORE(AddGroup)(name, {}) > 0;
         },
         newest("name", "groups", "group_id"), "select count(*) from groups"},
        {"UpdateGroup", kMaxGroupNameChars, true,
         [](const std::string& name) -> std::optional<bool> {
             return STORE(UpdateGroup)(2, name, {2}) == 0;
         },
         [this] { return One("select name from groups where group_id = 2"); },
         "select count(*) from groups", OtherText},
        {"UpdateLanguage", kMaxLanguageChars, true,
         [](const std::string& language) -> std::optional<bool> {
             STORE(UpdateLanguage)(1, language);
             return std::nullopt;
         },
         userColumn("language")},
        {"UpdateUserParms", kMaxPerspectiveBytes, false,
         [](const std::string& perspective) -> std::optional<bool> {
             // Default layouts in every slot, so only the perspective text varies.
             std::vector<WindowLayout> layouts(LayoutSlotCount);
             STORE(UpdateUserParms)(1, 0, &layouts, perspective);
             return std::nullopt;
         },
         [this] {
             // Perspective="...";
             std::string text = One("select preferences from user where user_id = 1");
             // The stored form wraps the text in 13 leading and 2 trailing bytes:
             // 'Perspective="ab";' is 17 bytes and yields "ab"; a shorter text is returned as it
             // is so substr cannot throw.
             return text.size() < 15 ? text : text.substr(13, text.size() - 15);
         }},
        {"SaveHistory", kMaxIdListBytes, false,
         [](const std::string& text) -> std::optional<bool> {
             std::vector<int64_t> topics, scopes;
             SplitPairs(text, &topics, &scopes);
             STORE(SaveHistory)(topics, scopes, 0, 1);
             return std::nullopt;
         },
         userColumn("history"), "select count(*) from node",
         [](size_t n, bool) { return IdListText(n, true); }},
        {"UpdateShortcuts", kMaxIdListBytes, false,
         [](const std::string& text) -> std::optional<bool> {
             std::vector<int64_t> topics, scopes;
             SplitPairs(text, &topics, &scopes);
             STORE(UpdateShortcuts)(topics, scopes, 1);
             return std::nullopt;
         },
         userColumn("shortcuts"), "select count(*) from node",
         [](size_t n, bool) { return IdListText(n, false); }},
    };
}

}  // namespace

TEST_F(TextLimitsTest, EachTextIsStoredWholeAtItsLimitAndRefusedOneOver)
{
    // The seeded ids must exist before Cases() below turns them into strings.
    m_topic = Topic("Subject");
    m_other = Topic("Other");
    m_assoc = Assoc(NodeIdDefaultAssocType, {{m_topic, NodeIdDefaultRole}, {m_other, NodeIdDefaultRole}});
    m_doc = Document("plan.odt", m_topic);
    OtherUser();

    for (const TextCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        // The over text uses variant 1, so each of its units differs from the text at the limit
        // and a copy cut to the limit still differs from it.
        auto make = [&c](size_t n, bool over) {
            return c.make ? c.make(n, over) : Text(n, c.characters, over ? 1 : 0);
        };
        const std::string fits = make(c.limit, false);
        const std::string over = make(c.limit + 1, true);
        // Checks the generators first: a limit of 20 characters must give 40 bytes at the limit
        // and 42 over it.
        ASSERT_EQ(fits.size(), c.characters ? 2 * c.limit : c.limit);
        ASSERT_EQ(over.size(), fits.size() + (c.characters ? 2 : 1));

        // An export without a verdict counts as successful at the limit; only the stored text then
        // judges it.
        auto verdict = c.write(fits);
        EXPECT_TRUE(verdict.value_or(true));
        const std::string stored = c.stored();
        EXPECT_EQ(stored.size(), fits.size());
        EXPECT_TRUE(stored == fits) << "the text at the limit is not stored whole";

        // Counted before the over-long write, so any row the refusal leaves shows as a difference.
        const int64_t rows = Count(c.rows);
        verdict = c.write(over);
        // Here a missing verdict counts as a refusal, so only a reported success fails.
        EXPECT_FALSE(verdict.value_or(false)) << "a text over the limit is reported as stored";
        EXPECT_TRUE(c.stored() == fits) << "a text over the limit changed the stored one";
        EXPECT_EQ(Count(c.rows), rows) << "a refused text left a row behind";
    }
}

// A name cut to its column used to leave its user unable to log in with the
// name he was given.
TEST_F(TextLimitsTest, AUserNamedAtTheLimitLogsInWithThatName)
{
    // The name is kMaxUserNameChars two-byte characters, twice as many bytes.
    const std::string name = Text(kMaxUserNameChars, true);
    ASSERT_GT(STORE(AddUser)(name, "secret", false, 1, kDatabase, ""), 0);
    std::string version = kSchemaVersion;
    // A result of 0 from TestAs is a successful login.
    EXPECT_EQ(TestAs(kDatabase, name, "secret", false, false, &version), 0);
}

// The password is kept as a hash of the prefix and the password together,
// which takes at most kMaxPasswordBytes.
TEST_F(TextLimitsTest, APasswordAtTheLimitIsKeptOneByteOverIsRefused)
{
    const std::string prefix = "pre";
    // The prefix plus this password fill kMaxPasswordBytes exactly; with a limit of 64 it is 61
    // bytes.
    const std::string fits(kMaxPasswordBytes - prefix.size(), 'p');
    const int64_t user = STORE(AddUser)("ann", fits, false, 1, kDatabase, prefix);
    ASSERT_GT(user, 0);
    // One byte more makes AddUser return -2, and no row for the name may remain.
    EXPECT_EQ(STORE(AddUser)("bob", fits + "p", false, 1, kDatabase, prefix), -2);
    EXPECT_EQ(Count("select count(*) from user where name = 'bob'"), 0);

    // The hash kept for the password at the limit, compared after the refused changes below.
    const std::string hash = Select("select password_hash from user where name = 'ann'").at(0).at(0);
    // An over-long new password makes UpdateUser return 2; the login that follows shows the old
    // password still works.
    EXPECT_EQ(STORE(UpdateUser)(user, "ann", fits + "p", false, 1, kDatabase, prefix), 2);
    std::string version = kSchemaVersion;
    ASSERT_EQ(TestAs(kDatabase, "ann", prefix + fits, false, false, &version), 0);
    // ModifPassword refuses the same length with 2, and the stored hash must be unchanged.
    EXPECT_EQ(STORE(ModifPassword)((fits + "p").c_str(), prefix), 2);
    EXPECT_EQ(Select("select password_hash from user where name = 'ann'").at(0).at(0), hash);
    EXPECT_EQ(TestAs(kDatabase, "ann", prefix + fits, false, false, &version), 0);
}

// Locking a topic's note makes the note when it has none: not for a
// description that is then refused.
TEST_F(TextLimitsTest, ARefusedLockDescriptionMakesNoNote)
{
    const int64_t topic = Topic("Without a note");
    TopicRecord record;
    record.node_id = topic;
    std::string date = "unset";
    // With false as its first argument the call locks the topic's note; the over-long description
    // makes it return 2.
    EXPECT_EQ(STORE(lock_document)(false, topic, &date, false, Text(kMaxLockDescriptionBytes + 1, false),
                                   record, 1, 1, FixedNow),
              2);
    // The date is left as the caller set it, and no note row is made in documents.
    EXPECT_EQ(date, "unset");
    EXPECT_EQ(Count("select count(*) from documents"), 0);
}
