// wxTEST_DIALOG for GoogleTest: a dialog shown against the expectations
// fails the test and is cancelled at once instead of waiting for a click.
#pragma once

#include <gtest/gtest.h>
#include <wx/modalhook.h>
#include <wx/string.h>

#include <functional>

class wxDialog;

// For a test process that ends on purpose the way the program ends, with
// exit code 0 and without taking down the toolkit: what the toolkit still
// holds then is no leak.
void SkipLeakCheckAtExit();

#include <wx/testing.h>

class GtestModalHook : public wxTestingModalHook {
public:
    GtestModalHook(const char* file = nullptr, int line = 0, const char* func = nullptr)
        : wxTestingModalHook(file, line, func)
    {
    }

    // Dialogs for which this says yes are shown for real (a test drives
    // them itself), whatever the expectations.
    void ShowForReal(std::function<bool(wxDialog*)> which) { m_shownForReal = std::move(which); }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (m_shownForReal && m_shownForReal(dialog))
            return wxID_NONE;
        int result = wxTestingModalHook::Enter(dialog);
        return result == wxID_NONE ? wxID_CANCEL : result;
    }

    void ReportFailure(const wxString& message) override
    {
        ADD_FAILURE() << message.utf8_str().data();
    }

private:
    std::function<bool(wxDialog*)> m_shownForReal;
};

#undef wxTEST_DIALOG_HOOK_CLASS
#define wxTEST_DIALOG_HOOK_CLASS GtestModalHook
