// The document properties dialog, built directly for a row of the documents
// list, against the real store and a real main window.
#include <wx/listctrl.h>
#include <wx/stattext.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "browse/command_ids.h"
#include "documents/document_opening.h"
#include "documents/documents_list.h"
#include "documents/file_props.h"
#include "edit_cycle_fixture.h"

namespace testsupport {
namespace {

// Extends the edit-cycle fixture for the document properties dialog. SetUp swaps in a launcher
// lookup that does no desktop work and makes sure the refresh-topic event exists. TearDown puts
// back the mime tables, the admin flag and the launcher, so each test starts from the same
// globals. The helpers read the dialog's labels and its topics list, and build the list's
// activation event.
class FilePropsTest : public EditCycleTest {
protected:
    void SetUp() override
    {
        EditCycleTest::SetUp();
        // The desktop's lookup starts xdg-mime, a second or more of shell
        // per dialog; the test of "Open with" puts the real one back.
        m_savedLauncher = CurrentDocumentLauncher();
        // The lambda ignores the file name and returns an empty wxString, so building a dialog
        // starts no external lookup.
        CurrentDocumentLauncher().defaultApplication = [](const wxString&) { return wxString(); };
        // Start-up builds it; unlinking from the topic on display posts it.
        if (!g_RefreshTopicEvent)
            g_RefreshTopicEvent = new wxCommandEvent(wxEVT_MENU, IdRefreshTopic);
    }
    // Runs before the base TearDown, so the globals a test changed are reset while the main window
    // still exists.
    void TearDown() override
    {
        g_MimeTypes.clear();
        g_MimeApplications.clear();
        g_IsAdmin = false;
        CurrentDocumentLauncher() = m_savedLauncher;
        EditCycleTest::TearDown();
    }
    // Assigning it back in TearDown also undoes the "Open with" test's switch to the system
    // lookup.
    DocumentLauncher m_savedLauncher;

    // The row of the documents list of the topic on display with that title.
    DocumentRecord ListRow(const wxString& title)
    {
        // Matches the whole title exactly and returns the first match. With no match it records a
        // non-fatal failure and returns a default record, so the test can go on and report more.
        for (const DocumentRecord& row : Doc().m_documentsList->m_records)
            if (row.title == title)
                return row;
        ADD_FAILURE() << "no row " << title;
        return {};
    }

    // Walks depth first: each child's own label comes before those of its descendants.
    // GetLabelText drops mnemonic markers, so a "&" the dialog escaped compares as the one
    // character the user sees.
    static std::vector<std::string> Labels(wxWindow* window)
    {
        std::vector<std::string> labels;
        for (wxWindow* child : window->GetChildren()) {
            if (auto* text = dynamic_cast<wxStaticText*>(child))
                labels.push_back(text->GetLabelText().utf8_string());
            for (const std::string& label : Labels(child))
                labels.push_back(label);
        }
        return labels;
    }
    // Compares whole labels, not substrings, so "Owner :" does not match a longer line.
    static bool Shows(wxWindow* window, const std::string& label)
    {
        const std::vector<std::string> labels = Labels(window);
        return std::find(labels.begin(), labels.end(), label) != labels.end();
    }

    // Besides reading the visible rows, checks that m_topicNames and m_topicIds still line up with
    // them. Unlinking must remove one entry from all three at once.
    static std::vector<std::string> TopicRows(DlgFileProps& dialog)
    {
        std::vector<std::string> rows;
        for (long i = 0; i < dialog.m_topicsList->GetItemCount(); ++i)
            rows.push_back(dialog.m_topicsList->GetItemText(i).utf8_string());
        EXPECT_EQ(rows, dialog.m_topicNames) << "rows and names stay parallel";
        EXPECT_EQ(rows.size(), dialog.m_topicIds.size());
        return rows;
    }

    // Sends the same event a double click or Enter would, through the list control, so it reaches
    // the dialog's handler by normal propagation.
    static void Activate(DlgFileProps& dialog, long row)
    {
        wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, IdLinkedTopicsList);
        event.m_itemIndex = row;
        event.SetEventObject(dialog.m_topicsList);
        dialog.m_topicsList->ProcessWindowEvent(event);
    }

    // Counts links to every topic, including ones the user cannot read.
    int64_t Links(int64_t document)
    {
        return Count("SELECT COUNT(*) FROM node_doc WHERE id_doc = " + std::to_string(document));
    }
};

// Only lowercase 'w' and 'r' and '-' have texts; an uppercase letter, any other letter or NUL
// gives the error text.
TEST(RightsText, EachLetterHasItsText)
{
    const std::pair<char, const char*> cases[] = {
        {'w', "Write"}, {'r', "Read"}, {'-', "   -   "}, {'x', "!! Error !!"}, {'W', "!! Error !!"},
        {'\0', "!! Error !!"}};
    for (const auto& [letter, text] : cases)
        EXPECT_EQ(RightsText(letter), text) << int(letter);
}

// The cases share one main window. The first case logs in single-user, and later cases only switch
// g_SingleUser, so the dialog layout follows that flag.
TEST_F(FilePropsTest, ShowsTheDocumentOnSingleAndMultiUserConnections)
{
    struct Case {
        const char* what;
        bool multiUser;
        bool locked;
        int64_t group;
        std::string groupShown;
        const char* screenshot;
    };
    // Group 5 gets a name in the store; group 77 has none, and the dialog shows "Unknown" for it.
    Exec("INSERT INTO groups (group_id, name) VALUES (5, 'Editors')");
    const Case cases[] = {
        {"single-user, unlocked", false, false, 1, "", "document_properties_single_user"},
        {"multi-user, locked, group from the store", true, true, 5, "Editors",
         "document_properties_multi_user"},
        {"multi-user, unknown group", true, false, 77, "Unknown", nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh topic for each case keeps each dialog's topics list to one row, which the check
        // after the lock text reads back as "Shelf " plus n - 1.
        const int64_t topic = Map().Topic("Shelf " + std::to_string(n++));
        // "&" and "_" in the name are no mnemonics.
        const int64_t document =
            Map().Document("R&D_report.odt", "0123456789", "odt", "wr-", 1, c.group);
        Map().LinkDoc(topic, document);
        if (c.locked) {
            // The user's name holds "&", which checks the escaping in the lock line.
            Exec("INSERT IGNORE INTO user (user_id, name) VALUES (2, 'ann & co')");
            Exec("UPDATE documents SET lock_user = 2, lock_timestamp = '20260301101500', "
                 "lock_descr = 'Fixing R&D tables' WHERE id = " + std::to_string(document));
        }
        if (!m_frame) {
            LogIn(c.multiUser);
            OpenMainWindow();
        }
        // Set after login on every pass, not only the first, so each case picks its own layout.
        g_SingleUser = !c.multiUser;
        ShowTopic(topic);
        DocumentRecord row = ListRow("R&D_report.odt");
        // The list row carries no group name, so any group name the dialog shows comes from its
        // own lookup in the store.
        ASSERT_TRUE(row.group_name.empty());
        // Built directly and never run modally, so its fields and labels can be inspected without
        // anyone answering it.
        DlgFileProps dialog(Doc().m_documentsList, row);

        EXPECT_TRUE(Shows(&dialog, "R&D_report.odt"));
        EXPECT_TRUE(Shows(&dialog, row.size_text.utf8_string()));
        EXPECT_TRUE(Shows(&dialog, row.date_cre_text.utf8_string()));
        EXPECT_EQ(Shows(&dialog, "Owner :"), c.multiUser);
        EXPECT_EQ(Shows(&dialog, "Access rights"), c.multiUser);
        if (c.multiUser) {
            EXPECT_EQ(dialog.m_groupText, c.groupShown);
            EXPECT_TRUE(Shows(&dialog, c.groupShown));
            EXPECT_EQ(dialog.m_rightsTexts[0], "Write");
            EXPECT_EQ(dialog.m_rightsTexts[1], "Read");
            EXPECT_EQ(dialog.m_rightsTexts[2], "   -   ");
        }
        if (c.locked) {
            // Built from the row's own formatted timestamp, so the check does not depend on the
            // date format.
            const std::string lockLine =
                "Locked by : ann & co (" + row.lock_timestamp_text.utf8_string() + ")";
            EXPECT_EQ(dialog.m_lockLineText, lockLine);
            EXPECT_TRUE(Shows(&dialog, lockLine));
            EXPECT_FALSE(row.lock_timestamp_text.empty());
            EXPECT_TRUE(Shows(&dialog, "Fixing R&D tables"));
        } else {
            EXPECT_EQ(dialog.m_lockLineText, "Last update reason");
        }
        EXPECT_TRUE(Shows(&dialog, "Comment : "));
        EXPECT_EQ(TopicRows(dialog), (std::vector<std::string>{"Shelf " + std::to_string(n - 1)}));
        // Only the named cases are captured. Handling events and yielding lets the dialog paint
        // first, and hiding it before the loop ends lets it be destroyed with the iteration.
        if (c.screenshot) {
            dialog.Show();
            HandlePendingEvents();
            wxYield();
            EXPECT_TRUE(SaveScreenshot(&dialog, c.screenshot));
            dialog.Hide();
        }
    }
}

// Gives the desktop lookup a private setup: a desktop entry and a default-applications list under
// the test's home, with the XDG variables pointed there. Removing XDG_CURRENT_DESKTOP keeps
// desktop-specific lists out of the lookup.
TEST_F(FilePropsTest, OpenWithNamesWhatOpeningWouldRun)
{
    // The desktop's associations of the test's own home folder.
    namespace fs = std::filesystem;
    const fs::path share = fs::path(Home()) / "xdg-share";
    const fs::path config = fs::path(Home()) / "xdg-config";
    fs::create_directories(share / "applications");
    fs::create_directories(config);
    std::ofstream(share / "applications" / "velmoratest.desktop")
        << "[Desktop Entry]\nType=Application\nName=Viewer\n"
           "Exec=/opt/tools/velmora-pdfview %f\nMimeType=application/pdf;\n";
    std::ofstream(config / "mimeapps.list")
        << "[Default Applications]\napplication/pdf=velmoratest.desktop\n";
    setenv("XDG_DATA_HOME", share.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    unsetenv("XDG_CURRENT_DESKTOP");
    // The real lookup is used only in this test; TearDown puts the fixture's stub back.
    CurrentDocumentLauncher().defaultApplication = SystemDocumentLauncher().defaultApplication;

    // The two lists are parallel: "vlm" runs "/usr/local/bin/vlm viewer". "pdf2" never matches
    // "paper.pdf", so the table compares the whole extension.
    g_MimeTypes = {"vlm", "pdf2"};
    g_MimeApplications = {"/usr/local/bin/vlm viewer", "/bin/other"};
    const int64_t topic = Map().Topic("Library");
    for (const char* title : {"map.vlm", "map.VLM", "paper.pdf", "blob.zzqq9", "noextension"})
        Map().LinkDoc(topic, Map().Document(title));
    LogIn();
    OpenMainWindow();
    ShowTopic(topic);
    // For "paper.pdf" the expected text is just the program's base name from the entry's Exec
    // line, without its folder or "%f".
    const std::pair<const char*, const char*> cases[] = {
        {"map.vlm", "/usr/local/bin/vlm viewer"},  // the table's entry, as stored
        {"map.VLM", "No application"},             // the table matches exactly
        {"paper.pdf", "velmora-pdfview"},          // the desktop's default program
        {"blob.zzqq9", "No application"},
        {"noextension", "No application"},
    };
    for (const auto& [title, shown] : cases) {
        DlgFileProps dialog(Doc().m_documentsList, ListRow(title));
        EXPECT_EQ(dialog.m_openWithText, shown) << title;
        EXPECT_TRUE(Shows(&dialog, shown)) << title;
    }
    // The table comes before the desktop.
    g_MimeTypes.push_back("pdf");
    // Once "pdf" is also in the table, its entry wins over the desktop default for the same file.
    g_MimeApplications.push_back("/opt/table-pdf");
    EXPECT_EQ(OpeningApplicationName("paper.pdf"), "/opt/table-pdf");
}

TEST_F(FilePropsTest, LinkedTopicsAreShownAndUnlinkedOnTheDialogsOwnDocument)
{
    const int64_t alpha = Map().Topic("Alpha");
    const int64_t beta = Map().Topic("Beta");
    const int64_t gamma = Map().Topic("Gamma");
    // Hidden is made with arguments the other topics lack. The dialog leaves it out of its list,
    // yet its link still counts in Links.
    const int64_t hidden = Map().Topic("Hidden", "ww-", 2, 2);
    const int64_t document = Map().Document("shared.txt");
    // Linked out of order; the dialog still lists the readable topics by name.
    for (int64_t topic : {gamma, alpha, hidden, beta})
        Map().LinkDoc(topic, document);
    // Beta's list starts with another document, which the list selects
    // first once Beta is shown.
    Map().LinkDoc(beta, Map().Document("aaa first.txt"));
    LogIn(true);
    // Cleared after login, so the dialog filters topics by read rights rather than admin mode.
    g_IsAdmin = false;
    OpenMainWindow();
    ShowTopic(alpha);
    DlgFileProps dialog(Doc().m_documentsList, ListRow("shared.txt"));
    // Only the topics the user may read, by name.
    ASSERT_EQ(TopicRows(dialog), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));

    // Activating the row of the topic already on display changes neither the current topic nor the
    // history length.
    const size_t visits = g_HistoryTopicIds.size();
    Activate(dialog, 0);
    EXPECT_EQ(g_CurrentTopicId, alpha) << "the topic on display: nothing happens";
    EXPECT_EQ(g_HistoryTopicIds.size(), visits);

    Activate(dialog, 1);
    EXPECT_EQ(g_CurrentTopicId, beta);
    ASSERT_FALSE(g_HistoryTopicIds.empty());
    EXPECT_EQ(g_HistoryTopicIds.at(static_cast<size_t>(g_HistoryPosition)), beta);
    EXPECT_EQ(g_HistoryTitles.at(static_cast<size_t>(g_HistoryPosition)), "Beta");
    // The list shows Beta's documents now, with the other one selected: the
    // dialog still acts on its own.
    ASSERT_EQ(Doc().m_documentsList->m_records.size(), 2u);
    // Selecting the other document in the list shows that UnlinkTopic works on the dialog's own
    // document, not on whatever the list has selected.
    for (size_t i = 0; i < 2; ++i)
        if (Doc().m_documentsList->m_records[i].title == "aaa first.txt")
            Doc().m_documentsList->m_selection = {static_cast<int64_t>(i)};

    // Another topic: only its row goes.
    dialog.UnlinkTopic(0);
    EXPECT_EQ(TopicRows(dialog), (std::vector<std::string>{"Beta", "Gamma"}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM node_doc WHERE id_doc = " + std::to_string(document) +
                    " AND id_node = " + std::to_string(alpha)),
              0);
    EXPECT_EQ(Links(document), 3) << "Beta, Gamma and Hidden keep theirs";
    HandlePendingEvents();
    EXPECT_EQ(Doc().m_documentsList->m_records.size(), 2u);

    // The topic on display: the main window shows it again without the
    // document.
    dialog.UnlinkTopic(0);
    EXPECT_EQ(TopicRows(dialog), (std::vector<std::string>{"Gamma"}));
    HandlePendingEvents();
    ASSERT_EQ(Doc().m_documentsList->m_records.size(), 1u);
    EXPECT_EQ(Doc().m_documentsList->m_records.at(0).title, "aaa first.txt");
    EXPECT_EQ(Links(document), 2);

    // The row that moved up acts on its own topic.
    Activate(dialog, 0);
    EXPECT_EQ(g_CurrentTopicId, gamma);
    // Of the links not to Hidden, the only one left is Gamma's.
    EXPECT_EQ(Map().Value("SELECT id_node FROM node_doc WHERE id_doc = " +
                          std::to_string(document) + " AND id_node <> " + std::to_string(hidden)),
              gamma);
}

// Checks both that MayUnlink answers per case and that UnlinkTopic itself refuses when not
// offered; the store count shows whether the link went.
TEST_F(FilePropsTest, UnlinkIsOfferedOnlyWithTheRightsAndForTheTopicsOwnDocument)
{
    struct Case {
        const char* what;
        std::string rights;
        int64_t owner;
        bool inherited;
        bool topicReadable;
        bool admin;
        bool offered;
    };
    const Case cases[] = {
        {"the owner's document", "wr-", 1, false, true, false, true},
        {"a document the user may only read", "wrr", 2, false, true, false, false},
        {"an inherited document", "wr-", 1, true, true, false, false},
        {"a topic the user may not read", "wr-", 1, false, false, false, false},
        {"administrator mode", "rrr", 2, false, true, true, true},
    };
    const int64_t topic = Map().Topic("Desk");
    LogIn(true);
    OpenMainWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_IsAdmin = c.admin;
        // Built by hand rather than read from the list, so each case sets the rights, owner, group
        // and inherited flag exactly.
        DocumentRecord row;
        row.id = Map().Document(c.what);
        row.title = c.what;
        row.user_id = row.group_id = c.owner;
        // Three letters plus the NUL fill the record's rights field.
        std::strcpy(row.rights, c.rights.c_str());
        row.inherited = c.inherited;
        Map().LinkDoc(topic, row.id);
        // The parent is the main frame, not the documents list; the dialog still finds the topic
        // through the document's link in the store.
        DlgFileProps dialog(m_frame, row);
        ASSERT_EQ(dialog.m_topicIds, (std::vector<int64_t>{topic}));
        // Overwrites the dialog's cached owner, group and rights for the topic after it is built,
        // so MayUnlink decides from these values.
        if (!c.topicReadable) {
            // As a topic whose rights changed since the list was read.
            dialog.m_topicOwnerIds[0] = dialog.m_topicGroupIds[0] = 2;
            dialog.m_topicRights[0] = "ww-";
        }
        EXPECT_EQ(dialog.MayUnlink(0), c.offered);
        // Called in every case, even when not offered, so the count below proves the refusal.
        dialog.UnlinkTopic(0);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM node_doc WHERE id_doc = " + std::to_string(row.id) +
                        " AND id_node = " + std::to_string(topic)),
                  c.offered ? 0 : 1);
    }
}

}  // namespace
}  // namespace testsupport
