// The Escape key that a dialog holds while it is open. Desktops on Linux
// have no system hot keys, so the dialog's own key hook stands in: while
// registered, Escape pressed anywhere in the window (no modifier), but in
// an open menu of its menu bar, goes to the handler for EscapeHotKeyId, and
// on its usual way (the dialog's Cancel) only when the handler skips it;
// while not registered, the key takes its usual way. GUI thread.
#pragma once

#include <wx/event.h>

#include <functional>

class wxWindow;

inline constexpr int EscapeHotKeyId = 27;

class EscapeKey {
public:
    // The handler receives the key event, its id set to EscapeHotKeyId; a
    // handler that skips it lets the same press go on.
    using Handler = std::function<void(wxKeyEvent&)>;

    // Binds the window's key hook; nothing is registered yet. The window
    // must outlive this object (make it a member of the window).
    EscapeKey(wxWindow* window, Handler handler);
    ~EscapeKey();
    EscapeKey(const EscapeKey&) = delete;
    EscapeKey& operator=(const EscapeKey&) = delete;

    void Register();
    void Unregister();
    // For a handler that only gives the key back: the press that did so
    // then cancels the dialog as an unheld Escape does, so that one press
    // is enough.
    void PassOn(wxKeyEvent& event);
    bool IsRegistered() const { return m_registered; }

private:
    void OnCharHook(wxKeyEvent& event);

    wxWindow* m_window;
    Handler m_handler;
    bool m_registered = false;
};
