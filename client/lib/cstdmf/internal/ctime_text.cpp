#include "cstdmf/internal/ctime_text.h"

#include <cstdint>

namespace OV::internal {
namespace {

void twoDigits(char* out, int64_t value)
{
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
}

} // namespace

void formatCtime(std::time_t seconds, char (&text)[ctimeTextSize])
{
    static constexpr char weekdays[] = "SunMonTueWedThuFriSat";
    static constexpr char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";

    int64_t days = seconds / 86400;
    int64_t secondOfDay = seconds % 86400;
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    const int64_t weekday = ((days % 7) + 11) % 7; // 1970-01-01 was a Thursday

    // Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
    const int64_t shifted = days + 719468;
    const int64_t era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
    const int64_t dayOfEra = shifted - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    char* out = text;
    for (int i = 0; i < 3; ++i) {
        *out++ = weekdays[weekday * 3 + i];
    }
    *out++ = ' ';
    for (int i = 0; i < 3; ++i) {
        *out++ = months[(month - 1) * 3 + i];
    }
    *out++ = ' ';
    if (day < 10) {
        *out++ = ' ';
        *out++ = static_cast<char>('0' + day);
    } else {
        twoDigits(out, day);
        out += 2;
    }
    *out++ = ' ';
    twoDigits(out, secondOfDay / 3600);
    out[2] = ':';
    twoDigits(out + 3, secondOfDay / 60 % 60);
    out[5] = ':';
    twoDigits(out + 6, secondOfDay % 60);
    out += 8;
    *out++ = ' ';
    if (year >= 0 && year <= 9999) {
        twoDigits(out, year / 100);
        twoDigits(out + 2, year % 100);
    } else {
        out[0] = out[1] = out[2] = out[3] = '?';
    }
    out += 4;
    *out++ = '\n';
    *out = '\0';
}

} // namespace OV::internal
