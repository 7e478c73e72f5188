// The XTM element parsers: each reads one element of the tree into the
// import's records and gives back 0, or -1 after logging why the element is
// rejected (its own reason first, then the abort line of each enclosing
// element). ParseXtmText runs them over every topic map of a text. Nothing
// here touches the store; plain code, the import's thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xtm/xtm_records.h"
#include "xtm/xtm_scanner.h"

// Logs "Start parsing the file...", reads the text and parses every topic
// map in it (a topicMap element not inside another), the first map's
// attributes into the import's map lists and id. False after an abort,
// logged: a text that is not well-formed (its line and reason), no topic
// map, or a rejected element (a map-level element other than topic and
// association is named with its line); the records made so far are then
// still in the import.
bool ParseXtmText(XtmImport& import, std::string_view text);

// Each takes the element's index in the document.
int ParseXtmTopic(XtmImport& import, const XtmDocument& document, size_t element);
int ParseXtmBaseName(XtmImport& import, const XtmDocument& document, size_t element);
int ParseXtmOccurrence(XtmImport& import, const XtmDocument& document, size_t element);
int ParseXtmVariant(XtmImport& import, const XtmDocument& document, size_t element,
                    std::vector<XtmVariantRecord>& variants);
int ParseXtmAssociation(XtmImport& import, const XtmDocument& document, size_t element);
int ParseXtmMember(XtmImport& import, const XtmDocument& document, size_t element,
                   std::vector<XtmMemberRecord>& members);
// An instanceOf or a roleSpec: its one reference into reference ("" when
// it holds none).
int ParseXtmTopicRef(XtmImport& import, const XtmDocument& document, size_t element,
                     std::string& reference);
int ParseXtmScope(XtmImport& import, const XtmDocument& document, size_t element,
                  std::vector<std::string>& refs, std::vector<int64_t>& ids);
int ParseXtmParameters(XtmImport& import, const XtmDocument& document, size_t element,
                       std::vector<std::string>& refs);
// A variantName: its resourceRef text or its resourceData content.
int ParseXtmResource(XtmImport& import, const XtmDocument& document, size_t element,
                     std::string& resource);
// Appends every reference except a local subject indicator that names the
// map itself.
int ParseXtmSubjectIdentity(XtmImport& import, const XtmDocument& document, size_t element,
                            std::vector<std::string>& refs);

// Reads the export's element id of an occurrence (xtm_text.h) into its
// mark and marked name, and undoes the base64 it announces. An id of
// another form, or whose text does not decode, leaves the occurrence as it
// is.
void ReadXtmOccurrenceMark(XtmOccurrenceRecord& occurrence);
