// A test on an open repository with a small topic map seeded in a few lines:
// topics that others may read, notes, documents, properties, scopes and a
// second user.
#pragma once

#include <string>

#include "map_test.h"

namespace testsupport {

class MapSeedTest : public MapTest {
protected:
    int64_t Topic(const std::string& name, const std::string& rights = "wrr", int64_t owner = 1,
                  int64_t group = 1)
    {
        return Map().Topic(name, rights, owner, group);
    }
    // The note of a topic as the program saves it: titled with the topic id,
    // its text searchable, linked to the topic.
    int64_t Note(int64_t topic, const std::string& text, const std::string& rights = "www")
    {
        int64_t note = Map().Document(std::to_string(topic), text, "note", rights);
        Map().LinkDoc(topic, note);
        return note;
    }
    // A document, linked to the topic when one is given.
    int64_t Document(const std::string& title, int64_t topic = 0, const std::string& rights = "wr-",
                     int64_t owner = 1)
    {
        int64_t doc = Map().Document(title, "body", "pdf", rights, owner);
        if (topic)
            Map().LinkDoc(topic, doc);
        return doc;
    }
    void Property(int64_t topic, const std::string& category, const std::string& name,
                  const std::string& value)
    {
        Map().Property(topic, category, name, value);
    }
    void TopicScope(int64_t topic, int64_t scope) { Map().TopicScope(topic, scope); }
    void DocScope(int64_t doc, int64_t scope) { Map().DocScope(doc, scope); }
    int64_t Assoc(int64_t type, std::initializer_list<std::pair<int64_t, int64_t>> members,
                  std::initializer_list<int64_t> scopes = {})
    {
        int64_t assoc = Map().Assoc(type, members);
        for (int64_t scope : scopes)
            Map().AssocScope(assoc, scope);
        return assoc;
    }
    // User 2, "other", alone in group 2.
    void OtherUser()
    {
        Map().Exec("insert into groups (group_id, name) values (2, 'Others')");
        Map().Exec("insert into user (user_id, name) values (2, 'other')");
        Map().Exec("insert into user_group values (2, 2, 1)");
    }
};

}  // namespace testsupport
