// Word wrapping of labels, and the structural links among built-in topics.
#include <gtest/gtest.h>

#include <string>

#include "browse/built_in_links.h"
#include "shell/wrap_text.h"

namespace {

TEST(WrapText, BreaksAtBlanksWithinTheLineLimit)
{
    struct Case {
        const char* text;
        int width;
        const char* wrapped;
        int lines;
    };
    const Case cases[] = {
        // 16 bytes: limit 10 at 80 pixels, 20 at 160, 0 at 7.
        {"alpha beta gamma", 80, "alpha beta\ngamma", 2},
        {"alpha beta gamma", 160, "alpha beta gamma", 1},
        {"alpha beta gamma", 7, "alpha\nbeta\ngamma", 3},
        {"alpha beta gamma", 128, "alpha beta gamma", 1},  // exactly the limit
        // Longer than the limit: runs of blanks are one, the ends dropped.
        {"  alpha    beta  gamma ", 80, "alpha beta\ngamma", 2},
        // A word longer than a line keeps a line of its own.
        {"a supercalifragilistic b", 80, "a\nsupercalifragilistic\nb", 3},
        {"", 80, "", 1},
        {"                      ", 80, "", 1},
        // Bytes are counted, not characters: "é" is two bytes.
        {"\xc3\xa9\xc3\xa9\xc3\xa9 \xc3\xa9\xc3\xa9", 80, "\xc3\xa9\xc3\xa9\xc3\xa9\n\xc3\xa9\xc3\xa9",
         2},
        // Only blanks separate words.
        {"one\ttwo three four", 80, "one\ttwo\nthree four", 2},
    };
    for (const Case& c : cases) {
        std::string out = "left over";
        EXPECT_EQ(WrapText(c.text, &out, c.width), c.lines) << c.text << " @" << c.width;
        EXPECT_EQ(out, c.wrapped) << c.text << " @" << c.width;
    }
}

TEST(IsBuiltInLink, KnowsTheLinksEveryRepositoryIsBuiltWith)
{
    struct Case {
        int64_t topic, other, role;
        bool builtIn;
    };
    const Case cases[] = {
        {1, 7, 10, true},     {1, 7, 999, true},    {7, 1, 0, true},      {1, 17, 11, true},
        {1, 17, 10, false},   {17, 1, 10, true},    {17, 1, 11, false},   {2, 3, 18, true},
        {2, 5, 18, true},     {2, 6, 18, false},    {3, 2, 16, true},     {5, 2, 16, true},
        {2, 17, 16, true},    {17, 2, 18, true},    {17, 19, 18, true},   {19, 17, 16, true},
        {19, 17, 18, false},  {3, 8, 15, true},     {3, 8, 16, false},    {3, 14, 15, true},
        {14, 3, 16, true},    {4, 18, 15, true},    {4, 17, 15, false},   {18, 4, 16, true},
        {5, 6, 15, true},     {5, 6, 18, true},     {5, 6, 16, false},    {6, 5, 16, true},
        {20, 17, 16, false},  {1, 20, 12, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsBuiltInLink(c.topic, c.other, c.role), c.builtIn)
            << c.topic << ", " << c.other << ", " << c.role;
    }
    // Ids are compared in full, not in their low bits.
    EXPECT_FALSE(IsBuiltInLink(1 + (int64_t(1) << 32), 7, 10));
    EXPECT_FALSE(IsBuiltInLink(1, 7 + (int64_t(1) << 40), 10));
}

}  // namespace
