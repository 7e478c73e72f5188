// The access-rights dialogs as their openers open them: the main window's
// access-rights button, the documents lists, and the new-topic and import
// openers. Users and groups are made through the plug-in, and each logs in
// as a login does, on a multi-user connection.
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <functional>
#include <memory>
#include <optional>

#include "admin/security_dialogs.h"
#include "browse/command_ids.h"
#include "browse/security_button.h"
#include "documents/document_actions.h"
#include "documents/documents_list.h"
#include "documents/window_document.h"
#include "main_window_fixture.h"
#include "shell/globals.h"
#include "shell/login_road.h"
#include "shell/lookup_caches.h"
#include "shell/plugin_binding.h"

namespace testsupport {
namespace {

// Every rights store passes here on its way to the plug-in.
int g_RightsStores = 0;
SaveTopicRightsFn* g_RealSaveTopicRights = nullptr;
SaveDocumentRightsFn* g_RealSaveDocumentRights = nullptr;

// Counts the store, then forwards the same arguments to the saved real function and returns its
// result, so a write the store refuses still reports failure to the dialog.
int CountingSaveTopicRights(int64_t topic, int64_t owner, int64_t group, const char* rights)
{
    ++g_RightsStores;
    return g_RealSaveTopicRights(topic, owner, group, rights);
}

// Same as the topic wrapper: one count per document rights store, with the real function's result
// passed back unchanged.
int CountingSaveDocumentRights(int64_t doc, int64_t owner, int64_t group, const char* rights)
{
    ++g_RightsStores;
    return g_RealSaveDocumentRights(doc, owner, group, rights);
}

// The message a reload shows when the topic on display can no longer be read, expected when a
// topic is given away.
const ExpectedMessage NotFound{"This topic has been deleted,\nor you don't have the right to view it",
                               "Topic not found"};

using Texts = std::vector<std::string>;

// The entries of a choice, in order.
Texts Entries(const wxChoice* choice)
{
    // Reads the strings by index, so the result keeps the choice's own order.
    Texts entries;
    for (unsigned i = 0; i < choice->GetCount(); ++i)
        entries.push_back(choice->GetString(i).utf8_string());
    return entries;
}

// What the five choices show: "user|group|positions", "?" for no selection.
std::string Shown(const DlgSecurity& d)
{
    // A choice with nothing selected reads "?", so a preset the dialog could not match stays
    // visible in the text rather than showing the first entry.
    const auto text = [](const wxChoice* choice) {
        return choice->GetSelection() == wxNOT_FOUND ? std::string("?")
                                                     : choice->GetStringSelection().utf8_string();
    };
    std::string shown = text(d.m_userChoice) + "|" + text(d.m_groupChoice) + "|";
    // Rights positions are appended without separators: "210" means owner at entry 2, group at
    // entry 1, others at entry 0, which is how a stored "wr-" is shown.
    for (const wxChoice* choice : {d.m_ownerRightsChoice, d.m_groupRightsChoice,
                                   d.m_othersRightsChoice})
        shown += choice->GetSelection() == wxNOT_FOUND ? "?"
                                                       : std::to_string(choice->GetSelection());
    return shown;
}

// Same order as Shown: user, group, then owner, group and others rights. The tests compare it with
// five equal flags, so all five must switch together.
std::vector<bool> ChoicesEnabled(const DlgSecurity& d)
{
    return {d.m_userChoice->IsEnabled(), d.m_groupChoice->IsEnabled(),
            d.m_ownerRightsChoice->IsEnabled(), d.m_groupRightsChoice->IsEnabled(),
            d.m_othersRightsChoice->IsEnabled()};
}

void SelectName(wxChoice* choice, const std::string& name)
{
    // Matches the exact name, case included. On a miss the assertion returns from this helper
    // only, and the caller's later checks still run.
    const int entry = choice->FindString(wxString::FromUTF8(name), true);
    ASSERT_NE(entry, wxNOT_FOUND) << name;
    choice->SetSelection(entry);
}

class SecurityDialogsTest : public MainWindowTest {
protected:
    // Points g_RefreshTopicEvent at the fixture's own event and puts counting wrappers in front of
    // both rights stores, so each test can count stores and refreshes.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        m_previousRefresh = g_RefreshTopicEvent;
        g_RefreshTopicEvent = &m_refresh;
        // The real functions are saved before the wrappers are installed; in the other order the
        // wrappers would be saved as the real ones and call themselves.
        g_RealSaveTopicRights = store::SaveTopicRights;
        g_RealSaveDocumentRights = store::SaveDocumentRights;
        store::SaveTopicRights = CountingSaveTopicRights;
        store::SaveDocumentRights = CountingSaveDocumentRights;
    }
    // Undoes SetUp: the search window goes first, then both store functions and the refresh event
    // are put back before the base fixture tears down.
    void TearDown() override
    {
        delete m_searchFrame;
        store::SaveTopicRights = g_RealSaveTopicRights;
        store::SaveDocumentRights = g_RealSaveDocumentRights;
        g_RefreshTopicEvent = m_previousRefresh;
        MainWindowTest::TearDown();
    }

    // Olga and Milo in Editors, their main group; Oscar in Users; Bea, an
    // administrator, in Users.
    struct People {
        // Ids as the store returned them; every one is checked to be positive.
        int64_t editors, olga, milo, oscar, bea;
    };
    // Makes the accounts after LogIn(true). Oscar and Bea get group 1, the group the dialogs list
    // as "Users"; Bea alone gets true as the fourth argument of AddUser.
    People MakePeople()
    {
        LogIn(true);
        People p{};
        p.editors = store::AddGroup("Editors", {});
        p.olga = store::AddUser("olga", "pw-olga", false, p.editors, kDatabase, "");
        p.milo = store::AddUser("milo", "pw-milo", false, p.editors, kDatabase, "");
        p.oscar = store::AddUser("oscar", "pw-oscar", false, 1, kDatabase, "");
        p.bea = store::AddUser("bea", "pw-bea", true, 1, kDatabase, "");
        // EXPECT rather than ASSERT, so one failed id is reported and the rest are still made.
        for (int64_t id : {p.editors, p.olga, p.milo, p.oscar, p.bea})
            EXPECT_GT(id, 0);
        return p;
    }

    // Logs in as a login does: the account's password checked, then Login,
    // the lookup caches and the history; the main window opens at the first
    // login.
    void LogInAs(const std::string& name)
    {
        // TestAs takes the schema version through a pointer, so a local copy is handed over; it
        // must return 0 for the password to count as right.
        std::string version = kSchemaVersion;
        ASSERT_EQ(TestAs(kDatabase, name, "pw-" + name, false, false, &version), 0) << name;
        g_UserName = name;
        ASSERT_EQ(LoginIntoGlobals(name), 0) << name;
        // Set after LoginIntoGlobals, so the connection counts as multi-user whatever that call
        // left behind.
        g_SingleUser = false;
        FillLookupCaches();
        LoadHistory();
        // Later logins reuse the window, so the counting handler is bound once; binding it per
        // login would count each refresh once per login.
        if (!m_frame) {
            OpenMainWindow();
            Frame().Bind(
                wxEVT_MENU,
                [this](wxCommandEvent& event) {
                    ++m_refreshes;
                    // Skip lets the frame's own handler run as well, so the display really reloads
                    // while it is counted.
                    event.Skip();
                },
                IdRefreshTopic);
        }
    }

    // Puts the topic on display whatever the user may read: the dialogs
    // take what is on display.
    void Show(int64_t topic)
    {
        // Administrator only for the ShowTopic call, so a topic the user cannot read still gets
        // displayed; the user's own flag is back before any dialog opens.
        const bool admin = g_IsAdmin;
        g_IsAdmin = true;
        Frame().ShowTopic(topic);
        g_IsAdmin = admin;
        ASSERT_EQ(Frame().m_currentTopic.node_id, topic);
    }

    void ClickSecurityButton()
    {
        // Click sends the button's own id, the same event a real press makes.
        ASSERT_NE(Frame().m_securityButton, nullptr);
        Click(Frame().m_securityButton, Frame().m_securityButton->GetId());
    }

    // "Access Rights" from the list's menu, with exactly that row selected.
    static void ChooseAccessRights(DocumentsList& list, int64_t document)
    {
        // Sets or clears the selected state on every row, so no row left selected by an earlier
        // step joins the chosen one. Rows are matched through m_records by index.
        bool found = false;
        for (long item = 0; item < list.GetItemCount(); ++item) {
            const bool it = list.m_records[static_cast<size_t>(item)].id == document;
            list.SetItemState(item, it ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
            found = found || it;
        }
        ASSERT_TRUE(found) << "document " << document << " is not listed";
        // The menu is built as the list builds it, and the assertion checks that Access Rights is
        // offered before it is sent.
        const std::unique_ptr<wxMenu> menu = list.BuildDocumentMenu();
        ASSERT_TRUE(menu);
        ASSERT_TRUE(menu->FindItem(IdDocumentAccessRights)) << "no Access Rights";
        menu->SendEvent(IdDocumentAccessRights);
    }

    DocumentsList& TopicDocuments() { return *Frame().m_documentWindow->m_documentsList; }

    // The dialog of the topic on display (document 0) or of one of its
    // documents, opened as the user opens it, with the actions inside.
    void WithRightsDialog(int64_t document, const std::function<void(DlgSecurity&)>& actions)
    {
        // Document 0 opens the topic dialog through the main window's button; any other id opens
        // the document dialog through the topic's documents list.
        if (document == 0)
            WithDialog<DlgTopicSecurity>([&] { ClickSecurityButton(); }, actions);
        else
            WithDialog<DlgOccurrenceSecurity>(
                [&] { ChooseAccessRights(TopicDocuments(), document); }, actions);
    }

    // A search window's documents list holding one row.
    DocumentsList& SearchHits(const DocumentRecord& row)
    {
        // One search window serves the whole test and is deleted in TearDown; the list is its
        // child, so it goes with it.
        if (!m_searchFrame) {
            m_searchFrame = new wxFrame(nullptr, wxID_ANY, "Search", wxPoint(0, 0), wxSize(500, 200));
            m_searchList = new DocumentsList(DocumentsListSearchHits, m_searchFrame,
                                             IdDocumentsList, wxDefaultPosition, wxSize(480, 180),
                                             wxLC_REPORT | wxLC_EDIT_LABELS);
            m_searchFrame->Show();
        }
        // Replaces the rows outright; Refill then redraws the list from the new records.
        m_searchList->m_records = {row};
        m_searchList->Refill();
        return *m_searchList;
    }

    // "owner|group|rights" of a topic or a document as stored.
    std::string StoredTopic(int64_t topic)
    {
        // Only an integer id is put into the query. at() throws if the row is missing, so an
        // absent topic fails the test rather than reading past the end.
        const Table rows = Select("SELECT user_id, group_id, rights FROM node WHERE node_id = " +
                                  std::to_string(topic));
        // Columns come back as text, in the same "owner|group|rights" form that Values builds from
        // numbers, so both sides compare directly.
        return rows.at(0).at(0) + "|" + rows.at(0).at(1) + "|" + rows.at(0).at(2);
    }
    std::string StoredDocument(int64_t document)
    {
        // Same form as StoredTopic, read from the documents table, with the user column quoted.
        const Table rows = Select("SELECT `user`, group_id, rights FROM documents WHERE id = " +
                                  std::to_string(document));
        return rows.at(0).at(0) + "|" + rows.at(0).at(1) + "|" + rows.at(0).at(2);
    }

    // Incremented by the handler bound in LogInAs, and by the one bound in the root test.
    int m_refreshes = 0;
    // Takes the place of g_RefreshTopicEvent while the fixture runs; the previous pointer is kept
    // in m_previousRefresh.
    wxCommandEvent m_refresh{wxEVT_MENU, IdRefreshTopic};
    wxCommandEvent* m_previousRefresh = nullptr;
    wxFrame* m_searchFrame = nullptr;
    DocumentsList* m_searchList = nullptr;
};

// Builds the text StoredTopic and StoredDocument return, so stored rows and records in memory can
// be compared as strings.
std::string Values(int64_t owner, int64_t group, const std::string& rights)
{
    return std::to_string(owner) + "|" + std::to_string(group) + "|" + rights;
}

TEST_F(SecurityDialogsTest, WhoMayChangeWhatAndWhatOkStores)
{
    const People p = MakePeople();
    // Every topic here belongs to Olga and Editors; only the rights string differs between them.
    const auto topic = [&](const std::string& name, const std::string& rights) {
        return Map().Topic(name, rights, p.olga, p.editors);
    };
    const int64_t own = topic("Own", "wr-");
    const int64_t readOnly = topic("Read only", "rww");
    const int64_t hidden = topic("Hidden from its owner", "-ww");
    const int64_t groups = topic("For the group", "ww-");
    const int64_t everybody = topic("For everybody", "www");
    const int64_t locked = topic("Locked", "---");
    // The documents hang under a topic owned by Oscar, so the document dialogs are opened from
    // that topic's list.
    const int64_t shelf = Map().Topic("Shelf", "wrr", p.oscar, 1);
    const int64_t ownersDoc = Map().Document("owners.txt", "body", "txt", "r--", p.olga, p.editors);
    const int64_t openDoc = Map().Document("open.txt", "body", "txt", "www", p.olga, p.editors);
    const int64_t adminDoc = Map().Document("admin.txt", "body", "txt", "---", p.olga, p.editors);
    for (int64_t doc : {ownersDoc, openDoc, adminDoc})
        Map().LinkDoc(shelf, doc);

    // storedAfter and reloads say what OK must leave behind; screenshot is set for two cases only.
    struct Case {
        const char* what;
        std::string user;
        int64_t topic;
        int64_t document;  // 0: the topic's own rights
        std::string shown;
        bool enabled;
        std::string storedAfter;
        int reloads;
        const char* screenshot;
    };
    const std::string olgaEditors = "olga|Editors|";
    // Per these cases, choices are enabled only for the owner of a "w..." item or for an
    // administrator. Owner trace: "wr-" shows 210; Users plus others entry 1 stores "wrr" with
    // group 1.
    const Case cases[] = {
        {"topic w.., its owner", "olga", own, 0, olgaEditors + "210", true,
         Values(p.olga, 1, "wrr"), 1, "access_rights_editable"},
        {"topic r.., its owner", "olga", readOnly, 0, olgaEditors + "122", false,
         Values(p.olga, p.editors, "rww"), 0, nullptr},
        {"topic -.., its owner", "olga", hidden, 0, olgaEditors + "022", false,
         Values(p.olga, p.editors, "-ww"), 0, nullptr},
        {"topic ww-, a member of its group", "milo", groups, 0, olgaEditors + "220", false,
         Values(p.olga, p.editors, "ww-"), 0, nullptr},
        {"topic www, another user", "oscar", everybody, 0, olgaEditors + "222", false,
         Values(p.olga, p.editors, "www"), 0, "access_rights_read_only"},
        {"any topic, an administrator", "bea", locked, 0, olgaEditors + "000", true,
         Values(p.olga, 1, "--r"), 0, nullptr},
        {"document r--, its owner", "olga", shelf, ownersDoc, olgaEditors + "100", true,
         Values(p.olga, 1, "r-r"), 1, nullptr},
        {"document www, another user", "oscar", shelf, openDoc, olgaEditors + "222", false,
         Values(p.olga, p.editors, "www"), 0, nullptr},
        {"document ---, an administrator", "bea", shelf, adminDoc, olgaEditors + "000", true,
         Values(p.olga, 1, "--r"), 0, nullptr},
    };
    // Only the first case clears the caches and checks the lists; later cases reuse what the first
    // dialog filled.
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogInAs(c.user);
        Show(c.topic);
        if (first) {
            // Nothing has listed users or groups yet: the dialog fills both.
            g_UserIds.clear();
            g_UserNames.clear();
            g_UserAdminFlags.clear();
            g_GroupIds.clear();
            g_GroupNames.clear();
        }
        // Both counters are reset per case, since each case's expectations cover only its own
        // dialog.
        g_RightsStores = 0;
        m_refreshes = 0;
        const auto actions = [&](DlgSecurity& d) {
            EXPECT_EQ(d.GetTitle(), "Access Rights");
            if (first) {
                EXPECT_EQ(Entries(d.m_userChoice),
                          (Texts{"bea", "Mhwarirw_Vdkm", "milo", "olga", "oscar"}));
                // Group names come in this order, and their positions are the positions SelectName
                // looks up.
                EXPECT_EQ(Entries(d.m_groupChoice), (Texts{"Editors", "Users"}));
                EXPECT_EQ(Entries(d.m_othersRightsChoice),
                          (Texts{"Not Allowed", "Allowed to Read", "Allowed to Modify"}));
                first = false;
            }
            EXPECT_EQ(Shown(d), c.shown);
            EXPECT_EQ(ChoicesEnabled(d), std::vector<bool>(5, c.enabled));
            // OK and Cancel stay usable even when every choice is disabled, so a read-only dialog
            // can still be closed with OK.
            EXPECT_TRUE(d.m_okButton->IsEnabled());
            EXPECT_TRUE(d.m_cancelButton->IsEnabled());
            if (c.screenshot)
                SaveScreenshot(&d, c.screenshot);
            // Set even where the user could not: OK must not store it then.
            SelectName(d.m_groupChoice, "Users");
            // Entry 1 is "Allowed to Read", stored as 'r' in the others position.
            d.m_othersRightsChoice->SetSelection(1);
            Click(&d, IdSecurityOk);
        };
        WithRightsDialog(c.document, actions);

        // One store when the choices were enabled, none otherwise, even though the selections
        // changed in both cases.
        EXPECT_EQ(g_RightsStores, c.enabled ? 1 : 0);
        if (c.document == 0)
            EXPECT_EQ(StoredTopic(c.topic), c.storedAfter);
        else
            EXPECT_EQ(StoredDocument(c.document), c.storedAfter);
        // Runs the events OK queued, so a refresh arrives here; the empty list expects no message
        // box on the way.
        WithMessages({}, [&] { HandlePendingEvents(); });
        // The table expects one reload for the owner cases and none for the administrator's.
        EXPECT_EQ(m_refreshes, c.reloads);
        // Reloaded or not, the display shows what is stored.
        const TopicRecord& shown = Frame().m_currentTopic;
        ASSERT_EQ(shown.node_id, c.topic);
        // The topic's own rights live on the record itself; document rights are checked below, in
        // the parallel lists and in the list rows.
        if (c.document == 0) {
            EXPECT_EQ(Values(shown.user_id, shown.group_id, shown.rights), c.storedAfter);
            continue;
        }
        bool listed = false;
        // The document's entry sits at the same index in doc_ids and in the owner, group and
        // rights lists.
        for (size_t i = 0; i < shown.doc_ids.size(); ++i) {
            if (shown.doc_ids[i] != c.document)
                continue;
            listed = true;
            EXPECT_EQ(Values(shown.doc_owner_ids[i], shown.doc_group_ids[i], shown.doc_rights[i]),
                      c.storedAfter);
        }
        // A document missing from the topic's lists would otherwise pass unchecked.
        EXPECT_TRUE(listed);
        for (const DocumentRecord& row : TopicDocuments().m_records) {
            if (row.id == c.document) {
                EXPECT_EQ(Values(row.user_id, row.group_id, row.rights), c.storedAfter);
            }
        }
    }
}

// A write the store refuses is told, leaves the dialog open and changes
// neither the record on display nor the documents list; OK once the store
// takes it again stores and closes.
TEST_F(SecurityDialogsTest, ARefusedWriteSaysSoAndKeepsTheDialogOpen)
{
    const People p = MakePeople();
    const int64_t topic = Map().Topic("Own", "wr-", p.olga, p.editors);
    const int64_t doc = Map().Document("own.txt", "body", "txt", "wr-", p.olga, p.editors);
    Map().LinkDoc(topic, doc);
    LogInAs("olga");
    Show(topic);
    const ExpectedMessage refused{"The access rights could not be saved !", "Error"};
    // What the record on display and the documents list show.
    const auto display = [&] {
        const TopicRecord& shown = Frame().m_currentTopic;
        std::string text = Values(shown.user_id, shown.group_id, shown.rights);
        for (size_t i = 0; i < shown.doc_ids.size(); ++i)
            text += " " + Values(shown.doc_owner_ids.at(i), shown.doc_group_ids.at(i),
                                 shown.doc_rights.at(i));
        for (const DocumentRecord& row : TopicDocuments().m_records)
            text += " " + Values(row.user_id, row.group_id, row.rights);
        return text;
    };

    struct Case {
        const char* what;
        const char* table;
        int64_t document;  // 0: the topic's own rights
    };
    // The table named is the one whose updates RefuseWrites blocks for that case.
    for (const Case& c : {Case{"topic", "node", 0}, Case{"document", "documents", doc}}) {
        SCOPED_TRACE(c.what);
        m_refreshes = 0;
        const std::string before = display();
        const auto actions = [&](DlgSecurity& d) {
            // Updates are refused only around the first OK, and allowed again before the second,
            // inside the same dialog.
            RefuseWrites("update", c.table);
            SelectName(d.m_groupChoice, "Users");
            WithMessages({refused}, [&] { Click(&d, IdSecurityOk); });
            AllowWrites();
            EXPECT_TRUE(d.IsModal()) << "the dialog stays open";
            // The group changed to Users stays, and the rights stay at 210, i.e. "wr-".
            EXPECT_EQ(Shown(d), "olga|Users|210") << "with the user's choices";
            EXPECT_EQ(display(), before);
            Click(&d, IdSecurityOk);
        };
        WithRightsDialog(c.document, actions);
        // After the second OK, only the group has changed: group 1, rights still "wr-".
        EXPECT_EQ(c.document == 0 ? StoredTopic(topic) : StoredDocument(doc),
                  Values(p.olga, 1, "wr-"));
        WithMessages({}, [&] { HandlePendingEvents(); });
        // The refused OK queues no reload, so the one counted comes from the write that was taken.
        EXPECT_EQ(m_refreshes, 1) << "one reload, after the write that was taken";
    }
}

TEST_F(SecurityDialogsTest, ASearchWindowsDocumentIsDecidedAndPresetFromItsRow)
{
    const People p = MakePeople();
    const int64_t shown = Map().Topic("Shown", "wr-", p.olga, p.editors);
    const int64_t elsewhere = Map().Topic("Elsewhere", "wr-", p.olga, p.editors);
    const int64_t own = Map().Document("own.txt", "body", "txt", "wr-", p.olga, p.editors);
    const int64_t far = Map().Document("far.txt", "body", "txt", "r--", p.olga, p.editors);
    Map().LinkDoc(shown, own);
    Map().LinkDoc(elsewhere, far);
    LogInAs("olga");
    Show(shown);
    // A copy, so the topic's document lists from before can be compared after each round.
    const TopicRecord before = Frame().m_currentTopic;

    // The row is built by hand, as a search would list it; the document is linked only to the
    // other topic.
    DocumentRecord row;
    row.id = far;
    row.title = "far.txt";
    row.user_id = p.olga;
    row.group_id = p.editors;
    // Bounded by the array's size, so the copy stays terminated.
    std::snprintf(row.rights, sizeof row.rights, "%s", "r--");
    DocumentsList& hits = SearchHits(row);
    // Twice: the second time presets what the first stored.
    const std::string shownAt[] = {"olga|Editors|100", "olga|Users|102"};
    const std::string stored[] = {Values(p.olga, 1, "r-w"), Values(p.olga, 1, "w-w")};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        g_RightsStores = 0;
        WithDialog<DlgOccurrenceSecurity>([&] { ChooseAccessRights(hits, far); },
                                          [&](DlgOccurrenceSecurity& d) {
                                              EXPECT_EQ(Shown(d), shownAt[round]);
                                              EXPECT_EQ(ChoicesEnabled(d),
                                                        std::vector<bool>(5, true));
                                              SelectName(d.m_groupChoice, "Users");
                                              d.m_othersRightsChoice->SetSelection(2);
                                              if (round == 1)
                                                  d.m_ownerRightsChoice->SetSelection(2);
                                              Click(&d, IdSecurityOk);
                                          });
        EXPECT_EQ(g_RightsStores, 1);
        EXPECT_EQ(StoredDocument(far), stored[round]);
        const DocumentRecord& after = hits.m_records.at(0);
        // The search row itself takes the stored values, which is what round 1's preset relies on.
        EXPECT_EQ(Values(after.user_id, after.group_id, after.rights), stored[round]);
        // The owner's name on the row is kept through the update.
        EXPECT_EQ(after.owner_name, "olga");
        // The topic on display does not hold the document: its lists stay.
        EXPECT_EQ(Frame().m_currentTopic.doc_ids, before.doc_ids);
        EXPECT_EQ(Frame().m_currentTopic.doc_owner_ids, before.doc_owner_ids);
        EXPECT_EQ(Frame().m_currentTopic.doc_group_ids, before.doc_group_ids);
        EXPECT_EQ(Frame().m_currentTopic.doc_rights, before.doc_rights);
        WithMessages({}, [&] { HandlePendingEvents(); });
    }
    // The document linked to the topic on display keeps its rights throughout.
    EXPECT_EQ(StoredDocument(own), Values(p.olga, p.editors, "wr-"));
}

TEST_F(SecurityDialogsTest, TheRootStaysReadableAndAGivenAwayTopicFallsBack)
{
    const People p = MakePeople();
    const int64_t gift = Map().Topic("Gift", "wr-", p.olga, p.editors);

    // The built-in account owns the root.
    LogIn(true);
    OpenMainWindow();
    Frame().Bind(
        wxEVT_MENU,
        [this](wxCommandEvent& event) {
            ++m_refreshes;
            event.Skip();
        },
        IdRefreshTopic);
    Show(NodeIdRoot);
    // All rights are set to entry 0, "Not Allowed", yet the root stores "rrr": every position is
    // kept readable.
    WithDialog<DlgTopicSecurity>([&] { ClickSecurityButton(); }, [&](DlgTopicSecurity& d) {
        EXPECT_EQ(ChoicesEnabled(d), std::vector<bool>(5, true));
        for (wxChoice* choice : {d.m_ownerRightsChoice, d.m_groupRightsChoice,
                                 d.m_othersRightsChoice})
            choice->SetSelection(0);
        Click(&d, IdSecurityOk);
    });
    // Owner 1 and group 1 stay as they were.
    EXPECT_EQ(StoredTopic(NodeIdRoot), "1|1|rrr");
    WithMessages({}, [&] { HandlePendingEvents(); });
    EXPECT_EQ(Frame().m_currentTopic.rights, "rrr");

    // Olga gives her topic to Oscar's group with nothing for others: the
    // reload cannot read it and falls back to the history.
    LogInAs("olga");
    g_HistoryTopicIds = {NodeIdRoot, gift};
    g_HistoryScopeIds = {0, 0};
    g_HistoryTitles = {"Root", "Gift"};
    g_HistoryPosition = 1;
    g_CurrentTopicId = gift;
    Show(gift);
    m_refreshes = 0;
    WithDialog<DlgTopicSecurity>([&] { ClickSecurityButton(); }, [&](DlgTopicSecurity& d) {
        SelectName(d.m_userChoice, "oscar");
        SelectName(d.m_groupChoice, "Users");
        d.m_othersRightsChoice->SetSelection(0);
        Click(&d, IdSecurityOk);
    });
    // Oscar and group 1 are stored; others entry 0 gives '-', so "wr-" stays with a new owner.
    EXPECT_EQ(StoredTopic(gift), Values(p.oscar, 1, "wr-"));
    // The single NotFound message comes from the reload that can no longer read the topic.
    WithMessages({NotFound}, [&] { HandlePendingEvents(); });
    EXPECT_EQ(m_refreshes, 1);
    // The display has fallen back to the history's previous topic.
    EXPECT_EQ(Frame().m_currentTopic.node_id, NodeIdRoot);
}

TEST_F(SecurityDialogsTest, TheNewTopicAndImportVariantsWriteBackOnlyWhatWasChosen)
{
    const People p = MakePeople();
    // An id beyond 32 bits whose low half is Olga's.
    const int64_t big = (int64_t{1} << 32) + p.olga;
    const int64_t zed = store::AddUser("zed", "pw-zed", false, 1, kDatabase, "");
    ASSERT_GT(zed, 0);
    // Zed's id changes in both the user table and the membership table, so Zed keeps group 1 under
    // the new id.
    Exec("UPDATE user SET user_id = " + std::to_string(big) + " WHERE user_id = " +
         std::to_string(zed));
    Exec("UPDATE user_group SET user_id = " + std::to_string(big) + " WHERE user_id = " +
         std::to_string(zed));
    LogInAs("olga");
    // The user caches are emptied, so the dialogs list users again and pick up Zed's new id.
    g_UserIds.clear();
    g_UserNames.clear();
    g_UserAdminFlags.clear();

    enum Action { Ok, Cancel, CloseBox, ChooseZed };
    struct Case {
        const char* what;
        int64_t owner, group;
        const char* rights;
        std::string shown;
        Action action;
        int64_t ownerAfter, groupAfter;
        std::string rightsAfter;
    };
    // Unmatched presets stay as they were: owner 424242, group 535353 and 'x' show "?|?|20?", and
    // OK hands "w-x" back. ChooseZed trace: Zed, Users and others entry 2 give big, 1, "wrw".
    const Case cases[] = {
        {"OK as preset", p.olga, p.editors, "wr-", "olga|Editors|210", Ok, p.olga, p.editors,
         "wr-"},
        {"Cancel after changes", p.olga, p.editors, "wr-", "olga|Editors|210", Cancel, p.olga,
         p.editors, "wr-"},
        {"the close box after changes", p.olga, p.editors, "wr-", "olga|Editors|210", CloseBox,
         p.olga, p.editors, "wr-"},
        {"an owner and group not cached, a stranger character", 424242, 535353, "w-x",
         "?|?|20?", Ok, 424242, 535353, "w-x"},
        {"a 64-bit owner is preset as itself", big, 1, "r--", "zed|Users|100", Ok, big, 1,
         "r--"},
        {"a 64-bit owner chosen", p.olga, p.editors, "wr-", "olga|Editors|210", ChooseZed, big,
         1, "wrw"},
    };
    // Both dialog variants run through the same cases with the same expectations.
    for (bool import : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(import ? "import: " : "new topic: ") + c.what);
            int64_t owner = c.owner, group = c.group;
            char rights[4] = {};
            std::snprintf(rights, sizeof rights, "%s", c.rights);
            const auto actions = [&](DlgSecurity& d) {
                EXPECT_EQ(Shown(d), c.shown);
                EXPECT_EQ(ChoicesEnabled(d), std::vector<bool>(5, true));
                switch (c.action) {
                case Ok:
                    Click(&d, IdSecurityOk);
                    break;
                case Cancel:
                case CloseBox:
                    SelectName(d.m_userChoice, "oscar");
                    d.m_othersRightsChoice->SetSelection(2);
                    if (c.action == Cancel)
                        Click(&d, wxID_CANCEL);
                    else
                        d.Close();
                    break;
                case ChooseZed:
                    SelectName(d.m_userChoice, "zed");
                    SelectName(d.m_groupChoice, "Users");
                    d.m_othersRightsChoice->SetSelection(2);
                    Click(&d, IdSecurityOk);
                    break;
                }
            };
            // Each opener writes the choice back as the dialog hands it.
            const RightsChoice preset{owner, group, std::string(rights, 3)};
            // Empty unless OK was pressed; Cancel and the close box leave it empty, as the cases
            // check.
            std::optional<RightsChoice> choice;
            int result = 0;
            if (import) {
                DlgImportSecurity dialog(&Frame(), wxPoint(40, 40), preset);
                result = RunModal<DlgImportSecurity>(&dialog, actions);
                choice = dialog.Choice();
            } else {
                DlgNewTopicSecurity dialog(&Frame(), wxPoint(40, 40), preset);
                result = RunModal<DlgNewTopicSecurity>(&dialog, actions);
                choice = dialog.Choice();
            }
            // RunModal gives 0 for OK and wxID_CANCEL for both Cancel and the close box.
            EXPECT_EQ(result, c.action == Ok || c.action == ChooseZed ? 0 : wxID_CANCEL);
            EXPECT_EQ(choice.has_value(), c.action == Ok || c.action == ChooseZed);
            if (choice)
                CopyRightsChoice(*choice, &owner, &group, rights);
            EXPECT_EQ(owner, c.ownerAfter);
            EXPECT_EQ(group, c.groupAfter);
            // After Cancel or the close box, the changes made in the dialog never reach the
            // caller's values.
            EXPECT_EQ(std::string(rights), c.rightsAfter);
        }
    }

    // The topic's own dialog stores the full id too.
    LogInAs("bea");
    const int64_t topic = Map().Topic("Given", "wr-", p.olga, p.editors);
    Show(topic);
    WithDialog<DlgTopicSecurity>([&] { ClickSecurityButton(); }, [&](DlgTopicSecurity& d) {
        SelectName(d.m_userChoice, "zed");
        Click(&d, IdSecurityOk);
    });
    // The stored owner is the full id, and the group is left as it was.
    EXPECT_EQ(StoredTopic(topic), Values(big, p.editors, "wr-"));
}

// What the openers do with the choice OK hands them, without a dialog: a
// refused store keeps what was stored; a topic record takes the choice only
// for itself, a document's entry only where the document is listed in all
// four parallel lists.
TEST_F(SecurityDialogsTest, AChoiceIsStoredAndAppliedWithoutADialog)
{
    const People p = MakePeople();
    const int64_t topic = Map().Topic("Own", "wr-", p.olga, p.editors);
    const int64_t doc = Map().Document("own.txt", "body", "txt", "wr-", p.olga, p.editors);
    // One choice, applied both to storage and to records in memory.
    const RightsChoice choice{p.milo, 1, "wrr"};
    struct Case {
        const char* what;
        const char* table;
        std::function<bool(const RightsChoice&)> store;
        std::function<std::string()> stored;
    };
    const Case cases[] = {
        {"topic", "node", [&](const RightsChoice& c) { return StoreTopicRights(topic, c); },
         [&] { return StoredTopic(topic); }},
        {"document", "documents",
         [&](const RightsChoice& c) { return StoreDocumentRights(doc, c); },
         [&] { return StoredDocument(doc); }},
    };
    // A refused store returns false and leaves the row unchanged; once writes are allowed, the
    // same call returns true and stores the choice.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RefuseWrites("update", c.table);
        EXPECT_FALSE(c.store(choice));
        AllowWrites();
        EXPECT_EQ(c.stored(), Values(p.olga, p.editors, "wr-"));
        EXPECT_TRUE(c.store(choice));
        EXPECT_EQ(c.stored(), Values(p.milo, 1, "wrr"));
    }

    // Two documents, listed in all four parallel lists; only the second is the stored document.
    TopicRecord shown;
    shown.node_id = topic;
    shown.doc_ids = {7, doc};
    shown.doc_owner_ids = {p.olga, p.olga};
    shown.doc_group_ids = {p.editors, p.editors};
    shown.doc_rights = {"r--", "wr-"};
    ApplyTopicRights(shown, topic, choice);
    EXPECT_EQ(Values(shown.user_id, shown.group_id, shown.rights), Values(p.milo, 1, "wrr"));
    // Only index 1, the matching document, changes; the entry for document 7 keeps its values.
    ApplyDocumentRights(shown, doc, choice);
    EXPECT_EQ(shown.doc_owner_ids, (std::vector<int64_t>{p.olga, p.milo}));
    EXPECT_EQ(shown.doc_group_ids, (std::vector<int64_t>{p.editors, 1}));
    EXPECT_EQ(shown.doc_rights, (Texts{"r--", "wrr"}));

    // A copy whose node id differs, so applying the topic's choice must leave its own rights
    // alone.
    TopicRecord other = shown;
    other.node_id = topic + 1;
    other.rights = "r--";
    ApplyTopicRights(other, topic, RightsChoice{p.oscar, 1, "---"});
    EXPECT_EQ(other.rights, "r--") << "another topic's record";
    ApplyDocumentRights(other, doc + 1, RightsChoice{p.oscar, 1, "---"});
    EXPECT_EQ(other.doc_rights, (Texts{"r--", "wrr"})) << "a document not listed";
    // Rights now hold one entry against two in the other lists, so the lists no longer line up;
    // applying must then change nothing.
    other.doc_rights.pop_back();
    ApplyDocumentRights(other, doc, RightsChoice{p.oscar, 1, "---"});
    EXPECT_EQ(other.doc_owner_ids, (std::vector<int64_t>{p.olga, p.milo})) << "lists apart";

    int64_t owner = 0, group = 0;
    // Filled beforehand, so the check shows that all three characters are overwritten.
    char rights[4] = "xyz";
    CopyRightsChoice(choice, &owner, &group, rights);
    EXPECT_EQ(Values(owner, group, rights), Values(p.milo, 1, "wrr"));
}

TEST_F(SecurityDialogsTest, OneEscapeCancels)
{
    MakePeople();
    LogInAs("olga");
    // The import dialog, preset to owner 1, group 1, "wr-".
    DlgImportSecurity dialog(&Frame(), wxPoint(40, 40), RightsChoice{1, 1, "wr-"});
    const int result = RunModal<DlgImportSecurity>(&dialog, [&](DlgImportSecurity& d) {
        // A change is made first, so the check shows Escape throws it away rather than handing it
        // back.
        d.m_othersRightsChoice->SetSelection(2);
        PressKey(&d, WXK_ESCAPE);
    });
    // A single Escape press is enough to close the dialog with wxID_CANCEL.
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_FALSE(dialog.Choice()) << "nothing chosen";
}

}  // namespace
}  // namespace testsupport
