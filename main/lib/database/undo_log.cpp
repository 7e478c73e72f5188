#include "undo_log.h"

namespace lodestore {

namespace {

// The innermost open log of this thread; null while none is open or while a
// rollback runs.
thread_local UndoLog* t_OpenLog = nullptr;

}  // namespace

UndoLog::UndoLog() : m_outer(t_OpenLog) { t_OpenLog = this; }

UndoLog::~UndoLog()
{
    t_OpenLog = m_outer;
    if (m_outer)
        for (auto& step : m_steps)
            m_outer->m_steps.push_back(std::move(step));
}

bool UndoLog::Rollback()
{
    UndoLog* const open = t_OpenLog;
    t_OpenLog = nullptr;
    bool complete = true;
    for (auto step = m_steps.rbegin(); step != m_steps.rend(); ++step) {
        try {
            (*step)();
        } catch (const StatementFailed&) {
            complete = false;
        }
    }
    m_steps.clear();
    t_OpenLog = open;
    return complete;
}

void UndoLog::Record(std::function<void()> undo)
{
    if (t_OpenLog)
        t_OpenLog->m_steps.push_back(std::move(undo));
}

bool UndoLog::IsRecording() { return t_OpenLog != nullptr; }

}  // namespace lodestore
