/*
 * Tests the store's export lists against a map seeded through MapSeedTest: the merge of sorted id
 * lists, the topic and association lists for the whole map or one scope, and ReadWholeMap's
 * tables. The fixture helpers call the list routines, expect result 0 and return the ids. Each
 * test builds topics and associations, then compares the lists with ids read straight from the
 * tables by SQL or with ids it chose itself. Failing cases check that a group list that is not a
 * list, a renamed table or a null output gives 1 and leaves no partial list.
 */
#include <map>

#include "map_seed.h"

using namespace testsupport;

namespace {

using Ids = std::vector<int64_t>;

class ExportListsTest : public MapSeedTest {
protected:
    // The defaults are user 1 with groups "(1) " and no admin rights. A failed call is recorded by
    // EXPECT_EQ, but the ids already collected are still returned.
    Ids Topics(int64_t scope, int64_t user = 1, const std::string& groups = "(1) ", bool admin = false)
    {
        Ids ids;
        EXPECT_EQ(STORE(GetAllTopics)(&ids, scope, user, groups, admin), 0);
        return ids;
    }
    Ids Assocs(int64_t scope)
    {
        Ids ids;
        EXPECT_EQ(STORE(GetAllAssocs)(&ids, scope), 0);
        return ids;
    }
    Ids AllIds(const std::string& sql)
    {
        Ids ids;
        // Only the first column of each row is read, parsed with stoll, in the order the SQL
        // gives.
        for (auto& row : Select(sql))
            ids.push_back(std::stoll(row[0]));
        return ids;
    }
};

}  // namespace

TEST(MergeVectors, MergesSortedListsKeepingEachIdOnce)
{
    struct Case {
        Ids dest, src, expected;
        int result;
    };
    // In every case the result equals the size of src, and dest becomes the sorted union with each
    // id once. For example, {5} merged with {1, 1, 5, 5, 8, 8} gives {1, 5, 8} with result 6.
    const Case cases[] = {
        {{3, 7}, {1, 3, 5, 9}, {1, 3, 5, 7, 9}, 4},
        {{}, {2, 4}, {2, 4}, 2},
        {{2, 4}, {}, {2, 4}, 0},
        {{}, {}, {}, 0},
        {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, 3},
        {{5}, {1, 1, 5, 5, 8, 8}, {1, 5, 8}, 6},
        {{10, 20}, {30, 40}, {10, 20, 30, 40}, 2},
        {{30, 40}, {10, 20}, {10, 20, 30, 40}, 2},
        {{2, 4, 6, 8}, {1, 4, 9}, {1, 2, 4, 6, 8, 9}, 3},
        {{}, {7, 7}, {7}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.dest) + " + " + testing::PrintToString(c.src));
        Ids dest = c.dest;
        Ids src = c.src;
        EXPECT_EQ(STORE(MergeVectors)(&dest, &src), c.result);
        EXPECT_EQ(dest, c.expected);
        // The merge reads src and leaves it unchanged.
        EXPECT_EQ(src, c.src);
    }
}

TEST_F(ExportListsTest, WholeMapListsEveryReadableTopicAndEveryAssociation)
{
    OtherUser();
    int64_t mine = Topic("mine", "w--", 1, 1);
    int64_t shared = Topic("shared", "wr-", 1, 2);
    int64_t theirs = Topic("theirs", "w--", 2, 2);
    Assoc(8, {{mine, 12}, {theirs, 12}}, {NodeIdMetadataScope});

    const Ids every = AllIds("select node_id from node order by node_id");
    // With admin set, the list holds every node in id order, the topic "theirs" with rights "w--"
    // included.
    EXPECT_EQ(Topics(0, 1, "(1) ", true), every);
    Ids for_user1 = every;
    for_user1.erase(std::find(for_user1.begin(), for_user1.end(), theirs));
    // User 1 is not the owner of "theirs", so the only difference from the admin list is that one
    // topic.
    EXPECT_EQ(Topics(0, 1, "(1) "), for_user1);
    // User 2 reads the built-in topics (others may read them), the shared
    // topic and its own.
    Ids for_user2 = AllIds("select node_id from node where node_id < 20 order by node_id");
    for_user2.push_back(shared);
    for_user2.push_back(theirs);
    EXPECT_EQ(Topics(0, 2, "(2) "), for_user2);
    // A group list that is no list is refused, not read as no topics.
    Ids refused;
    // The call returns 1 and adds no ids, so a refused group list cannot pass for an empty one.
    EXPECT_EQ(STORE(GetAllTopics)(&refused, 0, 2, "(2) or 1=1", false), 1);
    EXPECT_EQ(refused, Ids{});

    EXPECT_EQ(Assocs(0), AllIds("select assoc_id from association order by assoc_id"));
}

TEST_F(ExportListsTest, ScopedListsHoldMembersRolesAndTypesTheUserMayRead)
{
    OtherUser();
    int64_t season = Topic("Season");
    int64_t member = Topic("member", "wrr");
    int64_t partner = Topic("partner", "wrr");
    int64_t role = Topic("role only", "wrr");
    int64_t type = Topic("type only", "wrr");
    int64_t hidden_member = Topic("hidden member", "w--");
    int64_t hidden_role = Topic("hidden role", "w--");
    int64_t unscoped = Topic("unscoped", "wrr");
    // The second and third Assoc arguments give the association type and its members with their
    // roles. So "role only" appears in the list only as a role and "type only" only as a type.
    int64_t a1 = Assoc(type, {{member, role}, {partner, 12}}, {season});
    int64_t a2 = Assoc(8, {{hidden_member, hidden_role}, {member, 12}}, {season, NodeIdMetadataScope});
    // This association has no scope, so neither it nor the topic "unscoped" appears in the season
    // lists.
    Assoc(8, {{unscoped, 12}, {member, 12}});

    Ids everything_in_season = {8, 12, member, partner, role, type, hidden_member, hidden_role};
    // The lists come in id order, so the expected ids are sorted before they are compared.
    std::sort(everything_in_season.begin(), everything_in_season.end());
    EXPECT_EQ(Topics(season, 2, "(2) ", true), everything_in_season);
    // User 2 is not the owner of the hidden member and the hidden role, both "w--", so it loses
    // only those two ids.
    EXPECT_EQ(Topics(season, 2, "(2) "), (Ids{8, 12, member, partner, role, type}));
    EXPECT_EQ(Assocs(season), (Ids{a1, a2}));

    int64_t empty_scope = Topic("Empty scope");
    EXPECT_EQ(Topics(empty_scope, 1, "(1) ", true), Ids{});
    EXPECT_EQ(Assocs(empty_scope), Ids{});
}

TEST_F(ExportListsTest, AFailedReadIsAFailureNotAShortList)
{
    // Each list, whole and scoped, with the table one of its statements reads
    // put aside.
    struct Case {
        const char* table;
        bool topics;
        int64_t scope;
    };
    const Case cases[] = {
        {"node", true, 0},          {"assoc_member", true, 0}, {"association", true, 0},
        {"assoc_member", true, 5},  {"association", false, 0}, {"assoc_scope", false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + (c.topics ? " topics" : " associations") +
                     " scope " + std::to_string(c.scope));
        // Renaming a table makes each statement that reads it fail, and the rename back afterwards
        // keeps later cases working.
        Exec(std::string("RENAME TABLE ") + c.table + " TO put_aside");
        Ids ids;
        EXPECT_EQ(c.topics ? STORE(GetAllTopics)(&ids, c.scope, 1, "(1) ", true)
                           : STORE(GetAllAssocs)(&ids, c.scope),
                  1);
        Exec(std::string("RENAME TABLE put_aside TO ") + c.table);
    }
    Ids ids;
    EXPECT_EQ(STORE(GetAllTopics)(nullptr, 0, 1, "(1) ", true), 1);
    EXPECT_EQ(STORE(GetAllAssocs)(nullptr, 0), 1);
    // With every table restored, the same call succeeds, so the failures above came from the
    // renamed tables.
    EXPECT_EQ(STORE(GetAllTopics)(&ids, 0, 1, "(1) ", true), 0);
}

TEST_F(ExportListsTest, TheWholeMapIsReadUnderTheReadersRights)
{
    OtherUser();
    const int64_t mine = Topic("Mine");
    const int64_t secret = Topic("Secret", "---", 2, 2);
    const int64_t note = Note(mine, "<note/>");
    const int64_t doc = Document("Readable", mine);
    const int64_t hidden = Document("Hidden", mine, "---", 2);
    Property(mine, "Facts", "size", "3");
    const int64_t assoc = Assoc(NodeIdDefaultAssocType, {{mine, 12}, {secret, 12}});

    struct Case {
        bool admin, bodies;
    };
    for (const Case c : {Case{false, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(std::string(c.admin ? "admin" : "user") + (c.bodies ? ", bodies" : ""));
        MapTables map;
        ASSERT_EQ(STORE(ReadWholeMap)(&map, c.bodies, 1, "(1) ", c.admin), 0);
        // An id that is not in the list gives a default row, so a missing topic fails the readable
        // and rights checks below.
        auto topic = [&map](int64_t id) {
            for (const MapTopicRow& t : map.topics)
                if (t.id == id)
                    return t;
            return MapTopicRow();
        };
        EXPECT_TRUE(topic(mine).readable);
        EXPECT_EQ(topic(mine).rights, "wrr");
        // Unreadable: named, nothing else.
        EXPECT_EQ(topic(secret).name, "Secret");
        EXPECT_EQ(topic(secret).readable, c.admin);
        EXPECT_EQ(topic(secret).rights, c.admin ? "---" : "");
        std::map<int64_t, std::string> bodies;
        for (const MapDocumentRow& d : map.documents)
            bodies[d.id] = d.body;
        EXPECT_EQ(bodies.count(hidden), c.admin ? 1u : 0u);
        EXPECT_EQ(bodies[note], "<note/>");
        // A document body is filled only when bodies is asked for, while a note's body comes back
        // either way.
        EXPECT_EQ(bodies[doc], c.bodies ? "body" : "");
        EXPECT_EQ(map.members.size(), static_cast<size_t>(Count("select count(*) from assoc_member")));
        EXPECT_EQ(map.associations.back().id, assoc);
        ASSERT_EQ(map.properties.size(), 1u);
        EXPECT_EQ(map.properties[0].value, "3");
        EXPECT_EQ(map.doc_links.size(), static_cast<size_t>(Count("select count(*) from node_doc")));
    }

    // A context that is no group list reads nothing, and a failed statement
    // leaves no part of a map.
    MapTables map;
    // The context "1; drop" is refused with 1, and the map stays empty.
    EXPECT_EQ(STORE(ReadWholeMap)(&map, false, 1, "1; drop", false), 1);
    EXPECT_TRUE(map.topics.empty());
    Map().Exec("RENAME TABLE properties TO put_aside");
    EXPECT_EQ(STORE(ReadWholeMap)(&map, false, 1, "(1) ", false), 1);
    Map().Exec("RENAME TABLE put_aside TO properties");
    // The failed read of properties also leaves topics empty, even though the topics table itself
    // was still readable.
    EXPECT_TRUE(map.topics.empty());
}
