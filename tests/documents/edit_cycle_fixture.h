// Editing note and properties in the real main window: the document window's
// buttons pressed as a user presses them, and what reached the store read
// back through the test's own connection.
#pragma once

#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "documents/prop_grid.h"
#include "documents/window_document.h"
#include "main_window_fixture.h"
#include "shell/globals.h"

namespace testsupport {

class EditCycleTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Start-up builds it; the grid posts copies of it.
        if (!g_RefreshPropertiesEvent)
            g_RefreshPropertiesEvent =
                new wxCommandEvent(g_EventTypeRefreshProperties, EventRefreshProperties);
    }

    WindowDocument& Doc() { return *Frame().m_documentWindow; }
    PropGrid& Grid() { return *Doc().m_propGrid; }
    // The grid rows whose name is in red, in order.
    std::vector<int> RedRows()
    {
        std::vector<int> red;
        for (int row = 0; row < Grid().GetNumberRows(); ++row)
            if (Grid().GetCellTextColour(row, 0) == *wxRED)
                red.push_back(row);
        return red;
    }
    wxRichTextCtrl& Editor() { return *Doc().m_noteEditor; }
    bool InEditMode() { return Doc().m_okButton->IsEnabled(); }

    // Logs in, opens the main window and shows the topic.
    void ShowTopic(int64_t topic)
    {
        if (!m_frame) {
            LogIn();
            OpenMainWindow();
        }
        WithMessages({}, [&] { Frame().ShowTopic(topic); });
        ASSERT_EQ(Frame().m_currentTopic.node_id, topic);
    }

    // A click on a button the user can see and reach, answering the
    // messages it shows.
    void Press(wxButton* button, const std::vector<ExpectedMessage>& messages = {})
    {
        ASSERT_TRUE(button->IsShown()) << button->GetLabel();
        ASSERT_TRUE(button->IsEnabled()) << button->GetLabel();
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        WithMessages(messages, [&] { button->ProcessWindowEvent(click); });
    }
    void PressEdit() { Press(Doc().m_editButton); }
    void PressOk(const std::vector<ExpectedMessage>& messages = {})
    {
        Press(Doc().m_okButton, messages);
    }
    void PressCancel() { Press(Doc().m_cancelButton); }

    // Types at the end of the note.
    void TypeIntoNote(const wxString& text)
    {
        Editor().SetInsertionPointEnd();
        Editor().WriteText(text);
    }

    // Types a text into a cell through the grid's own editor, as a user
    // does; false when the grid does not let the cell be edited.
    bool TypeIntoCell(int row, int col, const wxString& text)
    {
        PropGrid& grid = Grid();
        Doc().m_notebook->SetSelection(DocumentPageProperties);
        grid.SetGridCursor(row, col);
        if (!grid.CanEnableCellControl())
            return false;
        grid.EnableCellEditControl();
        if (!grid.IsCellEditControlEnabled())
            return false;
        wxGridCellEditor* editor = grid.GetCellEditor(row, col);
        auto* control = dynamic_cast<wxTextCtrl*>(editor->GetControl());
        editor->DecRef();
        if (!control)
            return false;
        control->SetValue(text);
        grid.DisableCellEditControl();
        return true;
    }

    // Runs a command of the grid's menu on that row, as the right click
    // and the menu choice would.
    void ChooseOnRow(int row, int command, const std::vector<ExpectedMessage>& messages = {})
    {
        PropGrid& grid = Grid();
        grid.m_clickedRow = row;
        grid.SetGridCursor(row, 0);
        grid.m_clickedCategory = -1;
        for (int above = 0; above <= row; ++above)
            if (grid.IsCategoryRow(above))
                ++grid.m_clickedCategory;
        grid.BuildContextMenu();
        WithMessages(messages, [&] { Click(&grid, command, wxEVT_MENU); });
        HandlePendingEvents();
    }

    // The grid as text, a row each: "#name" for a category, "name=value"
    // for an entry, with " inherited" and " read-only" (the value cell) as
    // they apply.
    std::vector<std::string> GridRows()
    {
        PropGrid& grid = Grid();
        std::vector<std::string> rows;
        for (int row = 0; row < grid.GetNumberRows(); ++row) {
            if (grid.IsCategoryRow(row)) {
                rows.push_back("#" + grid.GetCellValue(row, 0).utf8_string());
                continue;
            }
            std::string text =
                (grid.GetCellValue(row, 0) + "=" + grid.GetCellValue(row, 1)).utf8_string();
            if (grid.m_rowInherited.at(row))
                text += " inherited";
            if (grid.IsReadOnly(row, 1))
                text += " read-only";
            rows.push_back(text);
        }
        return rows;
    }

    // The topic's stored properties, "category/name=value" with " (i)" for
    // the inheritable ones, in name order.
    std::vector<std::string> StoredProperties(int64_t topic)
    {
        std::vector<std::string> stored;
        for (const auto& row :
             Select("SELECT category, name, value, inheritable FROM properties WHERE node_id = " +
                    std::to_string(topic) + " ORDER BY category, name"))
            stored.push_back(row.at(0) + "/" + row.at(1) + "=" + row.at(2) +
                             (row.at(3) == "1" ? " (i)" : ""));
        return stored;
    }

    // The topic's note document: a column of its row, "" without one.
    std::string NoteColumn(int64_t topic, const std::string& column)
    {
        const Table rows = Select("SELECT t1." + column +
                                  " FROM documents AS t1, node_doc AS t2 WHERE t2.id_node = " +
                                  std::to_string(topic) +
                                  " AND t2.id_doc = t1.id AND t1.doctype = 'note'");
        return rows.empty() ? std::string() : rows.at(0).at(0);
    }
    std::string LockUser(int64_t topic) { return NoteColumn(topic, "lock_user"); }

    // A note document of the topic holding text.
    int64_t SeedNote(int64_t topic, const std::string& text)
    {
        const int64_t note = Map().Document("note", text, "note");
        Map().LinkDoc(topic, note);
        return note;
    }
    // Another user, "other" (id 2), holds the topic's lock.
    void LockAsOtherUser(int64_t topic)
    {
        Exec("INSERT IGNORE INTO user (user_id, name) VALUES (2, 'other')");
        Exec("UPDATE documents SET lock_user = 2, lock_timestamp = '20260301101500', "
             "lock_descr = 'Topic editing' WHERE id = " + NoteColumn(topic, "id"));
    }
};

}  // namespace testsupport
