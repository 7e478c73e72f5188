// A small topic map seeded in a few lines through the test's own connection:
// topics, notes, documents, properties, scopes and a second user.
#pragma once

#include <string>

#include "store_fixture.h"

namespace testsupport {

class MapSeedTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        OpenRepository();
    }

    int64_t LastId() { return std::stoll(Select("select last_insert_id()")[0][0]); }

    // A topic owned by user 1 in group 1 unless told otherwise.
    int64_t Topic(const std::string& name, const std::string& rights = "wrr", int64_t owner = 1,
                  int64_t group = 1)
    {
        Exec("insert into node (name, group_id, user_id, rights, date_cre, date_upd) values ('" +
             Esc(name) + "', " + std::to_string(group) + ", " + std::to_string(owner) + ", '" +
             rights + "', '20250101000000', '20250102000000')");
        return LastId();
    }
    // The note of a topic, linked to it as the program saves notes.
    int64_t Note(int64_t topic, const std::string& text, const std::string& rights = "www")
    {
        Exec("insert into documents (user, group_id, doctype, title, rights, data, textsearch, "
             "date_cre, date_last_modif) values (1, 1, 'note', '" + std::to_string(topic) +
             "', '" + rights + "', ' ', '" + Esc(text) + "', '20250103000000', '20250104000000')");
        int64_t id = LastId();
        Exec("insert into node_doc (id_node, id_doc, inheritable) values (" +
             std::to_string(topic) + ", " + std::to_string(id) + ", 0)");
        return id;
    }
    // A document, linked to the topic when one is given.
    int64_t Document(const std::string& title, int64_t topic = 0, const std::string& rights = "wr-",
                     int64_t owner = 1)
    {
        Exec("insert into documents (user, group_id, doctype, title, rights, data, size, date_cre, "
             "date_last_modif) values (" + std::to_string(owner) + ", 1, 'pdf', '" + Esc(title) +
             "', '" + rights + "', 'body', 4, '20250105000000', '20250106000000')");
        int64_t id = LastId();
        if (topic)
            Exec("insert into node_doc (id_node, id_doc) values (" + std::to_string(topic) + ", " +
                 std::to_string(id) + ")");
        return id;
    }
    void Property(int64_t topic, const std::string& category, const std::string& name,
                  const std::string& value)
    {
        Exec("insert into properties (node_id, category, name, inheritable, value) values (" +
             std::to_string(topic) + ", '" + Esc(category) + "', '" + Esc(name) + "', 0, '" +
             Esc(value) + "')");
    }
    void TopicScope(int64_t topic, int64_t scope)
    {
        Exec("insert into node_scope values (" + std::to_string(topic) + ", " +
             std::to_string(scope) + ")");
    }
    void DocScope(int64_t doc, int64_t scope)
    {
        Exec("insert into doc_scope values (" + std::to_string(doc) + ", " +
             std::to_string(scope) + ")");
    }
    // An association of the type with (member, role) pairs; its id.
    int64_t Assoc(int64_t type, std::initializer_list<std::pair<int64_t, int64_t>> members,
                  std::initializer_list<int64_t> scopes = {})
    {
        Exec("insert into association (assoc_type) values (" + std::to_string(type) + ")");
        int64_t id = LastId();
        for (auto [member, role] : members)
            Exec("insert into assoc_member values (" + std::to_string(id) + ", " +
                 std::to_string(member) + ", " + std::to_string(role) + ")");
        for (int64_t scope : scopes)
            Exec("insert into assoc_scope values (" + std::to_string(id) + ", " +
                 std::to_string(scope) + ")");
        return id;
    }
    // User 2, "other", alone in group 2.
    void OtherUser()
    {
        Exec("insert into groups (group_id, name) values (2, 'Others')");
        Exec("insert into user (user_id, name) values (2, 'other')");
        Exec("insert into user_group values (2, 2, 1)");
    }

    std::string Esc(const std::string& text)
    {
        std::string out(text.size() * 2 + 1, '\0');
        out.resize(mysql_real_escape_string(Db(), out.data(), text.data(), text.size()));
        return out;
    }
};

}  // namespace testsupport
