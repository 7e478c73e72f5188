// The rich-text styles of the program: paragraph, character and list
// styles, all of 12 points.
#include <wx/richtext/richtextstyles.h>

#include "app/app.h"

namespace {

// The point size of every style, and of the two fonts whose face names the styles use.
constexpr int StyleFontSize = 12;
const wxColour Red(255, 0, 0);

// The definition is returned as a raw pointer that the caller adds to the style sheet.
wxRichTextParagraphStyleDefinition* ParagraphStyle(const wxString& name, const wxRichTextAttr& attr)
{
    auto* style = new wxRichTextParagraphStyleDefinition(name);
    style->SetStyle(attr);
    return style;
}

wxRichTextCharacterStyleDefinition* CharacterStyle(const wxString& name, const wxRichTextAttr& attr)
{
    auto* style = new wxRichTextCharacterStyleDefinition(name);
    style->SetStyle(attr);
    return style;
}

// Only the face name is taken from the font, so "Normal" gets the family's actual face, not the
// family itself.
wxRichTextAttr FaceAttr(const wxFont& font)
{
    wxRichTextAttr attr;
    attr.SetFontFaceName(font.GetFaceName());
    attr.SetFontSize(StyleFontSize);
    return attr;
}

}  // namespace

void MyApp::BuildStyleSheet()
{
    const wxFont roman(StyleFontSize, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    const wxFont swiss(StyleFontSize, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);

    wxRichTextAttr normal = FaceAttr(roman);
    // SetFlags replaces the flags that the setters had turned on, so exactly the listed attributes
    // apply. Here the style sets a full paragraph baseline.
    normal.SetFlags(wxTEXT_ATTR_FONT | wxTEXT_ATTR_TEXT_COLOUR | wxTEXT_ATTR_BACKGROUND_COLOUR |
                    wxTEXT_ATTR_ALIGNMENT | wxTEXT_ATTR_LEFT_INDENT | wxTEXT_ATTR_RIGHT_INDENT |
                    wxTEXT_ATTR_TABS | wxTEXT_ATTR_PARA_SPACING_AFTER |
                    wxTEXT_ATTR_PARA_SPACING_BEFORE | wxTEXT_ATTR_LINE_SPACING |
                    wxTEXT_ATTR_BULLET_STYLE | wxTEXT_ATTR_BULLET_NUMBER);
    m_styleSheet->AddParagraphStyle(ParagraphStyle("Normal", normal));

    wxRichTextAttr indented = FaceAttr(roman);
    // Indents are in tenths of a millimetre, so 100 is one centimetre.
    indented.SetLeftIndent(100, 0);
    // Only the indents are flagged, so the face and size given by FaceAttr do not apply to this
    // style.
    indented.SetFlags(wxTEXT_ATTR_LEFT_INDENT | wxTEXT_ATTR_RIGHT_INDENT);
    m_styleSheet->AddParagraphStyle(ParagraphStyle("Indented", indented));

    wxRichTextAttr redBoldIndented = FaceAttr(roman);
    redBoldIndented.SetFontWeight(wxFONTWEIGHT_BOLD);
    redBoldIndented.SetTextColour(Red);
    redBoldIndented.SetLeftIndent(100, 0);
    redBoldIndented.SetFlags(wxTEXT_ATTR_FONT | wxTEXT_ATTR_TEXT_COLOUR | wxTEXT_ATTR_LEFT_INDENT |
                             wxTEXT_ATTR_RIGHT_INDENT);
    m_styleSheet->AddParagraphStyle(ParagraphStyle("Red Bold Indented", redBoldIndented));

    wxRichTextAttr firstLine = FaceAttr(swiss);
    // The first line starts at 100 and the others at 100 + (-100) = 0, which makes a hanging first
    // line.
    firstLine.SetLeftIndent(100, -100);
    firstLine.SetFlags(wxTEXT_ATTR_LEFT_INDENT | wxTEXT_ATTR_RIGHT_INDENT);
    m_styleSheet->AddParagraphStyle(ParagraphStyle("First Line Indented", firstLine));

    wxRichTextAttr bold = FaceAttr(roman);
    bold.SetFontWeight(wxFONTWEIGHT_BOLD);
    // Only the weight is flagged, so applying "Bold" leaves the face and size of the text alone.
    bold.SetFlags(wxTEXT_ATTR_FONT_WEIGHT);
    m_styleSheet->AddCharacterStyle(CharacterStyle("Bold", bold));

    wxRichTextAttr italic = FaceAttr(roman);
    italic.SetFontStyle(wxFONTSTYLE_ITALIC);
    italic.SetFlags(wxTEXT_ATTR_FONT_ITALIC);
    m_styleSheet->AddCharacterStyle(CharacterStyle("Italic", italic));

    wxRichTextAttr redBold = FaceAttr(roman);
    redBold.SetFontWeight(wxFONTWEIGHT_BOLD);
    redBold.SetTextColour(Red);
    // Colour, face and weight are flagged; the point size is not.
    redBold.SetFlags(wxTEXT_ATTR_TEXT_COLOUR | wxTEXT_ATTR_FONT_FACE | wxTEXT_ATTR_FONT_WEIGHT);
    m_styleSheet->AddCharacterStyle(CharacterStyle("Red Bold", redBold));

    auto* bullets = new wxRichTextListStyleDefinition("Bullet List 1");
    auto* numbers = new wxRichTextListStyleDefinition("Numbered List 1");
    auto* outline = new wxRichTextListStyleDefinition("Outline List 1");
    // Ten list levels, 0 to 9. Level i is indented 60 × (i + 1), for example level 2 at 180 tenths
    // of a millimetre, with a sub-indent of 60.
    for (int i = 0; i < 10; ++i) {
        // Levels 1 and 3 use squares; every other level uses circles.
        const wxString bullet = (i == 1 || i == 3) ? "standard/square" : "standard/circle";
        bullets->SetAttributes(i, 60 * (i + 1), 60, wxTEXT_ATTR_BULLET_STYLE_STANDARD, bullet);

        int number = wxTEXT_ATTR_BULLET_STYLE_ARABIC | wxTEXT_ATTR_BULLET_STYLE_PERIOD;
        // Level 0 gives "1.", level 1 "a)", level 2 "i)", level 3 "I)", and levels 4 to 9 go back
        // to "1.".
        if (i == 1)
            number = wxTEXT_ATTR_BULLET_STYLE_LETTERS_LOWER | wxTEXT_ATTR_BULLET_STYLE_PARENTHESES;
        else if (i == 2)
            number = wxTEXT_ATTR_BULLET_STYLE_ROMAN_LOWER | wxTEXT_ATTR_BULLET_STYLE_PARENTHESES;
        else if (i == 3)
            number = wxTEXT_ATTR_BULLET_STYLE_ROMAN_UPPER | wxTEXT_ATTR_BULLET_STYLE_PARENTHESES;
        numbers->SetAttributes(i, 60 * (i + 1), 60, number | wxTEXT_ATTR_BULLET_STYLE_ALIGN_RIGHT);

        // The first four outline levels use outline numbering; deeper levels are numbered plainly.
        // The steps are twice as wide, so level 0 sits at 120 and level 9 at 1200.
        const int level = i < 4 ? wxTEXT_ATTR_BULLET_STYLE_OUTLINE | wxTEXT_ATTR_BULLET_STYLE_PERIOD
                                : wxTEXT_ATTR_BULLET_STYLE_ARABIC | wxTEXT_ATTR_BULLET_STYLE_PERIOD;
        outline->SetAttributes(i, 120 * (i + 1), 120, level);
    }
    m_styleSheet->AddListStyle(bullets);
    m_styleSheet->AddListStyle(numbers);
    m_styleSheet->AddListStyle(outline);
}
