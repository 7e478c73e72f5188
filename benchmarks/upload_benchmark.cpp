// Measures the upload road in the real main window, from the queue to the
// handled result event of the last file: one file of 100 MB of random bytes
// beside writing the same bytes to a file with fsync (and the ratio), and
// beside filling as many bytes of freshly mapped memory, which the road
// does a few times over (the escaped body, the server's copies); the longest gap
// between the ticks of a 10 ms timer meanwhile (how long the window is kept
// from handling its events); and 100 and 1,000 files of 4 KB queued at once
// for the topic on display.
//
//   xvfb-run -a build/benchmarks/upload_benchmark [--smallest]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wx/evtloop.h>
#include <wx/thread.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "benchmark_start.h"
#include "documents/documents_list.h"
#include "documents/upload.h"
#include "documents/window_document.h"
#include "main_window_fixture.h"
#include "shell/globals.h"
#include "temp_dir.h"
#include "window_benchmark_main.h"

using namespace testsupport;

namespace {

bool g_Smallest = false;

using Clock = BenchmarkClock;

std::string RandomBytes(size_t size, unsigned seed)
{
    std::mt19937_64 rng(seed);
    std::string bytes(size, '\0');
    for (size_t i = 0; i + 8 <= size; i += 8) {
        const uint64_t word = rng();
        std::memcpy(&bytes[i], &word, 8);
    }
    return bytes;
}

// Writes the bytes to path and waits until they are on the disk.
double WriteWithFsyncMs(const std::string& path, const std::string& bytes)
{
    const auto start = Clock::now();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0)
            break;
        written += size_t(n);
    }
    ::fsync(fd);
    ::close(fd);
    return MillisecondsSince(start);
}

// Fills size bytes of memory the process never touched before.
double FillFreshMemoryMs(size_t size)
{
    const auto start = Clock::now();
    void* memory =
        ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return -1;
    std::memset(memory, 1, size);
    ::munmap(memory, size);
    return MillisecondsSince(start);
}

class UploadBench : public MainWindowTest {
public:
    void TestBody() override {}

    bool Open()
    {
        SetUp();
        if (HasFailure())
            return false;
        m_topic = Map().Topic("Uploads");
        LogIn();
        if (HasFailure())
            return false;
        g_DatabaseName = kDatabase;
        g_UploadsFinishedEvent = new wxCommandEvent(g_EventTypeUploadsFinished, EventUploadsFinished);
        OpenMainWindow();
        WithMessages({}, [&] { Frame().ShowTopic(m_topic); });
        m_files = std::make_unique<TempDir>();
        return !HasFailure();
    }

    void Close()
    {
        TearDown();
        delete g_UploadsFinishedEvent;
        g_UploadsFinishedEvent = nullptr;
    }

    std::string Folder() const { return m_files->path().string(); }

    struct Run {
        double ms = 0;
        double longestGapMs = 0;  // between two ticks of the 10 ms timer
        bool stored = false;
    };
    // Queues the files for the topic on display and runs the event loop
    // until every one is in its list.
    Run Upload(const std::vector<std::string>& paths)
    {
        Run run;
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        wxTimer ticks;
        Clock::time_point lastTick = Clock::now();
        ticks.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            run.longestGapMs = std::max(run.longestGapMs, MillisecondsSince(lastTick));
            lastTick = Clock::now();
        });
        std::vector<std::string> titles;
        for (const std::string& path : paths)
            titles.push_back(std::filesystem::path(path).filename().string());
        const size_t expected = List().m_records.size() + paths.size();
        const auto start = Clock::now();
        ticks.Start(10);
        lastTick = Clock::now();
        QueueUploads(paths, titles, std::vector<int64_t>(paths.size(), m_topic));
        while (List().m_records.size() < expected && MillisecondsSince(start) < 600000)
            loop.DispatchTimeout(50);
        run.ms = MillisecondsSince(start);
        ticks.Stop();
        run.stored = List().m_records.size() == expected;
        return run;
    }

    // Deletes the uploaded documents and empties the list, outside the
    // measure, and lets the server finish freeing them before the next run.
    void Forget()
    {
        Exec("delete from documents where id in (select id_doc from node_doc where id_node = " +
             std::to_string(m_topic) + ")");
        Exec("delete from node_doc where id_node = " + std::to_string(m_topic));
        Map().SettleServer();
        WithMessages({}, [&] { Frame().ShowTopic(m_topic); });
    }

private:
    DocumentsList& List() { return *Frame().m_documentWindow->m_documentsList; }

    int64_t m_topic = 0;
    std::unique_ptr<TempDir> m_files;
};

std::unique_ptr<UploadBench> g_Bench;

void BM_UploadOneLargeFile(benchmark::State& state)
{
    const size_t size = size_t(state.range(0)) << 20;
    const std::string bytes = RandomBytes(size, 5);
    const std::string path = g_Bench->Folder() + "/large.bin";
    std::ofstream(path, std::ios::binary) << bytes;
    double fsyncMs = 0, gapMs = 0, uploadMs = 0, freshMs = 0;
    for (auto _ : state) {
        const UploadBench::Run run = g_Bench->Upload({path});
        if (!run.stored) {
            state.SkipWithError("the upload did not reach the list");
            break;
        }
        state.SetIterationTime(run.ms / 1000);
        uploadMs += run.ms;
        gapMs = std::max(gapMs, run.longestGapMs);
        fsyncMs += WriteWithFsyncMs(g_Bench->Folder() + "/written.bin", bytes);
        freshMs += FillFreshMemoryMs(size);
        g_Bench->Forget();
    }
    const double runs = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["write_fsync_ms"] = fsyncMs / runs;
    state.counters["fresh_memory_ms"] = freshMs / runs;
    if (fsyncMs > 0)
        state.counters["ratio"] = uploadMs / fsyncMs;
    state.counters["longest_gap_ms"] = gapMs;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void BM_UploadSmallFiles(benchmark::State& state)
{
    const int count = int(state.range(0));
    std::vector<std::string> paths;
    const std::string folder = g_Bench->Folder() + "/small" + std::to_string(count);
    std::filesystem::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        paths.push_back(folder + "/file " + std::to_string(i) + ".txt");
        std::ofstream(paths.back(), std::ios::binary) << RandomBytes(4096, unsigned(i));
    }
    double gapMs = 0, totalMs = 0;
    for (auto _ : state) {
        const UploadBench::Run run = g_Bench->Upload(paths);
        if (!run.stored) {
            state.SkipWithError("the uploads did not reach the list");
            break;
        }
        state.SetIterationTime(run.ms / 1000);
        gapMs = std::max(gapMs, run.longestGapMs);
        totalMs += run.ms;
        g_Bench->Forget();
    }
    state.counters["longest_gap_ms"] = gapMs;
    if (state.iterations() > 0)
        state.counters["per_file_ms"] = totalMs / double(state.iterations()) / count;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!StartBenchmarkProgram(&argc, argv, &g_Smallest))
        return 1;
    if (!StartToolkit(argc, argv))
        return 1;
    benchmark::RegisterBenchmark("BM_UploadOneLargeFile", BM_UploadOneLargeFile)
        ->Arg(g_Smallest ? 1 : 100)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(g_Smallest ? 1 : 3);
    auto* small = benchmark::RegisterBenchmark("BM_UploadSmallFiles", BM_UploadSmallFiles);
    if (g_Smallest)
        small->Arg(10)->Iterations(1);
    else
        small->Arg(100)->Arg(1000)->Iterations(3);
    small->Unit(benchmark::kMillisecond)->UseManualTime();
    return RunBenchmarksOnWindow(g_Bench);
}
