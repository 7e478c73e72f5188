// Applying a class's template note to the note being edited.
#include "documents/note_templates.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/msgdlg.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/richtext/richtextxml.h>
#include <wx/sizer.h>

#include <algorithm>
#include <numeric>

#include "documents/window_document.h"
#include "shell/globals.h"
#include "shell/plugin_binding.h"
#include "shell/program_images.h"

// Sorts an index permutation rather than the two vectors, so each text moves with its name, and
// stable_sort keeps equal names in store order. Example: names {"b", "B", "a"} give the order {1,
// 2, 0}, that is "B", "a", "b", since 'B' is byte 66 and 'a' byte 97.
void SortNoteTemplates(NoteTemplates& templates)
{
    std::vector<size_t> order(templates.names.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return templates.names[a] < templates.names[b];
    });
    NoteTemplates sorted;
    for (size_t i : order) {
        sorted.names.push_back(templates.names[i]);
        // A name with no text at its index gets an empty text, so the two vectors come out the
        // same length.
        sorted.texts.push_back(i < templates.texts.size() ? templates.texts[i] : std::string());
    }
    // Only as many texts as names survive the move: any texts beyond the names are dropped.
    templates = std::move(sorted);
}

// Row i of the list is names[i], so the row chosen is also an index into the vectors the caller
// holds in that order.
TemplateSelection::TemplateSelection(wxWindow* parent, std::vector<std::string> names)
    : wxDialog(parent, wxID_ANY, _("Template Selection"), wxDefaultPosition, wxSize(360, 330),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog")
{
    SetIcon(ProgramIcon());
    m_list = new wxListCtrl(this, IdTemplateList, wxDefaultPosition, wxSize(340, 260),
                            wxLC_REPORT | wxLC_SINGLE_SEL, wxDefaultValidator, "listCtrl");
    m_list->InsertColumn(0, _("Available Templates"), wxLIST_FORMAT_LEFT, 320);
    for (size_t i = 0; i < names.size(); ++i)
        m_list->InsertItem(static_cast<long>(i), wxString::FromUTF8(names[i]));
    // The buttons take the height their label needs.
    m_ok = new wxButton(this, IdTemplateOk, _("OK"));
    m_cancel = new wxButton(this, wxID_CANCEL, _("Cancel"));
    // Each button is at least 70 pixels wide, and wider when its translated label needs it; -1
    // leaves the height to the best size.
    m_ok->SetMinSize(wxSize(std::max(70, m_ok->GetBestSize().GetWidth()), -1));
    m_cancel->SetMinSize(wxSize(std::max(70, m_cancel->GetBestSize().GetWidth()), -1));
    // Only OK is bound: Cancel carries wxID_CANCEL, which the dialog's default handling turns into
    // a modal result of wxID_CANCEL.
    m_ok->Bind(wxEVT_BUTTON, &TemplateSelection::OnOk, this);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(m_ok, wxSizerFlags().Border(wxRIGHT, 10));
    buttons->Add(m_cancel);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_list, wxSizerFlags(1).Expand().Border(wxALL, 10));
    sizer->Add(buttons, wxSizerFlags().Right().Border(wxLEFT | wxRIGHT | wxBOTTOM, 10));
    // SetSizerAndFit resizes the dialog to what the sizer needs, so the size given to the
    // constructor is only a starting size.
    SetSizerAndFit(sizer);
    CentreOnParent(wxBOTH);
}

TemplateSelection::~TemplateSelection() = default;

void TemplateSelection::OnOk(wxCommandEvent&)
{
    // Searching from -1 finds the first selected row; wxLC_SINGLE_SEL allows at most one.
    const long row = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    // OK with no row selected does nothing and leaves the dialog open.
    if (row < 0)
        return;
    m_selection = static_cast<int>(row);
    SetReturnCode(0);
    EndDialog(0);
}

// Text not starting with "<?xml" (including any text shorter than five bytes) replaces the
// editor's content as plain text and always succeeds; XML gives false when it does not load.
bool WindowDocument::LoadTemplateText(const std::string& text)
{
    if (text.compare(0, 5, "<?xml") != 0) {
        m_noteEditor->SetValue(wxString::FromUTF8(text.data(), text.size()));
        return true;
    }
    // Tried on a buffer of its own first, so that a template that does not
    // load leaves the note as it was.
    {
        // wxLogNull silences the handler's error messages until the closing brace, so a bad
        // template only yields false.
        wxLogNull quiet;
        wxRichTextBuffer trial;
        wxRichTextXMLHandler handler("XML", "xml", wxRICHTEXT_TYPE_XML);
        wxMemoryInputStream stream(text.data(), text.size());
        if (!handler.LoadFile(&trial, stream))
            return false;
    }
    // A fresh stream, since the trial read used up the first one.
    wxMemoryInputStream stream(text.data(), text.size());
    wxRichTextBuffer& buffer = m_noteEditor->GetBuffer();
    if (!buffer.LoadFile(stream, wxRICHTEXT_TYPE_XML))
        return false;
    // The buffer was loaded behind the control's back, so its layout and scroll range are redone
    // for the new content.
    buffer.Invalidate(wxRICHTEXT_ALL);
    m_noteEditor->LayoutContent();
    m_noteEditor->SetupScrollbars();
    return true;
}

void WindowDocument::ApplyNoteTemplate()
{
    NoteTemplates templates;
    store::GetNoteTemplates(g_CurrentTopicId, &templates.texts, &templates.names);
    // Only the texts are checked: with none, there is nothing to apply.
    if (templates.texts.empty()) {
        wxMessageBox(_("Sorry, but no templates are available for this topic."),
                     _("No templates available"), wxOK | wxICON_ERROR, this);
        return;
    }
    // The question comes only when the editor holds something; an empty note is replaced without
    // asking.
    if (m_noteEditor->GetLastPosition() > 0 &&
        wxMessageBox(_("Applying a template will erase the your current notes.\nContinue ?"),
                     _("This topic contains notes"), wxYES_NO | wxICON_QUESTION, this) != wxYES)
        return;

    // A single template is applied without sorting and without the dialog.
    if (templates.texts.size() == 1) {
        m_selectedTemplate = 0;
    } else {
        // Sorted before the dialog is built, so its row indices match templates.texts.
        SortNoteTemplates(templates);
        TemplateSelection chooser(this, templates.names);
        // Cancel or the close box gives wxID_CANCEL and leaves the note as it was.
        if (chooser.ShowModal() != 0)
            return;
        m_selectedTemplate = chooser.Selection();
    }
    if (m_selectedTemplate < 0 || static_cast<size_t>(m_selectedTemplate) >= templates.texts.size())
        return;
    if (!LoadTemplateText(templates.texts[static_cast<size_t>(m_selectedTemplate)])) {
        wxMessageBox(_("This template could not be loaded: the note was left as it was."),
                     _("Apply Template"), wxOK | wxICON_ERROR, this);
        return;
    }
    m_noteEditor->Refresh();
    // Marked dirty only after a load that worked, so the note is saved as changed.
    m_noteEditor->MarkDirty();
}
