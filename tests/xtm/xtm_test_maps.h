// Texts for the reader's tests and the fuzz target's seeds.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace testmaps {

inline std::string MapStart()
{
    return "<topicMap xmlns=\"http://www.topicmaps.org/xtm/1.0/\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\">";
}

inline std::string InMap(const std::string& body)
{
    return MapStart() + body + "</topicMap>";
}

// A map of a dozen topics and four associations with everything a file
// holds: DOCTYPE, comments, CDATA, entities, scopes, variants, documents.
inline std::string RealisticMap()
{
    std::ifstream in(XTM_MAPS_DIR "/realistic.xtm", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// UTF-8 text as UTF-16LE bytes.
inline std::string Utf16Le(const std::string& utf8)
{
    std::string out;
    auto unit = [&out](unsigned value) {
        out += static_cast<char>(value & 0xFF);
        out += static_cast<char>(value >> 8);
    };
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        unsigned value = length == 1 ? c : c & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            value = (value << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += static_cast<size_t>(length);
        if (value >= 0x10000) {
            value -= 0x10000;
            unit(0xD800 + (value >> 10));
            unit(0xDC00 + (value & 0x3FF));
        } else {
            unit(value);
        }
    }
    return out;
}

}  // namespace testmaps
