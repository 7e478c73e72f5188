// The program itself, and the processes it starts.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <wx/app.h>
#include <wx/utils.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "shell/platform/process.h"
#include "test_files.h"

namespace {

// Far beyond any start, even under the sanitizers on a loaded machine; the
// waits below end as soon as what they wait for happens.
constexpr auto Patience = std::chrono::seconds(100);

// Waits, handling events, until the file exists, for Patience at most.
bool AppearsSoon(const std::filesystem::path& file)
{
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() < deadline) {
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

// A text property of a window, "" when it has none.
std::string TextProperty(Display* display, Window window, const char* name)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display, name, False);
    if (XGetWindowProperty(display, window, property, 0, 1024, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) != Success)
        return {};
    std::string text = data && format == 8 ? std::string(reinterpret_cast<char*>(data), count)
                                           : std::string();
    XFree(data);
    return text;
}

// Whether a window at or below this one, shown on the screen, is the
// process's (the toolkit marks its top-level windows with their process id)
// and has that title.
bool ShowsWindow(Display* display, Window window, long pid, const std::string& title)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
        TextProperty(display, window, "_NET_WM_NAME") == title) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const Atom property = XInternAtom(display, "_NET_WM_PID", False);
        const bool owned = XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL,
                                              &type, &format, &count, &after, &data) == Success &&
                           data && format == 32 && count == 1 &&
                           *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(pid);
        XFree(data);
        if (owned)
            return true;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return false;
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i)
        found = ShowsWindow(display, children[i], pid, title);
    XFree(children);
    return found;
}

// Waits until the child process shows a window of that title on the
// display: each window mapped wakes the wait up. False when the process
// ended first, or after Patience.
bool ShowsWindowSoon(Display* display, long pid, const std::string& title)
{
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (std::chrono::steady_clock::now() < deadline) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
        }
        if (ShowsWindow(display, root, pid, title))
            return true;
        int status = 0;
        if (waitpid(static_cast<pid_t>(pid), &status, WNOHANG) != 0)
            return false;
        // Woken by the display; the timeout only looks at the process
        // again, and sets no limit.
        pollfd display_fd{ConnectionNumber(display), POLLIN, 0};
        poll(&display_fd, 1, 200);
    }
    return false;
}

TEST(Program, FirstStartWritesTheDefaultConnectionAndWaitsForTheLogin)
{
    std::unique_ptr<Display, std::function<int(Display*)>> display(XOpenDisplay(nullptr),
                                                                   XCloseDisplay);
    ASSERT_NE(display, nullptr) << "the tests run with a display";
    TempDir home;
    wxExecuteEnv env;
    wxGetEnvMap(&env.env);
    env.env["HOME"] = PathText(home.path());
    env.env.erase("XDG_CONFIG_HOME");
    env.env["LC_ALL"] = "C.UTF-8";  // the title below is the English one
    const wxString program = VELMORA_PROGRAM;
    const wchar_t* argv[] = {program.wc_str(), L"Smoke", nullptr};
    const long pid = wxExecute(argv, wxEXEC_ASYNC, nullptr, &env);
    ASSERT_GT(pid, 0);
    // The settings are written before the login dialog shows.
    EXPECT_TRUE(ShowsWindowSoon(display.get(), pid, "Velmora Login"))
        << "the login dialog waits for the user";
    const auto stored = home.path() / ".config" / "velmora" / "Smoke.conf";
    std::string settings = ReadWholeFile(stored);
    EXPECT_NE(settings.find("NB_CONNECTIONS=1\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("CON1_DBTYPE=Lodestore.so\n"), std::string::npos) << settings;
    wxKill(pid, wxSIGKILL);
    waitpid(static_cast<pid_t>(pid), nullptr, 0);
}

}  // namespace
