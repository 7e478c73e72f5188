// The text forms of an XTM file: character data and attribute values as
// XML 1.0 takes them, element ids as XML names, and base64 for contents
// that XML characters cannot carry. The writer uses the encoders; the
// decoders are their exact inverses, for whatever reads the files back.
// Plain functions, any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// True when the bytes are UTF-8 whose every character XML 1.0 allows: no
// malformed sequence, no control character other than tab, LF and CR, no
// NUL, no U+FFFE or U+FFFF.
bool IsXmlText(std::string_view text);

// Appends text, which must pass IsXmlText, as character data: "&", "<" and
// ">" as entities, each CR as "&#13;" and each LF as the file's line end CR
// LF. A reader that normalises line ends then gets the bytes back exactly.
void AppendXmlText(std::string& out, std::string_view text);

// Appends text, which must pass IsXmlText, as an attribute value between
// double quotes: also the quote, and tab, CR and LF as character references.
void AppendXmlAttribute(std::string& out, std::string_view text);

// The bytes as an XML name fragment: ASCII letters, digits, "." and "-"
// stay; every other byte, "_" included, becomes "_" and two upper-case hex
// digits. DecodeXtmName undoes it; it gives back false on a malformed "_".
std::string EncodeXtmName(std::string_view bytes);
bool DecodeXtmName(std::string_view name, std::string* bytes);

// Base64 (RFC 4648, with padding) in lines of 76 characters ending in CR LF.
void AppendBase64(std::string& out, std::string_view bytes);
// The bytes of base64 text; blanks and line ends are skipped. False on any
// other character or a truncated group.
bool DecodeBase64(std::string_view text, std::string* bytes);

// The letters that start an element id and say what the element holds; an
// upper-case letter says its text is base64.
namespace xtmid {
inline constexpr char Topic = 't';              // t{topic id}
inline constexpr char BaseName = 'b';           // b{topic id}, or B
inline constexpr char Note = 'n';               // n{topic id}, or N
inline constexpr char Document = 'd';           // d{document id}-{name}, or D
inline constexpr char Property = 'p';           // p{topic id}.{index}-{name}, or P
}  // namespace xtmid

// "t" and the decimal id: a topic's id, and after "#" every reference to it.
std::string XtmTopicId(int64_t topicId);
