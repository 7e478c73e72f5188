// The three link panes of the main window: "Classes" (kind 0), "Instances"
// (kind 1) and "Links" (kind 2), each rebuilt from the link records of the
// main window's m_currentTopic whenever a topic is shown.
#pragma once

#include <wx/scrolwin.h>

#include <vector>

#include "lodestore.h"

class wxSizer;

inline constexpr int LinkPaneClasses = 0;
inline constexpr int LinkPaneInstances = 1;
inline constexpr int LinkPaneLinks = 2;

// Whether the pane of that kind shows a link record: Classes the classes of
// the topic (a class link or a sub-topic link in which the other member
// plays the class role), Instances its instances and subclasses, Links every
// other link.
bool BelongsToLinkPane(int kind, const TopicRecord& link);

class WindowBouton : public wxScrolledWindow {
public:
    WindowBouton(wxWindow* parent, int kind);

    // Rebuilds the pane from the topic on display; does nothing while
    // start-up is still running. The caller passes the pane's own kind.
    void FillLinkPane(char kind);

    // The windows of the last fill, in creation order.
    std::vector<wxWindow*> m_items;
    int m_paneKind;

private:
    void OnSize(wxSizeEvent& event);

    wxSizer* m_panelSizer;
};

class ScrolledWindowPeres : public WindowBouton {
public:
    explicit ScrolledWindowPeres(wxWindow* parent) : WindowBouton(parent, LinkPaneClasses) {}
};

class ScrolledWindowFils : public WindowBouton {
public:
    explicit ScrolledWindowFils(wxWindow* parent) : WindowBouton(parent, LinkPaneInstances) {}
};

class ScrolledWindowFreres : public WindowBouton {
public:
    explicit ScrolledWindowFreres(wxWindow* parent) : WindowBouton(parent, LinkPaneLinks) {}
};
