/*
 * Drives the file-types window (MimeEdit) through its modal loop against a temporary config
 * folder, and checks what OK, refused rows, the three ways of cancelling, row deletion and the
 * program chooser leave in g_MimeTypes, g_MimeApplications and the profile's stored keys. SetUp
 * points the user and machine config folders into the temp directory, drops g_Config so the next
 * read opens the store there, and seeds one "pdf" row whose program is an executable script it
 * writes. Each test opens its window through Run, which checks that the window registers itself in
 * g_MimeEditWindow and clears it on deletion. Stored reads back through a fresh config store, so a
 * test sees what was really written.
 */
#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/stattext.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "dialog_expectations.h"
#include "dialog_testing.h"
#include "documents/document_opening.h"
#include "documents/mime_edit.h"
#include "shell/globals.h"
#include "shell/platform/config_store.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Texts = std::vector<wxString>;

class MimeEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the user folder is created; the machine folder is passed but never made, so nothing
        // is read from it.
        fs::create_directories(m_temp.path() / "user");
        OverrideConfigFolders(wxString::FromUTF8((m_temp.path() / "user").string()),
                              wxString::FromUTF8((m_temp.path() / "machine").string()));
        g_ProfileName = "Test";
        // Dropping the cached config makes the next access open the store in the overridden
        // folders under the "Test" profile, not one left by an earlier test.
        g_Config.reset();
        m_program = wxString::FromUTF8((m_temp.path() / "viewer").string());
        // The program has to exist: the refusal test shows that the same path with ".missing"
        // appended is turned down with "This application doesn't exist".
        std::ofstream(m_program.utf8_string()) << "#!/bin/sh\n";
        // 0700 makes the script executable by its owner, so it passes as a real program.
        chmod(m_program.utf8_string().c_str(), 0700);
        // Every window starts from this one row unless a test replaces both lists, which stay
        // parallel by index.
        g_MimeTypes = {"pdf"};
        g_MimeApplications = {m_program};
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse: the cached config first, then the folder override.
        g_Config.reset();
        OverrideConfigFolders("", "");
    }

    wxString Stored(const wxString& key)
    {
        // "(absent)" is the default Read gives back for a missing key; tests compare against it to
        // prove that nothing was saved.
        return OpenConfigStore(g_ProfileName)->Read(key, "(absent)");
    }

    // Runs a fresh window with the actions inside its modal loop; its result.
    int Run(const std::function<void(MimeEdit&)>& actions)
    {
        // Constructing the window is what sets g_MimeEditWindow, and deleting it is what clears
        // it.
        auto* window = new MimeEdit(nullptr);
        EXPECT_EQ(g_MimeEditWindow, window);
        // The refusal test shows that StillOpen comes back when the actions leave the loop
        // running.
        const int result = RunModal<MimeEdit>(window, actions);
        delete window;
        EXPECT_EQ(g_MimeEditWindow, nullptr);
        return result;
    }

    static void AddRow(MimeEdit& window, const wxString& extension, const wxString& program)
    {
        // The add command appends a row at the bottom, so the new row is the last one, e.g. row 1
        // after the seeded "pdf".
        Click(window.Grid(), IdAddFileType, wxEVT_MENU);
        const int row = window.Grid()->GetNumberRows() - 1;
        window.Grid()->SetCellValue(row, 0, extension);
        window.Grid()->SetCellValue(row, 1, program);
    }

    testsupport::TempDir m_temp;
    wxString m_program;
};

TEST_F(MimeEditTest, OkStoresTheRowsInGridOrderAndSortsTheLists)
{
    const int result = Run([&](MimeEdit& window) {
        ASSERT_EQ(window.Grid()->GetNumberRows(), 1);
        EXPECT_EQ(window.Grid()->GetCellValue(0, 0), "pdf");
        window.Grid()->SelectRow(0);
        // Deleting the selected seeded row leaves only the three rows added below.
        Click(window.Grid(), IdDeleteFileType, wxEVT_MENU);
        AddRow(window, "txt", m_program);
        AddRow(window, "doc", m_program);
        AddRow(window, "DOC", m_program);
        Click(&window, IdMimeOk);
    });
    EXPECT_EQ(result, wxID_OK);
    // The global list is sorted by plain string order, where capitals come first: "DOC" < "doc" <
    // "txt". "doc" and "DOC" both pass, so uniqueness is case-sensitive.
    EXPECT_EQ(g_MimeTypes, (Texts{"DOC", "doc", "txt"}));
    EXPECT_EQ(Stored("NB_MIMETYPES"), "3");
    // Stored keys keep grid order rather than sorted order: MIMETYPE0 is "txt" and MIMETYPE1 is
    // "doc".
    EXPECT_EQ(Stored("MIMETYPE0"), "txt");
    EXPECT_EQ(Stored("MIMETYPE1"), "doc");
    EXPECT_EQ(Stored("MIMEAPPLICATION1"), m_program);
}

TEST_F(MimeEditTest, RefusedRowsTurnRedWithTheirMessagesAndNothingIsKept)
{
    const int result = Run([&](MimeEdit& window) {
        AddRow(window, "doc", m_program);
        AddRow(window, "doc", m_program);
        AddRow(window, "", m_program);
        AddRow(window, "odt", m_program + ".missing");
        // The rows are 0 "pdf", 1 and 2 "doc", 3 empty, and 4 a missing program. The message line
        // follows the cursor row, here row 3.
        window.Grid()->SetGridCursor(3, 0);
        Click(&window, IdMimeOk);
        ASSERT_TRUE(window.IsModal());
        // A passing row's message is a single space.
        EXPECT_EQ(window.RowMessages(), (Texts{" ", "This value is not unique", "This value is not unique",
                                               "This file type is empty", "This application doesn't exist"}));
        EXPECT_EQ(window.MessageLine()->GetLabel(), "This file type is empty");
        const wxColour normal = window.Grid()->NormalCellColour();
        EXPECT_NE(normal, *wxRED);
        // Row 0 passed, so it keeps the normal colour, while both cells of every refused row turn
        // red.
        EXPECT_EQ(window.Grid()->GetCellBackgroundColour(0, 1), normal);
        for (int row = 1; row < 5; ++row)
            for (int col = 0; col < 2; ++col)
                EXPECT_EQ(window.Grid()->GetCellBackgroundColour(row, col), *wxRED) << row << "," << col;
        // Clearing the selection keeps its highlight from covering the red cells in the
        // screenshot.
        window.Grid()->ClearSelection();
        window.Grid()->ForceRefresh();
        wxYield();
        EXPECT_TRUE(SaveScreenshot(&window, "file_types_refused_rows"));

        // Mended rows go back to the normal colour.
        window.Grid()->SetCellValue(3, 0, "rtf");
        // Row 3 now passes, but rows 1 and 2 are still duplicates, so the cursor on row 1 shows
        // "not unique".
        window.Grid()->SetGridCursor(1, 0);
        Click(&window, IdMimeOk);
        EXPECT_EQ(window.Grid()->GetCellBackgroundColour(3, 0), normal);
        EXPECT_EQ(window.Grid()->GetCellBackgroundColour(1, 0), *wxRED);
        EXPECT_EQ(window.MessageLine()->GetLabel(), "This value is not unique");
    });
    // A refusal keeps the window open, and neither the globals nor the store change.
    EXPECT_EQ(result, StillOpen);
    EXPECT_EQ(g_MimeTypes, (Texts{"pdf"}));
    EXPECT_EQ(Stored("NB_MIMETYPES"), "(absent)");
}

TEST_F(MimeEditTest, CancelEscapeAndTheCloseBoxKeepNothing)
{
    const std::vector<std::pair<const char*, std::function<void(MimeEdit&)>>> ways = {
        {"Cancel", [](MimeEdit& window) { Click(&window, IdMimeCancel); }},
        {"Escape", [](MimeEdit& window) { PressKey(&window, WXK_ESCAPE); }},
        {"close box", [](MimeEdit& window) { window.Close(); }},
    };
    for (const auto& [way, close] : ways) {
        // Each way gets a fresh window that has both added a row and edited the seeded one before
        // closing.
        const int result = Run([&](MimeEdit& window) {
            AddRow(window, "txt", m_program);
            window.Grid()->SetCellValue(0, 0, "changed");
            close(window);
        });
        EXPECT_EQ(result, wxID_CANCEL) << way;
        EXPECT_EQ(g_MimeTypes, (Texts{"pdf"})) << way;
        EXPECT_EQ(Stored("NB_MIMETYPES"), "(absent)") << way;
    }
}

TEST_F(MimeEditTest, ADeletedRowTakesItsMessageAlong)
{
    g_MimeTypes = {"a", "b", "c"};
    // Row "b" has an empty program and row "c" has a missing one; OK refuses the grid, so every
    // row gets a message.
    g_MimeApplications = {m_program, "", m_program + ".missing"};
    Run([&](MimeEdit& window) {
        Click(&window, IdMimeOk);
        window.Grid()->SelectRow(1);
        Click(window.Grid(), IdDeleteFileType, wxEVT_MENU);
        // Row "b" and its message are gone, and the former row "c" moves up to index 1 with its
        // own message.
        EXPECT_EQ(window.RowMessages(), (Texts{" ", "This application doesn't exist"}));
        window.Grid()->SetGridCursor(0, 0);
        // Moving the cursor off and back onto row 1 makes the message line show that row's message
        // again.
        window.Grid()->SetGridCursor(1, 1);
        EXPECT_EQ(window.MessageLine()->GetLabel(), "This application doesn't exist");
    });
}

// The program chooser: every file shown, in the programs' folder; picks
// path, or cancels with an empty one.
class ExpectProgram : public wxExpectModalBase<wxFileDialog, ExpectProgram> {
public:
    explicit ExpectProgram(const wxString& path) : m_path(path) {}

protected:
    int OnInvoked(wxFileDialog* dialog) const override
    {
        EXPECT_EQ(dialog->GetMessage(), "Open with");
        EXPECT_EQ(dialog->GetWildcard(), "*");
        EXPECT_EQ(dialog->GetDirectory(), g_ProgramFilesFolder);
        // An empty path makes the chooser cancel, as the class comment describes.
        return ChooseFile(dialog, m_path);
    }

private:
    wxString m_path;
};

TEST_F(MimeEditTest, ProgramsAreChosenAmongEveryFile)
{
    g_ProgramFilesFolder = wxString::FromUTF8(m_temp.path().string());
    Run([&](MimeEdit& window) {
        // The new row is row 1, and its program cell starts empty.
        AddRow(window, "txt", "");
        wxTEST_DIALOG(Click(window.Grid(), IdBrowseApplications, wxEVT_MENU), ExpectProgram(m_program));
        EXPECT_EQ(window.Grid()->GetCellValue(1, 1), m_program);
        // A cancelled chooser leaves the cell as it was, rather than emptying it.
        wxTEST_DIALOG(Click(window.Grid(), IdBrowseApplications, wxEVT_MENU), ExpectProgram(""));
        EXPECT_EQ(window.Grid()->GetCellValue(1, 1), m_program);
    });

    wxString chosen;
    // The document launcher's own chooser opens with the same title, wildcard and folder.
    wxTEST_DIALOG(chosen = SystemDocumentLauncher().chooseProgram(nullptr), ExpectProgram(m_program));
    EXPECT_EQ(chosen, m_program);
}

TEST_F(MimeEditTest, TheMenuCommandOpensOneWindowAndAnotherAfterItClosed)
{
    for (int round = 0; round < 2; ++round) {
        MimeEdit* seen = nullptr;
        // CallAfter runs inside the modal loop that the call below starts, while the first window
        // is open.
        wxTheApp->CallAfter([&] {
            seen = g_MimeEditWindow;
            // The second call must not open another window, since the loop would then never reach
            // the cancel click.
            ShowFileTypesWindow(nullptr);  // only raises the open one
            Click(g_MimeEditWindow, IdMimeCancel);
        });
        const ShownForReal windowShown(IsA<MimeEdit>);
        ShowFileTypesWindow(nullptr);
        EXPECT_NE(seen, nullptr) << round;
        // The second round proves that a new window opens once the first has closed and cleared
        // the global.
        EXPECT_EQ(g_MimeEditWindow, nullptr) << round;
    }
}

}  // namespace
