// The tool tips of a tool bar's tools: the helps the toolkit shows as they
// stand, marks and all.
#pragma once

#include <wx/toolbar.h>

#include <string>
#include <vector>

namespace testsupport {

// In the tool bar's order; separators, which have none, are left out.
inline std::vector<std::string> ToolTips(const wxToolBar* bar)
{
    std::vector<std::string> tips;
    for (size_t i = 0; i < bar->GetToolsCount(); ++i) {
        const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
        if (!tool->IsSeparator())
            tips.push_back(tool->GetShortHelp().utf8_string());
    }
    return tips;
}

}  // namespace testsupport
