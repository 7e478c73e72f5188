/*
 * Tests the store's class queries on maps built by the fixture's Topic, ClassLink and Assoc
 * helpers: a class's members, the class tree, the classes above a topic, the subclasses below one
 * and the constraint records. Output vectors are filled with stale values first to show that each
 * call replaces them. GetClasses below level 1 is the exception: it appends. Several tests store a
 * cycle of class links to show that each walk still ends.
 */
#include "topic_map_fixture.h"

using namespace testsupport;

namespace {

using ClassLists = TopicMapTest;

// One GetClasses row zipped from its parallel output vectors, so a whole tree compares in one
// EXPECT_EQ; the defaulted == compares all three fields.
struct TreeRow {
    int level;
    int64_t id;
    bool note_inheritable;
    bool operator==(const TreeRow&) const = default;
};

// Lets gtest print rows when the comparison fails.
std::ostream& operator<<(std::ostream& out, const TreeRow& r)
{
    return out << "{" << r.level << ", " << r.id << ", " << r.note_inheritable << "}";
}

}  // namespace

TEST_F(ClassLists, FillBufferSortsMembersByNameIgnoringCase)
{
    const int64_t kind = Topic("Kind");
    const int64_t beta = Topic("beta"), upper = Topic("Alpha"), lower = Topic("alpha");
    ClassLink(kind, beta, NodeIdSubclassRole);
    ClassLink(kind, upper, NodeIdInstanceRole);
    ClassLink(kind, lower, NodeIdSubclassRole);
    // Neither a member in another role nor the class's own superclass is listed.
    Assoc(NodeIdDefaultAssocType, {{kind, NodeIdClassRole}, {Topic("other"), NodeIdDefaultRole}});
    ClassLink(Topic("Super"), kind);

    // The stale entries show that FillBuffer clears both lists before filling them.
    std::vector<int64_t> ids{99};
    std::vector<std::string> names{"stale"};
    STORE(FillBuffer)(kind, &ids, &names, kUser, kGroups, false);
    // Instances and subclasses are both listed; "Alpha" and "alpha" tie when case is ignored, and
    // the test expects "Alpha" first.
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "alpha", "beta"}));
    EXPECT_EQ(ids, (std::vector<int64_t>{upper, lower, beta}));

    // The fixture's map already holds one member of the scope class.
    STORE(FillBuffer)(NodeIdScopeClass, &ids, &names, kUser, kGroups, false);
    EXPECT_EQ(names, (std::vector<std::string>{"Metadata"}));
    STORE(FillBuffer)(Topic("Empty"), &ids, &names, kUser, kGroups, false);
    EXPECT_TRUE(ids.empty() && names.empty());
}

TEST_F(ClassLists, ClassTreeInPreOrderWithLevelsAndNoteFlags)
{
    const int64_t animal = Topic("Animal"), mammal = Topic("Mammal"), bird = Topic("Bird");
    const int64_t bat = Topic("Bat");
    ClassLink(NodeIdClassRoot, animal);
    ClassLink(animal, mammal);
    ClassLink(animal, bird);
    // Two superclasses: listed under each. Instances are not classes.
    ClassLink(mammal, bat);
    ClassLink(bird, bat);
    ClassLink(mammal, Topic("Rex"), NodeIdInstanceRole);
    // A stored cycle (Animal below Mammal) must not hang the walk.
    ClassLink(mammal, animal);
    Note(mammal, "<r/>", "m", true);
    Note(bird, "<r/>", "b", false);

    Caches c;
    c.class_ids = {12345};
    // Level 1 replaces the stale 12345 with the whole tree from the root.
    STORE(GetClasses)(&c.class_levels, &c.class_ids, &c.class_names, &c.class_notes, 1,
                      NodeIdClassRoot, false);
    std::vector<TreeRow> rows;
    for (size_t i = 0; i < c.class_ids.size(); ++i)
        rows.push_back({c.class_levels[i], c.class_ids[i], c.class_notes[i]});
    // The tree is in pre-order with levels counted from 1. Bird comes before Mammal although it
    // was linked after it, Bat appears under each superclass, Rex is left out as an instance, and
    // under Mammal the stored link back to Animal is not followed. Only Mammal's flag is set,
    // because its note was saved inheritable.
    const std::vector<TreeRow> expected{
        {1, NodeIdClassRoot, false}, {2, animal, false}, {3, bird, false}, {4, bat, false},
        {3, mammal, true},           {4, bat, false},    {2, NodeIdFirstUserTopic, false},
    };
    EXPECT_EQ(rows, expected);
    ASSERT_EQ(c.class_names.size(), rows.size());
    EXPECT_EQ(c.class_names[0], "Classes");
    EXPECT_EQ(c.class_names[1], "Animal");

    // An administrator also sees the hidden class and what hangs below it.
    STORE(GetClasses)(&c.class_levels, &c.class_ids, &c.class_names, &c.class_notes, 1,
                      NodeIdClassRoot, true);
    // The administrator call lists NodeIdHiddenClass at level 2 with NodeIdAssocTypeClass straight
    // below it.
    auto hidden = std::find(c.class_ids.begin(), c.class_ids.end(), NodeIdHiddenClass);
    ASSERT_NE(hidden, c.class_ids.end());
    size_t at = hidden - c.class_ids.begin();
    EXPECT_EQ(c.class_levels[at], 2);
    EXPECT_EQ(c.class_ids[at + 1], NodeIdAssocTypeClass);
    EXPECT_EQ(c.class_levels[at + 1], 3);
    EXPECT_EQ(c.class_ids.size(), c.class_notes.size());
    EXPECT_EQ(c.class_ids.size(), c.class_levels.size());

    // A level above 1 appends the subtree of the class given.
    Caches sub;
    sub.class_levels = {7};
    sub.class_ids = {1};
    sub.class_names = {"kept"};
    sub.class_notes = {false};
    // The walk starts at Mammal with level 3. Its children Animal (reached through the stored
    // cycle) and Bat get level 3, and Animal's subtree follows at levels 4 and 5. Mammal itself is
    // not listed again, and the prefilled row with level 7 stays first.
    STORE(GetClasses)(&sub.class_levels, &sub.class_ids, &sub.class_names, &sub.class_notes, 3,
                      mammal, false);
    EXPECT_EQ(sub.class_ids, (std::vector<int64_t>{1, animal, bird, bat, bat}));
    EXPECT_EQ(sub.class_levels, (std::vector<int>{7, 3, 4, 5, 3}));
}

TEST_F(ClassLists, ClassesAboveATopic)
{
    const int64_t x = Topic("X"), y = Topic("Y"), z = Topic("Z"), t = Topic("t");
    ClassLink(x, t, NodeIdInstanceRole);
    ClassLink(y, x);
    ClassLink(z, x);
    ClassLink(y, z);  // y is reached twice: listed once
    std::vector<int64_t> classes{99};
    // The topic's class comes first, then the classes above it, each once even when reached twice;
    // the topic itself closes the list.
    STORE(GetClassesFromTopic)(t, &classes);
    EXPECT_EQ(classes, (std::vector<int64_t>{x, y, z, t}));

    // A topic with no class gives an empty list that does not even hold the topic.
    STORE(GetClassesFromTopic)(Topic("alone"), &classes);
    EXPECT_TRUE(classes.empty());

    // A stored cycle ends the walk.
    ClassLink(x, y);
    STORE(GetClassesFromTopic)(t, &classes);
    EXPECT_EQ(classes, (std::vector<int64_t>{x, y, z, t}));
}

TEST_F(ClassLists, SubclassesOfATopicCloseWithTheClassItself)
{
    const int64_t k = Topic("K"), s1 = Topic("S1"), s2 = Topic("S2");
    ClassLink(k, s1);
    ClassLink(k, s2);
    ClassLink(k, Topic("instance"), NodeIdInstanceRole);
    std::vector<int64_t> ids;
    std::vector<std::string> names;
    STORE(GetSubClassesFromTopic)(k, &ids, &names);
    // The class id closes the id list but has no entry among the names, so the id list is one
    // longer; instances are left out.
    EXPECT_EQ(ids, (std::vector<int64_t>{s1, s2, k}));
    EXPECT_EQ(names, (std::vector<std::string>{"S1", "S2"}));

    // With no subclasses both lists are emptied and the class id is not added.
    STORE(GetSubClassesFromTopic)(s1, &ids, &names);
    EXPECT_TRUE(ids.empty() && names.empty());
}

TEST_F(ClassLists, ConstraintsGatherConsecutiveAssociationsOfOneTopic)
{
    std::vector<ConstraintRecord> constraints(1);
    // The prefilled record is cleared, and an empty map yields none.
    STORE(LoadConstraints)(&constraints);
    EXPECT_TRUE(constraints.empty());

    const int64_t t = Topic("works for"), u = Topic("owns");
    const int64_t c1 = Topic("Person"), c2 = Topic("Company"), c3 = Topic("Thing");
    const int64_t r1 = Topic("employee"), r2 = Topic("employer");
    // Each association names its constraint topic in NodeIdConstraintRole; the other members and
    // their roles go into that topic's record.
    Assoc(NodeIdDefaultAssocType, {{t, NodeIdConstraintRole}, {c1, r1}, {c2, r2}});
    Assoc(NodeIdDefaultAssocType, {{t, NodeIdConstraintRole}, {c3, r2}});
    Assoc(NodeIdDefaultAssocType, {{u, NodeIdConstraintRole}, {c1, r1}});
    STORE(LoadConstraints)(&constraints);
    // t's two associations merge into one record in their order, while u's stays separate.
    ASSERT_EQ(constraints.size(), 2u);
    EXPECT_EQ(constraints[0].topic_id, t);
    EXPECT_EQ(constraints[0].member_ids, (std::vector<int64_t>{c1, c2, c3}));
    EXPECT_EQ(constraints[0].role_ids, (std::vector<int64_t>{r1, r2, r2}));
    EXPECT_EQ(constraints[1].topic_id, u);
    EXPECT_EQ(constraints[1].member_ids, (std::vector<int64_t>{c1}));
}
