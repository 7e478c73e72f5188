// The main window's menu bar and the commands it gives the frame.
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/richtext/richtextctrl.h>

#include <map>

#include "browse/command_ids.h"
#include "browse/main_frame.h"
#include "browse/search_window.h"
#include "browse/security_button.h"
#include "documents/window_document.h"
#include "shell/about_window.h"
#include "shell/globals.h"
#include "shell/login_state.h"
#include "shell/open_windows.h"
#include "shell/plugin_binding.h"
#include "shell/preferences_dialog.h"

// Built anew on each call, so a language change also rereads g_DatabaseName.
wxString MainWindowTitle() { return "Velmora " + _("( Database : ") + g_DatabaseName + " )"; }

void MyFrame::BuildMenus()
{
    // Built once; the language change replaces it through RebuildMenus.
    if (m_menuBar)
        return;
    // The handlers go with the first bar only: each command runs once.
    const bool bind = !m_menuCommandsBound;
    m_menuCommandsBound = true;
    // Only the commands bound through connect depend on the flag. The other items reach their
    // handlers through the event table or BindStartupHandlers, which do not depend on the menu
    // bar.
    auto connect = [this, bind](auto handler, int id) {
        if (bind)
            Bind(wxEVT_MENU, handler, this, id);
    };
    // Admins and single-user connections see the XTM items, but only admins can use them. A
    // single-user non-admin gets them greyed out until ShowAdministratorMode enables them.
    const bool xtmItems = g_IsAdmin || g_SingleUser;

    auto* file = new wxMenu;
    if (xtmItems) {
        m_importXtmItem = file->Append(IdImportXtm, _("I&mport XTM file"),
                                       _("Import an XTM file inside this database"));
        m_exportXtmItem = file->Append(IdExportXtm, _("E&xport XTM file"),
                                       _("Export topics to an XTM file"));
        file->AppendSeparator();
        m_importXtmItem->Enable(g_IsAdmin);
        m_exportXtmItem->Enable(g_IsAdmin);
    }
    m_newReportItem = file->Append(IdCreateReport, _("Create a report"), _("Create a new report"));
    connect(&MyFrame::OnCreateReport, IdCreateReport);
    file->AppendSeparator();
    // Page Setup, Print and Print Preview get no handler here; the event table sends them to
    // OnNoteCommand, and Quit to OnQuit.
    file->Append(20, _("Page Setup"), _("Page setup"));
    file->Append(wxID_PRINT, _("Print"));
    file->Append(wxID_PREVIEW, _("Print Preview"));
    file->Append(wxID_EXIT, _("&Quit"));

    auto* display = new wxMenu;
    display->Append(wxID_FIND, _("Find"));
    display->Append(IdShortcuts, _("&Shortcuts"), _("Show the Shortcuts window"));
    display->Append(IdRefreshTopic, _("Refresh"), _("Refresh the current topic"));
    if (g_SingleUser) {
        display->AppendSeparator();
        // Designer View exists only on single-user connections; ShowAdministratorMode returns
        // early without it.
        m_designerViewItem = display->AppendCheckItem(IdDesignerView, _("&Designer View"),
                                                      _("Switch to/from Designer View"));
        // Administrator mode may already be on: a load switches it on for a
        // topic the user could not read.
        m_designerViewItem->Check(g_IsAdmin);
        connect(&MyFrame::OnDesignerView, IdDesignerView);
        m_hideTopicItem = display->AppendCheckItem(IdHideTopic, _("&Hide Topic"),
                                                   _("Show / hide topic from user"));
        // Hide Topic stays greyed out until administrator mode is on.
        m_hideTopicItem->Enable(g_IsAdmin);
        connect(&MyFrame::OnHideTopic, IdHideTopic);
    }

    m_editMenu = new wxMenu;
    m_editMenu->Append(wxID_UNDO);
    m_editMenu->Append(wxID_REDO);
    m_editMenu->AppendSeparator();
    m_editMenu->Append(wxID_CUT);
    m_editMenu->Append(wxID_COPY);
    m_editMenu->Append(wxID_PASTE, _("&Paste"));
    m_editMenu->AppendSeparator();
    m_editMenu->Append(wxID_SELECTALL, _("Select all"));
    m_editMenu->AppendSeparator();
    // The check item's handler, OnTemplateNote, comes from the event table; EnableTemplateCommands
    // enables or disables it through m_templateNoteItem.
    m_templateNoteItem = m_editMenu->AppendCheckItem(IdTemplateNote, _("&Template Note"),
                                                     _("Use this note as a template"));
    m_applyTemplateItem = m_editMenu->Append(IdApplyTemplate, _("&Apply Template"),
                                             _("Apply a template to this note"));
    connect(&MyFrame::OnApplyTemplate, IdApplyTemplate);

    m_formatMenu = new wxMenu;
    // The part after the tab is the accelerator; it stays untranslated behind the translated
    // label.
    m_formatMenu->Append(wxID_BOLD, _("Bold") + " \tCtrl+B");
    m_formatMenu->Append(wxID_ITALIC, _("Italic") + " \tCtrl+I");
    m_formatMenu->Append(wxID_UNDERLINE, _("Underlined") + " \tCtrl+U");
    m_formatMenu->AppendSeparator();
    m_formatMenu->Append(wxID_JUSTIFY_LEFT);
    m_formatMenu->Append(wxID_JUSTIFY_RIGHT);
    m_formatMenu->Append(wxID_JUSTIFY_CENTER);
    m_formatMenu->AppendSeparator();
    m_formatMenu->Append(wxID_INDENT);
    m_formatMenu->Append(wxID_UNINDENT);
    m_formatMenu->AppendSeparator();
    m_formatMenu->Append(6, _("Increase Paragraph &Spacing"));
    m_formatMenu->Append(7, _("Decrease &Paragraph Spacing"));
    m_formatMenu->AppendSeparator();
    m_formatMenu->Append(10, _("Normal Line Spacing"));
    m_formatMenu->Append(8, _("1.5"));
    m_formatMenu->Append(9, _("Double Line Spacing"));
    m_formatMenu->AppendSeparator();
    m_formatMenu->Append(1666, _("Font"));
    m_formatMenu->Append(1667, _("&Paragraph..."));
    m_formatMenu->Append(2, _("Font and Pa&ragraph...\tShift+Ctrl+F"));

    m_listsMenu = new wxMenu;
    m_listsMenu->Append(12, _("Bullets and &Numbering") + "..");
    m_listsMenu->AppendSeparator();
    m_listsMenu->Append(11, _("Numbered outline"));
    m_listsMenu->Append(13, _("Itemize List"));
    m_listsMenu->Append(14, _("Renumber List"));
    m_listsMenu->Append(15, _("Promote List Items"));
    m_listsMenu->Append(16, _("Demote List Items"));
    m_listsMenu->Append(17, _("Clear List Formatting"));

    m_insertMenu = new wxMenu;
    m_insertMenu->Append(5, _("&Image from file..."));
    m_insertMenu->Append(3, _("&Symbol..."));
    m_insertMenu->Append(4, _("&URL..."));

    auto* admin = new wxMenu;
    // Users and Groups appear only for administrators on multi-user connections.
    if (g_IsAdmin && !g_SingleUser) {
        admin->Append(IdUsers, _("Users"), _("Manage Velmora users"));
        admin->Append(IdGroups, _("Groups"), _("Manage Velmora groups"));
    }
    admin->Append(IdFileTypes, _("File types"), _("Manage file types"));
    admin->Append(wxID_PREFERENCES, _("&Preferences"));
    connect(&MyFrame::OnPreferences, wxID_PREFERENCES);

    auto* help = new wxMenu;
    help->Append(wxID_ABOUT, _("About") + " \tF1");

    m_menuBar = new wxMenuBar;
    m_menuBar->Append(file, _("&File"));
    m_menuBar->Append(display, _("&Display"));
    m_menuBar->Append(m_editMenu, _("&Edit"));
    m_menuBar->Append(m_formatMenu, _("F&ormat"));
    m_menuBar->Append(m_listsMenu, _("&Lists"));
    m_menuBar->Append(m_insertMenu, _("&Insert"));
    m_menuBar->Append(admin, _("A&dmin."));
    m_menuBar->Append(help, _("&Help"));
    SetMenuBar(m_menuBar);
    // Nothing is edited yet: the note's menus wait for edit mode.
    for (size_t position = 0; position < m_menuBar->GetMenuCount(); ++position) {
        wxMenu* menu = m_menuBar->GetMenu(position);
        if (menu == m_editMenu || menu == m_formatMenu || menu == m_listsMenu ||
            menu == m_insertMenu)
            m_menuBar->EnableTop(position, false);
    }
}

void MyFrame::RebuildMenus()
{
    // With no bar yet there is nothing to carry over, and BuildMenus builds the first one.
    wxMenuBar* old = m_menuBar;
    if (!old) {
        BuildMenus();
        return;
    }
    struct ItemState {
        bool enabled;
        bool checked;
    };
    // Item states are kept by command id and menu states by top-level position, read before the
    // old bar goes. Separators have no state. If two items share an id, the later one's state
    // wins.
    std::map<int, ItemState> items;
    std::vector<bool> menus;
    for (size_t position = 0; position < old->GetMenuCount(); ++position) {
        menus.push_back(old->IsEnabledTop(position));
        for (wxMenuItem* item : old->GetMenu(position)->GetMenuItems())
            if (!item->IsSeparator())
                items[item->GetId()] = {item->IsEnabled(), item->IsCheckable() && item->IsChecked()};
    }
    // Nulled so that BuildMenus does not take the old bar as already built.
    m_menuBar = nullptr;
    // Items the new bar may not create, such as the XTM items for a multi-user non-admin, would
    // otherwise keep pointing into the deleted bar.
    for (wxMenuItem** item : {&m_importXtmItem, &m_exportXtmItem, &m_newReportItem,
                              &m_designerViewItem, &m_hideTopicItem, &m_templateNoteItem,
                              &m_applyTemplateItem})
        *item = nullptr;
    // Binds nothing now, since m_menuCommandsBound is set. It also disables the note's menus,
    // which the restore below overrides.
    BuildMenus();
    // Deleted only once the new bar has been set on the frame.
    delete old;
    // An id missing from the new bar is skipped; a check state is applied only where the new item
    // is checkable.
    for (const auto& [id, state] : items) {
        wxMenuItem* item = m_menuBar->FindItem(id);
        if (!item)
            continue;
        item->Enable(state.enabled);
        if (item->IsCheckable())
            item->Check(state.checked);
    }
    // Menus are restored by position, which holds while BuildMenus appends them in the same order.
    // A shorter bar ends the loop early.
    for (size_t position = 0; position < menus.size() && position < m_menuBar->GetMenuCount();
         ++position)
        m_menuBar->EnableTop(position, menus[position]);
}

void MyFrame::OnLanguageChanged(wxCommandEvent&)
{
    SetTitle(MainWindowTitle());
    m_filterLabel->SetLabel("  " + _("Filter Scope") + " : ");
    m_editScopeButton->SetLabel(_("Edit Scope"));
    RelabelAnyScope(m_scopeCombo);
    if (m_securityButton)
        m_securityButton->SetToolTip(_("Access Rights"));
    // The toolbar labels change length in the new language, so the row is laid out again. The pane
    // caption shows only after the manager's Update.
    m_toolbarPanel->Layout();
    m_auiManager.GetPane("Data").Caption(_("Documents"));
    m_auiManager.Update();
    if (m_documentWindow)
        m_documentWindow->ApplyLabels();
    // The topic's own views are built again in the new language.
    if (g_RefreshTopicEvent)
        wxPostEvent(this, *g_RefreshTopicEvent);
    RelabelShortcutsWindow();
    // The new bar keeps the old one's enabled and check states, so edit mode and administrator
    // mode survive the change.
    RebuildMenus();
    RelabelSearchWindows();
    RelabelReportWindows();
}

void MyFrame::OnAbout(wxCommandEvent&)
{
    // The window shows itself and goes when closed.
    new AboutWindow(this, _("About Velmora"));
}

void MyFrame::OnPreferences(wxCommandEvent&)
{
    DlgPrefs dialog(this, StorePreferencesOrSay);
    // The preferences are applied only when the dialog ends with 0; any other result leaves them
    // as they were.
    if (dialog.ShowModal() == 0)
        ApplyPreferences(dialog.Choice());
}

void MyFrame::OnShortcuts(wxCommandEvent&)
{
    // Only one shortcuts window at a time: an open one is raised rather than opened again.
    if (g_ShortcutsWindow) {
        g_ShortcutsWindow->Raise();
        return;
    }
    ReopenShortcutsWindow();
}

void MyFrame::OnUsers(wxCommandEvent&)
{
    // Users and Groups follow the same rule: an open window is raised, otherwise one is opened.
    if (g_UsersWindow) {
        g_UsersWindow->Raise();
        return;
    }
    OpenUsersWindow();
}

void MyFrame::OnGroups(wxCommandEvent&)
{
    if (g_GroupsWindow) {
        g_GroupsWindow->Raise();
        return;
    }
    OpenGroupsWindow();
}

void MyFrame::OnFind(wxCommandEvent&)
{
    // Unlike the shortcuts window, each Find takes a new slot, so several search windows can be
    // open. Each opens filtered by the current scope.
    const SearchSlot taken = TakeSearchSlot(g_SearchWindows, g_WindowLayouts);
    ReopenSearchWindow(taken.slot, taken.position, m_scopeFilterId);
}

// Checks the property names whether or not they were edited.
bool MyFrame::PropertiesCheck() { return PropertyNamesAllowLeaving(false); }

void MyFrame::OnImportXtm(wxCommandEvent&)
{
    // Short-circuit order: with clashing property names the document edit is not ended, and the
    // dialog opens only when both succeed.
    if (!PropertiesCheck() || !EndDocumentEditing())
        return;
    OpenXtmImportDialog();
}

void MyFrame::OnExportXtm(wxCommandEvent&)
{
    if (!PropertiesCheck() || !EndDocumentEditing())
        return;
    OpenXtmExportDialog();
}

void MyFrame::OnCreateReport(wxCommandEvent&) { OpenReportEditor(); }

void MyFrame::OnEditScope(wxCommandEvent&) { OpenScopeEditor(); }

void MyFrame::ShowAdministratorMode()
{
    // Without the Designer View item, as on multi-user connections, nothing is updated, the XTM
    // items included.
    if (!m_designerViewItem)
        return;
    m_designerViewItem->Check(g_IsAdmin);
    for (wxMenuItem* item : {m_hideTopicItem, m_importXtmItem, m_exportXtmItem})
        if (item)
            item->Enable(g_IsAdmin);
}

void MyFrame::OnDesignerView(wxCommandEvent&)
{
    // Flips administrator mode, then shows it in the menus, then rebuilds the topic's views
    // through the posted refresh. The refresh runs after this handler returns.
    SetAdministratorMode(!g_IsAdmin);
    ShowAdministratorMode();
    if (g_RefreshTopicEvent)
        wxPostEvent(this, *g_RefreshTopicEvent);
}

void MyFrame::OnHideTopic(wxCommandEvent&)
{
    // A topic with node id 0 is left alone.
    if (m_currentTopic.node_id == 0)
        return;
    // The owner flips between the ids 1 and 2: a topic owned by 2 goes to 1, any other to 2. The
    // check is on when the new owner is 1. Both owner arguments get the same id, and the topic's
    // rights string is passed unchanged.
    const int64_t owner = m_currentTopic.user_id == 2 ? 1 : 2;
    if (m_hideTopicItem)
        m_hideTopicItem->Check(owner == 1);
    store::SaveTopicRights(m_currentTopic.node_id, owner, owner, m_currentTopic.rights.c_str());
    if (g_RefreshTopicEvent)
        wxPostEvent(this, *g_RefreshTopicEvent);
}

void MyFrame::OnTemplateNote(wxCommandEvent&)
{
    // Stored with the note when the edit ends.
    m_currentTopic.note_inheritable = !m_currentTopic.note_inheritable;
    // Marking the note modified makes the end of the edit store it, flag included. Without a
    // document window, the flag changes only in memory.
    if (m_documentWindow)
        m_documentWindow->m_noteModified = true;
}

void MyFrame::OnEditCommand(wxCommandEvent& event)
{
    // A text field with the focus takes the command itself; otherwise it
    // goes to the note editor. Locally only: passed up again, it would come
    // back here.
    wxWindow* focus = FindFocus();
    // The focused window must lie inside this frame, so a text field in another top-level window
    // does not take the frame's menu command. A field that leaves the command unhandled passes it
    // on to the note editor.
    if (focus && focus != this && IsDescendant(focus) &&
        (dynamic_cast<wxTextEntry*>(focus) || dynamic_cast<wxRichTextCtrl*>(focus)) &&
        focus->GetEventHandler()->ProcessEventLocally(event))
        return;
    // Without a document window or a note editor, the command is dropped.
    if (m_documentWindow && m_documentWindow->m_noteEditor)
        m_documentWindow->m_noteEditor->GetEventHandler()->ProcessEventLocally(event);
}

void CSecurityButton::OnClick(wxCommandEvent&)
{
    // Reaches the frame through g_MainFrame, which is null before the frame is registered and
    // after it is destroyed.
    if (!g_MainFrame)
        return;
    MyFrame& frame = *g_MainFrame;
    // The same order as the XTM commands: property names, then the document edit, then the dialog.
    if (!frame.PropertiesCheck() || !frame.EndDocumentEditing())
        return;
    frame.OpenTopicSecurityDialog();
}
