/*
 * Tests the file-type associations: parallel lists of extensions and programs, how they are
 * sorted, validated, saved and appended to the profile's store. Also tests the helpers that name
 * web addresses, build document paths and write document files. The fixture sends the config
 * folders into a temporary folder and resets the globals. It also makes a runnable program and a
 * plain file to validate against. Stored opens a fresh store, so the checks see what was actually
 * written, not what a cached store holds.
 */
#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/fileconf.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "documents/document_opening.h"
#include "documents/file_types.h"
#include "shell/globals.h"
#include "shell/platform/config_store.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Texts = std::vector<wxString>;

// Reads the file in binary mode, so the bytes compare exactly.
std::string ReadWhole(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class FileTypesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Overridden before g_Config is reset, so any store opened afterwards lives in the
        // temporary folder.
        OverrideConfigFolders(Folder("user"), Folder("machine"));
        g_ProfileName = "Test";
        g_Config.reset();
        g_MimeTypes.clear();
        g_MimeApplications.clear();
        fs::create_directories(m_temp.path() / "user");
        fs::create_directories(m_temp.path() / "machine");
        // A program that may be run, and a file that may not.
        m_program = Folder("my programs/vi'ew");
        std::ofstream(m_program.utf8_string()) << "#!/bin/sh\n";
        chmod(m_program.utf8_string().c_str(), 0700);
        m_plainFile = Folder("notes.txt");
        std::ofstream(m_plainFile.utf8_string()) << "text\n";
    }

    void TearDown() override
    {
        g_Config.reset();
        // Empty folders clear the override. The mime lists are left as they are; the next SetUp
        // clears them.
        OverrideConfigFolders("", "");
    }

    // Creates only the parent folders, never the named entry itself, so Folder("no such program")
    // stays absent.
    wxString Folder(const std::string& name)
    {
        const fs::path path = m_temp.path() / name;
        fs::create_directories(path.parent_path());
        return wxString::FromUTF8(path.string());
    }

    // The keys as a fresh store of the profile reads them.
    wxString Stored(const wxString& key)
    {
        // A new store for every read, so a value appears only if it reached the store.
        std::unique_ptr<wxConfigBase> config = OpenConfigStore(g_ProfileName);
        return config->Read(key, "(absent)");
    }

    testsupport::TempDir m_temp;
    wxString m_program;
    wxString m_plainFile;
};

TEST_F(FileTypesTest, SortingOrdersByExactExtensionKeepingEachProgram)
{
    // Sorted in case-sensitive order: "DOC" comes before "a", and each program moves with its
    // extension.
    g_MimeTypes = {"txt", "doc", "DOC", "b", "a"};
    g_MimeApplications = {"/t", "/d", "/D", "/b", "/a"};
    SortMimeAssociations();
    EXPECT_EQ(g_MimeTypes, (Texts{"DOC", "a", "b", "doc", "txt"}));
    EXPECT_EQ(g_MimeApplications, (Texts{"/D", "/a", "/b", "/d", "/t"}));
}

TEST_F(FileTypesTest, ValidationNamesTheFaultOfEachRow)
{
    struct Case {
        std::vector<MimeRow> rows;
        Texts messages;
    };
    // Gives one message per row, in row order. Both copies of a repeated extension are marked,
    // while "doc" and "DOC" count as different. A missing path, a file without run rights and a
    // folder are all reported as not existing, and no rows give no messages.
    const wxString fine = MimeRowFine;
    const wxString missing = Folder("no such program");
    const std::vector<Case> cases = {
        {{{"doc", m_program}, {"DOC", m_program}}, {fine, fine}},
        {{{"doc", m_program}, {"txt", m_program}, {"doc", m_program}},
         {"This value is not unique", fine, "This value is not unique"}},
        {{{"", m_program}}, {"This file type is empty"}},
        {{{"pdf", ""}}, {"This application is empty"}},
        {{{"pdf", missing}}, {"This application doesn't exist"}},
        {{{"pdf", m_plainFile}}, {"This application doesn't exist"}},
        {{{"pdf", Folder("my programs")}}, {"This application doesn't exist"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        const Texts messages = ValidateMimeRows(c.rows);
        EXPECT_EQ(messages, c.messages) << "first row " << (c.rows.empty() ? "" : c.rows[0].extension);
    }
}

TEST_F(FileTypesTest, SavingStoresTheRowsInTheirOrderAndSortsTheLists)
{
    g_MimeTypes = {"a", "b", "c"};
    g_MimeApplications = {"/a", "/b", "/c"};
    // The store keeps the rows in the given order (txt first). The globals are replaced, not
    // merged, and then sorted.
    SaveFileTypes({{"txt", "/usr/bin/gedit"}, {"doc", "/usr/bin/lowriter"}});

    EXPECT_EQ(g_MimeTypes, (Texts{"doc", "txt"}));
    EXPECT_EQ(g_MimeApplications, (Texts{"/usr/bin/lowriter", "/usr/bin/gedit"}));
    EXPECT_EQ(Stored("NB_MIMETYPES"), "2");
    EXPECT_EQ(Stored("MIMETYPE0"), "txt");
    EXPECT_EQ(Stored("MIMEAPPLICATION0"), "/usr/bin/gedit");
    EXPECT_EQ(Stored("MIMETYPE1"), "doc");
    EXPECT_EQ(Stored("MIMEAPPLICATION1"), "/usr/bin/lowriter");
}

TEST_F(FileTypesTest, SavingGoesThroughTheOpenStoreWhenThereIsOne)
{
    // With a store already open, saving must write through it; the later write and flush to that
    // store must keep "png".
    g_Config = OpenConfigStore(g_ProfileName);
    SaveFileTypes({{"png", "/usr/bin/eog"}});
    // Flushing the open store later must not bring back older file types.
    g_Config->Write("OTHER", "1");
    g_Config->Flush();
    g_Config.reset();
    EXPECT_EQ(Stored("NB_MIMETYPES"), "1");
    EXPECT_EQ(Stored("MIMETYPE0"), "png");
}

TEST_F(FileTypesTest, AnAppendedPairComesLastAfterTheSortedOnes)
{
    g_MimeTypes = {"txt", "doc"};
    g_MimeApplications = {"/t", "/d"};
    // The existing pairs are sorted first and the new pair goes last. The store then holds all
    // three, with the count updated to 3.
    AppendMimeAssociation("abc", "/x");
    EXPECT_EQ(g_MimeTypes, (Texts{"doc", "txt", "abc"}));
    EXPECT_EQ(Stored("NB_MIMETYPES"), "3");
    EXPECT_EQ(Stored("MIMETYPE2"), "abc");
    EXPECT_EQ(Stored("MIMEAPPLICATION2"), "/x");
    EXPECT_EQ(Stored("MIMETYPE0"), "doc");
}

TEST(DocumentNamesTest, WebAddressesAreKnownByTheirExactPrefix)
{
    // Only these lowercase prefixes with "://" count, and only at the very start of the name.
    const std::vector<std::pair<wxString, bool>> cases = {
        {"http://a.org/x.txt", true}, {"https://a.org", true}, {"ftp://host/f", true},
        {"sftp://host/f", true},      {"HTTP://a.org", false}, {"Https://a.org", false},
        {"http", false},              {"mailto:a@b", false},   {"notes http:.txt", false},
    };
    for (const auto& [name, web] : cases)
        EXPECT_EQ(IsWebAddress(name), web) << name;
}

TEST(DocumentNamesTest, OnlyAPlainNameBecomesAFileInTheFolder)
{
    // Only one plain name with no NUL gives a path, joined onto the folder as given. Empty, ".",
    // "..", any slash or an embedded NUL gives "", while "..x" is a plain name.
    const std::vector<std::pair<wxString, wxString>> cases = {
        {"notes.txt", "/f/notes.txt"},
        {"it's a \"quote\" .txt", "/f/it's a \"quote\" .txt"},
        {"..x", "/f/..x"},
        {"", ""},
        {".", ""},
        {"..", ""},
        {"../x", ""},
        {"a/b", ""},
        {"/etc/passwd", ""},
        {wxString("a\0b", 3), ""},
    };
    for (const auto& [title, path] : cases)
        EXPECT_EQ(DocumentFilePath("/f/", title), path) << title;
}

// Writing where a symbolic link stands replaces the link with a regular file of mode 0600 and
// leaves the link's target as it was. A folder at the path makes the write fail.
TEST_F(FileTypesTest, WritingReplacesAPlantedLinkAndLeavesItsTargetAlone)
{
    const fs::path folder = m_temp.path() / "docs";
    fs::create_directories(folder);
    const fs::path target = m_temp.path() / "victim";
    std::ofstream(target) << "keep";
    fs::create_symlink(target, folder / "a.txt");

    ASSERT_TRUE(WriteDocumentFile(wxString::FromUTF8((folder / "a.txt").string()), "new", 3));
    EXPECT_EQ(ReadWhole(target), "keep");
    EXPECT_FALSE(fs::is_symlink(folder / "a.txt"));
    EXPECT_EQ(ReadWhole(folder / "a.txt"), "new");
    struct stat info {};
    ASSERT_EQ(stat((folder / "a.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A folder at the path is not replaced.
    fs::create_directories(folder / "sub");
    EXPECT_FALSE(WriteDocumentFile(wxString::FromUTF8((folder / "sub").string()), "x", 1));
}

}  // namespace
