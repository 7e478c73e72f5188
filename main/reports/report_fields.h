// The field tokens a report part may hold, and the roman numerals of the
// numbering tokens.
#pragma once

// 31 tokens and a null entry; the index is how the part editor names one.
extern const char* const g_ReportFieldTokens[32];
// The upper-case numerals of 1 to 50; entry k holds k+1.
extern const char* const g_RomanNumerals[50];

enum ReportFieldToken {
    FieldTopicName = 0,
    FieldTopicNameUp1 = 1,  // to 5: the names one to five levels up
    FieldTopicId = 6,
    FieldTopicIdUp1 = 7,  // to 11
    FieldTopicAuthor = 12,
    FieldModificationDate = 13,
    FieldAccessRights = 14,
    FieldScopeName1 = 15,  // to 24
    FieldTopicNotes = 25,
    FieldNumberingArabic = 26,
    FieldNumberingUpperRoman = 27,
    FieldNumberingLowerRoman = 28,
    FieldNumberingUpperLetter = 29,
    FieldNumberingLowerLetter = 30,
    FieldTokenCount = 31
};
