#include "shell/background_threads.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "shell/globals.h"
#include "shell/platform/clock.h"
#include "shell/platform/folders.h"
#include "shell/plugin_binding.h"
#include "shell/tmp_cleanup.h"

namespace {

using namespace std::chrono_literals;

// The threads are detached and may still wait when the process ends, so the
// objects they wait on are never destroyed: a condition variable destroyed
// under a waiter holds up the end of the process for seconds.
//
// Guards the clean-up thread's state below. Taken before
// g_TmpFilesCleanupMutex, never while holding it.
std::mutex& g_cleanupStateMutex = *new std::mutex;
std::condition_variable& g_cleanupWake = *new std::condition_variable;
bool g_cleanupRunning = false;  // a clean-up thread exists and has not ended
bool g_cleanupRestart = false;  // the settings changed: read them and pass now

// Guards the keep-alive thread's two flags below.
std::mutex& g_keepAliveMutex = *new std::mutex;
std::condition_variable& g_keepAliveWake = *new std::condition_variable;
bool g_keepAliveRunning = false;  // a keep-alive thread exists and has not ended
bool g_keepAliveStop = false;  // the store is about to stop: end the loop

// Waits the interval in steps of a second, so that a thread deleted when
// the toolkit shuts down is not waited for long. False when the thread is
// to end.
bool WaitForKeepAlive(wxThread& thread, int64_t seconds)
{
    std::unique_lock lock(g_keepAliveMutex);
    for (int64_t i = 0; i < seconds; ++i) {
        if (g_keepAliveStop || thread.TestDestroy())
            return false;
        g_keepAliveWake.wait_for(lock, 1s, [] { return g_keepAliveStop; });
    }
    return !g_keepAliveStop && !thread.TestDestroy();
}

void ShowThreadWarning(const wxString& message)
{
    wxMessageBox(message, _("Warning"), wxOK | wxICON_ERROR);
}

// Starts a detached thread; the warning to show when it cannot be, else
// an empty text.
wxString StartDetached(wxThread* thread, const wxString& cannotCreate, const wxString& cannotStart)
{
    if (thread->Create() != wxTHREAD_NO_ERROR) {
        delete thread;
        return cannotCreate;
    }
    if (thread->Run() != wxTHREAD_NO_ERROR) {
        delete thread;
        return cannotStart;
    }
    return {};
}

}  // namespace

int64_t KeepAliveInterval(int64_t timeout)
{
    if (timeout <= 0)
        return 60;
    return timeout - timeout / 10;
}

void RunKeepAlive(int64_t* timeout, const std::function<bool(int64_t seconds)>& wait)
{
    *timeout = 0;
    do {
        // A failed call leaves the time-out it stored, 0 at worst.
        store::KeepAlive(timeout);
    } while (wait(KeepAliveInterval(*timeout)));
}

KeepAliveThread::KeepAliveThread()
    : wxThread(wxTHREAD_DETACHED)
{
}

KeepAliveThread::~KeepAliveThread() = default;

wxThread::ExitCode KeepAliveThread::Entry()
{
    RunKeepAlive(&m_timeout, [this](int64_t seconds) { return WaitForKeepAlive(*this, seconds); });
    std::lock_guard lock(g_keepAliveMutex);
    g_keepAliveRunning = false;
    g_keepAliveWake.notify_all();
    return nullptr;
}

void KeepAliveThread::OnExit() {}

void StartKeepAliveThread()
{
    {
        std::lock_guard lock(g_keepAliveMutex);
        g_keepAliveRunning = true;
        g_keepAliveStop = false;
    }
    wxString warning = StartDetached(new KeepAliveThread, _("The KeepAlive thread could not be created"),
                                     _("The KeepAlive thread could not be started"));
    if (!warning.empty()) {
        {
            std::lock_guard lock(g_keepAliveMutex);
            g_keepAliveRunning = false;
        }
        ShowThreadWarning(warning);
    }
}

void StopKeepAliveThread()
{
    std::unique_lock lock(g_keepAliveMutex);
    g_keepAliveStop = true;
    g_keepAliveWake.notify_all();
    // A KeepAlive call under way ends first: the store must not stop
    // beneath it.
    g_keepAliveWake.wait(lock, [] { return !g_keepAliveRunning; });
}

bool IsKeepAliveRunning()
{
    std::lock_guard lock(g_keepAliveMutex);
    return g_keepAliveRunning;
}

// ---------------------------------------------------------------------------

TmpFilesCleanupThread::TmpFilesCleanupThread()
    : wxThread(wxTHREAD_DETACHED)
    , m_tmpFolder(HomeFolder() + "/velmora.docs/tmp/")
{
    // A folder that cannot be made is met by the passes, which then find
    // nothing to clean.
    MakePrivateFolder(m_tmpFolder);
}

TmpFilesCleanupThread::~TmpFilesCleanupThread() = default;

void TmpFilesCleanupThread::ReadSettings()
{
    CleanupSettingsLock lock;
    m_cleanupType = g_TmpFilesCleanupType;
    m_cleanupLimit = m_cleanupType >= 0 && m_cleanupType < static_cast<int>(g_TmpFilesCleanupLimits.size())
        ? g_TmpFilesCleanupLimits[m_cleanupType]
        : 0;
}

wxThread::ExitCode TmpFilesCleanupThread::Entry()
{
    const std::filesystem::path folder(m_tmpFolder.fn_str().data());
    {
        std::lock_guard lock(g_cleanupStateMutex);
        g_cleanupRestart = false;
        ReadSettings();
        if (m_cleanupType == TmpFilesCleanupNone) {
            g_cleanupRunning = false;
            return nullptr;
        }
    }
    for (;;) {
        RunCleanupPass(folder, m_cleanupType, m_cleanupLimit, CurrentTime());
        bool restart = false;
        for (int minute = 0; minute < 61 && !restart; ++minute) {
            std::unique_lock lock(g_cleanupStateMutex);
            for (int second = 0; second < 60 && !g_cleanupRestart && !TestDestroy(); ++second)
                g_cleanupWake.wait_for(lock, 1s, [] { return g_cleanupRestart; });
            restart = g_cleanupRestart;
            g_cleanupRestart = false;
            ReadSettings();
            if (m_cleanupType == TmpFilesCleanupNone || TestDestroy()) {
                g_cleanupRunning = false;
                return nullptr;
            }
        }
    }
}

void TmpFilesCleanupThread::OnExit() {}

void StartTmpFilesCleanupThread()
{
    wxString warning;
    {
        std::lock_guard lock(g_cleanupStateMutex);
        if (g_cleanupRunning) {
            g_cleanupRestart = true;
            g_cleanupWake.notify_all();
            return;
        }
        int type = TmpFilesCleanupNone;
        {
            CleanupSettingsLock settings;
            type = g_TmpFilesCleanupType;
        }
        if (type <= TmpFilesCleanupNone)
            return;
        warning = StartDetached(new TmpFilesCleanupThread,
                                _("The TmpFilesCleanup thread could not be created"),
                                _("The TmpFilesCleanup thread could not be started"));
        g_cleanupRunning = warning.empty();
    }
    if (!warning.empty())
        ShowThreadWarning(warning);
}

bool IsTmpFilesCleanupRunning()
{
    std::lock_guard lock(g_cleanupStateMutex);
    return g_cleanupRunning;
}
