// Expectations of dialogs for window tests: a message box checked for its
// text and caption before it is answered, the colour and file choosers
// answered with a choice (or cancelled), and code that must show none.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <wx/colordlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "wx_testing.h"

class ExpectMessageBox : public wxExpectModalBase<wxMessageDialog, ExpectMessageBox> {
public:
    ExpectMessageBox(const wxString& message, const wxString& caption, int answer = wxID_OK)
        : m_message(message), m_caption(caption), m_answer(answer)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        EXPECT_EQ(dialog->GetMessage(), m_message);
        EXPECT_EQ(dialog->GetCaption(), m_caption) << m_message;
        return m_answer;
    }

    wxString GetDefaultDescription() const override
    {
        return "message box \"" + m_message + "\" / \"" + m_caption + "\"";
    }

private:
    wxString m_message;
    wxString m_caption;
    int m_answer;
};

// The colour chooser: records the colour it was opened with and its title,
// then picks colour (or cancels, with an invalid colour).
class ExpectColour : public wxExpectModalBase<wxColourDialog, ExpectColour> {
public:
    explicit ExpectColour(const wxColour& colour, wxColour* initial = nullptr,
                          wxString* title = nullptr)
        : m_colour(colour), m_initial(initial), m_title(title)
    {
    }

protected:
    int OnInvoked(wxColourDialog* dialog) const override
    {
        if (m_initial)
            *m_initial = dialog->GetColourData().GetColour();
        if (m_title)
            *m_title = dialog->GetTitle();
        if (!m_colour.IsOk())
            return wxID_CANCEL;
        dialog->GetColourData().SetColour(m_colour);
        PickInNativeChooser(dialog);
        return wxID_OK;
    }

    // wxGTK's chooser (a GtkColorSelectionDialog on GTK 3) reads its answer
    // back from the native widget after the hook has answered, so the pick
    // is made there too.
    void PickInNativeChooser(wxColourDialog* dialog) const
    {
        struct Rgba {
            double red, green, blue, alpha;
        };
        using GetSelection = void*(void* selectionDialog);
        using SetRgba = void(void* selection, const Rgba* colour);
        auto* get = reinterpret_cast<GetSelection*>(
            dlsym(RTLD_DEFAULT, "gtk_color_selection_dialog_get_color_selection"));
        auto* set =
            reinterpret_cast<SetRgba*>(dlsym(RTLD_DEFAULT, "gtk_color_selection_set_current_rgba"));
        if (!get || !set || !dialog->GetHandle())
            return;
        auto part = [](unsigned char c) { return c / 255.0; };
        const Rgba rgba{part(m_colour.Red()), part(m_colour.Green()), part(m_colour.Blue()), 1.0};
        set(get(dialog->GetHandle()), &rgba);
    }

private:
    wxColour m_colour;
    wxColour* m_initial;
    wxString* m_title;
};

// Makes the chooser report the folder it showed after a path was picked, as
// wxGTK's does when the user types the path (Ctrl+L) instead of going to
// its folder: only the chooser's paths name the file then. Only the
// folder reported is set; the native chooser keeps its selection.
inline void KeepFolderShown(wxFileDialog* dialog, const wxString& shown)
{
    dialog->wxFileDialogBase::SetDirectory(shown);
}

// Picks path in an open file chooser, as typed into it, or cancels it when
// path is empty; the chooser's answer.
inline int ChooseFile(wxFileDialog* dialog, const wxString& path)
{
    if (path.empty())
        return wxID_CANCEL;
    const wxString shown = dialog->GetDirectory();
    dialog->SetPath(path);
    // wxGTK's chooser takes the file once it has read its folder.
    for (int i = 0; i < 200 && dialog->GetPath() != path; ++i) {
        wxYield();
        wxMilliSleep(5);
    }
    EXPECT_EQ(dialog->GetPath(), path);
    KeepFolderShown(dialog, shown);
    return wxID_OK;
}

// The file chooser: checks the folder it proposes, then picks path (or
// cancels, with an empty path).
class ExpectFile : public wxExpectModalBase<wxFileDialog, ExpectFile> {
public:
    ExpectFile(const wxString& folder, const wxString& path) : m_folder(folder), m_path(path) {}

protected:
    int OnInvoked(wxFileDialog* dialog) const override
    {
        EXPECT_EQ(dialog->GetDirectory(), m_folder) << "the folder proposed";
        EXPECT_TRUE(dialog->HasFlag(wxFD_OPEN) && dialog->HasFlag(wxFD_FILE_MUST_EXIST));
        return ChooseFile(dialog, m_path);
    }

private:
    wxString m_folder;
    wxString m_path;
};

// Runs code that must show no modal dialog: one that appears fails the test
// and is cancelled at once.
#define WX_TEST_NO_DIALOG(code)                                                                    \
    {                                                                                              \
        GtestModalHook wx_hook(__FILE__, __LINE__, __func__);                                      \
        code;                                                                                      \
    }
