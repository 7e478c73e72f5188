// The report editor: a frame in which the user builds a report template, a
// tree of sections on the left, four toggles choosing the part of the
// selected section being edited, and the part editor below them. "Save
// layout as .." writes the template to a file and queues its upload to the
// topic on display when the frame opened; "Save layout" rewrites the stored
// document once the frame knows it. GUI thread only.
#pragma once

#include <wx/frame.h>
#include <wx/treebase.h>

#include <cstdint>
#include <string>
#include <vector>

#include "reports/report_generation.h"
#include "reports/rich_text_editor.h"
#include "shell/platform/escape_key.h"

class NotePanel;
class ReportTreeData;
class ReportTreeView;
class wxButton;
class wxMenuBar;
class wxNotebook;
class wxStaticText;
class wxToggleButton;

class ReportEdition : public wxFrame, public ReportEditorView {
public:
    // A top-level window of its own. templateText: a whole stored template
    // (UTF-8, unescaped), or null for a new one rooted at the main window's
    // topic on display. The caller appends the frame to g_ReportEditors and
    // shows it.
    ReportEdition(wxWindow* parent, const char* templateText, std::string documentName,
                  int64_t documentId);
    ~ReportEdition() override;

    // The texts, the tools' tips and the menus in the current language.
    void ApplyLabels();
    // Builds and installs the menu bar; nothing once it exists.
    void BuildMenuBar();

    // Appends the item's section and, recursively, its sub-sections.
    void WriteSection(wxString* text, const wxTreeItemId& item) const;
    // The whole template text of the tree.
    wxString TemplateText() const;
    void LoadTemplate(char* text);
    // Reads the sub-sections at *cursor under parent, up to the end of
    // parent's section.
    void LoadChildSections(char** cursor, const wxTreeItemId& parent);
    // Shows the part (rich-text XML) in the editor; an empty part clears it.
    void LoadPart(wxString* part);

    // Stores the editor's content into the part being edited of the current
    // section.
    void StoreEditedPart();
    // Loads the first non-empty part of the current section with its toggle
    // pressed; "Section :" "Header" over an empty editor when all are empty.
    void ShowFirstPart();

    // A toggle's click stores the part being edited and loads the clicked
    // one; the pressed toggle stays pressed, its part in the editor.
    void OnPartToggle(wxCommandEvent& event);
    void OnSaveLayoutAs(wxCommandEvent& event);
    void OnSaveLayout(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    // The saves; false when nothing was saved (a cancelled or refused name,
    // a failed write or store), the changes then still marked.
    bool SaveLayoutAs();
    bool SaveLayout();
    // Asks to save a changed template (Yes, No or Cancel); false when the
    // frame must stay open.
    bool MayClose();
    // Learns the id of the document "Save layout as .." queued once it is
    // stored, or that its upload was refused.
    void LearnUploadedDocument();
    // Whether the template is stored as it stands.
    bool IsSaved();

    // ReportEditorView.
    std::vector<std::string> CurrentPropertyEntries() const override;
    int CurrentPart() const override { return m_currentPart; }
    wxString SelectedSectionLabel() const override;
    std::string TopicName() const override;
    RichTextEditor* PartEditor() const override { return m_editor; }
    void SetModified() override { m_modified = true; }

    wxNotebook* m_notebook = nullptr;
    NotePanel* m_notePanel = nullptr;
    ReportTreeView* m_tree = nullptr;
    wxToggleButton* m_sectionHeaderButton = nullptr;  // 5003, part 1
    wxToggleButton* m_sectionFooterButton = nullptr;  // 5012, part 2
    wxToggleButton* m_topicHeaderButton = nullptr;    // 5006, part 3
    wxToggleButton* m_topicFooterButton = nullptr;    // 5009, part 4
    wxButton* m_saveButton = nullptr;
    wxButton* m_saveAsButton = nullptr;
    wxButton* m_cancelButton = nullptr;
    ReportTreeData* m_currentSection = nullptr;
    RichTextEditor* m_editor = nullptr;
    wxStaticText* m_sectionLabel = nullptr;
    wxStaticText* m_topicLabel = nullptr;
    std::string m_documentName;  // with the extension; empty until saved
    wxMenuBar* m_menuBar = nullptr;
    int64_t m_topicId = 0;
    wxString m_topicName;
    int64_t m_documentId = 0;  // 0 until the stored document is known
    int m_currentPart = 0;
    bool m_modified = false;
    // Set from "Save layout as .." until its upload is known stored or
    // refused.
    bool m_uploadPending = false;

private:
    wxToggleButton* ToggleOf(int part) const;
    // Presses the part's toggle and releases the others (none for 0).
    void PressToggle(int part);
    wxString* PartOf(int part) const;
    // Ends the frame: leaves g_ReportEditors and goes.
    void CloseEditor();
    void PrintOverThisWindow();
    void OnPrint(wxCommandEvent& event);
    void OnPreview(wxCommandEvent& event);
    void OnPageSetup(wxCommandEvent& event);

    // Escape is "Cancel": it asks about unsaved changes as the close box does.
    EscapeKey m_escapeKey{this, [this](wxKeyEvent&) { Close(); }};
    wxDECLARE_EVENT_TABLE();
};

// Opens an editor of a template document (text as stored, unescaped) or,
// with null, of a new template for the topic on display; lists and shows
// it.
ReportEdition* OpenReportEditorFrame(wxWindow* parent, const char* templateText,
                                     const std::string& documentName, int64_t documentId);

// Lets every open editor learn what became of the template it queued.
void NoteUploadedReportTemplates();
