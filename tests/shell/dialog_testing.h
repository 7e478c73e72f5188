// Driving real dialogs in tests: clicks and keys as the user sends them,
// modal dialogs run with the test's actions inside their loop, and message
// boxes answered in turn, each checked against what it must say.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/colour.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/menuitem.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "wx_testing.h"

class wxToolBar;

// The result RunModal gives when the actions left the dialog open.
inline constexpr int StillOpen = -99;

// Shows the dialog modally and runs the actions inside its modal loop; a
// dialog the actions leave open is then ended with StillOpen. The dialog's
// result.
template <typename Dialog>
int RunModal(Dialog* dialog, const std::function<void(Dialog&)>& actions)
{
    const ShownForReal real([dialog](wxDialog* shown) { return shown == dialog; });
    dialog->CallAfter([dialog, actions] {
        actions(*dialog);
        if (dialog->IsModal())
            dialog->EndModal(StillOpen);
    });
    return dialog->ShowModal();
}

// Runs the dialog of that class that open() shows modally, with the
// actions inside its modal loop; the actions must end it (a dialog left
// open fails the test and is cancelled).
template <typename Dialog>
void WithDialog(const std::function<void()>& open, const std::function<void(Dialog&)>& actions)
{
    bool ran = false;
    wxTheApp->CallAfter([&] {
        Dialog* dialog = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* found = dynamic_cast<Dialog*>(window))
                dialog = found;
        ASSERT_NE(dialog, nullptr);
        ran = true;
        EXPECT_TRUE(dialog->IsModal());
        actions(*dialog);
        if (dialog->IsModal()) {
            ADD_FAILURE() << "the dialog was left open";
            dialog->EndModal(wxID_CANCEL);
        }
    });
    const ShownForReal real(IsA<Dialog>);
    open();
    EXPECT_TRUE(ran);
}

// A click on the control with that id (or its text-enter, its choice...).
void Click(wxWindow* window, int id, wxEventType type = wxEVT_BUTTON);
// The selection event of a choice or list box after selecting the entry.
void Choose(wxWindow* window, int id, int entry);
// A key pressed while the window has the focus.
void PressKey(wxWindow* window, int keyCode, int modifiers = wxMOD_NONE);
// Raises the window's top-level window and gives it the keyboard, as a
// click on it would, and waits until it is shown.
void TakeKeyboard(wxWindow* window);
// A key pressed and released for real, through the display server: it
// reaches what holds the keyboard (an open menu, else the focused control
// of the window that has the keyboard) by the toolkit's own road.
void PressKeyForReal(int keyCode, int modifiers = wxMOD_NONE);
// Moves the display server's keyboard focus to the window's top-level
// window behind the toolkit's back, as a window manager or the pointer may
// while a modal dialog holds the keys; whether the program then names a
// control of that window as focused.
bool GiveDisplayFocus(wxWindow* window);
// Opens that menu of the frame's menu bar by a real click on its title;
// whether it opened.
bool OpenMenuForReal(wxFrame* frame, size_t menu);
// Handles events until done() holds or the milliseconds have passed;
// whether it held.
bool WaitFor(const std::function<bool()>& done, int milliseconds = 5000);
// Handles events for the milliseconds, whatever comes.
void HandleEventsFor(int milliseconds);
// A drag by the user's own mouse, through the display server: the pointer
// to from, clicksFirst clicks there (a click before the press makes the
// press a double click), the press, the pointer along the path with the
// button held, and the release at the path's end; then events a little
// longer, so that an open the drag wrongly caused shows. Each step comes
// intervalMs after the one before has run, so that a stalled program
// delays the rest rather than getting them at once. The release waits
// until the toolkit's drag has begun and the drop target at the path's
// end has answered there, as a user waits to see the drop allowed: a
// release before that answer cancels the drag. A drag that never begins,
// or a drop target that never answers or refuses, fails the test within
// a few seconds, and the button comes up all the same.
void DragForReal(const wxPoint& from, const std::vector<wxPoint>& path, int intervalMs,
                 int clicksFirst = 0);
// The pointer's way from one point straight to another, 10 pixels a move,
// the last one on the end.
std::vector<wxPoint> StraightPath(const wxPoint& from, const wxPoint& to);

// The text the toolkit shows in a static text's label or a menu item, as
// the user reads it: GTK's own text, mnemonics taken out. Empty when the
// widget holds no label. A label given less room than its text needs adds
// " [cut off: <room> for <needed>]", both in pixels.
std::string ShownText(wxWindow* label);
std::string ShownText(wxMenuItem* item);
// The tool tip the toolkit holds for the window, as it shows it; empty when
// it holds none.
std::string ShownToolTip(wxWindow* window);
// The tips the toolkit holds for a tool bar's tools, in its order;
// separators, which have none, are left out.
std::vector<std::string> ToolTips(const wxToolBar* bar);

// Saves what the window shows on screen as a PNG in the build's test output
// folder, for a person to look at. False when it could not be captured.
bool SaveScreenshot(wxWindow* window, const wxString& name);
// The same picture, saved and given back; an empty image when it could not
// be captured. Its size is the window's, its origin the window's.
wxImage Screenshot(wxWindow* window, const wxString& name);
// Where a window below top lies in a picture of top.
wxRect RectInPicture(wxWindow* window, wxWindow* top);
// A colour as "rgb(r, g, b)", which failure messages show as it stands.
std::string ColourText(const wxColour& colour);
// The colour of the picture at that point, as ColourText writes it; "none"
// outside the picture.
std::string ColourAt(const wxImage& picture, wxPoint point);

struct ExpectedMessage {
    wxString text;
    wxString caption;
    long icon = wxICON_ERROR;  // wxICON_NONE for none
    int answer = wxID_OK;
};

// How a user turns down a question for real: the Escape key, or a click
// of the pointer on the box's "Cancel" button.
enum class TurnDown { Escape, CancelButton };

// Runs code, which must ask the question (a message box with that text);
// the real box is answered by a real Escape key, or a real click on its
// Cancel button, as a user answers it. Dialogs for which alsoForReal says
// yes run for real in between. The box's buttons, its wxYES_NO and wxCANCEL
// style bits; 0 when it was not asked. A box the answer never reaches fails
// the test and is answered No.
long TurnDownQuestion(TurnDown how, const wxString& question, const std::function<void()>& code,
                      const std::function<bool(wxDialog*)>& alsoForReal = {});
inline long AnswerWithEscape(const wxString& question, const std::function<void()>& code,
                             const std::function<bool(wxDialog*)>& alsoForReal = {})
{
    return TurnDownQuestion(TurnDown::Escape, question, code, alsoForReal);
}

// Runs code and answers the message boxes it shows, in order; each must
// match its expectation, and every one must be shown.
// Dialogs for which shownForReal says yes run for real in between (the code
// drives them, see WithDialog).
void WithMessages(const std::vector<ExpectedMessage>& messages, const std::function<void()>& code,
                  const std::function<bool(wxDialog*)>& shownForReal = {});
