// Counts worded by their number, in the program's own English.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "shell/counted_words.h"

namespace {

TEST(CountedWords, OneByteIsSingularAndEveryOtherCountPlural)
{
    const struct {
        uint64_t bytes;
        const char* shown;
    } cases[] = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {2, "2 bytes"},
        {511, "511 bytes"},
        // Cut to an unsigned, this count would read as 1.
        {uint64_t(UINT_MAX) + 2, "4294967297 bytes"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ByteCount(c.bytes), c.shown) << c.bytes;
}

TEST(CountedWords, ALargeCountKeepsTheDigitsPluralRulesRead)
{
    EXPECT_EQ(PluralNumber(0), 0u);
    EXPECT_EQ(PluralNumber(21), 21u);
    EXPECT_EQ(PluralNumber(UINT_MAX), unsigned(UINT_MAX));
    EXPECT_EQ(PluralNumber(5000000001), 1000001u) << "ends in 000001, and is no 1";
    EXPECT_EQ(PluralNumber(5000000022), 1000022u);
}

}  // namespace
