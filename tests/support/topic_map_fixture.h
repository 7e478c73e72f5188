// A repository with a small topic map built row by row through the test's
// own connection (MapBuilder), and the program's lookup caches to hand to
// the exports.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "map_builder.h"
#include "store_fixture.h"

namespace testsupport {

// The lookup caches and class tree as the program keeps them.
struct Caches {
    std::vector<int64_t> role_ids, scope_ids, type_ids;
    std::vector<std::string> role_names, scope_names, type_names;
    std::vector<int> class_levels;
    std::vector<int64_t> class_ids;
    std::vector<std::string> class_names;
    std::vector<bool> class_notes;
};

// The user context of the built-in single-user account.
inline constexpr int64_t kUser = 1;
inline constexpr const char* kGroups = "(1) ";

// Helpers are public so that tables of cases can use them from lambdas.
class TopicMapTest : public StoreTest {
protected:
    void SetUp() override;

public:
    // A topic row; its id.
    int64_t Topic(const std::string& name, const std::string& rights = "wr-", int64_t owner = kUser,
                  int64_t group = 1);
    // An association with the given (member, role) pairs and scopes; its id.
    int64_t Assoc(int64_t type, std::initializer_list<std::pair<int64_t, int64_t>> members,
                  std::initializer_list<int64_t> scopes = {});
    // A class link: cls in the class role, member in role (15 or 18).
    int64_t ClassLink(int64_t cls, int64_t member, int64_t role = NodeIdSubclassRole);
    // A note of the topic with its inheritable flag; the note's id.
    int64_t Note(int64_t topic, const std::string& rich, const std::string& plain,
                 bool inheritable = false);

    // The (member, role) rows of an association, ordered by member.
    Table Members(int64_t assoc);
    // Associations of the type that hold a with role ra and b with role rb.
    int64_t Links(int64_t type, int64_t a, int64_t ra, int64_t b, int64_t rb);
    bool IsOrphan(int64_t topic);
    int64_t Rows(const std::string& table, const std::string& where = "1");

    // The exports with the caches and the user context of the built-in user.
    int64_t NewAssoc(int64_t type, int64_t a, int64_t* ra, int64_t b, int64_t rb,
                     std::vector<int64_t> scopes = {}, bool is_admin = false);
    int64_t NewAssoc(int64_t type, int64_t a, int64_t ra, int64_t b, int64_t rb,
                     std::vector<int64_t> scopes = {});
    int DelAssoc(int64_t assoc, int64_t member, int64_t on_display = 1);

    Caches m_caches;
    std::optional<MapBuilder> m_map;
};

}  // namespace testsupport
