// Document bodies travel to the database in an escaped form: a backslash
// before every backslash, single quote and double quote, and a NUL byte
// written as a backslash followed by "0". The escaped form holds no NUL.
#pragma once

#include <cstddef>

// The length bytes of data in escaped form followed by a NUL, in a buffer
// from malloc that the caller releases with free. When releaseInput is set,
// data (which must come from malloc) is released on success. Null, with data
// untouched, when the available physical memory is below 2 * length or no
// buffer can be had. Any thread (the upload thread calls it).
char* EscapeSqlText(const char* data, size_t length, bool releaseInput);

// Writes the escaped form of length bytes of data to out, which holds at
// least 2 * length bytes, without a NUL; the number of bytes written. Any
// thread.
size_t EscapeSqlTextInto(const char* data, size_t length, char* out);

// The bytes of an escaped text with the escapes undone, in a buffer from
// malloc (no terminating NUL of its own) that the caller releases with free;
// *size is the number of escaped bytes on entry and of decoded bytes on
// return. A backslash before any other byte, or in the last byte, is kept as
// it stands. Null, with *size unchanged, when the available physical memory
// is below *size or no buffer can be had.
char* UnescapeSqlText(const char* data, size_t* size);
