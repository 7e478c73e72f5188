/*
 * Turns text into the forms an XTM file can carry and back again, as plain functions of their
 * arguments with no shared state. IsXmlText checks bytes against the characters XML 1.0 allows,
 * using DecodeUtf8 for multi-byte sequences; its answer decides whether content is escaped with
 * AppendXmlText or AppendXmlAttribute, or goes as base64. Escaping runs through AppendReplacing,
 * which swaps single bytes for fixed strings. EncodeXtmName and AppendBase64 have inverses in
 * DecodeXtmName and DecodeBase64, which use HexValue and Base64Value to read digits back.
 */
#include "xtm/xtm_text.h"

namespace {

// The length of the well-formed UTF-8 sequence at text[i] and its code
// point, or 0 when it is malformed (overlong forms and surrogates included).
size_t DecodeUtf8(std::string_view text, size_t i, uint32_t* codePoint)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length;
    uint32_t value;
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    }
    // Lead bytes 0xC0 and 0xC1 could only begin overlong two-byte forms, and those above 0xF4
    // would exceed U+10FFFF, so all of them fall through to malformed.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as malformed.
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    // For example E0 80 80 decodes to 0 with length 3, below 0x800, so it is rejected as overlong;
    // ED A0 80 gives 0xD800, a surrogate, and is rejected too.
    if ((length == 3 && value < 0x800) || (length == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
        (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *codePoint = value;
    return length;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr char kBase64Digits[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Only upper-case hex digits are accepted, the case EncodeXtmName writes, so "_2f" does not
// decode.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

}  // namespace

bool IsXmlText(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // ASCII is checked here directly; only bytes from 0x80 up go through DecodeUtf8.
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                return false;
            ++i;
            continue;
        }
        uint32_t codePoint;
        const size_t length = DecodeUtf8(text, i, &codePoint);
        // U+FFFE and U+FFFF are well-formed UTF-8 but not XML characters.
        if (length == 0 || codePoint == 0xFFFE || codePoint == 0xFFFF)
            return false;
        i += length;
    }
    return true;
}

namespace {

// Copies text to out with each byte that replacementOf names replaced.
template <typename Replacement>
void AppendReplacing(std::string& out, std::string_view text, Replacement replacementOf)
{
    // Each run of unchanged bytes is copied with one append rather than byte by byte.
    size_t plain = 0;  // start of the bytes not yet copied
    for (size_t i = 0; i < text.size(); ++i) {
        const char* replacement = replacementOf(text[i]);
        if (!replacement)
            continue;
        out.append(text.substr(plain, i - plain));
        out.append(replacement);
        plain = i + 1;
    }
    out.append(text.substr(plain));
}

}  // namespace

void AppendXmlText(std::string& out, std::string_view text)
{
    AppendReplacing(out, text, [](char c) -> const char* {
        switch (c) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '\r': return "&#13;";
        case '\n': return "\r\n";
        default: return nullptr;
        }
    });
}

void AppendXmlAttribute(std::string& out, std::string_view text)
{
    AppendReplacing(out, text, [](char c) -> const char* {
        switch (c) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '"': return "&quot;";
        // Literal tab, CR and LF in an attribute would become spaces under XML attribute-value
        // normalisation, so they go as character references.
        case '\t': return "&#9;";
        case '\r': return "&#13;";
        case '\n': return "&#10;";
        default: return nullptr;
        }
    });
}

std::string EncodeXtmName(std::string_view bytes)
{
    std::string name;
    name.reserve(bytes.size());
    for (const char c : bytes) {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
            u == '.' || u == '-') {
            name += c;
        } else {
            // For example "a_b" becomes "a_5Fb" and the byte 0xC3 becomes "_C3".
            name += '_';
            name += kHexDigits[u >> 4];
            name += kHexDigits[u & 0x0F];
        }
    }
    return name;
}

bool DecodeXtmName(std::string_view name, std::string* bytes)
{
    bytes->clear();
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '_') {
            *bytes += name[i];
            continue;
        }
        // An "_" needs two digits after it: in "ab_4" the "_" sits at index 2, and 2 + 2 is not
        // below the size 4, so the name is refused.
        if (i + 2 >= name.size())
            return false;
        const int high = HexValue(name[i + 1]);
        const int low = HexValue(name[i + 2]);
        if (high < 0 || low < 0)
            return false;
        *bytes += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

void AppendBase64(std::string& out, std::string_view bytes)
{
    constexpr size_t kGroupsPerLine = 19;  // 76 characters
    size_t groups = 0;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t left = bytes.size() - i;
        uint32_t block = static_cast<unsigned char>(bytes[i]) << 16;
        if (left > 1)
            block |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (left > 2)
            block |= static_cast<unsigned char>(bytes[i + 2]);
        out += kBase64Digits[(block >> 18) & 0x3F];
        out += kBase64Digits[(block >> 12) & 0x3F];
        // For example the single byte "M" gives the block 0x4D0000 and the output "TQ==".
        out += left > 1 ? kBase64Digits[(block >> 6) & 0x3F] : '=';
        out += left > 2 ? kBase64Digits[block & 0x3F] : '=';
        // A line end goes only where another group follows, so 57 bytes give exactly one
        // 76-character line with no CR LF after it.
        if (++groups == kGroupsPerLine && left > 3) {
            out += "\r\n";
            groups = 0;
        }
    }
}

bool DecodeBase64(std::string_view text, std::string* bytes)
{
    bytes->clear();
    bytes->reserve(text.size() / 4 * 3);
    uint32_t block = 0;
    int digits = 0;
    int padding = 0;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        if (c == '=') {
            // Padding only ends the last group.
            if (digits < 2)
                return false;
            ++padding;
            // Zero bits are shifted in so the decoded bytes keep the positions they have in a full
            // group.
            block <<= 6;
            ++digits;
        } else {
            const int value = Base64Value(c);
            // A digit after "=" would mean padding in the middle of the data.
            if (value < 0 || padding > 0)
                return false;
            block = (block << 6) | static_cast<uint32_t>(value);
            ++digits;
        }
        if (digits == 4) {
            bytes->push_back(static_cast<char>((block >> 16) & 0xFF));
            // One "=" drops the third byte and two drop the last two: "TQ==" yields only 0x4D.
            if (padding < 2)
                bytes->push_back(static_cast<char>((block >> 8) & 0xFF));
            if (padding < 1)
                bytes->push_back(static_cast<char>(block & 0xFF));
            block = 0;
            digits = 0;
            if (padding > 0)
                padding = 3;  // nothing may follow
        }
    }
    // Digits left over mean a truncated group, so "TQ" without padding is refused; empty text
    // gives no bytes and true.
    return digits == 0;
}

std::string XtmTopicId(int64_t topicId)
{
    // For example the topic id 42 gives "t42".
    return xtmid::Topic + std::to_string(topicId);
}
