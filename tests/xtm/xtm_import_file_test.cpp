// The file an import reads: its bytes whole, the size limit, and the check
// that they hold a topic map in any of the encodings the reader takes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "xtm/xtm_import_file.h"

namespace {

// The text in UTF-16 of that byte order, ASCII only, with or without a
// byte-order mark.
std::string Utf16(std::string_view ascii, bool bigEndian, bool mark)
{
    // Each ASCII byte is paired with a zero byte, so "<" becomes "<\0" little-endian and "\0<"
    // big-endian; the mark, when asked for, is written once before the first character as FF FE
    // (little) or FE FF (big).
    std::string out;
    if (mark)
        out += bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) {
        // In big-endian order the zero high byte goes before the character, and in little-endian
        // order it goes after it.
        if (bigEndian)
            out += '\0';
        out += c;
        if (!bigEndian)
            out += '\0';
    }
    return out;
}

// The table runs each byte string through HoldsXtmTopicMap. It expects a topicMap tag to be found
// in UTF-8, under a namespace prefix, after a NUL and in both UTF-16 orders. Plain text naming
// topicMap, a bare colon prefix, an empty string and UTF-16 with no such tag must all be rejected.
TEST(XtmImportFileTest, ATopicMapIsFoundInEveryEncodingTheReaderTakes)
{
    using namespace std::string_literals;
    const std::string map = "<?xml version=\"1.0\"?>\n<topicMap xmlns=\"x\"></topicMap>";
    // The s suffix on the NUL case keeps the embedded NUL in the std::string; a plain literal
    // would stop at it. The field what names the failing case in the output.
    const struct {
        const char* what;
        std::string bytes;
        bool holds;
    } cases[] = {
        {"UTF-8", map, true},
        {"under a prefix", "<xtm:topicMap xmlns:xtm=\"x\"/>", true},
        {"at the very start", "<topicMap/>", true},
        {"only in a comment (a plain search)", "<!-- <topicMap> --><html/>", true},
        {"after a NUL byte", "junk\0<topicMap/>"s, true},
        {"UTF-16LE with its mark", Utf16(map, false, true), true},
        {"UTF-16BE with its mark", Utf16(map, true, true), true},
        {"UTF-16LE without a mark", Utf16("<topicMap/>", false, false), true},
        {"UTF-16BE under a prefix", Utf16("<x:topicMap/>", true, true), true},
        {"no topic map", "<?xml version=\"1.0\"?><html><body/></html>", false},
        {"the name without its tag", "a topicMap is described here", false},
        {"a bare colon before the name", "<:topicMap/>", false},
        {"empty", "", false},
        {"UTF-16 of a text without one", Utf16("<html/>", false, true), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HoldsXtmTopicMap(c.bytes), c.holds) << c.what;
}

TEST(XtmImportFileTest, TheFileIsReadWholeUpToTheLimit)
{
    // The folder name carries the process id, so two test processes running at once write to
    // different folders.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("xtm_import_file_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // The ofstream is a temporary, so it is closed and flushed at the end of the statement, before
    // the path is returned and read. Binary mode keeps the bytes unchanged.
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return (folder / name).string();
    };
    // The length is given explicitly because the literal holds NULs; building the string from the
    // pointer alone would stop at the first one.
    const std::string withNuls("<\0t\0\0\0x\0", 8);
    const std::string full = write("full.xtm", withNuls);
    const std::string empty = write("empty.xtm", "");

    // Both outputs start with stale values, so the test can show that the call replaces the bytes
    // rather than appending and that it always sets the size.
    std::string bytes = "an earlier file";
    int64_t size = -1;
    // A limit equal to the file size is accepted: 8 bytes against a limit of 8.
    EXPECT_EQ(ReadXtmImportFile(full, 8, &bytes, &size), XtmFileRead::Read);
    EXPECT_EQ(bytes, withNuls) << "every byte, NULs included";
    EXPECT_EQ(size, 8);

    // With a limit of 7 the 8-byte file is refused, yet the size is still reported and the buffer
    // is emptied.
    EXPECT_EQ(ReadXtmImportFile(full, 7, &bytes, &size), XtmFileRead::TooLarge);
    EXPECT_EQ(size, 8);
    EXPECT_TRUE(bytes.empty()) << "the earlier file is released";

    EXPECT_EQ(ReadXtmImportFile(empty, 8, &bytes, &size), XtmFileRead::Empty);
    EXPECT_EQ(ReadXtmImportFile((folder / "missing.xtm").string(), 8, &bytes, &size),
              XtmFileRead::CannotOpen);
    // A directory is reported as CannotOpen, the same as a missing path, and not as Empty.
    EXPECT_EQ(ReadXtmImportFile(folder.string(), 8, &bytes, &size), XtmFileRead::CannotOpen)
        << "a folder";
    // The largest possible limit must not overflow the size comparison; the whole file is still
    // read.
    EXPECT_EQ(ReadXtmImportFile(full, INT64_MAX, &bytes, &size), XtmFileRead::Read);
    EXPECT_EQ(bytes.size(), 8u);
    std::filesystem::remove_all(folder);
}

}  // namespace
