// The program itself, and the processes it starts.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/process.h>
#include <wx/utils.h>

#include <chrono>
#include <thread>

#include "shell/platform/process.h"
#include "test_files.h"

namespace {

// Waits, handling events, until the file exists or five seconds passed.
bool AppearsSoon(const std::filesystem::path& file)
{
    for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i) {
        wxYield();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::filesystem::exists(file);
}

TEST(RunCommand, PassesEveryArgumentAsItStands)
{
    TempDir folder;
    const std::string name = "a b;c $(echo x) `y` 'q'";
    long pid = RunCommand({"touch", PathText(folder.path() / name)});
    EXPECT_GT(pid, 0);
    EXPECT_TRUE(AppearsSoon(folder.path() / name));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1)
        << "no shell split or ran the name";
}

TEST(RunCommand, ReportsWhatCannotStart)
{
    EXPECT_EQ(RunCommand({}), 0);
    EXPECT_EQ(RunCommand({""}), 0);
    EXPECT_EQ(RunCommand({"/nonexistent/velmora-program"}), 0);
}

TEST(Program, FirstStartWritesTheDefaultConnectionAndWaitsForTheLogin)
{
    TempDir home;
    wxExecuteEnv env;
    wxGetEnvMap(&env.env);
    env.env["HOME"] = PathText(home.path());
    env.env.erase("XDG_CONFIG_HOME");
    const wxString program = VELMORA_PROGRAM;
    const wchar_t* argv[] = {program.wc_str(), L"Smoke", nullptr};
    const long pid = wxExecute(argv, wxEXEC_ASYNC, nullptr, &env);
    ASSERT_GT(pid, 0);
    const auto stored = home.path() / ".config" / "velmora" / "Smoke.conf";
    EXPECT_TRUE(AppearsSoon(stored));
    std::string settings = ReadWholeFile(stored);
    EXPECT_NE(settings.find("NB_CONNECTIONS=1\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("CON1_DBTYPE=Lodestore.so\n"), std::string::npos) << settings;
    EXPECT_TRUE(wxProcess::Exists(pid)) << "the login dialog waits for the user";
    wxKill(pid, wxSIGTERM);
}

}  // namespace
