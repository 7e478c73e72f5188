// Importing an XTM file: the text is parsed whole, its references prepared
// for binding, the records fed into the store and freed, the scope cache
// reloaded and the counts logged. Nothing is fed unless the whole text
// parses. The caller learns the outcome through the log only. GUI thread.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "xtm/xtm_log.h"
#include "xtm/xtm_records.h"

// text: the file's bytes, whole (the dialog only offers a text that holds
// a topic map). scopes: given to everything the import makes; the first is
// the scope new objects are made in. rights: "wr-" when empty. Builds a
// fresh import for the call.
void ImportXtm(std::string_view text, std::vector<int64_t> scopes, XtmLogCallback log,
               int64_t owner, int64_t group, const char* rights);

// The import on an import already given its owner, group, rights, log,
// scopes and scope filter; it is left with what the import counted.
void RunXtmImport(XtmImport& import, std::string_view text);
