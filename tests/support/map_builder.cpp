/*
 * Every statement goes to the server as one text query on the caller's connection: Exec sends it
 * and drops any result, Insert also returns the id the server generated, and Value reads one
 * number back. The builders escape strings with Quote and take ids from earlier inserts, so a
 * Topic or Document id is passed into links, scopes and properties.
 */
#include "map_builder.h"

#include "built_as_program.h"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace testsupport {

void MapBuilder::Exec(const std::string& sql)
{
    // A failed statement throws with at most its first 200 characters, since a statement may carry
    // a whole document body.
    if (mysql_real_query(m_db, sql.data(), sql.size()) != 0)
        throw std::runtime_error(sql.substr(0, 200) + ": " + mysql_error(m_db));
    // Any result set is stored and freed so the connection can take the next statement; statements
    // without results give null here.
    if (MYSQL_RES* r = mysql_store_result(m_db))
        mysql_free_result(r);
}

int64_t MapBuilder::Insert(const std::string& sql)
{
    Exec(sql);
    // The id generated by this connection's latest insert, so it is read right after the
    // statement, before another insert replaces it.
    return static_cast<int64_t>(mysql_insert_id(m_db));
}

int64_t MapBuilder::Value(const std::string& sql)
{
    if (mysql_real_query(m_db, sql.data(), sql.size()) != 0)
        throw std::runtime_error(sql + ": " + mysql_error(m_db));
    MYSQL_RES* r = mysql_store_result(m_db);
    MYSQL_ROW row = r ? mysql_fetch_row(r) : nullptr;
    // Found needs both a row and a non-NULL first column: a count(*) giving "3" yields 3, while an
    // empty result throws after the result is freed.
    const bool found = row && row[0];
    const int64_t value = found ? std::stoll(row[0]) : 0;
    if (r)
        mysql_free_result(r);
    if (!found)
        throw std::runtime_error(sql + ": no value");
    return value;
}

void MapBuilder::DeleteDocument(int64_t doc)
{
    // Links go first, so if the second delete throws, no link is left naming a missing document.
    Exec("delete from node_doc where id_doc = " + std::to_string(doc));
    Exec("delete from documents where id = " + std::to_string(doc));
    SettleServer();
}

void MapBuilder::SettleServer()
{
    Exec("set global innodb_max_purge_lag_wait = 0");
    // Below its low-water mark the page cleaner leaves changed pages in the
    // pool to write them later; a mark just above zero has it write them now.
    Exec("set @velmora_lwm = @@global.innodb_max_dirty_pages_pct_lwm");
    Exec("set global innodb_max_dirty_pages_pct_lwm = 0.001");
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    const std::string dirty = "select variable_value from information_schema.global_status"
                              " where variable_name = 'INNODB_BUFFER_POOL_PAGES_DIRTY'";
    bool written = false;
    // Polls every 10 ms; written keeps the last reading, so it is false only when the minute ran
    // out with pages still dirty.
    while (!(written = Value(dirty) == 0) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Puts back the mark saved in the session variable, whether or not the pool emptied in time.
    Exec("set global innodb_max_dirty_pages_pct_lwm = @velmora_lwm");
    if (!written)
        throw std::runtime_error("the server still holds changed pages after a minute");
}

std::string MapBuilder::Quote(const std::string& text)
{
    std::string out(text.size() * 2 + 1, '\0');
    // Escaping at most doubles each byte, plus a terminator; the buffer is then cut to the length
    // returned, so O'Neil becomes O\'Neil.
    out.resize(mysql_real_escape_string(m_db, out.data(), text.data(), text.size()));
    return "'" + out + "'";
}

int64_t MapBuilder::Topic(const std::string& name, const std::string& rights, int64_t owner,
                          int64_t group)
{
    return Insert(
        "insert into node (name, group_id, user_id, rights, date_cre, date_upd) values (" +
        Quote(name) + ", " + std::to_string(group) + ", " + std::to_string(owner) + ", " +
        Quote(rights) + ", '20260101000000', '20260102000000')");
}

int64_t MapBuilder::Assoc(int64_t type, std::initializer_list<std::pair<int64_t, int64_t>> members)
{
    int64_t id =
        Insert("insert into association (assoc_type) values (" + std::to_string(type) + ")");
    // Each (member, role) pair becomes one row under the association's generated id; an empty list
    // leaves an association without members.
    for (auto [member, role] : members)
        Exec("insert into assoc_member (assoc_id, member_id, role_id) values (" +
             std::to_string(id) + ", " + std::to_string(member) + ", " + std::to_string(role) +
             ")");
    return id;
}

int64_t MapBuilder::ClassLink(int64_t cls, int64_t member, bool subclass)
{
    return Assoc(14, {{cls, 16}, {member, subclass ? 18 : 15}});
}

void MapBuilder::AssocScope(int64_t assoc, int64_t scope)
{
    Exec("insert into assoc_scope (assoc_id, scope_id) values (" + std::to_string(assoc) + ", " +
         std::to_string(scope) + ")");
}

void MapBuilder::TopicScope(int64_t topic, int64_t scope)
{
    Exec("insert into node_scope (node_id, scope_id) values (" + std::to_string(topic) + ", " +
         std::to_string(scope) + ")");
}

int64_t MapBuilder::Document(const std::string& title, const std::string& body,
                             const std::string& doctype, const std::string& rights, int64_t owner,
                             int64_t group)
{
    // The body is stored twice, as data and as textsearch, and size is its length in bytes before
    // escaping.
    return Insert("insert into documents (user, group_id, rights, doctype, title, data, textsearch,"
                  " size, date_cre, date_last_modif) values (" +
                  std::to_string(owner) + ", " + std::to_string(group) + ", " + Quote(rights) +
                  ", " + Quote(doctype) + ", " + Quote(title) + ", " + Quote(body) + ", " +
                  Quote(body) + ", " + std::to_string(body.size()) +
                  ", '20260103000000', '20260104000000')");
}

void MapBuilder::LinkDoc(int64_t topic, int64_t doc, bool inheritable)
{
    Exec("insert into node_doc (id_node, id_doc, inheritable) values (" + std::to_string(topic) +
         ", " + std::to_string(doc) + ", " + (inheritable ? "1" : "0") + ")");
}

void MapBuilder::DocScope(int64_t doc, int64_t scope)
{
    Exec("insert into doc_scope (doc_id, scope_id) values (" + std::to_string(doc) + ", " +
         std::to_string(scope) + ")");
}

void MapBuilder::Property(int64_t topic, const std::string& category, const std::string& name,
                          const std::string& value, bool inheritable)
{
    Exec("insert into properties (node_id, category, name, value, inheritable) values (" +
         std::to_string(topic) + ", " + Quote(category) + ", " + Quote(name) + ", " + Quote(value) +
         ", " + (inheritable ? "1" : "0") + ")");
}

void FreeChain(TopicRecord& head)
{
    // Each link's successor is read before the link is deleted; the head itself is not deleted,
    // and first_link is cleared so it no longer points at freed records.
    for (TopicRecord* link = head.first_link; link;) {
        TopicRecord* next = link->next_link;
        delete link;
        link = next;
    }
    head.first_link = nullptr;
}

}  // namespace testsupport
