// The document commands of the documents list: its right-click menu, adding,
// opening, saving, unlinking and the other commands on the selected rows,
// and dragging documents out of a search list.
#include "documents/document_actions.h"

#include <wx/dirdlg.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "admin/scope_editor.h"
#include "admin/security_dialogs.h"
#include "documents/document_drag.h"
#include "documents/document_opening.h"
#include "documents/documents_list.h"
#include "documents/file_props.h"
#include "shell/globals.h"
#include "shell/main_window_seam.h"
#include "shell/platform/folders.h"
#include "shell/plugin_binding.h"
#include "shell/rights.h"
#include "shell/sql_text.h"
#include "shell/user_names.h"
#include "shell/shown_text.h"

namespace {

// Lets a unique_ptr release a byte buffer with std::free, so the buffers FetchDocument handles are
// freed on every return path.
struct FreeDocumentBytes {
    void operator()(char* bytes) const { std::free(bytes); }
};
using DocumentBytes = std::unique_ptr<char, FreeDocumentBytes>;

// Done means the bytes hold the content, Gone means the store gave no body, and NoMemory means
// unescaping the body gave back null.
enum class DocumentFetch { Done, Gone, NoMemory };

// A document's content as its bytes, with the title the store holds.
struct FetchedDocument {
    // Starts as Gone, so the early return for a missing body needs no assignment.
    DocumentFetch outcome = DocumentFetch::Gone;
    DocumentBytes bytes;  // from malloc
    size_t size = 0;
    wxString title;
};

// Downloads a row's document, keeps the escaped body only for this call, and returns the unescaped
// copy with its size and title. The store's title is preferred, and the list's title is used when
// the store gives an empty one. Callers check the outcome before they touch the bytes.
FetchedDocument FetchDocument(const DocumentRecord& row)
{
    FetchedDocument document;
    char* body = nullptr;
    std::string title;
    bool inheritable = false;
    int64_t length = 0;
    store::DownloadFile(g_CurrentUserId, row.id, &body, &title, &inheritable, &length);
    // Owns the escaped body, so it is freed whether the fetch succeeds or fails.
    const DocumentBytes escaped(body);
    document.title = title.empty() ? row.title : wxString::FromUTF8(title);
    // A document deleted since the list was filled gives no body.
    if (!escaped)
        return document;
    // A zero or negative length becomes 0. The size goes in as the escaped length, and the value
    // UnescapeSqlText leaves in it is taken as the content's length.
    size_t size = length > 0 ? static_cast<size_t>(length) : 0;
    document.bytes.reset(UnescapeSqlText(escaped.get(), &size));
    if (!document.bytes) {
        document.outcome = DocumentFetch::NoMemory;
        return document;
    }
    document.size = size;
    document.outcome = DocumentFetch::Done;
    return document;
}

// Shows a modal error box with a single OK button, owned by the given parent.
void ShowDocumentError(wxWindow* parent, const wxString& message, const wxString& caption)
{
    wxMessageBox(message, caption, wxOK | wxICON_ERROR, parent);
}

// Tells that a document vanished, naming it by the title FetchDocument settled on.
void ShowDocumentGone(wxWindow* parent, const wxString& title, const wxString& caption)
{
    ShowDocumentError(parent, wxString::Format(_("The document \"%s\" no longer exists."), title),
              caption);
}

// Writes the document into folder (ending with "/") under its title,
// asking before it replaces a file. Failures are told.
void SaveDocumentInto(wxWindow* parent, const wxString& folder, FetchedDocument document)
{
    // Every failure below shares this caption, and each one ends the save of this document only.
    const wxString caption = _("Save File");
    // A web-address title names no content to write, so it is refused before any path is built.
    if (IsWebAddress(document.title)) {
        ShowDocumentError(parent,
                  _("This document is a web address: there is no file to save.\n") +
                      document.title,
                  caption);
        return;
    }
    // An empty path means DocumentFilePath could not turn the title into a file name.
    const wxString path = DocumentFilePath(folder, document.title);
    if (path.empty()) {
        ShowDocumentError(parent, _("This document's name cannot be a file name:\n") + document.title,
                  caption);
        return;
    }
    const wxString notWritten = _("The document could not be written to the file:\n") + path;
    // lstat examines the entry at the path itself, without following a symbolic link.
    struct stat existing;
    if (lstat(path.utf8_str(), &existing) == 0) {
        // A folder is never replaced.
        if (S_ISDIR(existing.st_mode)) {
            ShowDocumentError(parent, notWritten, caption);
            return;
        }
        // Any answer other than Yes, including closing the box, leaves the existing file
        // untouched.
        const int answer = wxMessageBox(
            wxString::Format(_("The file %s exists already.\nDo you want to replace it ?"), path),
            caption, wxYES_NO | wxICON_QUESTION, parent);
        if (answer != wxYES)
            return;
    }
    if (!WriteDocumentFile(path, document.bytes.get(), document.size))
        ShowDocumentError(parent, notWritten, caption);
}

// Copies of the rows of the selection: a command's messages let other
// events run, which may refill the list.
std::vector<DocumentRecord> SelectedRowCopies(const DocumentsList& list)
{
    // Indexes are checked against the current records, because the list may have been refilled and
    // shortened since m_selection was taken.
    std::vector<DocumentRecord> rows;
    for (int64_t index : list.m_selection)
        if (index >= 0 && static_cast<size_t>(index) < list.m_records.size())
            rows.push_back(list.m_records[static_cast<size_t>(index)]);
    return rows;
}

// Ids come in selection order and skip indexes that are out of range.
std::vector<int64_t> SelectedDocumentIds(const DocumentsList& list)
{
    std::vector<int64_t> ids;
    for (const DocumentRecord& row : SelectedRowCopies(list))
        ids.push_back(row.id);
    return ids;
}

using DocumentCommand = void (DocumentsList::*)(wxCommandEvent&);

// Ties a menu id to its label, its help text and the handler bound to it. wxTRANSLATE only marks
// the strings; they are translated when the menu is built.
struct DocumentMenuText {
    int id;
    const char* label;
    const char* help;
    DocumentCommand command;
};

// clang-format off
const DocumentMenuText DocumentMenuItems[] = {
    {IdDocumentAdd, wxTRANSLATE("Add this document"), wxTRANSLATE("Add this document to the current topic's documents"), &DocumentsList::OnAddDocument},
    {IdDocumentOpen, wxTRANSLATE("Open this document"), wxTRANSLATE("Open the selected document"), &DocumentsList::OnOpen},
    {IdDocumentSaveInto, wxTRANSLATE("Save into.."), wxTRANSLATE("Save this document to disk"), &DocumentsList::OnSaveInto},
    {IdDocumentEditReport, wxTRANSLATE("Edit report"), wxTRANSLATE("Edit this report"), &DocumentsList::OnEditReport},
    {IdDocumentCheckOut, wxTRANSLATE("Check Out"), wxTRANSLATE("Lock this document for modification"), &DocumentsList::OnCheckOut},
    {IdDocumentCheckIn, wxTRANSLATE("Check-in"), wxTRANSLATE("Update this document and unlock it"), &DocumentsList::OnCheckIn},
    {IdDocumentReleaseLock, wxTRANSLATE("Release Lock"), wxTRANSLATE("Cancel the check-out of ths document"), &DocumentsList::ReleaseLocks},
    {IdDocumentRename, wxTRANSLATE("Rename"), wxTRANSLATE("Rename this document"), &DocumentsList::OnRename},
    {IdDocumentUnlink, wxTRANSLATE("Unlink"), wxTRANSLATE("Unlink this document"), &DocumentsList::OnUnlink},
    {IdDocumentEditScope, wxTRANSLATE("Edit Scope"), wxTRANSLATE("Modify the scope of this document"), &DocumentsList::OnEditScope},
    {IdDocumentInheritable, wxTRANSLATE("Inheritable"), wxTRANSLATE("switch this document to inheritable / not inheritable"), &DocumentsList::OnInheritable},
    {IdDocumentAccessRights, wxTRANSLATE("Access Rights"), wxTRANSLATE("View/Modify this document's security settings"), &DocumentsList::OnAccessRights},
    {IdDocumentProperties, wxTRANSLATE("Properties"), wxTRANSLATE("View document's properties"), &DocumentsList::OnProperties},
};
// clang-format on

}  // namespace

// Report templates are known only by an exact match of the extension.
bool IsReportTemplate(const DocumentRecord& row)
{
    return row.extension == ReportTemplateExtension;
}

bool IsLinkDocument(const DocumentRecord& row)
{
    return row.title.find("://", 1) != wxString::npos;
}

// Decides which menu entries appear, and whether each is enabled or checked, from the selected
// rows and their access levels. It reads no globals, and an empty selection gives an empty plan.
// The rows and access are parallel vectors.
std::vector<DocumentMenuEntry> PlanDocumentMenu(const DocumentMenuContext& context,
                                                const std::vector<DocumentRecord>& rows,
                                                const std::vector<int>& access)
{
    std::vector<DocumentMenuEntry> plan;
    if (rows.empty())
        return plan;
    const bool searchHits = context.mode == DocumentsListSearchHits;
    const bool myTopic = context.mode == DocumentsListMyTopic;

    // ownReports stays true only when every row is a non-inherited report. checkOutBlocked turns
    // on for any link, any inherited row, or any row without write access. lockReachable turns on
    // when any row is unlocked or locked by this user, or when the user is an administrator.
    bool anyReport = false, ownReports = true, checkOutBlocked = false, lockReachable = false;
    bool allInheritable = true, anyInherited = false;
    // weakest is the lowest access over all rows, so a single row with less than write access
    // makes mayWrite false for a non-administrator.
    int weakest = AccessWrite;
    for (size_t i = 0; i < rows.size(); ++i) {
        const DocumentRecord& row = rows[i];
        // A row with no matching access entry counts as AccessNone, which also blocks check-out.
        const int rowAccess = i < access.size() ? access[i] : AccessNone;
        const bool report = IsReportTemplate(row);
        anyReport = anyReport || report;
        ownReports = ownReports && report && !row.inherited;
        checkOutBlocked =
            checkOutBlocked || IsLinkDocument(row) || row.inherited || rowAccess != AccessWrite;
        lockReachable = lockReachable || row.lock_user == context.userId || row.lock_user == 0 ||
                        context.isAdmin;
        allInheritable = allInheritable && row.inheritable;
        anyInherited = anyInherited || row.inherited;
        weakest = std::min(weakest, rowAccess);
    }
    // Any report in the selection hides the whole check-out group.
    checkOutBlocked = checkOutBlocked || anyReport;
    const bool mayWrite = context.isAdmin || weakest == AccessWrite;
    const bool single = rows.size() == 1;
    // first alone decides the single-row entries, and also Unlink's inherited test when several
    // rows are selected.
    const DocumentRecord& first = rows.front();

    // Add appears only for search hits. It is enabled when the topic on display is not the orphans
    // node and the user has write access to it.
    if (searchHits)
        plan.push_back({IdDocumentAdd,
                        context.topicId != NodeIdOrphans && context.topicAccess == AccessWrite});
    // In the topic's own list, Open also appears for reports, which it opens as report generation.
    // Elsewhere it appears only when no report is selected.
    if (myTopic || !anyReport)
        plan.push_back({IdDocumentOpen});
    if (!anyReport)
        plan.push_back({IdDocumentSaveInto});
    if (myTopic && ownReports)
        plan.push_back({IdDocumentEditReport});
    // The three lock commands share one enabled state. For example, with one row unlocked and one
    // locked by another user, lockReachable is true and all three are enabled.
    if (!checkOutBlocked) {
        plan.push_back({IdDocumentSeparator});
        for (int id : {IdDocumentCheckOut, IdDocumentCheckIn, IdDocumentReleaseLock})
            plan.push_back({id, lockReachable});
    }
    if (single && !first.inherited)
        plan.push_back({IdDocumentRename, mayWrite});
    if (myTopic) {
        // Unlink also needs at least read access to the topic, and needs the first row not to be
        // inherited.
        plan.push_back({IdDocumentUnlink,
                        mayWrite && context.topicAccess >= AccessRead && !first.inherited});
        plan.push_back({IdDocumentEditScope});
        // Inheritable appears only where inheritance exists: under a topic with a superclass, or
        // on the class root, but never on the orphans node. It is checked when every selected row
        // is already inheritable.
        const bool inheritance =
            context.topicHasSuperclass || context.topicId == NodeIdClassRoot;
        if (context.topicId != NodeIdOrphans && !anyInherited && inheritance)
            plan.push_back({IdDocumentInheritable, mayWrite, allInheritable});
    }
    // Access Rights is offered only in multi-user mode and only for one non-inherited row.
    if (single && !first.inherited && !context.singleUser)
        plan.push_back({IdDocumentAccessRights});
    if (single)
        plan.push_back({IdDocumentProperties});
    return plan;
}

// The windows below come with other parts of the program.

ReportWindowOpeners& CurrentReportWindowOpeners()
{
    // One shared pair of openers, filled in elsewhere. An opener that is unset makes the calls
    // below do nothing.
    static ReportWindowOpeners openers;
    return openers;
}

void OpenReportGeneration(wxWindow* parent, const wxString& title, const std::string& text)
{
    if (const auto& open = CurrentReportWindowOpeners().generation)
        open(parent, title, text);
}

void OpenReportEdition(wxWindow* parent, const std::string& text, const wxString& title,
                       int64_t documentId)
{
    if (const auto& open = CurrentReportWindowOpeners().edition)
        open(parent, text, title, documentId);
}

// Opens the scope editor of the document ("Modify Occurrence's Scope").
void OpenDocumentScopeEditor(wxWindow*, const DocumentRecord& row)
{
    // The scope editor gets the row's id, owner, group and rights; the parent window is not passed
    // on.
    OpenOccurrenceScopeEditor(row.id, row.user_id, row.group_id, row.rights);
}

// Opens the access-rights dialog of the document; its choice is stored on
// OK, then shown in the row and in the topic on display's document lists.
void OpenDocumentSecurityDialog(wxWindow* parent, DocumentRecord* row, const wxPoint& position)
{
    // The id is copied so the store callback does not depend on row while the dialog runs.
    const int64_t documentId = row->id;
    DlgOccurrenceSecurity dialog(parent, position,
                                 RightsChoice{row->user_id, row->group_id, row->rights},
                                 MayChangeDocumentRights(row->user_id),
                                 TellingRefusal([documentId](const RightsChoice& choice) {
                                     return StoreDocumentRights(documentId, choice);
                                 }));
    dialog.ShowModal();
    // No choice means the dialog ended without a stored change, and the row keeps its values.
    if (!dialog.Choice())
        return;
    const RightsChoice& choice = *dialog.Choice();
    // The shown topic's document lists take the new rights only when a topic is current.
    if (TopicRecord* topic = CurrentTopic())
        ApplyDocumentRights(*topic, documentId, choice);
    // Posted after the modal run: the reload rebuilds the documents list
    // that may be the dialog's parent.
    if (!g_IsAdmin)
        PostRefreshTopic();
    row->user_id = choice.owner;
    row->group_id = choice.group;
    // At most size-1 characters go into the fixed rights array.
    choice.rights.copy(row->rights, sizeof row->rights - 1);
    std::string ownerName;
    // The owner's name is looked up again, because the owner may have changed.
    GetUserNameById(row->user_id, &ownerName);
    row->owner_name = wxString::FromUTF8(ownerName);
}


// Builds the right-click menu, or returns null while a rename is in progress, when nothing is
// selected, or when the first selected row has id 0. It refreshes m_selection and
// m_allInheritable, which the command handlers read afterwards.
std::unique_ptr<wxMenu> DocumentsList::BuildDocumentMenu()
{
    if (m_renaming)
        return nullptr;
    m_selection.clear();
    // The selection is read from the control, with indexes beyond the records dropped.
    for (long item = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); item != -1;
         item = GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        if (static_cast<size_t>(item) < m_records.size())
            m_selection.push_back(item);
    if (m_selection.empty() || m_records[static_cast<size_t>(m_selection.front())].id == 0)
        return nullptr;

    std::vector<DocumentRecord> rows;
    std::vector<int> access;
    // Recorded here so that OnInheritable flips the state the menu's check mark showed.
    m_allInheritable = true;
    for (int64_t index : m_selection) {
        const DocumentRecord& row = m_records[static_cast<size_t>(index)];
        rows.push_back(row);
        access.push_back(CheckRights(row.user_id, row.group_id, row.rights));
        m_allInheritable = m_allInheritable && row.inheritable;
    }
    DocumentMenuContext context;
    context.mode = m_mode;
    context.userId = g_CurrentUserId;
    context.isAdmin = g_IsAdmin;
    context.singleUser = g_SingleUser;
    context.topicId = g_CurrentTopicId;
    // Without a main window, the topic's superclass flag and access keep the context's defaults.
    if (MainWindow()) {
        const TopicRecord& topic = MainWindow()->ShownTopic();
        context.topicHasSuperclass = topic.has_superclass;
        context.topicAccess = CheckRights(topic.user_id, topic.group_id, topic.rights);
    }

    // The menu title is the first row's title cut to 20 characters.
    auto menu = std::make_unique<wxMenu>(MenuItemText(rows.front().title.Left(20).utf8_string()));
    for (const DocumentMenuEntry& entry : PlanDocumentMenu(context, rows, access)) {
        if (entry.id == IdDocumentSeparator) {
            menu->AppendSeparator();
            continue;
        }
        // Each planned id is looked up in the table. A planned id missing from the table adds
        // nothing to the menu.
        for (const DocumentMenuText& item : DocumentMenuItems) {
            if (item.id != entry.id)
                continue;
            const wxString label = wxGetTranslation(item.label);
            const wxString help = wxGetTranslation(item.help);
            if (entry.id == IdDocumentInheritable) {
                menu->AppendCheckItem(entry.id, label, help);
                menu->Check(entry.id, entry.checked);
            } else {
                menu->Append(entry.id, label, help);
            }
            menu->Enable(entry.id, entry.enabled);
            // Each handler is bound on this menu and called on this list, so it runs only while
            // this menu is in use.
            menu->Bind(wxEVT_MENU, item.command, this, entry.id);
        }
    }
    return menu;
}

void DocumentsList::OnItemRightClick(wxListEvent&)
{
    // The menu is destroyed when this returns, after PopupMenu has finished its modal run.
    const std::unique_ptr<wxMenu> menu = BuildDocumentMenu();
    if (menu)
        PopupMenu(menu.get());
}

void DocumentsList::OnAddDocument(wxCommandEvent&)
{
    LinkDocumentsToShownTopic(SelectedDocumentIds(*this));
}

// Opens each selected row in turn. A vanished document is reported and skipped, while a memory
// failure stops the remaining rows. Reports go to report generation; other documents are handed to
// their application through the tmp folder.
void DocumentsList::OnOpen(wxCommandEvent&)
{
    for (const DocumentRecord& row : SelectedRowCopies(*this)) {
        FetchedDocument document = FetchDocument(row);
        if (document.outcome == DocumentFetch::Gone) {
            ShowDocumentGone(this, document.title, _("Open File"));
            continue;
        }
        if (document.outcome == DocumentFetch::NoMemory) {
            ShowDocumentError(this, _("Cannot open the document !"), _("Not enough memory"));
            return;
        }
        if (IsReportTemplate(row)) {
            // The report reads the topic on display: an edit the user keeps
            // stops the opening.
            if (MainWindow() && !MainWindow()->EndDocumentEditing())
                return;
            OpenReportGeneration(MainWindowParent(), document.title,
                                 std::string(document.bytes.get(), document.size));
            continue;
        }
        const wxString folder = g_DocsFolder + "/tmp/";
        // A folder that cannot be made shows as a file that cannot be written.
        MakePrivateFolder(folder);
        // release() hands ownership of the bytes to OpenDocumentWithApplication, and the size is
        // narrowed to int for it.
        OpenDocumentWithApplication(document.bytes.release(), document.title,
                                    static_cast<int>(document.size), folder, true);
    }
}

void DocumentsList::OnSaveInto(wxCommandEvent&)
{
    // The chooser starts in the folder last chosen and accepts only an existing folder.
    wxDirDialog chooser(MainWindowParent(), _("Save file(s) into.."),
                        DialogStartFolder(g_SaveIntoFolder),
                        wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST, wxDefaultPosition,
                        wxDefaultSize, "wxDirCtrl");
    if (chooser.ShowModal() != wxID_OK)
        return;
    // The folder is remembered as soon as it is chosen, even if every save later fails.
    g_SaveIntoFolder = chooser.GetPath();
    const wxString folder = chooser.GetPath() + "/";
    for (const DocumentRecord& row : SelectedRowCopies(*this)) {
        FetchedDocument document;
        {
            // The busy cursor covers only the download, so it is gone before any message box
            // opens.
            wxBusyCursor busy;
            document = FetchDocument(row);
        }
        if (document.outcome == DocumentFetch::Gone) {
            ShowDocumentGone(this, document.title, _("Save File"));
            continue;
        }
        if (document.outcome == DocumentFetch::NoMemory) {
            ShowDocumentError(this, _("Cannot save the document(s) !"), _("Not enough memory"));
            // Unlike OnOpen, a memory failure skips only this document and goes on with the rest.
            continue;
        }
        SaveDocumentInto(this, folder, std::move(document));
    }
}

void DocumentsList::OnEditReport(wxCommandEvent&)
{
    // Only the first selected row is edited, under the list's title rather than the store's.
    const std::vector<DocumentRecord> rows = SelectedRowCopies(*this);
    if (rows.empty())
        return;
    const DocumentRecord& row = rows.front();
    FetchedDocument document;
    {
        wxBusyCursor busy;
        document = FetchDocument(row);
    }
    if (document.outcome == DocumentFetch::Gone) {
        ShowDocumentGone(this, document.title, _("Open File"));
        return;
    }
    if (document.outcome == DocumentFetch::NoMemory) {
        ShowDocumentError(this, _("Cannot open the document !"), _("Not enough memory"));
        return;
    }
    OpenReportEdition(MainWindowParent(), std::string(document.bytes.get(), document.size), row.title,
                      row.id);
}

void DocumentsList::OnUnlink(wxCommandEvent&)
{
    // A failed unlink shows in the reloaded list.
    for (int64_t id : SelectedDocumentIds(*this))
        store::UnlinkDoc(g_CurrentTopicId, id);
    // The reload is posted for after the handler returns, and it replaces the whole list.
    PostRefreshTopic();
}

void DocumentsList::OnEditScope(wxCommandEvent&)
{
    const std::vector<DocumentRecord> rows = SelectedRowCopies(*this);
    if (!rows.empty())
        OpenDocumentScopeEditor(MainWindowParent(), rows.front());
}

// Applies one value to every selected row, the opposite of the menu's check mark. For example,
// with two rows of which one is inheritable, m_allInheritable is false and both become
// inheritable. A row whose store call returns non-zero keeps its old flag.
void DocumentsList::OnInheritable(wxCommandEvent&)
{
    const bool inheritable = !m_allInheritable;
    for (int64_t index : m_selection) {
        if (index < 0 || static_cast<size_t>(index) >= m_records.size())
            continue;
        DocumentRecord& row = m_records[static_cast<size_t>(index)];
        // The row keeps what the store holds.
        if (store::InheritDoc(g_CurrentTopicId, row.id, inheritable) == 0)
            row.inheritable = inheritable;
    }
}

void DocumentsList::OnAccessRights(wxCommandEvent&)
{
    const std::vector<DocumentRecord> rows = SelectedRowCopies(*this);
    if (rows.empty())
        return;
    // The dialog edits a copy; the copy is then written back to every record with the same id.
    DocumentRecord row = rows.front();
    OpenDocumentSecurityDialog(this, &row, wxGetMousePosition());
    // Neither a search window's list nor an administrator's is reloaded:
    // their rows show what was stored.
    for (DocumentRecord& record : m_records)
        if (record.id == row.id)
            record = row;
    // Repaints the rows so the changed owner and rights show.
    Refresh();
}

void DocumentsList::OnProperties(wxCommandEvent&)
{
    const std::vector<DocumentRecord> rows = SelectedRowCopies(*this);
    if (!rows.empty())
        ShowDocumentProperties(this, rows.front());
}

void DocumentsList::OnBeginDrag(wxListEvent&)
{
    // A drag, not a double click: nothing opens when it ends, and the press
    // begins no other drag.
    m_rowDrag.Forget();
    // The topic's own documents are not dragged.
    if (m_mode == DocumentsListMyTopic)
        return;
    // Taken from the control: a virtual list reports neither deselections
    // nor every row of a range selection.
    m_selectedIds.clear();
    // Collects the ids of the selected rows, in list order, for the drag data.
    for (long item = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); item != -1;
         item = GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        if (static_cast<size_t>(item) < m_records.size())
            m_selectedIds.push_back(m_records[static_cast<size_t>(item)].id);
    if (m_selectedIds.empty())
        return;
    // The drag carries only document ids, and the runner performs the drag with this list as its
    // source.
    DragDropOccurence data(m_selectedIds);
    CurrentOccurenceDragRunner()(this, data);
}

void DocumentsList::AttachDropTarget()
{
    // The window takes ownership of the drop target, which is given an empty list.
    SetDropTarget(new DropOccurenceTarget(this, {}));
}
