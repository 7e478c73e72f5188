// The "Data" pane of the main window (MyFrame::m_documentWindow): the
// topic on display on three pages, its note ("Notes"), its documents
// ("Documents") and its properties ("Properties"), with the buttons that
// edit note and properties together under the topic's lock. The window is
// in edit mode exactly while "OK" is enabled. GUI thread.
#pragma once

#include <wx/panel.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>
#include <cstdint>
#include <string>

#include "documents/note_editor.h"

class BitmapPanel;
class DocumentsList;
class NoteLoading;
class NotePanel;
class PropGrid;
class wxButton;
class wxNotebook;
class wxStaticText;
class wxRichTextAttr;
class wxRichTextListStyleDefinition;
class wxRichTextRange;
class wxRichTextStyleDefinition;
class wxTextUrlEvent;
class wxToolBar;
class wxUpdateUIEvent;

// Window ids.
inline constexpr int IdNoteEditor = 21;
inline constexpr int IdDocumentNotebook = 1011;
inline constexpr int IdUploadButton = 1234;
inline constexpr int IdEditButton = 10;
inline constexpr int IdOkButton = 11;
inline constexpr int IdCancelButton = 12;
inline constexpr int IdUnlockButton = 13;

// The pages of the notebook.
inline constexpr int DocumentPageNotes = 0;
inline constexpr int DocumentPageDocuments = 1;
inline constexpr int DocumentPageProperties = 2;

class WindowDocument : public wxPanel {
public:
    explicit WindowDocument(wxWindow* parent);
    ~WindowDocument() override;

    // Shows MyFrame::m_currentTopic: the lock state and buttons, the note
    // (unless reloadNote is false: the editor keeps its text), the
    // documents and the properties.
    void LoadCurrentTopic(bool reloadNote);
    // Closes an open edit before the topic on display is left or read as a
    // whole: reads the properties grid into m_currentTopic, a cell still
    // being typed in included, then asks whether to save when something
    // changed, else just frees the lock. False when the user cancelled the
    // question, or a save was asked for and did not finish (duplicated
    // property names, a store that refused): edit mode, the editors' text
    // and the lock are kept, and the caller stays on the topic. After a
    // cancel the keyboard is back with what held it last in this window, a
    // cell being typed in open again with its typed text.
    bool EndEditing();
    // The main window's "&Edit", "F&ormat", "&Lists" and "&Insert" menus.
    void EnableEditMenus(bool enable);
    // The buttons' and pages' texts, the note tools' tips and the documents
    // list's column titles, in the current language.
    void ApplyLabels();
    // Rebuilds the properties grid from m_currentTopic.
    void FillProperties();
    bool InEditMode() const;
    // A long note reaches the editor in pieces between events, and "Edit"
    // stays disabled until it is whole. FinishNoteLoading puts the rest in
    // at once; editing and saving need the whole note.
    void FinishNoteLoading();
    bool NoteLoadingPending() const;

    void OnEdit(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnUnlock(wxCommandEvent& event);
    // "Upload": the chosen files join the upload queue for the topic on
    // display.
    void OnUpload(wxCommandEvent& event);
    // Queues one file (UTF-8 path and title) to become a document of the
    // topic; the window is not used. The file must stay readable until the
    // upload thread has read it.
    void QueueUpload(std::string path, std::string title, int64_t topic);
    void OnUpdateFormattingUI(wxUpdateUIEvent& event);

    // The note's commands. Those that change the note do nothing while the
    // editor is read-only, except NumberedOutline and DemoteList, which need
    // only a selection.
    void ApplyBold();
    void ApplyItalic();
    void ApplyUnderline();
    void AlignLeft();
    void AlignCentre();
    void AlignRight();
    void Indent();
    void Unindent();
    void IncreaseParagraphSpacing();
    void DecreaseParagraphSpacing();
    void SetLineSpacingNormal();
    void SetLineSpacingOneAndHalf();
    void SetLineSpacingDouble();
    void ShowFontDialog();
    void ShowParagraphDialog();
    void ShowFormattingDialog();
    void BulletsAndNumbering();
    void NumberedOutline();
    void ItemizeList();
    void RenumberList();
    void PromoteList();
    void DemoteList();
    void ClearListFormatting();
    void InsertSymbol();
    void InsertUrl();
    void InsertImage();
    void PageSetup();
    void Print();
    void PrintPreview();
    // A command of the Format, Lists and Insert menus or a print command,
    // by its id; any other id is skipped.
    void ApplyNoteCommand(wxCommandEvent& event);
    // A click on a link in the note: web and mail addresses open in the
    // browser, any other address is refused with a message.
    void OnUrl(wxTextUrlEvent& event);
    // "&Apply Template": replaces the note with the nearest template above
    // the topic in the class tree, chosen by the user when there are several.
    void ApplyNoteTemplate();

    // What the toolkit's dialogs hand back, applied to the note; the
    // commands above run the dialog, then these.
    // The range a formatting dialog works on: the selection, else the
    // whole note.
    wxRichTextRange FormattingRange() const;
    void ApplyFormatting(const wxRichTextAttr& attributes, int flags);
    void ApplyListStyle(wxRichTextStyleDefinition* style);
    void WriteSymbol(const wxString& symbol, const wxString& fontName, bool normalFont);
    // Writes the address at the caret as a link to itself; an empty one
    // writes nothing.
    void WriteUrl(const wxString& url);
    // Writes the picture of that file at the caret, as PNG; false (and
    // nothing written) when the file is no picture.
    bool WriteImageFile(const wxString& path);
    // The note becomes the template's text (rich-text XML or plain text);
    // false, with the note as it was, when the XML does not load.
    bool LoadTemplateText(const std::string& text);

    bool m_gridLoaded = false;  // the grid holds rows of m_currentTopic it may store
    bool m_propertiesModified = false;
    bool m_noteModified = false;  // the template flag changed while editing
    wxButton* m_uploadButton = nullptr;
    wxButton* m_editButton = nullptr;
    wxButton* m_okButton = nullptr;
    wxButton* m_cancelButton = nullptr;
    wxButton* m_unlockButton = nullptr;
    wxStaticText* m_lockLabel = nullptr;
    PropGrid* m_propGrid = nullptr;
    DocumentsList* m_documentsList = nullptr;
    wxNotebook* m_notebook = nullptr;
    NoteEditor* m_noteEditor = nullptr;
    wxToolBar* m_noteToolBar = nullptr;
    NotePanel* m_notePanel = nullptr;
    BitmapPanel* m_documentsPanel = nullptr;
    std::string m_lockTimestamp;  // written by the store's lock calls
    int m_selectedTemplate = 0;  // the template chosen last

private:
    // The save behind "OK": true when it went through and edit mode ended,
    // false when it stopped with edit mode and the lock kept.
    bool SaveEdits();
    void OnNoteWhole();
    void OnChildFocus(wxChildFocusEvent& event);
    // The paragraph commands: the attribute of the selection's paragraphs,
    // else the paragraph at the caret, changed by `change` from its value
    // at the caret; `change` returns false to leave it as it is.
    void ChangeParagraphs(long flag, const std::function<bool(wxRichTextAttr&)>& change);
    // Runs the formatting dialog with those pages on FormattingRange().
    void RunFormattingDialog(long pages, int flags);
    // A list style of the editor's style sheet by name; null without it.
    wxRichTextListStyleDefinition* FindListStyle(const wxString& name) const;

    std::unique_ptr<NoteLoading> m_noteLoading;
    bool m_mayEdit = false;  // "Edit" is enabled once the note is whole
    // The note the editor was loaded with, and its topic, while nobody has
    // edited it since: showing the same topic again (as "Edit" and
    // "Refresh" do) then keeps the editor as it is instead of laying out a
    // long note once more.
    std::string m_shownNote;
    int64_t m_shownNoteTopic = 0;
    // What had the keyboard last in this window (the note editor, a cell of
    // the grid...), given it back when the user keeps an edit: the click
    // that led to the question took it elsewhere.
    wxWeakRef<wxWindow> m_keyboardHolder;
    // m_propertiesModified when a cell's editor last opened: a kept edit
    // takes the typed text back out of the cell and this with it.
    bool m_modifiedWhenTypingBegan = false;

    wxDECLARE_EVENT_TABLE();
};
