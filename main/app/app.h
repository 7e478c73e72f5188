// The application object: the program's start-up, and what it owns for the
// whole run (the locale, the rich-text style sheet and the printing object).
#pragma once

#include <wx/app.h>

class wxLocale;
class wxRichTextPrinting;
class wxRichTextStyleSheet;

class MyApp : public wxApp {
public:
    // The end without the quit handler (the toolkit ended the event loop):
    // stores the history and stops the store.
    ~MyApp() override;

    // The whole start-up, once, on the GUI thread: translations, images,
    // folders, configuration, login, caches, history, the main window and
    // the background threads. False when the configuration or the login did
    // not succeed.
    bool OnInit() override;

    // Fills m_styleSheet with the styles every rich-text editor offers.
    void BuildStyleSheet();

    wxRichTextPrinting* m_printing = nullptr;
    wxRichTextStyleSheet* m_styleSheet = nullptr;
    wxLocale* m_locale = nullptr;

private:
    // The language of the system, then, after the login, the user's.
    void ReplaceLocale(const std::string& language);
    // Start-up went as far as the main window: the history is the user's.
    bool m_started = false;
};

wxDECLARE_APP(MyApp);

// Sets the page header and the title of the printing object (the name of
// the print job and of the preview window). GUI thread.
void SetPrintingTitle(wxString title);
