// Any bytes as an XTM text: read, parse, resolve and bind every id that is
// waited for. Crashes, sanitizer reports and leaks are the findings.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xtm/xtm_reader.h"
#include "xtm/xtm_references.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    XtmImport import;
    import.chosen_scopes = {3};
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!ParseXtmText(import, text))
        return 0;
    ResolveXtmDependencies(import);
    std::vector<std::string> ids;
    for (const auto& entry : import.waiting)
        ids.push_back(entry.first);
    int64_t next = 100;
    for (const std::string& id : ids)
        BindXtmTopicId(import, id, next++);
    return 0;
}
