// The Escape key that dialogs hold while open.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include "dialog_testing.h"
#include "shell/platform/escape_key.h"

namespace {

// The handler is reached only between Register and Unregister. Destroying the object takes the key
// away even while it is registered.
TEST(EscapeKey, GoesToTheHandlerOnlyWhileRegistered)
{
    wxDialog* dialog = new wxDialog(nullptr, wxID_ANY, "escape");
    new wxTextCtrl(dialog, wxID_ANY);
    int calls = 0;
    int lastId = 0;
    {
        EscapeKey escape(dialog, [&](wxKeyEvent& event) {
            ++calls;
            lastId = event.GetId();
        });
        PressKey(dialog, WXK_ESCAPE);
        EXPECT_EQ(calls, 0) << "not registered yet";

        escape.Register();
        EXPECT_TRUE(escape.IsRegistered());
        PressKey(dialog, WXK_ESCAPE);
        EXPECT_EQ(calls, 1);
        // The event the handler receives carries EscapeHotKeyId as its id, not the id of the
        // dialog or its control.
        EXPECT_EQ(lastId, EscapeHotKeyId);

        PressKey(dialog, WXK_ESCAPE, wxMOD_SHIFT);
        PressKey(dialog, WXK_ESCAPE, wxMOD_CONTROL);
        PressKey(dialog, 'a');
        EXPECT_EQ(calls, 1) << "only the plain Escape key";

        escape.Unregister();
        PressKey(dialog, WXK_ESCAPE);
        EXPECT_EQ(calls, 1);
        // Registered again just before the block closes, so the check after it shows the
        // destructor removing the handler.
        escape.Register();
    }
    PressKey(dialog, WXK_ESCAPE);
    EXPECT_EQ(calls, 1) << "gone with the object";
    delete dialog;
}

}  // namespace
