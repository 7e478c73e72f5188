/*
 * Implements the shell tests' file helpers with standard streams: wx's file-name converter turns a
 * path into wxString, reads are binary and whole, and writes create missing parent folders first.
 */
#include "test_files.h"

#include <fstream>
#include <sstream>

wxString PathText(const std::filesystem::path& path)
{
    return wxString(path.c_str(), *wxConvFileName);
}

std::string ReadWholeFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void WriteWholeFile(const std::filesystem::path& file, const std::string& content)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}
