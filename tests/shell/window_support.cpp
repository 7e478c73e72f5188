#include "window_support.h"

#include <dlfcn.h>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <filesystem>

#include "shell/configuration.h"
#include "shell/globals.h"

namespace {

int SecondComponent(int family, int component) { return 20 + family * 30 + component * 7; }

void SendCommand(wxWindow* window, int id, wxEventType type, int value)
{
    wxWindow* control = window->FindWindow(id);
    ASSERT_NE(control, nullptr) << "no control " << id;
    wxCommandEvent event(type, id);
    event.SetEventObject(control);
    event.SetInt(value);
    control->ProcessWindowEvent(event);
}

}  // namespace

void UseTwoConnections()
{
    for (auto* list : ConnectionColorLists())
        list->clear();
    for (auto* list : ConnectionBitmapLists())
        list->clear();
    SetDefaultConnectionColours(255);
    SetDefaultConnectionColours(0);
    auto colors = ConnectionColorLists();
    for (int family = 0; family < 7; ++family)
        for (int component = 0; component < 3; ++component)
            (*colors[3 * family + component])[1] = SecondComponent(family, component);
    auto bitmaps = ConnectionBitmapLists();
    for (int family = 1; family <= 6; ++family)
        (*bitmaps[family - 1])[1] = SecondConnectionImage(family);
    g_ConnectionCustomColors = {false, true};
    g_ConnectionColorBitmap = {false, false};
    g_ConnectionIndex = 1;
}

wxColour SecondConnectionColour(int family)
{
    return wxColour(SecondComponent(family, 0), SecondComponent(family, 1),
                    SecondComponent(family, 2));
}

wxString SecondConnectionImage(int family)
{
    // One family without an image, one never set, the others files.
    if (family == 1)
        return "None";
    if (family == 2)
        return "";
    return wxString::Format("/srv/images/family%d.png", family);
}

void Click(wxWindow* window, int id) { SendCommand(window, id, wxEVT_BUTTON, 0); }

void Check(wxWindow* window, int id, bool checked)
{
    auto* box = dynamic_cast<wxCheckBox*>(window->FindWindow(id));
    ASSERT_NE(box, nullptr) << "no check box " << id;
    box->SetValue(checked);
    SendCommand(window, id, wxEVT_CHECKBOX, checked);
}

void Choose(wxWindow* window, int id, int selection)
{
    wxWindow* control = window->FindWindow(id);
    if (auto* choice = dynamic_cast<wxChoice*>(control)) {
        choice->SetSelection(selection);
        SendCommand(window, id, wxEVT_CHOICE, selection);
    } else if (auto* radio = dynamic_cast<wxRadioBox*>(control)) {
        radio->SetSelection(selection);
        SendCommand(window, id, wxEVT_RADIOBOX, selection);
    } else {
        ADD_FAILURE() << "no choice or radio box " << id;
    }
}

void PressEscape(wxWindow* window)
{
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = WXK_ESCAPE;
    event.SetEventObject(window);
    window->ProcessWindowEvent(event);
}

int RunModal(wxDialog* dialog, const std::function<void()>& action)
{
    dialog->CallAfter([dialog, action] {
        action();
        if (dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
    });
    return dialog->ShowModal();
}

void HandlePendingEvents()
{
    for (int i = 0; i < 3; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

std::vector<wxString> StaticTexts(wxWindow* window)
{
    std::vector<wxString> texts;
    for (wxWindow* child : window->GetChildren()) {
        if (auto* text = dynamic_cast<wxStaticText*>(child))
            texts.push_back(text->GetLabelText());
        for (const wxString& t : StaticTexts(child))
            texts.push_back(t);
    }
    return texts;
}

void SaveScreenshot(wxWindow* window, const std::string& name)
{
    window->Layout();
    // Let GTK allocate the sizes that changed.
    for (int i = 0; i < 20; ++i) {
        wxYield();
        wxMilliSleep(5);
    }
    // The window draws itself into an image through GTK (reached by name,
    // as the toolkit has loaded it): the screen itself may lag behind.
    using CreateSurface = void*(int format, int width, int height);
    using CreateContext = void*(void* surface);
    using Draw = void(void* widget, void* context);
    using WritePng = int(void* surface, const char* file);
    using Release = void(void* object);
    auto* createSurface =
        reinterpret_cast<CreateSurface*>(dlsym(RTLD_DEFAULT, "cairo_image_surface_create"));
    auto* createContext = reinterpret_cast<CreateContext*>(dlsym(RTLD_DEFAULT, "cairo_create"));
    auto* draw = reinterpret_cast<Draw*>(dlsym(RTLD_DEFAULT, "gtk_widget_draw"));
    auto* writePng =
        reinterpret_cast<WritePng*>(dlsym(RTLD_DEFAULT, "cairo_surface_write_to_png"));
    auto* destroyContext = reinterpret_cast<Release*>(dlsym(RTLD_DEFAULT, "cairo_destroy"));
    auto* destroySurface = reinterpret_cast<Release*>(dlsym(RTLD_DEFAULT, "cairo_surface_destroy"));
    ASSERT_TRUE(createSurface && createContext && draw && writePng && destroyContext &&
                destroySurface);
    const wxSize size = window->GetSize();
    constexpr int ArgbFormat = 0;
    void* surface = createSurface(ArgbFormat, size.x, size.y);
    void* context = createContext(surface);
    draw(window->GetHandle(), context);
    std::filesystem::create_directories(TEST_OUTPUT_DIR);
    const std::string file = std::string(TEST_OUTPUT_DIR) + "/" + name + ".png";
    EXPECT_EQ(writePng(surface, file.c_str()), 0) << file;
    destroyContext(context);
    destroySurface(surface);
}
