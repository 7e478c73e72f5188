// The images the program loads by name: a missing or damaged file is no
// image, quietly.
#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/log.h>

#include "shell/globals.h"
#include "shell/program_images.h"
#include "test_files.h"

namespace {

// Counts what is logged while it is the active target.
class CountingLog : public wxLog {
public:
    int count = 0;

protected:
    void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override { ++count; }
};

TEST(ProgramImages, AMissingOrDamagedFileIsNoImageAndNoMessage)
{
    TempDir folder;
    WriteWholeFile(folder.path() / "damaged.png", "\x89PNG\r\n\x1a\nnot really");
    g_BitmapsFolder = PathText(folder.path()) + "/";
    auto* log = new CountingLog;
    wxLog* previous = wxLog::SetActiveTarget(log);

    EXPECT_FALSE(LoadProgramImage("missing.png").IsOk());
    EXPECT_FALSE(LoadProgramImage("damaged.png").IsOk());
    EXPECT_EQ(ProgramBitmap("damaged.png", wxSize(20, 10)).GetSize(), wxSize(20, 10))
        << "a blank bitmap of the size asked";
    EXPECT_FALSE(ProgramIcon().IsOk());
    wxLog::FlushActive();
    EXPECT_EQ(log->count, 0);
    delete wxLog::SetActiveTarget(previous);

    g_BitmapsFolder = VELMORA_BITMAPS_DIR "/";
    EXPECT_EQ(LoadProgramImage("back.png").GetSize(), wxSize(24, 24));
    EXPECT_TRUE(ProgramIcon().IsOk());
    EXPECT_TRUE(LoadProgramImage("splash.png").IsOk());
}

}  // namespace
