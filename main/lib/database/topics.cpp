// Creating, renaming, stamping, naming and deleting topics.
//
// Names given to NewNode and CheckNodeExistenceByName arrive escaped by the
// program (Mysql_Real_Escape) and go into the statement as they are; a name
// that would end its literal early is refused instead. ModifTitle escapes its
// name itself.
#include <optional>

#include "access.h"
#include "exports.h"
#include "topic_map.h"

using namespace lodestore;

namespace {

// Whether text, put between single quotes, stays one literal: every quote is
// escaped (or doubled) and no backslash is left dangling at the end.
bool IsEscapedLiteral(std::string_view text)
{
    // Each backslash consumes the character after it, and each quote must be doubled. For example,
    // it''s and it\'s pass, while it's fails at the lone quote and a trailing backslash fails.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            // A backslash with nothing after it would escape the closing quote the caller adds, so
            // the literal would run on.
            if (++i == text.size())
                return false;
        } else if (text[i] == '\'') {
            // A single quote not followed by a second one would close the literal early, so the
            // text is refused.
            if (i + 1 == text.size() || text[i + 1] != '\'')
                return false;
            // Skips the second quote of the pair so that it is not read as the start of a new
            // pair.
            ++i;
        }
    }
    // Text with no quotes or backslashes, the empty text included, passes unchanged.
    return true;
}

// The current time from the program's clock; nothing without one.
std::optional<std::string> Timestamp(NowFn* now)
{
    // Without a clock, every caller refuses before it writes anything.
    if (!now)
        return std::nullopt;
    // The buffer is zeroed, so the string ends at the first zero byte that the clock leaves in it.
    char buffer[32] = {};
    now(buffer);
    return std::string(buffer);
}

// The topics of that name the user may read, first one first.
std::vector<int64_t> ReadableTopicsNamed(std::string_view escaped_name, int64_t user_id,
                                         const std::string& groups_sql, bool is_admin)
{
    // A user context that cannot be made yields no topics, so a caller sees no topic of that name.
    auto user = MakeUserContext(user_id, groups_sql, is_admin);
    if (!user)
        return {};
    // The name goes into the statement unquoted by this code, so callers run IsEscapedLiteral
    // first. Ordering by node_id puts the oldest readable topic first.
    return ReadIds("select node_id from node where name = '" + std::string(escaped_name) + "'" +
                   ReadFilter(*user) + " order by node_id");
}

}  // namespace

namespace lodestore {

// Unlike ReadableTopicsNamed, no read filter applies here and the name is not checked, so any
// topic of that name is found, lowest node_id first.
std::optional<int64_t> FindTopicByName(std::string_view escaped_name)
{
    return ReadFirstId("select node_id from node where name = '" + std::string(escaped_name) +
                       "' order by node_id");
}

// Returns the topic's id, or 0 when the call is refused before any write. A failed later step
// throws StatementFailed instead of returning.
int64_t CreateTopic(const MapSession& session, int64_t group_id, const char* rights,
                    std::string_view escaped_name, bool always_create, int64_t note_source_id,
                    int64_t class_id, const std::vector<int64_t>& scopes, NowFn* now)
{
    auto stamp = Timestamp(now);
    // Both checks come before any write, so a refusal here leaves the repository untouched.
    if (!stamp || !IsEscapedLiteral(escaped_name))
        return 0;
    if (class_id && !TopicExists(class_id))
        return 0;

    int64_t topic = 0;
    // Unless always_create is set, an existing readable topic of the same name is reused. It then
    // gets the scopes, class and note below, and its rights are not checked.
    if (!always_create) {
        auto same_name = ReadableTopicsNamed(escaped_name, session.user_id, session.groups_sql,
                                             session.is_admin);
        if (!same_name.empty())
            topic = same_name.front();
    }
    if (!topic) {
        // Rights are checked only when a new row is inserted.
        if (!rights || !IsValidRights(rights))
            return 0;
        Connection& c = MainConnection();
        // The creation and update dates both take the same stamp.
        topic = InsertRow("insert into node (name, user_id, group_id, rights, date_cre, date_upd) "
                          "values ('" + std::string(escaped_name) + "', " + Id(session.user_id) +
                          ", " + Id(group_id) + ", " + Quoted(c, rights) + ", " +
                          Quoted(c, *stamp) + ", " + Quoted(c, *stamp) + ")");
    }

    // A nonzero result from ReplaceTopicScope counts as a failed statement.
    if (!scopes.empty() && ReplaceTopicScope(scopes, topic) != 0)
        throw StatementFailed{};

    if (class_id) {
        // Looks for an association in which class_id plays the class role and the topic plays the
        // instance or subclass role, so that a second link is not made.
        const bool linked = HasRow(
            "select t1.assoc_id from assoc_member as t1, assoc_member as t2 where t1.assoc_id = "
            "t2.assoc_id and t1.member_id = " + Id(class_id) + " and t1.role_id = " +
            Id(NodeIdClassRole) + " and t2.member_id = " + Id(topic) + " and (t2.role_id = " +
            Id(NodeIdInstanceRole) + " or t2.role_id = " + Id(NodeIdSubclassRole) + ")");
        if (!linked) {
            // The role is passed through a variable.
            int64_t role = NodeIdInstanceRole;
            CreateAssociation(session, NodeIdClassLinkType, topic, role, class_id,
                              NodeIdClassRole, {});
        }
    }

    if (note_source_id) {
        // Reads the note of the source topic; when it has several, the lowest document id is used.
        Rows note = Read("select t1.data, t1.textsearch from documents as t1, node_doc as t2 "
                         "where t1.id = t2.id_doc and t2.id_node = " + Id(note_source_id) +
                         " and t1.doctype = 'note' order by t1.id");
        // A source without a note copies nothing, and a SaveNote result of 0 counts as a failure.
        if (note.Next() &&
            SaveNote(session.user_id, group_id, topic, scopes, note.Text(0).c_str(),
                     note.Text(1).c_str(), false, now) == 0)
            throw StatementFailed{};
    }
    return topic;
}

// The node row is deleted last, after its associations, scopes and document links, and its rights
// are read before it goes.
void DeleteTopic(int64_t topic)
{
    // Every association the topic is in goes whole; its other members are
    // left as they are.
    for (int64_t assoc :
         ReadIds("select distinct assoc_id from assoc_member where member_id = " + Id(topic)))
        DeleteAssociationRows(assoc);
    Write("delete from node_scope where node_id = " + Id(topic));

    // A document the topic held keeps the topic's rights wherever it stays.
    std::optional<std::string> rights;
    Rows row = Read("select rights from node where node_id = " + Id(topic));
    // When the stored rights are not valid, each document keeps its own rights.
    if (row.Next() && IsValidRights(row.Text(0)))
        rights = row.Text(0);
    for (int64_t doc : ReadIds("select id_doc from node_doc where id_node = " + Id(topic))) {
        if (rights)
            Write("update documents set rights = " + Quoted(MainConnection(), *rights) +
                  " where id = " + Id(doc));
        // Each document is unlinked after its rights are set, whether or not they were changed.
        UnlinkDoc(topic, doc);
    }
    Write("delete from node where node_id = " + Id(topic));
}

}  // namespace lodestore

// The topic argument is a by-value copy whose address the session holds, so the session must not
// outlive this call.
LODESTORE_EXPORT int64_t NewNode(int64_t user_id, int64_t group_id, const char* rights,
                                 const char* name, int64_t unused5, TopicRecord topic,
                                 bool always_create,
                                 int64_t note_source_id, int64_t class_id,
                                 std::vector<int64_t> scopes, std::vector<int64_t>* role_ids,
                                 std::vector<std::string>* role_names, std::string groups_sql,
                                 bool is_admin, std::vector<int64_t>* scope_ids,
                                 std::vector<std::string>* scope_names,
                                 std::vector<int64_t>* type_ids,
                                 std::vector<std::string>* type_names, NowFn* now)
{
    LODESTORE_ON_SERVER_THREAD(NewNode, user_id, group_id, rights, name, unused5, topic,
                               always_create, note_source_id, class_id, scopes, role_ids,
                               role_names, groups_sql, is_admin, scope_ids, scope_names, type_ids,
                               type_names, now);
    // A null name is refused with 0 before any session is made.
    if (!name)
        return 0;
    const MapSession session{user_id,  std::move(groups_sql), is_admin,    &topic,
                             role_ids, role_names,            scope_ids,   scope_names,
                             type_ids, type_names};
    // Any StatementFailed inside CreateTopic makes the call return 0.
    return UndoMapOnFailure<int64_t>(session, 0, [&] {
        return CreateTopic(session, group_id, rights, name, always_create, note_source_id,
                           class_id, scopes, now);
    });
}

// Returns 0 when the name and date are stored, and 1 otherwise.
LODESTORE_EXPORT int ModifTitle(int64_t* node_id, std::string name, NowFn* now)
{
    LODESTORE_ON_SERVER_THREAD(ModifTitle, node_id, name, now);
    auto stamp = Timestamp(now);
    if (!node_id || !stamp)
        return 1;
    Connection& c = MainConnection();
    // An update of no row succeeds too: a topic deleted meanwhile is a failure.
    const std::string where = " where node_id = " + Id(*node_id);
    // The row is counted first because an update that matches nothing still reports success.
    const auto found = c.QueryInt("select count(*) from node" + where);
    if (!found || *found == 0)
        return 1;
    // Quoted escapes the name here, so it does not need to be escaped in advance as NewNode's
    // does.
    const bool stored = c.Run("update node set name = " + Quoted(c, name) + ", date_upd = " +
                              Quoted(c, *stamp) + where);
    return stored ? 0 : 1;
}

LODESTORE_EXPORT int UpdateTopicDate(int64_t node_id, NowFn* now, std::string* date)
{
    LODESTORE_ON_SERVER_THREAD(UpdateTopicDate, node_id, now, date);
    auto stamp = Timestamp(now);
    if (!stamp)
        return 1;
    Connection& c = MainConnection();
    // No row changed: no such topic, or its date was already this one.
    auto changed = c.Execute("update node set date_upd = " + Quoted(c, *stamp) +
                             " where node_id = " + Id(node_id));
    // Zero changed rows is a failure only when the row is absent. With the same stamp already
    // stored, the update changes nothing and still succeeds.
    if (!changed || (*changed == 0 && !RowExists(c, "node", "node_id", node_id)))
        return 1;
    // The date is written back only on success.
    if (date)
        *date = *stamp;
    return 0;
}

LODESTORE_EXPORT void GetTopicTitle(int64_t node_id, std::string* name)
{
    LODESTORE_ON_SERVER_THREAD(GetTopicTitle, node_id, name);
    if (!name)
        return;
    // On a failed query or a missing topic, name keeps whatever it held before.
    auto rows = MainConnection().Query("select name from node where node_id = " + Id(node_id));
    if (rows && rows->Next())
        *name = rows->Text(0);
}

LODESTORE_EXPORT int CheckNodeExistenceByName(int64_t user_id, int64_t unused2, const char* name,
                                              std::string groups_sql, bool is_admin)
{
    LODESTORE_ON_SERVER_THREAD(CheckNodeExistenceByName, user_id, unused2, name, groups_sql,
                               is_admin);
    // An unsafe or null name and a failed read both give 0, the same result as no topic of that
    // name.
    if (!name || !IsEscapedLiteral(name))
        return 0;
    return OrOnFailure(0, [&] {
        return static_cast<int>(ReadableTopicsNamed(name, user_id, groups_sql, is_admin).size());
    });
}

LODESTORE_EXPORT void GetFirstNode(int64_t* node_id)
{
    LODESTORE_ON_SERVER_THREAD(GetFirstNode, node_id);
    if (!node_id)
        return;
    *node_id = OrOnFailure<int64_t>(0, [&] {
        // node_id works both ways: it holds the lowest id at or above the value passed in, or 0
        // when there is none.
        return ReadFirstId("select node_id from node where node_id >= " + Id(*node_id) +
                           " order by node_id limit 1")
            .value_or(0);
    });
}

LODESTORE_EXPORT int NukeNode(int64_t unused1, int64_t node_id)
{
    LODESTORE_ON_SERVER_THREAD(NukeNode, unused1, node_id);
    // Returns 0 once every delete has run, and 1 when any statement fails.
    return OrOnFailure(1, [&] {
        DeleteTopic(node_id);
        return 0;
    });
}
