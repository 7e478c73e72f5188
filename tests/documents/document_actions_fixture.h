// The document commands in the real main window: the topic's documents list,
// a search window's list filled from the store's search hits, and the store
// calls the commands make, recorded on their way to the real plug-in.
#pragma once

#include <wx/dirdlg.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "body_text.h"
#include "browse/command_ids.h"
#include "dialog_expectations.h"
#include "documents/document_actions.h"
#include "documents/documents_list.h"
#include "edit_cycle_fixture.h"
#include "shell/globals.h"
#include "shell/plugin_binding.h"

namespace testsupport {

// The folder GTK's chooser would hand over if it were accepted now; empty
// while it has none. The toolkit's own functions, found in the running
// program: the toolkit's headers are not installed.
inline wxString ChooserFolder(wxDirDialog* dialog)
{
    using GetFilename = char* (*)(void*);
    using Free = void (*)(void*);
    static const auto getFilename =
        reinterpret_cast<GetFilename>(dlsym(RTLD_DEFAULT, "gtk_file_chooser_get_filename"));
    static const auto release = reinterpret_cast<Free>(dlsym(RTLD_DEFAULT, "g_free"));
    if (!getFilename || !release) {
        ADD_FAILURE() << "GTK's file chooser functions are not in the program";
        return wxString();
    }
    char* name = getFilename(dialog->GetHandle());
    const wxString folder = name ? wxString::FromUTF8(name) : wxString();
    release(name);
    return folder;
}

// The folder chooser: checks its title and name, then picks path (or
// cancels, with an empty path).
class ExpectFolder : public wxExpectModalBase<wxDirDialog, ExpectFolder> {
public:
    explicit ExpectFolder(const wxString& path) : m_path(path) {}

protected:
    int OnInvoked(wxDirDialog* dialog) const override
    {
        EXPECT_EQ(dialog->GetMessage(), "Save file(s) into..");
        EXPECT_TRUE(dialog->HasFlag(wxDD_DIR_MUST_EXIST));
        if (m_path.empty())
            return wxID_CANCEL;
        // wxGTK's chooser takes a folder only once GTK has read it, some
        // events later, and accepting it before then hands over no folder
        // at all (the toolkit then reads past its empty list). Each event
        // is waited for; a minute bounds the wait on a loaded machine.
        dialog->SetPath(m_path);
        wxGUIEventLoop events;
        const wxLongLong deadline = wxGetLocalTimeMillis() + 60000;
        for (wxLongLong now = wxGetLocalTimeMillis();
             ChooserFolder(dialog) != m_path && now < deadline; now = wxGetLocalTimeMillis())
            events.DispatchTimeout(static_cast<unsigned long>((deadline - now).GetValue()));
        if (ChooserFolder(dialog) != m_path) {
            ADD_FAILURE() << "the chooser never took " << m_path;
            return wxID_CANCEL;
        }
        dialog->GTKOnAccept();
        EXPECT_EQ(dialog->GetPath(), m_path);
        return wxID_OK;
    }

    wxString GetDefaultDescription() const override { return "folder chooser"; }

private:
    wxString m_path;
};

// The store calls the commands make, in order, each passed on to the plug-in.
struct StoreCalls {
    std::vector<std::pair<int64_t, int64_t>> links;  // (topic, document)
    int topicReads = 0;
};
inline StoreCalls g_StoreCalls;
inline LinkDocFn* g_RealLinkDoc = nullptr;
inline GetNodeFn* g_RealGetNode = nullptr;

inline int RecordingLinkDoc(int64_t topic, int64_t doc, void* connection, void* mutex)
{
    g_StoreCalls.links.emplace_back(topic, doc);
    return g_RealLinkDoc(topic, doc, connection, mutex);
}

inline int CountingGetNode(int64_t topic, TopicRecord* record, int unused, std::string* note,
                           std::vector<int64_t>* roleIds, std::vector<std::string>* roleNames,
                           int64_t user, std::string groups, bool admin, int64_t scope)
{
    ++g_StoreCalls.topicReads;
    return g_RealGetNode(topic, record, unused, note, roleIds, roleNames, user,
                         std::move(groups), admin, scope);
}

class DocumentActionsTest : public EditCycleTest {
protected:
    void SetUp() override
    {
        EditCycleTest::SetUp();
        if (!g_RefreshTopicEvent)
            g_RefreshTopicEvent = new wxCommandEvent(wxEVT_MENU, IdRefreshTopic);
        g_DocsFolder = wxString::FromUTF8(Home()) + "/velmora.docs";
        g_RealLinkDoc = store::LinkDoc;
        g_RealGetNode = store::GetNode;
        store::LinkDoc = RecordingLinkDoc;
        store::GetNode = CountingGetNode;
        g_StoreCalls = StoreCalls();
    }
    void TearDown() override
    {
        delete m_searchFrame;
        m_searchFrame = nullptr;
        store::LinkDoc = g_RealLinkDoc;
        store::GetNode = g_RealGetNode;
        EditCycleTest::TearDown();
    }

    // Logs in (multi-user: rights apply) and shows the topic with its
    // documents page in front.
    void Show(int64_t topic, bool multiUser = true)
    {
        if (!m_frame) {
            LogIn(multiUser);
            OpenMainWindow();
        }
        WithMessages({}, [&] { Frame().ShowTopic(topic); });
        ASSERT_EQ(Frame().m_currentTopic.node_id, topic);
        Doc().m_notebook->SetSelection(DocumentPageDocuments);
    }

    DocumentsList& List() { return *Doc().m_documentsList; }

    // A search window's documents list holding the document hits of a
    // search of the document names for word, in the order of the hits.
    DocumentsList& SearchList(const std::string& word)
    {
        if (!m_searchFrame) {
            // As a search window holds it: on the second page of a notebook.
            m_searchFrame = new wxFrame(nullptr, wxID_ANY, "Search", wxPoint(0, 0), wxSize(600, 300));
            m_searchPages = new wxNotebook(m_searchFrame, wxID_ANY);
            m_searchPages->AddPage(new wxPanel(m_searchPages), "Topics");
            auto* panel = new wxPanel(m_searchPages);
            m_searchPages->AddPage(panel, "Documents", true);
            m_searchList = new DocumentsList(DocumentsListSearchHits, panel, IdDocumentsList,
                                             wxDefaultPosition, wxSize(580, 280),
                                             wxLC_REPORT | wxLC_EDIT_LABELS | wxSUNKEN_BORDER);
            m_searchFrame->Show();
        }
        std::vector<SearchRecord> hits;
        store::Search(&hits, word, false, false, true, false, false, false, 0, 0, 0, 0, "", "",
                      "", "", 0, g_CurrentUserId, g_GroupsSql, g_IsAdmin);
        m_searchList->m_records.clear();
        for (const SearchRecord& hit : hits) {
            if (hit.kind != SearchKindDocument)
                continue;
            DocumentRecord row;
            row.id = hit.id;
            row.title = wxString::FromUTF8(hit.name);
            row.size = hit.size;
            row.size_text = wxString::Format("%lld", static_cast<long long>(hit.size));
            row.date_cre = wxString::FromUTF8(hit.date_cre);
            row.date_last_modif = wxString::FromUTF8(hit.date_upd);
            row.lock_user = hit.lock_user;
            row.lock_timestamp = wxString::FromUTF8(hit.lock_timestamp);
            row.lock_descr = wxString::FromUTF8(hit.lock_descr);
            row.user_id = hit.user_id;
            row.group_id = hit.group_id;
            std::memcpy(row.rights, hit.rights, sizeof row.rights);
            const int dot = row.title.Find('.', true);
            if (dot != wxNOT_FOUND)
                row.extension = row.title.Mid(static_cast<size_t>(dot) + 1);
            m_searchList->m_records.push_back(row);
        }
        m_searchList->Refill();
        return *m_searchList;
    }

    // Selects exactly the rows with those titles.
    static void SelectRows(DocumentsList& list, const std::vector<std::string>& titles)
    {
        for (long item = 0; item < list.GetItemCount(); ++item)
            list.SetItemState(item, 0, wxLIST_STATE_SELECTED);
        for (const std::string& title : titles) {
            bool found = false;
            for (long item = 0; item < list.GetItemCount(); ++item) {
                if (list.m_records[static_cast<size_t>(item)].title.utf8_string() == title) {
                    list.SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                    found = true;
                }
            }
            ASSERT_TRUE(found) << title << " is not listed";
        }
    }

    // The titles the list shows, in order.
    static std::vector<std::string> Titles(DocumentsList& list)
    {
        std::vector<std::string> titles;
        for (long item = 0; item < list.GetItemCount(); ++item)
            titles.push_back(list.GetItemText(item, DocumentColumnName).utf8_string());
        return titles;
    }

    // Chooses an enabled item of the list's menu for the selected rows, as
    // the popup hands a choice to the menu.
    static void ChooseCommand(DocumentsList& list, int id)
    {
        const std::unique_ptr<wxMenu> menu = list.BuildDocumentMenu();
        ASSERT_TRUE(menu) << "no menu";
        wxMenuItem* item = menu->FindItem(id);
        ASSERT_TRUE(item) << "no item " << id;
        ASSERT_TRUE(item->IsEnabled()) << item->GetItemLabelText();
        menu->SendEvent(id, item->IsCheckable() ? !item->IsChecked() : -1);
    }

    // A document whose body is the bytes, stored as the program escapes them.
    int64_t Document(const std::string& title, const std::string& bytes)
    {
        const int64_t doc = Map().Document(title, "");
        Exec("UPDATE documents SET data = " + Map().Quote(EscapeSqlText(bytes)) + ", size = " +
             std::to_string(bytes.size()) + " WHERE id = " + std::to_string(doc));
        return doc;
    }

    // The documents linked to the topic, by title.
    std::vector<std::string> LinkedTitles(int64_t topic)
    {
        std::vector<std::string> titles;
        for (const auto& row : Select("SELECT t1.title FROM documents AS t1, node_doc AS t2 "
                                      "WHERE t2.id_doc = t1.id AND t2.id_node = " +
                                      std::to_string(topic) + " ORDER BY t1.title"))
            titles.push_back(row.at(0));
        return titles;
    }

    wxFrame* m_searchFrame = nullptr;
    wxNotebook* m_searchPages = nullptr;
    DocumentsList* m_searchList = nullptr;
};

}  // namespace testsupport
