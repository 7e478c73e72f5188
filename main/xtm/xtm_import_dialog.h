// "XTM File Import": the user picks an XTM file, which is read whole at
// once, chooses the scopes and (on a multi-user connection) the owner,
// group and rights of what the import makes, starts the import and reads
// its log. "Start import" hands the choice to the opener, which imports and
// refreshes what the import changed; the caller runs the dialog modally.
// The file's bytes go with the dialog. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "xtm/xtm_file_dialog.h"
#include "xtm/xtm_log.h"

class wxListCtrl;
class XtmImportDlg;

enum {
    IdXtmImportChooseFile = 1000,
    IdXtmStartImport = 1001,
    IdXtmImportScopes = 1003,
    IdXtmImportLists = 1004,  // both lists carry it
    IdXtmImportRights = 1105,
};

// The open import dialog, from the moment its panel exists; null when none
// is open.
extern XtmImportDlg* g_XtmImportDialog;

// The largest file the dialog reads, in bytes; a larger one is refused
// before any of it is read, since the import holds the file and its parse
// at once. 1 GiB unless a test lowers it.
extern int64_t g_XtmImportSizeLimit;

// What "Start import" runs: ImportXtm unless a test puts another in.
using XtmImportRunner = void (*)(std::string_view text, std::vector<int64_t> scopes,
                                 XtmLogCallback log, int64_t owner, int64_t group,
                                 const char* rights);
extern XtmImportRunner g_XtmImportRunner;

// The importer's log callback: appends the line to g_XtmImportDialog's log.
void XtmImportLogCallback(std::string line);

// What "Start import" hands over: the file read, and the scopes, owner,
// group and rights of what the import makes. The text lives in the dialog.
struct XtmImportChoice {
    std::string_view text;
    std::vector<int64_t> scopes;
    int64_t owner = 0;
    int64_t group = 0;
    std::string rights;
};

class XtmImportDlg : public XtmFileDialog {
public:
    // Runs the import of the choice, its log going to the dialog.
    using StartFunction = std::function<void(const XtmImportChoice& choice)>;

    XtmImportDlg(wxWindow* parent, const wxPoint& pos, StartFunction start);
    ~XtmImportDlg() override;

    void OnChooseFile(wxCommandEvent& event);
    void OnScopes(wxCommandEvent& event);
    void OnAccessRights(wxCommandEvent& event);
    void OnStartImport(wxCommandEvent& event);

    std::string m_buffer;  // the last file read, whole
    wxListCtrl* m_scopeList = nullptr;
    int64_t m_ownerId = 0;
    int64_t m_groupId = 0;
    char m_rights[4] = "wr-";
    std::vector<int64_t> m_scopeIds;
    std::vector<std::string> m_scopeNames;  // UTF-8, beside m_scopeIds

private:
    // Empties the log, rows and column, and gives it its column again.
    void ResetLog();

    StartFunction m_start;
};
