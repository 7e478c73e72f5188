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

// The content of the document an import stores for an outside address (the
// store takes no empty body); the export knows such a document by it and
// writes the address back as a reference.
inline constexpr std::string_view kXtmAddressBody = " ";

// What a document occurrence's id adds to the document's title when the
// document is inheritable.
inline constexpr std::string_view kXtmInheritableSuffix = "\\\\\\\\INHERITABLE";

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

// The letters that start an element id and say what the element is.
namespace xtmid {
inline constexpr char Topic = 't';     // t{topic id}
inline constexpr char Document = 'd';  // d{document id}-{name}
inline constexpr char Property = 'p';  // p{topic id}.{category}.{property}-{name}
// A document or property id in upper case, and these on a base name or a
// note (which otherwise have none), say that the element's text is base64.
inline constexpr char Base64Document = 'D';
inline constexpr char Base64Property = 'P';
inline constexpr char Base64BaseName = 'B';  // B{topic id}
inline constexpr char Base64Note = 'N';      // N{topic id}
}  // namespace xtmid

// "t" and the decimal id: a topic's id, and after "#" every reference to it.
std::string XtmTopicId(int64_t topicId);
