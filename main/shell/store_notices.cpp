/*
 * Tells the user what the store reports after the fact. SayIfDiskFull asks the plug-in whether a
 * write failed on a full disk and shows one error box. The renamed-user helpers split the
 * plug-in's tab-separated lines into pairs and build the message that lists them.
 */
#include "shell/store_notices.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "shell/plugin_binding.h"

bool SayIfDiskFull(wxWindow* parent)
{
    // The message's own event loop asks again; one message is enough.
    static bool saying = false;
    // store::WasDiskFull may be absent from the plug-in, and only an answer of 1 shows the
    // message.
    if (saying || !store::WasDiskFull || store::WasDiskFull() != 1)
        return false;
    saying = true;
    wxMessageBox(_("The disk holding the repository is full"), _("Error"), wxOK | wxICON_ERROR,
                 parent);
    saying = false;
    return true;
}

std::vector<RenamedUser> ParseRenamedUsers(const std::string& lines)
{
    std::vector<RenamedUser> renamed;
    size_t start = 0;
    while (start < lines.size()) {
        size_t end = lines.find('\n', start);
        if (end == std::string::npos)
            end = lines.size();
        const std::string line = lines.substr(start, end - start);
        const size_t tab = line.find('\t');
        // A line needs text on both sides of its first tab, so "a\t" and "\tb" are skipped. A
        // further tab stays in the new name.
        if (tab != std::string::npos && tab > 0 && tab + 1 < line.size())
            renamed.emplace_back(line.substr(0, tab), line.substr(tab + 1));
        // After the last line, start becomes size + 1 and the loop ends. An empty line adds
        // nothing.
        start = end + 1;
    }
    return renamed;
}

wxString RenamedUsersMessage(const std::vector<RenamedUser>& renamed)
{
    wxString message = _("User names now match whatever their case and accents. These users had "
                         "the same name as another and were renamed; they log in with the new "
                         "name:");
    message << "\n";
    for (const RenamedUser& user : renamed)
        message << "\n" << wxString::FromUTF8(user.first) << wxString(L" \u2192 ")
                << wxString::FromUTF8(user.second);
    return message;
}
