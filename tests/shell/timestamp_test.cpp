/*
 * Tests MakeTimestamp and FormatTimestamp from the shell's timestamp code. MakeTimestamp is
 * checked against a fixed clock installed through SetClock and against the real clock.
 * FormatTimestamp is checked against valid fourteen-digit text and many malformed inputs. The
 * fixture pins the time zone and the LC_TIME locale before each test, then restores both and drops
 * the installed clock afterwards.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "shell/platform/clock.h"
#include "shell/timestamp.h"

namespace {

// The seconds FixedClock returns; a test may change it after installing the clock, and the next
// MakeTimestamp call sees the new value.
std::time_t g_fixedTime = 0;

std::time_t FixedClock() { return g_fixedTime; }

// The clock's zone is five and a half hours east of UTC, so that a
// timestamp in UTC would differ from the local one; dates show in the C
// locale's form.
class TimestampTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* zone = std::getenv("TZ"))
            m_zone = zone;
        // In the POSIX TZ form a negative offset lies east of UTC; tzset must follow so that the C
        // library's local-time functions reread TZ.
        setenv("TZ", "VLM-5:30", 1);
        tzset();
        // Passing nullptr only queries the current name; it is copied into a string because a
        // later setlocale call may overwrite the returned text.
        m_locale = std::setlocale(LC_TIME, nullptr);
        std::setlocale(LC_TIME, "C");
    }
    void TearDown() override
    {
        // Drops FixedClock so that it cannot carry over into later tests.
        SetClock(nullptr);
        if (m_zone)
            setenv("TZ", m_zone->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        std::setlocale(LC_TIME, m_locale.c_str());
    }

    std::optional<std::string> m_zone;
    std::string m_locale;
};

TEST_F(TimestampTest, MakeTimestampWritesFourteenDigitsOfTheLocalClock)
{
    // 03:37:03 UTC plus 5:30 gives 09:07:03 local on the same day, hence the digits expected
    // below.
    g_fixedTime = 1330918623;  // 2012-03-05 03:37:03 UTC
    SetClock(FixedClock);
    char buffer[20];
    // Filling with 'x' shows which bytes are written: fourteen digits and the NUL at index 14,
    // with index 15 left alone.
    std::memset(buffer, 'x', sizeof buffer);
    MakeTimestamp(buffer);
    EXPECT_STREQ(buffer, "20120305090703");
    EXPECT_EQ(buffer[15], 'x') << "nothing written beyond the NUL";

    // 18:29:58 UTC plus 5:30 is 23:59:58 local, two seconds short of the date rolling over to
    // 2000.
    g_fixedTime = 946664998;  // 1999-12-31 18:29:58 UTC
    MakeTimestamp(buffer);
    EXPECT_STREQ(buffer, "19991231235958");
}

// The local time as fourteen digits, written the C library's way.
std::string LocalDigits(std::time_t time)
{
    // localtime_r applies the zone the fixture set, so these digits use the same zone as
    // MakeTimestamp.
    std::tm local{};
    localtime_r(&time, &local);
    char digits[32];
    std::strftime(digits, sizeof digits, "%Y%m%d%H%M%S", &local);
    return digits;
}

TEST_F(TimestampTest, MakeTimestampFollowsTheSystemClockByDefault)
{
    // Exactly fourteen digits plus the NUL.
    char buffer[15];
    const std::time_t before = std::time(nullptr);
    MakeTimestamp(buffer);
    const std::time_t after = std::time(nullptr);
    // Fixed-width digit strings sort in time order, so bounding by the times read before and after
    // the call allows for a second ticking over between them.
    EXPECT_GE(std::string(buffer), LocalDigits(before));
    EXPECT_LE(std::string(buffer), LocalDigits(after));
}

TEST_F(TimestampTest, FormatTimestampShowsTheLocaleForm)
{
    struct Case {
        const char* timestamp;
        const char* shown;
    };
    // 29 February 2012 is valid because 2012 is a leap year; the 1999 case checks a two-digit year
    // and midnight.
    const Case cases[] = {
        {"20120305090703", "03/05/12 09:07:03"},
        {"20120229235959", "02/29/12 23:59:59"},
        {"19991231000000", "12/31/99 00:00:00"},
    };
    for (const Case& c : cases) {
        wxString shown;
        FormatTimestamp(c.timestamp, &shown);
        EXPECT_EQ(shown, c.shown) << c.timestamp;
    }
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
        // Starting from a non-blank value shows that FormatTimestamp overwrites the output with a
        // single space.
        wxString shown = "unchanged";
        FormatTimestamp(text, &shown);
        EXPECT_EQ(shown, " ") << '"' << text << '"';
    }
    wxString shown;
    FormatTimestamp(nullptr, &shown);
    EXPECT_EQ(shown, " ");
}

}  // namespace
