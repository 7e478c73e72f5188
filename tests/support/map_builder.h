// Seeds a small topic map in a few lines, on a connection of the caller's own
// (a test's, or a benchmark's). A failed statement throws, naming it.
#pragma once

#include <mysql.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "lodestore.h"

namespace testsupport {

class MapBuilder {
public:
    explicit MapBuilder(MYSQL* db) : m_db(db) {}

    // A topic owned by user 1 and group 1 unless told otherwise.
    int64_t Topic(const std::string& name, const std::string& rights = "wr-", int64_t owner = 1,
                  int64_t group = 1);
    // An association of the given type with its (member, role) pairs.
    int64_t Assoc(int64_t type, std::initializer_list<std::pair<int64_t, int64_t>> members);
    // A class link: cls in the class role, member as an instance (or, with
    // subclass, as a subclass).
    int64_t ClassLink(int64_t cls, int64_t member, bool subclass = false);
    void AssocScope(int64_t assoc, int64_t scope);
    void TopicScope(int64_t topic, int64_t scope);

    // A document row; body is stored as given.
    int64_t Document(const std::string& title, const std::string& body = "body",
                     const std::string& doctype = "txt", const std::string& rights = "wr-",
                     int64_t owner = 1, int64_t group = 1);
    void LinkDoc(int64_t topic, int64_t doc, bool inheritable = false);
    void DocScope(int64_t doc, int64_t scope);
    void Property(int64_t topic, const std::string& category, const std::string& name,
                  const std::string& value, bool inheritable = false);

    // Deletes a document and its links, then waits for the server to settle.
    void DeleteDocument(int64_t doc);
    // Waits until the server has purged every deleted row and written every
    // changed page. A deleted body is freed, and its freed pages written, by
    // the server's background threads after the delete has returned: for a
    // large body that is seconds of work, which would otherwise fall inside
    // whatever is measured next. Throws when it takes over a minute.
    void SettleServer();

    void Exec(const std::string& sql);
    int64_t Insert(const std::string& sql);
    // The first column of the first row as a number.
    int64_t Value(const std::string& sql);
    std::string Quote(const std::string& text);

private:
    MYSQL* m_db;
};

// Deletes the link records of a head's chain, as the program does before it
// reads the topic again.
void FreeChain(TopicRecord& head);

}  // namespace testsupport
