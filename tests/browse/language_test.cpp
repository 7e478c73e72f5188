// The language chosen in the preferences, through the main window and the
// program's own staged catalogs: the windows open during the change, their
// tool tips included, the scope filter at a start, the preferences' language
// list and the About box.
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/notebook.h>
#include <wx/stattext.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "browse/history_start.h"
#include "browse/search_window.h"
#include "browse/security_button.h"
#include "browse/shortcuts_window.h"
#include "documents/window_document.h"
#include "main_window_fixture.h"
#include "reports/report_edition.h"
#include "reports/report_generation.h"
#include "reports/rich_text_editor.h"
#include "shell/about_window.h"
#include "shell/configuration.h"
#include "shell/globals.h"
#include "shell/history.h"
#include "shell/layout_corrections.h"
#include "shell/open_windows.h"
#include "shell/platform/config_store.h"
#include "shell/plugin_binding.h"
#include "shell/preferences.h"
#include "shell/preferences_dialog.h"

namespace testsupport {
namespace {

// Fixture that runs the main window with the staged catalogs. SetUp points the locale and the
// language-change event at members of the test, and TearDown undoes each one and closes the
// windows these tests may leave open.
class LanguageTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        PrepareForPreferences();
        // The staged folder is both the program's locale folder and a catalog lookup prefix, so a
        // language switch loads the program's own catalogs.
        g_LocaleFolder = VELMORA_STAGED_LOCALE_DIR;
        wxLocale::AddCatalogLookupPathPrefix(g_LocaleFolder);
        // g_AppLocale points at m_locale, so a locale the program sets through it ends up in
        // m_locale, which TearDown deletes.
        g_AppLocale = &m_locale;
        // The program's language-change event is m_languageChanged, a menu event with
        // IdLanguageChanged.
        g_LanguageChangedEvent = &m_languageChanged;
        // Kept so that a test can swap store::GetStatistics and TearDown can put the real one
        // back.
        m_realStatistics = store::GetStatistics;
    }

    void TearDown() override
    {
        store::GetStatistics = m_realStatistics;
        // Search, About and report windows left open are destroyed. Destroy on a top-level window
        // is delayed, so the pending events are handled before the lists that name those windows
        // are cleared.
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<SearchDlgClass*>(window) || dynamic_cast<AboutWindow*>(window) ||
                dynamic_cast<ReportEdition*>(window) || dynamic_cast<ReportGeneration*>(window))
                window->Destroy();
        HandlePendingEvents();
        g_ReportEditors.clear();
        g_ReportWindows.clear();
        delete g_ShortcutsWindow;
        MainWindowTest::TearDown();
        g_SearchWindows.clear();
        g_LanguageChangedEvent = nullptr;
        g_AppLocale = nullptr;
        delete m_locale;
        g_UserLanguage.clear();
        // The connection colour and bitmap lists, the custom colours and the colour bitmap are
        // emptied, so no test sees what another left.
        for (std::vector<int>* list : ConnectionColorLists())
            list->clear();
        for (std::vector<wxString>* list : ConnectionBitmapLists())
            list->clear();
        g_ConnectionCustomColors.clear();
        g_ConnectionColorBitmap.clear();
        OverrideConfigFolders("", "");
    }

    // The user's language at the login, and the main window opened in it,
    // as start-up does after the login.
    MyFrame& StartIn(const std::string& language, bool multiUser = false)
    {
        // An empty language leaves the user with none and leaves the locale as it was.
        LogIn(multiUser);
        if (!language.empty()) {
            g_UserLanguage = language;
            SwitchLanguage(wxString::FromUTF8(language));
        }
        OpenMainWindow();
        CountRefreshes();
        return Frame();
    }

    void Command(int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        Frame().ProcessWindowEvent(command);
        HandleAllPendingEvents();
    }

    void HandleAllPendingEvents()
    {
        // The language change posts a redisplay in its turn.
        for (int round = 0; round < 10 && wxTheApp->HasPendingEvents(); ++round)
            HandlePendingEvents();
    }

    // "Preferences" from the menu; the actions run inside the dialog, which
    // they must end.
    void InPreferences(const std::function<void(DlgPrefs&)>& actions)
    {
        // Stays false when the dialog never opened, because actions only run inside it; the EXPECT
        // below then fails.
        bool shown = false;
        WithMessages(
            {},
            [&] {
                WithDialog<DlgPrefs>([&] { Command(wxID_PREFERENCES); },
                                     [&](DlgPrefs& dialog) {
                                         shown = true;
                                         actions(dialog);
                                     });
            },
            [](wxDialog* dialog) { return dynamic_cast<DlgPrefs*>(dialog) != nullptr; });
        EXPECT_TRUE(shown);
        HandleAllPendingEvents();
    }

    // The language of that folder chosen in the preferences, and OK.
    void ChooseLanguage(const wxString& name)
    {
        // The choice lists languages in the order of m_languageNames, so the index found is the
        // entry to select: "fr" at index 1 selects entry 1.
        InPreferences([&](DlgPrefs& dialog) {
            const std::vector<wxString>& names = dialog.m_languageNames;
            const auto found = std::find(names.begin(), names.end(), name);
            // A missing name returns from this lambda before OK is clicked.
            ASSERT_NE(found, names.end()) << name;
            dialog.m_languageChoice->SetSelection(static_cast<int>(found - names.begin()));
            Click(&dialog, PrefsOkId);
        });
    }

    // Started in that language on a topic with a class, the languages chosen
    // in turn, each with the label the three New buttons must show.
    void ExpectNewButtonsFollow(const std::string& start,
                                const std::vector<std::pair<const char*, const char*>>& steps)
    {
        // Earth gets Planet as its class and is shown; after each language switch the New buttons
        // of all three panes must carry that step's label.
        MyFrame& frame = StartIn(start);
        const int64_t earth = Map().Topic("Earth");
        Map().ClassLink(Map().Topic("Planet"), earth);
        frame.ShowTopic(earth);
        for (const auto& [language, label] : steps) {
            ChooseLanguage(language);
            for (int kind : {LinkPaneClasses, LinkPaneInstances, LinkPaneLinks}) {
                wxButton* button = NewButton(kind);
                ASSERT_NE(button, nullptr) << language << " " << kind;
                EXPECT_EQ(button->GetLabel(), wxString::FromUTF8(label)) << language << " " << kind;
            }
        }
    }

    // Started in that language on a multi-user connection, with a report
    // editor and a report window open, the languages chosen in turn: every
    // tool tip the change reaches, as GTK holds it, in the language of the
    // step.
    void ExpectToolTipsFollow(const std::string& start, const std::vector<const char*>& steps)
    {
        // Multi-user, so the frame has a security button whose tip is checked.
        MyFrame& frame = StartIn(start, true);
        ASSERT_NE(frame.m_securityButton, nullptr);
        // One report editor is opened through the menu, and a report window is opened next to it,
        // so the toolbars of both kinds of editor are checked.
        Command(IdCreateReport);
        ASSERT_EQ(g_ReportEditors.size(), 1u);
        ReportGeneration* report = OpenReportWindow(&frame, "short.VelmoraReport", "ab");
        for (const char* language : steps) {
            ChooseLanguage(language);
            const ToolTipTexts& tips = TipsIn(language);
            // The security button's tip is read as shown; each toolbar's tips are listed in
            // toolbar order.
            EXPECT_EQ(ShownToolTip(frame.m_securityButton), tips.security) << language;
            EXPECT_EQ(ToolTips(frame.m_documentWindow->m_noteToolBar), tips.note) << language;
            EXPECT_EQ(ToolTips(g_ReportEditors[0]->m_editor->m_toolBar), tips.editor)
                << language << ", report editor";
            EXPECT_EQ(ToolTips(report->m_editor->m_toolBar), tips.editor)
                << language << ", report window";
        }
    }

    struct ToolTipTexts {
        std::string security;
        std::vector<std::string> note, editor;
    };
    // "fr" gives the French texts and any other language the English ones. The report editors'
    // toolbar lists Indent before Unindent and adds Page Break, unlike the note toolbar.
    static const ToolTipTexts& TipsIn(const std::string& language)
    {
        static const ToolTipTexts english{
            "Access Rights",
            {"Cut", "Copy", "Paste", "Undo last action", "Redo last action", "Bold", "Italic",
             "Underlined", "Align Left", "Centre", "Align Right", "Unindent", "Indent", "Font"},
            {"Cut", "Copy", "Paste", "Undo last action", "Redo last action", "Bold", "Italic",
             "Underlined", "Align Left", "Centre", "Align Right", "Indent", "Unindent", "Font",
             "Page Break"}};
        static const ToolTipTexts french{
            "Droits d'accès",
            {"Couper", "Copier", "Coller", "Annuler la dernière action",
             "Rétablir la dernière action", "Gras", "Italique", "Souligné", "Aligner à gauche",
             "Centrer", "Aligner à droite", "Réduire le retrait", "Augmenter le retrait",
             "Police"},
            {"Couper", "Copier", "Coller", "Annuler la dernière action",
             "Rétablir la dernière action", "Gras", "Italique", "Souligné", "Aligner à gauche",
             "Centrer", "Aligner à droite", "Augmenter le retrait", "Réduire le retrait",
             "Police", "Saut de page"}};
        return language == "fr" ? french : english;
    }

    SearchDlgClass* OpenSearch()
    {
        Command(wxID_FIND);
        // Returns the first search window, or null when the command opened none.
        return g_SearchWindows.empty() ? nullptr : g_SearchWindows[0];
    }

    // The About box the menu opens, and its texts.
    AboutWindow* OpenAbout(std::vector<wxString>* texts)
    {
        Command(wxID_ABOUT);
        AboutWindow* box = nullptr;
        // Takes the last About window that is not already being deleted, so a box destroyed
        // earlier in the same test is skipped.
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* found = dynamic_cast<AboutWindow*>(window); found && !found->IsBeingDeleted())
                box = found;
        if (box)
            CollectTexts(box, texts);
        return box;
    }

    // The title of the first group of the open shortcuts window.
    static wxString ShortcutGroupTitle()
    {
        // Returns a text that names what is missing instead of failing here, so the caller's
        // expectation shows it.
        auto* window = dynamic_cast<Shortcuts*>(g_ShortcutsWindow);
        if (!window)
            return "no shortcuts window";
        // The title comes from the first scope label among the items.
        for (wxWindow* item : window->m_items)
            if (auto* label = dynamic_cast<ShortcutScopeLabel*>(item))
                return label->m_title->GetLabelText();
        return "no group";
    }

    static bool Shows(const std::vector<wxString>& texts, const wxString& text)
    {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    // Collects every static text label in the window's tree, depth first, with each parent before
    // its children.
    static void CollectTexts(wxWindow* window, std::vector<wxString>* texts)
    {
        if (auto* text = dynamic_cast<wxStaticText*>(window))
            texts->push_back(text->GetLabel());
        for (wxWindow* child : window->GetChildren())
            CollectTexts(child, texts);
    }

    wxLocale* m_locale = nullptr;
    // SetUp points g_LanguageChangedEvent at this event.
    wxCommandEvent m_languageChanged{wxEVT_MENU, IdLanguageChanged};
    GetStatisticsFn* m_realStatistics = nullptr;
};

wxString U(const char* utf8) { return wxString::FromUTF8(utf8); }

TEST_F(LanguageTest, TheNewButtonsOfTheThreePanesFollowTheLanguageFromEnglish)
{
    ExpectNewButtonsFollow("", {{"fr", "Nouveau"}, {"en", "New"}});
}

TEST_F(LanguageTest, TheNewButtonsOfTheThreePanesFollowTheLanguageFromFrench)
{
    ExpectNewButtonsFollow("fr", {{"en", "New"}, {"fr", "Nouveau"}});
}

TEST_F(LanguageTest, ToolTipsFollowTheLanguageFromEnglish)
{
    ExpectToolTipsFollow("", {"fr", "en"});
}

TEST_F(LanguageTest, ToolTipsFollowTheLanguageFromFrench)
{
    ExpectToolTipsFollow("fr", {"en", "fr"});
}

TEST_F(LanguageTest, AnOpenSearchWindowWidensToItsNewTexts)
{
    StartIn("");
    SearchDlgClass* search = OpenSearch();
    ASSERT_NE(search, nullptr);
    // The English width is kept to show that the window grew.
    const int englishWidth = search->GetSize().x;
    ChooseLanguage("fr");
    EXPECT_EQ(search->m_noteTexts->GetLabel(), "textes des notes");
    EXPECT_EQ(search->m_newSearchButton->GetLabel(), "Nouvelle recherche");
    EXPECT_EQ(search->m_scopeChoice->GetValue(), U("Toute portée"));
    // Every text whole, inside the window.
    const int inside = search->m_panel->GetClientSize().x;
    for (wxWindow* control : search->m_panel->GetChildren()) {
        const wxRect rect = control->GetRect();
        const wxString label = control->GetLabel();
        // Every child control has at least its best width and ends within the panel's client
        // width, so no French text is cut off.
        EXPECT_GE(rect.width, control->GetBestSize().x) << label;
        EXPECT_LE(rect.GetRight(), inside) << label;
    }
    EXPECT_GT(search->GetSize().x, englishWidth) << "the French texts are longer";
    SaveScreenshot(search, "search_window_french");

    // Back in English the window keeps the size the French gave it.
    const wxSize french = search->GetSize();
    ChooseLanguage("en");
    EXPECT_EQ(search->m_scopeChoice->GetValue(), "Any scope");
    EXPECT_EQ(search->GetSize(), french);
}

// An entry of the scope filter chosen, as the user does.
void ChooseScope(wxComboBox* combo, int entry)
{
    // SetSelection sends no event, so the combo event that a user's choice would send is built
    // with the entry and the combo and processed by hand.
    combo->SetSelection(entry);
    wxCommandEvent event(wxEVT_COMBOBOX, combo->GetId());
    event.SetInt(entry);
    event.SetEventObject(combo);
    combo->ProcessWindowEvent(event);
}

TEST_F(LanguageTest, TheScopeFilterAnyScopeIsShownInTheLanguageOfTheStart)
{
    const SeasonalMap map = BuildSeasonalMap();
    LogIn();
    // The history's entry at the stored position names a scope that is no
    // longer there: the filter falls back to any scope.
    g_HistoryTopicIds = {NodeIdRoot, NodeIdRoot};
    g_HistoryScopeIds = {0, 999};
    g_HistoryTitles = {"Root", "Root"};
    g_CurrentTopicId = 1;
    g_ShortcutTopicIds.clear();
    g_ShortcutScopeIds.clear();
    g_ShortcutTitles.clear();
    // A shortcut with scope 0, listed under the any-scope group whose title is checked.
    AddShortcut(map.hub, 0, "Hub");
    PlaceUnplacedWindows(g_WindowLayouts);
    g_UserLanguage = "fr";
    SwitchLanguage("fr");
    MyFrame& frame = OpenMainWindow();
    EXPECT_EQ(frame.m_scopeFilterId, 0);
    EXPECT_EQ(frame.m_scopeCombo->GetValue(), U("Toute portée"));
    Command(IdShortcuts);
    EXPECT_EQ(ShortcutGroupTitle(), U("Toute portée")) << "the shortcuts of no scope";

    // Chosen again after a scope, it is still the filter 0.
    const int summer = frame.m_scopeCombo->FindString("Summer");
    ASSERT_GT(summer, 0);
    ChooseScope(frame.m_scopeCombo, summer);
    ASSERT_EQ(frame.m_scopeFilterId, map.summer);
    ChooseScope(frame.m_scopeCombo, 0);
    EXPECT_EQ(frame.m_scopeFilterId, 0);
    EXPECT_EQ(frame.m_scopeCombo->GetValue(), U("Toute portée"));
    EXPECT_EQ(frame.m_scopeFilterName, AnyScopeName) << "kept as the program compares it";

    CountRefreshes();
    ChooseLanguage("en");
    EXPECT_EQ(frame.m_scopeCombo->GetValue(), "Any scope");
    EXPECT_EQ(ShortcutGroupTitle(), "Any scope");
}

TEST_F(LanguageTest, ThePreferencesOfferEachLanguageByItsOwnNameAndShowTheOneInForce)
{
    // A user without a language yet: the locale in force is shown chosen.
    StartIn("");
    // Each language is offered by its own name, and the list is the same in either locale.
    const std::vector<wxString> offered{"English", U("Français")};
    const auto shown = [](DlgPrefs& dialog) {
        std::vector<wxString> items;
        for (unsigned i = 0; i < dialog.m_languageChoice->GetCount(); ++i)
            items.push_back(dialog.m_languageChoice->GetString(i));
        return items;
    };
    InPreferences([&](DlgPrefs& dialog) {
        EXPECT_EQ(shown(dialog), offered);
        EXPECT_EQ(dialog.m_languageChoice->GetStringSelection(), "English");
        dialog.EndModal(wxID_CANCEL);
    });

    SwitchLanguage("fr");
    InPreferences([&](DlgPrefs& dialog) {
        EXPECT_EQ(shown(dialog), offered) << "the same names in French";
        EXPECT_EQ(dialog.m_languageChoice->GetStringSelection(), U("Français"))
            << "the locale in force";
        // Choosing entry 0 of the cleanup type sets the unit label, which reads "Mo" in French.
        Choose(dialog.m_tmpFilesPage, PrefsCleanupTypeId, 0);
        EXPECT_EQ(dialog.m_cleanupUnit->GetLabel(), "Mo");
        Click(&dialog, PrefsOkId);
    });
    EXPECT_EQ(g_UserLanguage, "fr") << "OK keeps the language shown";
    EXPECT_EQ(Select("select language from user where user_id = 1")[0][0], "fr");
}

TEST_F(LanguageTest, TheAboutBoxIsInTheLanguageChosen)
{
    StartIn("");
    ChooseLanguage("fr");
    std::vector<wxString> texts;
    AboutWindow* box = OpenAbout(&texts);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetTitle(), U("À propos de Velmora"));
    EXPECT_TRUE(Shows(texts, U("Velmora version 1.0 ( février 2012 )")));
}

// The users line picks each word's form by its own count.
int64_t g_Users = 0, g_Memberships = 0;
// Set as store::GetStatistics below: it writes g_Users and g_Memberships to the first two outputs
// and leaves the other eight untouched.
void CountsUsersAndMemberships(int64_t* users, int64_t* memberships, int64_t*, int64_t*, int64_t*,
                               int64_t*, int64_t*, int64_t*, int64_t*, int64_t*)
{
    *users = g_Users;
    *memberships = g_Memberships;
}

TEST_F(LanguageTest, TheAboutBoxWordsEachCountOfTheUsersLineByItsNumber)
{
    StartIn("");
    store::GetStatistics = CountsUsersAndMemberships;
    const struct {
        const char* language;
        int64_t users, memberships;
        const char* line;
    } cases[] = {
        {"en", 1, 2, "1 user spread over 2 groups"},
        {"en", 2, 1, "2 users spread over 1 group"},
        {"fr", 1, 2, "1 utilisateur dans 2 groupes"},
        {"fr", 2, 1, "2 utilisateurs dans 1 groupe"},
    };
    for (const auto& c : cases) {
        // The language is switched only when it differs, so each pair of cases shares one switch.
        if (g_UserLanguage != c.language)
            ChooseLanguage(c.language);
        g_Users = c.users;
        g_Memberships = c.memberships;
        std::vector<wxString> texts;
        AboutWindow* box = OpenAbout(&texts);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(Shows(texts, U(c.line))) << c.line;
        // Each box is destroyed and its deletion handled, so the next OpenAbout reads a new box
        // with the new counts.
        box->Destroy();
        HandlePendingEvents();
    }
}

}  // namespace
}  // namespace testsupport
