#include "shell/rich_text_services.h"

#include <wx/richtext/richtextprint.h>

namespace {
RichTextServices g_richText;
}

void SetRichTextServices(const RichTextServices& services) { g_richText = services; }

const RichTextServices& AppRichText() { return g_richText; }

void SetPrintingTitleOf(wxRichTextPrinting& printing, const wxString& title)
{
    printing.SetHeaderText(title, wxRICHTEXT_PAGE_ALL, wxRICHTEXT_PAGE_CENTRE);
    printing.SetTitle(title);
}
