/*
 * Helpers for list and choice controls whose entries carry 64-bit ids as client data, for sorted
 * name caches held as parallel name and id vectors, and for opening and closing the management
 * windows. The control helpers find an entry by linear search over its client data. The cache
 * helpers keep names in byte order, so InsertSorted and InsertIntoCache put a new name where the
 * other names already sort. Saves first call MayAdministerNow, which shows its own refusal.
 */
#include "admin/admin_forms.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/window.h>

#include <algorithm>
#include <string.h>

#include "admin/admin_access.h"
#include "lodestore.h"
#include "shell/counted_words.h"
#include "shell/globals.h"
#include "shell/window_layouts.h"

void AppendWithIds(wxItemContainer* control, const std::vector<std::string>& names,
                   const std::vector<int64_t>& ids)
{
    // Extra names or ids are ignored: 3 names and 2 ids give 2 entries.
    const size_t count = std::min(names.size(), ids.size());
    if (count == 0)
        return;
    wxArrayString texts;
    texts.reserve(count);
    // The control takes ownership of these client objects through Append.
    std::vector<wxClientData*> data(count);
    for (size_t i = 0; i < count; ++i) {
        texts.Add(wxString::FromUTF8(names[i]));
        data[i] = new IdClientData(ids[i]);
    }
    control->Append(texts, data.data());
}

int64_t IdAt(const wxItemContainer* control, int entry)
{
    // Covers wxNOT_FOUND (-1), which GetSelection gives when nothing is selected, so SelectedId
    // then gives 0.
    if (entry < 0 || static_cast<unsigned>(entry) >= control->GetCount())
        return 0;
    const auto* data = static_cast<const IdClientData*>(control->GetClientObject(entry));
    // An entry without client data also gives 0.
    return data ? data->m_id : 0;
}

int EntryOf(const wxItemContainer* control, int64_t id)
{
    const int count = static_cast<int>(control->GetCount());
    for (int entry = 0; entry < count; ++entry)
        if (IdAt(control, entry) == id)
            return entry;
    return wxNOT_FOUND;
}

int64_t SelectedId(const wxItemContainer* control)
{
    return IdAt(control, control->GetSelection());
}

void RefillWithIdsExcept(wxItemContainer* control, const std::vector<std::string>& names,
                         const std::vector<int64_t>& ids, int64_t except)
{
    control->Clear();
    std::vector<std::string> keptNames;
    std::vector<int64_t> keptIds;
    // Stops at the shorter of the two vectors, as AppendWithIds does.
    for (size_t i = 0; i < ids.size() && i < names.size(); ++i)
        if (ids[i] != except) {
            keptNames.push_back(names[i]);
            keptIds.push_back(ids[i]);
        }
    AppendWithIds(control, keptNames, keptIds);
    control->SetSelection(wxNOT_FOUND);
}

void InsertSorted(wxItemContainer* control, const std::string& name, int64_t id)
{
    std::vector<std::string> lines;
    // Reads the control's own strings on each call, so the control itself must already be in byte
    // order.
    for (unsigned line = 0; line < control->GetCount(); ++line)
        lines.push_back(control->GetString(line).utf8_string());
    control->Insert(wxString::FromUTF8(name), static_cast<unsigned>(SortedPosition(lines, name)),
                    new IdClientData(id));
}

void RenameEntry(wxItemContainer* control, int64_t id, const std::string& name)
{
    const int entry = EntryOf(control, id);
    if (entry != wxNOT_FOUND)
        control->SetString(entry, wxString::FromUTF8(name));
}

void DeleteEntry(wxItemContainer* control, int64_t id)
{
    const int entry = EntryOf(control, id);
    if (entry != wxNOT_FOUND)
        control->Delete(entry);
}

size_t SortedPosition(const std::vector<std::string>& names, const std::string& name)
{
    // Linear scan. With names {"ann", "bob", "cy"} and name "bo", "ann" is less and "bob" is not,
    // so the result is 1.
    for (size_t i = 0; i < names.size(); ++i)
        if (!(names[i] < name))
            return i;
    return names.size();
}

bool HasNameInOtherCase(const std::vector<std::string>& names, const std::string& name)
{
    const wxString wanted = wxString::FromUTF8(name);
    for (const std::string& cached : names)
        if (wxString::FromUTF8(cached).IsSameAs(wanted, false))
            return true;
    return false;
}

bool NameTakenByOther(const std::vector<std::string>& names, const std::vector<int64_t>& ids,
                      const std::string& name, int64_t except)
{
    for (size_t i = 0; i < ids.size() && i < names.size(); ++i)
        if (ids[i] != except && names[i] == name)
            return true;
    return false;
}

size_t InsertIntoCache(std::vector<std::string>& names, std::vector<int64_t>& ids,
                       const std::string& name, int64_t id)
{
    // Both vectors take the same index, so names[i] and ids[i] stay paired.
    const size_t at = SortedPosition(names, name);
    names.insert(names.begin() + at, name);
    ids.insert(ids.begin() + at, id);
    return at;
}

void RefuseSave(const wxString& message, const wxString& caption)
{
    wxMessageBox(message, caption, wxOK | wxICON_ERROR, nullptr);
}

bool MayAdministerNow()
{
    if (IsMultiUserAdministrator())
        return true;
    RefuseSave(_("Only an administrator can manage users and groups: nothing was saved."),
               _("Access denied"));
    return false;
}

void RefuseLongPassword()
{
    // Clamped so that a prefix longer than the maximum gives 0 instead of wrapping around. A
    // prefix of 10 bytes leaves the maximum minus 10.
    const size_t room = kMaxPasswordBytes - std::min(g_PasswordPrefix.size(), kMaxPasswordBytes);
    RefuseSave(wxString::Format(_("This password is too long: a password holds at most %s."),
                                ByteCount(room)),
               _("Error"));
}

std::optional<wxPoint> ManagementWindowPosition(wxWindow* open, int slot)
{
    if (!IsMultiUserAdministrator())
        return std::nullopt;
    // Giving nullopt here keeps the caller from creating a second window.
    if (open) {
        open->Raise();
        return std::nullopt;
    }
    // Only the stored position is used here, not the size.
    if (const std::optional<WindowRect> stored = StoredWindowRect(g_WindowLayouts, slot))
        return wxPoint(stored->x, stored->y);
    return wxDefaultPosition;
}

void CloseManagementWindow(wxWindow* window, int slot, wxWindow*& registered)
{
    // The rectangle is read before Destroy, while the window still exists.
    const wxRect rect = window->GetRect();
    RecordClosedWindow(g_WindowLayouts, slot,
                       {rect.GetX(), rect.GetY(), rect.GetWidth(), rect.GetHeight()});
    // The registration is cleared only when it points to this window.
    if (registered == window)
        registered = nullptr;
    window->Destroy();
}

void Wipe(std::string& text)
{
    // explicit_bzero is not removed as a dead store, unlike a plain memset before the memory is
    // freed.
    explicit_bzero(text.data(), text.size());
    text.clear();
}

void Wipe(wxString& text)
{
    // Each character is overwritten with a space before the clear.
    for (size_t i = 0; i < text.length(); ++i)
        text[i] = ' ';
    text.clear();
}
