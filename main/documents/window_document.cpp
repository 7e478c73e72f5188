// The document window: its construction, showing the topic on display, and
// closing an edit before the topic changes.
#include "documents/window_document.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/richtext/richtextprint.h>
#include <wx/richtext/richtextxml.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "documents/documents_list.h"
#include "documents/note_editor.h"
#include "documents/note_loading.h"
#include "documents/note_panel.h"
#include "documents/prop_grid.h"
#include "shell/bitmap_panel.h"
#include "shell/connection_background.h"
#include "shell/globals.h"
#include "shell/main_window_seam.h"
#include "shell/program_images.h"
#include "shell/rich_text_services.h"
#include "shell/rights.h"
#include "shell/shown_text.h"

// The font tool (1666) and the commands 1 and 2 take their enabled state from
// OnUpdateFormattingUI.
wxBEGIN_EVENT_TABLE(WindowDocument, wxPanel)
    EVT_UPDATE_UI(2, WindowDocument::OnUpdateFormattingUI)
    EVT_UPDATE_UI(1666, WindowDocument::OnUpdateFormattingUI)
    EVT_UPDATE_UI(1, WindowDocument::OnUpdateFormattingUI)
wxEND_EVENT_TABLE()

namespace {

// id is the command the tool sends; help is an untranslated label, marked with wxTRANSLATE and
// translated when ToolTipOfLabel reads it; separatorBefore opens a new group of tools.
struct NoteTool {
    int id;
    const char* help;
    const char* picture;
    bool separatorBefore;
};

// The note's tool bar, by group.
const NoteTool kNoteTools[] = {
    {5031, wxTRANSLATE("Cu&t"), "note_cut.png", false},
    {5032, wxTRANSLATE("&Copy"), "note_copy.png", false},
    {5033, wxTRANSLATE("Paste"), "note_paste.png", false},
    {5007, wxTRANSLATE("Undo last action"), "note_undo.png", true},
    {5008, wxTRANSLATE("Redo last action"), "note_redo.png", false},
    {5126, wxTRANSLATE("Bold"), "note_bold.png", true},
    {5127, wxTRANSLATE("Italic"), "note_italic.png", false},
    {5132, wxTRANSLATE("Underlined"), "note_underline.png", false},
    {5131, wxTRANSLATE("Align Left"), "note_align_left.png", true},
    {5128, wxTRANSLATE("Centre"), "note_centre.png", false},
    {5130, wxTRANSLATE("Align Right"), "note_align_right.png", false},
    {5134, wxTRANSLATE("&Unindent"), "note_unindent.png", true},
    {5133, wxTRANSLATE("Indent"), "note_indent.png", false},
    {1666, wxTRANSLATE("Font"), "note_font.png", true},
};

// The background of notes takes the connection's notes bitmaps and colours through
// ConnectionBackground.
BitmapPanel* NewBackgroundPanel(wxWindow* parent)
{
    const ConnectionFamily background =
        ConnectionBackground(g_NotesBitmaps, g_NotesColorRed, g_NotesColorGreen, g_NotesColorBlue);
    return new BitmapPanel(parent, wxID_ANY, background.image, background.red, background.green,
                           background.blue);
}

}  // namespace

WindowDocument::WindowDocument(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "panel")
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* background = NewBackgroundPanel(this);
    sizer->Add(background, 1, wxEXPAND, 0);
    auto* backgroundSizer = new wxBoxSizer(wxVERTICAL);

    // Once for the process: notes and report parts are read and written as
    // rich-text XML.
    if (!wxRichTextBuffer::FindHandler(wxRICHTEXT_TYPE_XML))
        wxRichTextBuffer::AddHandler(new wxRichTextXMLHandler("XML", "xml", wxRICHTEXT_TYPE_XML));
    // Print previews of rich text get the main window's parent as their owner.
    if (AppRichText().printing)
        AppRichText().printing->SetParentWindow(MainWindowParent());

    // Pages are added as Notes (0), Documents (1), Properties (2); ApplyLabels relabels pages 0
    // and 2 by these indices.
    m_notebook = new wxNotebook(background, IdDocumentNotebook, wxDefaultPosition,
                                wxDefaultSize, 0, "notebook");
    backgroundSizer->Add(m_notebook, 1, wxEXPAND | wxALL, 0);

    m_notePanel = new NotePanel(m_notebook);
    auto* noteSizer = new wxBoxSizer(wxVERTICAL);
    m_noteToolBar = new wxToolBar(m_notePanel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxTB_HORIZONTAL | wxNO_BORDER, "toolbar");
    // The bitmap size is set before any tool is added, and Realize below runs after the last one.
    m_noteToolBar->SetToolBitmapSize(wxSize(16, 16));
    // The helps are the menus' labels.
    for (const NoteTool& tool : kNoteTools) {
        if (tool.separatorBefore)
            m_noteToolBar->AddSeparator();
        m_noteToolBar->AddTool(tool.id, wxEmptyString, ProgramBitmap(tool.picture),
                               ToolTipOfLabel(tool.help));
    }
    m_noteToolBar->Realize();
    noteSizer->Add(m_noteToolBar, 0, 0, 0);
    m_noteEditor = new NoteEditor(m_notePanel, IdNoteEditor,
                                  wxVSCROLL | wxHSCROLL | wxNO_BORDER | wxWANTS_CHARS);
    m_noteEditor->SetFont(wxFont(12, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL,
                                 wxFONTWEIGHT_NORMAL));
    if (AppRichText().style_sheet)
        m_noteEditor->SetStyleSheet(AppRichText().style_sheet);
    noteSizer->Add(m_noteEditor, 1, wxEXPAND, 0);
    m_notePanel->SetSizer(noteSizer);
    m_notebook->AddPage(m_notePanel, _("Notes"));

    m_documentsPanel = NewBackgroundPanel(m_notebook);
    auto* documentsSizer = new wxBoxSizer(wxVERTICAL);
    m_documentsList = new DocumentsList(DocumentsListMyTopic, m_documentsPanel, IdDocumentsList,
                                        wxDefaultPosition, wxDefaultSize,
                                        wxLC_REPORT | wxLC_EDIT_LABELS | wxSUNKEN_BORDER);
    // The list scrolls: it must not ask the notebook for the height of all
    // its rows, or the page would be cut off below the notebook.
    m_documentsList->SetMinSize(wxSize(-1, 4 * g_DefaultCharHeight));
    documentsSizer->Add(m_documentsList, 1, wxEXPAND | wxALL, 0);
    m_uploadButton = new wxButton(m_documentsPanel, IdUploadButton, _("Upload"),
                                  wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                  "button");
    documentsSizer->Add(m_uploadButton, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    m_documentsPanel->SetSizer(documentsSizer);
    // The Documents caption is completed by the documents list: ApplyLabels leaves page 1 to
    // CaptionHostPage.
    m_notebook->AddPage(m_documentsPanel, _("Documents") + " (");

    m_propGrid = new PropGrid(m_notebook, wxID_ANY);
    // The grid asks through the first callback whether it may be edited; through the second it
    // reports a change. A change of rows clears m_gridLoaded, so the next LoadCurrentTopic does
    // not call StoreProperties on the changed rows.
    m_propGrid->SetOwner({[this] { return InEditMode(); },
                          [this](bool rowsChanged) {
                              if (rowsChanged)
                                  m_gridLoaded = false;
                              m_propertiesModified = true;
                          }});
    m_propGrid->CreateGrid(0, 2, wxGrid::wxGridSelectCells);
    // Records whether properties were already modified when a cell editor opens; EndEditing
    // restores this value when it reopens the editor. Skip lets the grid handle the event as well.
    m_propGrid->Bind(wxEVT_GRID_EDITOR_SHOWN, [this](wxGridEvent& event) {
        m_modifiedWhenTypingBegan = m_propertiesModified;
        event.Skip();
    });
    m_notebook->AddPage(m_propGrid, _("Properties"));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // Each button takes proportion 1, so the buttons share the row's width evenly with the lock
    // label.
    auto button = [&](int id, const wxString& label) {
        auto* made = new wxButton(background, id, label, wxDefaultPosition, wxDefaultSize, 0,
                                  wxDefaultValidator, "button");
        buttons->Add(made, 1, wxALL, 5);
        return made;
    };
    m_editButton = button(IdEditButton, _("Edit"));
    m_okButton = button(IdOkButton, _("OK"));
    m_cancelButton = button(IdCancelButton, _("Cancel"));
    m_unlockButton = button(IdUnlockButton, _("Unlock"));
    m_lockLabel = new wxStaticText(background, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                   wxDefaultSize, 0, "staticText");
    buttons->Add(m_lockLabel, 1, wxALL, 5);
    backgroundSizer->Add(buttons, 0, 0, 0);
    background->SetSizer(backgroundSizer);
    m_editButton->Bind(wxEVT_BUTTON, &WindowDocument::OnEdit, this);
    m_okButton->Bind(wxEVT_BUTTON, &WindowDocument::OnOk, this);
    m_cancelButton->Bind(wxEVT_BUTTON, &WindowDocument::OnCancel, this);
    m_unlockButton->Bind(wxEVT_BUTTON, &WindowDocument::OnUnlock, this);
    m_uploadButton->Bind(wxEVT_BUTTON, &WindowDocument::OnUpload, this);
    Bind(wxEVT_CHILD_FOCUS, &WindowDocument::OnChildFocus, this);

    // The edit buttons start disabled and all of these hidden; LoadCurrentTopic shows those that
    // apply to the topic.
    for (wxWindow* window : {static_cast<wxWindow*>(m_editButton),
                             static_cast<wxWindow*>(m_okButton),
                             static_cast<wxWindow*>(m_cancelButton)})
        window->Disable();
    for (wxWindow* window : {static_cast<wxWindow*>(m_editButton),
                             static_cast<wxWindow*>(m_okButton),
                             static_cast<wxWindow*>(m_cancelButton),
                             static_cast<wxWindow*>(m_unlockButton),
                             static_cast<wxWindow*>(m_lockLabel)})
        window->Hide();

    SetSizer(sizer);
    Layout();
    // The empty editor must not count as modified, or sameNote in LoadCurrentTopic would be false
    // for the first topic.
    m_noteEditor->DiscardEdits();
    // Created last, once the editor exists; OnNoteWhole runs when a note has been loaded in full.
    m_noteLoading = std::make_unique<NoteLoading>(m_noteEditor, [this] { OnNoteWhole(); });
}

WindowDocument::~WindowDocument() = default;

// Edit mode has no flag of its own: it is the OK button's enabled state.
bool WindowDocument::InEditMode() const { return m_okButton->IsEnabled(); }

void WindowDocument::FillProperties()
{
    m_propGrid->Fill(MainWindow()->ShownTopic(), GetSize().GetWidth(), InEditMode());
}

// Sets every caption and tool tip again through _(), so the window follows a change of language.
void WindowDocument::ApplyLabels()
{
    m_uploadButton->SetLabel(_("Upload"));
    m_editButton->SetLabel(_("Edit"));
    m_okButton->SetLabel(_("OK"));
    m_cancelButton->SetLabel(_("Cancel"));
    m_unlockButton->SetLabel(_("Unlock"));
    for (const NoteTool& tool : kNoteTools)
        m_noteToolBar->SetToolShortHelp(tool.id, ToolTipOfLabel(tool.help));
    m_notebook->SetPageText(0, _("Notes"));
    m_documentsList->CaptionHostPage();
    m_notebook->SetPageText(2, _("Properties"));
    m_documentsList->ApplyColumnTitles();
    Layout();
}

void WindowDocument::EnableEditMenus(bool enable)
{
    // With no main window nothing is enabled or disabled.
    if (MainWindowServices* mainWindow = MainWindow())
        mainWindow->EnableNoteMenus(enable);
}

void WindowDocument::LoadCurrentTopic(bool reloadNote)
{
    TopicRecord& topic = MainWindow()->ShownTopic();
    // The note's lock counts only when its timestamp has more than two characters and another user
    // holds it.
    const bool heldByOther =
        topic.note_lock_timestamp.size() > 2 && topic.note_lock_user_name != g_UserName;
    const bool canWrite = CheckRights(topic.user_id, topic.group_id, topic.rights) == AccessWrite;
    // Documents are not under the topic's lock: uploading follows the
    // rights alone.
    m_uploadButton->Enable(canWrite && g_CurrentTopicId != NodeIdOrphans);
    m_mayEdit = canWrite && !heldByOther;
    if (heldByOther) {
        for (wxButton* button : {m_editButton, m_okButton, m_cancelButton}) {
            button->Disable();
            button->Hide();
        }
        // An administrator sees Unlock instead of the name of the user holding the lock; others
        // see the name and no button.
        m_unlockButton->Show(g_IsAdmin);
        if (!g_IsAdmin)
            m_lockLabel->SetLabelText(_("This topic is being edited by ") +
                                  DecodeUtf8Lossy(topic.note_lock_user_name));
        m_lockLabel->Show(!g_IsAdmin);
    } else {
        // Edit stays off while a note is still loading; OnNoteWhole turns it on later.
        m_editButton->Enable(m_mayEdit && !m_noteLoading->Pending());
        m_okButton->Disable();
        m_cancelButton->Disable();
        for (wxButton* button : {m_editButton, m_okButton, m_cancelButton})
            button->Show();
        m_unlockButton->Hide();
        m_lockLabel->Hide();
    }
    // Showing a topic always leaves edit mode: the editor is read-only and the note menus are off.
    m_noteEditor->SetEditable(false);
    EnableEditMenus(false);
    Layout();

    // The previous topic's grid values are stored before the grid is filled again, unless its rows
    // changed since it was loaded.
    if (m_gridLoaded)
        m_propGrid->StoreProperties();
    m_gridLoaded = true;

    const std::string& note = MainWindow()->ShownNoteText();
    // The note is reloaded unless it is the same nonzero topic, unmodified, with identical text; 0
    // in m_shownNoteTopic stands for no note shown.
    const bool sameNote = m_shownNoteTopic == topic.node_id && m_shownNoteTopic != 0 &&
                          !m_noteEditor->IsModified() && m_shownNote == note;
    if (reloadNote && !sameNote) {
        // A long note arrives in pieces; a short one is whole on return.
        m_noteLoading->Start(note);
        m_shownNote = note;
        m_shownNoteTopic = topic.node_id;
    }
    // Checked after Start too, since a long note leaves loading pending.
    if (m_noteLoading->Pending())
        m_editButton->Disable();
    m_noteEditor->Refresh();
    m_noteEditor->SelectNone();
    m_noteEditor->SetInsertionPoint(0);

    // The document rows are rebuilt from the topic record each time.
    m_documentsList->m_records = DocumentRecordsOfTopic(topic);
    m_documentsList->Refill();

    FillProperties();
    // Cleared after FillProperties, so filling the grid does not count as a modification.
    m_propertiesModified = false;
    m_noteModified = false;
    m_noteToolBar->Realize();
    // Focus moves to the editor only when the Notes page is selected.
    if (m_notebook->GetSelection() == DocumentPageNotes)
        m_noteEditor->SetFocus();
}

void WindowDocument::FinishNoteLoading()
{
    // Nothing pending returns at once, without a busy cursor.
    if (!m_noteLoading->Pending())
        return;
    wxBusyCursor busy;
    m_noteLoading->Finish();
}

bool WindowDocument::NoteLoadingPending() const { return m_noteLoading->Pending(); }

void WindowDocument::OnNoteWhole()
{
    // In edit mode the Edit button stays disabled; otherwise it follows m_mayEdit, set by
    // LoadCurrentTopic.
    if (!InEditMode())
        m_editButton->Enable(m_mayEdit);
}

void WindowDocument::OnChildFocus(wxChildFocusEvent& event)
{
    // Remembers the child that last took the keyboard, except the panel itself and the grid
    // closing a cell editor to read it, so EndEditing can hand the keys back.
    if (event.GetWindow() != this && !m_propGrid->ClosingEditorToRead())
        m_keyboardHolder = event.GetWindow();
    event.Skip();
}

// Returns true when the topic may change: not editing, nothing modified, discarded or saved; false
// keeps the edit.
bool WindowDocument::EndEditing()
{
    if (!InEditMode())
        return true;
    // A value still being typed in counts, whatever road led here: the grid
    // is read before anything is decided.
    m_propGrid->StoreProperties();
    wxCommandEvent none;
    // With nothing changed, the edit ends through OnUnlock without asking.
    if (!m_noteEditor->IsModified() && !m_propertiesModified && !m_noteModified) {
        OnUnlock(none);
        return true;
    }
    // Cancel, which Escape and closing the box also answer, keeps the edit
    // and stops whatever asked. The box belongs to the window the user is in
    // (the search window a topic was dragged from): a window manager stacks
    // it above that one and gives it the keys, not behind it.
    wxWindow* focus = FindFocus();
    wxWindow* asking = focus ? wxGetTopLevelParent(focus) : this;
    const int answer = wxMessageBox(_("Save your modifications ?"), _("Saving note modifications"),
                                     wxYES_NO | wxCANCEL | wxICON_QUESTION, asking);
    if (answer == wxNO) {
        // No drops the edits through OnCancel and lets the caller go on.
        OnCancel(none);
        return true;
    }
    if (answer != wxYES) {
        // The click that led here took the keyboard (a topic's button, which
        // a space would press again): it goes back to the edit. The box has
        // closed, so the window hands the keys to what is focused now.
        wxWindow* holder = m_keyboardHolder.get();
        // A cell being typed in closed on the way here, when the grid was
        // read or the click took its keys: its edit goes on.
        if (m_propGrid->IsShownOnScreen() && m_propGrid->CanReopenCellEditor(holder)) {
            // Its text is not entered yet: the properties are changed only
            // as far as they were when the typing began.
            m_propertiesModified = m_modifiedWhenTypingBegan;
            m_propGrid->ReopenCellEditor();
        } else if (holder && holder->IsShownOnScreen() && holder->IsEnabled())
            holder->SetFocus();
        return false;
    }
    wxBusyCursor busy;
    // The outcome of SaveEdits is returned, so a save that fails keeps the edit and stops the
    // caller.
    return SaveEdits();
}
