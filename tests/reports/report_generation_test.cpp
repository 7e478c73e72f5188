// The generated-report window in the real main window against the real
// plug-in: opened from a topic's documents list, listed while open,
// re-labelled by a language change, previewed, and edited from its menus.
#include <wx/mstream.h>
#include <wx/print.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/richtext/richtextprint.h>
#include <wx/richtext/richtextstyles.h>
#include <wx/richtext/richtextxml.h>

#include "browse/command_ids.h"
#include "dialog_testing.h"
#include "document_actions_fixture.h"
#include "reports/report_generation.h"
#include "reports/report_template.h"
#include "reports/rich_text_editor.h"
#include "rich_text_fixture.h"
#include "shell/rich_text_services.h"

namespace testsupport {
namespace {

// The preview a preview window shows.
struct PreviewOf : wxPreviewFrame {
    using wxPreviewFrame::m_printPreview;
};

// A part as the part editor writes it: one paragraph of text.
wxString Part(const std::string& text)
{
    // Builds the part in a fresh one-paragraph buffer and saves it through the XML handler into
    // memory, so the template holds the markup the handler writes for that text.
    wxRichTextBuffer buffer;
    buffer.AddParagraph(wxString::FromUTF8(text));
    wxRichTextXMLHandler handler;
    wxMemoryOutputStream out;
    handler.SaveFile(&buffer, out);
    // The string is sized from the stream's length first; CopyTo then fills every byte of it.
    std::string document(out.GetLength(), '\0');
    out.CopyTo(document.data(), document.size());
    // Only one trailing newline is dropped, and only when present; an empty save stays empty.
    if (!document.empty() && document.back() == '\n')
        document.pop_back();
    return wxString::FromUTF8(document);
}

// Names the topic and each of its instances.
std::string InstancesTemplate()
{
    // The root section leaves its link type and role unset and names the topic on display; its one
    // child picks the instance links. For Animals with Cat and Dog this renders "Report on
    // Animals", "1. Cat", "2. Dog", as the first test checks.
    ReportSectionNode root;
    root.section.topic_header = Part("Report on [Topic Name]");
    ReportSectionNode instances;
    instances.section.assoc_type_id = NodeIdClassLinkType;
    instances.section.role_id = NodeIdInstanceRole;
    instances.section.topic_header = Part("[Numbering (1, 2, 3)]. [Topic Name]");
    root.children.push_back(instances);
    return WriteReportTemplate(root);
}

// Opens report windows through the real documents list of the main window, and in teardown removes
// every window still in g_ReportWindows so no test sees another's.
class ReportGenerationTest : public DocumentActionsTest {
protected:
    void SetUp() override
    {
        DocumentActionsTest::SetUp();
        // The style sheet and printing objects live in the fixture: the list commands need the
        // sheet's styles, and the preview test reads the header back from m_printing.
        InstallRichTextServices(m_sheet, m_printing);
    }
    void TearDown() override
    {
        // Walks a copy of g_ReportWindows so the loop is not disturbed if a window leaves the list
        // while it is destroyed.
        for (ReportGeneration* window : std::vector<ReportGeneration*>(g_ReportWindows))
            window->Destroy();
        // Lets the deferred destruction of the windows run before the list is emptied and the base
        // fixture tears down the main window.
        HandlePendingEvents();
        g_ReportWindows.clear();
        DocumentActionsTest::TearDown();
        // Cleared last, so no later test finds services pointing at this fixture's sheet and
        // printing objects, which go with the fixture.
        SetRichTextServices({});
    }

    // A template document, stored escaped as the uploads store it, attached
    // to topic.
    void AttachTemplate(int64_t topic, const std::string& title, const std::string& text)
    {
        // The document is created and linked to topic in one step; its escaped text is what the
        // documents list's Open later reads.
        Map().LinkDoc(topic, Map().Document(title, EscapeSqlText(text), "VelmoraReport"));
    }

    // "Open" on the template in the shown topic's documents list.
    ReportGeneration* Open(const std::string& title)
    {
        // Counts the windows first, so that exactly one new window, and not a leftover one, is
        // taken as the result.
        const size_t before = g_ReportWindows.size();
        SelectRows(List(), {title});
        // The empty list means no message box may appear while the command runs.
        WithMessages({}, [&] { ChooseCommand(List(), IdDocumentOpen); });
        HandlePendingEvents();
        // No new window or more than one both fail here; the caller gets null and must check it
        // before use.
        if (g_ReportWindows.size() != before + 1) {
            ADD_FAILURE() << "no window for " << title;
            return nullptr;
        }
        return g_ReportWindows.back();
    }

    // A class with two instances, its template attached, shown.
    int64_t ShowAnimals()
    {
        // Two instances give the numbered lines "1. Cat" and "2. Dog"; the second template, "ab",
        // is too short to hold a section and opens an empty report.
        const int64_t animals = Map().Topic("Animals");
        Map().ClassLink(animals, Map().Topic("Cat"));
        Map().ClassLink(animals, Map().Topic("Dog"));
        AttachTemplate(animals, "zoo.VelmoraReport", InstancesTemplate());
        AttachTemplate(animals, "short.VelmoraReport", "ab");
        Show(animals);
        return animals;
    }

    // The report of the class's instances, opened; null (and a failure)
    // when no window came.
    ReportGeneration* OpenZoo()
    {
        ShowAnimals();
        return Open("zoo.VelmoraReport");
    }

    // Sends a menu command straight to the window's handlers without opening any menu; the event
    // object is set so handlers that look at it see the window.
    static void Menu(wxWindow* window, int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(window);
        window->ProcessWindowEvent(event);
    }

    std::unique_ptr<wxRichTextStyleSheet> m_sheet;
    std::unique_ptr<wxRichTextPrinting> m_printing;
};

TEST_F(ReportGenerationTest, OpenShowsTheReportOfTheTopicOnDisplay)
{
    ReportGeneration* window = OpenZoo();
    ASSERT_NE(window, nullptr);
    // The title is "Report Generation : " followed by the template document's title.
    EXPECT_EQ(window->GetTitle(), "Report Generation : zoo.VelmoraReport");
    EXPECT_EQ(window->GetSize(), wxSize(750, 600));
    EXPECT_EQ(window->GetParent(), nullptr) << "a window of its own";
    EXPECT_TRUE(window->IsShown());
    RichTextControl& control = *window->m_editor->m_control;
    EXPECT_EQ(window->m_editor->m_mode, 0);
    // Root header first, then one numbered line per instance, joined by newlines in GetValue.
    EXPECT_EQ(control.GetValue(), "Report on Animals\n1. Cat\n2. Dog");
    // After loading, the caret stays at the start and nothing is selected.
    EXPECT_EQ(control.GetInsertionPoint(), 0);
    EXPECT_FALSE(control.HasSelection());
    EXPECT_EQ(control.GetFont().GetPointSize(), 12);
    EXPECT_EQ(control.GetFont().GetFamily(), wxFONTFAMILY_ROMAN);
    EXPECT_EQ(window->m_closeButton->GetId(), 5101);
    EXPECT_EQ(window->m_closeButton->GetLabel(), "Close");

    wxMenuBar* bar = window->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    std::vector<wxString> menus;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        menus.push_back(bar->GetMenuLabel(i));
    // Five menus in this order; the language test later checks that the rebuilt bar still has
    // five.
    EXPECT_EQ(menus, (std::vector<wxString>{"&Print", "&Edit", "F&ormat", "&Lists", "&Insert"}));
    // The accelerator is part of the label string, after the tab.
    EXPECT_EQ(bar->FindItem(2)->GetItemLabel(), "Font and Pa&ragraph...\tShift+Ctrl+F");
    EXPECT_EQ(bar->FindItem(12)->GetItemLabel(), "Bullets and &Numbering..");
    EXPECT_EQ(bar->FindItem(wxID_BOLD)->GetItemLabel(), "Bold \tCtrl+B");
    EXPECT_EQ(bar->FindItem(20)->GetHelp(), "Page setup");
    SaveScreenshot(window, "report_generation_window");

    // A template too short to hold a section gives an empty report.
    ReportGeneration* empty = Open("short.VelmoraReport");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->m_editor->m_control->GetValue(), "");
    EXPECT_TRUE(empty->m_loaded);
}

TEST_F(ReportGenerationTest, AFailedReadShowsNoReportButAMessage)
{
    // ShowAnimals reads Animals before the table goes, so the documents list is shown and only the
    // generation's own reads fail.
    ShowAnimals();
    // The instances' reads fail; the topic on display was read before.
    Exec("RENAME TABLE properties TO put_aside");
    const size_t before = g_ReportWindows.size();
    SelectRows(List(), {"zoo.VelmoraReport"});
    // Exactly this error box is expected, with this caption and icon.
    WithMessages({{"A topic of the report could not be read: the report was not generated.",
                   "Report Generation", wxICON_ERROR}},
                 [&] { ChooseCommand(List(), IdDocumentOpen); });
    HandlePendingEvents();
    // The table is restored before any ASSERT can return early, so teardown and later tests run
    // against an intact schema.
    Exec("RENAME TABLE put_aside TO properties");
    // The window still opens after the failure; it shows nothing and m_loaded stays false.
    ASSERT_EQ(g_ReportWindows.size(), before + 1);
    ReportGeneration* window = g_ReportWindows.back();
    EXPECT_EQ(window->m_editor->m_control->GetValue(), "");
    EXPECT_FALSE(window->m_loaded);
}

TEST_F(ReportGenerationTest, OpenWindowsAreListedUntilClosedAndFollowTheLanguage)
{
    ShowAnimals();
    ReportGeneration* first = Open("zoo.VelmoraReport");
    ReportGeneration* second = Open("short.VelmoraReport");
    ASSERT_TRUE(first && second);
    // Windows are listed in the order they were opened.
    EXPECT_EQ(g_ReportWindows, (std::vector<ReportGeneration*>{first, second}));

    // Close() takes the close box's path; after pending events the window has left the list and
    // the other one stays.
    first->Close();  // the close box
    HandlePendingEvents();
    EXPECT_EQ(g_ReportWindows, (std::vector<ReportGeneration*>{second}));

    // A stale title and label show that the language change writes them again rather than leaving
    // them.
    second->SetTitle("stale");
    second->m_closeButton->SetLabel("stale");
    wxMenuBar* oldBar = second->GetMenuBar();
    // The language change is sent to the main frame, which reaches each listed report window.
    Menu(&Frame(), IdLanguageChanged);
    HandlePendingEvents();
    EXPECT_EQ(second->GetTitle(), "Report Generation : short.VelmoraReport");
    EXPECT_EQ(second->m_closeButton->GetLabel(), "Close");
    // Only the pointers are compared: a new bar means the menus were built again, not merely
    // relabelled.
    EXPECT_NE(second->GetMenuBar(), oldBar) << "the menus are built again";
    EXPECT_EQ(second->GetMenuBar()->GetMenuCount(), 5u);

    // The Close button, by the id the first test checked, removes the last window from the list.
    Click(second, 5101);  // "Close"
    HandlePendingEvents();
    EXPECT_TRUE(g_ReportWindows.empty());
}

TEST_F(ReportGenerationTest, PreviewShowsPagesHeadedWithTheTopicAndLeavesTheReport)
{
    ReportGeneration* window = OpenZoo();
    ASSERT_NE(window, nullptr);
    RichTextControl& control = *window->m_editor->m_control;
    const wxString text = control.GetValue();

    // Finds the first preview frame among the top-level windows, or null when none is open.
    auto previewFrame = []() -> wxPreviewFrame* {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* frame = dynamic_cast<wxPreviewFrame*>(top))
                return frame;
        return nullptr;
    };
    // No preview may exist beforehand, so the one found afterwards is the one this command opened.
    ASSERT_EQ(previewFrame(), nullptr);
    Menu(window, wxID_PREVIEW);
    HandlePendingEvents();
    wxPreviewFrame* preview = previewFrame();
    ASSERT_NE(preview, nullptr) << "no preview window";
    // The topic's name heads the odd pages, centred, and is the print title; the report window is
    // the printing's parent.
    EXPECT_EQ(m_printing->GetHeaderText(wxRICHTEXT_PAGE_ODD, wxRICHTEXT_PAGE_CENTRE), "Animals");
    EXPECT_EQ(m_printing->GetTitle(), "Animals");
    EXPECT_EQ(m_printing->GetParentWindow(), window);
    // PreviewOf's using-declaration makes the protected member nameable; the pointer to member it
    // yields belongs to wxPreviewFrame, so it applies to any preview frame without a cast.
    wxPrintPreviewBase* pages = preview->*(&PreviewOf::m_printPreview);
    ASSERT_NE(pages, nullptr);
    // At least one page means the report was laid out.
    EXPECT_GE(pages->GetMaxPage(), 1);
    SaveScreenshot(preview, "report_generation_preview");
    // Closed by force; pending events and an idle pass then let wx delete the frame, since
    // top-level windows are deleted only later.
    preview->Close(true);
    HandlePendingEvents();
    wxTheApp->ProcessIdle();
    EXPECT_EQ(previewFrame(), nullptr);
    // The preview leaves the report's text as it was, and the report window stays open and listed.
    EXPECT_EQ(control.GetValue(), text);
    EXPECT_EQ(g_ReportWindows.size(), 1u);
}

TEST_F(ReportGenerationTest, MenusAndToolbarEditTheReport)
{
    ReportGeneration* window = OpenZoo();
    ASSERT_NE(window, nullptr);
    RichTextControl& control = *window->m_editor->m_control;
    const wxString text = control.GetValue();
    // Reads the attributes at a position, failing the test when GetStyle returns false.
    auto style = [&](long position) {
        wxRichTextAttr attributes;
        EXPECT_TRUE(control.GetStyle(position, attributes));
        return attributes;
    };

    // Select all, copy, cut and paste from the menus.
    Menu(window, wxID_SELECTALL);
    EXPECT_EQ(control.GetStringSelection(), text);
    Menu(window, wxID_COPY);
    // Cutting the first six characters, "Report", leaves just those six on the clipboard, so
    // pasting them at position 0 restores the original text.
    control.SetSelection(0, 6);
    Menu(window, wxID_CUT);
    EXPECT_EQ(control.GetValue(), text.Mid(6));
    control.SetInsertionPoint(0);
    Menu(window, wxID_PASTE);
    EXPECT_EQ(control.GetValue(), text);
    // Undo with the menu, redo with the toolbar.
    Menu(window, wxID_UNDO);
    EXPECT_EQ(control.GetValue(), text.Mid(6));
    // Toolbar tools are driven with wxEVT_TOOL rather than wxEVT_MENU.
    Click(window->m_editor->m_toolBar, wxID_REDO, wxEVT_TOOL);
    EXPECT_EQ(control.GetValue(), text);

    // The toolbar's edit tools.
    control.SetSelection(0, 7);
    Click(window->m_editor->m_toolBar, wxID_COPY, wxEVT_TOOL);
    control.SetSelection(0, 7);
    Click(window->m_editor->m_toolBar, wxID_CUT, wxEVT_TOOL);
    EXPECT_EQ(control.GetValue(), text.Mid(7));
    control.SetInsertionPoint(0);
    Click(window->m_editor->m_toolBar, wxID_PASTE, wxEVT_TOOL);
    EXPECT_EQ(control.GetValue(), text);

    // Formatting and lists from the menus; the lists need the
    // application's styles.
    control.SetSelection(0, 6);
    Menu(window, wxID_BOLD);
    EXPECT_EQ(style(2).GetFontWeight(), wxFONTWEIGHT_BOLD);
    Menu(window, wxID_JUSTIFY_RIGHT);
    EXPECT_EQ(style(2).GetAlignment(), wxTEXT_ALIGNMENT_RIGHT);
    // The whole text is selected for the list commands; position 20 lies in the second paragraph,
    // "1. Cat", since "Report on Animals" ends at 16 and its newline is at 17.
    control.SetSelection(0, control.GetLastPosition());
    Menu(window, 11);
    // The list style name comes from the style sheet installed in SetUp; command 17 then takes it
    // off again.
    EXPECT_EQ(style(20).GetListStyleName(), "Numbered List 1");
    Menu(window, 17);
    EXPECT_EQ(style(20).GetListStyleName(), "");
    // Clears the selection and puts the caret at 2, so the paragraph commands act on the first
    // paragraph only.
    control.SelectNone();
    control.SetInsertionPoint(2);
    Menu(window, wxID_INDENT);
    EXPECT_EQ(style(2).GetLeftIndent(), 100);
    // The spacing is read first, so the check holds whatever the paragraph started with: the
    // command adds 20 to it.
    const int spacing = style(2).GetParagraphSpacingAfter();
    Menu(window, 6);
    EXPECT_EQ(style(2).GetParagraphSpacingAfter(), spacing + 20) << "increase spacing";
    Menu(window, 9);
    EXPECT_EQ(style(2).GetLineSpacing(), 20) << "double line spacing";
    // Demote without a selection does nothing.
    Menu(window, 16);
    EXPECT_EQ(style(2).GetLeftIndent(), 100);
}

// The tools' tips read as words: the menu labels they share lose their
// mnemonic marks.
TEST_F(ReportGenerationTest, ToolTipsShowNoMnemonicMarks)
{
    ReportGeneration* window = OpenZoo();
    ASSERT_NE(window, nullptr);
    // One tip per tool, in toolbar order: fifteen tools.
    EXPECT_EQ(ToolTips(window->m_editor->m_toolBar),
              (std::vector<std::string>{"Cut", "Copy", "Paste", "Undo last action",
                                        "Redo last action", "Bold", "Italic", "Underlined",
                                        "Align Left", "Centre", "Align Right", "Indent",
                                        "Unindent", "Font", "Page Break"}));
}

// Escape closes the window wherever the focus is, as its close box does.
TEST_F(ReportGenerationTest, EscapeClosesTheWindow)
{
    ReportGeneration* window = OpenZoo();
    ASSERT_NE(window, nullptr);
    // The focus must already be in the editor, so that Escape is tested from inside the text.
    ASSERT_EQ(wxWindow::FindFocus(), window->m_editor->m_control);
    // Escape goes to the editor control, not to the frame, and still closes the window.
    PressKey(window->m_editor->m_control, WXK_ESCAPE);
    HandlePendingEvents();
    EXPECT_TRUE(g_ReportWindows.empty());
}

// Escape in an open menu of its menu bar closes that menu only, by GTK's
// own road: a real click opens it, a real key closes it.
TEST_F(ReportGenerationTest, EscapeInAnOpenMenuClosesOnlyTheMenu)
{
    ReportGeneration* window = OpenZoo();
    ASSERT_NE(window, nullptr);
    int menusClosed = 0;
    // Counts menu-close events; Skip lets the window's own handling of the event go on.
    window->Bind(wxEVT_MENU_CLOSE, [&](wxMenuEvent& event) {
        ++menusClosed;
        event.Skip();
    });
    // Real key and mouse input need the window to hold the keyboard first.
    TakeKeyboard(window);
    // Opens the first menu, "&Print", with a real click.
    ASSERT_TRUE(OpenMenuForReal(window, 0));
    PressKeyForReal(WXK_ESCAPE);
    // Waits for the close event that the real Escape brings.
    EXPECT_TRUE(WaitFor([&] { return menusClosed > 0; })) << "the menu closes";
    // This always waits its full timeout, giving a late close of the window time to happen before
    // the check.
    WaitFor([] { return false; }, 300);
    HandlePendingEvents();
    // The window is still the only one listed.
    EXPECT_EQ(g_ReportWindows, std::vector<ReportGeneration*>{window}) << "the window stays";
}

}  // namespace
}  // namespace testsupport
