// "XTM File Import" as a real dialog under Xvfb, opened by the main
// window's command and driven inside its own modal loop, against the real
// plug-in: the file choice and its refusals, the scope editor and the
// access-rights dialog it opens, and what an import hands over and
// refreshes. What the feeders store is theirs to test.
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/tooltip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "admin/scope_editor.h"
#include "admin/security_dialogs.h"
#include "browse/command_ids.h"
#include "dialog_expectations.h"
#include "shell/globals.h"
#include "xtm/xtm_import.h"
#include "xtm/xtm_import_dialog.h"
#include "xtm_export_fixture.h"

namespace testsupport {
namespace {

using Names = std::vector<std::string>;
using Ids = std::vector<int64_t>;

// What the dialog handed to the last import, which then ran as usual.
struct HandedImport {
    int runs = 0;
    std::string text;
    Ids scopes;
    int64_t owner = 0, group = 0;
    std::string rights;
};
HandedImport g_Handed;

void RecordingImport(std::string_view text, std::vector<int64_t> scopes, XtmLogCallback log,
                     int64_t owner, int64_t group, const char* rights)
{
    g_Handed = {g_Handed.runs + 1, std::string(text), scopes, owner, group, rights};
    ImportXtm(text, std::move(scopes), log, owner, group, rights);
}

// The file chooser for opening, on the import folder: picks path, or
// cancels with an empty path.
class ExpectOpenFile : public wxExpectModalBase<wxFileDialog, ExpectOpenFile> {
public:
    explicit ExpectOpenFile(const wxString& path) : m_path(path) {}

protected:
    int OnInvoked(wxFileDialog* dialog) const override
    {
        EXPECT_TRUE(dialog->HasFlag(wxFD_OPEN));
        EXPECT_EQ(dialog->GetMessage(), "Select an XTM file to import");
        EXPECT_EQ(dialog->GetWildcard(), "*.xtm");
        EXPECT_EQ(dialog->GetDirectory(), g_XtmImportFolder);
        return ChooseFile(dialog, m_path);
    }

private:
    wxString m_path;
};

class XtmImportDialogTest : public XtmExportTest {
protected:
    void SetUp() override
    {
        XtmExportTest::SetUp();
        g_Handed = {};
        g_XtmImportRunner = RecordingImport;
        g_XtmImportFolder = wxString::FromUTF8(Home());
    }
    void TearDown() override
    {
        g_XtmImportRunner = ImportXtm;
        g_XtmImportSizeLimit = int64_t{1} << 30;
        XtmExportTest::TearDown();
    }

    // Opens the dialog as the main window's command does and runs the
    // actions inside its modal loop; a dialog they leave open is cancelled.
    // The dialog is gone once it has closed.
    void WithDialog(const std::function<void(XtmImportDlg&)>& actions)
    {
        bool ran = false;
        wxTheApp->CallAfter([&] {
            XtmImportDlg* dialog = g_XtmImportDialog;
            if (!dialog || !dialog->IsModal()) {
                ADD_FAILURE() << "the dialog is not running";
                return;
            }
            ran = true;
            actions(*dialog);
            if (dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
        });
        const ShownForReal dialogShown(IsA<XtmImportDlg>);
        Click(&Frame(), IdImportXtm, wxEVT_MENU);
        EXPECT_TRUE(ran);
        EXPECT_EQ(g_XtmImportDialog, nullptr);
        HandlePendingEvents();
        for (wxWindow* window : wxTopLevelWindows)
            EXPECT_EQ(dynamic_cast<XtmImportDlg*>(window), nullptr) << "the dialog is destroyed";
    }

    std::string WriteFile(const std::string& name, const std::string& bytes)
    {
        const std::string path = PathInHome(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    void PickFile(XtmImportDlg& d, const std::string& path)
    {
        wxTEST_DIALOG(Click(&d, IdXtmImportChooseFile),
                      ExpectOpenFile(wxString::FromUTF8(path)));
    }
    static Names Rows(wxListCtrl& list)
    {
        Names rows;
        for (long row = 0; row < list.GetItemCount(); ++row)
            rows.push_back(list.GetItemText(row).utf8_string());
        return rows;
    }
    static wxString ColumnTitle(wxListCtrl& list)
    {
        wxListItem column;
        column.SetMask(wxLIST_MASK_TEXT);
        list.GetColumn(0, column);
        return column.GetText();
    }
    // Everything an import could write.
    std::string StoredRows()
    {
        std::string rows;
        for (const char* table : {"node", "association", "assoc_member", "assoc_scope",
                                  "node_scope", "doc_scope", "documents", "node_doc",
                                  "properties"})
            rows += std::string(table) + "=" +
                    std::to_string(Count(std::string("SELECT COUNT(*) FROM ") + table)) + " ";
        return rows;
    }
    // A small map in the export's form.
    std::string ExportedMap()
    {
        const int64_t moon = Map().Topic("Moon");
        const int64_t tide = Map().Topic("Tide");
        Map().Assoc(NodeIdDefaultAssocType, {{moon, NodeIdDefaultRole}, {tide, NodeIdDefaultRole}});
        const Export written = RunExport(0, true, PathInHome("map.xtm"));
        EXPECT_TRUE(written.written);
        return written.text;
    }
};

// The single-user form: no access-rights button, and an import made as the
// current user, the main group and "wr-", with no scope.
TEST_F(XtmImportDialogTest, OpensEmptyAndASingleUserImportTakesTheLoginsOwnerAndGroup)
{
    LogIn(false);
    OpenMainWindow();
    // Typed into the chooser, in a folder other than the one it opens on.
    std::filesystem::create_directory(PathInHome("maps"));
    const std::string map = WriteFile("maps/R&D_tides.xtm", ExportedMap());
    WithDialog([&](XtmImportDlg& d) {
        EXPECT_EQ(d.GetTitle(), "XTM File Import");
        EXPECT_EQ(d.FindWindow(IdXtmImportChooseFile)->GetLabel(), "Choose file..");
        EXPECT_EQ(d.FindWindow(IdXtmImportScopes)->GetLabel(), "Scopes to assign...");
        EXPECT_EQ(d.FindWindow(IdXtmImportRights), nullptr);
        EXPECT_EQ(d.m_fileLabel->GetLabel(), "--");
        EXPECT_EQ(ColumnTitle(*d.m_scopeList), "Chosen Scopes");
        EXPECT_EQ(d.m_scopeList->GetColumnWidth(0), d.m_scopeList->GetClientSize().x);
        EXPECT_EQ(ColumnTitle(*d.m_logList), "Import log");
        EXPECT_EQ(d.m_logList->GetColumnWidth(0), 802);
        EXPECT_EQ(d.m_startButton->GetLabel(), "Start import");
        EXPECT_FALSE(d.m_startButton->IsEnabled());
        EXPECT_EQ(d.m_cancelButton->GetLabel(), "Cancel");
        EXPECT_EQ(d.m_cancelButton->GetId(), wxID_CANCEL);
        EXPECT_EQ(d.GetMinClientSize(), d.GetClientSize());

        PickFile(d, map);
        EXPECT_EQ(Rows(*d.m_logList), Names{"Reading file R&D_tides.xtm into memory"});
        EXPECT_TRUE(d.m_startButton->IsEnabled());
        EXPECT_EQ(d.m_fileLabel->GetLabelText(), "R&D_tides.xtm") << "no mnemonic";
        ASSERT_NE(d.m_fileLabel->GetToolTip(), nullptr);
        EXPECT_EQ(d.m_fileLabel->GetToolTip()->GetTip(), wxString::FromUTF8(map));
        EXPECT_EQ(g_XtmImportFolder, wxString::FromUTF8(PathInHome("maps")));

        Click(&d, IdXtmStartImport);
        EXPECT_EQ(g_Handed.runs, 1);
        EXPECT_EQ(g_Handed.owner, g_CurrentUserId);
        EXPECT_EQ(g_Handed.group, g_MainGroupId);
        EXPECT_EQ(g_Handed.rights, "wr-");
        EXPECT_EQ(g_Handed.scopes, Ids{});

        // One Escape cancels.
        PressKey(&d, WXK_ESCAPE);
        EXPECT_FALSE(d.IsModal());
        EXPECT_EQ(d.GetReturnCode(), wxID_CANCEL);
    });
}

// Each bad file gets its lines; none of them writes anything.
TEST_F(XtmImportDialogTest, BadFilesAreRefusedOrAbortWithTheirLogLines)
{
    LogIn(false);
    OpenMainWindow();
    const std::string map = ExportedMap();
    const std::string good = WriteFile("good.xtm", map);
    const std::string before = StoredRows();
    g_XtmImportSizeLimit = static_cast<int64_t>(map.size());

    const Names unableToImport = {"This file doesn't contain any valid Topic Map",
                                  "Unable to import XTM file"};
    struct Case {
        const char* name;
        std::string bytes;
        bool read;  // the log starts with the "Reading file" line
        bool startable;
        Names fileLines;  // after the choice, without the "Reading file" line
        Names importLines;  // a prefix of the import's log, when startable
    };
    const std::string tooLarge = map + " ";
    const Case cases[] = {
        {"no_map.xtm", "<?xml version=\"1.0\"?><topics><topic/></topics>", true, false,
         unableToImport, {}},
        {"cut.xtm", map.substr(0, map.size() / 2), true, true, {},
         {"Start parsing the file...", "Incorrect XML, line "}},
        {"not_xml.xtm", "name;kind\n<topicMap;list\n", true, true, {},
         {"Start parsing the file...", "Incorrect XML, line 1: not well-formed (invalid token)"}},
        {"too_large.xtm", tooLarge, false, false,
         {"The file too_large.xtm is too large to import: " + std::to_string(tooLarge.size()) +
              " bytes, at most " + std::to_string(map.size()),
          "Unable to import XTM file"},
         {}},
        {"empty_map.xtm", "", false, false,
         {"The file empty_map.xtm is empty", "Unable to import XTM file"}, {}},
    };
    WithDialog([&](XtmImportDlg& d) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            PickFile(d, good);
            ASSERT_TRUE(d.m_startButton->IsEnabled());
            PickFile(d, WriteFile(c.name, c.bytes));
            EXPECT_EQ(d.m_startButton->IsEnabled(), c.startable);
            Names lines = Rows(*d.m_logList);
            if (c.read) {
                ASSERT_FALSE(lines.empty());
                EXPECT_EQ(lines.front(), "Reading file " + std::string(c.name) + " into memory");
                lines.erase(lines.begin());
            }
            EXPECT_EQ(lines, c.fileLines);
            EXPECT_EQ(d.m_fileLabel->GetLabel(), c.startable ? c.name : "good.xtm");
            if (c.startable) {
                Click(&d, IdXtmStartImport);
                lines = Rows(*d.m_logList);
                ASSERT_EQ(lines.size(), 2u) << testing::PrintToString(lines);
                EXPECT_EQ(lines[0], c.importLines[0]);
                EXPECT_TRUE(lines[1].starts_with(c.importLines[1])) << lines[1];
                EXPECT_FALSE(d.m_startButton->IsEnabled());
                EXPECT_EQ(d.m_cancelButton->GetLabel(), "Close");
            }
            EXPECT_EQ(StoredRows(), before);
        }
        // A choice cancelled: only Start changes.
        PickFile(d, good);
        const Names lines = Rows(*d.m_logList);
        PickFile(d, "");
        EXPECT_FALSE(d.m_startButton->IsEnabled());
        EXPECT_EQ(Rows(*d.m_logList), lines);
        EXPECT_EQ(d.m_fileLabel->GetLabel(), "good.xtm");
        // The limit itself is taken.
        PickFile(d, good);
        EXPECT_TRUE(d.m_startButton->IsEnabled());
    });
    EXPECT_EQ(g_Handed.runs, 2);
}

// The bytes reach the import whole: a UTF-16 file holds NULs everywhere,
// and a map under a prefix is a map too.
TEST_F(XtmImportDialogTest, AUtf16FileIsImportedWhole)
{
    LogIn(false);
    OpenMainWindow();
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
        "<xtm:topicMap xmlns:xtm=\"http://www.topicmaps.org/xtm/1.0/\">"
        "<xtm:topic id=\"z\"><xtm:baseName><xtm:baseNameString>Zurich</xtm:baseNameString>"
        "</xtm:baseName></xtm:topic></xtm:topicMap>";
    std::string utf16 = "\xFF\xFE";
    for (char c : text) {
        utf16 += c;
        utf16 += '\0';
    }
    const std::string path = WriteFile("wide.xtm", utf16);
    WithDialog([&](XtmImportDlg& d) {
        PickFile(d, path);
        ASSERT_TRUE(d.m_startButton->IsEnabled());
        Click(&d, IdXtmStartImport);
        EXPECT_EQ(g_Handed.text, utf16);
        const Names lines = Rows(*d.m_logList);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Topic :Zurich"), lines.end())
            << testing::PrintToString(lines);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "XTM Import successfully completed");
    });
}

// A user without administrator rights on a multi-user connection chooses
// scopes and rights; Cancel keeps what was chosen; the import gets both,
// then the caches are reloaded and the topic on display shown again.
TEST_F(XtmImportDialogTest, AnOrdinaryUserChoosesScopesAndRightsAndTheImportRefreshesAll)
{
    const SeasonalMap seasons = BuildSeasonalMap();
    LogIn(true);
    g_IsAdmin = false;
    g_CanCreateScopes = false;
    OpenMainWindow();
    const std::string map = WriteFile("tides.xtm", ExportedMap());

    // Made behind the caches' back, as another user would.
    const int64_t pilot = Map().Topic("Pilot");
    Map().ClassLink(NodeIdRoleClass, pilot);
    const int64_t orbit = Map().Topic("Orbits");
    Map().ClassLink(NodeIdAssocTypeClass, orbit);
    const int64_t planet = Map().Topic("Planet");
    Map().ClassLink(NodeIdClassRoot, planet, true);
    const int64_t tide = Map().Topic("Neap tide");
    Map().ClassLink(NodeIdScopeClass, tide);
    const wxString filter = Frame().m_scopeCombo->GetStringSelection();
    const int64_t shown = Frame().m_currentTopic.node_id;
    Exec("UPDATE node SET name = 'Renamed elsewhere' WHERE node_id = " + std::to_string(shown));
    auto cached = [](const Ids& ids, int64_t id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    ASSERT_FALSE(cached(g_RoleIds, pilot) || cached(g_AssocTypeIds, orbit) ||
                 cached(g_ClassIds, planet));

    auto chooseScopes = [&](XtmImportDlg& d, const Names& names, bool ok) {
        ::WithDialog<ScopeditImport>(
            [&] { Click(&d, IdXtmImportScopes); },
            [&](ScopeditImport& editor) {
                EXPECT_EQ(editor.GetTitle(), "Scopes to assign to the imported Topic Map");
                EXPECT_EQ(editor.GetParent(), &d);
                EXPECT_TRUE(editor.MayModify()) << "the user may choose the scopes";
                for (const std::string& name : names) {
                    const long row = editor.m_availableList->FindItem(-1, wxString::FromUTF8(name));
                    ASSERT_NE(row, -1) << name;
                    for (long r = 0; r < editor.m_availableList->GetItemCount(); ++r)
                        editor.m_availableList->SetItemState(r, 0, wxLIST_STATE_SELECTED);
                    editor.m_availableList->SelectRow(row);
                    Click(&editor, ScopeAssignId);
                }
                Click(&editor, ok ? ScopeOkId : wxID_CANCEL);
                if (editor.IsModal())
                    editor.EndModal(wxID_CANCEL);
            });
    };

    WithDialog([&](XtmImportDlg& d) {
        chooseScopes(d, {"Winter", "Summer"}, true);
        EXPECT_EQ(Rows(*d.m_scopeList), (Names{"Winter", "Summer"}));
        EXPECT_EQ(d.m_scopeIds, (Ids{seasons.winter, seasons.summer}));
        EXPECT_EQ(ColumnTitle(*d.m_scopeList), "Chosen Scopes");
        EXPECT_EQ(d.m_scopeList->GetColumnWidth(0), 196);

        chooseScopes(d, {}, false);
        EXPECT_EQ(Rows(*d.m_scopeList), (Names{"Winter", "Summer"})) << "kept on Cancel";
        EXPECT_EQ(d.m_scopeList->GetColumnWidth(0), 196);

        ASSERT_NE(d.FindWindow(IdXtmImportRights), nullptr);
        EXPECT_EQ(d.FindWindow(IdXtmImportRights)->GetLabel(), "Access rights ...");
        ::WithDialog<DlgImportSecurity>(
            [&] { Click(&d, IdXtmImportRights); },
            [&](DlgImportSecurity& rights) {
                EXPECT_EQ(rights.GetParent(), &d);
                rights.m_groupRightsChoice->SetSelection(0);
                rights.m_othersRightsChoice->SetSelection(2);
                Click(&rights, IdSecurityOk);
            });
        EXPECT_EQ(std::string(d.m_rights), "w-w");

        PickFile(d, map);
        Click(&d, IdXtmStartImport);
        EXPECT_EQ(g_Handed.runs, 1);
        EXPECT_EQ(g_Handed.scopes, (Ids{seasons.winter, seasons.summer}));
        EXPECT_EQ(g_Handed.owner, g_CurrentUserId);
        EXPECT_EQ(g_Handed.group, g_MainGroupId);
        EXPECT_EQ(g_Handed.rights, "w-w");

        // The log holds the import alone, its "Reading file" line gone.
        const Names lines = Rows(*d.m_logList);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "Start parsing the file...");
        EXPECT_EQ(lines.back(), "XTM Import successfully completed");
        // A log longer than the list is scrolled to its outcome.
        ASSERT_GT(d.m_logList->GetItemCount(), d.m_logList->GetCountPerPage());
        EXPECT_GE(d.m_logList->GetTopItem() + d.m_logList->GetCountPerPage(),
                  d.m_logList->GetItemCount());
        EXPECT_FALSE(d.m_startButton->IsEnabled());
        EXPECT_EQ(d.m_cancelButton->GetLabel(), "Close");
        EXPECT_TRUE(cached(g_RoleIds, pilot));
        EXPECT_TRUE(cached(g_AssocTypeIds, orbit));
        EXPECT_TRUE(cached(g_ClassIds, planet));
        EXPECT_TRUE(cached(g_ScopeIds, tide));
        EXPECT_NE(Frame().m_scopeCombo->FindString("Neap tide", true), wxNOT_FOUND)
            << "the filter offers the new scope";
        EXPECT_EQ(Frame().m_scopeCombo->GetStringSelection(), filter) << "and keeps its choice";
        EXPECT_EQ(Frame().m_currentTopic.node_id, shown);
        EXPECT_EQ(Frame().m_currentTopic.name, "Renamed elsewhere");
        EXPECT_TRUE(SaveScreenshot(&d, "xtm_import_dialog"));

        // Another file may be imported in the same opening, with the same
        // choices.
        PickFile(d, map);
        EXPECT_TRUE(d.m_startButton->IsEnabled());
        Click(&d, IdXtmStartImport);
        EXPECT_EQ(g_Handed.runs, 2);
        EXPECT_EQ(g_Handed.rights, "w-w");
        EXPECT_EQ(g_Handed.scopes, (Ids{seasons.winter, seasons.summer}));
    });

    // The next opening starts again from the login's values.
    WithDialog([&](XtmImportDlg& d) {
        EXPECT_EQ(std::string(d.m_rights), "wr-");
        EXPECT_TRUE(d.m_scopeIds.empty());
        EXPECT_EQ(d.m_scopeList->GetItemCount(), 0);
    });
}

}  // namespace
}  // namespace testsupport
