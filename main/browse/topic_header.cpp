#include "browse/topic_header.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "browse/main_frame.h"
#include "shell/globals.h"

WindowBandeau::WindowBandeau(wxWindow* parent)
    : wxScrolledWindow(parent, wxID_ANY, wxPoint(0, 0), wxSize(-1, 80), wxVSCROLL | wxHSCROLL,
                       "panel")
{
}

// The header shows the title alone here; the author, the dates and editing
// the title in place belong to the full header.
void WindowBandeau::FillTopicHeader()
{
    DestroyChildren();
    m_title = nullptr;
    if (!g_MainFrame)
        return;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_title = new wxTextCtrl(this, 112, wxString::FromUTF8(g_MainFrame->m_currentTopic.name),
                             wxDefaultPosition, wxDefaultSize,
                             wxTE_READONLY | wxTE_CENTRE | wxTE_PROCESS_ENTER);
    sizer->AddStretchSpacer(1);
    sizer->Add(m_title, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT, 40));
    sizer->AddStretchSpacer(1);
    SetSizer(sizer);
    Layout();
}

void WindowBandeau::CommitEditedTitle()
{
    if (!m_title || !m_title->IsModified() || !g_MainFrame)
        return;
    const wxString text = m_title->GetValue();
    m_title->DiscardEdits();
    if (text.empty())
        return;
    TopicRecord& topic = g_MainFrame->m_currentTopic;
    topic.name = text.utf8_string();
    topic.title_modified = true;
}
