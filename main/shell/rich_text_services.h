// The rich-text objects the application owns for the whole run (MyApp's
// style sheet and printing object), for the windows that sit below the
// application: every rich-text editor takes the style sheet. Null until the
// application sets them, and in programs without the application object.
// GUI thread.
#pragma once

#include <wx/string.h>

class wxRichTextPrinting;
class wxRichTextStyleSheet;

struct RichTextServices {
    wxRichTextStyleSheet* style_sheet = nullptr;
    wxRichTextPrinting* printing = nullptr;
};

void SetRichTextServices(const RichTextServices& services);
const RichTextServices& AppRichText();

// Heads the printed pages and names the print job and the preview window
// with the title.
void SetPrintingTitleOf(wxRichTextPrinting& printing, const wxString& title);
