/*
 * Finds the entry at g_ConnectionIndex in per-connection lists and hands out its address, so a
 * background panel reads the connection's live value at each paint. When the index is negative or
 * past a list's end, ConnectionBackground points at shared statics that read as no image and
 * white, while ConnectionColour returns no colour at all.
 */
#include "shell/connection_background.h"

#include "shell/globals.h"

namespace {

// The connection's entry of a per-connection list, or null.
template <typename List>
auto ConnectionEntry(List& list) -> decltype(&list[0])
{
    const size_t index = static_cast<size_t>(g_ConnectionIndex);
    return g_ConnectionIndex >= 0 && index < list.size() ? &list[index] : nullptr;
}

template <typename T>
T* EntryOr(std::vector<T>& list, T* standIn)
{
    T* entry = ConnectionEntry(list);
    return entry ? entry : standIn;
}

}  // namespace

ConnectionFamily ConnectionBackground(std::vector<wxString>& images, std::vector<int>& red,
                                    std::vector<int>& green, std::vector<int>& blue)
{
    // Only ever read: one set serves every panel.
    static wxString noImage;
    static int white = 255;
    return {EntryOr(images, &noImage), EntryOr(red, &white), EntryOr(green, &white),
            EntryOr(blue, &white)};
}

std::optional<wxColour> ConnectionColour(const std::vector<int>& red, const std::vector<int>& green,
                                         const std::vector<int>& blue)
{
    const int* r = ConnectionEntry(red);
    const int* g = ConnectionEntry(green);
    const int* b = ConnectionEntry(blue);
    if (!r || !g || !b)
        return std::nullopt;
    // Only the low byte of each component counts: a stored 300 gives 44.
    return wxColour(static_cast<unsigned char>(*r & 0xff), static_cast<unsigned char>(*g & 0xff),
                    static_cast<unsigned char>(*b & 0xff), 255);
}
