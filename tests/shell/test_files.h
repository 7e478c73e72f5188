// Files for shell tests: paths as the program's text, whole-file reads and
// writes.
#pragma once

#include <wx/string.h>

#include <filesystem>
#include <string>

#include "temp_dir.h"

using testsupport::TempDir;

wxString PathText(const std::filesystem::path& path);

// The whole content of a file, empty when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& file);
// Writes a file, making its folders first.
void WriteWholeFile(const std::filesystem::path& file, const std::string& content);
