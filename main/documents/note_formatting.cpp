// The note's formatting, list, insertion and printing commands, and links
// clicked in the note.
#include <wx/event.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/richtext/richtextformatdlg.h>
#include <wx/richtext/richtextprint.h>
#include <wx/richtext/richtextstyledlg.h>
#include <wx/richtext/richtextstyles.h>
#include <wx/richtext/richtextsymboldlg.h>
#include <wx/textdlg.h>

#include <algorithm>

#include "documents/document_opening.h"
#include "documents/note_formatting.h"
#include "documents/window_document.h"
#include "shell/globals.h"
#include "shell/main_window_seam.h"
#include "shell/platform/folders.h"
#include "shell/rich_text_services.h"

namespace {

// Tenths of a millimetre per indent step, and of paragraph spacing.
constexpr int IndentStep = 100;
// A decrease is refused below one whole step, so a spacing of 30 goes to 10 and then stays at 10.
constexpr int SpacingStep = 20;

}  // namespace

bool IsBrowsableAddress(const wxString& address)
{
    const int colon = address.Find(':');
    if (colon == wxNOT_FOUND)
        return false;
    const wxString scheme = address.Left(static_cast<size_t>(colon)).Lower();
    return scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "mailto";
}

void WindowDocument::OnUpdateFormattingUI(wxUpdateUIEvent& event)
{
    // A read-only note skips, so the next handler decides; an editable one enables the command
    // only while text is selected.
    if (!m_noteEditor->IsEditable()) {
        event.Skip();
        return;
    }
    event.Enable(m_noteEditor->HasSelection());
}

// This command and the other five that follow do nothing on a read-only note; otherwise they act
// on the selection through the control.
void WindowDocument::ApplyBold()
{
    if (m_noteEditor->IsEditable())
        m_noteEditor->ApplyBoldToSelection();
}

void WindowDocument::ApplyItalic()
{
    if (m_noteEditor->IsEditable())
        m_noteEditor->ApplyItalicToSelection();
}

void WindowDocument::ApplyUnderline()
{
    if (m_noteEditor->IsEditable())
        m_noteEditor->ApplyUnderlineToSelection();
}

void WindowDocument::AlignLeft()
{
    if (m_noteEditor->IsEditable())
        m_noteEditor->ApplyAlignmentToSelection(wxTEXT_ALIGNMENT_LEFT);
}

void WindowDocument::AlignCentre()
{
    if (m_noteEditor->IsEditable())
        m_noteEditor->ApplyAlignmentToSelection(wxTEXT_ALIGNMENT_CENTRE);
}

void WindowDocument::AlignRight()
{
    if (m_noteEditor->IsEditable())
        m_noteEditor->ApplyAlignmentToSelection(wxTEXT_ALIGNMENT_RIGHT);
}

void WindowDocument::ChangeParagraphs(long flag, const std::function<bool(wxRichTextAttr&)>& change)
{
    if (!m_noteEditor->IsEditable())
        return;
    // Only the attribute named by flag is asked for at the caret, so the change starts from that
    // position's value even when a selection spans other paragraphs.
    const long caret = m_noteEditor->GetInsertionPoint();
    wxRichTextAttr attributes;
    attributes.SetFlags(flag);
    // No style at the caret means nothing changes.
    if (!m_noteEditor->GetStyle(caret, attributes))
        return;
    // The change returns false to leave the text as it is, as Unindent does at an indent of 0.
    if (!change(attributes))
        return;
    // The flags are set again so that SetStyle applies this one attribute and nothing else read
    // along with it.
    attributes.SetFlags(flag);
    // With no selection the range is the caret's position alone, so only the paragraph holding the
    // caret changes.
    const wxRichTextRange range = m_noteEditor->HasSelection() ? m_noteEditor->GetSelectionRange()
                                                                 : wxRichTextRange(caret, caret);
    m_noteEditor->SetStyle(range, attributes);
}

void WindowDocument::Indent()
{
    ChangeParagraphs(wxTEXT_ATTR_LEFT_INDENT, [](wxRichTextAttr& a) {
        // A left indent of 300 becomes 400; the sub-indent is set to 0.
        a.SetLeftIndent(a.GetLeftIndent() + IndentStep, 0);
        return true;
    });
}

void WindowDocument::Unindent()
{
    ChangeParagraphs(wxTEXT_ATTR_LEFT_INDENT, [](wxRichTextAttr& a) {
        // An indent already at 0 is left alone; one of 50 goes to 0, not to -50, through the max.
        if (a.GetLeftIndent() <= 0)
            return false;
        a.SetLeftIndent(std::max(0L, a.GetLeftIndent() - IndentStep), 0);
        return true;
    });
}

void WindowDocument::IncreaseParagraphSpacing()
{
    ChangeParagraphs(wxTEXT_ATTR_PARA_SPACING_AFTER, [](wxRichTextAttr& a) {
        a.SetParagraphSpacingAfter(a.GetParagraphSpacingAfter() + SpacingStep);
        return true;
    });
}

void WindowDocument::DecreaseParagraphSpacing()
{
    ChangeParagraphs(wxTEXT_ATTR_PARA_SPACING_AFTER, [](wxRichTextAttr& a) {
        if (a.GetParagraphSpacingAfter() < SpacingStep)
            return false;
        a.SetParagraphSpacingAfter(a.GetParagraphSpacingAfter() - SpacingStep);
        return true;
    });
}

void WindowDocument::SetLineSpacingNormal()
{
    ChangeParagraphs(wxTEXT_ATTR_LINE_SPACING, [](wxRichTextAttr& a) {
        a.SetLineSpacing(0);
        return true;
    });
}

void WindowDocument::SetLineSpacingOneAndHalf()
{
    ChangeParagraphs(wxTEXT_ATTR_LINE_SPACING, [](wxRichTextAttr& a) {
        // The toolkit counts line spacing in tenths of a line, so 15 is one and a half lines and
        // the 20 below is two.
        a.SetLineSpacing(15);
        return true;
    });
}

void WindowDocument::SetLineSpacingDouble()
{
    ChangeParagraphs(wxTEXT_ATTR_LINE_SPACING, [](wxRichTextAttr& a) {
        a.SetLineSpacing(20);
        return true;
    });
}

wxRichTextRange WindowDocument::FormattingRange() const
{
    // Without a selection the range runs from 0 to one past the last position, so the dialogs read
    // and change the whole note.
    if (m_noteEditor->HasSelection())
        return m_noteEditor->GetSelectionRange();
    return wxRichTextRange(0, m_noteEditor->GetLastPosition() + 1);
}

void WindowDocument::ApplyFormatting(const wxRichTextAttr& attributes, int flags)
{
    // The same range the dialog read from, so what the dialog showed is what changes.
    m_noteEditor->SetStyleEx(FormattingRange(), attributes, flags);
}

void WindowDocument::RunFormattingDialog(long pages, int flags)
{
    if (!m_noteEditor->IsEditable())
        return;
    wxRichTextFormattingDialog dialog(pages, this, _("Formatting"), wxID_ANY, wxDefaultPosition,
                                      wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    // The dialog starts from the style of the range it will change.
    dialog.GetStyle(m_noteEditor, FormattingRange());
    // Cancel leaves the text untouched.
    if (dialog.ShowModal() == wxID_OK)
        ApplyFormatting(dialog.GetAttributes(), flags);
}

void WindowDocument::ShowFontDialog()
{
    // The characters-only flag keeps paragraph attributes such as indents and bullets out of the
    // font dialog's change.
    RunFormattingDialog(wxRICHTEXT_FORMAT_FONT, wxRICHTEXT_SETSTYLE_WITH_UNDO |
                                                    wxRICHTEXT_SETSTYLE_OPTIMIZE |
                                                    wxRICHTEXT_SETSTYLE_CHARACTERS_ONLY);
}

void WindowDocument::ShowParagraphDialog()
{
    // Tabs, bullets, indents and spacing belong to paragraphs, so this dialog applies without the
    // characters-only flag.
    RunFormattingDialog(wxRICHTEXT_FORMAT_TABS | wxRICHTEXT_FORMAT_BULLETS |
                            wxRICHTEXT_FORMAT_INDENTS_SPACING,
                        wxRICHTEXT_SETSTYLE_WITH_UNDO | wxRICHTEXT_SETSTYLE_OPTIMIZE);
}

void WindowDocument::ShowFormattingDialog()
{
    RunFormattingDialog(wxRICHTEXT_FORMAT_FONT | wxRICHTEXT_FORMAT_TABS |
                            wxRICHTEXT_FORMAT_BULLETS | wxRICHTEXT_FORMAT_INDENTS_SPACING,
                        wxRICHTEXT_SETSTYLE_WITH_UNDO | wxRICHTEXT_SETSTYLE_OPTIMIZE);
}

void WindowDocument::ApplyListStyle(wxRichTextStyleDefinition* style)
{
    // A dialog closed with no style chosen gives null, which changes nothing.
    if (style)
        m_noteEditor->ApplyStyle(style);
}

void WindowDocument::BulletsAndNumbering()
{
    if (!m_noteEditor->IsEditable())
        return;
    // The organiser browses the numbering styles of the control's own style sheet; OK applies the
    // chosen one.
    wxRichTextStyleOrganiserDialog dialog(wxRICHTEXT_ORGANISER_BROWSE_NUMBERING,
                                          m_noteEditor->GetStyleSheet(), m_noteEditor, this,
                                          wxID_ANY, _("Bullets and Numbering"), wxDefaultPosition,
                                          wxSize(400, 300),
                                          wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    if (dialog.ShowModal() == wxID_OK)
        ApplyListStyle(dialog.GetSelectedStyleDefinition());
}

wxRichTextListStyleDefinition* WindowDocument::FindListStyle(const wxString& name) const
{
    wxRichTextStyleSheet* sheet = m_noteEditor->GetStyleSheet();
    // Without a style sheet no list style is found, and the commands that need one return without
    // a change.
    return sheet ? sheet->FindListStyle(name) : nullptr;
}

void WindowDocument::NumberedOutline()
{
    // The command needs both a selection and the named style in the control's sheet.
    wxRichTextListStyleDefinition* style = FindListStyle("Numbered List 1");
    if (!m_noteEditor->HasSelection() || !style)
        return;
    // The renumber flag with a start of 1 numbers the selected paragraphs from 1.
    m_noteEditor->SetListStyle(m_noteEditor->GetSelectionRange(), style,
                               wxRICHTEXT_SETSTYLE_WITH_UNDO | wxRICHTEXT_SETSTYLE_RENUMBER, 1);
}

void WindowDocument::ItemizeList()
{
    wxRichTextListStyleDefinition* style = FindListStyle("Bullet List 1");
    if (!m_noteEditor->IsEditable() || !m_noteEditor->HasSelection() || !style)
        return;
    m_noteEditor->SetListStyle(m_noteEditor->GetSelectionRange(), style,
                               wxRICHTEXT_SETSTYLE_WITH_UNDO, 1);
}

void WindowDocument::RenumberList()
{
    if (!m_noteEditor->IsEditable() || !m_noteEditor->HasSelection())
        return;
    // A null definition keeps each paragraph's own list style while its numbers are redone from 1.
    m_noteEditor->NumberList(m_noteEditor->GetSelectionRange(),
                             static_cast<wxRichTextListStyleDefinition*>(nullptr),
                             wxRICHTEXT_SETSTYLE_WITH_UNDO | wxRICHTEXT_SETSTYLE_RENUMBER, 1);
}

void WindowDocument::PromoteList()
{
    if (!m_noteEditor->IsEditable() || !m_noteEditor->HasSelection())
        return;
    // A promotion of 1 moves the selected list paragraphs up one level; DemoteList passes -1 to
    // move them down one.
    m_noteEditor->PromoteList(1, m_noteEditor->GetSelectionRange(),
                              static_cast<wxRichTextListStyleDefinition*>(nullptr));
}

void WindowDocument::DemoteList()
{
    if (!m_noteEditor->HasSelection())
        return;
    m_noteEditor->PromoteList(-1, m_noteEditor->GetSelectionRange(),
                              static_cast<wxRichTextListStyleDefinition*>(nullptr));
}

void WindowDocument::ClearListFormatting()
{
    if (!m_noteEditor->IsEditable() || !m_noteEditor->HasSelection())
        return;
    m_noteEditor->ClearListStyle(m_noteEditor->GetSelectionRange());
}

void WindowDocument::WriteSymbol(const wxString& symbol, const wxString& fontName,
                                 bool normalFont)
{
    if (symbol.empty())
        return;
    wxRichTextAttr attributes;
    attributes.SetFlags(wxTEXT_ATTR_FONT);
    // The caret's font is read before the symbol is written, because WriteText moves the insertion
    // point past the symbol.
    m_noteEditor->GetStyle(m_noteEditor->GetInsertionPoint(), attributes);
    const long at = m_noteEditor->GetInsertionPoint();
    m_noteEditor->WriteText(symbol);
    // With the normal font chosen, or no font named, the symbol keeps the caret's font.
    if (normalFont || fontName.empty())
        return;
    // Only the face changes: size, weight and style stay the caret's.
    attributes.SetFontFaceName(fontName);
    attributes.SetFlags(wxTEXT_ATTR_FONT);
    // Example: a symbol of length 1 written at 10 is restyled over 10 to 11.
    m_noteEditor->SetStyle(at, at + static_cast<long>(symbol.length()), attributes);
}

void WindowDocument::InsertSymbol()
{
    if (!m_noteEditor->IsEditable())
        return;
    wxRichTextAttr attributes;
    attributes.SetFlags(wxTEXT_ATTR_FONT);
    m_noteEditor->GetStyle(m_noteEditor->GetInsertionPoint(), attributes);
    wxString normalFont;
    if (attributes.HasFont() && attributes.GetFont().IsOk())
        normalFont = attributes.GetFont().GetFaceName();
    // "*" is the symbol the picker opens on; the caret's face name lets it offer the normal font.
    wxSymbolPickerDialog dialog("*", wxEmptyString, normalFont, this, wxID_ANY, _("Symbols"),
                                wxDefaultPosition, wxSize(400, 300),
                                wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    // HasSelection covers OK pressed with no symbol picked.
    if (dialog.ShowModal() == wxID_OK && dialog.HasSelection())
        WriteSymbol(dialog.GetSymbol(), dialog.GetFontName(), dialog.UseNormalFont());
}

void WindowDocument::WriteUrl(const wxString& url)
{
    // An empty address, as from a cancelled prompt, writes nothing.
    if (url.empty())
        return;
    wxRichTextAttr link;
    link.SetTextColour(*wxBLUE);
    link.SetFontUnderlined(true);
    // Style and URL open here and close in reverse order, so the address is written blue,
    // underlined and linked, and text typed after it is not.
    m_noteEditor->BeginStyle(link);
    m_noteEditor->BeginURL(url);
    m_noteEditor->WriteText(url);
    m_noteEditor->EndURL();
    m_noteEditor->EndStyle();
}

void WindowDocument::InsertUrl()
{
    if (!m_noteEditor->IsEditable())
        return;
    WriteUrl(wxGetTextFromUser(_("URL:"), _("Insert URL"), wxEmptyString, this, wxDefaultCoord,
                               wxDefaultCoord, true));
}

bool WindowDocument::WriteImageFile(const wxString& path)
{
    wxImage image;
    {
        // The message below says it once, in the note's words.
        wxLogNull quiet;
        // The toolkit's load errors are silenced only inside this block; a file that loads into an
        // image that is not OK also counts as a failure.
        if (!image.LoadFile(path, wxBITMAP_TYPE_ANY) || !image.IsOk())
            return false;
    }
    // The image is kept in the note as PNG whatever its file's format.
    m_noteEditor->WriteImage(image, wxBITMAP_TYPE_PNG);
    m_noteEditor->Refresh();
    return true;
}

void WindowDocument::InsertImage()
{
    if (!m_noteEditor->IsEditable())
        return;
    wxFileDialog dialog(this, _("Open"), DialogStartFolder(g_ImageFolder), wxEmptyString, "*.*",
                        wxFD_OPEN, wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return;
    // A path typed into the chooser may lie outside the folder it reports.
    const wxString path = dialog.GetPath();
    // The folder is remembered even when the file turns out not to be an image, so the next
    // chooser opens there.
    g_ImageFolder = wxPathOnly(path);
    if (!WriteImageFile(path))
        wxMessageBox(_("This file is not an image that can be inserted:") + "\n" + path,
                     _("Image from file"), wxOK | wxICON_ERROR, this);
}

void WindowDocument::PageSetup()
{
    wxRichTextPrinting* printing = AppRichText().printing;
    // With no printing object the page setup, print and preview commands do nothing.
    if (!printing)
        return;
    // The parent is set on every call, so the dialogs that follow open over this window.
    printing->SetParentWindow(this);
    printing->PageSetup();
}

void WindowDocument::Print()
{
    wxRichTextPrinting* printing = AppRichText().printing;
    if (!printing)
        return;
    printing->SetParentWindow(this);
    // The printed title is the shown topic's name, converted from UTF-8.
    SetPrintingTitleOf(*printing, wxString::FromUTF8(MainWindow()->ShownTopic().name));
    printing->PrintBuffer(m_noteEditor->GetBuffer());
}

void WindowDocument::PrintPreview()
{
    wxRichTextPrinting* printing = AppRichText().printing;
    if (!printing)
        return;
    printing->SetParentWindow(this);
    SetPrintingTitleOf(*printing, wxString::FromUTF8(MainWindow()->ShownTopic().name));
    printing->PreviewBuffer(m_noteEditor->GetBuffer());
}

void WindowDocument::OnUrl(wxTextUrlEvent& event)
{
    const wxString address = event.GetString();
    DocumentLauncher& launcher = CurrentDocumentLauncher();
    // Only the browser opens an address from a note, and only one of these
    // kinds: others could run programs or open local files.
    if (IsBrowsableAddress(address)) {
        launcher.openInBrowser(address);
        return;
    }
    // Any other address is reported through the launcher and not opened.
    launcher.showError(_("Only web (http, https, ftp) and mail addresses are opened from a note:") +
                           "\n" + address,
                       _("Open URL"));
}

void WindowDocument::ApplyNoteCommand(wxCommandEvent& event)
{
    WindowDocument* document = this;
    // Each listed id runs its command; any other id is skipped so that other handlers can take it.
    switch (event.GetId()) {
    case wxID_BOLD: document->ApplyBold(); break;
    case wxID_ITALIC: document->ApplyItalic(); break;
    case wxID_UNDERLINE: document->ApplyUnderline(); break;
    case wxID_JUSTIFY_LEFT: document->AlignLeft(); break;
    case wxID_JUSTIFY_CENTER: document->AlignCentre(); break;
    case wxID_JUSTIFY_RIGHT: document->AlignRight(); break;
    case wxID_INDENT: document->Indent(); break;
    case wxID_UNINDENT: document->Unindent(); break;
    case 6: document->IncreaseParagraphSpacing(); break;
    case 7: document->DecreaseParagraphSpacing(); break;
    case 10: document->SetLineSpacingNormal(); break;
    case 8: document->SetLineSpacingOneAndHalf(); break;
    case 9: document->SetLineSpacingDouble(); break;
    case 1666: document->ShowFontDialog(); break;
    case 1667: document->ShowParagraphDialog(); break;
    case 2: document->ShowFormattingDialog(); break;
    case 12: document->BulletsAndNumbering(); break;
    case 11: document->NumberedOutline(); break;
    case 13: document->ItemizeList(); break;
    case 14: document->RenumberList(); break;
    case 15: document->PromoteList(); break;
    case 16: document->DemoteList(); break;
    case 17: document->ClearListFormatting(); break;
    case 3: document->InsertSymbol(); break;
    case 4: document->InsertUrl(); break;
    case 5: document->InsertImage(); break;
    case 20: document->PageSetup(); break;
    case wxID_PRINT: document->Print(); break;
    case wxID_PREVIEW: document->PrintPreview(); break;
    default: event.Skip(); break;
    }
}
