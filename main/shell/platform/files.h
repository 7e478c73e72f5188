// Questions about files that the program asks of the operating system, and
// the one way it replaces a file.
#pragma once

#include <sys/types.h>

#include <wx/string.h>

#include <cstdio>
#include <string>

// 1 when path names an existing regular file (links followed) that the
// current user can open for reading, else 0.
int IsReadableFile(const wxString& path);

// A file written beside the name it is to take, renamed over that name only
// once it is whole and on disk: until Commit whatever holds the name stays
// as it was, and a replacement never committed removes its own file. A kill
// before Commit leaves the earlier file and, at worst, the hidden temporary
// file beside it. A link at the name is replaced, never followed; a folder
// there is never replaced (Commit fails), nor a file the user may not write
// (Open fails). One thread per object.
class ReplacingFile {
public:
    ReplacingFile() = default;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile() { Discard(); }

    // Creates the temporary file, "." + path's name + a random suffix, in
    // path's folder with mode (less the umask); with keepExistingMode, a
    // regular file at path lends it its own permission bits instead. False,
    // with errno set, when it cannot be made or when path is a regular file
    // the user may not write.
    bool Open(const std::string& path, mode_t mode, bool keepExistingMode);
    // The temporary file's stream: null before Open and after Commit or
    // Discard. Close it only through Commit or Discard.
    std::FILE* Stream() const { return m_stream; }
    // Flushes the stream, syncs the file to disk, closes it and renames it
    // over path. False, with errno set by the step that failed, when any
    // step fails: the temporary file is then removed and path untouched.
    bool Commit();
    // Closes and removes the temporary file, if any.
    void Discard();

private:
    std::string m_path;
    std::string m_temporary;
    std::FILE* m_stream = nullptr;
};
