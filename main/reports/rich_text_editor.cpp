/*
 * Provides the rich-text editing panel: a toolbar of edit and format tools above a
 * RichTextControl, with handlers for character and paragraph formatting, lists, printing, symbols,
 * images, page breaks and field insertion. The control passes its context menu to its parent
 * editor, whose menu in mode 1 adds submenus that insert property and field placeholders taken
 * from the owning ReportEditorView and the global field lists. Mode 1 also takes its print title
 * from that view's topic, section and part. The constructor refills the field label lists and
 * registers the XML handler that GetEditorXml needs to save a part's buffer as XML text. Menu ids
 * created at run time are bound lazily and only once, so a menu can grow between popups.
 */
#include "reports/rich_text_editor.h"

#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextformatdlg.h>
#include <wx/richtext/richtextprint.h>
#include <wx/richtext/richtextstyledlg.h>
#include <wx/richtext/richtextstyles.h>
#include <wx/richtext/richtextsymboldlg.h>
#include <wx/richtext/richtextxml.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <algorithm>

#include "reports/report_fields.h"
#include "shell/globals.h"
#include "shell/main_window_seam.h"
#include "shell/platform/folders.h"
#include "shell/program_images.h"
#include "shell/rich_text_services.h"
#include "shell/shown_text.h"

// Parallel to kFieldTexts and to each other, rebuilt by every editor's constructor;
// BuildContextMenu reads them with at(), so they must hold FieldTokenCount entries first.
std::vector<wxString> g_ReportFieldLabels;
std::vector<wxString> g_ReportFieldHelps;

namespace {

// Tenths of a millimetre per indent step, and of paragraph spacing.
constexpr int IndentStep = 100;
constexpr int SpacingStep = 20;

// The suffix is appended after translation, so "(-1)" or " 2" stays the same in every language.
struct FieldText {
    const char* label;
    const char* labelSuffix;
    const char* help;
    const char* helpSuffix;
};

// Index for index with g_ReportFieldTokens; the suffixes stay untranslated.
const FieldText kFieldTexts[FieldTokenCount] = {
    {wxTRANSLATE("Topic Name"), "", wxTRANSLATE("Name of the current topic"), ""},
    {wxTRANSLATE("Topic Name"), " (-1)", wxTRANSLATE("Name of the topic one level upper"), ""},
    {wxTRANSLATE("Topic Name"), " (-2)", wxTRANSLATE("Name of the topic two levels upper"), ""},
    {wxTRANSLATE("Topic Name"), " (-3)", wxTRANSLATE("Name of the topic three levels upper"), ""},
    {wxTRANSLATE("Topic Name"), " (-4)", wxTRANSLATE("Name of the topic four levels upper"), ""},
    {wxTRANSLATE("Topic Name"), " (-5)", wxTRANSLATE("Name of the topic five levels upper"), ""},
    {wxTRANSLATE("Topic Id"), "", wxTRANSLATE("Id of the topic"), ""},
    {wxTRANSLATE("Topic Id"), " (-1)", wxTRANSLATE("Id of the topic one level upper"), ""},
    {wxTRANSLATE("Topic Id"), " (-2)", wxTRANSLATE("Id of the topic two level upper"), ""},
    {wxTRANSLATE("Topic Id"), " (-3)", wxTRANSLATE("Id of the topic three level upper"), ""},
    {wxTRANSLATE("Topic Id"), " (-4)", wxTRANSLATE("Id of the topic four level upper"), ""},
    {wxTRANSLATE("Topic Id"), " (-5)", wxTRANSLATE("Id of the topic five level upper"), ""},
    {wxTRANSLATE("Topic Author"), "", wxTRANSLATE("Author of the topic"), ""},
    {wxTRANSLATE("Last Modification Date"), "",
     wxTRANSLATE("Date of the last modification of the topic"), ""},
    {wxTRANSLATE("Access rights"), "", wxTRANSLATE("Access rights of the topic"), ""},
    {wxTRANSLATE("Scope"), " 1", wxTRANSLATE("First scope of the topic"), ""},
    {wxTRANSLATE("Scope"), " 2", wxTRANSLATE("Second scope of the topic"), ""},
    {wxTRANSLATE("Scope"), " 3", wxTRANSLATE("Third scope of the topic"), ""},
    {wxTRANSLATE("Scope"), " 4", wxTRANSLATE("Fourth scope of the topic"), ""},
    {wxTRANSLATE("Scope"), " 5", wxTRANSLATE("Fifth scope of the topic"), ""},
    {wxTRANSLATE("Scope"), " 6", wxTRANSLATE("Sixth scope of the topic"), ""},
    {wxTRANSLATE("Scope"), " 7", wxTRANSLATE("Seventh scope of the topic"), ""},
    {wxTRANSLATE("Scope"), " 8", wxTRANSLATE("Eighth scope of the topic"), ""},
    {wxTRANSLATE("Scope"), " 9", wxTRANSLATE("Ninth scope of the topic"), ""},
    {wxTRANSLATE("Scope"), " 10", wxTRANSLATE("Tenth scope of the topic"), ""},
    {wxTRANSLATE("Topic Notes"), "", wxTRANSLATE("Notes from the topic"), ""},
    {wxTRANSLATE("Numbering"), " (1, 2, 3)", wxTRANSLATE("Numbering order using the style"),
     " '1,  2,  3' "},
    {wxTRANSLATE("Numbering"), " (I, II, III)", wxTRANSLATE("Numbering order using the style"),
     " 'I, II, III'"},
    {wxTRANSLATE("Numbering"), " (i, ii, iii)", wxTRANSLATE("Numbering order using the style"),
     " 'i, ii, iii'"},
    {wxTRANSLATE("Numbering"), " (A, B, C)", wxTRANSLATE("Numbering order using the style"),
     " 'A,  B,  C'"},
    {wxTRANSLATE("Numbering"), " (a, b, c)", wxTRANSLATE("Numbering order using the style"),
     " 'a,  b,  c'"},
};

// The help text is also the source of the tool's tooltip; separatorAfter puts a toolbar separator
// after the tool.
struct EditorTool {
    int id;
    const char* help;
    const char* picture;
    bool separatorAfter;
};

// The order here is the toolbar's order; each id is handled by the event table or a Bind in the
// constructor.
const EditorTool kEditorTools[] = {
    {wxID_CUT, wxTRANSLATE("Cu&t"), "note_cut.png", false},
    {wxID_COPY, wxTRANSLATE("&Copy"), "note_copy.png", false},
    {wxID_PASTE, wxTRANSLATE("Paste"), "note_paste.png", true},
    {wxID_UNDO, wxTRANSLATE("Undo last action"), "note_undo.png", false},
    {wxID_REDO, wxTRANSLATE("Redo last action"), "note_redo.png", true},
    {wxID_BOLD, wxTRANSLATE("Bold"), "note_bold.png", false},
    {wxID_ITALIC, wxTRANSLATE("Italic"), "note_italic.png", false},
    {wxID_UNDERLINE, wxTRANSLATE("Underlined"), "note_underline.png", true},
    {wxID_JUSTIFY_LEFT, wxTRANSLATE("Align Left"), "note_align_left.png", false},
    {wxID_JUSTIFY_CENTER, wxTRANSLATE("Centre"), "note_centre.png", false},
    {wxID_JUSTIFY_RIGHT, wxTRANSLATE("Align Right"), "note_align_right.png", true},
    {wxID_INDENT, wxTRANSLATE("Indent"), "note_indent.png", false},
    {wxID_UNINDENT, wxTRANSLATE("&Unindent"), "note_unindent.png", true},
    {IdEditorFont, wxTRANSLATE("Font"), "note_font.png", true},
    {IdEditorPageBreak, wxTRANSLATE("Page Break"), "report_page_break.png", false},
};

void FillFieldLists()
{
    // Cleared first so each new editor replaces the lists instead of doubling them; translation
    // happens now, in the current language.
    g_ReportFieldLabels.clear();
    g_ReportFieldHelps.clear();
    for (const FieldText& field : kFieldTexts) {
        g_ReportFieldLabels.push_back(wxGetTranslation(field.label) + field.labelSuffix);
        g_ReportFieldHelps.push_back(wxGetTranslation(field.help) + field.helpSuffix);
    }
}

}  // namespace

void EnsureRichTextXmlHandler()
{
    // The constructor and GetEditorXml both call this, so the check keeps a second handler from
    // being added.
    if (!wxRichTextBuffer::FindHandler(wxRICHTEXT_TYPE_XML))
        wxRichTextBuffer::AddHandler(new wxRichTextXMLHandler("XML", "xml", wxRICHTEXT_TYPE_XML));
}

wxBEGIN_EVENT_TABLE(RichTextControl, wxRichTextCtrl)
    EVT_CONTEXT_MENU(RichTextControl::OnContextMenu)
wxEND_EVENT_TABLE()

RichTextControl::RichTextControl(wxWindow* parent, int id)
    : wxRichTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                     wxVSCROLL | wxHSCROLL | wxNO_BORDER | wxWANTS_CHARS, wxDefaultValidator,
                     "text")
{
}

RichTextControl::~RichTextControl() = default;

void RichTextControl::OnContextMenu(wxContextMenuEvent& event)
{
    // The event is not skipped, so wxRichTextCtrl's own context menu never shows; outside a
    // RichTextEditor nothing pops up.
    if (auto* editor = dynamic_cast<RichTextEditor*>(GetParent()))
        editor->OnContextMenu(event);
}

wxBEGIN_EVENT_TABLE(RichTextEditor, wxPanel)
    EVT_CONTEXT_MENU(RichTextEditor::OnContextMenu)
    EVT_MENU(wxID_BOLD, RichTextEditor::OnBold)
    EVT_MENU(wxID_ITALIC, RichTextEditor::OnItalic)
    EVT_MENU(wxID_UNDERLINE, RichTextEditor::OnUnderline)
    EVT_MENU(wxID_JUSTIFY_LEFT, RichTextEditor::OnAlignLeft)
    EVT_MENU(wxID_JUSTIFY_CENTER, RichTextEditor::OnCentre)
    EVT_MENU(wxID_JUSTIFY_RIGHT, RichTextEditor::OnAlignRight)
    EVT_MENU(IdEditorFont, RichTextEditor::OnFont)
    EVT_MENU(wxID_INDENT, RichTextEditor::OnIndent)
    EVT_MENU(wxID_UNINDENT, RichTextEditor::OnUnindent)
    EVT_MENU(wxID_PRINT, RichTextEditor::OnPrint)
    EVT_MENU(wxID_PREVIEW, RichTextEditor::OnPreview)
    EVT_MENU(IdEditorPageSetup, RichTextEditor::OnPageSetup)
    EVT_MENU(IdEditorNumberedOutline, RichTextEditor::OnNumberedOutline)
    EVT_MENU(IdEditorBulletsAndNumbering, RichTextEditor::OnBulletsAndNumbering)
    EVT_MENU(IdEditorItemizeList, RichTextEditor::OnItemizeList)
    EVT_MENU(IdEditorRenumberList, RichTextEditor::OnRenumberList)
    EVT_MENU(IdEditorPromoteList, RichTextEditor::OnPromoteList)
    EVT_MENU(IdEditorDemoteList, RichTextEditor::OnDemoteList)
    EVT_MENU(IdEditorClearList, RichTextEditor::OnClearList)
    EVT_MENU(IdEditorSymbol, RichTextEditor::OnSymbol)
    EVT_MENU(IdEditorImage, RichTextEditor::OnImage)
    EVT_MENU(wxID_UNDO, RichTextEditor::OnUndo)
    EVT_MENU(wxID_REDO, RichTextEditor::OnRedo)
    EVT_MENU(IdEditorPageBreak, RichTextEditor::OnPageBreak)
wxEND_EVENT_TABLE()

RichTextEditor::RichTextEditor(wxWindow* parent, int mode, ReportEditorView* frame)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "panel")
    , m_mode(mode)
    , m_frame(frame)
    , m_cutId(NewControlId())
    , m_copyId(NewControlId())
    , m_pasteId(NewControlId())
{
    // Built once and reused by every OnPageBreak.
    m_pageBreakStyle.SetFlags(wxTEXT_ATTR_PAGE_BREAK);
    m_pageBreakStyle.SetPageBreak(true);
    // Refills the global lists that BuildContextMenu's field submenu reads.
    FillFieldLists();
    EnsureRichTextXmlHandler();

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_toolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTB_HORIZONTAL | wxNO_BORDER, "toolbar");
    m_toolBar->SetToolBitmapSize(wxSize(16, 16));
    // The helps are the menus' labels.
    for (const EditorTool& tool : kEditorTools) {
        // No label; the help passes through ToolTipOfLabel to become the short help.
        m_toolBar->AddTool(tool.id, wxEmptyString, ProgramBitmap(tool.picture),
                           ToolTipOfLabel(tool.help));
        if (tool.separatorAfter)
            m_toolBar->AddSeparator();
    }
    // Tools appear only after Realize.
    m_toolBar->Realize();
    sizer->Add(m_toolBar, 0, wxALL, 0);

    // Proportion 1 and wxEXPAND give the control all space the toolbar leaves.
    m_control = new RichTextControl(this, IdEditorControl);
    sizer->Add(m_control, 1, wxEXPAND | wxALL, 0);
    SetSizer(sizer);
    Layout();

    // The edit tools and the context menu's edit items act on the control;
    // nothing else would pass them on in a generated report's window.
    auto cut = [this](wxCommandEvent&) { m_control->Cut(); };
    auto copy = [this](wxCommandEvent&) { m_control->Copy(); };
    auto paste = [this](wxCommandEvent&) { m_control->Paste(); };
    Bind(wxEVT_MENU, cut, wxID_CUT);
    Bind(wxEVT_MENU, copy, wxID_COPY);
    Bind(wxEVT_MENU, paste, wxID_PASTE);
    // The popup's items use the ids made in the initializer list but run the same lambdas as the
    // toolbar.
    Bind(wxEVT_MENU, cut, m_cutId);
    Bind(wxEVT_MENU, copy, m_copyId);
    Bind(wxEVT_MENU, paste, m_pasteId);
    // Menu entries that share the editor's operations.
    Bind(wxEVT_MENU, &RichTextEditor::OnParagraph, this, IdEditorParagraph);
    Bind(wxEVT_MENU, &RichTextEditor::OnFontAndParagraph, this, IdEditorFontAndParagraph);
    Bind(wxEVT_MENU, &RichTextEditor::OnMoreSpacing, this, IdEditorMoreSpacing);
    Bind(wxEVT_MENU, &RichTextEditor::OnLessSpacing, this, IdEditorLessSpacing);
    // One binding covers the whole id range from Half to Normal; OnLineSpacing tells the ids
    // apart, and any id but Half and Double means single spacing.
    Bind(wxEVT_MENU, &RichTextEditor::OnLineSpacing, this, IdEditorLineSpacingHalf,
         IdEditorLineSpacingNormal);
}

RichTextEditor::~RichTextEditor() = default;

void RichTextEditor::ApplyToolTips()
{
    // Sets each short help again from kEditorTools through ToolTipOfLabel, as the constructor
    // does.
    for (const EditorTool& tool : kEditorTools)
        m_toolBar->SetToolShortHelp(tool.id, ToolTipOfLabel(tool.help));
}

wxRichTextRange RichTextEditor::ParagraphRange() const
{
    // The selection if there is one, else a zero-length range at the caret, e.g. caret 42 gives
    // (42, 42).
    if (m_control->HasSelection())
        return m_control->GetSelectionRange();
    const long caret = m_control->GetInsertionPoint();
    return wxRichTextRange(caret, caret);
}

void RichTextEditor::OnBold(wxCommandEvent&) { m_control->ApplyBoldToSelection(); }

void RichTextEditor::OnItalic(wxCommandEvent&) { m_control->ApplyItalicToSelection(); }

void RichTextEditor::OnUnderline(wxCommandEvent&) { m_control->ApplyUnderlineToSelection(); }

void RichTextEditor::OnAlignLeft(wxCommandEvent&)
{
    m_control->ApplyAlignmentToSelection(wxTEXT_ALIGNMENT_LEFT);
}

void RichTextEditor::OnCentre(wxCommandEvent&)
{
    m_control->ApplyAlignmentToSelection(wxTEXT_ALIGNMENT_CENTRE);
}

void RichTextEditor::OnAlignRight(wxCommandEvent&)
{
    m_control->ApplyAlignmentToSelection(wxTEXT_ALIGNMENT_RIGHT);
}

void RichTextEditor::RunFormattingDialog(long pages, int flags)
{
    // Without a selection the whole buffer is the range: a last position of 120 gives (0, 121).
    const wxRichTextRange range = m_control->HasSelection()
                                      ? m_control->GetSelectionRange()
                                      : wxRichTextRange(0, m_control->GetLastPosition() + 1);
    wxRichTextFormattingDialog dialog(pages, this, _("Formatting"), wxID_ANY);
    dialog.GetStyle(m_control, range);
    // The style is applied only on OK; a cancel changes nothing.
    if (dialog.ShowModal() == wxID_OK)
        dialog.ApplyStyle(m_control, range, flags);
}

void RichTextEditor::OnFont(wxCommandEvent&)
{
    // Characters only, so paragraph attributes of the range are left alone.
    RunFormattingDialog(wxRICHTEXT_FORMAT_FONT, wxRICHTEXT_SETSTYLE_WITH_UNDO |
                                                    wxRICHTEXT_SETSTYLE_OPTIMIZE |
                                                    wxRICHTEXT_SETSTYLE_CHARACTERS_ONLY);
}

void RichTextEditor::OnParagraph(wxCommandEvent&)
{
    RunFormattingDialog(wxRICHTEXT_FORMAT_TABS | wxRICHTEXT_FORMAT_BULLETS |
                            wxRICHTEXT_FORMAT_INDENTS_SPACING,
                        wxRICHTEXT_SETSTYLE_WITH_UNDO | wxRICHTEXT_SETSTYLE_OPTIMIZE);
}

void RichTextEditor::OnFontAndParagraph(wxCommandEvent&)
{
    RunFormattingDialog(wxRICHTEXT_FORMAT_FONT | wxRICHTEXT_FORMAT_TABS |
                            wxRICHTEXT_FORMAT_BULLETS | wxRICHTEXT_FORMAT_INDENTS_SPACING,
                        wxRICHTEXT_SETSTYLE_WITH_UNDO | wxRICHTEXT_SETSTYLE_OPTIMIZE);
}

void RichTextEditor::OnIndent(wxCommandEvent&)
{
    wxRichTextAttr attributes;
    attributes.SetFlags(wxTEXT_ATTR_LEFT_INDENT);
    // The indent is read at the caret, not at the selection's start; if it cannot be read nothing
    // changes.
    if (!m_control->GetStyle(m_control->GetInsertionPoint(), attributes))
        return;
    // One step is 100, i.e. 10 mm: indents go 0, 100, 200.
    attributes.SetLeftIndent(attributes.GetLeftIndent() + IndentStep, 0);
    // Only the left indent flag stays, so SetStyle changes no other attribute.
    attributes.SetFlags(wxTEXT_ATTR_LEFT_INDENT);
    m_control->SetStyle(ParagraphRange(), attributes);
}

void RichTextEditor::OnUnindent(wxCommandEvent&)
{
    wxRichTextAttr attributes;
    attributes.SetFlags(wxTEXT_ATTR_LEFT_INDENT);
    if (!m_control->GetStyle(m_control->GetInsertionPoint(), attributes))
        return;
    // Already at the margin: nothing to undo.
    if (attributes.GetLeftIndent() <= 0)
        return;
    // The max keeps an odd indent from going negative: 50 becomes 0, not -50.
    attributes.SetLeftIndent(std::max(0L, attributes.GetLeftIndent() - IndentStep), 0);
    attributes.SetFlags(attributes.GetFlags() | wxTEXT_ATTR_LEFT_INDENT);
    m_control->SetStyle(ParagraphRange(), attributes);
}

void RichTextEditor::OnMoreSpacing(wxCommandEvent&)
{
    wxRichTextAttr attributes;
    attributes.SetFlags(wxTEXT_ATTR_PARA_SPACING_AFTER);
    if (!m_control->GetStyle(m_control->GetInsertionPoint(), attributes))
        return;
    // Each step adds 20: spacing goes 0, 20, 40.
    attributes.SetParagraphSpacingAfter(attributes.GetParagraphSpacingAfter() + SpacingStep);
    attributes.SetFlags(wxTEXT_ATTR_PARA_SPACING_AFTER);
    m_control->SetStyle(ParagraphRange(), attributes);
}

void RichTextEditor::OnLessSpacing(wxCommandEvent&)
{
    wxRichTextAttr attributes;
    attributes.SetFlags(wxTEXT_ATTR_PARA_SPACING_AFTER);
    if (!m_control->GetStyle(m_control->GetInsertionPoint(), attributes))
        return;
    // Below one step nothing changes: 15 stays 15 rather than becoming -5.
    if (attributes.GetParagraphSpacingAfter() < SpacingStep)
        return;
    attributes.SetParagraphSpacingAfter(attributes.GetParagraphSpacingAfter() - SpacingStep);
    attributes.SetFlags(wxTEXT_ATTR_PARA_SPACING_AFTER);
    m_control->SetStyle(ParagraphRange(), attributes);
}

void RichTextEditor::OnLineSpacing(wxCommandEvent& event)
{
    wxRichTextAttr attributes;
    attributes.SetFlags(wxTEXT_ATTR_LINE_SPACING);
    if (!m_control->GetStyle(m_control->GetInsertionPoint(), attributes))
        return;
    int spacing = 0;  // tenths of a line; 0 is single
    // 15 tenths is one and a half lines, 20 is double.
    if (event.GetId() == IdEditorLineSpacingHalf)
        spacing = 15;
    else if (event.GetId() == IdEditorLineSpacingDouble)
        spacing = 20;
    attributes.SetLineSpacing(spacing);
    attributes.SetFlags(wxTEXT_ATTR_LINE_SPACING);
    m_control->SetStyle(ParagraphRange(), attributes);
}

wxString RichTextEditor::PrintTitle() const
{
    // In mode 1, topic "Report", section "Person (Author)" and part 2 give "Report / Person
    // (Author) / Section Footer"; other part numbers add no suffix.
    if (m_mode == 1 && m_frame) {
        wxString text = m_frame->SelectedSectionLabel();
        switch (m_frame->CurrentPart()) {
        case 1: text += _(" / Section Header"); break;
        case 2: text += _(" / Section Footer"); break;
        case 3: text += _(" / Topic Header"); break;
        case 4: text += _(" / Topic Footer"); break;
        default: break;
        }
        return wxString::FromUTF8(m_frame->TopicName()) + " / " + text;
    }
    // Outside mode 1 the title is the current topic's name, or empty with no topic.
    return CurrentTopic() ? wxString::FromUTF8(CurrentTopic()->name) : wxString();
}

void RichTextEditor::SetPrintTitle()
{
    if (wxRichTextPrinting* printing = AppRichText().printing)
        SetPrintingTitleOf(*printing, PrintTitle());
}

void RichTextEditor::OnPrint(wxCommandEvent&)
{
    wxRichTextPrinting* printing = AppRichText().printing;
    if (!printing)
        return;
    // Set right before each print so the title matches the topic and part at that moment.
    SetPrintTitle();
    printing->PrintBuffer(m_control->GetBuffer());
}

void RichTextEditor::OnPreview(wxCommandEvent&)
{
    wxRichTextPrinting* printing = AppRichText().printing;
    if (!printing)
        return;
    // Same title rule as printing.
    SetPrintTitle();
    printing->PreviewBuffer(m_control->GetBuffer());
}

void RichTextEditor::OnPageSetup(wxCommandEvent&)
{
    if (wxRichTextPrinting* printing = AppRichText().printing)
        printing->PageSetup();
}

void RichTextEditor::ApplyListStyle(const wxString& styleName, int flags)
{
    // With no selection the list commands do nothing.
    if (!m_control->HasSelection())
        return;
    // Numbering starts at 1; level -1 leaves the level to the control.
    m_control->SetListStyle(m_control->GetSelectionRange(), styleName, flags, 1, -1);
}

void RichTextEditor::OnNumberedOutline(wxCommandEvent&)
{
    ApplyListStyle("Numbered List 1",
                   wxRICHTEXT_SETSTYLE_WITH_UNDO | wxRICHTEXT_SETSTYLE_RENUMBER);
}

void RichTextEditor::OnItemizeList(wxCommandEvent&)
{
    ApplyListStyle("Bullet List 1", wxRICHTEXT_SETSTYLE_WITH_UNDO);
}

void RichTextEditor::OnRenumberList(wxCommandEvent&)
{
    if (!m_control->HasSelection())
        return;
    // A null definition renumbers the lists already in the range.
    m_control->NumberList(m_control->GetSelectionRange(), nullptr,
                          wxRICHTEXT_SETSTYLE_WITH_UNDO | wxRICHTEXT_SETSTYLE_RENUMBER, 1, -1);
}

void RichTextEditor::OnPromoteList(wxCommandEvent&)
{
    if (!m_control->HasSelection())
        return;
    // 1 promotes by one level; OnDemoteList passes -1.
    m_control->PromoteList(1, m_control->GetSelectionRange(), nullptr,
                           wxRICHTEXT_SETSTYLE_WITH_UNDO, -1);
}

void RichTextEditor::OnDemoteList(wxCommandEvent&)
{
    if (!m_control->HasSelection())
        return;
    m_control->PromoteList(-1, m_control->GetSelectionRange(), nullptr,
                           wxRICHTEXT_SETSTYLE_WITH_UNDO, -1);
}

void RichTextEditor::OnClearList(wxCommandEvent&)
{
    if (!m_control->HasSelection())
        return;
    m_control->ClearListStyle(m_control->GetSelectionRange(), wxRICHTEXT_SETSTYLE_WITH_UNDO);
}

void RichTextEditor::OnBulletsAndNumbering(wxCommandEvent&)
{
    wxRichTextStyleSheet* sheet = m_control->GetStyleSheet();
    // Without a style sheet there is nothing to browse, so no dialog opens.
    if (!sheet)
        return;
    wxRichTextStyleOrganiserDialog dialog(wxRICHTEXT_ORGANISER_BROWSE_NUMBERING, sheet, m_control,
                                          this, wxID_ANY, _("Bullets and Numbering"),
                                          wxDefaultPosition, wxSize(400, 300),
                                          wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    // Applied only on OK with a definition chosen.
    if (dialog.ShowModal() == wxID_OK && dialog.GetSelectedStyleDefinition())
        dialog.ApplyStyle();
}

void RichTextEditor::OnSymbol(wxCommandEvent&)
{
    wxRichTextAttr attributes;
    attributes.SetFlags(wxTEXT_ATTR_FONT);
    // The result is not checked; the face name then stays empty.
    m_control->GetStyle(m_control->GetInsertionPoint(), attributes);
    wxString faceName;
    if (attributes.HasFont() && attributes.GetFont().IsOk())
        faceName = attributes.GetFont().GetFaceName();

    // Opens on "*" with the caret's face as the normal text font.
    wxSymbolPickerDialog dialog("*", wxEmptyString, faceName, this, wxID_ANY, _("Symbols"),
                                wxDefaultPosition, wxSize(400, 300),
                                wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    if (dialog.ShowModal() != wxID_OK || !dialog.HasSelection())
        return;
    // Saved before writing, so the symbol is the one character (position, position + 1), e.g. (10,
    // 11) for caret 10.
    const long position = m_control->GetInsertionPoint();
    m_control->WriteText(dialog.GetSymbol());
    // Only a symbol from a special font gets that face; otherwise it keeps the caret's style.
    if (!dialog.UseNormalFont()) {
        wxFont font = attributes.GetFont();
        font.SetFaceName(dialog.GetFontName());
        attributes.SetFont(font);
        attributes.SetFlags(wxTEXT_ATTR_FONT);
        m_control->SetStyle(position, position + 1, attributes);
    }
}

void RichTextEditor::OnImage(wxCommandEvent&)
{
    wxFileDialog dialog(this, _("Open"), DialogStartFolder(g_ReportImageFolder), wxEmptyString,
                        "*.*", wxFD_OPEN, wxDefaultPosition, wxDefaultSize, "filedlg");
    // After a cancel the chooser still holds whatever was picked in it.
    if (dialog.ShowModal() != wxID_OK)
        return;
    const wxString path = dialog.GetPath();
    if (path.empty())
        return;
    // Remembered as soon as a path is chosen, even when the file then fails to load.
    g_ReportImageFolder = wxPathOnly(path);
    wxImage image;
    {
        // A file that is not a picture inserts nothing.
        wxLogNull quiet;
        if (!image.LoadFile(path, wxBITMAP_TYPE_ANY) || !image.IsOk())
            return;
    }
    // The image is stored in the buffer as PNG whatever format the file had.
    m_control->WriteImage(image, wxBITMAP_TYPE_PNG);
    m_control->Refresh();
}

void RichTextEditor::OnUndo(wxCommandEvent&)
{
    // Guarded so an empty undo history is a no-op.
    if (m_control->CanUndo())
        m_control->Undo();
}

void RichTextEditor::OnRedo(wxCommandEvent&)
{
    if (m_control->CanRedo())
        m_control->Redo();
}

void RichTextEditor::OnPageBreak(wxCommandEvent&)
{
    // Always at the end of the document, wherever the caret stands.
    const wxRichTextRange range = m_control->GetBuffer().AddParagraph(" ");
    // Paragraph-only, so the page-break flag marks the new paragraph and leaves its text alone.
    m_control->SetStyleEx(range, m_pageBreakStyle, wxRICHTEXT_SETSTYLE_PARAGRAPHS_ONLY);
    // The paragraph was added to the buffer directly, so the control must lay out and repaint
    // itself.
    m_control->LayoutContent();
    m_control->Refresh();
}

std::unique_ptr<wxMenu> RichTextEditor::BuildContextMenu()
{
    auto menu = std::make_unique<wxMenu>(wxEmptyString);
    // Mode 1 adds the property and field submenus before the edit items; other modes show only
    // cut, copy and paste.
    if (m_mode == 1) {
        const std::vector<std::string> entries =
            m_frame ? m_frame->CurrentPropertyEntries() : std::vector<std::string>();
        auto* properties = new wxMenu;
        for (size_t i = 0; i < entries.size(); ++i) {
            const wxString entry = wxString::FromUTF8(entries[i]);
            properties->Append(IdEditorPropertyBase + static_cast<int>(i), MenuItemText(entries[i]),
                               entry);
        }
        // Each id is bound once, the first time a menu offers it.
        for (; m_boundProperties < entries.size(); ++m_boundProperties)
            Bind(wxEVT_MENU, &RichTextEditor::OnInsertField, this,
                 IdEditorPropertyBase + static_cast<int>(m_boundProperties));
        menu->AppendSubMenu(properties, _("Insert Property ..."));

        // The fields need one range binding, made once, since their count never changes.
        auto* fields = new wxMenu;
        for (int i = 0; i < FieldTokenCount; ++i)
            fields->Append(IdEditorFieldBase + i, g_ReportFieldLabels.at(static_cast<size_t>(i)),
                           g_ReportFieldHelps.at(static_cast<size_t>(i)));
        if (!m_fieldsBound) {
            Bind(wxEVT_MENU, &RichTextEditor::OnInsertField, this, IdEditorFieldBase,
                 IdEditorFieldBase + static_cast<int>(FieldTokenCount) - 1);
            m_fieldsBound = true;
        }
        menu->AppendSubMenu(fields, _("Insert Field ..."));
        menu->AppendSeparator();
    }
    menu->Append(m_cutId, _("Cu&t"), _("Cut selection"));
    menu->Append(m_copyId, _("&Copy"), _("Copy selection"));
    menu->Append(m_pasteId, _("Paste"), _("Paste selection"));
    return menu;
}

void RichTextEditor::OnContextMenu(wxContextMenuEvent&)
{
    // The menu and its submenus are freed when the handler returns.
    const std::unique_ptr<wxMenu> menu = BuildContextMenu();
    PopupMenu(menu.get());
}

void RichTextEditor::OnInsertField(wxCommandEvent& event)
{
    // A long property list reaches the Font tool's id: only the popup's
    // items insert.
    if (!dynamic_cast<wxMenu*>(event.GetEventObject())) {
        // Skipped so the toolbar tool's own handler still gets an id it shares with a property.
        event.Skip();
        return;
    }
    const int id = event.GetId();
    wxString text;
    // Field ids lie above the property ids: IdEditorFieldBase + 3 inserts token 3.
    if (id >= IdEditorFieldBase) {
        const int index = id - IdEditorFieldBase;
        if (index >= FieldTokenCount)
            return;
        text = wxString::FromUTF8(g_ReportFieldTokens[index]);
    } else {
        const std::vector<std::string> entries =
            m_frame ? m_frame->CurrentPropertyEntries() : std::vector<std::string>();
        // An id below IdEditorPropertyBase wraps to a huge size_t and fails the check.
        const size_t index = static_cast<size_t>(id - IdEditorPropertyBase);
        if (index >= entries.size())
            return;
        // E.g. "[Property Cat: General /Prop: Colour]".
        text = "[Property " + wxString::FromUTF8(entries[index]) + "]";
    }
    m_control->WriteText(text);
}

std::string GetEditorXml(ReportEditorView& frame)
{
    RichTextEditor* editor = frame.PartEditor();
    if (!editor)
        return {};
    RichTextControl* control = editor->m_control;
    // Judged by the content, not the plain text: a picture has no text.
    if (control->GetLastPosition() <= 0)
        return {};
    EnsureRichTextXmlHandler();
    wxMemoryOutputStream out;
    control->GetBuffer().SaveFile(out, wxRICHTEXT_TYPE_XML);
    // Sized to the stream's length so CopyTo can fill it in one go.
    std::string xml(out.GetLength(), '\0');
    out.CopyTo(xml.data(), xml.size());
    // Reports the change to the frame but leaves the control's own modified flag set.
    if (control->IsModified())
        frame.SetModified();
    return xml;
}
