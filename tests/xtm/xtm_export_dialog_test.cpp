// "XTM File Export" as a real dialog under Xvfb, driven inside its own modal
// loop, against the real plug-in.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "browse/command_ids.h"
#include "dialog_expectations.h"
#include "shell/globals.h"
#include "xtm/xtm_export_dialog.h"
#include "xtm_export_fixture.h"

namespace testsupport {
namespace {

using Names = std::vector<std::string>;

// Fixture for the export dialog: each test starts on the seasonal map with an administrator logged
// in and the main window open. It then opens the real dialog through WithDialog and drives it from
// inside the dialog's own modal loop.
class XtmExportDialogTest : public XtmExportTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, then the map is built and the user logged in, so the main
        // window opens on a repository that already holds the seasons.
        XtmExportTest::SetUp();
        // m_seasons keeps the ids the map was built with; the tests use its summer and winter
        // members as scope ids.
        m_seasons = BuildSeasonalMap();
        LogIn(true);
        // Set after LogIn, so whatever LogIn leaves in the flag is overridden and the export menu
        // command runs as an administrator's.
        g_IsAdmin = true;
        OpenMainWindow();
    }

    // Opens the dialog as the main window's command does and runs the
    // actions inside its modal loop; a dialog they leave open is cancelled.
    void WithDialog(const std::function<void(XtmExportDlg&)>& actions)
    {
        // Set only once the queued call has found the dialog running. The check after the click
        // turns a dialog that never opened into a failure instead of a silent pass.
        bool ran = false;
        // Queued before the click, because the click does not return until the dialog's modal loop
        // ends. The queued call therefore runs from inside that loop; if it runs when no modal
        // export dialog is up, it fails and does nothing.
        wxTheApp->CallAfter([&] {
            // The command keeps the running dialog in this global, and the test expects it to be
            // cleared again once the dialog is gone.
            XtmExportDlg* dialog = g_XtmExportDialog;
            if (!dialog || !dialog->IsModal()) {
                ADD_FAILURE() << "the dialog is not running";
                return;
            }
            ran = true;
            actions(*dialog);
            // The actions may have closed the dialog already, for example with Escape. Only a
            // dialog that is still modal is ended here, so that ShowModal returns and the click
            // below returns.
            if (dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
        });
        // Declared before the click so that UnexpectedDialogHook lets the export dialog through
        // instead of cancelling it; going out of scope at the end of WithDialog removes it from
        // the live list again.
        const ShownForReal dialogShown(IsA<XtmExportDlg>);
        // The menu command, as a click on "Export XTM file" sends it.
        Click(&Frame(), IdExportXtm, wxEVT_MENU);
        // By now the modal loop has ended, so the queued actions had their one chance to run.
        EXPECT_TRUE(ran);
        // The command must clear the global once its dialog has closed.
        EXPECT_EQ(g_XtmExportDialog, nullptr);
    }
    // The file chooser for saving, opened on the export folder: picks path,
    // or cancels with an empty path.
    class ExpectSaveFile : public wxExpectModalBase<wxFileDialog, ExpectSaveFile> {
    public:
        // An empty path makes ChooseFile cancel the chooser instead of picking a file.
        explicit ExpectSaveFile(const wxString& path) : m_path(path) {}

    protected:
        // Runs when the dialog opens its file chooser. It checks how the chooser was set up and
        // then answers it with the stored path.
        int OnInvoked(wxFileDialog* dialog) const override
        {
            EXPECT_TRUE(dialog->HasFlag(wxFD_SAVE));
            // The question whether to replace an existing file comes from the dialog itself as a
            // message box, which PickExistingFile expects; the chooser must not ask it a second
            // time.
            EXPECT_FALSE(dialog->HasFlag(wxFD_OVERWRITE_PROMPT));
            EXPECT_EQ(dialog->GetMessage(), "Select an XTM file to export");
            EXPECT_EQ(dialog->GetWildcard(), "*.xtm");
            return ChooseFile(dialog, m_path);
        }

    private:
        wxString m_path;
    };
    // The chooser is the only expectation here, so any other modal dialog that the click opens
    // fails the test and is cancelled by GtestModalHook.
    void PickFile(XtmExportDlg& d, const std::string& path)
    {
        wxTEST_DIALOG(Click(&d, IdXtmChooseFile), ExpectSaveFile(wxString::FromUTF8(path)));
    }
    // Picks a file that exists, and answers the question whether to write
    // over it.
    void PickExistingFile(XtmExportDlg& d, const std::string& path, int answer)
    {
        // Converted once, so the chooser's answer and the expected question quote exactly the same
        // text.
        const wxString chosen = wxString::FromUTF8(path);
        // The expectations are met in order: first the chooser picks the file, then the message
        // box that follows is answered with the given button id.
        wxTEST_DIALOG(Click(&d, IdXtmChooseFile), ExpectSaveFile(chosen),
                      ExpectMessageBox("The file " + chosen +
                                           " exists already.\nDo you want to replace it ?",
                                       "XTM File Export", answer));
    }
    // An empty path cancels the chooser, which tests that a cancelled choice clears what was
    // chosen before.
    void CancelFileChoice(XtmExportDlg& d)
    {
        wxTEST_DIALOG(Click(&d, IdXtmChooseFile), ExpectSaveFile(""));
    }
    // SetStringSelection sends no event, so the dialog has to read the combo box when the export
    // starts rather than when the selection changes.
    void ChooseScope(XtmExportDlg& d, const wxString& name)
    {
        d.m_scopeCombo->SetStringSelection(name);
    }
    // SetValue alone sends no event. The click then sends the check box event, so the dialog's
    // handler runs and enables or disables the scope combo box.
    void SetWholeDatabase(XtmExportDlg& d, bool on)
    {
        d.m_wholeDatabaseCheck->SetValue(on);
        Click(&d, IdXtmWholeDatabase, wxEVT_CHECKBOX);
    }
    // The log list's rows, top to bottom, as UTF-8; a failed export leaves a single row and a
    // successful one five.
    Names LogLines(XtmExportDlg& d)
    {
        Names lines;
        for (long row = 0; row < d.m_logList->GetItemCount(); ++row)
            lines.push_back(d.m_logList->GetItemText(row).utf8_string());
        return lines;
    }

    SeasonalMap m_seasons{};
};

// The main window filters on Summer, yet the dialog opens on "Any scope" and does not take over
// the window's filter.
TEST_F(XtmExportDialogTest, OpensOnAnyScopeWithStartDisabledAndHoldsEscape)
{
    Frame().m_scopeFilterId = m_seasons.summer;
    Frame().m_scopeFilterName = "Summer";
    WithDialog([&](XtmExportDlg& d) {
        EXPECT_EQ(d.GetTitle(), "XTM File Export");
        EXPECT_EQ(d.FindWindow(IdXtmChooseFile)->GetLabel(), "Choose file..");
        EXPECT_EQ(d.m_fileLabel->GetLabel(), "--");
        EXPECT_EQ(d.m_wholeDatabaseCheck->GetLabel(), "Export whole database");
        EXPECT_FALSE(d.m_wholeDatabaseCheck->IsChecked());
        // Entry 0 is "Any scope", followed by every cached scope name in cache order, so the list
        // is one longer than the cache.
        ASSERT_EQ(d.m_scopeCombo->GetCount(), 1 + g_ScopeNames.size());
        EXPECT_EQ(d.m_scopeCombo->GetSelection(), 0);
        EXPECT_EQ(d.m_scopeCombo->GetValue(), "Any scope");
        // The offset of one skips the "Any scope" entry at index 0.
        for (size_t i = 0; i < g_ScopeNames.size(); ++i)
            EXPECT_EQ(d.m_scopeCombo->GetString(static_cast<unsigned>(i + 1)).utf8_string(),
                      g_ScopeNames[i]);
        EXPECT_NE(d.m_scopeCombo->FindString("Summer"), wxNOT_FOUND);
        EXPECT_TRUE(d.m_scopeCombo->IsEnabled());
        // The log list has exactly one column, and its header is read back through a text mask.
        EXPECT_EQ(d.m_logList->GetColumnCount(), 1);
        wxListItem column;
        column.SetMask(wxLIST_MASK_TEXT);
        d.m_logList->GetColumn(0, column);
        EXPECT_EQ(column.GetText(), "Export log");
        EXPECT_EQ(d.m_startButton->GetLabel(), "Start export");
        // Start stays disabled until a file has been chosen.
        EXPECT_FALSE(d.m_startButton->IsEnabled());
        EXPECT_EQ(d.m_cancelButton->GetLabel(), "Cancel");
        // The id wxID_CANCEL makes this button the one that the dialog's standard Escape handling
        // presses.
        EXPECT_EQ(d.m_cancelButton->GetId(), wxID_CANCEL);
        EXPECT_TRUE(SaveScreenshot(&d, "xtm_export_dialog"));

        // One Escape cancels.
        PressKey(&d, WXK_ESCAPE);
        // Escape ends the modal loop at once, so WithDialog's own EndModal is skipped.
        EXPECT_FALSE(d.IsModal());
        EXPECT_EQ(d.GetReturnCode(), wxID_CANCEL);
    });
}

// The label shows the file's name only, as it was typed, while the tooltip holds the full path; a
// cancelled choice clears the path but leaves the label.
TEST_F(XtmExportDialogTest, ChoosingAFileEnablesStartAndACancelledChoiceDisablesIt)
{
    WithDialog([&](XtmExportDlg& d) {
        // Typed into the chooser, in a folder other than the one it shows;
        // the name is shown as it is, "&" and "_" included.
        const std::string shown = "my & map && co_R&D_.xtm";
        // PathInHome puts the file in the test's home folder, which differs from the export folder
        // the chooser opens on.
        const std::string path = PathInHome(shown);
        PickFile(d, path);
        EXPECT_EQ(d.m_filePath, wxString::FromUTF8(path));
        EXPECT_TRUE(d.m_startButton->IsEnabled());
        // GetLabelText strips mnemonics, so equality means the dialog set the label with every "&"
        // doubled and no character was taken as a mnemonic.
        EXPECT_EQ(d.m_fileLabel->GetLabelText(), wxString::FromUTF8(shown));
        EXPECT_EQ(ShownText(d.m_fileLabel), shown);
        ASSERT_NE(d.m_fileLabel->GetToolTip(), nullptr);
        // The tooltip carries the whole path while the label carries only the name.
        EXPECT_EQ(d.m_fileLabel->GetToolTip()->GetTip(), wxString::FromUTF8(path));

        // A cancelled chooser clears the chosen path and disables Start again.
        CancelFileChoice(d);
        EXPECT_TRUE(d.m_filePath.empty());
        EXPECT_FALSE(d.m_startButton->IsEnabled());
        EXPECT_EQ(ShownText(d.m_fileLabel), shown) << "the old name stays";

        // A name without an extension or special characters is shown unchanged.
        PickFile(d, PathInHome("bare"));
        EXPECT_EQ(ShownText(d.m_fileLabel), "bare");
        EXPECT_TRUE(d.m_startButton->IsEnabled());
    });
    // The export folder is remembered from the last file chosen, here the home folder, so the
    // chooser opens there the next time.
    EXPECT_EQ(g_XtmExportFolder, wxString::FromUTF8(Home())) << "the chooser opens there next";
}

TEST_F(XtmExportDialogTest, AnExistingFileIsWrittenOverOnlyAfterYes)
{
    // Its name shown whole before and after the export, "_" included.
    const std::string name = "small map_1 & co.xtm";
    const std::string path = PathInHome(name);
    // The file's old contents, compared afterwards, show whether the export wrote over it.
    std::ofstream(path) << "earlier work";
    WithDialog([&](XtmExportDlg& d) {
        // Answering No drops the choice completely: the path is empty, Start is disabled, the
        // label is back to "--" and the file is untouched.
        PickExistingFile(d, path, wxID_NO);
        EXPECT_TRUE(d.m_filePath.empty());
        EXPECT_FALSE(d.m_startButton->IsEnabled());
        EXPECT_EQ(ShownText(d.m_fileLabel), "--");
        EXPECT_EQ(ReadFile(path), "earlier work");

        // Answering Yes keeps the choice, so the export that follows replaces the file.
        PickExistingFile(d, path, wxID_YES);
        ASSERT_TRUE(d.m_startButton->IsEnabled());
        EXPECT_EQ(ShownText(d.m_fileLabel), name);
        Click(&d, IdXtmStartExport);
        // An empty result means that xmllint found the written file valid against the DTD.
        EXPECT_EQ(DtdErrors(path), "");
        EXPECT_EQ(ShownText(d.m_fileLabel), name) << "after the export";
        EXPECT_TRUE(SaveScreenshot(&d, "xtm_export_dialog_after_export"));
    });
}

// An export limited to a scope logs its counts in five lines. Checking "whole database" disables
// the scope combo box and overrides its selection.
TEST_F(XtmExportDialogTest, AnExportLogsItsCountsAndTheCheckBoxWinsOverTheCombo)
{
    WithDialog([&](XtmExportDlg& d) {
        // Only what Summer carries: Hub, Warm, their role and type.
        ChooseScope(d, "Summer");
        PickFile(d, PathInHome("summer.xtm"));
        ASSERT_TRUE(d.m_startButton->IsEnabled());
        Click(&d, IdXtmStartExport);
        // The first line carries its own line feed, and each count line is indented by four
        // spaces.
        EXPECT_EQ(LogLines(d), (Names{"XTM Export successfully completed\n", "    4 topics,",
                                      "    1 associations,", "    0 documents,",
                                      "    0 properties."}));
        // After an export Start is disabled again and Cancel is relabelled Close.
        EXPECT_FALSE(d.m_startButton->IsEnabled());
        EXPECT_EQ(d.m_cancelButton->GetLabel(), "Close");
        EXPECT_EQ(DtdErrors(PathInHome("summer.xtm")), "");

        SetWholeDatabase(d, true);
        // The check box wins: while it is on, the scope in the combo box cannot be changed.
        EXPECT_FALSE(d.m_scopeCombo->IsEnabled());
        PickFile(d, PathInHome("whole.xtm"));
        Click(&d, IdXtmStartExport);
        const Names lines = LogLines(d);
        // The log is cleared before each export, so only the second export's five lines remain.
        ASSERT_EQ(lines.size(), 5u) << "the log shows only the last export";
        // With the whole database exported, the association count equals every row of the
        // association table.
        EXPECT_EQ(lines[2], "    " + std::to_string(Count("SELECT COUNT(*) FROM association")) +
                                " associations,");
        EXPECT_EQ(DtdErrors(PathInHome("whole.xtm")), "");
        SetWholeDatabase(d, false);
        EXPECT_TRUE(d.m_scopeCombo->IsEnabled());
        // Unchecking re-enables the combo box with the earlier selection still in it.
        EXPECT_EQ(d.m_scopeCombo->GetValue(), "Summer");
    });
}

// The button a click starts the export with is disabled when it ends,
// and held the keyboard: one Escape still closes the dialog.
TEST_F(XtmExportDialogTest, AfterAnExportStartedByAClickOneEscapeClosesTheDialog)
{
    // A real pointer click leaves the focus on the Start button, unlike the posted command events
    // used elsewhere; once the export disables that button, Escape must still reach the dialog.
    WithDialog([&](XtmExportDlg& d) {
        PickFile(d, PathInHome("clicked.xtm"));
        TakeKeyboard(&d);
        // Moves the real pointer to the middle of the Start button in screen coordinates.
        wxUIActionSimulator pointer;
        pointer.MouseMove(d.m_startButton->GetScreenRect().GetPosition() +
                          d.m_startButton->GetSize() / 2);
        pointer.MouseClick();
        // The click travels through the display server, so the test waits until the export has
        // written its first log row.
        ASSERT_TRUE(WaitFor([&] { return d.m_logList->GetItemCount() > 0; }))
            << "the click started no export";
        EXPECT_EQ(LogLines(d).front(), "XTM Export successfully completed\n");
        ASSERT_FALSE(d.m_startButton->IsEnabled());
        // A real key press goes to whichever window holds the focus, here the button that is now
        // disabled.
        PressKeyForReal(WXK_ESCAPE);
        EXPECT_TRUE(WaitFor([&] { return !d.IsModal(); }, 2000)) << "Escape left it open";
        EXPECT_EQ(d.GetReturnCode(), wxID_CANCEL);
    });
}

// When two cached scopes share a name, the export uses the one that comes last in the cache.
TEST_F(XtmExportDialogTest, OfTwoScopesOfOneNameTheLastInTheCacheIsExported)
{
    // The names and ids caches are parallel vectors, so two "Twin" entries are appended for the
    // summer and winter ids.
    g_ScopeNames.insert(g_ScopeNames.end(), {"Twin", "Twin"});
    g_ScopeIds.insert(g_ScopeIds.end(), {m_seasons.summer, m_seasons.winter});
    WithDialog([&](XtmExportDlg& d) {
        // SetStringSelection selects the first "Twin" in the combo box, yet the export is expected
        // to use the winter id.
        ChooseScope(d, "Twin");
        PickFile(d, PathInHome("twin.xtm"));
        Click(&d, IdXtmStartExport);
        const std::string text = ReadFile(PathInHome("twin.xtm"));
        // "Cold" is expected in the file and "Warm" is not, which tells the second "Twin" entry
        // from the first.
        EXPECT_NE(text.find("<baseNameString>Cold</baseNameString>"), std::string::npos);
        EXPECT_EQ(text.find("<baseNameString>Warm</baseNameString>"), std::string::npos);
    });
}

TEST_F(XtmExportDialogTest, AFailedExportShowsWhyAndNoCounts)
{
    WithDialog([&](XtmExportDlg& d) {
        // A folder that went away after the choice.
        std::filesystem::create_directory(PathInHome("gone"));
        PickFile(d, PathInHome("gone/map.xtm"));
        std::filesystem::remove(PathInHome("gone"));
        ASSERT_TRUE(d.m_startButton->IsEnabled());
        Click(&d, IdXtmStartExport);
        const Names lines = LogLines(d);
        // A failed export logs one line with the reason and no counts.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].starts_with("XTM Export failed: cannot create ")) << lines[0];
        // Cancel is relabelled Close even when the export failed.
        EXPECT_EQ(d.m_cancelButton->GetLabel(), "Close");
    });
}

}  // namespace
}  // namespace testsupport
