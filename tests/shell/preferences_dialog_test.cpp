// The preferences dialog, run modally as the program runs it, against the
// real store: what each page shows, what OK applies and what it refuses.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/config.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <chrono>
#include <thread>

#include "dialog_expectations.h"
#include "shell/background_threads.h"
#include "shell/bitmap_panel.h"
#include "shell/colors_panel.h"
#include "shell/globals.h"
#include "shell/main_window_seam.h"
#include "shell/platform/config_store.h"
#include "shell/platform/folders.h"
#include "shell/plugin_binding.h"
#include "shell/preferences_dialog.h"
#include "shell_store_fixture.h"
#include "test_files.h"
#include "window_support.h"

namespace {

// The profile whose configuration store Stored reads and ConfigFilesFor names.
constexpr const char* Profile = "Prefs";
// These ids only need to match between the frame's Bind calls and the events SetUp creates.
constexpr int IdRefreshTopic = 2014;
constexpr int IdLanguageChanged = 2018;

// The dialog's exact texts, since ExpectMessageBox compares text and caption.
const char* const Mismatch = "The Passwords don't match !";
const char* const ZeroLimit = "The value entered must be > 0";
const char* const ZeroLimitCaption = "Temporary files automatic cleanup";
const char* const TooLong = "This password is too long: a password holds at most 511 bytes.";
const char* const PasswordRefused = "The password could not be changed !";
const char* const LanguageRefused = "The language could not be saved !";

// Runs the preferences dialog against the real store, with a shown main frame whose refresh,
// language-change and resize events are counted.
class PreferencesTest : public ShellStoreTest {
protected:
    void SetUp() override
    {
        ShellStoreTest::SetUp();
        // A fatal failure in the base setup stops here, so nothing is built on a store that is not
        // there.
        if (HasFatalFailure())
            return;
        g_ProfileName = Profile;
        // Configuration and home folders are redirected into the test's temporary folder, so
        // checks such as ConfigFilesFor(Profile).user see only what these tests write.
        OverrideConfigFolders(PathText(m_folder.path() / "config"), PathText(m_folder.path() / "etc"));
        OverrideHomeFolder(PathText(m_folder.path() / "home"));
        // Three locale folders; the dialog lists them together with "en", giving the four entries
        // checked later.
        for (const char* language : {"fr", "de", "en_GB"})
            std::filesystem::create_directories(m_folder.path() / "locale" / language);
        g_LocaleFolder = PathText(m_folder.path() / "locale");
        g_UserLanguage = "de";
        // The shell reaches the locale through this pointer, so a newly applied language shows up
        // in m_locale, which TearDown deletes.
        g_AppLocale = &m_locale;
        g_TmpFilesCleanupType = TmpFilesCleanupByAge;
        // Limits are indexed by rule: none 0, by size 100 (MB) and by age 30 (days), which is why
        // the by-age dialog shows "30".
        g_TmpFilesCleanupLimits = {0, 100, 30};

        // A main window to refresh, with a panel painting the header family.
        m_mainFrame = new wxFrame(nullptr, wxID_ANY, "Velmora", wxDefaultPosition, wxSize(400, 300));
        // Element 1 of each header array is the family stored under the CON2_ keys, the one the
        // colour test repaints.
        m_header = new BitmapPanel(m_mainFrame, wxID_ANY, &g_HeaderBitmaps[1], &g_HeaderColorRed[1],
                                   &g_HeaderColorGreen[1], &g_HeaderColorBlue[1]);
        m_mainFrame->Show();
        m_mainFrame->Bind(wxEVT_MENU, [this](wxCommandEvent&) { ++m_refreshes; }, IdRefreshTopic);
        m_mainFrame->Bind(wxEVT_MENU, [this](wxCommandEvent&) { ++m_languageChanges; },
                          IdLanguageChanged);
        // Skip keeps the default size handling, so layout still happens while resizes are counted.
        m_mainFrame->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
            ++m_resizes;
            event.Skip();
        });
        // Owned by the fixture and deleted in TearDown.
        g_RefreshTopicEvent = new wxCommandEvent(wxEVT_MENU, IdRefreshTopic);
        g_LanguageChangedEvent = new wxCommandEvent(wxEVT_MENU, IdLanguageChanged);
        // Only ever compared with null here: the shell reaches the window
        // through the seam.
        g_MainFrame = reinterpret_cast<MyFrame*>(m_mainFrame);
        // Gives the shell the frame it lays out again and repaints after OK.
        SetMainWindowSeam({&m_scopeFilter, &m_onDisplay, m_mainFrame});
        // Events from showing the frame are handled first, then the resize count is reset so only
        // the dialog's resizes are counted.
        HandlePendingEvents();
        m_resizes = 0;
    }

    void TearDown() override
    {
        // A clean-up thread that OK started ends when it reads rule 0.
        g_TmpFilesCleanupType = TmpFilesCleanupNone;
        // Restarting with rule None makes any running clean-up thread end; the wait is at most 500
        // × 10 ms, five seconds.
        StartTmpFilesCleanupThread();
        for (int i = 0; i < 500 && IsTmpFilesCleanupRunning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Cleared before the frame is deleted, so nothing compares against a freed window.
        g_MainFrame = nullptr;
        delete m_mainFrame;
        delete g_RefreshTopicEvent;
        delete g_LanguageChangedEvent;
        g_RefreshTopicEvent = g_LanguageChangedEvent = nullptr;
        g_AppLocale = nullptr;
        // Deletes whichever locale is in place, including one a new language installed.
        delete m_locale;
        OverrideConfigFolders("", "");
        OverrideHomeFolder("");
        ShellStoreTest::TearDown();
    }

    // Opens the dialog as the menu does, runs action inside its modal loop,
    // applies what OK handed back and answers the code the dialog ended
    // with; the dialog is gone afterwards.
    int Run(const std::function<void(DlgPrefs&)>& action)
    {
        DlgPrefs* dialog = nullptr;
        // Construction must show no message box; StorePreferencesOrSay is what OK uses to store
        // the choice and report a refusal.
        WX_TEST_NO_DIALOG(dialog = new DlgPrefs(nullptr, StorePreferencesOrSay));
        // A code of 0 is an accepted OK; a dialog left open or cancelled gives wxID_CANCEL.
        int code = RunModal(dialog, [&] { action(*dialog); });
        if (code == 0)
            ApplyPreferences(dialog->Choice());
        dialog->Destroy();
        // Handles the deferred destruction and any event the applying posted, so the counters are
        // current.
        HandlePendingEvents();
        return code;
    }

    // The value a key of the profile's store holds, "" when it has none.
    std::string Stored(const std::string& key)
    {
        // A freshly opened store shows only what has really reached the profile's configuration.
        std::unique_ptr<wxConfigBase> config = OpenConfigStore(Profile);
        return config->Read(key, "").ToStdString();
    }

    std::string PasswordHash(int64_t user)
    {
        // First column of the first row; the user must exist.
        return Select("select password_hash from user where user_id = " + std::to_string(user))[0][0];
    }

    // Ada logged in on a multi-user connection; her id.
    int64_t LogInAsAda()
    {
        const int64_t ada = STORE(AddUser)("ada", "old-secret", false, 1, kDatabase, "");
        EXPECT_GT(ada, 0);
        // The login's last connection test checks the account; then Login.
        EXPECT_EQ(LoginResult("ada", "old-secret"), 0);
        // With g_SingleUser false, the password fields are enabled.
        LogIn("ada");
        g_SingleUser = false;
        return ada;
    }

    int LoginResult(const std::string& user, const std::string& password)
    {
        // A local copy, because TestAs takes the version through a pointer; a result of 0 means
        // accepted and 2 is what a wrong password gives here.
        std::string version = kSchemaVersion;
        return TestAs(kDatabase, user, password, false, false, &version);
    }

    TempDir m_folder;
    // Null until a language is applied.
    wxLocale* m_locale = nullptr;
    wxFrame* m_mainFrame = nullptr;
    BitmapPanel* m_header = nullptr;
    int m_refreshes = 0;
    int m_languageChanges = 0;
    int m_resizes = 0;
};

TEST_F(PreferencesTest, ShowsThreePagesWithTheCurrentSettings)
{
    // A single-user connection disables both password fields.
    g_SingleUser = true;
    Run([&](DlgPrefs& d) {
        EXPECT_EQ(d.GetTitle(), "User Preferences");
        ASSERT_EQ(d.m_notebook->GetPageCount(), 3u);
        EXPECT_EQ(d.m_notebook->GetPageText(0), "Password / Language");
        EXPECT_EQ(d.m_notebook->GetPageText(1), "Temporary Files");
        EXPECT_EQ(d.m_notebook->GetPageText(2), "Colors");
        EXPECT_EQ(d.m_notebook->GetPage(2), d.m_colorsPanel);
        EXPECT_EQ(d.FindWindow(PrefsOkId)->GetLabel(), "OK");
        EXPECT_EQ(d.FindWindow(wxID_CANCEL)->GetLabel(), "Cancel");

        // A single-user connection has no password to change.
        EXPECT_FALSE(d.m_password->IsEnabled());
        EXPECT_FALSE(d.m_passwordConfirm->IsEnabled());
        // Languages by their own names; the user's is chosen.
        ASSERT_EQ(d.m_languageChoice->GetCount(), 4u);
        // The entries are sorted by code, so "de" is index 0 and is selected.
        EXPECT_EQ(d.m_languageNames, (std::vector<wxString>{"de", "en", "en_GB", "fr"}));
        EXPECT_EQ(d.m_languageChoice->GetString(0), "Deutsch");
        EXPECT_EQ(d.m_languageChoice->GetString(1), "English");
        EXPECT_EQ(d.m_languageChoice->GetString(3), wxString::FromUTF8("Français"));
        EXPECT_EQ(d.m_languageChoice->GetSelection(), 0);
        EXPECT_EQ(d.m_initialLanguage, 0);
        SaveScreenshot(&d, "preferences_password_language");

        // Clean-up by age, 30 days.
        EXPECT_TRUE(d.m_cleanupCheck->IsChecked());
        // Selection 1 is by age; the stored rule is one more than the selection, so 2.
        EXPECT_EQ(d.m_cleanupTypeChoice->GetSelection(), 1);
        EXPECT_EQ(d.m_cleanupTypeChoice->GetString(0), "Limit directory size to ..");
        EXPECT_EQ(d.m_cleanupTypeChoice->GetString(1), "Delete files older than ..");
        EXPECT_EQ(d.m_cleanupLimit->GetValue(), "30");
        EXPECT_EQ(d.m_cleanupUnit->GetLabel(), "days");
        EXPECT_EQ(d.m_selectedCleanupType, 2);
        d.m_notebook->SetSelection(1);
        SaveScreenshot(&d, "preferences_temporary_files");
        d.m_notebook->SetSelection(2);
        SaveScreenshot(&d, "preferences_colors");

        // Only digits, at most nine of them.
        const wxValidator* validator = d.m_cleanupLimit->GetValidator();
        auto* digits = dynamic_cast<const wxTextValidator*>(validator);
        ASSERT_NE(digits, nullptr);
        EXPECT_TRUE(digits->IsValid("0123456789").empty());
        for (const char* refused : {"12a", "-5", "+5", "1.5", " 5"})
            EXPECT_FALSE(digits->IsValid(refused).empty()) << refused;
        // Nine digits are kept and a tenth is not; 999999999 still fits the int limits array,
        // whose maximum is 2147483647.
        d.m_cleanupLimit->ChangeValue("123456789");
        EXPECT_EQ(d.m_cleanupLimit->GetValue(), "123456789");
        d.m_cleanupLimit->ChangeValue("1234567890");
        EXPECT_NE(d.m_cleanupLimit->GetValue(), "1234567890") << "at most nine digits";
    });
}

TEST_F(PreferencesTest, CleanupOffAtOpeningAndTurnedOnWithoutALimitIsRefused)
{
    // With cleanup off and every limit 0, the field is empty, its unit is MB and the controls are
    // disabled.
    g_TmpFilesCleanupType = TmpFilesCleanupNone;
    g_TmpFilesCleanupLimits = {0, 0, 0};
    const int code = Run([&](DlgPrefs& d) {
        EXPECT_FALSE(d.m_cleanupCheck->IsChecked());
        EXPECT_EQ(d.m_cleanupTypeChoice->GetSelection(), 0);
        EXPECT_EQ(d.m_cleanupUnit->GetLabel(), "MB");
        EXPECT_EQ(d.m_cleanupLimit->GetValue(), "");
        EXPECT_FALSE(d.m_cleanupTypeChoice->IsEnabled());
        EXPECT_FALSE(d.m_cleanupLimit->IsEnabled());
        EXPECT_FALSE(d.m_cleanupUnit->IsEnabled());

        // Ticking the box enables the controls and selects rule 1, by size.
        Check(&d, PrefsCleanupCheckId, true);
        EXPECT_TRUE(d.m_cleanupLimit->IsEnabled());
        EXPECT_EQ(d.m_selectedCleanupType, 1);
        // The empty limit counts as zero and is refused, so the dialog stays open.
        wxTEST_DIALOG(Click(&d, PrefsOkId), ExpectMessageBox(ZeroLimit, ZeroLimitCaption));
        EXPECT_TRUE(d.IsModal()) << "the dialog stays open";
    });
    // The dialog was left open, so the run ends with cancel, and nothing is applied or stored.
    EXPECT_EQ(code, wxID_CANCEL);
    EXPECT_EQ(g_TmpFilesCleanupType, TmpFilesCleanupNone);
    EXPECT_EQ(Stored("TmpFilesCleanupType"), "");
}

TEST_F(PreferencesTest, EachRuleKeepsItsLimitAndOkStoresTheOneSelected)
{
    // A file older than the limit goes once OK has started the clean-up.
    const auto tmp = m_folder.path() / "home" / "velmora.docs" / "tmp";
    // The file is dated 40 days back, older than the 35-day limit chosen below.
    WriteWholeFile(tmp / "old.txt", "old");
    std::filesystem::last_write_time(
        tmp / "old.txt", std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 40));
    // Starting by size, the field shows that rule's limit, 100.
    g_TmpFilesCleanupType = TmpFilesCleanupBySize;

    const int code = Run([&](DlgPrefs& d) {
        EXPECT_EQ(d.m_cleanupLimit->GetValue(), "100");
        // The edit survives switching away and back: age shows 30, size shows 500 again.
        d.m_cleanupLimit->ChangeValue("500");
        Choose(&d, PrefsCleanupTypeId, 1);
        EXPECT_EQ(d.m_cleanupLimit->GetValue(), "30");
        EXPECT_EQ(d.m_cleanupUnit->GetLabel(), "days");
        Choose(&d, PrefsCleanupTypeId, 0);
        EXPECT_EQ(d.m_cleanupLimit->GetValue(), "500");
        EXPECT_EQ(d.m_cleanupUnit->GetLabel(), "MB");
        Choose(&d, PrefsCleanupTypeId, 1);
        d.m_cleanupLimit->ChangeValue("35");
        WX_TEST_NO_DIALOG(Click(&d, PrefsOkId));
    });
    EXPECT_EQ(code, 0);
    // Both edited limits are kept, but only the selected rule's limit, 35, is stored.
    EXPECT_EQ(g_TmpFilesCleanupType, TmpFilesCleanupByAge);
    EXPECT_EQ(g_TmpFilesCleanupLimits[TmpFilesCleanupBySize], 500);
    EXPECT_EQ(g_TmpFilesCleanupLimits[TmpFilesCleanupByAge], 35);
    EXPECT_EQ(Stored("TmpFilesCleanupType"), "2");
    EXPECT_EQ(Stored("TmpFilesCleanupLimit"), "35");
    // Waits at most five seconds for the clean-up thread to remove the file.
    for (int i = 0; i < 500 && std::filesystem::exists(tmp / "old.txt"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(std::filesystem::exists(tmp / "old.txt")) << "the clean-up ran";
}

TEST_F(PreferencesTest, ClearingTheCleanupStoresRuleZero)
{
    Run([&](DlgPrefs& d) {
        // Unticking disables the controls.
        Check(&d, PrefsCleanupCheckId, false);
        EXPECT_FALSE(d.m_cleanupLimit->IsEnabled());
        WX_TEST_NO_DIALOG(Click(&d, PrefsOkId));
    });
    EXPECT_EQ(g_TmpFilesCleanupType, TmpFilesCleanupNone);
    // Turning the cleanup off zeroes every limit, not only the selected rule's.
    EXPECT_EQ(g_TmpFilesCleanupLimits, (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(Stored("TmpFilesCleanupType"), "0");
    EXPECT_EQ(Stored("TmpFilesCleanupLimit"), "0");
    EXPECT_FALSE(IsTmpFilesCleanupRunning());
}

TEST_F(PreferencesTest, ARefusedOkAppliesNothing)
{
    const int64_t ada = LogInAsAda();
    const std::string hash = PasswordHash(ada);
    const auto language = [&] {
        return Select("select language from user where user_id = " + std::to_string(ada))[0][0];
    };
    const std::string languageBefore = language();
    const int code = Run([&](DlgPrefs& d) {
        // Changes on every page.
        wxTEST_DIALOG(Click(d.m_colorsPanel, ColorsFamilyFirstId + 1), ExpectColour(*wxRED));
        d.m_languageChoice->SetSelection(3);
        d.m_cleanupLimit->ChangeValue("45");
        d.m_password->ChangeValue("new-secret");
        // The confirmation differs only in letter case, and that counts as a mismatch.
        d.m_passwordConfirm->ChangeValue("new-secreT");
        wxTEST_DIALOG(Click(&d, PrefsOkId), ExpectMessageBox(Mismatch, "Error"));
        EXPECT_TRUE(d.IsModal());

        d.m_passwordConfirm->ChangeValue("new-secret");
        // With the passwords now matching, the empty limit is refused next; no change is stored or
        // applied before every check passes.
        d.m_cleanupLimit->ChangeValue("");
        wxTEST_DIALOG(Click(&d, PrefsOkId), ExpectMessageBox(ZeroLimit, ZeroLimitCaption));
        EXPECT_TRUE(d.IsModal());
    });
    EXPECT_EQ(code, wxID_CANCEL);
    EXPECT_EQ(PasswordHash(ada), hash) << "no password change";
    EXPECT_EQ(language(), languageBefore);
    EXPECT_EQ(g_UserLanguage, "");
    EXPECT_EQ(m_locale, nullptr) << "no new locale";
    // The header colour keeps its default for the second connection.
    EXPECT_EQ(g_HeaderColorRed[1], SecondConnectionColour(1).Red()) << "no colour";
    EXPECT_EQ(g_TmpFilesCleanupType, TmpFilesCleanupByAge);
    EXPECT_EQ(g_TmpFilesCleanupLimits[TmpFilesCleanupByAge], 30);
    // No configuration file is even created.
    EXPECT_FALSE(std::filesystem::exists(ConfigFilesFor(Profile).user.ToStdString()))
        << "nothing written to the configuration";
    EXPECT_EQ(m_refreshes + m_languageChanges, 0);
}

TEST_F(PreferencesTest, APasswordChangeReachesTheStore)
{
    const int64_t ada = LogInAsAda();
    const std::string hash = PasswordHash(ada);
    g_UserLanguage = "de";
    const int code = Run([&](DlgPrefs& d) {
        EXPECT_TRUE(d.m_password->IsEnabled());
        // A non-ASCII password with a space, later checked by logging in with it.
        d.m_password->ChangeValue(wxString::FromUTF8("new secret ü"));
        d.m_passwordConfirm->ChangeValue(wxString::FromUTF8("new secret ü"));
        WX_TEST_NO_DIALOG(Click(&d, PrefsOkId));
    });
    EXPECT_EQ(code, 0);
    EXPECT_NE(PasswordHash(ada), hash);
    EXPECT_EQ(LoginResult("ada", "new secret ü"), 0);
    // The old password is now rejected with result 2.
    EXPECT_EQ(LoginResult("ada", "old-secret"), 2);
}

TEST_F(PreferencesTest, WhatTheStoreRefusesIsShownAndTheDialogStaysOpen)
{
    const int64_t ada = LogInAsAda();
    const std::string hash = PasswordHash(ada);
    // One byte over the store's limit.
    const wxString tooLong(kMaxPasswordBytes + 1, 'p');
    // The trigger makes every update of the user table fail, so the store refuses both password
    // and language.
    Exec("create trigger refuse before update on user for each row signal sqlstate '45000'");
    const int code = Run([&](DlgPrefs& d) {
        wxTEST_DIALOG(Click(d.m_colorsPanel, ColorsFamilyFirstId + 1), ExpectColour(*wxRED));
        d.m_languageChoice->SetSelection(3);
        d.m_password->ChangeValue(tooLong);
        d.m_passwordConfirm->ChangeValue(tooLong);
        // The length is checked before the store is reached, so the message is TooLong and not
        // PasswordRefused.
        wxTEST_DIALOG(Click(&d, PrefsOkId), ExpectMessageBox(TooLong, "Error"));
        EXPECT_TRUE(d.IsModal());

        d.m_password->ChangeValue("new-secret");
        d.m_passwordConfirm->ChangeValue("new-secret");
        // A password of valid length reaches the store, which refuses it.
        wxTEST_DIALOG(Click(&d, PrefsOkId), ExpectMessageBox(PasswordRefused, "Error"));
        EXPECT_TRUE(d.IsModal());

        // Without a new password, the language is the first thing refused.
        d.m_password->Clear();
        d.m_passwordConfirm->Clear();
        wxTEST_DIALOG(Click(&d, PrefsOkId), ExpectMessageBox(LanguageRefused, "Error"));
        EXPECT_TRUE(d.IsModal());
    });
    // Dropped after the dialog, so the checks below can read and log in.
    Exec("drop trigger refuse");
    EXPECT_EQ(code, wxID_CANCEL);
    EXPECT_EQ(PasswordHash(ada), hash);
    EXPECT_EQ(LoginResult("ada", "old-secret"), 0);
    EXPECT_EQ(g_UserLanguage, "");
    EXPECT_EQ(m_locale, nullptr) << "no new locale";
    EXPECT_EQ(g_HeaderColorRed[1], SecondConnectionColour(1).Red()) << "no colour";
    EXPECT_FALSE(std::filesystem::exists(ConfigFilesFor(Profile).user.ToStdString()));
    // Pending events are handled first, so a posted refresh or language change would be counted.
    HandlePendingEvents();
    EXPECT_EQ(m_refreshes + m_languageChanges, 0);
}

TEST_F(PreferencesTest, ASingleUserConnectionNeverChangesThePassword)
{
    const int64_t ada = LogInAsAda();
    const std::string hash = PasswordHash(ada);
    // Set after logging in, so the password fields are disabled and the mismatched values are
    // ignored without a message.
    g_SingleUser = true;
    g_UserLanguage = "de";
    Run([&](DlgPrefs& d) {
        d.m_password->ChangeValue("new-secret");
        d.m_passwordConfirm->ChangeValue("other");
        WX_TEST_NO_DIALOG(Click(&d, PrefsOkId));
    });
    EXPECT_EQ(PasswordHash(ada), hash);
}

TEST_F(PreferencesTest, ANewLanguageIsStoredAndPutInPlace)
{
    const int code = Run([&](DlgPrefs& d) {
        // Index 3 is "fr".
        d.m_languageChoice->SetSelection(3);
        // The menus follow the language too: no restart to ask for.
        WX_TEST_NO_DIALOG(Click(&d, PrefsOkId));
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(g_UserLanguage, "fr");
    EXPECT_EQ(Select("select language from user where user_id = 1")[0][0], "fr");
    ASSERT_NE(m_locale, nullptr);
    EXPECT_EQ(m_locale->GetLanguage(), wxLocale::FindLanguageInfo("fr")->Language);
    HandlePendingEvents();
    // Applying a new language posts exactly one language-change event.
    EXPECT_EQ(m_languageChanges, 1);

    // Unchanged: nothing stored, no new locale, no message.
    wxLocale* before = m_locale;
    // OK with the language unchanged stores nothing, installs no locale and posts no event.
    Run([&](DlgPrefs& d) { WX_TEST_NO_DIALOG(Click(&d, PrefsOkId)); });
    EXPECT_EQ(m_locale, before);
    HandlePendingEvents();
    EXPECT_EQ(m_languageChanges, 1);
}

TEST_F(PreferencesTest, AUserWithoutALanguageIsShownTheOneInForceAndOKStoresIt)
{
    // With no language of their own, the user sees the one in force, English, and OK stores "en".
    g_UserLanguage.clear();
    const int code = Run([&](DlgPrefs& d) {
        EXPECT_EQ(d.m_languageChoice->GetStringSelection(), "English");
        WX_TEST_NO_DIALOG(Click(&d, PrefsOkId));
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(g_UserLanguage, "en");
    EXPECT_EQ(Select("select language from user where user_id = 1")[0][0], "en");
}

TEST_F(PreferencesTest, ColoursAreStoredUnderTheConnectionsKeysAndRepainted)
{
    const wxSize size = m_mainFrame->GetSize();
    const int code = Run([&](DlgPrefs& d) {
        wxTEST_DIALOG(Click(d.m_colorsPanel, ColorsFamilyFirstId + 1),
                      ExpectColour(wxColour(0, 128, 255)));
        // Choosing the bitmap option and then colour again leaves the colour in use, so the stored
        // image is "None".
        Choose(d.m_colorsPanel, ColorsColorBitmapRadioId, 1);
        Choose(d.m_colorsPanel, ColorsColorBitmapRadioId, 0);
        WX_TEST_NO_DIALOG(Click(&d, PrefsOkId));
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Stored("CON2_HEADERCOLOR_RED"), "0");
    EXPECT_EQ(Stored("CON2_HEADERCOLOR_GREEN"), "128");
    EXPECT_EQ(Stored("CON2_HEADERCOLOR_BLUE"), "255");
    EXPECT_EQ(Stored("CON2_HEADERBITMAP"), "None");
    EXPECT_EQ(Stored("CON2_DEFAULTSYSTEMCOLORS_CUSTOMIZE"), "1");
    // The login was to the second connection, so only the CON2_ keys are written.
    EXPECT_EQ(Stored("CON1_HEADERCOLOR_RED"), "") << "only the connection chosen at login";
    EXPECT_EQ(g_HeaderColorGreen[1], 128);

    // The main window was laid out again at its own size, asked to show
    // the topic again, and its panels paint the new colour.
    EXPECT_EQ(m_mainFrame->GetSize(), size);
    // The frame was resized at least twice during applying but ends at its old size.
    EXPECT_GE(m_resizes, 2);
    HandlePendingEvents();
    EXPECT_EQ(m_refreshes, 1);
    // Painting a 4×4 bitmap and reading pixel (1, 1) shows the colour the header panel now uses.
    wxBitmap painted(4, 4, 24);
    {
        wxMemoryDC dc(painted);
        m_header->DrawBackground(dc, wxSize(4, 4));
    }
    const wxImage image = painted.ConvertToImage();
    EXPECT_EQ(wxColour(image.GetRed(1, 1), image.GetGreen(1, 1), image.GetBlue(1, 1)),
              wxColour(0, 128, 255));
}

TEST_F(PreferencesTest, OneEscapeCancels)
{
    const int code = Run([&](DlgPrefs& d) {
        d.m_cleanupLimit->ChangeValue("45");
        // One Escape closes the dialog.
        PressEscape(&d);
        EXPECT_FALSE(d.IsModal());
    });
    EXPECT_EQ(code, wxID_CANCEL);
    EXPECT_EQ(g_TmpFilesCleanupLimits[TmpFilesCleanupByAge], 30);

    // The Cancel button gives the same code, and no configuration file is written.
    EXPECT_EQ(Run([&](DlgPrefs& d) { Click(&d, wxID_CANCEL); }), wxID_CANCEL);
    EXPECT_FALSE(std::filesystem::exists(ConfigFilesFor(Profile).user.ToStdString()));
}

// The opener's half, without a dialog: the store stops at its first
// refusal, and only the applying puts the choice in place.
TEST_F(PreferencesTest, AChoiceIsStoredThenAppliedWithoutTheDialog)
{
    const int64_t ada = LogInAsAda();
    const std::string hash = PasswordHash(ada);
    PreferencesChoice choice;
    choice.password = "new-secret";
    choice.language = "fr";
    choice.cleanupType = TmpFilesCleanupBySize;
    // Indexed by rule: 70 by size and 9 by age.
    choice.cleanupLimits = {0, 70, 9};
    choice.colours.colours.fill(wxColour(1, 2, 3));
    choice.colours.images.fill("None");
    choice.colours.customize = true;

    // With every update of the user table refused, the store stops at its first refusal.
    Exec("create trigger refuse before update on user for each row signal sqlstate '45000'");
    struct Case {
        const char* what;
        wxString password;
        PreferencesRefusal refusal;
    };
    // With a password the password is refused first; without one the language is.
    for (const Case& c : {Case{"password first", "new-secret", PreferencesRefusal::PasswordRefused},
                          Case{"then the language", "", PreferencesRefusal::LanguageRefused}}) {
        PreferencesChoice refused = choice;
        refused.password = c.password;
        EXPECT_EQ(StorePreferences(refused), c.refusal) << c.what;
    }
    Exec("drop trigger refuse");
    EXPECT_EQ(PasswordHash(ada), hash);

    // Once the trigger is gone, everything is stored.
    ASSERT_EQ(StorePreferences(choice), PreferencesRefusal::None);
    EXPECT_EQ(LoginResult("ada", "new-secret"), 0);
    EXPECT_EQ(Select("select language from user where user_id = " + std::to_string(ada))[0][0], "fr");
    // Storing alone leaves the globals untouched.
    EXPECT_EQ(g_UserLanguage, "") << "stored, not yet applied";

    // Applying sets the globals, writes the configuration, installs the locale and posts one
    // language change and one refresh.
    ApplyPreferences(choice);
    EXPECT_EQ(g_UserLanguage, "fr");
    ASSERT_NE(m_locale, nullptr);
    EXPECT_EQ(g_TmpFilesCleanupType, TmpFilesCleanupBySize);
    EXPECT_EQ(g_TmpFilesCleanupLimits, (std::array<int, 3>{0, 70, 9}));
    // The stored limit is the selected rule's, by size, so 70.
    EXPECT_EQ(Stored("TmpFilesCleanupType"), "1");
    EXPECT_EQ(Stored("TmpFilesCleanupLimit"), "70");
    EXPECT_EQ(Stored("CON2_HEADERCOLOR_BLUE"), "3");
    EXPECT_EQ(g_HeaderColorGreen[1], 2);
    HandlePendingEvents();
    EXPECT_EQ(m_languageChanges, 1);
    EXPECT_EQ(m_refreshes, 1);
}

}  // namespace

// The store keeps a password only as a hash, which takes at most so many
// bytes: a longer one is refused at OK instead of being dropped unseen.
TEST_F(PreferencesTest, APasswordLongerThanTheStoreTakesIsRefused)
{
    const int64_t ada = LogInAsAda();
    const std::string hash = PasswordHash(ada);
    g_UserLanguage = "de";
    // Two-byte characters: the limit counts bytes, not characters.
    wxString fits;
    // If kMaxPasswordBytes is 511, as the refusal message says, 255 two-byte characters make 510
    // bytes and the trailing "x" makes 511.
    for (size_t i = 0; i < kMaxPasswordBytes / 2; ++i)
        fits += wxString::FromUTF8("\xc3\xbc");
    fits += "x";
    ASSERT_EQ(fits.utf8_string().size(), kMaxPasswordBytes);
    // One byte past the limit.
    const wxString tooLong = fits + "x";
    const int code = Run([&](DlgPrefs& d) {
        d.m_password->ChangeValue(tooLong);
        d.m_passwordConfirm->ChangeValue(tooLong);
        wxTEST_DIALOG(Click(&d, PrefsOkId),
                      ExpectMessageBox(TooLong, "Error"));
        EXPECT_TRUE(d.IsModal());
        // Checked while the dialog is still open: the refused password never reached the store.
        EXPECT_EQ(PasswordHash(ada), hash);

        d.m_password->ChangeValue(fits);
        d.m_passwordConfirm->ChangeValue(fits);
        WX_TEST_NO_DIALOG(Click(&d, PrefsOkId));
    });
    EXPECT_EQ(code, 0);
    // The password of exactly the limit is accepted and works for logging in.
    EXPECT_EQ(LoginResult("ada", fits.utf8_string()), 0);
}
