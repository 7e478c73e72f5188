// Applying the template notes of a topic's classes, against the real store.
#include <wx/listctrl.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextxml.h>

#include "browse/command_ids.h"
#include "documents/note_templates.h"
#include "edit_cycle_fixture.h"

namespace testsupport {
namespace {

// The chooser, answered from inside: it records the rows it lists, presses
// OK with no row selected (which must leave it open), then picks a row.
class ExpectChooser : public wxExpectModalBase<TemplateSelection, ExpectChooser> {
public:
    // Keeps where to record the listed rows and which row to pick; a negative pick makes the
    // chooser cancel after the empty OK.
    ExpectChooser(std::vector<std::string>* rows, long pick) : m_rows(rows), m_pick(pick) {}

protected:
    // Runs while the chooser is modal. It copies every list row as UTF-8 into m_rows, presses OK
    // with nothing selected and checks that Selection() is still -1. With a negative m_pick it
    // returns wxID_CANCEL; otherwise it selects row m_pick, presses OK again and returns the code
    // that click left.
    int OnInvoked(TemplateSelection* dialog) const override
    {
        for (long i = 0; i < dialog->m_list->GetItemCount(); ++i)
            m_rows->push_back(dialog->m_list->GetItemText(i).utf8_string());
        EXPECT_EQ(dialog->GetTitle(), "Template Selection");
        Click(dialog, IdTemplateOk);
        EXPECT_EQ(dialog->Selection(), -1) << "OK without a row keeps the chooser open";
        if (m_pick < 0)
            return wxID_CANCEL;
        dialog->m_list->SetItemState(m_pick, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        // Resets the return code before the second OK, so the value returned below is the one that
        // click set.
        dialog->SetReturnCode(StillOpen);
        Click(dialog, IdTemplateOk);
        EXPECT_EQ(dialog->Selection(), m_pick);
        return dialog->GetReturnCode();
    }

    wxString GetDefaultDescription() const override { return "the template chooser"; }

private:
    std::vector<std::string>* m_rows;
    long m_pick;
};

class NoteTemplatesTest : public EditCycleTest {
protected:
    // A class whose note passes down, and an instance of it to edit.
    int64_t ClassWithTemplate(const std::string& name, const std::string& note)
    {
        const int64_t cls = Map().Topic(name);
        Map().LinkDoc(cls, Map().Document("note", note, "note"), true);
        return cls;
    }

    void Apply(const std::vector<ExpectedMessage>& messages = {})
    {
        // Sends the apply-template menu command to the main window while answering the given
        // messages; the empty default means no message box may appear.
        WithMessages(messages, [&] { Click(m_frame, IdApplyTemplate, wxEVT_MENU); });
    }

    // Builds a one-paragraph rich text buffer, bolds the range 0 to 3, saves it through the XML
    // handler into memory and returns those bytes, so the result is a note that must load as rich
    // text rather than plain text.
    static std::string RichText(const wxString& text)
    {
        wxRichTextBuffer buffer;
        buffer.AddParagraph(text);
        buffer.SetStyle(wxRichTextRange(0, 3), [] {
            wxRichTextAttr bold;
            bold.SetFontWeight(wxFONTWEIGHT_BOLD);
            return bold;
        }());
        wxRichTextXMLHandler handler;
        wxMemoryOutputStream out;
        EXPECT_TRUE(handler.SaveFile(&buffer, out));
        // The string is sized to the stream's length before CopyTo fills it, so it holds exactly
        // the XML bytes with no terminator.
        std::string xml(out.GetLength(), '\0');
        out.CopyTo(xml.data(), xml.size());
        return xml;
    }

    // The question asked before a template overwrites a stored note, answered Yes by default;
    // tests copy it to change the answer.
    const ExpectedMessage m_question{"Applying a template will erase the your current notes.\nContinue ?",
                                     "This topic contains notes", wxICON_QUESTION, wxID_YES};
};

// Names sort by byte value, so upper-case ASCII comes before lower-case and the name starting with
// byte 0xC3 comes last; each text moves with its name, so "B2", paired with "Beta", ends up first.
TEST(SortNoteTemplates, ByteOrderOfTheNamesWithTheirTexts)
{
    NoteTemplates templates{{"b", "Z", "a", "e", "B2"}, {"beta", "Zed", "alpha", "\xc3\xa9t\xc3\xa9", "Beta"}};
    SortNoteTemplates(templates);
    EXPECT_EQ(templates.names,
              (std::vector<std::string>{"Beta", "Zed", "alpha", "beta", "\xc3\xa9t\xc3\xa9"}));
    EXPECT_EQ(templates.texts, (std::vector<std::string>{"B2", "Z", "a", "b", "e"}));
}

TEST_F(NoteTemplatesTest, OneTemplateReplacesAnEmptyNoteWithoutQuestionAndOkStoresIt)
{
    const int64_t cls = ClassWithTemplate("Meeting", "Agenda:\nDecisions:");
    const int64_t topic = Map().Topic("Monday meeting");
    Map().ClassLink(cls, topic);
    ShowTopic(topic);
    PressEdit();
    // Once the shown topic has a class with a template, the apply item is enabled in edit mode.
    ASSERT_TRUE(Frame().m_applyTemplateItem->IsEnabled());
    Apply();
    EXPECT_EQ(Editor().GetValue(), "Agenda:\nDecisions:");
    EXPECT_TRUE(Editor().IsModified());
    PressOk();
    // The data column holds the note in its stored form, so only a part is searched; the
    // textsearch column holds exactly the plain text.
    EXPECT_NE(NoteColumn(topic, "data").find("Agenda:"), std::string::npos);
    EXPECT_EQ(NoteColumn(topic, "textsearch"), "Agenda:\nDecisions:");
}

TEST_F(NoteTemplatesTest, AStoredNoteIsErasedOnlyAfterTheQuestionAndCancelBringsItBack)
{
    const int64_t cls = ClassWithTemplate("Person", "Born:");
    struct Case {
        const char* note;
        int answer;
        const char* after;
    };
    // A note of one space still counts as a stored note: the question comes, No keeps it and Yes
    // replaces it, as it does for real words.
    const Case cases[] = {{" ", wxID_NO, " "}, {" ", wxID_YES, "Born:"}, {"Old words", wxID_YES, "Born:"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.note) + (c.answer == wxID_YES ? " yes" : " no"));
        // Each case gets a new topic, numbered by n, so no case sees the note or edit state of the
        // one before.
        const int64_t topic = Map().Topic("Person " + std::to_string(n++));
        Map().ClassLink(cls, topic);
        SeedNote(topic, c.note);
        ShowTopic(topic);
        PressEdit();
        ExpectedMessage question = m_question;
        question.answer = c.answer;
        Apply({question});
        EXPECT_EQ(Editor().GetValue(), c.after);
        PressCancel();
        // Cancel reloads the stored note even when the template had replaced it in the editor.
        EXPECT_EQ(Editor().GetValue(), c.note) << "the stored note is back";
    }
}

// The classes are created out of name order on purpose, so the chooser's order can only come from
// sorting by name bytes.
TEST_F(NoteTemplatesTest, SeveralTemplatesAreChosenByClassNameInByteOrder)
{
    const int64_t lower = ClassWithTemplate("beta", "from beta");
    const int64_t upper = ClassWithTemplate("Zed", RichText("Zed's rich note"));
    const int64_t first = ClassWithTemplate("Alpha", "from Alpha");
    const int64_t topic = Map().Topic("Many");
    for (int64_t cls : {lower, upper, first})
        Map().ClassLink(cls, topic);
    ShowTopic(topic);
    PressEdit();

    std::vector<std::string> rows;
    {
        ExpectChooser chooser(&rows, -1);
        // wxTEST_DIALOG runs the click while the chooser expectation answers the modal dialog; the
        // braces end each expectation before the next one starts.
        wxTEST_DIALOG(Click(m_frame, IdApplyTemplate, wxEVT_MENU), chooser);
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"Alpha", "Zed", "beta"}));
    EXPECT_EQ(Editor().GetValue(), "") << "cancelled: the note stays";

    rows.clear();
    {
        ExpectChooser chooser(&rows, 1);
        wxTEST_DIALOG(Click(m_frame, IdApplyTemplate, wxEVT_MENU), chooser);
    }
    // Row 1 of the sorted list is "Zed", so the stored selection indexes the sorted order, not the
    // order the classes were linked in.
    EXPECT_EQ(Frame().m_documentWindow->m_selectedTemplate, 1);
    EXPECT_EQ(Editor().GetValue(), "Zed's rich note");
    wxRichTextAttr attributes;
    // Position 1 lies inside the range that RichText bolded, so bold there shows the XML was
    // parsed rather than pasted as text.
    ASSERT_TRUE(Editor().GetStyle(1, attributes));
    EXPECT_EQ(attributes.GetFontWeight(), wxFONTWEIGHT_BOLD) << "loaded as rich text";
    EXPECT_TRUE(Editor().IsModified());
}

TEST_F(NoteTemplatesTest, NoTemplateOrOneThatDoesNotLoadLeavesTheNote)
{
    const int64_t plain = Map().Topic("Plain");
    SeedNote(plain, "Kept");
    ShowTopic(plain);
    PressEdit();
    // A topic with no class template only gets this notice and keeps its note.
    Apply({{"Sorry, but no templates are available for this topic.", "No templates available"}});
    EXPECT_EQ(Editor().GetValue(), "Kept");
    PressCancel();

    // The template is cut off in the middle of a tag, so loading it has to fail.
    const int64_t cls = ClassWithTemplate("Broken", "<?xml version=\"1.0\"?><richtext><para");
    const int64_t topic = Map().Topic("Instance");
    Map().ClassLink(cls, topic);
    SeedNote(topic, "Mine");
    ShowTopic(topic);
    PressEdit();
    Apply({m_question, {"This template could not be loaded: the note was left as it was.",
                        "Apply Template"}});
    EXPECT_EQ(Editor().GetValue(), "Mine");
    // Even after the Yes, a failed load leaves the editor unmodified, so the following Cancel has
    // nothing to discard.
    EXPECT_FALSE(Editor().IsModified());
}

TEST_F(NoteTemplatesTest, TheChooserShowsItsButtonsWhole)
{
    const int64_t topic = Map().Topic("Chooser");
    ShowTopic(topic);
    // The chooser is built directly and shown modeless, so its layout can be measured without a
    // modal loop.
    TemplateSelection chooser(m_frame, {"Alpha", "Zed", "beta"});
    chooser.Show();
    // Yielding lets the shown dialog lay out and size its buttons before they are measured.
    wxYield();
    for (wxButton* button : {chooser.m_ok, chooser.m_cancel})
        EXPECT_GE(button->GetSize().GetHeight(), button->GetBestSize().GetHeight())
            << button->GetLabel();
    EXPECT_TRUE(chooser.GetClientRect().Contains(chooser.m_cancel->GetRect()));
    EXPECT_TRUE(SaveScreenshot(&chooser, "template_selection"));
}

}  // namespace
}  // namespace testsupport
