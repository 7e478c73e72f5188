// Checking documents out for editing outside the program and in again: the
// two dialogs, the folder the local copies live in, and the list of
// documents a command could not act on. The documents' locks are the
// store's (lock_document); the program holds none of its own. GUI thread.
#pragma once

#include <wx/dialog.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

#include "shell/platform/escape_key.h"

class wxButton;
class wxCheckBox;
class wxStaticText;
class wxTextCtrl;

// The longest reason a check-out or check-in takes.
inline constexpr size_t MaxLockReasonLength = 200;

// The check-out folder of the repository logged in to: the per-user
// documents folder + "/" + database name + "." + server address + "/".
wxString CheckOutFolder();
// Makes the check-out folder (0700) when it is missing; true when it exists.
bool MakeCheckOutFolder();

// Locks the documents with a reason and downloads them into the check-out
// folder, opening them when asked. The parent is the documents list whose
// rows show the new locks.
class DlgCheckOut : public wxDialog {
public:
    DlgCheckOut(wxWindow* parent, std::vector<wxString> titles, std::vector<int64_t> documentIds);

    // OK: checks every document out in order, then closes the dialog.
    void CheckOutDocuments(wxCommandEvent& event);

    std::vector<int64_t> m_documentIds;
    std::vector<wxString> m_documentTitles;
    wxTextCtrl* m_reasonText = nullptr;
    wxCheckBox* m_openNowCheck = nullptr;
};

// Stores a local file as the new body of a document and releases its lock.
// A check-in that fails keeps the dialog open, the lock and the file.
class DlgCheckIn : public wxDialog {
public:
    DlgCheckIn(wxString title, int64_t documentId, wxString lockDescription);
    ~DlgCheckIn() override;

    void OnChooseFile(wxCommandEvent& event);
    // OK: uploads the file, releases the lock, deletes the file on request
    // and closes the dialog.
    void CheckInDocument(wxCommandEvent& event);

    int64_t m_documentId;
    wxString m_documentTitle;
    wxString m_folder;  // ends without "/"
    wxString m_filePath;
    wxStaticText* m_fileLabel = nullptr;
    wxTextCtrl* m_reasonText = nullptr;
    wxCheckBox* m_deleteFileCheck = nullptr;
    wxButton* m_okButton = nullptr;

private:
    void OnCancel(wxCommandEvent& event);
    void OnEscapeHotKey(wxKeyEvent& event);
    void OnReturn(wxKeyEvent& event);
    // Ends the modal run (or hides a dialog not shown modally) and gives the
    // Escape key back.
    void Finish(int code);

    EscapeKey m_escapeKey;
};

// Ids of the dialogs' controls.
inline constexpr int IdCheckOk = 1001;
inline constexpr int IdCheckOutOpenNow = 1003;
inline constexpr int IdCheckInChooseFile = 1003;
inline constexpr int IdCheckInDeleteFile = 1004;
