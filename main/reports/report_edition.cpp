/*
 * Edits a report template as a tree of sections, each holding four rich-text parts (section header
 * and footer, topic header and footer), in a frame that shows one part of the selected section at
 * a time. Template text is parsed into the tree by LoadTemplate and LoadChildSections and written
 * back by WriteSection and TemplateText. A section change or a toggle click first stores the
 * editor's XML into the part being left (StoreEditedPart), then loads the next one, so
 * m_currentSection and m_currentPart always name where the editor's text goes. SaveLayoutAs writes
 * a file and queues its upload, and LearnUploadedDocument later reads back the stored document's
 * id. SaveLayout uses that id to update the stored document. g_ReportEditors lists open frames so
 * finished uploads can be passed to each of them.
 */
#include "reports/report_edition.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/mstream.h>
#include <wx/notebook.h>
#include <wx/richtext/richtextprint.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "documents/document_opening.h"
#include "documents/note_panel.h"
#include "documents/upload.h"
#include "reports/report_name_dialog.h"
#include "reports/report_tree.h"
#include "shell/bitmap_panel.h"
#include "shell/connection_background.h"
#include "shell/counted_words.h"
#include "shell/globals.h"
#include "shell/main_window_seam.h"
#include "shell/platform/folders.h"
#include "shell/plugin_binding.h"
#include "shell/rich_text_services.h"
#include "shell/sql_text.h"
#include "shell/timestamp.h"

// Open frames: added by OpenReportEditorFrame, removed by CloseEditor or the destructor, and
// walked by NoteUploadedReportTemplates.
std::vector<ReportEdition*> g_ReportEditors;

namespace {

constexpr int IdLayoutNotebook = 1011;
constexpr int IdSectionTree = 5042;
constexpr int IdSectionHeader = 5003;
constexpr int IdTopicHeader = 5006;
constexpr int IdTopicFooter = 5009;
constexpr int IdSectionFooter = 5012;
// Appended to the name typed in SaveLayoutAs to form the template's file name and document name.
constexpr const char* TemplateExtension = ".VelmoraReport";

// The part a toggle chooses: 1 section header, 2 section footer, 3 topic
// header, 4 topic footer.
int PartOfToggle(int id)
{
    switch (id) {
    case IdSectionHeader: return 1;
    case IdSectionFooter: return 2;
    case IdTopicHeader: return 3;
    case IdTopicFooter: return 4;
    // An id with no toggle gives 0, for which ToggleOf returns null and OnPartToggle does nothing.
    default: return 0;
    }
}

// Deleter for the buffer EscapeSqlText returns, so the unique_ptr in SaveLayout releases it with
// free when its scope ends.
struct FreeText {
    void operator()(char* text) const { std::free(text); }
};

}  // namespace

wxBEGIN_EVENT_TABLE(ReportEdition, wxFrame)
    EVT_TOGGLEBUTTON(IdSectionHeader, ReportEdition::OnPartToggle)
    EVT_TOGGLEBUTTON(IdTopicHeader, ReportEdition::OnPartToggle)
    EVT_TOGGLEBUTTON(IdTopicFooter, ReportEdition::OnPartToggle)
    EVT_TOGGLEBUTTON(IdSectionFooter, ReportEdition::OnPartToggle)
    EVT_MENU(IdEditorPageSetup, ReportEdition::OnPageSetup)
    EVT_MENU(wxID_PRINT, ReportEdition::OnPrint)
    EVT_MENU(wxID_PREVIEW, ReportEdition::OnPreview)
    EVT_CLOSE(ReportEdition::OnClose)
wxEND_EVENT_TABLE()

ReportEdition::ReportEdition(wxWindow*, const char* templateText, std::string documentName,
                             int64_t documentId)
    : wxFrame(nullptr, wxID_ANY, _("Report Edition"), wxDefaultPosition, wxSize(800, 600),
              wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX, "frame")
{
    // Without template text the name stays empty and the id stays at its initial value, which
    // IsSaved reads as a layout never stored.
    if (templateText) {
        m_documentName = std::move(documentName);
        m_documentId = documentId;
    }
    // The topic is fixed when the frame opens; later changes of the current topic do not reach
    // this editor.
    m_topicId = g_CurrentTopicId;
    if (const TopicRecord* topic = CurrentTopic())
        m_topicName = wxString::FromUTF8(topic->name);

    const std::optional<wxColour> colour = ReportEditorColour();
    if (colour)
        SetBackgroundColour(*colour);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* panel = NewDefaultBackgroundPanel(this);
    sizer->Add(panel, 1, wxEXPAND);
    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    panel->SetSizer(panelSizer);

    m_notebook = new wxNotebook(panel, IdLayoutNotebook);
    panelSizer->Add(m_notebook, 1, wxEXPAND | wxALL, 0);
    m_notePanel = new NotePanel(m_notebook);
    if (colour)
        m_notePanel->SetBackgroundColour(*colour);
    m_notebook->AddPage(m_notePanel, _("Layout"));
    auto* pageSizer = new wxBoxSizer(wxVERTICAL);
    m_notePanel->SetSizer(pageSizer);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    pageSizer->Add(row, 1, wxEXPAND);
    m_tree = new ReportTreeView(
        m_notePanel, IdSectionTree,
        [this](ReportTreeData* section) {
            StoreEditedPart();
            m_currentSection = section;
            ShowFirstPart();
        },
        [this] { m_modified = true; });
    row->Add(m_tree, 1, wxEXPAND | wxALL, 5);
    auto* column = new wxBoxSizer(wxVERTICAL);
    row->Add(column, 1, wxALIGN_CENTER);
    auto* grid = new wxFlexGridSizer(2, 3, 2, 2);
    column->Add(grid, 1, wxALL | wxALIGN_CENTER, 5);
    m_sectionLabel = new wxStaticText(m_notePanel, wxID_ANY, _("Section :"));
    m_sectionHeaderButton = new wxToggleButton(m_notePanel, IdSectionHeader, _("Header"));
    m_sectionFooterButton = new wxToggleButton(m_notePanel, IdSectionFooter, _("Footer"));
    m_topicLabel = new wxStaticText(m_notePanel, wxID_ANY, _("Topic :"));
    m_topicHeaderButton = new wxToggleButton(m_notePanel, IdTopicHeader, _("Header"));
    m_topicFooterButton = new wxToggleButton(m_notePanel, IdTopicFooter, _("Footer"));
    grid->Add(m_sectionLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    grid->Add(m_sectionHeaderButton);
    grid->Add(m_sectionFooterButton);
    grid->Add(m_topicLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    grid->Add(m_topicHeaderButton);
    grid->Add(m_topicFooterButton);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_saveButton = new wxButton(panel, wxID_ANY, _("Save layout"));
    m_saveAsButton = new wxButton(panel, wxID_ANY, _("Save layout as .."));
    m_cancelButton = new wxButton(panel, wxID_CANCEL, _("Cancel"));
    buttons->Add(m_saveButton, 0, wxALL, 3);
    buttons->Add(m_saveAsButton, 1, wxALL, 3);
    buttons->Add(m_cancelButton, 0, wxALL, 3);
    panelSizer->Add(buttons, 0, wxALIGN_CENTER);
    SetSizer(sizer);

    // The process's handler serves every frame.
    EnsureRichTextXmlHandler();
    // The shared printing object starts parented to the main window; PrintOverThisWindow moves it
    // to this frame before each print action.
    if (AppRichText().printing && MainFrameWindow())
        AppRichText().printing->SetParentWindow(MainFrameWindow());

    m_editor = new RichTextEditor(m_notePanel, 1, this);
    m_editor->m_control->SetFont(
        wxFont(12, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    if (AppRichText().style_sheet)
        m_editor->m_control->SetStyleSheet(AppRichText().style_sheet);
    pageSizer->Add(m_editor, 1, wxEXPAND | wxALL, 0);

    m_cancelButton->Bind(wxEVT_BUTTON, &ReportEdition::OnCancel, this);
    m_escapeKey.Register();
    m_saveAsButton->Bind(wxEVT_BUTTON, &ReportEdition::OnSaveLayoutAs, this);
    m_saveButton->Bind(wxEVT_BUTTON, &ReportEdition::OnSaveLayout, this);
    RouteReportMenus(this, m_editor);

    BuildMenuBar();
    Layout();
    Centre(wxBOTH);

    if (templateText) {
        // The reader writes into the text.
        std::vector<char> text(templateText, templateText + std::strlen(templateText) + 1);
        LoadTemplate(text.data());
    } else {
        // A new layout has one root section for the current topic, with no role and no association
        // type.
        auto* root = new ReportTreeData;
        root->section.topic_id = CurrentTopic() ? CurrentTopic()->node_id : m_topicId;
        root->section.role_id = 0;
        root->section.assoc_type_id = 0;
        root->BuildPropertyLists();
        m_tree->SelectItem(m_tree->AddRoot(m_topicName, -1, -1, root));
        // With no stored document, the layout can only be saved under a name first.
        m_saveButton->Disable();
    }
    // Whatever the selection events did while the tree was built, the
    // editor starts on the selected section's first part.
    m_currentPart = 0;
    // An empty event makes the tree rerun its selection handling for the item already selected.
    wxTreeEvent selected;
    m_tree->OnSelChanged(selected);
    m_currentSection = m_tree->DataOf(m_tree->GetSelection());
    // Building the tree and loading text fired the change callbacks, so the frame starts
    // unmodified.
    m_modified = false;
}

ReportEdition::~ReportEdition()
{
    // A frame destroyed without closing (the process ends) leaves the list too.
    auto found = std::find(g_ReportEditors.begin(), g_ReportEditors.end(), this);
    if (found != g_ReportEditors.end())
        g_ReportEditors.erase(found);
}

void ReportEdition::WriteSection(wxString* text, const wxTreeItemId& item) const
{
    // The writer walks the tree through these two callbacks: the section held by an item, and the
    // item's children in tree order.
    WriteSectionTree(
        text, item,
        [this](const wxTreeItemId& at) -> const ReportSection& {
            return m_tree->DataOf(at)->section;
        },
        [this](const wxTreeItemId& at) {
            std::vector<wxTreeItemId> children;
            wxTreeItemIdValue cookie;
            for (wxTreeItemId child = m_tree->GetFirstChild(at, cookie); child.IsOk();
                 child = m_tree->GetNextChild(at, cookie))
                children.push_back(child);
            return children;
        });
}

wxString ReportEdition::TemplateText() const
{
    // LoadTemplate reads this same shape back, skipping the first three characters of this opening
    // marker.
    wxString text = "\n[section_start]\n";
    WriteSection(&text, m_tree->GetRootItem());
    text << "[section_end]\n";
    return text;
}

void ReportEdition::LoadTemplate(char* text)
{
    // The root is built for the frame's topic before parsing; ParseSection then fills its section
    // from the text.
    auto* rootData = new ReportTreeData;
    rootData->section.topic_id = m_topicId;
    rootData->section.role_id = 0;
    rootData->section.assoc_type_id = 0;
    rootData->BuildPropertyLists();
    const wxTreeItemId root = m_tree->AddRoot(m_topicName, -1, -1, rootData);

    // Readers start past the "\n[s" of the root's own marker.
    if (text && std::strlen(text) > 3) {
        char* cursor = text + 3;
        ParseSection(cursor, &rootData->section, &cursor, true);
        std::string name;
        char* close = nullptr;
        // The sub-sections start at the line break before the next marker.
        cursor = cursor && FindNextMarker(cursor, &name, &close) ? close - name.size() : nullptr;
        LoadChildSections(&cursor, root);
    }
    // Selecting the root runs the tree's callback, which shows its first part; the edits that
    // loading made are then discarded.
    m_tree->ExpandAll();
    m_tree->SelectItem(root);
    m_editor->m_control->DiscardEdits();
}

void ReportEdition::LoadChildSections(char** cursor, const wxTreeItemId& parent)
{
    // A remaining text of five characters or fewer counts as the end of the template.
    while (*cursor && std::strlen(*cursor) > 5) {
        auto* data = new ReportTreeData;
        const bool subSections = ParseSection(*cursor, &data->section, cursor, true);
        // A topic id of 0 means no section was read; the unused data is freed and this level, with
        // its later siblings, ends.
        if (data->section.topic_id == 0) {
            delete data;
            return;
        }
        data->BuildPropertyLists();
        // A topic or role the store no longer knows gives an empty title.
        const wxTreeItemId item = m_tree->AppendItem(
            parent, SectionLabel(TopicTitle(data->section.topic_id), data->section.role_id), -1,
            -1, data);
        // Children are read before the next sibling, sharing the same cursor, so each recursive
        // call leaves the cursor past its subtree.
        if (subSections)
            LoadChildSections(cursor, item);
        if (!*cursor || std::strlen(*cursor) <= 5)
            return;
        std::string name;
        char* close = nullptr;
        if (!FindNextMarker(*cursor, &name, &close))
            return;
        *cursor = close;
        // "[section_end]" closes this level and returns to the parent's loop.
        if (name == "[section_end]")
            return;
    }
}

void ReportEdition::LoadPart(wxString* part)
{
    RichTextControl* control = m_editor->m_control;
    // A null or empty part leaves the editor cleared.
    control->Clear();
    if (part && !part->empty()) {
        const wxScopedCharBuffer utf8 = part->utf8_str();
        wxMemoryInputStream in(utf8.data(), utf8.length());
        wxLogNull quiet;  // a part that cannot be read leaves the editor empty
        control->GetBuffer().LoadFile(in, wxRICHTEXT_TYPE_XML);
        control->LayoutContent();
        control->SetInsertionPoint(0);
        control->Refresh();
    }
    // Loaded text must not count as an edit, since IsModified is read to mark the layout unsaved.
    control->DiscardEdits();
}

wxString* ReportEdition::PartOf(int part) const
{
    // Numbers follow PartOfToggle; no selected section or a number outside 1 to 4 gives null.
    if (!m_currentSection)
        return nullptr;
    ReportSection& section = m_currentSection->section;
    switch (part) {
    case 1: return &section.section_header;
    case 2: return &section.section_footer;
    case 3: return &section.topic_header;
    case 4: return &section.topic_footer;
    default: return nullptr;
    }
}

wxToggleButton* ReportEdition::ToggleOf(int part) const
{
    switch (part) {
    case 1: return m_sectionHeaderButton;
    case 2: return m_sectionFooterButton;
    case 3: return m_topicHeaderButton;
    case 4: return m_topicFooterButton;
    default: return nullptr;
    }
}

void ReportEdition::PressToggle(int part)
{
    // Exactly the chosen toggle is pressed; part 0 would release all four.
    for (int each = 1; each <= 4; ++each)
        ToggleOf(each)->SetValue(each == part);
}

void ReportEdition::StoreEditedPart()
{
    // An emptied editor gives no XML and so does not mark the change itself.
    if (m_editor->m_control->IsModified())
        m_modified = true;
    // The XML is read even when no part takes it, after the modified flag is taken from the
    // editor.
    std::string xml = GetEditorXml(*this);
    wxString* part = PartOf(m_currentPart);
    if (!part)
        return;
    // Held as the reader gives it back: without the last line break.
    if (!xml.empty() && xml.back() == '\n')
        xml.pop_back();
    *part = wxString::FromUTF8(xml);
}

void ReportEdition::ShowFirstPart()
{
    // The first non-empty part in order 1 to 4 is shown; a section with only a topic footer opens
    // on part 4.
    for (int part = 1; part <= 4; ++part) {
        wxString* text = PartOf(part);
        if (text && !text->empty()) {
            LoadPart(text);
            PressToggle(part);
            m_currentPart = part;
            return;
        }
    }
    // With every part empty, the editor is cleared and set on the section header.
    m_editor->m_control->Clear();
    m_editor->m_control->DiscardEdits();
    PressToggle(1);
    m_currentPart = 1;
}

void ReportEdition::OnPartToggle(wxCommandEvent& event)
{
    const int part = PartOfToggle(event.GetId());
    if (!ToggleOf(part))
        return;
    // A click on the part being edited leaves it pressed and in the editor:
    // released, it would leave an editor whose text goes nowhere.
    if (part == m_currentPart) {
        PressToggle(part);
        return;
    }
    // The part being left is stored before m_currentPart changes, or its edits would go into the
    // new part.
    StoreEditedPart();
    PressToggle(part);
    LoadPart(PartOf(part));
    m_currentPart = part;
}

void ReportEdition::OnSaveLayoutAs(wxCommandEvent&) { SaveLayoutAs(); }

void ReportEdition::OnSaveLayout(wxCommandEvent&) { SaveLayout(); }

bool ReportEdition::SaveLayoutAs()
{
    {
        // The edited part is stored and the root selected before the name is asked for.
        wxBusyCursor busy;
        StoreEditedPart();
        m_tree->SelectItem(m_tree->GetRootItem());
    }
    std::string name;
    {
        EnterReportName dialog(this, &name);
        // A refused dialog or an empty name saves nothing and returns false.
        if (!dialog.Accepted() || name.empty())
            return false;
    }
    // The file goes in the documents folder's tmp subfolder, which MakePrivateFolder creates
    // before writing.
    const wxString folder = g_DocsFolder + "/tmp/";
    const wxString typed = wxString::FromUTF8(name);
    // The name becomes a file name inside the folder, nothing else.
    if (DocumentFilePath(folder, typed).empty()) {
        wxMessageBox(_("This report name cannot be a file name:\n") + typed, _("Report Edition"),
                     wxOK | wxICON_ERROR, this);
        return false;
    }
    const std::string fileName = name + TemplateExtension;
    const wxString path = folder + wxString::FromUTF8(fileName);
    bool written;
    {
        wxBusyCursor busy;
        MakePrivateFolder(folder);
        const std::string text = TemplateText().utf8_string();
        written = WriteDocumentFile(path, text.data(), text.size());
    }
    // A failed write leaves the layout unsaved, so closing will ask again.
    if (!written) {
        m_modified = true;
        wxMessageBox(_("The report could not be written to the file:\n") + path,
                     _("Report Edition"), wxOK | wxICON_ERROR, this);
        return false;
    }
    m_documentName = fileName;
    // The new document is rewritten by "Save layout" once it is stored.
    m_documentId = 0;
    // The upload's result is read later by LearnUploadedDocument, which fills m_documentId.
    m_uploadPending = true;
    m_saveButton->Enable();
    m_modified = false;
    m_editor->m_control->DiscardEdits();
    // One file, with its document name and the frame's topic, is queued.
    QueueUploads({path.utf8_string()}, {m_documentName}, {m_topicId});
    return true;
}

bool ReportEdition::SaveLayout()
{
    // A finished upload may supply the id here; with none yet, saving falls back to a new named
    // upload.
    LearnUploadedDocument();
    if (m_documentId == 0)
        return SaveLayoutAs();
    int stored;
    int64_t limit = 0;
    uint64_t length = 0;
    {
        wxBusyCursor busy;
        StoreEditedPart();
        m_saveButton->Enable();
        const std::string text = TemplateText().utf8_string();
        // Stored as every document body is: escaped, the terminator counted.
        const std::unique_ptr<char, FreeText> escaped(
            EscapeSqlText(text.data(), text.size(), false));
        if (!escaped) {
            stored = -1;
        } else {
            // The stored length counts the terminator: escaped text of 100 characters gives 101.
            length = std::strlen(escaped.get()) + 1;
            stored = store::UpdateDocument(g_CurrentUserId, m_documentId,
                                           static_cast<int64_t>(length), escaped.get(), &limit,
                                           static_cast<int64_t>(text.size()), MakeTimestamp);
        }
    }
    // A result of 0 with a limit above 0 is treated as a refusal for size, reported with both
    // sizes.
    if (stored == 0 && limit > 0) {
        m_modified = true;
        wxMessageBox(wxString::Format(_("The report is %s big, while the maximum your "
                                        "database can handle is %s."),
                                      ByteCount(length), ByteCount(static_cast<uint64_t>(limit))),
                     _("Report Edition"), wxOK | wxICON_ERROR, this);
        return false;
    }
    if (stored != 0) {
        m_modified = true;
        wxMessageBox(_("The report could not be stored."), _("Report Edition"),
                     wxOK | wxICON_ERROR, this);
        return false;
    }
    m_modified = false;
    m_editor->m_control->DiscardEdits();
    return true;
}

void ReportEdition::LearnUploadedDocument()
{
    // Lists are read under UploadLock; a matching title and topic among the uploaded documents
    // gives the id and ends the wait.
    if (!m_uploadPending)
        return;
    UploadLock lock;
    for (size_t i = 0; i < g_UploadedDocIds.size(); ++i)
        if (g_UploadedTitles[i] == m_documentName && g_UploadedTopicIds[i] == m_topicId) {
            m_documentId = g_UploadedDocIds[i];
            m_uploadPending = false;
            return;
        }
    // A same-named upload whose status is not UploadStored ends the wait and marks the layout
    // unsaved; with neither match, the wait goes on.
    for (size_t i = 0; i < g_UploadStatusNames.size(); ++i)
        if (g_UploadStatusCodes[i] != UploadStored && g_UploadStatusNames[i] == m_documentName) {
            m_uploadPending = false;
            m_modified = true;
            return;
        }
}

bool ReportEdition::IsSaved()
{
    // For example, a pending upload leaves a name with id 0, so IsSaved is false until the id is
    // learned.
    LearnUploadedDocument();
    if (m_editor->m_control->IsModified())
        m_modified = true;
    // A template whose upload is pending or was refused is not stored.
    return !m_modified && (m_documentName.empty() || m_documentId != 0);
}

bool ReportEdition::MayClose()
{
    // Yes saves and closes only if saving succeeds; No closes and drops the changes.
    if (IsSaved())
        return true;
    // Cancel, which Escape and the box's close button also answer, keeps
    // the frame open with its changes.
    const int answer = wxMessageBox(_("Save your modifications ?"),
                                    _("Saving report modifications"),
                                    wxYES_NO | wxCANCEL | wxICON_QUESTION, this);
    if (answer == wxYES)
        return SaveLayout();
    return answer == wxNO;
}

void ReportEdition::CloseEditor()
{
    // The frame leaves the list before Destroy, so NoteUploadedReportTemplates no longer reaches
    // it.
    auto found = std::find(g_ReportEditors.begin(), g_ReportEditors.end(), this);
    if (found != g_ReportEditors.end())
        g_ReportEditors.erase(found);
    Destroy();
}

void ReportEdition::OnCancel(wxCommandEvent&)
{
    if (MayClose())
        CloseEditor();
}

void ReportEdition::OnClose(wxCloseEvent& event)
{
    // A close that cannot be vetoed closes without asking.
    if (event.CanVeto() && !MayClose()) {
        event.Veto();
        return;
    }
    CloseEditor();
}

std::vector<std::string> ReportEdition::CurrentPropertyEntries() const
{
    // A copy of the selected section's entries; none when no section is selected.
    return m_currentSection ? m_currentSection->property_entries : std::vector<std::string>();
}

wxString ReportEdition::SelectedSectionLabel() const
{
    const wxTreeItemId selected = m_tree->GetSelection();
    return selected.IsOk() ? m_tree->GetItemText(selected) : wxString();
}

std::string ReportEdition::TopicName() const { return m_topicName.utf8_string(); }

void ReportEdition::BuildMenuBar()
{
    // Returns at once if a bar exists; ApplyLabels sets m_menuBar to null to force a rebuild.
    if (m_menuBar)
        return;
    m_menuBar = MakeReportMenuBar();
    SetMenuBar(m_menuBar);
}

void ReportEdition::ApplyLabels()
{
    // Rereads every translated text so the frame follows a language change.
    m_sectionLabel->SetLabel(_("Section :"));
    m_topicLabel->SetLabel(_("Topic :"));
    m_sectionHeaderButton->SetLabel(_("Header"));
    m_topicHeaderButton->SetLabel(_("Header"));
    m_sectionFooterButton->SetLabel(_("Footer"));
    m_topicFooterButton->SetLabel(_("Footer"));
    m_notebook->SetPageText(0, _("Layout"));
    const std::pair<wxButton*, wxString> buttons[] = {
        {m_saveButton, _("Save layout")},
        {m_saveAsButton, _("Save layout as ..")},
        {m_cancelButton, _("Cancel")},
    };
    for (const auto& [button, label] : buttons) {
        button->SetLabel(label);
        // The cached best size must be dropped, or the button would keep the old label's width.
        button->InvalidateBestSize();
        button->SetSize(button->GetBestSize());
    }
    m_editor->ApplyToolTips();
    SetTitle(_("Report Edition"));
    // The menus follow the language as the main window's do.
    wxMenuBar* old = m_menuBar;
    m_menuBar = nullptr;
    SetMenuBar(nullptr);
    BuildMenuBar();
    delete old;
    // A size change makes the sizers lay the new texts out.
    const wxSize size = GetSize();
    SetSize(size + wxSize(1, 1));
    SetSize(size);
    Layout();
}

void ReportEdition::PrintOverThisWindow()
{
    // Print dialogs then open over this frame rather than over the last parent set.
    if (wxRichTextPrinting* printing = AppRichText().printing)
        printing->SetParentWindow(this);
}

void ReportEdition::OnPrint(wxCommandEvent& event)
{
    PrintOverThisWindow();
    m_editor->OnPrint(event);
}

void ReportEdition::OnPreview(wxCommandEvent& event)
{
    PrintOverThisWindow();
    m_editor->OnPreview(event);
}

void ReportEdition::OnPageSetup(wxCommandEvent& event)
{
    PrintOverThisWindow();
    m_editor->OnPageSetup(event);
}

ReportEdition* OpenReportEditorFrame(wxWindow* parent, const char* templateText,
                                     const std::string& documentName, int64_t documentId)
{
    // The frame is listed before it is shown, so finished uploads reach it from the start.
    auto* frame = new ReportEdition(parent, templateText, documentName, documentId);
    g_ReportEditors.push_back(frame);
    frame->Show();
    return frame;
}

void NoteUploadedReportTemplates()
{
    // Each open editor checks the upload lists for its pending template.
    for (ReportEdition* editor : g_ReportEditors)
        editor->LearnUploadedDocument();
}
