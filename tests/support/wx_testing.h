// wxTEST_DIALOG for GoogleTest: a dialog shown against the expectations
// fails the test and is cancelled at once instead of waiting for a click.
#pragma once

#include <gtest/gtest.h>
#include <wx/modalhook.h>
#include <wx/string.h>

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

protected:
    int Enter(wxDialog* dialog) override
    {
        int result = wxTestingModalHook::Enter(dialog);
        return result == wxID_NONE ? wxID_CANCEL : result;
    }

    void ReportFailure(const wxString& message) override
    {
        ADD_FAILURE() << message.utf8_str().data();
    }
};

#undef wxTEST_DIALOG_HOOK_CLASS
#define wxTEST_DIALOG_HOOK_CLASS GtestModalHook
