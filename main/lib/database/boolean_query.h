// The text a user typed for the full-text search, as a boolean query the
// server's full-text parser accepts, and the patterns beside it that no
// index can look up.
//
// An operator counts only where it touches what it applies to: a prefix
// (+ - ~ < >) right before a word, a quoted phrase or a bracket, and only at
// the start of a word (so "e-mail" holds two words, not an exclusion); "*"
// right after a word; "@" and a number right after a phrase. Brackets are
// paired, and those with nothing inside or nested deeper than the server
// takes are left out. Every other operator character separates words, as
// white space does. An unclosed quote runs to the end of the text; a phrase
// longer than the server takes keeps its first words.
//
// A "*" before a word makes the item a pattern: its letters in that order,
// "*" standing for any run. Outside brackets a pattern keeps the boolean
// meaning of its operator: with "+" every row holds it, with "-" none does.
// One with no such operator counts where nothing else may match (beside
// exclusions alone), and is left out beside words, which can only narrow
// the list. Inside brackets a pattern is left out where that narrows the
// list; where it would widen it (the pattern carries "+" or "-", lies in a
// bracket carrying "-", or alone makes up one carrying "+") the text finds
// nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lodestore {

// What a row must satisfy, in each column searched. Nothing is escaped for
// SQL yet; patterns are in LIKE form (ContainingPattern).
struct TextQuery {
    // The boolean query a row must match; empty when the index is not asked.
    std::string words;
    // Items none of which a row may hold, their "-" taken off: the
    // exclusions of a text whose query alone could match nothing.
    std::string excluded_words;
    std::vector<std::string> required;  // every one held
    std::vector<std::string> excluded;  // none held
    std::vector<std::string> any;       // one at least held, when not empty

    bool FindsNothing() const { return words.empty() && required.empty() && any.empty(); }
};

TextQuery BooleanQuery(std::string_view typed);

// The LIKE pattern of the texts that hold the typed one, where "*" stands
// for any run of characters and every other character, "%" and "_"
// included, for itself. Backslash is the server's LIKE escape.
std::string ContainingPattern(std::string_view typed);

}  // namespace lodestore
