// Report generation: walks the topic map from a starting topic along a
// template's sections and builds one rich-text XML document, the parts of
// each section filled with the data of each topic it reaches.
//
// The parts are parsed as XML and the values go in as text nodes, so no
// name, property or note text can break the document's markup. Linked
// topics are read with store::GetNode as the user may read them in the
// given scope filter; a topic the user may not read is left out, and a
// read that fails ends the generation. A report that reaches many topics
// reads them from the map read whole (WholeMap), when the store offers
// that, and gets the same document. GUI thread only.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lodestore.h"
#include "reports/report_template.h"
#include "shell/whole_map.h"

class wxXmlDocument;
class wxXmlNode;

class ReportGenerator {
public:
    // Sections nested deeper than this are left out.
    static constexpr int kMaxDepth = 32;

    // Appends to the end of one node's children in constant time.
    class Appender;

    // The whole document for a template text (as stored: the reading starts
    // at its fourth character). start is the topic on display with its chain
    // (read, never freed here), startNote its note text. Empty, with
    // ReadFailed() true, when the read of a linked topic failed: a report
    // without it would look whole.
    wxString GenerateReport(const std::string& templateText, const TopicRecord& start,
                            const std::string& startNote, int64_t scopeFilter);

    // Appends what section writes for topic to output (the paragraph
    // layouts, in order). *cursor stands after the section's own markers.
    void GenerateSection(const TopicRecord& topic, const TopicRecord& enclosing,
                         const std::string& note, const std::string& enclosingNote,
                         const ReportSection& section, Appender& output, char** cursor, bool leaf,
                         int depth);

    // A part (generation form) with its field tokens filled for the topic:
    // its paragraph layouts, appended to output. A part that does not parse
    // writes nothing.
    void SubstituteFields(const wxString& part, const TopicRecord& topic, const std::string& note,
                          Appender& output);

    // One entry per level of the walk; level 0 is the starting topic.
    std::vector<std::string> m_topicNames;
    std::vector<std::string> m_topicIds;
    std::vector<int> m_arabicCounters;
    std::vector<int> m_upperRomanCounters;
    std::vector<int> m_lowerRomanCounters;
    std::vector<int> m_upperLetterCounters;
    std::vector<int> m_lowerLetterCounters;

    // Whether the last generation ended on a topic whose read failed.
    bool ReadFailed() const { return m_readFailed; }

private:
    void PushLevel(const std::string& name, int64_t id);
    void PopLevel();
    // Reads a linked topic as GetNode does, from the map read whole once the
    // walk has to read enough of the map's topics that one whole read costs
    // less, so that a report over many topics costs a few statements. Ahead
    // of each section, with how many links it is about to read.
    void PlanReads(size_t links);
    int ReadLinked(int64_t topicId, TopicRecord* record, std::string* note);
    // A part parsed once per generation; null when it does not parse.
    const wxXmlNode* ParsedPart(const wxString& part);

    int64_t m_scopeFilter = 0;
    // Each part is the same for every topic of its section: parsed once,
    // copied for each.
    std::map<wxString, std::shared_ptr<wxXmlDocument>> m_parsedParts;
    std::optional<WholeMap> m_map;
    bool m_mapTried = false;
    int64_t m_mapTopics = -1;  // the map's topics, once asked
    size_t m_topicReads = 0;
    // Topic ids from the starting topic down to the one being written.
    std::vector<int64_t> m_path;
    bool m_readFailed = false;
};
