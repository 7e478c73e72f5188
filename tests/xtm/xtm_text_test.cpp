// The text forms of XTM files, each checked against its own reader.
#include <gtest/gtest.h>

#include <string>

#include "xtm/xtm_text.h"

namespace {

// Every byte value from 0 to 255 appears once, in order, so the name and Base64 round trips below
// also cover NUL and each byte above 0x7F.
std::string AllBytes()
{
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes;
}

TEST(XtmTextTest, TellsXmlTextFromWhatCharactersCannotCarry)
{
    struct Case {
        std::string text;
        bool xml;
    };
    // Empty text, markup characters and tab, CR and LF must pass. Other C0 controls must fail, and
    // so must UTF-8 that is truncated, overlong, a surrogate, the noncharacter U+FFFE, past
    // U+10FFFF, or the byte 0xFF.
    const Case cases[] = {
        {"", true},
        {"plain <&> \"'\\ text", true},
        {"tab\tCR\rLF\n", true},
        {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xF0\x9F\x98\x80", true},  // Hebrew, 4-byte emoji
        {std::string("nul\0inside", 10), false},
        {"bell\x07", false},
        {"\x1F", false},
        {"\xC3", false},               // cut short
        {"\xC0\xAF", false},           // overlong
        {"\xED\xA0\x80", false},       // surrogate
        {"\xEF\xBF\xBE", false},       // U+FFFE
        {"\xF4\x90\x80\x80", false},   // above U+10FFFF
        {"\xFF", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsXmlText(c.text), c.xml) << '"' << c.text << '"';
}

TEST(XtmTextTest, EscapesCharacterDataAndAttributes)
{
    std::string text;
    AppendXmlText(text, "a<b>&c\"'\td\r\ne\nf\r");
    // In character data every CR becomes &#13; and every LF becomes CRLF, so "\r\n" turns into
    // "&#13;\r\n". Quotes and tab stay literal.
    EXPECT_EQ(text, "a&lt;b&gt;&amp;c\"'\td&#13;\r\ne\r\nf&#13;");
    std::string attribute;
    AppendXmlAttribute(attribute, "a<b>&c\"'\td\r\ne");
    // Attributes also turn the double quote, tab, CR and LF into references, but keep the
    // apostrophe.
    EXPECT_EQ(attribute, "a&lt;b&gt;&amp;c&quot;'&#9;d&#13;&#10;e");
}

TEST(XtmTextTest, NamesHoldOnlyNameCharactersAndDecodeToTheirBytes)
{
    const std::string samples[] = {
        "", "report.pdf", "Notes\\\\heritable", "a_b", "space and \"quotes\"", "\xD7\xA9", AllBytes(),
    };
    for (const std::string& bytes : samples) {
        const std::string name = EncodeXtmName(bytes);
        // Each character of a name must be a letter, a digit, '.', '-' or '_'.
        for (const char c : name)
            EXPECT_TRUE(isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_')
                << name;
        std::string back;
        ASSERT_TRUE(DecodeXtmName(name, &back)) << name;
        EXPECT_EQ(back, bytes);
    }
    // The C string holds two backslashes. Each backslash, the underscore and the space become '_'
    // followed by two uppercase hex digits, so "\\" turns into "_5C".
    EXPECT_EQ(EncodeXtmName("Cat\\\\x_y z"), "Cat_5C_5Cx_5Fy_20z");
    std::string ignored;
    // A bare underscore, a single digit after it, or a non-hex digit must each make decoding fail.
    for (const char* malformed : {"_", "_4", "_4g", "a_zz"})
        EXPECT_FALSE(DecodeXtmName(malformed, &ignored)) << malformed;
}

TEST(XtmTextTest, Base64GivesBackEveryByteAtEveryLength)
{
    const std::string all = AllBytes();
    // Lengths 0 through 256 reach every remainder of a 3-byte group, so padding with zero, one and
    // two '=' is tested.
    for (size_t length = 0; length <= all.size(); ++length) {
        std::string text;
        AppendBase64(text, all.substr(0, length));
        std::string back;
        ASSERT_TRUE(DecodeBase64(text, &back)) << length;
        EXPECT_EQ(back, all.substr(0, length));
        // Every line that ends in CRLF must hold exactly 76 characters. The last line, with no
        // CRLF, is not checked.
        for (size_t end = text.find("\r\n"), start = 0; end != std::string::npos;
             start = end + 2, end = text.find("\r\n", start))
            EXPECT_EQ(end - start, 76u);
    }
    std::string text;
    AppendBase64(text, "Man");
    EXPECT_EQ(text, "TWFu");
    std::string back;
    // These are rejected: a length that is not a multiple of 4, '=' inside a group, a trailing '='
    // after a full group, a character outside the alphabet, and data after padding.
    for (const char* malformed : {"TWF", "TW=u", "TWFu=", "T*Fu", "TQ==TQ=="})
        EXPECT_FALSE(DecodeBase64(malformed, &back)) << malformed;
}

}  // namespace
