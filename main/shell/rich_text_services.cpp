/*
 * Provides the program's rich-text helpers: a single RichTextServices set once and read back,
 * print titles, a layout DC, and XML export. RichTextLayoutDC measures text on a graphics context
 * that shares the window DC's surface, while reporting the window's PPI. RichTextXml writes a
 * buffer as rich-text XML into a byte string. It reproduces the framing of the XML handler around
 * the children itself, unless there is no registered handler or a style sheet must be included.
 */
#include "shell/rich_text_services.h"

#include <wx/dcgraph.h>
#include <wx/graphics.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/richtext/richtextprint.h>
#include <wx/richtext/richtextxml.h>

namespace {

// SetRichTextServices copies into this object, and AppRichText hands out a reference to it.
RichTextServices g_richText;

class FixedPpiDCImpl : public wxGCDCImpl {
public:
    FixedPpiDCImpl(wxDC* owner, wxGraphicsContext* context, wxSize ppi)
        : wxGCDCImpl(owner, context), m_ppi(ppi)
    {
    }
    // This reports the PPI captured from the window DC, not the context's own, so the layout
    // converts sizes as it would on screen.
    wxSize GetPPI() const override { return m_ppi; }

private:
    const wxSize m_ppi;
};

// A context of its own on the window DC's drawing surface, so that text is
// measured with the same fonts and options; null where the DC has none.
wxGraphicsContext* ContextSharing(wxDC& windowDC)
{
    wxGraphicsContext* shared = windowDC.GetGraphicsContext();
    // Without a native context to share, wxGraphicsContext::Create() gives a context with no
    // surface, used only for measuring.
    if (!shared || !shared->GetNativeContext())
        return wxGraphicsContext::Create();
    wxGraphicsContext* context = wxGraphicsContext::CreateFromNative(shared->GetNativeContext());
    // The content scale is copied so that high-density displays measure as the window does.
    context->SetContentScaleFactor(windowDC.GetContentScaleFactor());
    return context;
}

std::string Bytes(const wxMemoryOutputStream& stream)
{
    // The string is sized to the stream length and filled by CopyTo. An empty stream returns an
    // empty string without a copy.
    std::string bytes(stream.GetLength(), '\0');
    if (!bytes.empty())
        stream.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

}  // namespace

void SetRichTextServices(const RichTextServices& services) { g_richText = services; }

const RichTextServices& AppRichText() { return g_richText; }

void SetPrintingTitleOf(wxRichTextPrinting& printing, const wxString& title)
{
    // The title is used both as the centred header on every page and as the print job title.
    printing.SetHeaderText(title, wxRICHTEXT_PAGE_ALL, wxRICHTEXT_PAGE_CENTRE);
    printing.SetTitle(title);
}

RichTextLayoutDC::RichTextLayoutDC(wxDC& windowDC)
    : wxDC(new FixedPpiDCImpl(this, ContextSharing(windowDC), windowDC.GetPPI()))
{
    // The font, user and logical scales and the device origin are copied, so coordinates and text
    // metrics match the window DC.
    SetFont(windowDC.GetFont());
    double x = 1, y = 1;
    windowDC.GetUserScale(&x, &y);
    SetUserScale(x, y);
    windowDC.GetLogicalScale(&x, &y);
    SetLogicalScale(x, y);
    SetDeviceOrigin(windowDC.GetDeviceOrigin().x, windowDC.GetDeviceOrigin().y);
}

std::string RichTextXml(wxRichTextBuffer& buffer)
{
    wxMemoryOutputStream stream;
    const wxRichTextFileHandler* registered = wxRichTextBuffer::FindHandler(wxRICHTEXT_TYPE_XML);
    const int flags = buffer.GetHandlerFlags();
    // A style sheet written into the file is left to the handler.
    if (!registered || (buffer.GetStyleSheet() && (flags & wxRICHTEXT_HANDLER_INCLUDE_STYLESHEET))) {
        buffer.SaveFile(stream, wxRICHTEXT_TYPE_XML);
        return Bytes(stream);
    }
    // A local handler takes the registered handler's encoding and the buffer's flags, so the
    // children export as the registered handler would write them.
    wxRichTextXMLHandler handler("XML", "xml", wxRICHTEXT_TYPE_XML);
    handler.SetEncoding(registered->GetEncoding());
    handler.SetFlags(flags);
    wxRichTextXMLHelper& helper = handler.GetHelper();
    helper.SetupForSaving(handler.GetEncoding());
    helper.SetFlags(flags);

    // What the handler and the paragraph layout box write around the
    // paragraphs, in the same order.
    helper.OutputString(stream, wxString::Format("<?xml version=\"1.0\" encoding=\"%s\"?>\n",
                                                 helper.GetFileEncoding()));
    helper.OutputString(stream, "<richtext version=\"1.0.0.0\" xmlns=\"http://www.wxwidgets.org\">");
    const int level = 1;
    helper.OutputIndentation(stream, level);
    const wxString name = buffer.GetXMLNodeName();
    helper.OutputString(stream, "<" + name);
    // The buffer's own style attributes are written into its opening tag, with partialparagraph
    // added when it is set.
    wxString style = wxRichTextXMLHelper::AddAttributes(&buffer, true);
    if (buffer.GetPartialParagraph())
        style << " partialparagraph=\"true\"";
    helper.OutputString(stream, style + ">");
    if (buffer.GetProperties().GetCount() > 0)
        helper.WriteProperties(stream, buffer.GetProperties(), level);
    // The children are exported one level deeper than the buffer node.
    for (wxRichTextObject* child : buffer.GetChildren())
        child->ExportXML(stream, level + 1, &handler);
    helper.OutputIndentation(stream, level);
    helper.OutputString(stream, "</" + name + ">");
    helper.OutputString(stream, "\n</richtext>");
    helper.OutputString(stream, "\n");
    return Bytes(stream);
}
