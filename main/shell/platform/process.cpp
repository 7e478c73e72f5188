#include "shell/platform/process.h"

#include <wx/config.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "shell/globals.h"

namespace {

std::atomic<ProcessEndHandler*> g_endHandler{nullptr};

// The executable file a program name stands for, as execvp would find it,
// or empty. The child's own failure to start cannot be told from a
// successful start, so a missing program is caught here.
wxString FindProgram(const wxString& program)
{
    wxString found;
    if (program.empty()) {
        return {};
    } else if (program.Contains("/")) {
        found = program;
    } else {
        wxPathList path;
        path.AddEnvList("PATH");
        found = path.FindAbsoluteValidPath(program);
    }
    if (found.empty() || !wxFileName::FileExists(found) || !wxFileName::IsFileExecutable(found))
        return {};
    return found;
}

}  // namespace

void EndProcess(int exitCode)
{
    if (g_Config)
        g_Config->Flush();
    if (ProcessEndHandler* handler = g_endHandler.load())
        handler(exitCode);
    std::exit(exitCode);
}

void SetProcessEndHandler(ProcessEndHandler* handler) { g_endHandler.store(handler); }

long RunCommand(const std::vector<wxString>& arguments)
{
    if (arguments.empty())
        return 0;
    const wxString program = FindProgram(arguments.front());
    if (program.empty())
        return 0;
    std::vector<std::wstring> owned;
    owned.reserve(arguments.size());
    owned.push_back(program.ToStdWstring());
    for (size_t i = 1; i < arguments.size(); ++i)
        owned.push_back(arguments[i].ToStdWstring());
    std::vector<const wchar_t*> argv;
    argv.reserve(owned.size() + 1);
    for (const std::wstring& argument : owned)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    return wxExecute(argv.data(), wxEXEC_ASYNC);
}
