// Expectations of dialogs for window tests: a message box checked for its
// text and caption before it is answered, and code that must show none.
#pragma once

#include <gtest/gtest.h>
#include <wx/msgdlg.h>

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

// Runs code that must show no modal dialog: one that appears fails the test
// and is cancelled at once.
#define WX_TEST_NO_DIALOG(code)                                                                    \
    {                                                                                              \
        GtestModalHook wx_hook(__FILE__, __LINE__, __func__);                                      \
        code;                                                                                      \
    }
