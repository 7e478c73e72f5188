// Counts worded through the catalog, so that each language picks its own
// plural form ("1 byte", "2 bytes"). GUI thread only, as the catalog is.
#pragma once

#include <wx/string.h>

#include <cstdint>

// The number a catalog picks a plural form by: the count itself while it
// fits, else a number with the same last six digits, which is what plural
// rules look at.
unsigned PluralNumber(uint64_t count);

// "1 byte", "512 bytes", in the current language.
wxString ByteCount(uint64_t bytes);
