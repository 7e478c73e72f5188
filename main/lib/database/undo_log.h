// Taking back what a failed call wrote. MyISAM has no transactions, so an
// export that must leave the repository as it found it opens an UndoLog for
// the call: each write it makes records, beside itself, the step that takes
// it back, and when a later statement fails the log runs those steps,
// newest first.
#pragma once

#include <functional>
#include <vector>

#include "checked_sql.h"

namespace lodestore {

class UndoLog {
public:
    // Opens the log for the calling thread. A log opened while another is
    // open hands its steps on to that one when it closes without a rollback.
    UndoLog();
    ~UndoLog();
    UndoLog(const UndoLog&) = delete;
    UndoLog& operator=(const UndoLog&) = delete;

    // Takes back everything recorded so far, newest first, recording
    // nothing meanwhile. Every step is tried; false when one of them failed.
    bool Rollback();

    // Records how to take back a write. A step reports its own failure by
    // throwing StatementFailed, and must do no harm when the write it takes
    // back was made only in part or not at all. Nothing is kept while no log
    // is open on the calling thread.
    static void Record(std::function<void()> undo);
    // Whether writes are recorded now, so that a write reads what only its
    // undo step needs only then.
    static bool IsRecording();

private:
    std::vector<std::function<void()>> m_steps;
    UndoLog* m_outer;
};

// Runs body under a log of its own; when a statement fails, takes back what
// it wrote and returns failure.
template <typename R, typename Body>
R UndoOnFailure(R failure, Body&& body)
{
    UndoLog log;
    try {
        return body();
    } catch (const StatementFailed&) {
        log.Rollback();
        return failure;
    }
}

}  // namespace lodestore
