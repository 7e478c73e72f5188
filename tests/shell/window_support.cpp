/*
 * Implements the shell window test helpers. UseTwoConnections rewrites the global connection
 * colour and image lists so that the second entry of each list holds values that differ per
 * family, and makes that entry current. The control helpers send the same wxWidgets command or key
 * events that user input would send. RunModal wraps the template from dialog_testing.h, and
 * HandlePendingEvents flushes queued events. StaticTexts collects labels from the whole window
 * tree.
 */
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

// Component values from family * 30 plus component * 7, for example family 6, component 2 gives 20
// + 180 + 14 = 214. Component steps stay below 30, so each family and component gets its own
// value, and every value fits in a colour byte.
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
    // Lists are cleared before the defaults are set, so leftovers from an earlier test cannot
    // shift entries.
    for (auto* list : ConnectionColorLists())
        list->clear();
    for (auto* list : ConnectionBitmapLists())
        list->clear();
    SetDefaultConnectionColours(255);
    SetDefaultConnectionColours(0);
    auto colors = ConnectionColorLists();
    // Colour lists are laid out three per family, at index 3 * family + component, so 7 families
    // fill 21 lists. Only index 1, the second connection, is overwritten.
    for (int family = 0; family < 7; ++family)
        for (int component = 0; component < 3; ++component)
            (*colors[3 * family + component])[1] = SecondComponent(family, component);
    auto bitmaps = ConnectionBitmapLists();
    // Image lists start at family 1, hence the index family - 1.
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


void Check(wxWindow* window, int id, bool checked)
{
    auto* box = dynamic_cast<wxCheckBox*>(window->FindWindow(id));
    ASSERT_NE(box, nullptr) << "no check box " << id;
    box->SetValue(checked);
    // SetValue alone sends no event in wxWidgets, so the click's wxEVT_CHECKBOX is sent by hand
    // after the box holds its new value.
    SendCommand(window, id, wxEVT_CHECKBOX, checked);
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
    int result = RunModal<wxDialog>(dialog, [&action](wxDialog&) { action(); });
    // StillOpen means the action left the dialog open; it is reported as a cancel.
    return result == StillOpen ? wxID_CANCEL : result;
}

void HandlePendingEvents()
{
    // Several rounds let events queued while others are handled, and work done at idle time, run
    // as well.
    for (int i = 0; i < 3; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

std::vector<wxString> StaticTexts(wxWindow* window)
{
    std::vector<wxString> texts;
    // Depth first: a child's own label comes before the labels of its descendants.
    for (wxWindow* child : window->GetChildren()) {
        if (auto* text = dynamic_cast<wxStaticText*>(child))
            texts.push_back(text->GetLabelText());
        for (const wxString& t : StaticTexts(child))
            texts.push_back(t);
    }
    return texts;
}

