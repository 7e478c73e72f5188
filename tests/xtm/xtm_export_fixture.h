// XTM export tests: a real repository and login, exports into the test's
// home folder, and the written files checked by xmllint against the XTM 1.0
// DTD and read back through its XPath.
#pragma once

#include <string>
#include <vector>

#include "main_window_fixture.h"

namespace testsupport {

class XtmExportTest : public MainWindowTest {
protected:
    struct Export {
        bool written = false;
        long associations = 0, topics = 0, documents = 0, properties = 0;
        std::vector<std::string> log;
        std::string text;  // the file's bytes
    };

    // Exports into a file of the home folder (or path) and reads it back.
    Export RunExport(int64_t scope, bool wholeMap, const std::string& path = {});
    std::string PathInHome(const std::string& name) const { return Home() + "/" + name; }

    // What xmllint says against the DTD; empty when the file is valid.
    static std::string DtdErrors(const std::string& path);
    // The string value of an XPath expression over the file, as xmllint
    // reads it (line ends normalised, references resolved). Elements are
    // named by local-name(): E("topic") is *[local-name()='topic'].
    static std::string XPathString(const std::string& path, const std::string& expression);
    static std::string E(const std::string& name) { return "*[local-name()='" + name + "']"; }
    static std::string ReadFile(const std::string& path);
    static size_t Occurrences(const std::string& text, const std::string& part);
    // Stores bytes as a document's body, escaped as the program stores it.
    void SetDocumentBody(int64_t doc, const std::string& bytes);

    std::string m_lastPath;
};

}  // namespace testsupport
