/*
 * Implements the export fixture's helpers. RunExport writes a file through WriteXtmFile, collects
 * the writer's log lines into its result and reads the file back. DtdErrors and XPathString run
 * xmllint through the shell on a written file; each sends xmllint's output into a side file next
 * to it, then reads and removes that file. ReadFile, Occurrences and SetDocumentBody support the
 * checks and the setting of document bodies.
 */
#include "xtm_export_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "shell/sql_text.h"
#include "xtm/xtm_writer.h"

namespace testsupport {
namespace {

// CollectLog captures nothing, so the vector it fills is reached through this pointer, which
// points at the current result only while WriteXtmFile runs.
std::vector<std::string>* g_CollectedLog = nullptr;

void CollectLog(std::string line)
{
    g_CollectedLog->push_back(std::move(line));
}

// The shell's quoting of one argument.
std::string ShellQuote(const std::string& text)
{
    // Wraps the text in single quotes and writes each quote inside as '\'' (close, escaped quote,
    // reopen). For example, a'b becomes 'a'\''b'.
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

}  // namespace

XtmExportTest::Export XtmExportTest::RunExport(int64_t scope, bool wholeMap,
                                               const std::string& path)
{
    Export result;
    // An empty path exports to map.xtm in the home folder. The path is kept in m_lastPath so tests
    // can pass it to DtdErrors afterwards.
    m_lastPath = path.empty() ? PathInHome("map.xtm") : path;
    g_CollectedLog = &result.log;
    result.written = WriteXtmFile(wxString::FromUTF8(m_lastPath), CollectLog, scope, wholeMap,
                                  &result.associations, &result.topics, &result.documents,
                                  &result.properties);
    // Cleared as soon as the writer returns, so the pointer never outlives the result it points
    // into.
    g_CollectedLog = nullptr;
    // A device such as /dev/full reads without end.
    if (std::filesystem::is_regular_file(m_lastPath))
        result.text = ReadFile(m_lastPath);
    return result;
}

std::string XtmExportTest::DtdErrors(const std::string& path)
{
    const std::string errors = path + ".errors";
    // xmllint's errors go to the side file. A status of zero means the file is valid; any other
    // status, xmllint's missing included, is reported with the text of that file.
    const int status = std::system(("xmllint --noout --dtdvalid " + ShellQuote(XTM_DTD_PATH) + " " +
                                    ShellQuote(path) + " 2> " + ShellQuote(errors))
                                       .c_str());
    const std::string text = ReadFile(errors);
    std::remove(errors.c_str());
    return status == 0 ? std::string() : "xmllint status " + std::to_string(status) + ": " + text;
}

std::string XtmExportTest::XPathString(const std::string& path, const std::string& expression)
{
    const std::string out = path + ".xpath";
    // Wrapping the expression in string() makes xmllint print a plain value. Both of xmllint's
    // outputs go into the side file, so on failure the expectation quotes up to 300 of its
    // characters.
    const int status = std::system(("xmllint --xpath " + ShellQuote("string(" + expression + ")") +
                                    " " + ShellQuote(path) + " > " + ShellQuote(out) + " 2>&1")
                                       .c_str());
    std::string text = ReadFile(out);
    std::remove(out.c_str());
    EXPECT_EQ(status, 0) << expression << ": " << text.substr(0, 300);
    // xmllint ends the value with a line feed of its own.
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

std::string XtmExportTest::ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

size_t XtmExportTest::Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    // Each search restarts one character after the last match, so overlapping matches count: "aa"
    // occurs twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

void XtmExportTest::SetDocumentBody(int64_t doc, const std::string& bytes)
{
    // EscapeSqlText returns a buffer that is released with std::free when escaped goes out of
    // scope.
    const std::unique_ptr<char, decltype(&std::free)> escaped(
        EscapeSqlText(bytes.data(), bytes.size(), false), &std::free);
    ASSERT_NE(escaped, nullptr);
    const std::string stored(escaped.get());
    // The size column gets the raw byte count, not the length of the escaped text.
    Map().Exec("UPDATE documents SET data = " + Map().Quote(stored) +
               ", size = " + std::to_string(bytes.size()) + " WHERE id = " + std::to_string(doc));
}

}  // namespace testsupport
