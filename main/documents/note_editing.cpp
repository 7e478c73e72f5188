// Editing the note and the properties under the topic's lock.
#include <wx/button.h>
#include <wx/menuitem.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/utils.h>

#include <cstring>
#include <string>

#include "documents/prop_grid.h"
#include "documents/window_document.h"
#include "shell/globals.h"
#include "shell/main_window_seam.h"
#include "shell/plugin_binding.h"
#include "shell/property_categories.h"
#include "shell/rich_text_services.h"
#include "shell/timestamp.h"

namespace {

// What lock_document answers.
enum LockResult { LockDone = 0, LockHeldByOther = 1, LockFailed = 2, LockRenewed = 3 };

// Takes or frees the lock on the topic on display's note.
int LockTopic(std::string* lockTimestamp, bool release)
{
    // Taking the lock records the description "Topic editing", while releasing it passes a single
    // space. The shown topic, the user, the main group and the timestamp maker all go to the store
    // with the request.
    return store::lock_document(false, g_CurrentTopicId, lockTimestamp, release,
                                release ? " " : "Topic editing", MainWindow()->ShownTopic(),
                                g_CurrentUserId, g_MainGroupId, MakeTimestamp);
}

}  // namespace

void WindowDocument::OnEdit(wxCommandEvent&)
{
    // The lock state shown may be old: read the topic again first.
    MainWindow()->ShowTopic(g_CurrentTopicId);
    // The note is fully loaded before it is locked and made editable.
    FinishNoteLoading();

    const int locked = LockTopic(&m_lockTimestamp, false);
    // Another user holds the lock, so editing is refused.
    if (locked == LockHeldByOther) {
        wxMessageBox(_("This topic is being edited by another user."),
                     _("Failed to lock this topic"), wxOK | wxICON_ERROR, nullptr);
        // Shows who holds it.
        MainWindow()->ShowTopic(g_CurrentTopicId);
        return;
    }
    // Only a fresh lock (LockDone) or a renewed one (LockRenewed) allows editing; LockFailed or
    // any other answer aborts with nothing changed.
    if (locked != LockDone && locked != LockRenewed) {
        wxMessageBox(_("This topic could not be locked."), _("Failed to lock this topic"),
                     wxOK | wxICON_ERROR, nullptr);
        return;
    }

    // While editing, Edit is disabled and OK and Cancel are enabled; SaveEdits and OnCancel
    // reverse this.
    m_editButton->Disable();
    m_okButton->Enable();
    m_cancelButton->Enable();
    // From here on the editor may differ from the note as read.
    m_shownNoteTopic = 0;
    m_shownNote.clear();
    EnableEditMenus(true);
    m_gridLoaded = false;
    m_noteEditor->SetFocus();
    m_noteEditor->SetEditable(true);
    m_propertiesModified = false;
    m_noteModified = false;

    const TopicRecord& topic = MainWindow()->ShownTopic();
    // Template commands are enabled only for a topic that has a superclass or is the class root.
    MainWindow()->EnableTemplateCommands(topic.has_superclass ||
                                         topic.node_id == NodeIdClassRoot);

    if (m_notebook->GetSelection() == DocumentPageNotes)
        m_noteEditor->SetFocus();
    m_propGrid->EnableEditing(true);
}

void WindowDocument::OnOk(wxCommandEvent&) { SaveEdits(); }

bool WindowDocument::SaveEdits()
{
    TopicRecord& topic = MainWindow()->ShownTopic();
    // A pending paste is completed before the buffer is read, so the saved text includes it.
    m_noteEditor->FinishPaste();
    // The note is saved if the editor reports a change or m_noteModified is set.
    if (m_noteEditor->IsModified() || m_noteModified) {
        wxBusyCursor busy;
        const std::string xml = RichTextXml(m_noteEditor->GetBuffer());
        // When the XML equals the stored note text, the store write is skipped unless
        // m_noteModified forces it.
        if (xml != MainWindow()->ShownNoteText() || m_noteModified) {
            const std::string plain = m_noteEditor->GetValue().utf8_string();
            // A return of 0 from SaveNote means failure.
            if (store::SaveNote(g_CurrentUserId, g_MainGroupId, topic.node_id, topic.scope_ids,
                                xml.c_str(), plain.c_str(), topic.note_inheritable,
                                MakeTimestamp) == 0) {
                // Edit mode, the lock and the text stay, so nothing is lost.
                wxMessageBox(_("The note could not be saved."), _("Error"), wxOK | wxICON_ERROR,
                             nullptr);
                return false;
            }
        }
        if (m_noteModified) {
            // The cached inheritable flag is updated for the class whose id matches this topic;
            // the loop stops at the shorter of the two lists.
            for (size_t i = 0; i < g_ClassIds.size() && i < g_ClassNoteInheritable.size(); ++i)
                if (g_ClassIds[i] == topic.node_id)
                    g_ClassNoteInheritable[i] = topic.note_inheritable;
        }
    }

    // Ending an open cell editor puts its value into the grid before StoreProperties reads the
    // properties.
    if (m_propGrid->IsCellEditControlEnabled())
        m_propGrid->DisableCellEditControl();
    if (m_propertiesModified) {
        m_propGrid->StoreProperties();
        // Duplicate properties stop the save. They are highlighted, and edit mode and the lock
        // stay, while the note may already have been saved.
        std::vector<PropertyPosition> duplicates = FindDuplicateProperties();
        if (!duplicates.empty()) {
            m_propGrid->HighlightDuplicates(std::move(duplicates));
            return false;
        }
        wxBusyCursor busy;
        // Unlike SaveNote, SaveProps signals failure with a non-zero return.
        if (store::SaveProps(topic.node_id, &topic.properties) != 0) {
            wxMessageBox(_("The properties could not be saved."), _("Error"), wxOK | wxICON_ERROR,
                         nullptr);
            return false;
        }
    }

    std::string date;
    // Here a return of 0 means the new date is known. It is copied with room kept for the
    // terminator, so a date too long for date_upd is cut short.
    if (store::UpdateTopicDate(topic.node_id, MakeTimestamp, &date) == 0) {
        std::strncpy(topic.date_upd, date.c_str(), sizeof topic.date_upd - 1);
        topic.date_upd[sizeof topic.date_upd - 1] = '\0';
    }
    // The lock is released only after the note and the properties have both been saved; the result
    // of the release is not checked.
    LockTopic(&m_lockTimestamp, true);

    m_noteEditor->DiscardEdits();
    m_noteEditor->SetEditable(false);
    MainWindow()->FillTopicHeader();
    m_editButton->Enable();
    m_okButton->Disable();
    m_cancelButton->Disable();
    EnableEditMenus(false);
    // The property grid is refilled from the saved topic.
    FillProperties();
    m_propertiesModified = false;
    m_noteModified = false;
    return true;
}

void WindowDocument::OnCancel(wxCommandEvent&)
{
    // Edits are thrown away, the buttons and menus are reset and the lock is freed before the
    // topic is read again.
    m_noteEditor->DiscardEdits();
    m_propertiesModified = false;
    m_noteModified = false;
    m_editButton->Enable();
    m_okButton->Disable();
    m_cancelButton->Disable();
    EnableEditMenus(false);
    LockTopic(&m_lockTimestamp, true);
    // The stored note and properties come back with the topic.
    MainWindow()->ShowTopic(g_CurrentTopicId);
    m_noteEditor->SetEditable(false);
    m_propertiesModified = false;
    m_noteModified = false;
}

void WindowDocument::OnUnlock(wxCommandEvent&)
{
    // The lock is released, and the topic's lock fields are cleared in memory so the reload shows
    // the topic as unlocked.
    LockTopic(&m_lockTimestamp, true);
    TopicRecord& topic = MainWindow()->ShownTopic();
    topic.note_lock_user_name.clear();
    topic.note_lock_timestamp.clear();
    topic.note_lock_descr.clear();
    LoadCurrentTopic(false);
}
