#include "shell/platform/escape_key.h"

#include <wx/menu.h>
#include <wx/window.h>

EscapeKey::EscapeKey(wxWindow* window, Handler handler)
    : m_window(window)
    , m_handler(std::move(handler))
{
    m_window->Bind(wxEVT_CHAR_HOOK, &EscapeKey::OnCharHook, this);
}

EscapeKey::~EscapeKey() { m_window->Unbind(wxEVT_CHAR_HOOK, &EscapeKey::OnCharHook, this); }

void EscapeKey::Register() { m_registered = true; }

void EscapeKey::Unregister() { m_registered = false; }

void EscapeKey::PassOn(wxKeyEvent& event)
{
    Unregister();
    event.Skip();
}

void EscapeKey::OnCharHook(wxKeyEvent& event)
{
    // An open menu of the menu bar gets its keys through the bar: Escape
    // there closes that menu only.
    if (!m_registered || event.GetKeyCode() != WXK_ESCAPE || event.HasAnyModifiers() ||
        dynamic_cast<wxMenuBar*>(event.GetEventObject())) {
        event.Skip();
        return;
    }
    wxKeyEvent hotKey(event);
    hotKey.SetId(EscapeHotKeyId);
    m_handler(hotKey);
    if (hotKey.GetSkipped())
        event.Skip();
}
