// "Document Properties": one document's name, size, the program that would
// open it, owner, group and rights (multi-user connections), dates, lock
// and the topics it is linked to. Read-only, except the linked topics: one
// can be shown in the main window, or the document unlinked from it. No
// buttons: Escape or the close box ends it. GUI thread.
#pragma once

#include <wx/dialog.h>

#include <cstdint>
#include <string>
#include <vector>

#include "documents/document_rows.h"
#include "shell/platform/escape_key.h"

class DocumentsList;
class wxListCtrl;
class wxListEvent;

inline constexpr int IdLinkedTopicsList = 1010;
inline constexpr int IdUnlinkTopic = 2009;

// The text shown for one letter of a rights string.
wxString RightsText(char right);

class DlgFileProps : public wxDialog {
public:
    // Builds and fills the dialog for a copy of a documents-list row; does
    // not show it. The dialog keeps the document's id, its rights and
    // whether it is inherited from the row, whatever the list does later.
    DlgFileProps(wxWindow* parent, DocumentRecord row);
    ~DlgFileProps() override;

    void OnHotKey(wxKeyEvent& event);
    void OnTopicActivated(wxListEvent& event);
    void OnTopicRightClick(wxListEvent& event);
    // Whether "Unlink" is offered for that row of the linked topics.
    bool MayUnlink(long row) const;
    // Unlinks the document from the topic of that row and removes the row.
    void UnlinkTopic(long row);

    wxListCtrl* m_topicsList = nullptr;
    // Parallel to the rows of m_topicsList.
    std::vector<int64_t> m_topicIds;
    std::vector<std::string> m_topicNames;
    std::vector<int64_t> m_topicOwnerIds;
    std::vector<int64_t> m_topicGroupIds;
    std::vector<std::string> m_topicRights;

    // The texts shown, for tests and screenshots.
    wxString m_openWithText;
    wxString m_lockLineText;
    wxString m_groupText;
    wxString m_rightsTexts[3];

private:
    void OnClose(wxCloseEvent& event);

    int64_t m_documentId;
    bool m_mayWriteDocument;
    bool m_inherited;
    DocumentsList* m_documentsList;  // the list that opened the dialog, if any
    EscapeKey m_escapeKey;

    wxDECLARE_EVENT_TABLE();
};

// The "Properties" command of a documents list: the dialog for that row,
// shown modally.
void ShowDocumentProperties(wxWindow* parent, const DocumentRecord& row);
