#include "documents/upload.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "documents/window_document.h"
#include "shell/counted_words.h"
#include "shell/globals.h"
#include "shell/main_window_seam.h"
#include "shell/platform/folders.h"
#include "shell/platform/memory.h"
#include "shell/plugin_binding.h"
#include "shell/sql_text.h"
#include "shell/timestamp.h"
#include "shell/topic_tree.h"

bool g_UploadRunning = false;
UploadThread* g_UploadThread = nullptr;
std::vector<std::vector<int64_t>> g_UploadScopeIds;

namespace {

// One waiting file, as the thread copies it from the head of the queue.
struct QueuedFile {
    std::string path;
    std::string title;
    int64_t topic = 0;
    std::vector<int64_t> scopes;
};

// The outcome of one file, recorded under the lock.
struct Outcome {
    UploadStatus status = UploadNotStored;
    int64_t size = 0;
    // Written for a stored file only.
    int64_t docId = 0;
    int64_t groupId = 0;
    int64_t storedSize = 0;
    std::string rights;
    std::string date;
};

Outcome Failed(UploadStatus status, int64_t size = 0)
{
    Outcome outcome;
    outcome.status = status;
    outcome.size = size;
    return outcome;
}

// The scopes a document uploaded to the topic takes: those of the topic on
// display when it is that topic, else read from the store.
std::vector<int64_t> ScopesOfTopic(int64_t topicId)
{
    if (MainWindow() && MainWindow()->ShownTopic().node_id == topicId)
        return MainWindow()->ShownTopic().scope_ids;
    TopicRecord topic;
    std::string note;
    std::vector<int64_t> roleIds;
    std::vector<std::string> roleNames;
    store::GetNode(topicId, &topic, 1, &note, &roleIds, &roleNames, g_CurrentUserId, g_GroupsSql,
                   g_IsAdmin, 0);
    FreeTopicTree(&topic, false);
    return topic.scope_ids;
}

// The escaped text of one file. A large one gets mapped memory of its own,
// in huge pages where the system grants them, since faulting in a large
// body page by page costs more than reading and escaping it; a small one
// comes from the heap, which is cheaper to give back.
class EscapedBody {
public:
    EscapedBody() = default;
    EscapedBody(const EscapedBody&) = delete;
    EscapedBody& operator=(const EscapedBody&) = delete;
    ~EscapedBody()
    {
        if (m_mapped)
            ::munmap(m_data, m_capacity);
        else
            std::free(m_data);
    }

    bool Reserve(size_t capacity)
    {
        constexpr size_t kMapped = size_t(4) << 20;
        if (capacity < kMapped) {
            m_data = static_cast<char*>(std::malloc(capacity));
        } else {
            void* data = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (data == MAP_FAILED)
                return false;
            ::madvise(data, capacity, MADV_HUGEPAGE);
            m_data = static_cast<char*>(data);
            m_mapped = true;
        }
        m_capacity = capacity;
        return m_data != nullptr;
    }
    char* Data() const { return m_data; }
    size_t m_length = 0;  // escaped bytes, followed by a NUL

private:
    char* m_data = nullptr;
    size_t m_capacity = 0;
    bool m_mapped = false;
};

// Reads the whole file, which must be a plain file: a folder or a dangling
// link is one that cannot be opened. Sets outcome and gives false when the
// file is not to be sent; otherwise body holds the file's bytes in escaped
// form.
bool ReadEscaped(const std::string& path, Outcome& outcome, EscapedBody& body)
{
    outcome = Failed(UploadNotOpened);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const int64_t length = info.st_size;
    // Limits first, so that no buffer is made for a file that cannot be sent.
    if (length > g_MaxAllowedPacket) {
        outcome = Failed(UploadTooBig, length);
        return false;
    }
    // Escaping may double every byte.
    outcome = Failed(UploadNoMemory, length);
    const std::optional<uint64_t> available = AvailablePhysicalMemory();
    if ((available && 2 * uint64_t(length) > *available) || !body.Reserve(2 * size_t(length) + 1))
        return false;
    // Read in pieces, each escaped straight into the body: the file's bytes
    // are never held whole.
    constexpr size_t kPiece = 1 << 20;
    std::unique_ptr<char[]> piece(new (std::nothrow) char[kPiece]);
    if (!piece)
        return false;
    size_t read = 0;
    while (read < size_t(length)) {
        const ssize_t got =
            ::read(fd, piece.get(), std::min(kPiece, size_t(length) - read));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        body.m_length += EscapeSqlTextInto(piece.get(), size_t(got), body.Data() + body.m_length);
        read += size_t(got);
    }
    if (read != size_t(length)) {
        outcome = Failed(UploadNotOpened);
        return false;
    }
    body.Data()[body.m_length] = '\0';
    outcome = Failed(UploadNotStored, length);
    return true;
}

// Sends one file to the store; the lock is not held.
Outcome Upload(const QueuedFile& file)
{
    Outcome outcome;
    EscapedBody escaped;
    if (!ReadEscaped(file.path, outcome, escaped))
        return outcome;
    const int64_t length = outcome.size;
    // The store gives the document the scopes of this record; only they are
    // read from it.
    TopicRecord scopes;
    scopes.node_id = file.topic;
    scopes.scope_ids = file.scopes;
    int status = -1;
    int64_t detail = 0;
    store::Threaded_Upload(g_DatabaseName.utf8_string().c_str(), g_ServerAddress.c_str(),
                           g_UserName.c_str(), g_LoginPassword.c_str(), g_PasswordPrefix,
                           std::string(g_RootFolder.mb_str()), HomeFolder().utf8_string(),
                           g_CurrentUserId, g_MainGroupId, "wr-", g_MaxAllowedPacket, file.topic,
                           escaped.Data(), int64_t(escaped.m_length),
                           UploadDocumentType(file.title),
                           file.title, length, &status, true, 0, std::move(scopes), MakeTimestamp,
                           g_GroupsSql, g_IsAdmin, &outcome.rights, &outcome.docId,
                           &outcome.groupId, &outcome.storedSize, &outcome.date, &detail);
    switch (status) {
    case 0: outcome.status = UploadStored; break;
    case 1: outcome.status = UploadAlreadyExists; break;
    case 3: outcome.status = UploadNoMemory; break;
    default: outcome.status = status > 3 ? UploadTooBig : UploadNotStored; break;
    }
    outcome.size = outcome.status == UploadTooBig || outcome.status == UploadNoMemory ? length : 0;
    return outcome;
}

// Records the outcome of the file at the head of the queue; the lock is held.
void Record(const QueuedFile& file, const Outcome& outcome)
{
    if (outcome.status == UploadStored) {
        g_UploadedTopicIds.push_back(file.topic);
        g_UploadedTitles.push_back(file.title);
        g_UploadedDocIds.push_back(outcome.docId);
        g_UploadedOwnerIds.push_back(g_CurrentUserId);
        g_UploadedOwnerNames.push_back(g_UserName);
        g_UploadedGroupIds.push_back(outcome.groupId);
        g_UploadedRights.push_back(outcome.rights);
        g_UploadedSizes.push_back(outcome.storedSize);
        g_UploadedModifDates.push_back(outcome.date);
        g_UploadedCreationDates.push_back(outcome.date);
    }
    g_UploadStatusCodes.push_back(outcome.status);
    g_UploadStatusSizes.push_back(outcome.size);
    g_UploadStatusNames.push_back(outcome.status == UploadStored ? std::string() : file.title);
}

// The file at the head of the queue; it stays there, and counts as
// waiting, until its outcome is recorded. On an empty queue, nothing, and
// the thread is marked as ended. Under the lock.
std::optional<QueuedFile> QueueHead()
{
    if (g_UploadPaths.empty()) {
        g_UploadRunning = false;
        return std::nullopt;
    }
    return QueuedFile{g_UploadPaths.front(), g_UploadNames.front(), g_UploadTopicIds.front(),
                      g_UploadScopeIds.front()};
}

void RemoveQueueHead()
{
    g_UploadPaths.erase(g_UploadPaths.begin());
    g_UploadNames.erase(g_UploadNames.begin());
    g_UploadTopicIds.erase(g_UploadTopicIds.begin());
    g_UploadScopeIds.erase(g_UploadScopeIds.begin());
}

// Starts a thread unless one runs; the lock is not held. A thread that
// cannot be made leaves nothing waiting, so that the quit's wait for an
// empty queue ends.
void StartUploadThread()
{
    wxString failure;
    {
        UploadLock lock;
        if (g_UploadRunning)
            return;
        g_UploadRunning = true;
        g_UploadThread = new UploadThread;
        if (g_UploadThread->Create() != wxTHREAD_NO_ERROR) {
            delete g_UploadThread;
            failure = _("The Upload thread could not be created");
        } else if (g_UploadThread->Run() != wxTHREAD_NO_ERROR) {
            // A detached thread that never ran is not deleted by the toolkit.
            delete g_UploadThread;
            failure = _("The Upload thread could not be started");
        }
        if (failure.empty())
            return;
        g_UploadThread = nullptr;
    }
    wxMessageBox(failure, _("Upload failed"), wxOK | wxICON_ERROR);
    UploadLock lock;
    if (g_UploadRunning && !g_UploadThread) {
        g_UploadRunning = false;
        g_UploadPaths.clear();
        g_UploadNames.clear();
        g_UploadTopicIds.clear();
        g_UploadScopeIds.clear();
    }
    ShowUploadsWaiting(0);
}

}  // namespace

UploadThread::UploadThread() : wxThread(wxTHREAD_DETACHED) {}

UploadThread::~UploadThread() = default;

wxThread::ExitCode UploadThread::Entry()
{
    std::optional<QueuedFile> file;
    {
        UploadLock lock;
        file = QueueHead();
    }
    while (file) {
        Outcome outcome;
        try {
            outcome = Upload(*file);
        } catch (const std::bad_alloc&) {
            outcome = Failed(UploadNoMemory);
        }
        // The outcome, the end of the file's wait and the look at the next
        // file are one locked section, as the thread's end is.
        UploadLock lock;
        Record(*file, outcome);
        RemoveQueueHead();
        PostUploadsFinished();
        file = QueueHead();
    }
    return 0;
}

void UploadThread::OnExit() {}

void QueueUploads(const std::vector<std::string>& paths, const std::vector<std::string>& titles,
                  const std::vector<int64_t>& topics)
{
    // The scopes are read here, on the GUI thread, which alone changes the
    // topic on display.
    std::vector<std::vector<int64_t>> scopes;
    for (size_t i = 0; i < topics.size(); ++i)
        scopes.push_back(i > 0 && topics[i] == topics[i - 1] ? scopes.back()
                                                             : ScopesOfTopic(topics[i]));
    size_t waiting = 0;
    {
        UploadLock lock;
        g_UploadPaths.insert(g_UploadPaths.end(), paths.begin(), paths.end());
        g_UploadNames.insert(g_UploadNames.end(), titles.begin(), titles.end());
        g_UploadTopicIds.insert(g_UploadTopicIds.end(), topics.begin(), topics.end());
        g_UploadScopeIds.insert(g_UploadScopeIds.end(), scopes.begin(), scopes.end());
        waiting = g_UploadPaths.size();
    }
    ShowUploadsWaiting(waiting);
    StartUploadThread();
}

void ShowUploadsWaiting(size_t n)
{
    if (MainWindowServices* mainWindow = MainWindow())
        mainWindow->ShowStatusText(
            n < 1 ? wxString()
                  : wxString::Format(wxPLURAL("%zu file waiting for upload",
                                              "%zu files waiting for upload", PluralNumber(n)),
                                     n));
}

std::string UploadDocumentType(const std::string& title)
{
    const size_t dot = title.rfind('.');
    return dot == std::string::npos ? std::string() : title.substr(dot + 1);
}

void WindowDocument::QueueUpload(std::string path, std::string title, int64_t topic)
{
    QueueUploads({std::move(path)}, {std::move(title)}, {topic});
}

void WindowDocument::OnUpload(wxCommandEvent&)
{
    wxFileDialog dialog(this, _("Select the file to link to the topic"),
                        DialogStartFolder(g_UploadFolder),
                        wxEmptyString, wxFileSelectorDefaultWildcardStr,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE);
    if (dialog.ShowModal() == wxID_CANCEL)
        return;
    // Only the chosen paths name the files: a path typed into the chooser
    // may lie outside the folder it reports.
    wxArrayString chosen;
    dialog.GetPaths(chosen);
    if (chosen.empty())
        return;
    g_UploadFolder = wxPathOnly(chosen[0]);
    std::vector<std::string> paths, titles;
    for (const wxString& path : chosen) {
        paths.push_back(path.utf8_string());
        titles.push_back(wxFileNameFromPath(path).utf8_string());
    }
    QueueUploads(paths, titles, std::vector<int64_t>(chosen.size(), g_CurrentTopicId));
}
