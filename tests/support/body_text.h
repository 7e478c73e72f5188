// The program's escaping of document bodies before they reach the plug-in,
// and its reverse after a download: a backslash before backslash, single
// quote and double quote, and NUL written as a backslash and '0'.
#pragma once

#include <string>
#include <string_view>

namespace testsupport {

inline std::string EscapeSqlText(std::string_view bytes)
{
    std::string out;
    for (char c : bytes) {
        if (c == '\0') {
            out += "\\0";
            continue;
        }
        if (c == '\\' || c == '\'' || c == '"')
            out += '\\';
        out += c;
    }
    return out;
}

inline std::string UnescapeSqlText(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            ++i;
            out += text[i] == '0' ? '\0' : text[i];
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace testsupport
