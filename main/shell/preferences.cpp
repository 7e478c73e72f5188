/*
 * Works out language choices from the catalog folder and the toolkit's language table, matching
 * languages by their native descriptions rather than by folder names. ListLanguages builds the
 * parallel lists that FindLanguage and FindLanguageInForce search by description and by name.
 * LanguageNamed, NewLocale and SwitchLanguage turn a chosen canonical name into the locale held
 * through g_AppLocale. ParseCleanupLimit stands apart and turns a field's text into a limit.
 */
#include "shell/preferences.h"

#include <wx/dir.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <climits>
#include <numeric>

#include "shell/globals.h"

wxString LanguageDescription(const wxString& name)
{
    if (name.empty())
        return {};
    const wxLanguageInfo* info = wxLocale::FindLanguageInfo(name);
    if (!info)
        return {};
    // A reader finds the language by the name it has for itself, whatever
    // the language in force; the table writes some of them in lower case.
    wxString description = info->DescriptionNative.empty() ? info->Description
                                                           : info->DescriptionNative;
    // Only the first code unit is raised, so a lower-case table entry gains a capital; an empty
    // description stays empty, and ListLanguages then skips its folder.
    return description.Left(1).Upper() + description.Mid(1);
}

LanguageList ListLanguages(const wxString& catalogFolder)
{
    LanguageList found;
    wxDir folder;
    wxString name;
    // A missing or unreadable folder lists nothing, leaving English as the only entry.
    const bool listed = wxDir::Exists(catalogFolder) && folder.Open(catalogFolder);
    // wxDIR_DIRS without wxDIR_HIDDEN yields visible sub-folders only; plain files in the folder
    // are never languages.
    for (bool more = listed && folder.GetFirst(&name, wxEmptyString, wxDIR_DIRS); more;
         more = folder.GetNext(&name)) {
        wxString description = LanguageDescription(name);
        if (description.empty())
            continue;
        found.descriptions.push_back(description);
        found.names.push_back(name);
    }
    // The program's texts are written in English: it needs no catalog.
    const wxString english = LanguageDescription(SourceLanguage);
    // Compared by description: a folder whose description equals English's stands for it, and no
    // second English entry is added.
    if (std::find(found.descriptions.begin(), found.descriptions.end(), english) ==
        found.descriptions.end()) {
        found.descriptions.push_back(english);
        found.names.push_back(SourceLanguage);
    }
    // Stable: languages of one description keep the folder listing's order.
    std::vector<size_t> order(found.names.size());
    std::iota(order.begin(), order.end(), 0);
    // Indices are sorted instead of the two vectors, keeping each description paired with its
    // name; comparison is by code unit value, so for instance Latin descriptions come before
    // Cyrillic ones.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return found.descriptions[a].compare(found.descriptions[b]) < 0;
    });
    LanguageList sorted;
    for (size_t i : order) {
        sorted.descriptions.push_back(found.descriptions[i]);
        sorted.names.push_back(found.names[i]);
    }
    return sorted;
}

int FindLanguage(const LanguageList& languages, const std::string& userLanguage)
{
    // The stored name is matched by description, so it finds a folder of another spelling when the
    // table gives both the same description.
    const wxString description = LanguageDescription(wxString::FromUTF8(userLanguage));
    if (description.empty())
        return -1;
    auto it = std::find(languages.descriptions.begin(), languages.descriptions.end(), description);
    return it == languages.descriptions.end()
               ? -1
               : static_cast<int>(it - languages.descriptions.begin());
}

int FindLanguageInForce(const LanguageList& languages, const std::string& userLanguage,
                        const wxString& localeName)
{
    const int user = FindLanguage(languages, userLanguage);
    // A user whose language is not offered gets -1 rather than the locale's language; only a user
    // with no language yet falls back.
    if (user >= 0 || !userLanguage.empty())
        return user;
    const auto position = [&](const wxString& name) {
        auto it = std::find(languages.names.begin(), languages.names.end(), name);
        return it == languages.names.end() ? -1 : static_cast<int>(it - languages.names.begin());
    };
    // The locale's name ("fr_FR") may be offered by its language's folder
    // ("fr"); a locale offered by neither leaves the program's own texts.
    for (const wxString& name : {localeName, localeName.BeforeFirst('_'), wxString(SourceLanguage)})
        if (const int found = position(name); !name.empty() && found >= 0)
            return found;
    return -1;
}

int ParseCleanupLimit(const wxString& text)
{
    long value = 0;
    // ToLong takes the whole text or nothing: "12a" and "-5" give 0, and so does "3000000000",
    // which is above INT_MAX.
    if (text.empty() || !text.ToLong(&value) || value < 0 || value > INT_MAX)
        return 0;
    return static_cast<int>(value);
}

int LanguageNamed(const wxString& name)
{
    if (name.empty())
        return wxLANGUAGE_UNKNOWN;
    const wxLanguageInfo* info = wxLocale::FindLanguageInfo(name);
    // A canonical name the table lacks falls back to its language part before "_".
    if (!info && name.Contains("_"))
        info = wxLocale::FindLanguageInfo(name.BeforeFirst('_'));
    return info ? info->Language : wxLANGUAGE_UNKNOWN;
}

wxLocale* NewLocale(int language)
{
    // Keeps the log messages raised by a locale the system cannot set up from showing, for as long
    // as this call runs.
    wxLogNull quiet;
    // wxLOCALE_LOAD_DEFAULT also loads the toolkit's own catalog, beside the program's "velmora".
    auto* locale = new wxLocale(language, wxLOCALE_LOAD_DEFAULT);
    locale->AddCatalog("velmora");
    return locale;
}

void SwitchLanguage(const wxString& canonicalName)
{
    if (!g_AppLocale)
        return;
    const int language = LanguageNamed(canonicalName);
    // The old locale is deleted before the new one is made, so its destructor, which puts back the
    // locale that was in force before it, runs before the new one takes over; an unknown name
    // gives the system's default language.
    delete *g_AppLocale;
    *g_AppLocale = NewLocale(language == wxLANGUAGE_UNKNOWN ? wxLANGUAGE_DEFAULT : language);
}
