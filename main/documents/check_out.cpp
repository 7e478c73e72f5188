// Check-out, check-in and release of the documents' locks.
#include <wx/msgdlg.h>

#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "documents/check_out_dialogs.h"
#include "documents/document_drag.h"
#include "documents/document_opening.h"
#include "documents/documents_list.h"
#include "shell/globals.h"
#include "shell/main_window_seam.h"
#include "shell/plugin_binding.h"
#include "shell/timestamp.h"

namespace {

// A user acts on a document's lock when nobody holds it or they do;
// administrators on every lock.
bool MayTouchLock(const DocumentRecord& row)
{
    return g_IsAdmin || row.lock_user == 0 || row.lock_user == g_CurrentUserId;
}

// Deletes the local copy at path when there is one (a link itself, never
// its target). False when something is there and stays.
bool RemoveCheckedOutCopy(const wxString& path)
{
    return unlink(path.utf8_string().c_str()) == 0 || errno == ENOENT;
}

}  // namespace

void DocumentsList::OnCheckOut(wxCommandEvent&)
{
    std::vector<wxString> titles;
    std::vector<int64_t> ids;
    for (int64_t index : m_selection) {
        const DocumentRecord& row = m_records[static_cast<size_t>(index)];
        titles.push_back(row.title);
        ids.push_back(row.id);
    }
    if (ids.empty())
        return;
    DlgCheckOut dialog(this, titles, ids);
    dialog.ShowModal();
}

void DocumentsList::OnCheckIn(wxCommandEvent&)
{
    if (m_selection.empty())
        return;
    const DocumentRecord& row = m_records[static_cast<size_t>(m_selection.front())];
    if (!MayTouchLock(row)) {
        wxMessageBox(_("Another user is locking this document:\n") + row.title,
                     _("Check-in Failed"), wxOK | wxICON_ERROR);
        return;
    }
    DlgCheckIn dialog(row.title, row.id, row.lock_descr);
    dialog.ShowModal();
}

void DocumentsList::ReleaseLocks(wxCommandEvent&)
{
    // The rows are taken first and found again by id: the messages below
    // let events through, and a refresh among them may refill the list.
    std::vector<DocumentRecord> selected;
    for (int64_t index : m_selection)
        selected.push_back(m_records[static_cast<size_t>(index)]);

    std::vector<wxString> failed;
    const wxString folder = CheckOutFolder();
    MakeCheckOutFolder();
    for (const DocumentRecord& document : selected) {
        if (!MayTouchLock(document)) {
            failed.push_back(document.title);
            continue;
        }
        TopicRecord topic;
        if (MainWindow())
            topic = MainWindow()->ShownTopic();
        std::string lockDate;
        if (store::lock_document(true, document.id, &lockDate, true, "Released", topic,
                                 g_CurrentUserId, g_MainGroupId, MakeTimestamp) != 0) {
            failed.push_back(document.title);
            continue;
        }
        // Every list's documents share the one check-out folder, whatever
        // topic is on display.
        const wxString path = DocumentFilePath(folder, document.title);
        if (!path.empty() && !RemoveCheckedOutCopy(path))
            wxMessageBox(_("Unable to remove file ") + path, _("Warning"), wxOK | wxICON_ERROR);
        for (DocumentRecord& row : m_records) {
            if (row.id != document.id)
                continue;
            row.lock_descr.clear();
            row.lock_timestamp.clear();
            row.lock_user_name.clear();
            row.lock_timestamp_text.clear();
        }
    }
    if (failed.empty())
        wxMessageBox(wxEmptyString, _("Lock(s) released"), wxOK | wxICON_WARNING);
    else
        MultiFileErrors errors(MainWindowParent(), _("The lock could not be released on some files"), failed);
    Refill();
}
