// The rich-text editing panel of the report windows: a toolbar above a
// RichTextControl. Mode 1 edits one part of a report template's section
// and inserts field and property tokens from its context menu; mode 0 shows,
// edits and prints a generated report. GUI thread only.
#pragma once

#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/string.h>

#include <memory>
#include <string>
#include <vector>

class RichTextEditor;
class wxToolBar;

// One label and one help text per field token, index for index with
// g_ReportFieldTokens, in the language of the latest editor's construction.
extern std::vector<wxString> g_ReportFieldLabels;
extern std::vector<wxString> g_ReportFieldHelps;

// Ids of the editor's commands that the frames' menus share.
enum RichTextEditorId {
    IdEditorParagraph = 1,
    IdEditorFontAndParagraph = 2,
    IdEditorSymbol = 3,
    IdEditorImage = 5,
    IdEditorMoreSpacing = 6,
    IdEditorLessSpacing = 7,
    IdEditorLineSpacingHalf = 8,
    IdEditorLineSpacingDouble = 9,
    IdEditorLineSpacingNormal = 10,
    IdEditorNumberedOutline = 11,
    IdEditorBulletsAndNumbering = 12,
    IdEditorItemizeList = 13,
    IdEditorRenumberList = 14,
    IdEditorPromoteList = 15,
    IdEditorDemoteList = 16,
    IdEditorClearList = 17,
    IdEditorPageSetup = 20,
    IdEditorControl = 21,
    IdEditorPageBreak = 25,
    IdEditorFont = 1666,
    // A property item of the context menu is this + its position; a field
    // item is IdEditorFieldBase + the token's index.
    IdEditorPropertyBase = 1000,
    IdEditorFieldBase = 10000,
};

// What a part editor (mode 1) reads of the report editor frame it sits in.
class ReportEditorView {
public:
    virtual ~ReportEditorView() = default;
    // The property entries ("Cat: " + category + " /Prop: " + name, UTF-8)
    // of the section being edited; empty when none is.
    virtual std::vector<std::string> CurrentPropertyEntries() const = 0;
    // The part being edited: 1 section header, 2 section footer, 3 topic
    // header, 4 topic footer, 0 none.
    virtual int CurrentPart() const = 0;
    // The label of the section tree's selected item, or "".
    virtual wxString SelectedSectionLabel() const = 0;
    // The name of the topic the template starts from (UTF-8).
    virtual std::string TopicName() const = 0;
    // The frame's part editor.
    virtual RichTextEditor* PartEditor() const = 0;
    // Marks the template as changed.
    virtual void SetModified() = 0;
};

// The program's rich-text control: its context menu is the editor's.
class RichTextControl : public wxRichTextCtrl {
public:
    RichTextControl(wxWindow* parent, int id);
    ~RichTextControl() override;

private:
    void OnContextMenu(wxContextMenuEvent& event);
    wxDECLARE_EVENT_TABLE();
};

class RichTextEditor : public wxPanel {
public:
    // frame: the report editor frame that a mode-1 editor reads; unused in
    // mode 0.
    RichTextEditor(wxWindow* parent, int mode, ReportEditorView* frame = nullptr);
    ~RichTextEditor() override;

    // The tools' tips in the current language.
    void ApplyToolTips();

    // Titles the printed pages: the section and part being edited (mode 1)
    // or the topic on display (mode 0).
    void SetPrintTitle();
    // The title SetPrintTitle gives.
    wxString PrintTitle() const;

    // The context menu as it pops up, its insert items bound (each id once
    // for the editor's life).
    std::unique_ptr<wxMenu> BuildContextMenu();
    void OnContextMenu(wxContextMenuEvent& event);
    // Writes the field or property token of the menu item at the caret.
    void OnInsertField(wxCommandEvent& event);

    // The commands, as the toolbar and the frames' menus reach them.
    void OnBold(wxCommandEvent& event);
    void OnItalic(wxCommandEvent& event);
    void OnUnderline(wxCommandEvent& event);
    void OnAlignLeft(wxCommandEvent& event);
    void OnCentre(wxCommandEvent& event);
    void OnAlignRight(wxCommandEvent& event);
    void OnFont(wxCommandEvent& event);
    void OnParagraph(wxCommandEvent& event);
    void OnFontAndParagraph(wxCommandEvent& event);
    void OnIndent(wxCommandEvent& event);
    void OnUnindent(wxCommandEvent& event);
    void OnMoreSpacing(wxCommandEvent& event);
    void OnLessSpacing(wxCommandEvent& event);
    void OnLineSpacing(wxCommandEvent& event);  // ids 8, 9 and 10
    void OnPrint(wxCommandEvent& event);
    void OnPreview(wxCommandEvent& event);
    void OnPageSetup(wxCommandEvent& event);
    void OnNumberedOutline(wxCommandEvent& event);
    void OnBulletsAndNumbering(wxCommandEvent& event);
    void OnItemizeList(wxCommandEvent& event);
    void OnRenumberList(wxCommandEvent& event);
    void OnPromoteList(wxCommandEvent& event);
    void OnDemoteList(wxCommandEvent& event);
    void OnClearList(wxCommandEvent& event);
    void OnSymbol(wxCommandEvent& event);
    void OnImage(wxCommandEvent& event);
    void OnUndo(wxCommandEvent& event);
    void OnRedo(wxCommandEvent& event);
    void OnPageBreak(wxCommandEvent& event);

    int m_mode;
    RichTextControl* m_control = nullptr;
    wxToolBar* m_toolBar = nullptr;
    wxRichTextAttr m_pageBreakStyle;

private:
    // Applies the formatting dialog with those pages to the selection, or
    // to the whole text without one.
    void RunFormattingDialog(long pages, int flags);
    // The selection range, or the caret's own position without one.
    wxRichTextRange ParagraphRange() const;
    void ApplyListStyle(const wxString& styleName, int flags);

    ReportEditorView* m_frame;
    // The context menu's edit items, each with an id of its own.
    int m_cutId, m_copyId, m_pasteId;
    // Property ids IdEditorPropertyBase + 0 .. this - 1 are bound.
    size_t m_boundProperties = 0;
    bool m_fieldsBound = false;
    wxDECLARE_EVENT_TABLE();
};

// The part editor's content as rich-text XML (UTF-8), "" when the control
// holds nothing, not even a picture. Marks the frame modified when the
// control reports changes and holds something.
std::string GetEditorXml(ReportEditorView& frame);

// Registers the toolkit's rich-text XML handler, once for the process.
void EnsureRichTextXmlHandler();
