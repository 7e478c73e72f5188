// The document commands of the documents lists, in the real main window
// against the real plug-in: the menu a right click builds, and what its
// commands leave in the store and on disk.
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "document_actions_fixture.h"
#include "documents/document_opening.h"
#include "documents/window_document.h"
#include "ordinary_user.h"
#include "small_disk.h"

namespace testsupport {
namespace {

namespace fs = std::filesystem;

// Reads the file's bytes unchanged in binary mode; a file that cannot be opened gives an empty
// string rather than an exception, so the comparison that uses it simply fails.
std::string ReadWhole(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Returns the permission bits of the path itself, setuid, setgid and sticky included. lstat judges
// a link and not its target, and -1 for a path that cannot be examined never equals an expected
// mode such as 0600.
int Mode(const fs::path& path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0 ? static_cast<int>(status.st_mode & 07777) : -1;
}

// Holds each of the 256 byte values, zero included, twice in a row, 512 bytes in all, so a round
// trip through the store and the disk shows whether any byte was dropped, escaped or translated.
std::string EveryByte()
{
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes + bytes;
}

// The labels of a menu's items, "-" for a separator, "~" after a disabled
// item and "*" after a ticked one.
std::vector<std::string> Labels(const wxMenu& menu)
{
    std::vector<std::string> labels;
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator()) {
            labels.push_back("-");
            continue;
        }
        std::string label = item->GetItemLabelText().utf8_string();
        // The "~" marker lets an expectation such as "Check Out~" state in one string that an item
        // is present but disabled.
        if (!item->IsEnabled())
            label += "~";
        // An unticked check item shows as its bare label, so only a ticked one differs in the
        // expected list.
        if (item->IsCheckable() && item->IsChecked())
            label += "*";
        labels.push_back(label);
    }
    return labels;
}

using Texts = std::vector<std::string>;

// Reports holds three documents; locked.txt is checked out by a second user so that its lock
// commands can be seen disabled.
TEST_F(DocumentActionsTest, TheMenuOffersTheCommandsOfTheSelectedRows)
{
    const int64_t topic = Map().Topic("Reports");
    const int64_t first = Map().Document("A rather long document name.txt");
    Map().LinkDoc(topic, first);
    Map().LinkDoc(topic, Map().Document("b.txt"));
    Exec("INSERT IGNORE INTO user (user_id, name) VALUES (2, 'other')");
    const int64_t locked = Map().Document("locked.txt");
    Map().LinkDoc(topic, locked);
    Exec("UPDATE documents SET lock_user = 2, lock_timestamp = '20260301101500' WHERE id = " +
         std::to_string(locked));
    Show(topic);

    SelectRows(List(), {"A rather long document name.txt"});
    std::unique_ptr<wxMenu> menu = List().BuildDocumentMenu();
    ASSERT_TRUE(menu);
    // The title is the document's name cut to 20 characters: "A rather long document name.txt"
    // becomes "A rather long docume".
    EXPECT_EQ(menu->GetTitle(), "A rather long docume");
    EXPECT_EQ(Labels(*menu), (Texts{"A rather long docume", "-", "Open this document",
                                    "Save into..", "-", "Check Out", "Check-in", "Release Lock",
                                    "Rename", "Unlink", "Edit Scope", "Access Rights",
                                    "Properties"}));
    EXPECT_EQ(menu->GetHelpString(IdDocumentReleaseLock), "Cancel the check-out of ths document");
    EXPECT_EQ(menu->GetHelpString(IdDocumentOpen), "Open the selected document");
    // m_selection holds the selected rows as indices into m_records, and the one index here must
    // lead back to the first document's id.
    ASSERT_EQ(List().m_selection.size(), 1u);
    EXPECT_EQ(List().m_records[static_cast<size_t>(List().m_selection[0])].id, first);

    SelectRows(List(), {"locked.txt"});
    menu = List().BuildDocumentMenu();
    ASSERT_TRUE(menu);
    // The lock belongs to user 2, not to the logged-in user, so Check Out, Check-in and Release
    // Lock are listed but disabled, while the other commands stay enabled.
    EXPECT_EQ(Labels(*menu), (Texts{"locked.txt", "-", "Open this document", "Save into..", "-", "Check Out~",
                                    "Check-in~", "Release Lock~", "Rename", "Unlink", "Edit Scope",
                                    "Access Rights", "Properties"}));
    SelectRows(List(), {"locked.txt", "b.txt"});
    // With two rows the title names b.txt although locked.txt was selected first, the
    // single-document commands Rename, Access Rights and Properties drop out, and the lock
    // commands are enabled again.
    menu = List().BuildDocumentMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(Labels(*menu), (Texts{"b.txt", "-", "Open this document", "Save into..", "-",
                                    "Check Out", "Check-in", "Release Lock", "Unlink",
                                    "Edit Scope"}));

    // No menu without a row, for a row without a document, or while a
    // name is being edited.
    SelectRows(List(), {});
    EXPECT_FALSE(List().BuildDocumentMenu());
    SelectRows(List(), {"b.txt"});
    const long item = List().GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    // OnRename is given a row that is both selected and focused to put into editing.
    List().SetItemState(item, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    wxCommandEvent rename;
    List().OnRename(rename);
    ASSERT_TRUE(List().m_renaming);
    EXPECT_FALSE(List().BuildDocumentMenu());
    // m_renaming is cleared by hand so the next check fails only because of the zero id.
    List().m_renaming = false;
    // A zero id stands for a row that holds no document, which must give no menu even while the
    // row is selected.
    List().m_records[static_cast<size_t>(item)].id = 0;
    List().SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    EXPECT_FALSE(List().BuildDocumentMenu());
}

TEST_F(DocumentActionsTest, TheMenuTitleShowsTheDocumentsNameAsItIs)
{
    // "&" is a mnemonic to the toolkit's labels, "_" to GTK's and a tab
    // starts an accelerator.
    const int64_t topic = Map().Topic("Files");
    // A single "&" and a doubled "&&" must both appear exactly as typed, not as mnemonics.
    Map().LinkDoc(topic, Map().Document("my_file &co & R&&D"));
    // The tab comes out as a space in the title, so it cannot start an accelerator, while the "_"
    // is kept.
    Map().LinkDoc(topic, Map().Document("tab\there_.txt"));
    Show(topic);
    const struct {
        const char* title;
        const char* shown;
    } cases[] = {
        {"my_file &co & R&&D", "my_file &co & R&&D"},
        {"tab\there_.txt", "tab here_.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        SelectRows(List(), {c.title});
        const std::unique_ptr<wxMenu> menu = List().BuildDocumentMenu();
        ASSERT_TRUE(menu);
        wxMenuItem* title = menu->FindItemByPosition(0);
        EXPECT_EQ(title->GetItemLabelText().utf8_string(), c.shown);
        // Checks what the item actually displays as well as its label text, so an escape that the
        // label hides still shows up.
        EXPECT_EQ(ShownText(title), c.shown);
    }
}

TEST_F(DocumentActionsTest, InheritableSwitchesEveryRowAndUnlinkReloadsTheTopic)
{
    const int64_t cls = Map().Topic("Vehicles");
    const int64_t topic = Map().Topic("Cars");
    // Cars gets a superclass, which the topic must report before the inheritable command is looked
    // at.
    Map().ClassLink(cls, topic, true);
    const int64_t a = Map().Document("a.txt");
    const int64_t b = Map().Document("b.txt");
    Map().LinkDoc(topic, a, true);
    Map().LinkDoc(topic, b, false);
    Show(topic);
    ASSERT_TRUE(Frame().m_currentTopic.has_superclass);
    const auto flags = [&] {
        return Select("SELECT inheritable FROM node_doc WHERE id_node = " + std::to_string(topic) +
                      " ORDER BY id_doc");
    };

    SelectRows(List(), {"a.txt", "b.txt"});
    std::unique_ptr<wxMenu> menu = List().BuildDocumentMenu();
    ASSERT_TRUE(menu);
    // With one row of each kind the item is unticked, so choosing it makes every selected row
    // inheritable, and choosing it again while ticked clears them all.
    EXPECT_FALSE(menu->IsChecked(IdDocumentInheritable)) << "one row is not inheritable";
    ChooseCommand(List(), IdDocumentInheritable);
    // Rows come in id_doc order, a.txt before b.txt.
    EXPECT_EQ(flags(), (Table{{"1"}, {"1"}}));
    menu = List().BuildDocumentMenu();
    EXPECT_TRUE(menu->IsChecked(IdDocumentInheritable));
    ChooseCommand(List(), IdDocumentInheritable);
    EXPECT_EQ(flags(), (Table{{"0"}, {"0"}}));
    // The list's own records follow the store without the topic being shown again.
    for (const DocumentRecord& row : List().m_records)
        EXPECT_FALSE(row.inheritable) << row.title;

    SelectRows(List(), {"a.txt"});
    ChooseCommand(List(), IdDocumentUnlink);
    EXPECT_EQ(LinkedTitles(topic), Texts{"b.txt"});
    // Unlinking a.txt from its only topic leaves it linked to the orphans holder instead of
    // nowhere.
    EXPECT_EQ(LinkedTitles(NodeIdOrphans), Texts{"a.txt"}) << "a document without topic";
    // The list is reloaded through a queued event rather than at once, so pending events are run
    // before the shown titles are compared.
    HandlePendingEvents();
    EXPECT_EQ(Titles(List()), Texts{"b.txt"});
}

TEST_F(DocumentActionsTest, AddLinksSearchHitsToTheShownTopicWhenTheUserMayWriteIt)
{
    const int64_t source = Map().Topic("Archive");
    std::vector<int64_t> found;
    for (const char* title : {"quarterly alpha.txt", "quarterly beta.txt", "quarterly gamma.txt"}) {
        found.push_back(Map().Document(title));
        Map().LinkDoc(source, found.back());
    }
    const int64_t topic = Map().Topic("Budget");
    Map().LinkDoc(topic, Map().Document("own.txt"));
    Show(topic);

    // The hits are found by the store's own search, not inserted into the list directly.
    DocumentsList& hits = SearchList("quarterly");
    ASSERT_EQ(Titles(hits),
              (Texts{"quarterly alpha.txt", "quarterly beta.txt", "quarterly gamma.txt"}));
    // The page that holds the search list is renamed to show the number of hits.
    EXPECT_EQ(m_searchPages->GetPageText(1), "Documents ( 3 )");
    EXPECT_EQ(hits.GetDropTarget(), nullptr) << "search lists take no drops";
    SelectRows(hits, Titles(hits));
    std::unique_ptr<wxMenu> menu = hits.BuildDocumentMenu();
    ASSERT_TRUE(menu);
    // A search list offers Add in place of the topic list's Rename, Unlink and rights commands.
    EXPECT_EQ(Labels(*menu), (Texts{"quarterly alpha.txt", "-", "Add this document",
                                    "Open this document", "Save into..", "-",
                                    "Check Out", "Check-in", "Release Lock"}));

    // The counters are reset so that only the calls made by Add are compared.
    g_StoreCalls = StoreCalls();
    ChooseCommand(hits, IdDocumentAdd);
    // One LinkDoc call per selected row, in list order, each to the topic shown in the main
    // window.
    EXPECT_EQ(g_StoreCalls.links,
              (std::vector<std::pair<int64_t, int64_t>>{
                  {topic, found[0]}, {topic, found[1]}, {topic, found[2]}}));
    // The topic is read once after all three links, not once per document.
    EXPECT_EQ(g_StoreCalls.topicReads, 1) << "the topic is read again once";
    const Texts all{"own.txt", "quarterly alpha.txt", "quarterly beta.txt", "quarterly gamma.txt"};
    EXPECT_EQ(LinkedTitles(topic), all);
    // Only the set of titles is compared, since the order of the main list is not what this test
    // checks.
    Texts shown = Titles(List());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, all);
    // Added again: still one link each.
    ChooseCommand(hits, IdDocumentAdd);
    EXPECT_EQ(LinkedTitles(topic), all);

    // The orphans holder takes no documents; nor does a topic the user may
    // only read, even when the command runs.
    Show(NodeIdOrphans);
    // The orphans holder is shown in the main window, and Add must be disabled for it.
    menu = hits.BuildDocumentMenu();
    EXPECT_FALSE(menu->IsEnabled(IdDocumentAdd));
    Exec("INSERT IGNORE INTO user (user_id, name) VALUES (2, 'other')");
    // The topic belongs to user 2 and group 99 with the rights given, leaving the logged-in user
    // able only to read it.
    const int64_t readOnly = Map().Topic("Minutes", "wrr", 2, 99);
    Show(readOnly);
    menu = hits.BuildDocumentMenu();
    EXPECT_FALSE(menu->IsEnabled(IdDocumentAdd));
    g_StoreCalls = StoreCalls();
    wxCommandEvent add;
    // Calling the handler directly skips the disabled menu item, so only the handler's own check
    // keeps the store unchanged.
    hits.OnAddDocument(add);
    EXPECT_TRUE(g_StoreCalls.links.empty());
    EXPECT_TRUE(LinkedTitles(readOnly).empty());
}

// Seven documents linked to Papers, each serving one case of Save into: plain bytes, one deleted
// later, a web address, and names made to collide with a file, a folder or a link.
class SaveIntoTest : public DocumentActionsTest {
protected:
    void SetUp() override
    {
        DocumentActionsTest::SetUp();
        m_folder = fs::path(Home()) / "saved";
        fs::create_directories(m_folder);
        m_topic = Map().Topic("Papers");
        // Ids are kept by title so that a test can delete a document from the store while its row
        // is still listed.
        for (const auto& [title, body] : std::vector<std::pair<std::string, std::string>>{
                 {"all bytes.bin", EveryByte()},
                 {"second.txt", "two"},
                 {"gone.txt", "lost"},
                 {"http://example.org/page", ""},
                 {"exists.txt", "new text"},
                 {"dir.txt", "in a folder"},
                 {"dangling.txt", "through a link"}})
            m_ids[title] = Link(title, body);
    }

    int64_t Link(const std::string& title, const std::string& body)
    {
        const int64_t doc = Document(title, body);
        Map().LinkDoc(m_topic, doc);
        return doc;
    }

    // "Save into.." on the rows, the folder chosen (or the chooser
    // cancelled with an empty folder), the messages answered in turn.
    void SaveInto(const Texts& titles, const fs::path& folder,
                  const std::vector<ExpectMessageBox>& messages = {})
    {
        SelectRows(List(), titles);
        // The chooser is expected first, then each message in the given order, and
        // CheckUnmetExpectations fails the test if any of them never appeared.
        GtestModalHook hook(__FILE__, __LINE__, "SaveInto");
        // An empty folder becomes an empty path, which makes ExpectFolder cancel the chooser.
        const ExpectFolder chooser(wxString::FromUTF8(folder.string()));
        hook.AddExpectation(chooser);
        for (const ExpectMessageBox& message : messages)
            hook.AddExpectation(message);
        ChooseCommand(List(), IdDocumentSaveInto);
        hook.CheckUnmetExpectations();
    }

    // The full path in the form that the messages print it.
    wxString In(const std::string& name) { return wxString::FromUTF8((m_folder / name).string()); }

    Texts Files()
    {
        Texts names;
        for (const auto& entry : fs::directory_iterator(m_folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_folder;
    int64_t m_topic = 0;
    std::map<std::string, int64_t> m_ids;
};

TEST_F(SaveIntoTest, WritesEachRowAndGoesOnPastADeletedDocument)
{
    Show(m_topic);
    // The cancelled chooser needs no message expectations, and nothing may be written.
    SaveInto({"all bytes.bin"}, "");
    EXPECT_TRUE(Files().empty()) << "a cancelled chooser saves nothing";

    // The document is deleted after the topic is shown, so its row is still listed when the
    // command runs.
    Exec("DELETE FROM documents WHERE id = " + std::to_string(m_ids["gone.txt"]));
    // The missing document costs one message, and the rows after it are still saved.
    SaveInto({"all bytes.bin", "gone.txt", "second.txt"}, m_folder,
             {ExpectMessageBox("The document \"gone.txt\" no longer exists.", "Save File")});
    EXPECT_EQ(Files(), (Texts{"all bytes.bin", "second.txt"}));
    EXPECT_EQ(ReadWhole(m_folder / "all bytes.bin"), EveryByte());
    EXPECT_EQ(fs::file_size(m_folder / "all bytes.bin"), 512u);
    EXPECT_EQ(ReadWhole(m_folder / "second.txt"), "two");
    // A newly saved file can be read and written by its owner alone.
    EXPECT_EQ(Mode(m_folder / "second.txt"), 0600);

    SaveInto({"http://example.org/page"}, m_folder,
             {ExpectMessageBox("This document is a web address: there is no file to save.\n"
                               "http://example.org/page",
                               "Save File")});
    // The web address is neither written to disk nor opened.
    EXPECT_EQ(Files(), (Texts{"all bytes.bin", "second.txt"})) << "nothing written, no browser";
}

TEST_F(SaveIntoTest, AsksBeforeReplacingAndNeverWritesThroughAFolderOrALink)
{
    Show(m_topic);
    // A file that the save will collide with, holding different text.
    std::ofstream(m_folder / "exists.txt") << "old text";
    const ExpectMessageBox replace(
        wxString::Format("The file %s exists already.\nDo you want to replace it ?", In("exists.txt")),
        "Save File", wxID_NO);
    SaveInto({"exists.txt"}, m_folder, {replace});
    EXPECT_EQ(ReadWhole(m_folder / "exists.txt"), "old text") << "No keeps the file";
    SaveInto({"exists.txt"}, m_folder,
             {ExpectMessageBox(wxString::Format("The file %s exists already.\nDo you want to "
                                                "replace it ?",
                                                In("exists.txt")),
                               "Save File", wxID_YES)});
    EXPECT_EQ(ReadWhole(m_folder / "exists.txt"), "new text");

    // A folder takes the file's place: the save reports a failure and leaves the folder in place.
    fs::create_directory(m_folder / "dir.txt");
    SaveInto({"dir.txt"}, m_folder,
             {ExpectMessageBox("The document could not be written to the file:\n" + In("dir.txt"),
                               "Save File")});
    EXPECT_TRUE(fs::is_directory(m_folder / "dir.txt"));

    // A link in the file's place is replaced, its target never written.
    fs::create_symlink(m_folder / "elsewhere.txt", m_folder / "dangling.txt");
    SaveInto({"dangling.txt"}, m_folder,
             {ExpectMessageBox(wxString::Format("The file %s exists already.\nDo you want to "
                                                "replace it ?",
                                                In("dangling.txt")),
                               "Save File", wxID_YES)});
    // The link is replaced by a regular file holding the document, and the missing target is never
    // created.
    EXPECT_FALSE(fs::is_symlink(m_folder / "dangling.txt"));
    EXPECT_EQ(ReadWhole(m_folder / "dangling.txt"), "through a link");
    EXPECT_FALSE(fs::exists(m_folder / "elsewhere.txt"));
}

// The folder would let the save replace a file the user may not write: it is
// kept, and the user told as for a folder they may not write.
TEST_F(SaveIntoTest, AFileTheUserMayNotWriteIsKeptAndTheUserTold)
{
    Show(m_topic);
    const TempDir place;
    const fs::path folder = OrdinaryUserFolder(place.path());
    // The body runs through AsOrdinaryUser, so the 0444 mode is what decides whether exists.txt
    // may be written.
    AsOrdinaryUser([&] {
        std::ofstream(folder / "exists.txt") << "old text";
        std::ofstream(folder / "second.txt") << "old two";
        ASSERT_EQ(chmod((folder / "exists.txt").c_str(), 0444), 0);
        const auto replace = [&](const std::string& name, int answer) {
            return ExpectMessageBox(wxString::Format("The file %s exists already.\nDo you want to "
                                                     "replace it ?",
                                                     wxString::FromUTF8((folder / name).string())),
                                    "Save File", answer);
        };
        // Yes to the replace question is followed by the failure message, and exists.txt is left
        // untouched.
        SaveInto({"exists.txt"}, folder,
                 {replace("exists.txt", wxID_YES),
                  ExpectMessageBox("The document could not be written to the file:\n" +
                                       wxString::FromUTF8((folder / "exists.txt").string()),
                                   "Save File")});
        SaveInto({"second.txt"}, folder, {replace("second.txt", wxID_YES)});
        EXPECT_EQ(ReadWhole(folder / "exists.txt"), "old text");
        EXPECT_EQ(Mode(folder / "exists.txt"), 0444);
        EXPECT_EQ(ReadWhole(folder / "second.txt"), "two") << "a file the user may write";
        Texts left;
        for (const auto& entry : fs::directory_iterator(folder))
            left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        // A failed replacement leaves no extra file behind in the folder.
        EXPECT_EQ(left, (Texts{"exists.txt", "second.txt"}));
    });
}

TEST_F(SaveIntoTest, AReplacementThatFillsTheDiskKeepsTheEarlierFile)
{
    const fs::path small = fs::path(Home()) / "small";
    fs::create_directories(small);
    // Where the small disk cannot be mounted the test ends early without checking anything.
    if (!testsupport::MountSmallDisk(small, "size=64k"))
        return;
    // 200000 bytes cannot fit on a 64k disk, while the 20000 bytes already there can.
    Link("large.bin", std::string(200000, 'l'));
    const std::string earlier(20000, 'e');
    std::ofstream(small / "large.bin", std::ios::binary) << earlier;
    Show(m_topic);
    const wxString path = wxString::FromUTF8((small / "large.bin").string());
    SaveInto({"large.bin"}, small,
             {ExpectMessageBox(wxString::Format("The file %s exists already.\nDo you want to "
                                                "replace it ?",
                                                path),
                               "Save File", wxID_YES),
              ExpectMessageBox("The document could not be written to the file:\n" + path,
                               "Save File")});
    // The earlier file survives a replacement that runs out of space, so it is not truncated
    // before the new bytes are safely written.
    EXPECT_EQ(ReadWhole(small / "large.bin"), earlier);
    Texts left;
    for (const auto& entry : fs::directory_iterator(small))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, Texts{"large.bin"}) << "no temporary file left";
    // A detached unmount lets the small disk go even while something still holds it open.
    umount2(small.c_str(), MNT_DETACH);
}

TEST_F(DocumentActionsTest, OpenWritesIntoThePrivateTmpFolderAndStartsTheProgram)
{
    // The launcher is saved so that it can be restored once the test ends.
    const DocumentLauncher saved = CurrentDocumentLauncher();
    std::vector<std::vector<wxString>> started;
    // Started programs are recorded rather than run, and each start reports success.
    CurrentDocumentLauncher().startProcess = [&](const std::vector<wxString>& argv) {
        started.push_back(argv);
        return true;
    };
    // Documents with a txt extension open with /usr/bin/env.
    g_MimeTypes = {"txt"};
    g_MimeApplications = {"/usr/bin/env"};

    const int64_t topic = Map().Topic("Letters");
    Map().LinkDoc(topic, Document("notes.txt", EveryByte()));
    Map().LinkDoc(topic, Map().Document("plan.VelmoraReport", "<report/>", "VelmoraReport"));
    const int64_t gone = Map().Document("gone.txt", "lost");
    Map().LinkDoc(topic, gone);
    Show(topic);
    // Deleted after the topic is shown, so gone.txt is still listed when Open runs.
    Exec("DELETE FROM documents WHERE id = " + std::to_string(gone));

    SelectRows(List(), {"notes.txt", "plan.VelmoraReport", "gone.txt"});
    WithMessages({{"The document \"gone.txt\" no longer exists.", "Open File"}},
                 [&] { ChooseCommand(List(), IdDocumentOpen); });
    const fs::path tmp = fs::path(g_DocsFolder.utf8_string()) / "tmp";
    const wxString path = wxString::FromUTF8((tmp / "notes.txt").string());
    // Of the three rows only notes.txt starts a program: the report template starts none, and the
    // deleted document produces its message instead.
    ASSERT_EQ(started.size(), 1u) << "a report template starts no program";
    EXPECT_EQ(started[0], (std::vector<wxString>{"/usr/bin/env", path}));
    EXPECT_EQ(ReadWhole(tmp / "notes.txt"), EveryByte());
    // The private tmp folder is open to its owner alone.
    EXPECT_EQ(Mode(tmp), 0700);
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(tmp))
        written.push_back(entry.path().filename().string());
    // Only notes.txt was written, not the report template or the deleted document.
    EXPECT_EQ(written, std::vector<std::string>{"notes.txt"});

    // Activating a row opens it too.
    SelectRows(List(), {"notes.txt"});
    wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, IdDocumentsList);
    // Row 0 is the activated row, and the event is given the list as its source, as the list
    // control would send it.
    activate.m_itemIndex = 0;
    activate.SetEventObject(&List());
    List().ProcessWindowEvent(activate);
    // Activation starts a second program, as choosing Open did.
    EXPECT_EQ(started.size(), 2u);
    CurrentDocumentLauncher() = saved;
}

}  // namespace
}  // namespace testsupport
