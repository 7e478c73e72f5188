/*
 * Tests the preferences helpers. ListLanguages builds a LanguageList from the subfolders of a
 * catalog folder, and English is always included. FindLanguage and FindLanguageInForce return
 * indexes into that list, so a list must be built first and its indexes hold only for it.
 * ParseCleanupLimit turns text into a count, or 0 for anything it rejects.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "shell/preferences.h"
#include "test_files.h"

namespace {

TEST(ListLanguages, OneLanguagePerKnownFolderSortedByDescription)
{
    TempDir catalogs;
    // "xx_nowhere" and ".hidden_it" are folders too, yet the expected names below leave them out,
    // as they leave out the plain file "es".
    for (const char* folder : {"fr", "de", "en_GB", "pt_BR", "xx_nowhere", ".hidden_it"})
        std::filesystem::create_directories(catalogs.path() / folder / "LC_MESSAGES");
    WriteWholeFile(catalogs.path() / "es", "a file, not a folder");

    LanguageList languages = ListLanguages(PathText(catalogs.path()));
    EXPECT_EQ(languages.names, (std::vector<wxString>{"de", "en", "en_GB", "fr", "pt_BR"}))
        << "English, which needs no folder, comes too";
    ASSERT_EQ(languages.descriptions.size(), 5u);
    EXPECT_EQ(languages.descriptions[0], "Deutsch") << "each by its own name";
    EXPECT_EQ(languages.descriptions[1], "English");
    EXPECT_EQ(languages.descriptions[3], wxString::FromUTF8("Français")) << "with a capital";
    // Descriptions come out in ascending order, and names share their order: "fr" is at 3 in both.
    EXPECT_TRUE(std::is_sorted(languages.descriptions.begin(), languages.descriptions.end(),
                               [](const wxString& a, const wxString& b) { return a.compare(b) < 0; }));

    EXPECT_EQ(FindLanguage(languages, "fr"), 3);
    EXPECT_EQ(FindLanguage(languages, "de"), 0);
    EXPECT_EQ(FindLanguage(languages, "en"), 1);
    // A lookup matches a description as well as a name, so "French" finds the same index as "fr".
    EXPECT_EQ(FindLanguage(languages, "French"), 3) << "a description names its language too";
    // A region name is not cut back to its language here: "de_DE" does not fall back to "de".
    EXPECT_EQ(FindLanguage(languages, "de_DE"), -1) << "German (Germany) is not offered";
    EXPECT_EQ(FindLanguage(languages, "es"), -1) << "not offered";
    EXPECT_EQ(FindLanguage(languages, ""), -1);
    EXPECT_EQ(FindLanguage(languages, "xx_nowhere"), -1);
}

TEST(ListLanguages, EnglishWithoutAFolderAndOnlyOnce)
{
    TempDir catalogs;
    const std::vector<wxString> english{"en"};
    EXPECT_EQ(ListLanguages(PathText(catalogs.path())).names, english);
    EXPECT_EQ(ListLanguages(PathText(catalogs.path() / "missing")).names, english);
    std::filesystem::create_directories(catalogs.path() / "fr");
    EXPECT_EQ(ListLanguages(PathText(catalogs.path())).names, (std::vector<wxString>{"en", "fr"}));
    // A folder for English does not add a second "en" entry.
    std::filesystem::create_directories(catalogs.path() / "en");
    EXPECT_EQ(ListLanguages(PathText(catalogs.path())).names, (std::vector<wxString>{"en", "fr"}))
        << "a catalog of English offers it once";
}

TEST(FindLanguageInForce, TheUsersElseTheLocalesElseEnglish)
{
    TempDir catalogs;
    for (const char* folder : {"fr", "en_GB"})
        std::filesystem::create_directories(catalogs.path() / folder);
    const LanguageList languages = ListLanguages(PathText(catalogs.path()));
    ASSERT_EQ(languages.names, (std::vector<wxString>{"en", "en_GB", "fr"}));
    // Here shown indexes en, en_GB, fr at 0, 1, 2. The user's choice wins even when it is not
    // offered, which gives -1 with no fallback to the locale.
    const struct {
        const char* user;
        const char* locale;
        int shown;
    } cases[] = {
        {"fr", "en_GB", 2},  // the user's first
        {"es", "fr_FR", -1},  // a language the user chose but is not offered
        {"", "fr_FR", 2},  // by the locale's language
        {"", "en_GB", 1},  // by the locale's own name first
        {"", "de_DE", 0},  // not offered: English
        {"", "", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindLanguageInForce(languages, c.user, c.locale), c.shown)
            << c.user << " / " << c.locale;
}

TEST(ParseCleanupLimit, DecimalOrZero)
{
    // A sign, a letter or an eleven-digit number all give 0, while leading zeros still parse.
    const std::pair<const char*, int> cases[] = {
        {"500", 500}, {"0", 0}, {"", 0}, {"007", 7}, {"999999999", 999999999},
        {"12a", 0}, {"abc", 0}, {"-5", 0}, {"99999999999", 0},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseCleanupLimit(text), expected) << text;
}

}  // namespace
