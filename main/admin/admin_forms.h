// What the user and group windows share: list and choice entries that
// carry a full 64-bit id, their refusals, the place of a new name in a
// sorted cache, and how the windows open and close. GUI thread.
#pragma once

#include <wx/clntdata.h>
#include <wx/ctrlsub.h>
#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/toplevel.h>

class wxWindow;

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The id of a user or group behind a list or choice entry.
class IdClientData : public wxClientData {
public:
    explicit IdClientData(int64_t id) : m_id(id) {}
    int64_t m_id;
};

// Appends one entry per name, each with the id at the same index.
void AppendWithIds(wxItemContainer* control, const std::vector<std::string>& names,
                   const std::vector<int64_t>& ids);
// The id of an entry; 0 for none.
int64_t IdAt(const wxItemContainer* control, int entry);
// The first entry with that id, or wxNOT_FOUND.
int EntryOf(const wxItemContainer* control, int64_t id);
// The id of the selected entry; 0 when none is selected.
int64_t SelectedId(const wxItemContainer* control);
// Replaces the entries by one per name but the one with id except, none
// selected.
void RefillWithIdsExcept(wxItemContainer* control, const std::vector<std::string>& names,
                         const std::vector<int64_t>& ids, int64_t except);
// Inserts an entry among the sorted ones at the place of its name.
void InsertSorted(wxItemContainer* control, const std::string& name, int64_t id);
// Renames or deletes the first entry with that id; nothing when none has it.
void RenameEntry(wxItemContainer* control, int64_t id, const std::string& name);
void DeleteEntry(wxItemContainer* control, int64_t id);

// The index before the first name that is not less than name, byte for
// byte; the end when there is none.
size_t SortedPosition(const std::vector<std::string>& names, const std::string& name);
// Whether a name equals name in other letter case (the store refuses such
// a name as taken).
bool HasNameInOtherCase(const std::vector<std::string>& names, const std::string& name);
// Whether an entry of the cache other than except holds exactly that name.
bool NameTakenByOther(const std::vector<std::string>& names, const std::vector<int64_t>& ids,
                      const std::string& name, int64_t except);
// Inserts a name and its id into a sorted cache; gives the index it took.
size_t InsertIntoCache(std::vector<std::string>& names, std::vector<int64_t>& ids,
                       const std::string& name, int64_t id);

// A refusal of a save: the message box with the error icon and no parent.
void RefuseSave(const wxString& message, const wxString& caption);
// True when the session may still administer users and groups; otherwise
// shows the refusal and gives false. Every save asks first.
bool MayAdministerNow();
// The refusal of a password the store cannot hash with the prefix.
void RefuseLongPassword();
// The frame style of the user and group windows.
inline constexpr long kManagementWindowStyle =
    wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX;
// Where a management window should open: none when the session may not
// administer, or when open already holds one (which is raised); otherwise
// the stored position of the layout slot, or the default one.
std::optional<wxPoint> ManagementWindowPosition(wxWindow* open, int slot);
// The close of a management window: its rectangle kept for the layout slot,
// its registration cleared, the window destroyed.
void CloseManagementWindow(wxWindow* window, int slot, wxWindow*& registered);
// Overwrites a text that held a password before it is freed.
void Wipe(std::string& text);
void Wipe(wxString& text);
