#include "dialog_testing.h"

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/listbox.h>

namespace {

class ExpectMessage : public wxExpectModalBase<wxMessageDialog> {
public:
    explicit ExpectMessage(const ExpectedMessage& expected)
        : m_expected(expected)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        EXPECT_EQ(dialog->GetMessage(), m_expected.text);
        EXPECT_EQ(dialog->GetCaption(), m_expected.caption)
            << "for " << m_expected.text.utf8_string();
        const long icons = wxICON_ERROR | wxICON_WARNING | wxICON_INFORMATION | wxICON_QUESTION;
        const long expectedIcon = m_expected.icon == wxICON_NONE ? 0 : m_expected.icon;
        EXPECT_EQ(dialog->GetMessageDialogStyle() & icons, expectedIcon)
            << "icon of " << m_expected.text.utf8_string();
        return m_expected.answer;
    }

private:
    ExpectedMessage m_expected;
};

}  // namespace

void Click(wxWindow* window, int id, wxEventType type)
{
    wxCommandEvent event(type, id);
    wxWindow* control = window->FindWindow(id);
    event.SetEventObject(control ? control : window);
    (control ? control : window)->ProcessWindowEvent(event);
}

void Choose(wxWindow* window, int id, int entry)
{
    wxWindow* control = window->FindWindow(id);
    ASSERT_NE(control, nullptr) << "no control " << id;
    wxEventType type = wxEVT_CHOICE;
    if (auto* choice = dynamic_cast<wxChoice*>(control)) {
        choice->SetSelection(entry);
    } else if (auto* list = dynamic_cast<wxListBox*>(control)) {
        list->SetSelection(entry);
        type = wxEVT_LISTBOX;
    }
    wxCommandEvent event(type, id);
    event.SetInt(entry);
    event.SetEventObject(control);
    control->ProcessWindowEvent(event);
}

void PressKey(wxWindow* window, int keyCode, int modifiers)
{
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = keyCode;
    event.SetControlDown(modifiers & wxMOD_CONTROL);
    event.SetShiftDown(modifiers & wxMOD_SHIFT);
    event.SetEventObject(window);
    window->ProcessWindowEvent(event);
}

void WithMessages(const std::vector<ExpectedMessage>& messages, const std::function<void()>& code)
{
    GtestModalHook hook(__FILE__, __LINE__, "WithMessages");
    std::vector<std::unique_ptr<ExpectMessage>> expectations;
    for (const ExpectedMessage& message : messages) {
        expectations.push_back(std::make_unique<ExpectMessage>(message));
        hook.AddExpectation(*expectations.back());
    }
    code();
    hook.CheckUnmetExpectations();
}

bool SaveScreenshot(wxWindow* window, const wxString& name)
{
    // In the corner of the virtual screen, where nothing else lies over it.
    window->Move(0, 0);
    window->Show();
    window->Raise();
    for (int i = 0; i < 30; ++i) {
        window->Refresh();
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
    const wxRect area = window->GetScreenRect();
    wxBitmap shot(area.GetSize(), 24);
    {
        wxScreenDC screen;
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
    }
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxFileName::Mkdir(VELMORA_TEST_OUTPUT_DIR, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    return shot.SaveFile(wxString(VELMORA_TEST_OUTPUT_DIR) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
}
