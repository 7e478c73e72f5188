// The rich-text objects the application object owns (its list styles and
// its printing), made for a test and installed as the program's.
#pragma once

#include <wx/richtext/richtextprint.h>
#include <wx/richtext/richtextstyles.h>

#include <memory>

#include "shell/rich_text_services.h"

namespace testsupport {

// "Bullet List 1" and "Numbered List 1" in sheet, a printing object in
// printing, both installed; the caller installs none ({}) when done.
inline void InstallRichTextServices(std::unique_ptr<wxRichTextStyleSheet>& sheet,
                                    std::unique_ptr<wxRichTextPrinting>& printing)
{
    sheet = std::make_unique<wxRichTextStyleSheet>();
    auto* bullets = new wxRichTextListStyleDefinition("Bullet List 1");
    auto* numbers = new wxRichTextListStyleDefinition("Numbered List 1");
    for (int i = 0; i < 10; ++i) {
        bullets->SetAttributes(i, 60 * (i + 1), 60, wxTEXT_ATTR_BULLET_STYLE_STANDARD,
                               "standard/circle");
        numbers->SetAttributes(i, 60 * (i + 1), 60,
                               wxTEXT_ATTR_BULLET_STYLE_ARABIC | wxTEXT_ATTR_BULLET_STYLE_PERIOD);
    }
    sheet->AddListStyle(bullets);
    sheet->AddListStyle(numbers);
    printing = std::make_unique<wxRichTextPrinting>("Velmora Topic");
    SetRichTextServices({sheet.get(), printing.get()});
}

}  // namespace testsupport
