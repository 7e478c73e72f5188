// The window of one generated report: the report of a template for the
// topic on display, in a mode-0 rich-text editor where the user can edit,
// format and print it. Nothing is written back. GUI thread only.
#pragma once

#include <wx/frame.h>

#include <string>
#include <vector>

#include "reports/report_generator.h"
#include "shell/platform/escape_key.h"

class RichTextEditor;
class wxBoxSizer;
class wxButton;
class wxMenuBar;

class ReportGeneration : public wxFrame {
public:
    // A top-level window of its own (parent is not its parent): generates
    // the report of templateText for the main window's topic on display
    // and shows it. The caller appends it to g_ReportWindows.
    ReportGeneration(wxWindow* parent, std::string reportName, const std::string& templateText);
    ~ReportGeneration() override;

    // The title, the button, the tools' tips and the menus in the current
    // language.
    void ApplyLabels();
    // Builds and installs the menu bar; nothing once it exists.
    void BuildMenuBar();
    void OnClose(wxCommandEvent& event);

    // The report of the template for the main window's topic on display,
    // as rich-text XML.
    wxString GenerateReport();
    // Loads a report into the editor, lays it out once and puts the caret
    // at its start; false when it could not be read.
    bool ShowReport(const wxString& report);

    // The title in the current language.
    wxString WindowTitle() const;

    wxBoxSizer* m_sizer = nullptr;
    RichTextEditor* m_editor = nullptr;
    wxButton* m_closeButton = nullptr;
    std::string m_templateText;
    std::string m_reportName;
    wxMenuBar* m_menuBar = nullptr;
    ReportGenerator m_generator;
    // False when the generated report could not be loaded.
    bool m_loaded = false;

private:
    void OnCloseWindow(wxCloseEvent& event);
    void OnPreview(wxCommandEvent& event);
    void OnPrint(wxCommandEvent& event);
    void OnPageSetup(wxCommandEvent& event);
    void PrintOverThisWindow();
    // Leaves g_ReportWindows and goes.
    void CloseReport();

    // Escape closes the window as its close box does.
    EscapeKey m_escapeKey{this, [this](wxKeyEvent&) { Close(); }};
    wxDECLARE_EVENT_TABLE();
};

// The open report windows, in opening order.
extern std::vector<ReportGeneration*> g_ReportWindows;
class ReportEdition;
// The open report editors, in opening order.
extern std::vector<ReportEdition*> g_ReportEditors;

// The menu bar of the report windows (print, edit, format, lists, insert),
// in the current language.
wxMenuBar* MakeReportMenuBar();
// Routes the menu bar's edit, format, list and insert commands of frame to
// the editor's operations, and cut, copy, paste and select-all to its
// control.
void RouteReportMenus(wxWindow* frame, RichTextEditor* editor);

// Opens the report window of a template document (the text as stored,
// unescaped) for the topic on display, and lists it.
ReportGeneration* OpenReportWindow(wxWindow* parent, const std::string& reportName,
                                   const std::string& templateText);
