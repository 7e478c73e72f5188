#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "shell/sql_text.h"

namespace {

// The escaped text of bytes, or "<null>".
std::string Escaped(const std::string& bytes)
{
    char* escaped = EscapeSqlText(bytes.data(), bytes.size(), false);
    if (!escaped)
        return "<null>";
    std::string text(escaped);
    std::free(escaped);
    return text;
}

// The decoded bytes of an escaped text, or "<null>".
std::string Unescaped(const std::string& escaped)
{
    size_t size = escaped.size();
    char* decoded = UnescapeSqlText(escaped.data(), &size);
    if (!decoded)
        return "<null>";
    std::string bytes(decoded, size);
    std::free(decoded);
    return bytes;
}

TEST(EscapeSqlText, EscapesQuotesBackslashesAndNul)
{
    using namespace std::string_literals;
    EXPECT_EQ(Escaped("a\0'"s), "a\\0\\'");
    EXPECT_EQ(Escaped(""), "");
    EXPECT_EQ(Escaped("plain text"), "plain text");
    EXPECT_EQ(Escaped("\"\\"), "\\\"\\\\");
    EXPECT_EQ(Escaped(std::string(50, '\'')).size(), 100u);
}

TEST(EscapeSqlText, RoundTripsEveryByteValue)
{
    std::string all;
    for (int twice = 0; twice < 2; ++twice)
        for (int byte = 0; byte < 256; ++byte)
            all.push_back(static_cast<char>(byte));
    std::string escaped = Escaped(all);
    // 4 of the 256 values take two bytes; the text holds no NUL of its own.
    EXPECT_EQ(escaped.size(), all.size() + 2 * 4);
    EXPECT_EQ(Unescaped(escaped), all);
}

TEST(EscapeSqlText, ReleasesTheInputOnlyWhenAsked)
{
    // Under the sanitizers a leak or a double free here fails the run.
    char* input = static_cast<char*>(std::malloc(3));
    std::memcpy(input, "a'b", 3);
    char* escaped = EscapeSqlText(input, 3, true);
    ASSERT_NE(escaped, nullptr);
    EXPECT_STREQ(escaped, "a\\'b");
    std::free(escaped);
}

TEST(EscapeSqlText, RefusesWhatMemoryCannotHold)
{
    const char input[] = "abc";
    // Neither length is read: the refusal comes first.
    EXPECT_EQ(EscapeSqlText(input, std::numeric_limits<size_t>::max() / 2, false), nullptr);
    EXPECT_EQ(EscapeSqlText(input, size_t(1) << 60, false), nullptr);

    size_t size = size_t(1) << 62;
    EXPECT_EQ(UnescapeSqlText(input, &size), nullptr);
    EXPECT_EQ(size, size_t(1) << 62) << "the size stays as it was";
}

TEST(UnescapeSqlText, DecodesAndKeepsWhatIsNoEscape)
{
    using namespace std::string_literals;
    EXPECT_EQ(Unescaped("a\\0\\'"), "a\0'"s);
    EXPECT_EQ(Unescaped("no backslash"), "no backslash");
    EXPECT_EQ(Unescaped("x"), "x");
    EXPECT_EQ(Unescaped(""), "");
    EXPECT_EQ(Unescaped("end\\"), "end\\") << "a backslash in the last byte stays";
    EXPECT_EQ(Unescaped("\\x\\\\"), "\\x\\") << "an unknown escape stays as it stands";
    EXPECT_EQ(Unescaped("\\\"\\\\\\'"), "\"\\'");
}

}  // namespace
