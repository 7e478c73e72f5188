// The rich-text helpers: the XML writer gives the registered handler's
// bytes, and a control that lays out with RichTextLayoutDC places every
// line where the toolkit's own layout does.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/richtext/richtextstyles.h>
#include <wx/richtext/richtextxml.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/rich_text_services.h"

namespace {

// Adds the XML handler only when none of that type is registered, so running the test again does
// not add a second one.
void RegisterXmlHandler()
{
    if (!wxRichTextBuffer::FindHandler(wxRICHTEXT_TYPE_XML))
        wxRichTextBuffer::AddHandler(new wxRichTextXMLHandler("XML", "xml", wxRICHTEXT_TYPE_XML));
}

// The reference text: what the toolkit's own handler writes for the buffer, taken from a memory
// stream.
std::string HandlerXml(wxRichTextBuffer& buffer)
{
    wxMemoryOutputStream out;
    EXPECT_TRUE(buffer.SaveFile(out, wxRICHTEXT_TYPE_XML));
    // Sized from the stream's length and filled by CopyTo; the string keeps that length, so no
    // terminator is read.
    std::string xml(out.GetLength(), '\0');
    out.CopyTo(xml.data(), xml.size());
    return xml;
}

// Writes styled text as an editor does.
void StyledText(wxRichTextBuffer& buffer)
{
    // Holds characters XML must escape, accented letters and a four-byte UTF-8 sequence, so the
    // escaping and the encoding of both writers are compared.
    buffer.AddParagraph("Plain <tag> & \"quotes\" 'apostrophes', été, \xF0\x9F\x93\x9D");
    wxRichTextAttr bold;
    bold.SetFontWeight(wxFONTWEIGHT_BOLD);
    buffer.AddParagraph("a bold paragraph", &bold);
    wxRichTextAttr indented;
    // Left indent 100 with a sub-indent of 50, in the toolkit's tenths of a millimetre.
    indented.SetLeftIndent(100, 50);
    indented.SetAlignment(wxTEXT_ALIGNMENT_CENTRE);
    indented.SetParagraphSpacingAfter(40);
    buffer.AddParagraph("an indented, centred paragraph", &indented);
    wxRichTextAttr bullet;
    bullet.SetBulletStyle(wxTEXT_ATTR_BULLET_STYLE_ARABIC | wxTEXT_ATTR_BULLET_STYLE_PERIOD);
    bullet.SetBulletNumber(3);
    bullet.SetLeftIndent(60, 60);
    buffer.AddParagraph("a numbered item", &bullet);
    wxRichTextAttr link;
    // The URL holds a '&' that must be escaped where it is written.
    link.SetURL("https://example.org/?a=1&b=2");
    link.SetTextColour(*wxBLUE);
    link.SetFontUnderlined(true);
    buffer.AddParagraph("a link", &link);
    // An empty paragraph among others; AddParagraphs then splits its text at the newline into two
    // paragraphs.
    buffer.AddParagraph("");
    buffer.AddParagraphs("two\nmore lines");
}

TEST(RichTextXml, WritesTheBytesTheHandlerWrites)
{
    RegisterXmlHandler();
    struct Case {
        const char* what;
        std::function<void(wxRichTextBuffer&)> fill;
    };
    // Each case fills a fresh buffer, from none at all to a style sheet written into the file.
    const Case cases[] = {
        {"an empty note", [](wxRichTextBuffer& b) { b.AddParagraph(""); }},
        {"no paragraph at all", [](wxRichTextBuffer&) {}},
        {"styled text", StyledText},
        {"a thousand plain lines",
         [](wxRichTextBuffer& b) {
             wxString text;
             // A thousand lines joined by newlines, none before the first, so AddParagraphs makes
             // a thousand paragraphs.
             for (int i = 0; i < 1000; ++i)
                 text << (i ? "\n" : "") << "line " << i;
             b.AddParagraphs(text);
         }},
        {"the buffer's own style and properties",
         [](wxRichTextBuffer& b) {
             wxRichTextAttr base;
             base.SetFontFaceName("Serif");
             base.SetFontSize(12);
             base.SetTextColour(*wxBLACK);
             b.SetAttributes(base);
             b.GetProperties().SetProperty("origin", "test");
             b.AddParagraph("text");
             // Child 0 is the paragraph just added, so both the buffer and a paragraph carry
             // properties.
             b.GetChild(0)->GetProperties().SetProperty("mark", 7L);
         }},
        {"a partial paragraph",
         [](wxRichTextBuffer& b) {
             b.AddParagraph("part");
             b.SetPartialParagraph(true);
         }},
        {"a style sheet written into the file",
         [](wxRichTextBuffer& b) {
             // Made here and deleted at the end of the loop body, after both writers have run.
             auto* sheet = new wxRichTextStyleSheet;
             auto* style = new wxRichTextParagraphStyleDefinition("Normal");
             wxRichTextAttr attr;
             attr.SetFontSize(12);
             style->SetStyle(attr);
             sheet->AddParagraphStyle(style);
             b.SetStyleSheet(sheet);
             // Asks for the sheet to be written into the XML, so both writers must include it.
             b.SetHandlerFlags(wxRICHTEXT_HANDLER_INCLUDE_STYLESHEET);
             StyledText(b);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wxRichTextBuffer buffer;
        // Starts each case from a buffer with no children, whatever the constructor put in it.
        buffer.DeleteChildren();
        c.fill(buffer);
        // Recomputes the ranges after the direct adds, before either writer reads them.
        buffer.UpdateRanges();
        EXPECT_EQ(RichTextXml(buffer), HandlerXml(buffer));
        // The sheet of this case is freed and the buffer's pointer to it cleared.
        delete buffer.GetStyleSheet();
        buffer.SetStyleSheet(nullptr);
    }
}

// Lays out with RichTextLayoutDC where the toolkit lays out with the
// window's own DC.
class LayoutDCControl : public wxRichTextCtrl {
public:
    // The count shows that the override was reached at all.
    explicit LayoutDCControl(wxWindow* parent) : wxRichTextCtrl(parent, wxID_ANY) {}
    int layouts = 0;

protected:
    void DoLayoutBuffer(wxRichTextBuffer& buffer, wxDC& dc, wxRichTextDrawingContext& context,
                        const wxRect& rect, const wxRect& parentRect, int flags) override
    {
        ++layouts;
        // Wraps the toolkit's DC and lays out through the wrapper, so any difference shows in the
        // line positions compared below.
        RichTextLayoutDC layoutDC(dc);
        wxRichTextCtrl::DoLayoutBuffer(buffer, layoutDC, context, rect, parentRect, flags);
    }
};

// Every line of every paragraph: "x,y wxh [start,end]".
std::vector<std::string> Lines(wxRichTextCtrl& control)
{
    // Only paragraphs carry lines; other children fail the dynamic cast and are skipped.
    std::vector<std::string> lines;
    for (wxRichTextObject* child : control.GetBuffer().GetChildren()) {
        auto* paragraph = wxDynamicCast(child, wxRichTextParagraph);
        if (!paragraph)
            continue;
        for (const wxRichTextLine* line : paragraph->GetLines()) {
            const wxPoint at = line->GetAbsolutePosition();
            const wxSize size = line->GetSize();
            const wxRichTextRange range = line->GetAbsoluteRange();
            // Absolute position, size and absolute range of each line, in one text per line.
            lines.push_back(std::to_string(at.x) + "," + std::to_string(at.y) + " " +
                            std::to_string(size.x) + "x" + std::to_string(size.y) + " [" +
                            std::to_string(range.GetStart()) + "," +
                            std::to_string(range.GetEnd()) + "]");
        }
    }
    return lines;
}

TEST(RichTextLayoutDC, LaysOutEveryLineWhereTheWindowsOwnDCDoes)
{
    // Both controls share a horizontal sizer with proportion 1, so each gets half of the 900
    // pixels.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "layout", wxDefaultPosition, wxSize(900, 500));
    auto* ours = new LayoutDCControl(frame);
    auto* bare = new wxRichTextCtrl(frame, wxID_ANY);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(ours, 1, wxEXPAND);
    sizer->Add(bare, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    frame->Layout();
    // A few yields let the frame be shown and sized before the content is laid out.
    for (int i = 0; i < 5; ++i)
        wxTheApp->Yield(true);

    // Both controls get the same font and the same content, so only the DC used for layout
    // differs.
    for (wxRichTextCtrl* control : {static_cast<wxRichTextCtrl*>(ours), bare}) {
        control->SetFont(wxFont(12, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
        // Frozen while the buffer is rebuilt; after Thaw, LayoutContent lays it out.
        control->Freeze();
        wxRichTextBuffer& buffer = control->GetBuffer();
        buffer.DeleteChildren();
        StyledText(buffer);
        wxString longLines;
        for (int i = 0; i < 50; ++i)
            longLines << "\nA paragraph long enough to wrap at least once in half of the frame, "
                         "number " << i << ", with some words after it to be sure.";
        buffer.AddParagraphs(longLines);
        // Indents in tenths of a millimetre need the pixels per inch.
        wxRichTextAttr wide;
        // A left indent of 250 with a sub-indent of -80 and a right indent of 120, all converted
        // to pixels through the DC.
        wide.SetLeftIndent(250, -80);
        wide.SetRightIndent(120);
        buffer.AddParagraph("Indented by pixels per inch, and long enough to wrap in half of "
                            "the frame like the others above it.", &wide);
        buffer.UpdateRanges();
        // Every object is marked for layout, so no line keeps an earlier layout.
        buffer.Invalidate(wxRICHTEXT_ALL);
        control->Thaw();
        control->LayoutContent();
    }
    // The client sizes must match, or the lines would wrap differently for reasons other than the
    // DC.
    ASSERT_EQ(ours->GetClientSize(), bare->GetClientSize());
    EXPECT_GT(ours->layouts, 0);
    const std::vector<std::string> oursLines = Lines(*ours);
    // More lines than paragraphs shows that some wrapped, so wrapping is compared too.
    EXPECT_GT(oursLines.size(), ours->GetBuffer().GetChildCount()) << "some paragraphs wrap";
    EXPECT_EQ(oursLines, Lines(*bare));
    frame->Destroy();
}

}  // namespace
