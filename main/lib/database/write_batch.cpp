// Many exports' writes committed at once: for a long run of writes, such as
// an import, whose commit per export would cost most of its time.
#include <memory>
#include <mutex>
#include <thread>

#include "exports.h"

using namespace lodestore;

namespace {

// Guards the two below.
std::mutex g_BatchMutex;
// The open batch, ended by the thread that opened it; never destroyed at
// exit, when its thread and the server are gone.
Transaction* g_Batch = nullptr;
std::thread::id g_BatchThread;

}  // namespace

bool lodestore::WriteBatchOnThisThread()
{
    std::lock_guard lock(g_BatchMutex);
    return g_Batch && g_BatchThread == std::this_thread::get_id();
}

LODESTORE_EXPORT int BeginWriteBatch()
{
    LODESTORE_ON_SERVER_THREAD(BeginWriteBatch);
    std::lock_guard lock(g_BatchMutex);
    Connection& c = MainConnection();
    if (g_Batch || !c.IsOpen())
        return 1;
    auto batch = std::make_unique<Transaction>(c, ExportBatch{});
    if (!batch->HoldsBatch())
        return 1;
    g_Batch = batch.release();
    g_BatchThread = std::this_thread::get_id();
    return 0;
}

LODESTORE_EXPORT int EndWriteBatch(bool keep)
{
    LODESTORE_ON_SERVER_THREAD(EndWriteBatch, keep);
    std::unique_ptr<Transaction> batch;
    {
        std::lock_guard lock(g_BatchMutex);
        if (!g_Batch || g_BatchThread != std::this_thread::get_id())
            return 1;
        batch.reset(g_Batch);
        g_Batch = nullptr;
    }
    if (!keep)
        return 0;
    return batch->Commit() ? 0 : 1;
}
