/*
 * Writes and reads the database's 14-digit local-time timestamps. MakeTimestamp fills the caller's
 * buffer digit by digit from the program clock. FormatTimestamp parses the digits back, rejects
 * any field out of range and formats the result with the locale's date and time.
 */
#include "shell/timestamp.h"

#include <wx/datetime.h>

#include <cstring>
#include <ctime>

#include "shell/platform/clock.h"

void MakeTimestamp(char* buffer)
{
    std::time_t now = CurrentTime();
    std::tm local{};
    // localtime_r: the upload thread calls this too.
    if (!localtime_r(&now, &local))
        local = std::tm{};
    char* out = buffer;
    // Writes the last width digits of value from right to left, padding with zeros, so put(7, 2)
    // writes "07". The (x % 10 + 10) % 10 keeps the digits of a negative value within 0..9.
    auto put = [&out](int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            out[i] = static_cast<char>('0' + (value % 10 + 10) % 10);
        out += width;
    };
    put(local.tm_year + 1900, 4);
    put(local.tm_mon + 1, 2);
    put(local.tm_mday, 2);
    put(local.tm_hour, 2);
    put(local.tm_min, 2);
    put(local.tm_sec, 2);
    *out = '\0';
}

namespace {

// The number that the digits at [from, from + count) of text spell, or -1.
int Digits(const char* text, size_t from, size_t count)
{
    int value = 0;
    for (size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

void FormatTimestamp(const char* timestamp, wxString* out)
{
    *out = " ";
    // Only the first 14 characters are read, so a longer text is accepted.
    if (!timestamp || std::strlen(timestamp) < TimestampLength)
        return;
    int year = Digits(timestamp, 0, 4);
    int month = Digits(timestamp, 4, 2);
    int day = Digits(timestamp, 6, 2);
    int hour = Digits(timestamp, 8, 2);
    int minute = Digits(timestamp, 10, 2);
    int second = Digits(timestamp, 12, 2);
    // A non-digit makes Digits return -1, which fails these tests. The day is checked against the
    // month's length next.
    if (year < 0 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return;
    auto wxMonth = static_cast<wxDateTime::Month>(month - 1);
    // GetNumberOfDays counts leap years, so day 29 of month 02 passes only in a leap year.
    if (day > wxDateTime::GetNumberOfDays(wxMonth, year))
        return;
    wxDateTime when(static_cast<wxDateTime::wxDateTime_t>(day), wxMonth, year,
                    static_cast<wxDateTime::wxDateTime_t>(hour),
                    static_cast<wxDateTime::wxDateTime_t>(minute),
                    static_cast<wxDateTime::wxDateTime_t>(second));
    if (!when.IsValid())
        return;
    *out = when.Format("%x") + " " + when.Format("%X");
}
