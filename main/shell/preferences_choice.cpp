/*
 * Stores the password and language chosen in the preferences dialog, shows any refusal in an error
 * box, and then applies the rest of the choice. The rest is the language switch, the colours and
 * clean-up written to a configuration store opened for the occasion, and a repaint of the main
 * window. StorePreferences runs while the dialog is still open, and ApplyPreferences runs after it
 * has closed. ApplyCleanup changes the clean-up globals under CleanupSettingsLock before it starts
 * the clean-up thread. ApplyPreferences opens g_Config at its start and resets it at its end, so
 * the configuration writes made in between only happen when the store opened.
 */
#include "shell/preferences_choice.h"

#include <wx/config.h>
#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <algorithm>

#include "shell/background_threads.h"
#include "shell/bitmap_panel.h"
#include "shell/counted_words.h"
#include "shell/globals.h"
#include "shell/login_state.h"
#include "shell/main_window_seam.h"
#include "shell/platform/config_store.h"
#include "shell/plugin_binding.h"
#include "shell/preferences.h"

namespace {

// The main window, when there is one.
wxFrame* MainFrame() { return g_MainFrame ? MainFrameWindow() : nullptr; }

void PostToMainFrame(const wxCommandEvent* event)
{
    // A null event, or no main window, posts nothing; otherwise a copy of the event is queued to
    // the frame.
    if (wxFrame* frame = MainFrame(); frame && event)
        wxPostEvent(frame, *event);
}

void ApplyCleanup(const PreferencesChoice& choice)
{
    {
        // The rule and both limits change under one lock, so a reader holding the same lock sees
        // them change together.
        CleanupSettingsLock lock;
        g_TmpFilesCleanupType = choice.cleanupType;
        g_TmpFilesCleanupLimits[TmpFilesCleanupBySize] = choice.cleanupLimits[TmpFilesCleanupBySize];
        g_TmpFilesCleanupLimits[TmpFilesCleanupByAge] = choice.cleanupLimits[TmpFilesCleanupByAge];
    }
    // Starts the clean-up for a rule, and has a running one read the new
    // settings at once (a rule of 0 ends it).
    StartTmpFilesCleanupThread();
    // Only the limit of the chosen rule is written, under a single key beside the rule itself.
    if (g_Config) {
        g_Config->Write("TmpFilesCleanupType", long(g_TmpFilesCleanupType));
        g_Config->Write("TmpFilesCleanupLimit",
                        long(g_TmpFilesCleanupLimits[g_TmpFilesCleanupType]));
    }
}

void RefreshMainWindow()
{
    if (wxFrame* frame = MainFrame()) {
        PostToMainFrame(g_RefreshTopicEvent);
        // A size change makes the main window lay out and paint everything
        // again with the new colours.
        const wxSize size = frame->GetSize();
        // Growing the frame by one pixel and then restoring it gives two real size changes, and
        // therefore two layouts, even though the final size is the original one.
        frame->SetSize(size + wxSize(1, 1));
        frame->Layout();
        frame->SetSize(size);
        frame->Layout();
    }
    // The background panels are refreshed even when there is no main window.
    RefreshBackgroundPanels();
}

}  // namespace

size_t PasswordRoom()
{
    // The min clamps the prefix length, so a prefix longer than the maximum gives 0 instead of a
    // wrapped-around size_t. For example, with a maximum of 64 and a 10-byte prefix, 54 bytes
    // remain.
    return kMaxPasswordBytes - std::min(g_PasswordPrefix.size(), kMaxPasswordBytes);
}

PreferencesRefusal StorePreferences(const PreferencesChoice& choice)
{
    if (!choice.password.empty()) {
        // The store's result is mapped as follows: 0 accepts, 2 means too long, and any other
        // value is a refusal. The password is passed as UTF-8 together with the prefix.
        switch (store::ModifPassword(choice.password.utf8_str(), g_PasswordPrefix)) {
        case 0:
            break;
        case 2:
            return PreferencesRefusal::PasswordTooLong;
        default:
            return PreferencesRefusal::PasswordRefused;
        }
    }
    // The language is only sent when the dialog chose one, and a nonzero result refuses it. A
    // password stored just before stays stored.
    if (!choice.language.empty() &&
        store::UpdateLanguage(g_CurrentUserId, choice.language.utf8_string()) != 0)
        return PreferencesRefusal::LanguageRefused;
    return PreferencesRefusal::None;
}

void ShowPreferencesRefusal(PreferencesRefusal refusal, wxWindow* parent)
{
    wxString message;
    switch (refusal) {
    case PreferencesRefusal::None:
        return;
    case PreferencesRefusal::PasswordTooLong:
        // The limit quoted is PasswordRoom, so it already accounts for the prefix.
        message = wxString::Format(_("This password is too long: a password holds at most %s."),
                                   ByteCount(PasswordRoom()));
        break;
    case PreferencesRefusal::PasswordRefused:
        message = _("The password could not be changed !");
        break;
    case PreferencesRefusal::LanguageRefused:
        message = _("The language could not be saved !");
        break;
    }
    // None has returned before this point, so a box is only shown for a real refusal.
    wxMessageBox(message, _("Error"), wxOK | wxCENTRE | wxICON_ERROR, parent);
}

bool StorePreferencesOrSay(const PreferencesChoice& choice, wxWindow* dialog)
{
    const PreferencesRefusal refusal = StorePreferences(choice);
    ShowPreferencesRefusal(refusal, dialog);
    // The result is true only for None, which matches the StoreFunction contract of the dialog.
    return refusal == PreferencesRefusal::None;
}

void ApplyPreferences(const PreferencesChoice& choice)
{
    if (!choice.language.empty()) {
        SetUserLanguage(choice.language.utf8_string());
        SwitchLanguage(choice.language);
        // The main window puts every text, its menus included, in the new
        // language: no restart is needed, so none is asked for.
        PostToMainFrame(g_LanguageChangedEvent);
    }
    // The configuration of the profile is open only for the rest of this function. The colours and
    // the clean-up are written to it, it is flushed, and reset releases it.
    g_Config = OpenConfigStore(g_ProfileName);
    ApplyConnectionColours(choice.colours, g_Config.get());
    ApplyCleanup(choice);
    // The repaint comes after the colours have been written, so the new colours are what get
    // drawn.
    RefreshMainWindow();
    if (g_Config)
        g_Config->Flush();
    g_Config.reset();
}
