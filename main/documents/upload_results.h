// What the user sees of finished uploads: ShowUploadResults shows the files
// still waiting, adds the new documents of the topic on display to its list
// and, once a run has ended, lists the files it could not store in "Upload
// Errors". GUI thread.
#pragma once

#include <wx/dialog.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lodestore.h"

class WindowDocument;

// The main window's answer to a finished upload: topic is the topic on
// display, document its document area (none: only the topic's lists).
void ShowUploadResults(TopicRecord& topic, WindowDocument* document);

// One group of "Upload Errors": the files of one outcome.
struct UploadErrorGroup {
    int64_t code = 0;  // an UploadStatus other than UploadStored
    std::vector<std::string> names;  // UTF-8, in the order processed
    std::vector<int64_t> sizes;
};

// The groups of a run's outcomes (parallel lists), in the window's fixed
// order whatever the files' order: already existing, too big, not found, not
// enough memory, not stored. Stored files and empty groups are left out.
std::vector<UploadErrorGroup> GroupUploadErrors(const std::vector<int64_t>& sizes,
                                                const std::vector<int64_t>& codes,
                                                const std::vector<std::string>& names);

// "Upload Errors": the files of a run that were not stored, by group. The
// constructor builds the window and shows it modally; it returns once the
// window is closed.
class UploadErrors : public wxDialog {
public:
    UploadErrors(std::vector<int64_t> sizes, std::vector<int64_t> codes,
                 std::vector<std::string> names);
    ~UploadErrors() override;

    void OnClose(wxCommandEvent& event);

private:
    wxDECLARE_EVENT_TABLE();
};
