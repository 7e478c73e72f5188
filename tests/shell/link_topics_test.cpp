/*
 * Tests how two topics are linked. First comes the constraint choice as a pure function over
 * constraint records and the class lists of both topics. Then LinkTopics runs against a real store
 * through the ShellStoreTest fixture. The fixture's helpers make built-in class instances and
 * refill the matching global caches, write constraint associations and reload g_Constraints, and
 * read back an association's type and scopes. LinkTopics returns 0 or 1 when it refuses a link and
 * the new association's id otherwise, so successful links are checked to be above 1. Several tests
 * first put a sentinel into a global cache and then check whether linking replaced it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialog_expectations.h"
#include "shell/globals.h"
#include "shell/link_topics.h"
#include "shell/main_window_seam.h"
#include "shell/plugin_binding.h"
#include "shell_store_fixture.h"

namespace {

using testsupport::Table;

std::string S(int64_t id) { return std::to_string(id); }

// ---------------------------------------------------------------------------
// The choice a constraint makes, without a store.

TEST(ChooseFromConstraints, FirstFittingConstraintGivesTypeAndFirstRole)
{
    // Distinct ids for classes (C1, C2, K) and for the topics themselves (A, B). Each topic's own
    // id is listed last in its class list, as the cases show.
    const int64_t C1 = 40, C2 = 41, K = 42, A = 50, B = 51;
    // Fields in order are topic_id, member_ids and role_ids. pair is the constraint of type 30
    // whose members are C1 in role 21 and C2 in role 22.
    const ConstraintRecord pair{30, {C1, C2}, {21, 22}};
    const ConstraintRecord twice{31, {K, K}, {21, 22}};
    const ConstraintRecord single{32, {K}, {21}};
    struct Case {
        const char* what;
        std::vector<ConstraintRecord> constraints;
        std::vector<int64_t> classesA, classesB;
        int64_t roleB;
        std::optional<ConstraintChoice> expected;
    };
    // Traced for "two classes": B's role 22 belongs to member C2, which is among B's classes. The
    // other member, C1, is among A's classes, so the choice is type 30 with A taking C1's role 21.
    // In "the first constraint wins", single has no member in role 22 and is passed over. pair
    // fits and is returned before twice, which would also fit.
    const std::vector<Case> cases = {
        {"two classes", {pair}, {C1, A}, {C2, B}, 22, ConstraintChoice{30, 21}},
        {"the second role must match", {pair}, {C1, A}, {C2, B}, 21, std::nullopt},
        {"the first topic's class must be another member", {pair}, {C2, A}, {C2, B}, 22,
         std::nullopt},
        {"a class listed twice gives the other place", {twice}, {K, A}, {K, B}, 22,
         ConstraintChoice{31, 21}},
        {"a class listed twice, the other way", {twice}, {K, A}, {K, B}, 21,
         ConstraintChoice{31, 22}},
        {"a single member serves both", {single}, {K, A}, {K, B}, 21, ConstraintChoice{32, 21}},
        {"classes further up count", {pair}, {7, C1, A}, {C2, 8, B}, 22, ConstraintChoice{30, 21}},
        {"the first constraint wins", {single, pair, twice}, {K, C1, A}, {C2, K, B}, 22,
         ConstraintChoice{30, 21}},
        {"topics without classes", {pair, single}, {}, {}, 22, std::nullopt},
        {"no constraints", {}, {C1, A}, {C2, B}, 22, std::nullopt},
    };
    for (const Case& c : cases) {
        auto got = ChooseFromConstraints(c.constraints, c.classesA, c.classesB, c.roleB);
        // ASSERT stops the test at a mismatch, so expected is dereferenced below only when it
        // holds a value.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.what;
        if (got) {
            EXPECT_EQ(got->assocType, c.expected->assocType) << c.what;
            EXPECT_EQ(got->roleA, c.expected->roleA) << c.what;
        }
    }
}

// ---------------------------------------------------------------------------
// Against the real store.

class LinkTopicsTest : public ShellStoreTest {
protected:
    // A topic made an instance of a built-in class (association types,
    // roles, scopes), with the caches refilled as the program has them.
    int64_t Instance(int64_t builtInClass, const std::string& name)
    {
        // The new topic becomes an instance of the built-in class, then the cache for that class
        // is reloaded as at start-up.
        int64_t id = Topic(name);
        ClassLink(builtInClass, id, NodeIdInstanceRole);
        // The nested choices pick the id and name lists: the association-type class fills
        // g_AssocTypeIds/Names, the role class fills g_RoleIds/Names, and any other class fills
        // the scope lists. The load is made as the current user with that user's groups and admin
        // flag.
        store::FillBuffer(builtInClass,
                          builtInClass == NodeIdAssocTypeClass ? &g_AssocTypeIds
                          : builtInClass == NodeIdRoleClass    ? &g_RoleIds
                                                               : &g_ScopeIds,
                          builtInClass == NodeIdAssocTypeClass ? &g_AssocTypeNames
                          : builtInClass == NodeIdRoleClass    ? &g_RoleNames
                                                               : &g_ScopeNames,
                          g_CurrentUserId, g_GroupsSql, g_IsAdmin);
        return id;
    }

    std::vector<int64_t> ScopesOf(int64_t assoc)
    {
        std::vector<int64_t> scopes;
        // Sorted by id, so an expectation can list scopes in a fixed order whatever order they
        // were given in.
        for (const auto& row :
             Select("select scope_id from assoc_scope where assoc_id = " + S(assoc) +
                    " order by scope_id"))
            scopes.push_back(std::stoll(row[0]));
        return scopes;
    }

    int64_t TypeOf(int64_t assoc)
    {
        // Reads the association's single assoc_type value through the Count helper.
        return Count("select assoc_type from association where assoc_id = " + S(assoc));
    }

    // LinkTopics expecting no message box.
    int64_t Link(int64_t type, int64_t a, int64_t ra, int64_t b, int64_t rb, int64_t scope = 0,
                 bool fromConstraints = false)
    {
        int64_t result = 0;
        // The test fails if any dialog appears during the call; the result is the association id
        // or a refusal code.
        WX_TEST_NO_DIALOG(result = LinkTopics(type, a, ra, b, rb, scope, fromConstraints));
        return result;
    }

    // A constraint of the association type: (class, role) pairs.
    void Constraint(int64_t type, std::initializer_list<std::pair<int64_t, int64_t>> members)
    {
        // The constraint is an association of the default type whose first member is the
        // association type, in the constraint role. The given (class, role) pairs are then added
        // as further members. g_Constraints is reloaded so that LinkTopics sees the new
        // constraint.
        int64_t assoc = m_map->Assoc(NodeIdDefaultAssocType, {{type, NodeIdConstraintRole}});
        for (const auto& [cls, role] : members)
            m_map->Exec("insert into assoc_member (assoc_id, member_id, role_id) values (" +
                        S(assoc) + ", " + S(cls) + ", " + S(role) + ")");
        store::LoadConstraints(&g_Constraints);
    }
};

TEST_F(LinkTopicsTest, DefaultRolesAndTheScopesOfTheTopicOnDisplay)
{
    const int64_t a = Topic("Ada"), b = Topic("Babbage");
    const int64_t s1 = Instance(NodeIdScopeClass, "Work"), s2 = Instance(NodeIdScopeClass, "Home");

    // No scope given, no scope on display: no scope.
    int64_t first = Link(NodeIdDefaultAssocType, a, 0, b, 0);
    // Above 1 means an association was made, not one of the refusal codes 0 and 1.
    EXPECT_GT(first, 1);
    // Both roles were given as 0, and each member is stored in role 12.
    EXPECT_EQ(Members(first), (Table{{S(a), "12"}, {S(b), "12"}}));
    EXPECT_EQ(TypeOf(first), NodeIdDefaultAssocType);
    EXPECT_TRUE(ScopesOf(first).empty());

    // No scope given: the scopes of the topic on display, all of them.
    const int64_t c = Topic("Countess");
    // The display's scopes are given out of order; ScopesOf sorts them, so s1 (made first) comes
    // before s2.
    m_onDisplay.scope_ids = {s2, s1};
    int64_t second = Link(NodeIdDefaultAssocType, a, 0, c, 0);
    EXPECT_EQ(ScopesOf(second), (std::vector<int64_t>{s1, s2}));

    // A scope given: that one only.
    const int64_t d = Topic("Difference Engine");
    int64_t third = Link(NodeIdDefaultAssocType, d, 0, b, 0, s1);
    EXPECT_EQ(ScopesOf(third), (std::vector<int64_t>{s1}));

    // Without a main window there is no topic on display.
    SetMainWindowSeam({});
    const int64_t e = Topic("Engine");
    int64_t fourth = Link(NodeIdDefaultAssocType, e, 0, b, 0);
    EXPECT_GT(fourth, 1);
    EXPECT_TRUE(ScopesOf(fourth).empty());
}

TEST_F(LinkTopicsTest, ATopicIsNeverLinkedWithItself)
{
    const int64_t a = Topic("Ada");
    const int64_t before = Rows("association");
    int64_t result = -1;
    // The refusal shows one message box and returns 0.
    wxTEST_DIALOG(result = LinkTopics(NodeIdDefaultAssocType, a, 0, a, 0, 0, false),
                  ExpectMessageBox("Circular link", "Impossible link"));
    EXPECT_EQ(result, 0);
    // No association row may have been written.
    EXPECT_EQ(Rows("association"), before);
}

TEST_F(LinkTopicsTest, ACircularClassLinkIsRefusedWithItsMessage)
{
    const int64_t animal = Topic("Animal"), dog = Topic("Dog");
    // Dog becomes a subclass of Animal. Making Animal a subclass or an instance of Dog would close
    // a circle.
    ClassLink(animal, dog, NodeIdSubclassRole);
    const int64_t before = Rows("association");
    for (int64_t roleOfAnimal : {NodeIdSubclassRole, NodeIdInstanceRole}) {
        int64_t result = -1;
        wxTEST_DIALOG(result = LinkTopics(NodeIdClassLinkType, animal, roleOfAnimal, dog,
                                          NodeIdClassRole, 0, false),
                      ExpectMessageBox("These topics already inherit from each other",
                                       "Forbidden association"));
        // This refusal returns 1, unlike the self-link refusal, which returns 0.
        EXPECT_EQ(result, 1) << roleOfAnimal;
    }
    EXPECT_EQ(Rows("association"), before);
}

TEST_F(LinkTopicsTest, RolesFromConstraints)
{
    const int64_t type = Instance(NodeIdAssocTypeClass, "works at");
    const int64_t r21 = Instance(NodeIdRoleClass, "employee"), r22 = Instance(NodeIdRoleClass, "employer");
    const int64_t person = Topic("Person"), company = Topic("Company"), k = Topic("Member");
    const int64_t ada = Topic("Ada"), firm = Topic("Firm"), x = Topic("X"), y = Topic("Y");
    ClassLink(person, ada, NodeIdInstanceRole);
    ClassLink(company, firm, NodeIdInstanceRole);
    ClassLink(k, x, NodeIdInstanceRole);
    ClassLink(k, y, NodeIdInstanceRole);

    struct Case {
        const char* what;
        std::function<void()> constraints;
        int64_t a, b, roleB;
        bool fromConstraints;
        int64_t type, roleA;
    };
    const std::vector<Case> cases = {
        {"two classes", [&] { Constraint(type, {{person, r21}, {company, r22}}); }, ada, firm, r22,
         true, type, r21},
        {"not asked for", [&] { Constraint(type, {{person, r21}, {company, r22}}); }, ada, firm,
         r22, false, NodeIdDefaultAssocType, NodeIdDefaultRole},
        {"no constraint fits", [&] { Constraint(type, {{person, r21}, {company, r22}}); }, firm,
         ada, r22, true, NodeIdDefaultAssocType, NodeIdDefaultRole},
        {"a class listed twice", [&] { Constraint(type, {{k, r21}, {k, r22}}); }, x, y, r22, true,
         type, r21},
        {"a single member", [&] { Constraint(type, {{k, r21}}); }, x, y, r21, true, type, r21},
    };
    for (const Case& c : cases) {
        // Removes every constraint member row written by earlier cases, so only this case's
        // constraint can match. The constraint associations themselves stay.
        m_map->Exec("delete from assoc_member where role_id = " + S(NodeIdConstraintRole));
        c.constraints();
        int64_t assoc = Link(NodeIdDefaultAssocType, c.a, 0, c.b, c.roleB, 0, c.fromConstraints);
        ASSERT_GT(assoc, 1) << c.what;
        EXPECT_EQ(TypeOf(assoc), c.type) << c.what;
        // Members come back ordered by topic id. When A's id is the larger, the expected rows and
        // their roles are swapped.
        EXPECT_EQ(Members(assoc), (Table{{S(std::min(c.a, c.b)), S(c.a < c.b ? c.roleA : c.roleB)},
                                         {S(std::max(c.a, c.b)), S(c.a < c.b ? c.roleB : c.roleA)}}))
            << c.what;
        // Deletes this case's association, so the next case links the same topics without the
        // previous link in place.
        m_map->Exec("delete from assoc_member where assoc_id = " + S(assoc));
        m_map->Exec("delete from association where assoc_id = " + S(assoc));
    }
}

TEST_F(LinkTopicsTest, ClassLinksRefillTheClassTree)
{
    struct Case {
        const char* what;
        int64_t type, roleA, roleB;
        bool aIsClass;  // after the link
        bool refilled;
    };
    const std::vector<Case> cases = {
        {"an instance", NodeIdClassLinkType, NodeIdInstanceRole, NodeIdClassRole, false, true},
        {"a class", NodeIdClassLinkType, NodeIdClassRole, NodeIdInstanceRole, true, true},
        {"a subclass", NodeIdClassLinkType, NodeIdSubclassRole, NodeIdClassRole, false, true},
        {"the role as stored", NodeIdClassLinkType, 0, NodeIdClassRole, false, true},
        {"an upper topic", NodeIdSubTopicType, NodeIdUpperTopicRole, NodeIdSubTopicRole, false,
         false},
        {"default roles", NodeIdDefaultAssocType, 0, 0, false, false},
    };
    // Counter that gives each case new topics (A1/B1, A2/B2, ...), so no case links topics an
    // earlier case linked.
    int n = 0;
    for (const Case& c : cases) {
        const int64_t a = Topic("A" + S(++n)), b = Topic("B" + S(n));
        // Sentinel: a class link must replace it with a refilled class tree, and other links must
        // leave it as it is.
        g_ClassIds = {-1};
        ASSERT_GT(Link(c.type, a, c.roleA, b, c.roleB), 1) << c.what;
        if (!c.refilled) {
            EXPECT_EQ(g_ClassIds, std::vector<int64_t>{-1}) << c.what;
            continue;
        }
        // The topic in the class role is the class. When A's role is 0 or a subclass or instance
        // role, B holds the class role.
        const int64_t cls = c.aIsClass ? a : b;
        ASSERT_FALSE(g_ClassIds.empty()) << c.what;
        EXPECT_EQ(g_ClassIds.front(), NodeIdClassRoot) << c.what;
        EXPECT_NE(std::find(g_ClassIds.begin(), g_ClassIds.end(), cls), g_ClassIds.end())
            << c.what;
        // The refilled ids and names must stay parallel, one name per id.
        EXPECT_EQ(g_ClassIds.size(), g_ClassNames.size()) << c.what;
    }
}

TEST_F(LinkTopicsTest, AnAssociationTypeInTheConstraintRoleReloadsTheConstraints)
{
    const int64_t type = Instance(NodeIdAssocTypeClass, "works at");
    const int64_t role = Instance(NodeIdRoleClass, "employee");
    const int64_t person = Topic("Person"), other = Topic("Other");
    // A constraint record with topic_id -1 that no reload produces, so its presence shows that
    // g_Constraints was not reloaded.
    const ConstraintRecord sentinel{-1, {}, {}};

    g_Constraints = {sentinel};
    // The constraint role is taken by a topic that is not an association type, so no reload
    // follows.
    const int64_t notAType = Link(NodeIdDefaultAssocType, other, NodeIdConstraintRole, person, role);
    EXPECT_EQ(g_Constraints.size(), 1u);
    EXPECT_EQ(g_Constraints[0].topic_id, -1) << "not an association type";
    // Removes that link's members, which put a non-type topic in the constraint role, before the
    // later reload counts constraints.
    m_map->Exec("delete from assoc_member where assoc_id = " + S(notAType));

    // An association type in the default role does not reload either.
    Link(NodeIdDefaultAssocType, type, 0, person, role);
    EXPECT_EQ(g_Constraints[0].topic_id, -1) << "not the constraint role";

    // Now the type is in the constraint role: the reload yields its one constraint, with Person as
    // member in the role given.
    Link(NodeIdDefaultAssocType, type, NodeIdConstraintRole, person, role);
    ASSERT_EQ(g_Constraints.size(), 1u);
    EXPECT_EQ(g_Constraints[0].topic_id, type);
    EXPECT_EQ(g_Constraints[0].member_ids, std::vector<int64_t>{person});
    EXPECT_EQ(g_Constraints[0].role_ids, std::vector<int64_t>{role});

    // The second member counts too.
    const int64_t company = Topic("Company");
    g_Constraints = {sentinel};
    // The type is the second member this time and the reload still happens.
    Link(NodeIdDefaultAssocType, company, role, type, NodeIdConstraintRole);
    EXPECT_EQ(g_Constraints.size(), 1u);
    EXPECT_EQ(g_Constraints[0].topic_id, type);
}

}  // namespace
