/*
 * Escapes document bytes for the database and undoes the escape. EscapeSqlText checks available
 * physical memory, allocates the buffer and leaves the byte work to EscapeSqlTextInto.
 * UnescapeSqlText decodes into a buffer the size of its input, since each escape pair shrinks to
 * one byte.
 */
#include "shell/sql_text.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <limits>

#include "shell/platform/memory.h"

namespace {

// Whether the system reports at least bytes of physical memory available;
// an unknown amount does not refuse.
bool MemoryAvailable(uint64_t bytes)
{
    std::optional<uint64_t> available = AvailablePhysicalMemory();
    return !available || *available >= bytes;
}

}  // namespace

char* EscapeSqlText(const char* data, size_t length, bool releaseInput)
{
    // The first test keeps 2 * length + 1 within size_t. The second refuses before malloc when
    // memory is short.
    if (length > (std::numeric_limits<size_t>::max() - 1) / 2 ||
        !MemoryAvailable(2 * uint64_t(length)))
        return nullptr;
    char* escaped = static_cast<char*>(std::malloc(2 * length + 1));
    if (!escaped)
        return nullptr;
    // The writer returns at most 2 * length bytes, so the NUL always falls inside the 2 * length +
    // 1 allocated.
    escaped[EscapeSqlTextInto(data, length, escaped)] = '\0';
    // The input is released only on success; on every null return it stays with the caller.
    if (releaseInput)
        std::free(const_cast<char*>(data));
    return escaped;
}

size_t EscapeSqlTextInto(const char* data, size_t length, char* out)
{
    // Runs of plain bytes are copied whole: in most files the bytes to
    // escape are few.
    static constexpr auto kEscaped = [] {
        std::array<bool, 256> escaped{};
        escaped[static_cast<unsigned char>('\\')] = true;
        escaped[static_cast<unsigned char>('\'')] = true;
        escaped[static_cast<unsigned char>('"')] = true;
        // NUL is escaped too: it is written as a backslash and the character '0', so the output
        // holds no NUL.
        escaped[0] = true;
        return escaped;
    }();
    char* const start = out;
    size_t i = 0;
    while (i < length) {
        size_t end = i;
        while (end < length && !kEscaped[static_cast<unsigned char>(data[end])])
            ++end;
        // Copies the whole run [i, end) of plain bytes at once. For example, "ab'c" copies "ab",
        // writes \' and then copies "c", 5 bytes in all.
        std::memcpy(out, data + i, end - i);
        out += end - i;
        if (end == length)
            break;
        *out++ = '\\';
        *out++ = data[end] == '\0' ? '0' : data[end];
        i = end + 1;
    }
    return size_t(out - start);
}

char* UnescapeSqlText(const char* data, size_t* size)
{
    const size_t length = *size;
    if (!MemoryAvailable(length))
        return nullptr;
    // malloc(0) may answer null; one spare byte keeps an empty text a success.
    char* decoded = static_cast<char*>(std::malloc(length > 0 ? length : 1));
    if (!decoded)
        return nullptr;
    size_t written = 0;
    for (size_t i = 0; i < length; ++i) {
        char c = data[i];
        // A backslash in the last byte has nothing after it and is kept as it is.
        if (c == '\\' && i + 1 < length) {
            switch (data[i + 1]) {
            case '"':
                c = '"';
                ++i;
                break;
            case '\'':
                c = '\'';
                ++i;
                break;
            case '0':
                c = '\0';
                ++i;
                break;
            case '\\':
                c = '\\';
                ++i;
                break;
            // For any other follower, the backslash is written alone, and the next byte is read on
            // the next turn as itself.
            default:
                break;
            }
        }
        decoded[written++] = c;
    }
    *size = written;
    return decoded;
}
