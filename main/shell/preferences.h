// What the preferences dialog works out without a window: the languages it
// offers, the clean-up limits it reads, and how it puts a new language in
// place. GUI thread only.
#pragma once

#include <wx/string.h>

class wxLocale;

#include <string>
#include <vector>

// The language the program's texts are written in, offered with or without
// a catalog.
inline constexpr const char* SourceLanguage = "en";

// The languages of the catalog folder: one per sub-folder (hidden ones left
// out) whose name the toolkit's language table knows, as its description
// and its canonical name (the folder's name), parallel and sorted by
// description, code unit by code unit. A folder the table does not know
// could not become a locale and is not offered. English ("en") is always
// there, unless a folder already offers it under its description.
struct LanguageList {
    std::vector<wxString> descriptions;
    std::vector<wxString> names;
};
LanguageList ListLanguages(const wxString& catalogFolder);

// How a language names itself ("English", "Français"), for a name the
// toolkit's table knows (a canonical name such as "fr_FR", a description,
// or the part of a canonical name before "_"); empty for any other.
wxString LanguageDescription(const wxString& name);

// The position of the user's language (UTF-8, as the store keeps it) in the
// list by its description; -1 when it is not there.
int FindLanguage(const LanguageList& languages, const std::string& userLanguage);

// The language the preferences show as chosen: the user's; for a user who
// has none yet, the language of the locale in force (a canonical name such
// as "fr_FR"), else English. -1 when the user's language is not offered.
int FindLanguageInForce(const LanguageList& languages, const std::string& userLanguage,
                        const wxString& localeName);

// A clean-up limit as typed: the decimal number the field holds, 0 when it
// is empty or holds anything else.
int ParseCleanupLimit(const wxString& text);

// The language a stored name stands for: a canonical name such as "fr_FR",
// a description, or the part of a canonical name before "_"; unknown
// (wxLANGUAGE_UNKNOWN) for an empty or strange name.
int LanguageNamed(const wxString& name);

// A locale of that language with the program's catalog "velmora". A
// language the system cannot set up still gives a locale: the texts then
// come from the catalog alone, and no message box interrupts.
wxLocale* NewLocale(int language);

// Replaces the application's locale (through g_AppLocale) by one for the
// language of that canonical name, with the toolkit's catalog and the
// program's own "velmora". Nothing without an application locale.
void SwitchLanguage(const wxString& canonicalName);
