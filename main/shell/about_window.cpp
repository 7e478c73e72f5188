/*
 * Builds and shows the modeless About dialog. ReadAboutFacts queries the store once for the
 * repository counts and the user and group names. The constructor lays these out on a BitmapPanel:
 * the release line, a contact line, a box with the namespace and the user, and two boxes of counts
 * worded in singular or plural. The escape key and the window's close both end in OnClose, which
 * releases the hotkey and destroys the dialog.
 */
#include "shell/about_window.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "shell/bitmap_panel.h"
#include "shell/counted_words.h"
#include "shell/globals.h"
#include "shell/plugin_binding.h"

namespace {

// Each enumerator is an index into AboutFacts::counts, in the order GetStatistics fills them; the
// tenth count has no enumerator and is not shown.
enum Count { Users, Memberships, Admins, Topics, Documents, Associations, Scopes, Roles, AssocTypes };

// The months come from the program's catalog rather than from the system's
// locale, which the machine may not have for the language chosen.
const char* const MonthNames[] = {
    wxTRANSLATE("January"), wxTRANSLATE("February"), wxTRANSLATE("March"),
    wxTRANSLATE("April"),   wxTRANSLATE("May"),      wxTRANSLATE("June"),
    wxTRANSLATE("July"),    wxTRANSLATE("August"),   wxTRANSLATE("September"),
    wxTRANSLATE("October"), wxTRANSLATE("November"), wxTRANSLATE("December"),
};
constexpr int ReleaseMonth = 2;
constexpr int ReleaseYear = 2012;

}  // namespace

AboutFacts ReadAboutFacts()
{
    AboutFacts facts;
    auto& c = facts.counts;
    // Ten out-parameters, one per element of counts; a count the store leaves untouched stays 0.
    store::GetStatistics(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7], &c[8], &c[9]);
    store::GetTheUserName(g_CurrentUserId, &facts.userName);
    store::GetGroupName(g_MainGroupId, &facts.groupName);
    return facts;
}

AboutWindow::AboutWindow(wxWindow* parent, wxString title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
    , m_escapeKey(this, [this](wxKeyEvent& event) { OnEscapeHotKey(event); })
{
    // The facts are read once, so an open box does not follow later changes to the store.
    const AboutFacts facts = ReadAboutFacts();
    const auto& count = facts.counts;

    // g_ConnectionIndex selects this connection's background bitmap and colour from the
    // per-connection tables.
    const size_t connection = static_cast<size_t>(g_ConnectionIndex);
    m_background = new BitmapPanel(this, wxID_ANY, &g_DefaultBitmaps[connection],
                                   &g_DefaultColorRed[connection],
                                   &g_DefaultColorGreen[connection],
                                   &g_DefaultColorBlue[connection]);
    // Every label is a child of m_background rather than the dialog, so it is drawn on the bitmap
    // panel.
    auto text = [this](const wxString& label) { return new wxStaticText(m_background, wxID_ANY, label); };
    auto centredRow = [&](const wxString& label) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(text(label), wxSizerFlags(0).Border(wxALL, 3));
        return row;
    };

    auto* panel = new wxBoxSizer(wxVERTICAL);
    const wxString released =
        wxString::Format("%s %d", wxGetTranslation(MonthNames[ReleaseMonth - 1]), ReleaseYear);
    panel->Add(centredRow("Velmora " + _("Release") + " 1.0 ( " + released + " )"),
               wxSizerFlags(0).Center());
    panel->Add(centredRow(_("Questions and reports: see the README that comes with the program.")),
               wxSizerFlags(0).Center());

    auto* repository = new wxStaticBoxSizer(wxVERTICAL, m_background, wxEmptyString);
    repository->Add(text(_("Database namespace : ") + g_DatabaseName),
                    wxSizerFlags(0).Expand().Border(wxALL, 3));
    repository->Add(text(_("Current User : ") + wxString::FromUTF8(facts.userName) +
                         _(" / Current Group : ") + wxString::FromUTF8(facts.groupName)),
                    wxSizerFlags(0).Expand().Border(wxALL, 3));
    panel->Add(repository, wxSizerFlags(0).Expand().Border(wxALL, 3));

    auto* countsRow = new wxBoxSizer(wxHORIZONTAL);
    auto* users = new wxStaticBoxSizer(wxVERTICAL, m_background, wxEmptyString);
    // Each count picks its words from the catalog by its number.
    const auto n = [&](Count which) { return PluralNumber(static_cast<uint64_t>(count[which])); };
    // The count is passed as long long to match the %lld in each format; a Topics count of 1 takes
    // the singular form and gives "1 topic".
    const auto counted = [&](Count which, const wxString& format) {
        return wxString::Format(format, static_cast<long long>(count[which]));
    };
    users->Add(text(wxString::Format(
        _("%s spread over %s"),
        counted(Users, wxPLURAL("%lld user", "%lld users", n(Users))),
        counted(Memberships, wxPLURAL("%lld group", "%lld groups", n(Memberships))))));
    countsRow->Add(users, wxSizerFlags(1).Expand().Border(wxALL, 3));
    auto* contents = new wxStaticBoxSizer(wxVERTICAL, m_background, wxEmptyString);
    const wxString lines[] = {
        counted(Topics, wxPLURAL("%lld topic", "%lld topics", n(Topics))),
        counted(Documents, wxPLURAL("%lld document", "%lld documents", n(Documents))),
        counted(Associations, wxPLURAL("%lld association", "%lld associations", n(Associations))),
        counted(Scopes, wxPLURAL("%lld scope", "%lld scopes", n(Scopes))),
        counted(Roles, wxPLURAL("%lld role", "%lld roles", n(Roles))),
        counted(AssocTypes,
                wxPLURAL("%lld association type", "%lld association types", n(AssocTypes))),
    };
    // Each content count gets its own row in the right-hand box.
    for (const wxString& line : lines)
        contents->Add(text(line), wxSizerFlags(0).Border(wxALL, 3));
    countsRow->Add(contents, wxSizerFlags(0).Border(wxALL, 3));
    panel->Add(countsRow, wxSizerFlags(0).Border(wxALL, 3));
    // The bitmap panel owns the layout of the labels; the dialog's own sizer below holds only the
    // panel.
    m_background->SetSizer(panel);

    auto* dialog = new wxBoxSizer(wxVERTICAL);
    dialog->Add(m_background, wxSizerFlags(1).Expand());
    SetSizer(dialog);

    Bind(wxEVT_CLOSE_WINDOW, &AboutWindow::OnClose, this);
    m_escapeKey.Register();
    // Fit sizes the dialog to its sizers before it is centred and shown.
    Fit();
    Centre(wxBOTH);
    Show();
}

AboutWindow::~AboutWindow() = default;

void AboutWindow::OnEscapeHotKey(wxKeyEvent&)
{
    // Close goes on to OnClose, which also unregisters the hotkey and destroys the dialog.
    m_escapeKey.Unregister();
    Close();
}

void AboutWindow::OnClose(wxCloseEvent&)
{
    // The hotkey is released on every path that closes the dialog, including the title bar's close
    // button.
    m_escapeKey.Unregister();
    // A modeless dialog is not destroyed by its default close handling.
    Destroy();
}
