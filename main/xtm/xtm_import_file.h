// Reading the file an XTM import works on: the bytes whole, with their
// length (UTF-16 files hold NULs), and the check that they hold a topic map
// at all. Plain code without a window; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class XtmFileRead {
    Read,
    CannotOpen,   // missing, unreadable, or its size cannot be had
    Empty,
    TooLarge,     // over the limit given
    OutOfMemory,  // the buffer could not be had
};

// Reads the whole file into *bytes (emptied first, so that an earlier file
// is released before a large one is read) and gives its size in *size
// whenever it could be had. A file over limit bytes is not read.
XtmFileRead ReadXtmImportFile(const std::string& path, int64_t limit, std::string* bytes,
                              int64_t* size);

// Whether the text holds a topicMap start tag ("<topicMap" or under a
// prefix, "<xtm:topicMap"), in 8-bit text or in UTF-16 of either byte
// order. A plain text search: a tag inside a comment counts too.
bool HoldsXtmTopicMap(std::string_view bytes);
