// The document properties dialog.
#include "documents/file_props.h"

#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>

#include "documents/document_opening.h"
#include "documents/documents_list.h"
#include "shell/bitmap_panel.h"
#include "shell/connection_background.h"
#include "shell/globals.h"
#include "shell/main_window_seam.h"
#include "shell/plugin_binding.h"
#include "shell/program_images.h"
#include "shell/rights.h"
#include "shell/shown_text.h"

// Both entries match the control id IdLinkedTopicsList, which the constructor gives the topics
// list. Activation opens the topic and a right click offers "Unlink"; if the ids stop matching,
// neither event reaches its handler.
wxBEGIN_EVENT_TABLE(DlgFileProps, wxDialog)
    EVT_LIST_ITEM_ACTIVATED(IdLinkedTopicsList, DlgFileProps::OnTopicActivated)
    EVT_LIST_ITEM_RIGHT_CLICK(IdLinkedTopicsList, DlgFileProps::OnTopicRightClick)
wxEND_EVENT_TABLE()

wxString RightsText(char right)
{
    // Each letter of a rights string becomes one cell of the rights table. '-' is padded with
    // spaces so the column keeps its width, and any unknown letter shows an error text instead of
    // failing.
    switch (right) {
    case '-': return "   -   ";
    case 'r': return _("Read");
    case 'w': return _("Write");
    default: return _("!! Error !!");
    }
}

namespace {

// The border, in pixels, put around each item of every sizer in the dialog.
constexpr int Border = 3;

// The label belongs to parent and is destroyed with it. Its text is used as given, so callers
// escape "&" where it must be shown literally.
wxStaticText* Text(wxWindow* parent, const wxString& text)
{
    return new wxStaticText(parent, wxID_ANY, text);
}

// A framed box without a title.
wxStaticBoxSizer* Box(wxWindow* parent, int orientation)
{
    return new wxStaticBoxSizer(orientation, parent, wxEmptyString);
}

}  // namespace

// The rights check and the inherited flag are worked out once, here. m_documentsList is null when
// parent is not a DocumentsList, and OnTopicRightClick allows for that.
DlgFileProps::DlgFileProps(wxWindow* parent, DocumentRecord row)
    : wxDialog(parent, wxID_ANY, _("Document Properties"))
    , m_documentId(row.id)
    , m_mayWriteDocument(CheckRights(row.user_id, row.group_id, row.rights) == AccessWrite)
    , m_inherited(row.inherited)
    , m_documentsList(dynamic_cast<DocumentsList*>(parent))
    , m_escapeKey(this, [this](wxKeyEvent& event) { OnHotKey(event); })
{
    // The busy cursor lasts through the whole build, including the store lookups for the group
    // name and the linked topics.
    wxBusyCursor busy;
    SetIcon(ProgramIcon());
    // All controls go on this background panel, and the dialog's own sizer holds only the panel,
    // expanded to fill it.
    auto* panel = NewDefaultBackgroundPanel(this);
    auto* dialogSizer = new wxBoxSizer(wxVERTICAL);
    dialogSizer->Add(panel, wxSizerFlags(1).Expand());
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
    nameRow->Add(Text(panel, _("Name") + " :"), wxSizerFlags().Border(wxALL, Border));
    // The name as it is: an "&" in it is no mnemonic.
    nameRow->Add(Text(panel, wxControl::EscapeMnemonics(row.title)),
                 wxSizerFlags().Border(wxALL, Border));
    sizer->Add(nameRow, wxSizerFlags().Center());

    // An empty answer means no program is associated with the document, and that case is shown as
    // "No application".
    m_openWithText = OpeningApplicationName(row.title);
    if (m_openWithText.empty())
        m_openWithText = _("No application");
    auto* sizeRow = new wxBoxSizer(wxHORIZONTAL);
    sizeRow->Add(Text(panel, _("Size") + " :"), wxSizerFlags().Border(wxALL, Border));
    sizeRow->Add(Text(panel, row.size_text), wxSizerFlags().Border(wxALL, Border));
    // Eleven spaces act as a gap between the size and "Open with".
    sizeRow->Add(Text(panel, wxString(' ', 11)), wxSizerFlags().Border(wxALL, Border));
    sizeRow->Add(Text(panel, _("Open with") + " :"), wxSizerFlags().Border(wxALL, Border));
    sizeRow->Add(Text(panel, m_openWithText), wxSizerFlags(1).Border(wxALL, Border));
    sizer->Add(sizeRow, wxSizerFlags().Expand());

    auto* datesBox = Box(panel, wxVERTICAL);
    // The two columns pair each date label with its value.
    auto* dates = new wxFlexGridSizer(2);
    dates->Add(Text(datesBox->GetStaticBox(), _("Creation date :")),
               wxSizerFlags().Border(wxALL, Border));
    dates->Add(Text(datesBox->GetStaticBox(), row.date_cre_text),
               wxSizerFlags().Border(wxALL, Border));
    dates->Add(Text(datesBox->GetStaticBox(), _("Last update") + " :"),
               wxSizerFlags().Border(wxALL, Border));
    dates->Add(Text(datesBox->GetStaticBox(), row.date_last_modif_text),
               wxSizerFlags().Border(wxALL, Border));
    datesBox->Add(dates, wxSizerFlags().Border(wxALL, Border));

    // Owner, group and rights appear only in multi-user mode. In single-user mode m_groupText and
    // m_rightsTexts stay empty and the dates box takes the full width.
    if (!g_SingleUser) {
        m_groupText = row.group_name;
        // The group name is taken from the row when present, and otherwise looked up in the store
        // by group_id, which returns UTF-8.
        if (m_groupText.empty()) {
            std::string name;
            store::GetGroupName(row.group_id, &name);
            m_groupText = wxString::FromUTF8(name);
        }
        // The first three letters of the rights string are read in order as user, group and
        // others, matching the three headings below.
        for (size_t i = 0; i < 3; ++i)
            m_rightsTexts[i] = RightsText(row.rights[i]);

        auto* ownerBox = Box(panel, wxVERTICAL);
        wxWindow* owner = ownerBox->GetStaticBox();
        auto* names = new wxFlexGridSizer(2);
        names->Add(Text(owner, _("Owner :")), wxSizerFlags().Border(wxALL, Border));
        names->Add(Text(owner, row.owner_name), wxSizerFlags().Border(wxALL, Border));
        names->Add(Text(owner, _("Group") + " :"), wxSizerFlags().Border(wxALL, Border));
        names->Add(Text(owner, m_groupText), wxSizerFlags().Border(wxALL, Border));
        ownerBox->Add(names, wxSizerFlags().Border(wxALL, Border));
        ownerBox->Add(Text(owner, " "), wxSizerFlags().Border(wxALL, Border));
        ownerBox->Add(Text(owner, _("Access rights")), wxSizerFlags().Border(wxALL, Border));
        // Three columns, so the headings fill the first row and the three rights texts fill the
        // second.
        auto* rights = new wxFlexGridSizer(3);
        for (const wxString& heading : {_("User"), _("Group"), _("Others")})
            rights->Add(Text(owner, heading), wxSizerFlags().Border(wxALL, Border));
        for (const wxString& right : m_rightsTexts)
            rights->Add(Text(owner, right), wxSizerFlags().Border(wxALL, Border));
        ownerBox->Add(rights, wxSizerFlags().Border(wxALL, Border));

        auto* boxes = new wxBoxSizer(wxHORIZONTAL);
        boxes->Add(ownerBox, wxSizerFlags(1).Expand().Border(wxALL, Border));
        boxes->Add(datesBox, wxSizerFlags(1).Expand().Border(wxALL, Border));
        sizer->Add(boxes, wxSizerFlags().Expand());
    } else {
        sizer->Add(datesBox, wxSizerFlags().Expand().Border(wxALL, Border));
    }

    auto* lockBox = Box(panel, wxVERTICAL);
    wxWindow* lock = lockBox->GetStaticBox();
    // A lock timestamp longer than one character means the document is locked; with 0 or 1
    // characters the line becomes "Last update reason", which the comment below then follows.
    m_lockLineText = row.lock_timestamp.length() > 1
                         ? _("Locked by") + " : " + row.lock_user_name + " (" +
                               row.lock_timestamp_text + ")"
                         : _("Last update reason");
    // Escaping keeps an "&" in the user name from turning into a mnemonic.
    lockBox->Add(Text(lock, wxControl::EscapeMnemonics(m_lockLineText)), wxSizerFlags().Center().Border(wxALL, Border));
    lockBox->Add(Text(lock, _("Comment : ")), wxSizerFlags().Border(wxALL, Border));
    auto* description = new wxStaticText(lock, wxID_ANY, wxControl::EscapeMnemonics(row.lock_descr));
    // At least 51 pixels; more when the text needs it.
    description->SetMinSize(wxSize(-1, std::max(51, description->GetBestSize().GetHeight())));
    lockBox->Add(description, wxSizerFlags().Expand().Border(wxALL, Border));
    sizer->Add(lockBox, wxSizerFlags().Expand().Border(wxALL, Border));

    auto* topicsBox = Box(panel, wxVERTICAL);
    wxWindow* topics = topicsBox->GetStaticBox();
    topicsBox->Add(Text(topics, _("Linked to topics :")),
                   wxSizerFlags().Center().Border(wxALL, Border));
    // Report mode, with a single 380-pixel column in a list 400 pixels wide.
    m_topicsList = new wxListCtrl(topics, IdLinkedTopicsList, wxDefaultPosition, wxSize(400, 90),
                                  wxLC_REPORT | wxSUNKEN_BORDER);
    m_topicsList->InsertColumn(0, _("Title"), wxLIST_FORMAT_LEFT, 380);
    topicsBox->Add(m_topicsList, wxSizerFlags(1).Expand().Border(wxALL, Border));
    sizer->Add(topicsBox, wxSizerFlags(1).Expand().Border(wxALL, Border));

    // Five parallel vectors are filled for the user, groups and admin flag given. Rows are
    // inserted in the same order, so list row i and index i of every vector describe one topic.
    store::GetTopicsFromDocument(m_documentId, g_CurrentUserId, g_GroupsSql, g_IsAdmin,
                                 &m_topicIds, &m_topicNames, &m_topicOwnerIds, &m_topicGroupIds,
                                 &m_topicRights);
    for (size_t i = 0; i < m_topicNames.size(); ++i)
        m_topicsList->InsertItem(static_cast<long>(i), wxString::FromUTF8(m_topicNames[i]));

    panel->SetSizer(sizer);
    SetSizerAndFit(dialogSizer);
    // Close is bound here so the Escape key is unregistered however the dialog is closed.
    Bind(wxEVT_CLOSE_WINDOW, &DlgFileProps::OnClose, this);
    // Escape is registered only after the dialog is fully built.
    m_escapeKey.Register();
    Centre(wxBOTH);
}

// Unregistering in the destructor covers a dialog ended by some other path.
DlgFileProps::~DlgFileProps() { m_escapeKey.Unregister(); }

void DlgFileProps::OnHotKey(wxKeyEvent&)
{
    m_escapeKey.Unregister();
    // Escape ends the modal loop with 0; ShowDocumentProperties does not look at the result.
    EndModal(0);
}

void DlgFileProps::OnClose(wxCloseEvent& event)
{
    m_escapeKey.Unregister();
    // Skip lets the default close handling go on and end the dialog.
    event.Skip();
}

void DlgFileProps::OnTopicActivated(wxListEvent& event)
{
    const long row = event.GetIndex();
    // Out-of-range rows and a missing main window are ignored.
    if (row < 0 || static_cast<size_t>(row) >= m_topicIds.size() || !MainWindow())
        return;
    const int64_t topic = m_topicIds[static_cast<size_t>(row)];
    // Activating the topic already on display does nothing.
    if (topic == g_CurrentTopicId)
        return;
    MainWindow()->GoToTopic(topic);
}

bool DlgFileProps::MayUnlink(long row) const
{
    if (row < 0 || static_cast<size_t>(row) >= m_topicIds.size())
        return false;
    const size_t k = static_cast<size_t>(row);
    // Unlink is allowed only with write access to the document and a document that is not
    // inherited, plus at least read access to that row's topic. An out-of-range row gives false.
    return m_mayWriteDocument && !m_inherited &&
           CheckRights(m_topicOwnerIds[k], m_topicGroupIds[k], m_topicRights[k]) >= AccessRead;
}

void DlgFileProps::OnTopicRightClick(wxListEvent& event)
{
    // Right clicks are ignored while the opening documents list is renaming.
    if (m_documentsList && m_documentsList->m_renaming)
        return;
    const long row = event.GetIndex();
    if (row < 0 || static_cast<size_t>(row) >= m_topicIds.size())
        return;
    // The menu title is at most 20 characters of the topic name; a 35-character name shows its
    // first 20.
    const wxString title = wxString::FromUTF8(m_topicNames[static_cast<size_t>(row)]).Left(20);
    wxMenu menu(MenuItemText(title.utf8_string()));
    menu.Append(IdUnlinkTopic, _("Unlink"), _("Unlink this document"));
    // The item always appears, and is disabled when MayUnlink refuses.
    menu.Enable(IdUnlinkTopic, MayUnlink(row));
    // The choice comes back from the menu itself: nothing stays bound for
    // the next right click.
    if (GetPopupMenuSelectionFromUser(menu) == IdUnlinkTopic)
        UnlinkTopic(row);
}

void DlgFileProps::UnlinkTopic(long row)
{
    // Rights are checked again because UnlinkTopic is public and may be called without the menu.
    if (!MayUnlink(row))
        return;
    const size_t k = static_cast<size_t>(row);
    const int64_t topic = m_topicIds[k];
    // The link is removed from the store first. If the topic is the one on display, a refresh is
    // posted so its documents update.
    store::UnlinkDoc(topic, m_documentId);
    if (topic == g_CurrentTopicId)
        PostRefreshTopic();
    // The list row and the same index in all five vectors are removed together, and later rows
    // shift down. For example, unlinking row 1 of 3 makes the old row 2 the new row 1.
    m_topicsList->DeleteItem(row);
    m_topicIds.erase(m_topicIds.begin() + row);
    m_topicNames.erase(m_topicNames.begin() + row);
    m_topicOwnerIds.erase(m_topicOwnerIds.begin() + row);
    m_topicGroupIds.erase(m_topicGroupIds.begin() + row);
    m_topicRights.erase(m_topicRights.begin() + row);
}

void ShowDocumentProperties(wxWindow* parent, const DocumentRecord& row)
{
    // The dialog lives on the stack. ShowModal blocks until Escape or close, and the dialog is
    // destroyed on return.
    DlgFileProps dialog(parent, row);
    dialog.ShowModal();
}
