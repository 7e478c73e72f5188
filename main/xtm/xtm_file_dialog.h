// The frame the XTM import and export dialogs share: a background panel
// holding a row with "Choose file.." and the chosen file's name, what each
// dialog puts between, a log, and a row with its start button and "Cancel".
// The dialog holds the Escape key while it is open: Escape releases it and
// cancels the dialog. GUI thread only.
#pragma once

#include <wx/dialog.h>

#include <string>

#include "shell/platform/escape_key.h"

class wxBoxSizer;
class wxButton;
class wxListCtrl;
class wxPanel;
class wxStaticText;

// The width of the log's column: wider than the list, so that long lines
// can be scrolled to.
inline constexpr int XtmLogColumnWidth = 802;

// The look of a dialog's log: its list's id, place and size, the title of
// its one column, and whether it takes the height the dialog gains.
struct XtmLogLook {
    int id = 0;
    wxPoint position;
    wxSize size;
    wxString title;
    int proportion = 0;
};

class XtmFileDialog : public wxDialog {
public:
    // The modal loop; every way out (Cancel, Close, the close box) releases
    // the Escape key.
    int ShowModal() override;
    void OnEscapeHotKey(wxKeyEvent& event);
    // The UTF-8 line as the last row of the log.
    void AppendLog(std::string line);

    wxButton* m_startButton = nullptr;
    wxButton* m_cancelButton = nullptr;
    wxStaticText* m_fileLabel = nullptr;
    wxListCtrl* m_logList = nullptr;
    wxPanel* m_panel = nullptr;

protected:
    // The dialog with its background panel, and the file row (its button
    // chooseId, focused) at the top of m_column.
    XtmFileDialog(wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size,
                  int chooseId, const wxPoint& labelPosition, const wxSize& labelSize);

    // The log, then the button row (the start button startId, disabled);
    // sizes the dialog and takes the Escape key. The last step of a
    // dialog's constructor but for its own sizing and centring.
    void FinishFrame(const XtmLogLook& log, int startId, const wxString& startLabel);

    // A file the run can start with: its name in the label, its path in
    // the label's tip.
    void ShowChosenFile(const wxString& path);
    // After a run: the start is spent and "Cancel" becomes "Close".
    void ShowRunEnded();

    wxBoxSizer* m_column = nullptr;  // the panel's column, between the two rows

private:
    wxBoxSizer* m_top = nullptr;
    EscapeKey m_escapeKey;
};
