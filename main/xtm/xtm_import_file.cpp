/*
 * Reads an import file whole into one string and tells, by a plain text search, whether it holds a
 * topicMap start tag. ReadXtmImportFile takes the size from a stream opened at its end, refuses
 * empty or over-limit files before allocating, then reads everything in one call. HoldsXtmTopicMap
 * searches the raw bytes first, then an ASCII narrowing of UTF-16.
 */
#include "xtm/xtm_import_file.h"

#include <filesystem>
#include <fstream>
#include <new>

namespace {

// Any byte of 0x80 or above passes, so UTF-8 letters may form a prefix.
bool IsNameByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '-' || c == '.' || static_cast<unsigned char>(c) >= 0x80;
}

bool HoldsStartTag(std::string_view text)
{
    constexpr std::string_view name = "topicMap";
    // Each later search starts one past the last hit, so every occurrence is tried.
    for (size_t at = text.find(name); at != std::string_view::npos;
         at = text.find(name, at + 1)) {
        if (at == 0)
            continue;
        if (text[at - 1] == '<')
            return true;
        if (text[at - 1] != ':')
            continue;
        // For "<xtm:topicMap", start walks back from the colon over name bytes; start < at - 1
        // demands a nonempty prefix, so "<:topicMap" fails.
        size_t start = at - 1;
        while (start > 0 && IsNameByte(text[start - 1]))
            --start;
        if (start > 0 && start < at - 1 && text[start - 1] == '<')
            return true;
    }
    return false;
}

// The ASCII of UTF-16 text, every other character as a NUL; empty when the
// text does not look like UTF-16 (no byte-order mark, no "<" as its first
// character).
std::string NarrowUtf16(std::string_view text)
{
    int low;  // index of the byte that carries ASCII in each unit
    // "FF FE" or "<" followed by NUL means little-endian, so low is 0.
    if (text.starts_with("\xFF\xFE") || text.starts_with(std::string_view("<\0", 2)))
        low = 0;
    else if (text.starts_with("\xFE\xFF") || text.starts_with(std::string_view("\0<", 2)))
        low = 1;
    else
        return {};
    // An odd last byte is dropped.
    std::string narrow(text.size() / 2, '\0');
    for (size_t i = 0; i < narrow.size(); ++i) {
        const char a = text[2 * i + low];
        const char b = text[2 * i + 1 - low];
        // A non-ASCII unit stays NUL, so it can never complete a tag.
        if (b == '\0' && static_cast<unsigned char>(a) < 0x80)
            narrow[i] = a;
    }
    return narrow;
}

}  // namespace

XtmFileRead ReadXtmImportFile(const std::string& path, int64_t limit, std::string* bytes,
                              int64_t* size)
{
    bytes->clear();
    bytes->shrink_to_fit();
    *size = 0;
    // A folder or a pipe opens as a stream too, with no size of its own.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return XtmFileRead::CannotOpen;
    // Opened at its end, tellg gives the size without reading.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return XtmFileRead::CannotOpen;
    const std::streamoff end = file.tellg();
    if (end < 0)
        return XtmFileRead::CannotOpen;
    *size = static_cast<int64_t>(end);
    if (*size == 0)
        return XtmFileRead::Empty;
    if (*size > limit)
        return XtmFileRead::TooLarge;
    try {
        bytes->resize(static_cast<size_t>(*size));
    } catch (const std::bad_alloc&) {
        return XtmFileRead::OutOfMemory;
    } catch (const std::length_error&) {
        return XtmFileRead::OutOfMemory;
    }
    file.seekg(0);
    file.read(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    // A read shorter than the size frees the buffer and reports CannotOpen.
    if (file.gcount() != static_cast<std::streamsize>(bytes->size())) {
        bytes->clear();
        bytes->shrink_to_fit();
        return XtmFileRead::CannotOpen;
    }
    return XtmFileRead::Read;
}

bool HoldsXtmTopicMap(std::string_view bytes)
{
    if (HoldsStartTag(bytes))
        return true;
    const std::string narrow = NarrowUtf16(bytes);
    return !narrow.empty() && HoldsStartTag(narrow);
}
