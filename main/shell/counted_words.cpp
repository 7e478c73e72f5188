/*
 * Picks plural forms for counts, including 64-bit counts beyond the range of the catalog's number.
 */
#include "shell/counted_words.h"

#include <wx/intl.h>

#include <climits>

unsigned PluralNumber(uint64_t count)
{
    constexpr uint64_t Kept = 1000000;
    // For example, 5000000001 becomes 1000001, still ending in 000001.
    return count <= UINT_MAX ? static_cast<unsigned>(count)
                             : static_cast<unsigned>(Kept + count % Kept);
}

wxString ByteCount(uint64_t bytes)
{
    return wxString::Format(wxPLURAL("%llu byte", "%llu bytes", PluralNumber(bytes)),
                            static_cast<unsigned long long>(bytes));
}
