// Background upload. The GUI thread appends files to the upload queue (the
// parallel g_UploadPaths, g_UploadNames, g_UploadTopicIds and
// g_UploadScopeIds) and starts one UploadThread when none runs; the thread
// stores the files one at a time, oldest first, records each outcome in the
// result lists and posts EventUploadsFinished to the main window after each.
//
// Locking: everything here and the upload lists of globals.h are read and
// written only under g_UploadMutex, taken through UploadLock, and held for a
// few list operations at a time, never across a file read, a plug-in call
// or a dialog.
#pragma once

#include <wx/thread.h>

#include <cstdint>
#include <string>
#include <vector>

// The outcome of one processed file, kept in g_UploadStatusCodes; the size
// beside it (g_UploadStatusSizes) is the file's length for UploadTooBig and
// UploadNoMemory, else 0.
enum UploadStatus : int64_t {
    UploadStored = 0,
    UploadTooBig = 1,  // above the server's packet limit, or refused by the store as too big
    UploadAlreadyExists = 2,  // a document (not a note) has the title
    UploadNotOpened = 3,  // missing, unreadable or not a plain file
    UploadNoMemory = 4,
    UploadNotStored = 5,  // the store failed
};

class UploadThread;

// Set while an upload thread works on the queue; the thread clears it in
// the locked section in which it finds the queue empty.
extern bool g_UploadRunning;
// The thread started last; used only while starting it.
extern UploadThread* g_UploadThread;
// Queue: the scopes each waiting file's document takes, those of its topic
// when it was queued.
extern std::vector<std::vector<int64_t>> g_UploadScopeIds;

class UploadThread : public wxThread {
public:
    UploadThread();
    ~UploadThread() override;

protected:
    // Stores the queue's files until it finds the queue empty. Returns 0.
    ExitCode Entry() override;
    // Leaves g_UploadRunning alone: Entry cleared it under the mutex, and a
    // newer thread may have set it since.
    void OnExit() override;
};

// Appends files (path, title and topic at the same index) to the queue,
// with the scopes their topic has now; GUI thread, which must not hold
// g_UploadMutex. Shows the waiting count and starts a thread when none runs.
void QueueUploads(const std::vector<std::string>& paths, const std::vector<std::string>& titles,
                  const std::vector<int64_t>& topics);

// The status bar's text for n files waiting: empty for none.
void ShowUploadsWaiting(size_t n);

// The document type of a title: its text after the last dot, "" without one.
std::string UploadDocumentType(const std::string& title);
