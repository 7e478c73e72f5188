// Names as buttons, labels and menus show them: always as plain text. A
// "&" is not a mnemonic and a tab does not start an accelerator. And the
// tips of tools that share a menu's label, which show no mnemonic mark.
#pragma once

#include <wx/string.h>

#include <string>

// The name with every tab shown as a blank (narrow UTF-8 in and out).
std::string TabsAsBlanks(std::string name);

// The label of a menu item that shows the name (UTF-8): "&" doubled, tabs
// as blanks.
wxString MenuItemText(const std::string& name);

// The tip of a tool that shares a menu's label (untranslated): the label in
// the current language, without its mnemonic marks.
wxString ToolTipOfLabel(const char* label);
