#include "shell/platform/process.h"

#include <wx/config.h>
#include <wx/utils.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "shell/globals.h"

namespace {

std::atomic<ProcessEndHandler*> g_endHandler{nullptr};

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
    if (arguments.empty() || arguments.front().empty())
        return 0;
    std::vector<std::wstring> owned;
    owned.reserve(arguments.size());
    for (const wxString& argument : arguments)
        owned.push_back(argument.ToStdWstring());
    std::vector<const wchar_t*> argv;
    argv.reserve(owned.size() + 1);
    for (const std::wstring& argument : owned)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    return wxExecute(argv.data(), wxEXEC_ASYNC);
}
