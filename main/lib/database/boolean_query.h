// The text a user typed for the full-text search, as a boolean query the
// server's full-text parser accepts.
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
// A "*" before a word asks for words that end with it, or hold it, which a
// full-text index cannot look up: that item is left out and the others
// still count, where leaving it out can only narrow the list. A text of
// such items alone gives no query, and so does one where such an item
// carries "+" or "-", lies in a bracket carrying "-", or alone makes up a
// bracket carrying "+": left out, it would let through what it excludes,
// or what lacks it though it is required.
#pragma once

#include <string>
#include <string_view>

namespace lodestore {

// The query, not yet escaped for SQL; empty when the text holds nothing to
// look for.
std::string BooleanQuery(std::string_view typed);

}  // namespace lodestore
