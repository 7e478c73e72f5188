/*
 * Keeps the table that maps a file extension to its program as two global lists, where index k of
 * g_MimeTypes and index k of g_MimeApplications form one association. The functions here sort that
 * table, look up an extension, check rows the user has edited and write rows back through the
 * configuration store. Both lists move together: the sort swaps both at the same index, and each
 * save rebuilds both from the same rows. The no-argument SaveFileTypes() writes the store before
 * the lists are sorted, so the store keeps the user's row order while memory ends up sorted.
 */
#include "documents/file_types.h"

#include <wx/intl.h>

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <utility>

#include "shell/globals.h"
#include "shell/configuration.h"

void SortMimeAssociations()
{
    // With zero or one association there is nothing to order.
    if (g_MimeTypes.size() < 2)
        return;
    // This is a bubble sort: passes repeat until one pass makes no swap. For example, "txt",
    // "doc", "Pdf" becomes "Pdf", "doc", "txt", because an uppercase letter has a smaller code
    // point than any lowercase one.
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (size_t i = 0; i + 1 < g_MimeTypes.size(); ++i) {
            // wxString::compare compares the code points exactly, case included.
            if (g_MimeTypes[i].compare(g_MimeTypes[i + 1]) > 0) {
                std::swap(g_MimeTypes[i], g_MimeTypes[i + 1]);
                std::swap(g_MimeApplications[i], g_MimeApplications[i + 1]);
                swapped = true;
            }
        }
    }
}

wxString FileExtension(const wxString& name)
{
    // The last dot is used, so "a.tar.gz" gives "gz", "name." gives an empty string, and a name
    // with no dot also gives an empty string.
    const size_t dot = name.rfind('.');
    return dot == wxString::npos ? wxString() : name.substr(dot + 1);
}

int FindMimeAssociation(const wxString& extension)
{
    // The loop stops at the shorter list, so an extension that has no program at its index is
    // never found.
    for (size_t k = 0; k < g_MimeTypes.size() && k < g_MimeApplications.size(); ++k)
        if (g_MimeTypes[k] == extension)
            return static_cast<int>(k);
    return -1;
}

bool IsRunnableProgram(const wxString& program)
{
    struct stat info {};
    const std::string path = program.utf8_string();
    // All three tests must pass: stat succeeds, the path is a regular file and not a directory,
    // and the process may execute it.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::vector<wxString> ValidateMimeRows(const std::vector<MimeRow>& rows)
{
    // A first pass counts every non-empty extension, so that each of two rows sharing an extension
    // is reported, not only the later one.
    std::map<wxString, int> uses;
    for (const MimeRow& row : rows)
        if (!row.extension.empty())
            ++uses[row.extension];

    std::vector<wxString> messages;
    messages.reserve(rows.size());
    for (const MimeRow& row : rows) {
        // The tests run in order and the first failure is the message. For example, a duplicated
        // extension whose program is missing reports the missing program, not the duplicate.
        if (row.extension.empty())
            messages.push_back(_("This file type is empty"));
        else if (row.program.empty())
            messages.push_back(_("This application is empty"));
        else if (!IsRunnableProgram(row.program))
            messages.push_back(_("This application doesn't exist"));
        else if (uses[row.extension] > 1)
            messages.push_back(_("This value is not unique"));
        else
            messages.push_back(MimeRowFine);
    }
    return messages;
}

void SaveFileTypes(const std::vector<MimeRow>& rows)
{
    g_MimeTypes.clear();
    g_MimeApplications.clear();
    for (const MimeRow& row : rows) {
        g_MimeTypes.push_back(row.extension);
        g_MimeApplications.push_back(row.program);
    }
    // The store is written from the lists in row order, and only then are the lists sorted.
    SaveFileTypes();
    SortMimeAssociations();
}

void AppendMimeAssociation(const wxString& extension, const wxString& program)
{
    // The existing pairs are sorted first, so the new pair stays last both in memory and in the
    // rewritten store until the next sort.
    SortMimeAssociations();
    g_MimeTypes.push_back(extension);
    g_MimeApplications.push_back(program);
    SaveFileTypes();
}
