// The main of test programs that use wxWidgets. With WX_TEST_GUI it starts
// the toolkit's GUI (a display is needed: ctest runs under xvfb-run), else
// only its base; with WX_TEST_MYAPP too, the application object is the
// program's own, whose start-up the tests run. Failed toolkit assertions
// fail the test; log messages go to stderr instead of message boxes; a
// modal dialog the test did not expect fails it at once, and so does a
// check that fails in a death test's child.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "wx_testing.h"

#ifdef WX_TEST_MYAPP
#include "app/app.h"

wxIMPLEMENT_APP_NO_MAIN(MyApp);
#endif

namespace {

int g_SkipLeakCheck = 0;

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "wxWidgets assertion " << cond << " failed in " << func << ": " << msg;
}

// The parent of a death test sees only the child's exit code and its error
// output, and gtest forwards no result from the child: a check that fails
// there ends the child at once, with code 3 and the failure's text, so that
// the test fails with it.
class ChildFailuresEndTheChild : public ::testing::ScopedFakeTestPartResultReporter {
public:
    ChildFailuresEndTheChild()
        : ScopedFakeTestPartResultReporter(INTERCEPT_ALL_THREADS, &Unused())
    {
    }

    void ReportTestPartResult(const ::testing::TestPartResult& result) override
    {
        if (!result.failed())
            return;
        std::fprintf(stderr, "%s:%d: a check failed in the child process:\n%s\n",
                     result.file_name() ? result.file_name() : "?", result.line_number(),
                     result.message());
        std::fflush(stderr);
        std::_Exit(3);
    }

private:
    static ::testing::TestPartResultArray& Unused()
    {
        static ::testing::TestPartResultArray results;
        return results;
    }
};

}  // namespace

// Asked by LeakSanitizer at exit, when the test program runs under it.
extern "C" int __lsan_is_turned_off() { return g_SkipLeakCheck; }

void SkipLeakCheckAtExit() { g_SkipLeakCheck = 1; }

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // A death test's child runs the test program again, never a fork of a
    // process that runs the toolkit's threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::optional<ChildFailuresEndTheChild> childFailures;
    if (!GTEST_FLAG_GET(internal_run_death_test).empty())
        childFailures.emplace();
    // The build lists the tests without a display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
#ifdef WX_TEST_MYAPP
    wxApp::SetInstance(new MyApp);
#elif defined(WX_TEST_GUI)
    wxApp::SetInstance(new wxApp);
#endif
#ifdef WX_TEST_GUI
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start the toolkit: no display?\n");
        return 1;
    }
    // As the program does at start-up: windows show pictures of any type.
    wxInitAllImageHandlers();
#else
    if (!wxInitialize(argc, argv)) {
        std::fprintf(stderr, "cannot start the toolkit\n");
        return 1;
    }
#endif
    wxSetAssertHandler(FailOnAssert);
    delete wxLog::SetActiveTarget(new wxLogStderr);
#ifdef WX_TEST_GUI
    UnexpectedDialogHook unexpectedDialogs;
    unexpectedDialogs.Register();
#endif
    int result = RUN_ALL_TESTS();
#ifdef WX_TEST_GUI
    wxTheApp->OnExit();
    wxEntryCleanup();
#else
    wxUninitialize();
#endif
    return result;
}
