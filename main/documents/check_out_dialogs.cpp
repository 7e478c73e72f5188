#include "documents/check_out_dialogs.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "documents/document_drag.h"
#include "documents/document_opening.h"
#include "documents/documents_list.h"
#include "lodestore.h"
#include "shell/bitmap_panel.h"
#include "shell/globals.h"
#include "shell/main_window_seam.h"
#include "shell/platform/folders.h"
#include "shell/plugin_binding.h"
#include "shell/program_images.h"
#include "shell/sql_text.h"
#include "shell/timestamp.h"
#include "shell/user_names.h"
#include "shell/wrap_text.h"

namespace {

// What lock_document answers.
enum DocumentLockResult {
    DocumentLockDone = 0,
    DocumentLockedByOther = 1,
    DocumentLockFailed = 2,
    DocumentLockRenewed = 3
};

struct FreeCheckBuffer {
    void operator()(char* data) const { std::free(data); }
};
using CheckBuffer = std::unique_ptr<char, FreeCheckBuffer>;

int SetDocumentLock(int64_t id, bool release, const wxString& reason, std::string* lockDate)
{
    TopicRecord topic;
    if (MainWindow())
        topic = MainWindow()->ShownTopic();
    return store::lock_document(true, id, lockDate, release, reason.utf8_string(), topic,
                                g_CurrentUserId, g_MainGroupId, MakeTimestamp);
}

// A message box over work that shows the busy cursor, with the usual
// cursor while it is open.
int MessageWhileBusy(const wxString& message, const wxString& caption, long style,
                     wxWindow* parent = nullptr)
{
    wxBusyCursorSuspender usual;
    return wxMessageBox(message, caption, style, parent);
}

// Puts the panel into the dialog, fits the dialog to it and centres it.
void FitCheckDialog(wxDialog* dialog, wxPanel* panel, wxSizer* content)
{
    panel->SetSizer(content);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(panel, wxSizerFlags(1).Expand());
    dialog->SetSizerAndFit(outer);
    dialog->Centre();
}

// The reason field: multi-line, held to MaxLockReasonLength characters.
// wxGTK cannot limit a multi-line field itself (SetMaxLength asserts there),
// and the text may not change while the field reports a change: it is cut
// right after.
wxTextCtrl* LockReasonField(wxWindow* parent, const wxString& text)
{
    auto* field = new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                 wxSize(280, 55), wxTE_MULTILINE);
    field->ChangeValue(text.Left(MaxLockReasonLength));
    field->Bind(wxEVT_TEXT, [field](wxCommandEvent& event) {
        if (field->GetValue().length() > MaxLockReasonLength)
            field->CallAfter([field] {
                const wxString value = field->GetValue();
                if (value.length() <= MaxLockReasonLength)
                    return;
                const long at = field->GetInsertionPoint();
                field->ChangeValue(value.Left(MaxLockReasonLength));
                field->SetInsertionPoint(std::min<long>(at, MaxLockReasonLength));
            });
        event.Skip();
    });
    return field;
}

// The reason as given, never longer than a reason may be.
wxString LockReason(const wxTextCtrl* field)
{
    return field->GetValue().Left(MaxLockReasonLength);
}

enum class LocalCopy { Missing, Same, Different };

// Whether a file already at path holds exactly these bytes. Anything that is
// not a plain file (a link, a folder) counts as different; links are not
// followed.
LocalCopy CompareLocalCopy(const wxString& path, const char* data, size_t size)
{
    const std::string file = path.utf8_string();
    struct stat info {};
    if (lstat(file.c_str(), &info) != 0)
        return errno == ENOENT ? LocalCopy::Missing : LocalCopy::Different;
    if (!S_ISREG(info.st_mode) || static_cast<size_t>(info.st_size) != size)
        return LocalCopy::Different;
    const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return LocalCopy::Different;
    char chunk[65536];
    size_t compared = 0;
    bool same = true;
    while (same && compared < size) {
        const ssize_t n = read(fd, chunk, std::min(sizeof chunk, size - compared));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || std::memcmp(chunk, data + compared, static_cast<size_t>(n)) != 0)
            same = false;
        else
            compared += static_cast<size_t>(n);
    }
    close(fd);
    return same ? LocalCopy::Same : LocalCopy::Different;
}

// The whole of a plain file (links followed: the user may have chosen one).
enum class CheckInRead { Done, Unreadable, Empty };
CheckInRead ReadCheckInFile(const wxString& path, CheckBuffer* content, size_t* size)
{
    const int fd = open(path.utf8_string().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return CheckInRead::Unreadable;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return CheckInRead::Unreadable;
    }
    if (info.st_size == 0) {
        close(fd);
        return CheckInRead::Empty;
    }
    const size_t length = static_cast<size_t>(info.st_size);
    CheckBuffer data(static_cast<char*>(std::malloc(length)));
    size_t got = 0;
    while (data && got < length) {
        const ssize_t n = read(fd, data.get() + got, length - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    if (!data || got != length)
        return CheckInRead::Unreadable;
    *content = std::move(data);
    *size = length;
    return CheckInRead::Done;
}

}  // namespace

wxString CheckOutFolder()
{
    // The database and the server address come from the connection's
    // settings: they make one plain folder name, so that an address such as
    // "../../outside" cannot lead out of the documents folder.
    wxString name = g_DatabaseName + "." + wxString::FromUTF8(g_ServerAddress);
    for (auto it = name.begin(); it != name.end(); ++it) {
        const wxUniChar c = *it;
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        if (!plain)
            *it = '_';
    }
    if (name.find_first_not_of('.') == wxString::npos)
        name.Replace(".", "_");
    return g_DocsFolder + "/" + name + "/";
}

bool MakeCheckOutFolder()
{
    return MakePrivateFolder(CheckOutFolder());
}

// ---------------------------------------------------------------------------

DlgCheckOut::DlgCheckOut(wxWindow* parent, std::vector<wxString> titles,
                         std::vector<int64_t> documentIds)
    : wxDialog(parent, wxID_ANY, _("Checking-out a file")),
      m_documentIds(std::move(documentIds)),
      m_documentTitles(std::move(titles))
{
    SetIcon(ProgramIcon());
    wxPanel* panel = NewDefaultBackgroundPanel(this);

    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->Add(new wxStaticText(panel, wxID_ANY, _("Document(s) :")));
    auto* titleColumn = new wxBoxSizer(wxVERTICAL);
    for (const wxString& title : m_documentTitles)
        titleColumn->Add(new wxStaticText(panel, wxID_ANY, wxControl::EscapeMnemonics(title)));
    grid->Add(titleColumn);
    grid->Add(new wxStaticText(panel, wxID_ANY, _("Reason : ")));
    m_reasonText = LockReasonField(panel, wxEmptyString);
    grid->Add(m_reasonText);

    m_openNowCheck = new wxCheckBox(panel, IdCheckOutOpenNow, _("Open document(s) now"));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(panel, IdCheckOk, _("OK")), wxSizerFlags(0).Border(wxALL, 5));
    buttons->Add(new wxButton(panel, wxID_CANCEL, _("Cancel")), wxSizerFlags(0).Border(wxALL, 5));

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, wxSizerFlags(0).Centre().Border(wxALL, 5));
    column->Add(m_openNowCheck, wxSizerFlags(0).Centre().Border(wxALL, 5));
    column->Add(buttons, wxSizerFlags(0).Centre().Border(wxALL, 5));
    FitCheckDialog(this, panel, column);

    Bind(wxEVT_BUTTON, &DlgCheckOut::CheckOutDocuments, this, IdCheckOk);
}

namespace {

// InFolder: the document's bytes are in the folder, written now or found
// there already. OwnCopyKept: locked, but the user kept a copy that differs.
enum class CheckOutOutcome { InFolder, OwnCopyKept, Refused, Failed };

// Locks one document, downloads it into the folder and opens it on request;
// *lockDate receives the lock's time. A document that cannot be put into
// the folder is told about and left unlocked, unless the user held its lock
// before: that lock stays his.
CheckOutOutcome CheckOutDocument(wxWindow* dialog, int64_t id, const wxString& title,
                                 const wxString& reason, const wxString& folder, bool openNow,
                                 std::string* lockDate)
{
    const wxString caption = _("Checking-out a file");
    const int locked = SetDocumentLock(id, false, reason, lockDate);
    if (locked == DocumentLockedByOther)
        return CheckOutOutcome::Refused;
    if (locked != DocumentLockDone && locked != DocumentLockRenewed) {
        // The store does not tell a failure from a document deleted meanwhile.
        MessageWhileBusy(_("The document could not be locked; it may have been deleted:\n") +
                             title,
                         caption, wxOK | wxICON_ERROR);
        return CheckOutOutcome::Failed;
    }
    MakeCheckOutFolder();
    std::string released;
    auto dropNewLock = [&] {
        if (locked == DocumentLockDone)
            SetDocumentLock(id, true, reason, &released);
    };

    char* body = nullptr;
    std::string storedTitle;
    bool inheritable = false;
    int64_t length = -1;
    store::DownloadFile(g_CurrentUserId, id, &body, &storedTitle, &inheritable, &length);
    CheckBuffer downloaded(body);
    if (!downloaded || length < 0) {
        dropNewLock();
        MessageWhileBusy(_("This document does not exist any more:\n") + title, caption,
                         wxOK | wxICON_ERROR);
        return CheckOutOutcome::Failed;
    }
    size_t size = static_cast<size_t>(length);
    CheckBuffer content(UnescapeSqlText(downloaded.get(), &size));
    downloaded.reset();
    if (!content) {
        MessageWhileBusy(_("Cannot open the document !"), _("Not enough memory"),
                         wxOK | wxICON_ERROR);
        dropNewLock();
        return CheckOutOutcome::Failed;
    }

    const wxString path = DocumentFilePath(folder, title);
    bool inFolder = false;
    bool kept = false;
    if (!path.empty()) {
        switch (CompareLocalCopy(path, content.get(), size)) {
        case LocalCopy::Same:
            inFolder = true;
            break;
        case LocalCopy::Different:
            // A copy the user changed since it was checked out is theirs: it
            // is replaced only when they say so.
            if (MessageWhileBusy(wxString::Format(_("The file \"%s\" in the check-out folder "
                                                    "differs from the stored document.\nReplace "
                                                    "it ?"),
                                                  path),
                                 caption, wxYES_NO | wxICON_QUESTION, dialog) != wxYES) {
                inFolder = kept = true;
                break;
            }
            [[fallthrough]];
        case LocalCopy::Missing:
            inFolder = WriteDocumentFile(path, content.get(), size);
            break;
        }
    }
    content.reset();
    if (!inFolder) {
        // The lock would guard a copy that does not exist.
        dropNewLock();
        MessageWhileBusy(_("The document could not be written to the file:\n") +
                             (path.empty() ? title : path),
                         caption, wxOK | wxICON_ERROR);
        return CheckOutOutcome::Failed;
    }
    if (openNow)
        OpenWrittenDocument(path, title, folder);
    return kept ? CheckOutOutcome::OwnCopyKept : CheckOutOutcome::InFolder;
}

}  // namespace

void DlgCheckOut::CheckOutDocuments(wxCommandEvent&)
{
    const wxString reason = LockReason(m_reasonText);
    const bool openNow = m_openNowCheck->GetValue();
    const wxString folder = CheckOutFolder();
    auto* list = wxDynamicCast(GetParent(), DocumentsList);
    std::vector<wxString> refused;
    int downloaded = 0;
    {
        wxBusyCursor busy;
        for (size_t i = 0; i < m_documentIds.size(); ++i) {
            std::string lockDate;
            const CheckOutOutcome outcome = CheckOutDocument(
                this, m_documentIds[i], m_documentTitles[i], reason, folder, openNow, &lockDate);
            if (outcome == CheckOutOutcome::Refused)
                refused.push_back(m_documentTitles[i]);
            if (outcome != CheckOutOutcome::InFolder && outcome != CheckOutOutcome::OwnCopyKept)
                continue;
            downloaded += outcome == CheckOutOutcome::InFolder;
            if (!list)
                continue;
            std::string holder;
            GetUserNameById(g_CurrentUserId, &holder);
            for (DocumentRecord& row : list->m_records) {
                if (row.id != m_documentIds[i])
                    continue;
                row.lock_descr = reason;
                row.lock_timestamp = wxString::FromUTF8(lockDate);
                FormatTimestamp(lockDate.c_str(), &row.lock_timestamp_text);
                row.lock_user_name = wxString::FromUTF8(holder);
            }
        }
    }

    if (list)
        list->Refill();
    if (!refused.empty())
        MultiFileErrors errors(this,
                           _("The following files could not be checked out : another user is "
                             "locking them."),
                           refused);
    else if (!openNow && downloaded > 0)
        wxMessageBox(_("The documents you requested were downloaded into the \"") +
                         folder.substr(0, folder.length() - 1) + _("\" directory."),
                     _("Checking-out a file"), wxOK);
    if (IsModal())
        EndModal(wxID_OK);
    else
        Hide();
}

// ---------------------------------------------------------------------------

DlgCheckIn::DlgCheckIn(wxString title, int64_t documentId, wxString lockDescription)
    : wxDialog(nullptr, wxID_ANY, _("Checking-in a document")),
      m_documentId(documentId),
      m_documentTitle(std::move(title)),
      m_escapeKey(this, [this](wxKeyEvent& event) { OnEscapeHotKey(event); })
{
    SetIcon(ProgramIcon());
    MakeCheckOutFolder();
    const wxString folder = CheckOutFolder();
    m_folder = folder.substr(0, folder.length() - 1);
    m_filePath = DocumentFilePath(folder, m_documentTitle);
    const bool known = !m_filePath.empty() && wxFileName::FileExists(m_filePath);

    wxPanel* panel = NewDefaultBackgroundPanel(this);
    auto* documentRow = new wxBoxSizer(wxHORIZONTAL);
    documentRow->Add(new wxStaticText(panel, wxID_ANY,
                                      wxControl::EscapeMnemonics(_("Document : ") + m_documentTitle)));

    auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
    fileRow->Add(new wxButton(panel, IdCheckInChooseFile, _("Choose file")),
                 wxSizerFlags(0).Border(wxRIGHT, 5));
    m_fileLabel = new wxStaticText(panel, wxID_ANY, wxString());
    // Names are shown as they are: an "&" is no mnemonic.
    m_fileLabel->SetLabelText(known ? m_documentTitle : wxString());
    fileRow->Add(m_fileLabel, wxSizerFlags(1).CentreVertical());

    auto* reasonRow = new wxBoxSizer(wxHORIZONTAL);
    reasonRow->Add(new wxStaticText(panel, wxID_ANY, _("Reason : ")));
    m_reasonText = LockReasonField(panel, lockDescription);
    m_reasonText->SelectAll();
    reasonRow->Add(m_reasonText);

    m_deleteFileCheck = new wxCheckBox(panel, IdCheckInDeleteFile, _("Delete the file."));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_okButton = new wxButton(panel, IdCheckOk, _("OK"));
    m_okButton->Enable(known);
    buttons->Add(m_okButton, wxSizerFlags(0).Border(wxALL, 5));
    buttons->Add(new wxButton(panel, wxID_CANCEL, _("Cancel")), wxSizerFlags(0).Border(wxALL, 5));

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(documentRow, wxSizerFlags(0).Border(wxALL, 5));
    column->Add(fileRow, wxSizerFlags(0).Expand().Border(wxALL, 5));
    column->Add(reasonRow, wxSizerFlags(0).Border(wxALL, 5));
    column->Add(m_deleteFileCheck, wxSizerFlags(0).Centre().Border(wxALL, 5));
    column->Add(buttons, wxSizerFlags(0).Centre().Border(wxALL, 5));
    FitCheckDialog(this, panel, column);

    Bind(wxEVT_BUTTON, &DlgCheckIn::OnChooseFile, this, IdCheckInChooseFile);
    Bind(wxEVT_BUTTON, &DlgCheckIn::CheckInDocument, this, IdCheckOk);
    Bind(wxEVT_BUTTON, &DlgCheckIn::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_CHAR_HOOK, &DlgCheckIn::OnReturn, this);
    m_escapeKey.Register();
    // Typing goes to the reason, shown selected; the first control, the
    // file button, would take the letters and open its chooser on Space.
    m_reasonText->SetFocus();
}

DlgCheckIn::~DlgCheckIn()
{
    m_escapeKey.Unregister();
}

void DlgCheckIn::OnEscapeHotKey(wxKeyEvent&)
{
    Finish(wxID_CANCEL);
}

void DlgCheckIn::OnReturn(wxKeyEvent& event)
{
    // Return confirms from anywhere in the dialog but a focused button,
    // which it presses; with a modifier it reaches the reason field as a
    // line break. The key comes from the control that holds this dialog's
    // own focus: while the dialog is modal its keys reach it wherever the
    // display's focus is, so the program's last focused control
    // (FindFocus) may be one of another window.
    const int key = event.GetKeyCode();
    if ((key != WXK_RETURN && key != WXK_NUMPAD_ENTER) || event.HasAnyModifiers() ||
        dynamic_cast<wxButton*>(event.GetEventObject())) {
        event.Skip();
        return;
    }
    if (!m_okButton->IsEnabled())
        return;
    wxCommandEvent ok(wxEVT_BUTTON, IdCheckOk);
    ok.SetEventObject(m_okButton);
    m_okButton->ProcessWindowEvent(ok);
}

void DlgCheckIn::Finish(int code)
{
    m_escapeKey.Unregister();
    if (IsModal())
        EndModal(code);
    else
        Hide();
}

void DlgCheckIn::OnCancel(wxCommandEvent&)
{
    Finish(wxID_CANCEL);
}

void DlgCheckIn::OnChooseFile(wxCommandEvent&)
{
    // "*.*" would hide the names without a dot on this system: every file is shown.
    // The check-out folder until a file was chosen in this chooser.
    wxFileDialog chooser(this, _("Choose the file to check-in..."),
                         DialogStartFolder(g_CheckInFolder, wxPathOnly(m_filePath)),
                         wxFileNameFromPath(m_filePath), "*", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (chooser.ShowModal() != wxID_OK)
        return;
    // A path typed into the chooser may lie outside the folder it reports.
    const wxString path = chooser.GetPath();
    const wxString name = wxFileNameFromPath(path);
    if (name.empty())
        return;
    g_CheckInFolder = wxPathOnly(path);
    if (name != m_documentTitle &&
        wxMessageBox(_("Are you sure you want to overwrite \"") + m_documentTitle +
                         _("\" with the contents of \"") + name + "\" ?",
                     _("Confirm overwriting"), wxYES_NO | wxICON_QUESTION, this) != wxYES)
        return;
    m_okButton->Enable();
    m_fileLabel->SetLabelText(name);
    m_folder = wxPathOnly(path);
    m_filePath = path;
    Layout();
}

void DlgCheckIn::CheckInDocument(wxCommandEvent&)
{
    const wxString name = m_fileLabel->GetLabelText();
    if (name.empty())
        return;
    const wxString reason = LockReason(m_reasonText);

    // Nothing is released or deleted until the new body is stored: a failure
    // leaves the dialog, the lock and the file as they were.
    wxBusyCursor busy;
    CheckBuffer content;
    size_t size = 0;
    switch (ReadCheckInFile(m_filePath, &content, &size)) {
    case CheckInRead::Unreadable:
        MessageWhileBusy(_("Can't open \"") + name + "\" !", _("Check-in Failed"),
                         wxOK | wxICON_ERROR, this);
        return;
    case CheckInRead::Empty:
        MessageWhileBusy("\"" + name + _("\" is empty !"), _("Check-in Failed"),
                         wxOK | wxICON_ERROR, this);
        return;
    case CheckInRead::Done:
        break;
    }
    CheckBuffer escaped(EscapeSqlText(content.get(), size, true));
    if (!escaped) {
        MessageWhileBusy(_("Cannot check-in the document !"), _("Not enough memory"),
                         wxOK | wxICON_ERROR, this);
        return;
    }
    // Escaping released the file's bytes.
    content.release();

    const int64_t length = static_cast<int64_t>(std::strlen(escaped.get())) + 1;
    int64_t limit = 0;
    // The stored size is the file's, as an upload stores it.
    const int stored = store::UpdateDocument(g_CurrentUserId, m_documentId, length, escaped.get(),
                                             &limit, static_cast<int64_t>(size), MakeTimestamp);
    escaped.reset();
    if (stored == 0 && limit > 0) {
        MessageWhileBusy(wxString::Format("The file you're trying to upload is %llu bytes big, "
                                          "while the maximum your database can handle is "
                                          "%lldbytes.",
                                          static_cast<unsigned long long>(length),
                                          static_cast<long long>(limit)),
                         _("Failed to upload the file"), wxOK | wxICON_ERROR);
        return;
    }
    if (stored != 0) {
        MessageWhileBusy(_("The document could not be stored."), _("Check-in Failed"),
                         wxOK | wxICON_ERROR, this);
        return;
    }
    PostRefreshTopic();

    std::string lockDate;
    if (SetDocumentLock(m_documentId, true, reason, &lockDate) != DocumentLockDone)
        MessageWhileBusy(_("The document was stored, but its lock could not be released."),
                         _("Check-in Failed"), wxOK | wxICON_ERROR, this);
    if (m_deleteFileCheck->GetValue() && unlink(m_filePath.utf8_string().c_str()) != 0)
        MessageWhileBusy(_("Unable to remove file ") + m_filePath, _("Warning"), wxOK | wxCENTRE);
    Finish(wxID_OK);
}
