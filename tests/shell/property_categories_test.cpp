/*
 * Tests MergePropertyCategories and FindDuplicateProperties on categories held as parallel vectors
 * of names, values and flags. Category and Names build categories whose four vectors stay in step,
 * and Describe flattens a list into one text with flags per entry, so each case compares one
 * string. Every merge case is merged twice to show the result is stable, and the inherited list is
 * compared before and after with its overrides_inherited flags reset. Duplicate cases compare the
 * exact list of positions, in order; the last test reads the topic through the main-window seam
 * and clears the seam afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/main_window_seam.h"
#include "shell/property_categories.h"

namespace {

// One property as a case writes it; inheritable and loaded go to the category's inheritable and
// inheritable_loaded vectors.
struct Entry {
    std::string name;
    std::string value;
    bool inheritable = false;
    bool loaded = false;
};

// Pushes one slot per entry into each of the four vectors; overrides_inherited stays empty, for
// the merge to size and fill.
PropertyCategory Category(const std::string& name, std::vector<Entry> entries = {})
{
    PropertyCategory c;
    c.category = name;
    for (const Entry& e : entries) {
        c.names.push_back(e.name);
        c.values.push_back(e.value);
        c.inheritable.push_back(e.inheritable);
        c.inheritable_loaded.push_back(e.loaded);
    }
    return c;
}

// A category of properties with these names and empty values.
PropertyCategory Names(const std::string& name, const std::vector<std::string>& names)
{
    // Starts from an empty category so the four vectors begin in step and grow together.
    PropertyCategory c = Category(name);
    for (const std::string& n : names) {
        c.names.push_back(n);
        c.values.emplace_back();
        c.inheritable.push_back(false);
        c.inheritable_loaded.push_back(false);
    }
    return c;
}

// An inherited entry as the store reads it: inheritable, taken from a class.
Entry FromClass(const std::string& name, const std::string& value = "c")
{
    // Both flags set, so Describe shows the entry with "iL".
    return {name, value, true, true};
}

// "Look[Colour=red O, Height=c iL]": per entry its flags, i inheritable,
// L taken from a class, O overriding an inherited entry.
std::string Describe(const std::vector<PropertyCategory>& list)
{
    std::string out;
    for (const PropertyCategory& c : list) {
        // Categories are joined by one space, with none before the first.
        out += (out.empty() ? "" : " ") + c.category + "[";
        // A length mismatch is reported with the category's name but Describe goes on; the bound
        // checks below keep a short vector from being read past its end.
        EXPECT_EQ(c.values.size(), c.names.size()) << c.category;
        EXPECT_EQ(c.inheritable.size(), c.names.size()) << c.category;
        EXPECT_EQ(c.inheritable_loaded.size(), c.names.size()) << c.category;
        // Only a merged list has overrides_inherited sized; the test sizes it itself before
        // describing an inherited list.
        EXPECT_EQ(c.overrides_inherited.size(), c.names.size()) << c.category;
        for (size_t i = 0; i < c.names.size(); ++i) {
            std::string flags;
            if (i < c.inheritable.size() && c.inheritable[i])
                flags += "i";
            if (i < c.inheritable_loaded.size() && c.inheritable_loaded[i])
                flags += "L";
            if (i < c.overrides_inherited.size() && c.overrides_inherited[i])
                flags += "O";
            // For example Colour with value red and only the override flag gives "Colour=red O".
            out += (i ? ", " : "") + c.names[i] + "=" + c.values[i] +
                   (flags.empty() ? "" : " " + flags);
        }
        out += "]";
    }
    return out;
}

// own is merged in place, inherited is only read, and expected is Describe's text of own
// afterwards.
struct MergeCase {
    const char* what;
    std::vector<PropertyCategory> own;
    std::vector<PropertyCategory> inherited;
    std::string expected;
};

TEST(MergePropertyCategories, FoldsInheritedEntriesInByName)
{
    // Traced from the cases: C and B come from two inherited categories of one name, B lands after
    // C, already taken from a class, and before D; Colour sorts before colour in byte order, and
    // look is a category of its own after Look.
    const std::vector<MergeCase> cases = {
        {"missing categories are inserted in name order",
         {Category("Q", {{"q", "1"}}), Category("S", {{"s", "2"}})},
         {Category("P", {FromClass("p")}), Category("R", {FromClass("r")}),
          Category("T", {FromClass("t")})},
         "P[p=c iL] Q[q=1] R[r=c iL] S[s=2] T[t=c iL]"},
        {"an own entry hides the inherited one of its name",
         {Category("Look", {{"Colour", "red"}, {"Weight", "9"}})},
         {Category("Look", {FromClass("Colour", "blue"), FromClass("Height")})},
         "Look[Colour=red O, Height=c iL, Weight=9]"},
        {"a greater name is appended with its own inheritable flag",
         {Category("Look", {{"Alpha", "a"}})},
         {Category("Look", {{"Zeta", "z", false, true}})},
         "Look[Alpha=a, Zeta=z L]"},
        {"case counts: Colour sorts before colour",
         {Category("Look", {{"colour", "own"}})},
         {Category("Look", {FromClass("Colour")}), Category("look", {FromClass("x")})},
         "Look[Colour=c iL, colour=own] look[x=c iL]"},
        {"own inheritable entries stay the topic's own",
         {Category("Look", {{"Size", "3", true, true}})},
         {},
         "Look[Size=3 i]"},
        {"an inherited entry steps over entries already taken from a class",
         {Category("Look", {{"D", "d"}})},
         {Category("Look", {FromClass("C")}), Category("Look", {FromClass("B")})},
         "Look[C=c iL, B=c iL, D=d]"},
        {"entries go between own ones and at the end",
         {Category("Look", {{"B", "b"}, {"D", "d"}})},
         {Category("Look", {FromClass("A"), FromClass("C"), FromClass("E")})},
         "Look[A=c iL, B=b, C=c iL, D=d, E=c iL]"},
        {"an empty own category takes the inherited entries",
         {Category("Look")},
         {Category("Look", {FromClass("A")})},
         "Look[A=c iL]"},
        {"nothing inherited",
         {Category("Look", {{"A", "a"}})},
         {},
         "Look[A=a]"},
        {"nothing at all", {}, {}, ""},
    };
    for (const MergeCase& c : cases) {
        // A copy, as the merge changes the list it is given.
        std::vector<PropertyCategory> own = c.own;
        // The inherited list described with overrides_inherited sized to its names and all false,
        // so Describe's size check holds and only the other fields are compared.
        const std::string inheritedBefore = [&] {
            auto copy = c.inherited;
            for (auto& k : copy)
                k.overrides_inherited.assign(k.names.size(), false);
            return Describe(copy);
        }();
        MergePropertyCategories(&own, &c.inherited);
        EXPECT_EQ(Describe(own), c.expected) << c.what;

        // Merged again, as the grid does when it is refilled: the same list,
        // and no inherited entry has become one of the topic's own.
        MergePropertyCategories(&own, &c.inherited);
        // The second merge gives the same text: entries marked as taken from a class by the first
        // merge are not kept as own ones.
        EXPECT_EQ(Describe(own), c.expected) << c.what << " (merged twice)";

        auto inheritedAfter = c.inherited;
        for (auto& k : inheritedAfter)
            k.overrides_inherited.assign(k.names.size(), false);
        // Names, values and the other flags of the inherited list are as they were before both
        // merges.
        EXPECT_EQ(Describe(inheritedAfter), inheritedBefore) << c.what;
    }
}

// On the remerge A, taken from a class and no longer inherited, is dropped, C is added, and the
// own B stays.
TEST(MergePropertyCategories, AnInheritedEntryGoneFromTheClassesLeavesOnRemerge)
{
    std::vector<PropertyCategory> own = {Category("Look", {{"B", "b"}})};
    std::vector<PropertyCategory> inherited = {Category("Look", {FromClass("A")})};
    MergePropertyCategories(&own, &inherited);
    ASSERT_EQ(Describe(own), "Look[A=c iL, B=b]");

    inherited = {Category("Look", {FromClass("C")})};
    MergePropertyCategories(&own, &inherited);
    EXPECT_EQ(Describe(own), "Look[B=b, C=c iL]");
}

// A category's own name is reported with property index -1.
struct DuplicateCase {
    const char* what;
    std::vector<PropertyCategory> categories;
    std::vector<PropertyPosition> expected;
};

TEST(FindDuplicateProperties, ListsEveryPairOfEqualNames)
{
    // Traced from the cases: duplicates come in pairs of positions; categories list the earlier
    // index first, (0,-1) then (2,-1), while properties list the later first, so Size at 0, 1 and
    // 3 gives (1,0), (3,0), (3,1); names differing only in case are not duplicates.
    const std::vector<DuplicateCase> cases = {
        {"two categories of one name",
         {Category("Look"), Category("Size"), Category("Look")},
         {{0, -1}, {2, -1}}},
        {"two properties of one name",
         {Names("Look", {"Size", "Size", "Colour", "Size"})},
         {{0, 1}, {0, 0}, {0, 3}, {0, 0}, {0, 3}, {0, 1}}},
        {"categories and properties together",
         {Names("A", {"x"}), Names("A", {"y", "y"})},
         {{0, -1}, {1, -1}, {1, 1}, {1, 0}}},
        {"a name three times yields every pair",
         {Category("A"), Category("A"), Category("A")},
         {{0, -1}, {1, -1}, {0, -1}, {2, -1}, {1, -1}, {2, -1}}},
        {"case counts", {Names("Look", {"colour", "Colour"}), Category("look")}, {}},
        {"unique names", {Names("Look", {"a", "b"}), Names("Size", {"a"})}, {}},
        {"no properties", {}, {}},
    };
    // The order of the positions counts, not only which ones appear.
    for (const DuplicateCase& c : cases)
        EXPECT_EQ(FindDuplicateProperties(c.categories), c.expected) << c.what;
}

TEST(FindDuplicateProperties, ReadsTheTopicOnDisplay)
{
    // With no topic on display through the seam, the form without arguments finds nothing.
    EXPECT_TRUE(FindDuplicateProperties().empty()) << "no main window";
    TopicRecord topic;
    topic.properties = {Names("Look", {"Size", "Colour", "Size"})};
    // No scope filter, only the topic; Size at 0 and 2 gives the pair (0,2), (0,0).
    SetMainWindowSeam({nullptr, &topic});
    EXPECT_EQ(FindDuplicateProperties(), (std::vector<PropertyPosition>{{0, 2}, {0, 0}}));
    // Cleared so that no later test reads this topic through the seam.
    SetMainWindowSeam({});
}

}  // namespace
