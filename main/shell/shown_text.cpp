#include "shell/shown_text.h"

#include <wx/control.h>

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
