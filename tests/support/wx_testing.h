// wxTEST_DIALOG for GoogleTest: a dialog shown against the expectations
// fails the test and is cancelled at once instead of waiting for a click.
#pragma once

#include <gtest/gtest.h>
#include <wx/modalhook.h>
#include <wx/string.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <typeinfo>
#include <vector>

class wxDialog;

// For a test process that ends on purpose the way the program ends, with
// exit code 0 and without taking down the toolkit: what the toolkit still
// holds then is no leak.
void SkipLeakCheckAtExit();

#include <wx/testing.h>

// The modal dialogs a test shows for real and drives itself, while this
// lives. Any other modal dialog that no expectation answers fails the test
// at once and is cancelled (see UnexpectedDialogHook).
class ShownForReal {
public:
    explicit ShownForReal(std::function<bool(wxDialog*)> which) : m_which(std::move(which))
    {
        Live().push_back(this);
    }
    ~ShownForReal() { Live().erase(std::find(Live().begin(), Live().end(), this)); }
    ShownForReal(const ShownForReal&) = delete;
    ShownForReal& operator=(const ShownForReal&) = delete;

    bool Holds(wxDialog* dialog) const { return m_which && m_which(dialog); }
    static bool Any(wxDialog* dialog)
    {
        return std::any_of(Live().begin(), Live().end(),
                           [dialog](const ShownForReal* real) { return real->Holds(dialog); });
    }

private:
    static std::vector<const ShownForReal*>& Live()
    {
        static std::vector<const ShownForReal*> live;
        return live;
    }
    std::function<bool(wxDialog*)> m_which;
};

// Dialogs of that class, shown for real.
template <typename Dialog>
bool IsA(wxDialog* dialog)
{
    return dynamic_cast<Dialog*>(dialog) != nullptr;
}

// What a failure says of a dialog: a message box by its text and caption,
// any other by its class and title.
inline wxString DescribeDialog(wxDialog* dialog)
{
    if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
        return "the message box \"" + box->GetMessage() + "\" / \"" + box->GetCaption() + "\"";
    return "the " + wxGetDialogClassDescription(dialog->GetClassInfo(), typeid(*dialog)) +
           " titled \"" + dialog->GetTitle() + "\"";
}

// Asked last, after every expectation: a modal dialog that none answered
// and that no test shows for real fails the test, named, and is cancelled
// instead of waiting for a click that never comes. The test main holds one
// for the whole run.
class UnexpectedDialogHook : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override
    {
        if (ShownForReal::Any(dialog))
            return wxID_NONE;
        ADD_FAILURE() << "unexpected modal dialog: " << DescribeDialog(dialog).utf8_string();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

class GtestModalHook : public wxTestingModalHook {
public:
    GtestModalHook(const char* file = nullptr, int line = 0, const char* func = nullptr)
        : wxTestingModalHook(file, line, func)
    {
    }

    // Dialogs for which this says yes are shown for real (a test drives
    // them itself), whatever the expectations.
    void ShowForReal(std::function<bool(wxDialog*)> which)
    {
        m_shownForReal.emplace(std::move(which));
    }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (m_shownForReal && m_shownForReal->Holds(dialog))
            return wxID_NONE;
        int result = wxTestingModalHook::Enter(dialog);
        return result == wxID_NONE ? wxID_CANCEL : result;
    }

    void ReportFailure(const wxString& message) override
    {
        ADD_FAILURE() << message.utf8_str().data();
    }

    wxString DescribeUnexpectedDialog(wxDialog* dialog) const override
    {
        return DescribeDialog(dialog);
    }

private:
    std::optional<ShownForReal> m_shownForReal;
};

#undef wxTEST_DIALOG_HOOK_CLASS
#define wxTEST_DIALOG_HOOK_CLASS GtestModalHook
