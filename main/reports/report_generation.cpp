/*
 * Builds and runs the window of one generated report. The constructor lays out a panel with a
 * rich-text editor and a Close button, and routes the menu commands to the editor. It shows the
 * frame, installs the menu bar, then has the ReportGenerator member turn the template into
 * rich-text XML, which ShowReport loads into the editor. The Close button, the close box and
 * Escape all end in CloseReport, which takes the window off g_ReportWindows before destroying it.
 * The destructor does the same for a window that dies without being closed. The print commands
 * first make the shared printing object open its dialogs over this window.
 */
#include "reports/report_generation.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextprint.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <algorithm>
#include <utility>

#include "reports/rich_text_editor.h"
#include "shell/bitmap_panel.h"
#include "shell/connection_background.h"
#include "shell/globals.h"
#include "shell/main_window_seam.h"
#include "shell/rich_text_services.h"

// Filled by OpenReportWindow; an entry leaves in CloseReport or, failing that, in the destructor,
// so no destroyed window stays listed.
std::vector<ReportGeneration*> g_ReportWindows;

namespace {

// The Close button's id; only the button's own Bind uses it.
constexpr int IdCloseReport = 5101;

}  // namespace

// Print, preview and page setup go through the frame's handlers so the printing parent is switched
// first; every other menu command is bound at run time by RouteReportMenus.
wxBEGIN_EVENT_TABLE(ReportGeneration, wxFrame)
    EVT_MENU(wxID_PREVIEW, ReportGeneration::OnPreview)
    EVT_MENU(wxID_PRINT, ReportGeneration::OnPrint)
    EVT_MENU(IdEditorPageSetup, ReportGeneration::OnPageSetup)
wxEND_EVENT_TABLE()

ReportGeneration::ReportGeneration(wxWindow*, std::string reportName,
                                   const std::string& templateText)
    : wxFrame(nullptr, wxID_ANY, _("Report Generation : ") + wxString::FromUTF8(reportName),
              wxDefaultPosition, wxSize(750, 600),
              wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX, "frame")
    , m_templateText(templateText)
    , m_reportName(std::move(reportName))
{
    // The size_t cast of a negative index is never used, because the condition tests
    // g_ConnectionIndex >= 0 before either bounds check.
    const size_t connection = static_cast<size_t>(g_ConnectionIndex);
    // The default colour is applied only for a connection that has custom colours and no colour
    // bitmap; when ConnectionColour yields nothing, the frame keeps its own background.
    if (g_ConnectionIndex >= 0 && connection < g_ConnectionCustomColors.size() &&
        connection < g_ConnectionColorBitmap.size() && g_ConnectionCustomColors[connection] &&
        !g_ConnectionColorBitmap[connection]) {
        if (const auto colour =
                ConnectionColour(g_DefaultColorRed, g_DefaultColorGreen, g_DefaultColorBlue))
            SetBackgroundColour(*colour);
    }

    m_sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(m_sizer);
    auto* panel = NewDefaultBackgroundPanel(this);
    m_sizer->Add(panel, 1, wxEXPAND);
    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    panel->SetSizer(panelSizer);

    // ShowReport loads with wxRICHTEXT_TYPE_XML, which needs the XML handler registered before the
    // first load.
    EnsureRichTextXmlHandler();
    // The main window is the initial printing parent; PrintOverThisWindow re-points it to this
    // frame before each print command.
    if (AppRichText().printing && MainFrameWindow())
        AppRichText().printing->SetParentWindow(MainFrameWindow());

    m_editor = new RichTextEditor(panel, 0);
    m_editor->m_control->SetFont(
        wxFont(12, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    // Without the application's styles the list commands find no list.
    if (AppRichText().style_sheet)
        m_editor->m_control->SetStyleSheet(AppRichText().style_sheet);
    panelSizer->Add(m_editor, 1, wxEXPAND | wxALL, 0);

    // The button and the close box both end in CloseReport, and OnCloseWindow never vetoes, so a
    // close request always ends the window.
    m_closeButton = new wxButton(panel, IdCloseReport, _("Close"));
    panelSizer->Add(m_closeButton, 0, wxALIGN_CENTER | wxALL, 5);
    m_closeButton->Bind(wxEVT_BUTTON, &ReportGeneration::OnClose, this);
    Bind(wxEVT_CLOSE_WINDOW, &ReportGeneration::OnCloseWindow, this);
    // Escape calls Close(), which sends the close event that OnCloseWindow handles.
    m_escapeKey.Register();

    // The bindings are made by id on the frame, so they take effect once BuildMenuBar installs a
    // bar carrying those ids.
    RouteReportMenus(this, m_editor);

    Centre(wxBOTH);
    Show();
    // The bar before the report: it shrinks the editor, and a large report
    // would otherwise be laid out twice.
    BuildMenuBar();
    // This layout runs after the bar is installed, so the editor gets its final size before the
    // report is loaded.
    Layout();
    m_editor->Layout();

    {
        // The busy cursor lasts only through generation and loading; it is gone before any message
        // box appears.
        wxBusyCursor busy;
        const wxString report = GenerateReport();
        // When a topic read failed, GenerateReport returns an empty string, so nothing is loaded
        // and m_loaded stays false.
        if (!m_generator.ReadFailed())
            m_loaded = ShowReport(report);
    }
    // The window is raised before any message box so the box opens over it.
    Raise();
    // The read failure is reported in preference to the load failure, since m_loaded is also false
    // in that case.
    if (m_generator.ReadFailed())
        wxMessageBox(_("A topic of the report could not be read: the report was not generated."),
                     _("Report Generation"), wxOK | wxICON_ERROR, this);
    else if (!m_loaded)
        wxMessageBox(_("The generated report could not be shown."), _("Report Generation"),
                     wxOK | wxICON_ERROR, this);
}

ReportGeneration::~ReportGeneration()
{
    // A window destroyed without closing (the process ends) leaves the list too.
    auto found = std::find(g_ReportWindows.begin(), g_ReportWindows.end(), this);
    if (found != g_ReportWindows.end())
        g_ReportWindows.erase(found);
}

// With no topic on display, the report is generated for an empty TopicRecord with no note and a
// scope filter of 0.
wxString ReportGeneration::GenerateReport()
{
    const TopicRecord* topic = CurrentTopic();
    if (!topic)
        return m_generator.GenerateReport(m_templateText, TopicRecord(), std::string(), 0);
    return m_generator.GenerateReport(m_templateText, *topic, CurrentNoteText(),
                                      CurrentScopeFilter());
}

// The text is loaded through a UTF-8 memory stream. The selection, layout, caret and focus steps
// run even when the load fails, and only the result tells the caller about the failure.
bool ReportGeneration::ShowReport(const wxString& report)
{
    RichTextControl* control = m_editor->m_control;
    const wxScopedCharBuffer utf8 = report.utf8_str();
    wxMemoryInputStream in(utf8.data(), utf8.length());
    bool loaded;
    {
        wxLogNull quiet;  // the window tells the failure once
        loaded = control->GetBuffer().LoadFile(in, wxRICHTEXT_TYPE_XML);
    }
    control->SelectNone();
    control->LayoutContent();
    control->SetInsertionPoint(0);
    control->Refresh();
    control->SetFocus();
    return loaded;
}

// This is the same text the constructor passes as the title; ApplyLabels recomputes it so the
// translation follows the current language.
wxString ReportGeneration::WindowTitle() const
{
    return _("Report Generation : ") + wxString::FromUTF8(m_reportName);
}

// The method is idempotent; ApplyLabels clears m_menuBar first to force a rebuild.
void ReportGeneration::BuildMenuBar()
{
    if (m_menuBar)
        return;
    m_menuBar = MakeReportMenuBar();
    SetMenuBar(m_menuBar);
}

void ReportGeneration::ApplyLabels()
{
    m_closeButton->SetLabel(_("Close"));
    m_editor->ApplyToolTips();
    SetTitle(WindowTitle());
    // The menus follow the language as the main window's do.
    wxMenuBar* old = m_menuBar;
    m_menuBar = nullptr;
    // The old bar is detached before the new one is built and is deleted only afterwards. The
    // frame therefore never holds a pointer to a deleted bar.
    SetMenuBar(nullptr);
    BuildMenuBar();
    delete old;
    Layout();
}

// Removing the window from the list first means the destructor's search later finds nothing.
// Destroy() ends the window through wxWidgets' deferred deletion of top-level windows.
void ReportGeneration::CloseReport()
{
    auto found = std::find(g_ReportWindows.begin(), g_ReportWindows.end(), this);
    if (found != g_ReportWindows.end())
        g_ReportWindows.erase(found);
    Destroy();
}

void ReportGeneration::OnClose(wxCommandEvent&) { CloseReport(); }

void ReportGeneration::OnCloseWindow(wxCloseEvent&) { CloseReport(); }

// Pages and the page setup dialog open over this window, not the main one.
void ReportGeneration::PrintOverThisWindow()
{
    // When no printing object exists this does nothing, and the editor's handler runs as is.
    if (wxRichTextPrinting* printing = AppRichText().printing)
        printing->SetParentWindow(this);
}

void ReportGeneration::OnPreview(wxCommandEvent& event)
{
    PrintOverThisWindow();
    m_editor->OnPreview(event);
}

void ReportGeneration::OnPrint(wxCommandEvent& event)
{
    PrintOverThisWindow();
    m_editor->OnPrint(event);
}

void ReportGeneration::OnPageSetup(wxCommandEvent& event)
{
    PrintOverThisWindow();
    m_editor->OnPageSetup(event);
}

// Each call builds a new bar, which the caller installs with SetMenuBar. The custom labels are
// translated at build time, so a change of language requires a rebuild. The stock ids take
// wxWidgets' stock labels and accelerators.
wxMenuBar* MakeReportMenuBar()
{
    auto* print = new wxMenu;
    print->Append(IdEditorPageSetup, _("Page Setup"), _("Page setup"));
    print->Append(wxID_PRINT);
    print->Append(wxID_PREVIEW);

    auto* edit = new wxMenu;
    edit->Append(wxID_UNDO);
    edit->Append(wxID_REDO);
    edit->AppendSeparator();
    edit->Append(wxID_CUT);
    edit->Append(wxID_COPY);
    edit->Append(wxID_PASTE, _("&Paste"));
    edit->AppendSeparator();
    edit->Append(wxID_SELECTALL, _("Select all"));

    auto* format = new wxMenu;
    format->Append(wxID_BOLD, _("Bold") + " \tCtrl+B");
    format->Append(wxID_ITALIC, _("Italic") + " \tCtrl+I");
    format->Append(wxID_UNDERLINE, _("Underlined") + " \tCtrl+U");
    format->AppendSeparator();
    format->Append(wxID_JUSTIFY_LEFT);
    format->Append(wxID_JUSTIFY_RIGHT);
    format->Append(wxID_JUSTIFY_CENTER);
    format->AppendSeparator();
    format->Append(wxID_INDENT);
    format->Append(wxID_UNINDENT);
    format->AppendSeparator();
    format->Append(IdEditorMoreSpacing, _("Increase Paragraph &Spacing"));
    format->Append(IdEditorLessSpacing, _("Decrease &Paragraph Spacing"));
    format->AppendSeparator();
    format->Append(IdEditorLineSpacingNormal, _("Normal Line Spacing"));
    format->Append(IdEditorLineSpacingHalf, _("1.5"));
    format->Append(IdEditorLineSpacingDouble, _("Double Line Spacing"));
    format->AppendSeparator();
    format->Append(IdEditorFont, _("Font"));
    format->Append(IdEditorParagraph, _("&Paragraph..."));
    format->Append(IdEditorFontAndParagraph, _("Font and Pa&ragraph...") + "\tShift+Ctrl+F");

    auto* lists = new wxMenu;
    lists->Append(IdEditorBulletsAndNumbering, _("Bullets and &Numbering") + "..");
    lists->AppendSeparator();
    lists->Append(IdEditorNumberedOutline, _("Numbered outline"));
    lists->Append(IdEditorItemizeList, _("Itemize List"));
    lists->Append(IdEditorRenumberList, _("Renumber List"));
    lists->Append(IdEditorPromoteList, _("Promote List Items"));
    lists->Append(IdEditorDemoteList, _("Demote List Items"));
    lists->Append(IdEditorClearList, _("Clear List Formatting"));

    auto* insert = new wxMenu;
    insert->Append(IdEditorImage, _("&Image from file..."));
    insert->Append(IdEditorSymbol, _("&Symbol..."));

    auto* bar = new wxMenuBar;
    bar->Append(print, _("&Print"));
    bar->Append(edit, _("&Edit"));
    bar->Append(format, _("F&ormat"));
    bar->Append(lists, _("&Lists"));
    bar->Append(insert, _("&Insert"));
    return bar;
}

void RouteReportMenus(wxWindow* frame, RichTextEditor* editor)
{
    // The edit commands that the editor's operations do not cover go to
    // the control itself.
    RichTextControl* control = editor->m_control;
    frame->Bind(wxEVT_MENU, [control](wxCommandEvent&) { control->Cut(); }, wxID_CUT);
    frame->Bind(wxEVT_MENU, [control](wxCommandEvent&) { control->Copy(); }, wxID_COPY);
    frame->Bind(wxEVT_MENU, [control](wxCommandEvent&) { control->Paste(); }, wxID_PASTE);
    frame->Bind(wxEVT_MENU, [control](wxCommandEvent&) { control->SelectAll(); }, wxID_SELECTALL);
    // The rest are the editor's own operations.
    using Operation = void (RichTextEditor::*)(wxCommandEvent&);
    // All three line-spacing ids go to the single OnLineSpacing handler, which receives the event
    // carrying the id that was chosen.
    const std::pair<int, Operation> editorCommands[] = {
        {wxID_UNDO, &RichTextEditor::OnUndo},
        {wxID_REDO, &RichTextEditor::OnRedo},
        {wxID_BOLD, &RichTextEditor::OnBold},
        {wxID_ITALIC, &RichTextEditor::OnItalic},
        {wxID_UNDERLINE, &RichTextEditor::OnUnderline},
        {wxID_JUSTIFY_LEFT, &RichTextEditor::OnAlignLeft},
        {wxID_JUSTIFY_CENTER, &RichTextEditor::OnCentre},
        {wxID_JUSTIFY_RIGHT, &RichTextEditor::OnAlignRight},
        {IdEditorFont, &RichTextEditor::OnFont},
        {wxID_INDENT, &RichTextEditor::OnIndent},
        {wxID_UNINDENT, &RichTextEditor::OnUnindent},
        {IdEditorParagraph, &RichTextEditor::OnParagraph},
        {IdEditorFontAndParagraph, &RichTextEditor::OnFontAndParagraph},
        {IdEditorMoreSpacing, &RichTextEditor::OnMoreSpacing},
        {IdEditorLessSpacing, &RichTextEditor::OnLessSpacing},
        {IdEditorLineSpacingHalf, &RichTextEditor::OnLineSpacing},
        {IdEditorLineSpacingDouble, &RichTextEditor::OnLineSpacing},
        {IdEditorLineSpacingNormal, &RichTextEditor::OnLineSpacing},
        {IdEditorNumberedOutline, &RichTextEditor::OnNumberedOutline},
        {IdEditorBulletsAndNumbering, &RichTextEditor::OnBulletsAndNumbering},
        {IdEditorItemizeList, &RichTextEditor::OnItemizeList},
        {IdEditorRenumberList, &RichTextEditor::OnRenumberList},
        {IdEditorPromoteList, &RichTextEditor::OnPromoteList},
        {IdEditorDemoteList, &RichTextEditor::OnDemoteList},
        {IdEditorClearList, &RichTextEditor::OnClearList},
        {IdEditorSymbol, &RichTextEditor::OnSymbol},
        {IdEditorImage, &RichTextEditor::OnImage},
    };
    // Each binding copies the editor pointer and its own member pointer, so the array can go out
    // of scope after the loop.
    for (const auto& [id, operation] : editorCommands)
        frame->Bind(
            wxEVT_MENU,
            [editor, op = operation](wxCommandEvent& event) { (editor->*op)(event); },
            id);
}

// The constructor has already generated and shown the report by the time the window is listed
// here.
ReportGeneration* OpenReportWindow(wxWindow* parent, const std::string& reportName,
                                   const std::string& templateText)
{
    auto* window = new ReportGeneration(parent, reportName, templateText);
    g_ReportWindows.push_back(window);
    return window;
}
