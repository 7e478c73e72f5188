// What the user and group windows share: list and choice entries that
// carry a full 64-bit id, their refusals, and the place of a new name in a
// sorted cache. GUI thread.
#pragma once

#include <wx/clntdata.h>
#include <wx/ctrlsub.h>
#include <wx/string.h>

#include <cstdint>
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

// The index before the first name that is not less than name, byte for
// byte; the end when there is none.
size_t SortedPosition(const std::vector<std::string>& names, const std::string& name);
// Whether a name equals name in other letter case (the store refuses such
// a name as taken).
bool HasNameInOtherCase(const std::vector<std::string>& names, const std::string& name);

// A refusal of a save: the message box with the error icon and no parent.
void RefuseSave(const wxString& message, const wxString& caption);
// True when the session may still administer users and groups; otherwise
// shows the refusal and gives false. Every save asks first.
bool MayAdministerNow();
// The refusal of a password the store cannot hash with the prefix.
void RefuseLongPassword();
// Overwrites a text that held a password before it is freed.
void Wipe(std::string& text);
void Wipe(wxString& text);
