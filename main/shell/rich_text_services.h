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

#include <wx/dc.h>

#include <string>

class wxRichTextBuffer;

// A DC for laying out rich text in a window, made from the window's own DC:
// it measures text as that DC does, but answers the pixels per inch read
// once. The window's DC asks the X server for them at each call, and the
// layout asks several times for every paragraph: most of the time a long
// text took to lay out. Lives no longer than the DC it was made from.
class RichTextLayoutDC : public wxDC {
public:
    explicit RichTextLayoutDC(wxDC& windowDC);
};

// The buffer as rich-text XML, the bytes the registered XML handler writes
// (its encoding, the buffer's handler flags). The handler finds each
// paragraph by its index, which takes time that grows with the square of
// the paragraphs; this walks them in order.
std::string RichTextXml(wxRichTextBuffer& buffer);
