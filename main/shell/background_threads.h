// The program's two worker threads beside the GUI thread, both detached
// (each deletes itself when its loop ends; nothing waits for them):
// - the keep-alive thread (multi-user connections) calls the plug-in's
//   KeepAlive in time to keep the server from closing the idle connection;
// - the clean-up thread keeps the user's temporary folder small by the rule
//   of the settings g_TmpFilesCleanupType / g_TmpFilesCleanupLimits, which it
//   reads only under g_TmpFilesCleanupMutex. At most one runs at a time.
#pragma once

#include <wx/string.h>
#include <wx/thread.h>

#include <cstdint>
#include <functional>

// Seconds between two KeepAlive calls for the server's idle time-out: 90 %
// of it, rounded up; a server that reports none (0 or less) is asked again
// after a minute.
int64_t KeepAliveInterval(int64_t timeout);

// The keep-alive loop: KeepAlive, then wait(interval); ends only when wait
// returns false. The thread's wait never does.
void RunKeepAlive(int64_t* timeout, const std::function<bool(int64_t seconds)>& wait);

class KeepAliveThread : public wxThread {
public:
    KeepAliveThread();
    ~KeepAliveThread() override;

protected:
    ExitCode Entry() override;
    void OnExit() override;

private:
    int64_t m_timeout = 0;  // the server's idle time-out, as KeepAlive last gave it
};

// Creates and starts the keep-alive thread; a thread that cannot be created
// or started is reported in a "Warning" box and the program goes on without
// it. GUI thread.
void StartKeepAliveThread();

// Ends the keep-alive thread and returns once it has left its loop (a
// KeepAlive call under way finishes first); nothing when none runs. Call it
// before the store stops. GUI thread.
void StopKeepAliveThread();

// Whether a keep-alive thread is running.
bool IsKeepAliveRunning();

class TmpFilesCleanupThread : public wxThread {
public:
    // Makes the folder home + "/velmora.docs/tmp/" (mode 0700) when missing.
    TmpFilesCleanupThread();
    ~TmpFilesCleanupThread() override;

    // Copies the shared settings under g_TmpFilesCleanupMutex.
    void ReadSettings();

protected:
    // A pass, then up to 61 minutes of waiting, reading the settings every
    // minute; a restart request cuts the wait short and passes at once. Ends
    // when the rule read is 0.
    ExitCode Entry() override;
    void OnExit() override;

private:
    int m_cleanupType = 0;
    int m_cleanupLimit = 0;  // megabytes for rule 1, days for rule 2
    wxString m_tmpFolder;
};

// When a clean-up thread is running, has it read the settings now (and pass at once unless the rule
// became 0, which ends it), else starts one when the rule is not 0. Call it
// after every change of the settings. Failures to create or start the
// thread are reported in a "Warning" box. GUI thread.
void StartTmpFilesCleanupThread();

// Whether a clean-up thread is running.
bool IsTmpFilesCleanupRunning();
