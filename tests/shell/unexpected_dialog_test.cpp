// What the test support does with checks no test would see: a modal dialog
// nobody expects, and a check that fails in a death test's child.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>

#include "dialog_testing.h"

namespace {

class Wizardless : public wxDialog {
public:
    Wizardless() : wxDialog(nullptr, wxID_ANY, "Nobody waits for me") {}
};

TEST(UnexpectedDialog, FailsTheTestAtOnceNamingTheDialog)
{
    Wizardless dialog;
    int result = 0;
    EXPECT_NONFATAL_FAILURE(result = dialog.ShowModal(),
                            "unexpected modal dialog: the dialog of type");
    EXPECT_EQ(result, wxID_CANCEL) << "cancelled, not waiting for a click";
    EXPECT_NONFATAL_FAILURE(wxMessageBox("Surprise", "Caption"),
                            "the message box \"Surprise\" / \"Caption\"");
    // Shown for real when the test says so.
    EXPECT_EQ(RunModal<Wizardless>(&dialog, [](Wizardless& shown) { shown.EndModal(wxID_OK); }),
              wxID_OK);
}

TEST(UnexpectedDialog, ACheckFailedInADeathTestsChildFailsTheTest)
{
    EXPECT_EXIT(
        {
            EXPECT_EQ(1, 2) << "the child's own check";
            std::exit(0);
        },
        ::testing::ExitedWithCode(3),
        "a check failed in the child process:(.|\n)*the child's own check");
}

}  // namespace
