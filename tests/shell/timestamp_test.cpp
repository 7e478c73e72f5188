#include <gtest/gtest.h>
#include <wx/datetime.h>

#include <clocale>
#include <cstring>
#include <ctime>

#include "shell/platform/clock.h"
#include "shell/timestamp.h"

namespace {

std::time_t g_fixedTime = 0;

std::time_t FixedClock() { return g_fixedTime; }

// The calendar time of a local date and time.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

class TimestampTest : public ::testing::Test {
protected:
    void TearDown() override { SetClock(nullptr); }
};

TEST_F(TimestampTest, MakeTimestampWritesFourteenDigitsOfTheClock)
{
    g_fixedTime = LocalTime(2012, 3, 5, 9, 7, 3);
    SetClock(FixedClock);
    char buffer[20];
    std::memset(buffer, 'x', sizeof buffer);
    MakeTimestamp(buffer);
    EXPECT_STREQ(buffer, "20120305090703");
    EXPECT_EQ(buffer[15], 'x') << "nothing written beyond the NUL";

    g_fixedTime = LocalTime(1999, 12, 31, 23, 59, 58);
    MakeTimestamp(buffer);
    EXPECT_STREQ(buffer, "19991231235958");
}

TEST_F(TimestampTest, MakeTimestampFollowsTheSystemClockByDefault)
{
    char buffer[15];
    std::time_t before = std::time(nullptr);
    MakeTimestamp(buffer);
    std::time_t after = std::time(nullptr);
    char low[15];
    char high[15];
    g_fixedTime = before;
    SetClock(FixedClock);
    MakeTimestamp(low);
    g_fixedTime = after;
    MakeTimestamp(high);
    EXPECT_GE(std::strcmp(buffer, low), 0);
    EXPECT_LE(std::strcmp(buffer, high), 0);
}

TEST_F(TimestampTest, FormatTimestampShowsTheLocaleForm)
{
    wxString shown;
    FormatTimestamp("20120305090703", &shown);
    wxDateTime when(5, wxDateTime::Mar, 2012, 9, 7, 3);
    EXPECT_EQ(shown, when.Format("%x") + " " + when.Format("%X"));

    std::setlocale(LC_ALL, "C");
    FormatTimestamp("20120229235959", &shown);
    EXPECT_EQ(shown, "02/29/12 23:59:59");
}

TEST_F(TimestampTest, FormatTimestampGivesABlankForMalformedText)
{
    const char* malformed[] = {
        "",
        "2012",
        "2012030509070",  // 13 digits
        "20121305090703",  // month 13
        "20120005090703",  // month 0
        "20120230090703",  // 30 February
        "20110229000000",  // 29 February of a common year
        "20120300090703",  // day 0
        "20120305240000",  // hour 24
        "20120305096000",  // minute 60
        "20120305090760",  // second 60
        "2012-03-05 09:07:03",
        "2012030509070x",
        " 2012030509070",
    };
    for (const char* text : malformed) {
        wxString shown = "unchanged";
        FormatTimestamp(text, &shown);
        EXPECT_EQ(shown, " ") << '"' << text << '"';
    }
    wxString shown;
    FormatTimestamp(nullptr, &shown);
    EXPECT_EQ(shown, " ");
}

}  // namespace
