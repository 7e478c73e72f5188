/*
 * Turns names into plain text for display. Tabs become blanks, menu labels get their "&" escaped,
 * and tool tips take the translated label with its mnemonic marks stripped.
 */
#include "shell/shown_text.h"

#include <wx/control.h>
#include <wx/intl.h>
#include <wx/utils.h>

#include <algorithm>

std::string TabsAsBlanks(std::string name)
{
    std::replace(name.begin(), name.end(), '\t', ' ');
    return name;
}

wxString MenuItemText(const std::string& name)
{
    return wxControl::EscapeMnemonics(wxString::FromUTF8(TabsAsBlanks(name)));
}

wxString ToolTipOfLabel(const char* label)
{
    return wxStripMenuCodes(wxGetTranslation(label), wxStrip_Mnemonics);
}
