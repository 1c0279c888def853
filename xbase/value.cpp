/*
 * Converts dates between calendar fields, Julian Day Numbers and the text forms "YYYYMMDD" and
 * ISO. fromYmd checks the fields and maps them to a day number, toYmd inverts that, and each
 * parser and formatter goes through one of the two, with day 0 standing for the empty value.
 * DateTime parsing reuses Date::fromIso for its first ten characters and adds milliseconds since
 * midnight.
 */
#include "value.hpp"

#include <cstdio>

namespace xbase {

// Conversions between the Gregorian calendar and Julian Day Numbers
// (Fliegel & Van Flandern).
Date Date::fromYmd(int y, int m, int d) {
    // Any field out of range, or a day past the month's length, gives the empty date rather than
    // rolling over. Years divisible by 400 are leap and other century years are not, so 2000
    // allows February 29 and 1900 does not.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return {};
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    int maxDay = days[m - 1] + (m == 2 && leap ? 1 : 0);
    if (d > maxDay) return {};
    // a is 1 only for January and February, so those months count as months 10 and 11 of the
    // previous year. The year then starts in March and the leap day falls at its end.
    long a = (14 - m) / 12;
    long yy = y + 4800 - a;
    long mm = m + 12 * a - 3;
    long jdn = d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
    return Date{static_cast<int32_t>(jdn)};
}

void Date::toYmd(int& y, int& m, int& d) const {
    // A zero or negative day number yields year, month and day all 0.
    if (jdn <= 0) {
        y = m = d = 0;
        return;
    }
    long a = jdn + 32044;
    long b = (4 * a + 3) / 146097;
    long c = a - 146097 * b / 4;
    long dd = (4 * c + 3) / 1461;
    long e = c - 1461 * dd / 4;
    long mm = (5 * e + 2) / 153;
    d = static_cast<int>(e - (153 * mm + 2) / 5 + 1);
    m = static_cast<int>(mm + 3 - 12 * (mm / 10));
    y = static_cast<int>(100 * b + dd - 4800 + mm / 10);
}

std::string Date::dtos() const {
    if (empty()) return std::string(8, ' ');
    int y, m, d;
    toYmd(y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
    return buf;
}

// Accepts only a non-empty run of ASCII digits, with no sign or blanks. This is why a blank
// "YYYYMMDD" field parses to the empty date.
static bool digits(std::string_view s, int& out) {
    if (s.empty()) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

Date Date::fromDtos(std::string_view t) {
    int y, m, d;
    if (t.size() < 8 || !digits(t.substr(0, 4), y) || !digits(t.substr(4, 2), m) ||
        !digits(t.substr(6, 2), d))
        return {};
    return fromYmd(y, m, d);
}

bool Date::fromIso(std::string_view t, Date& out) {
    int y, m, d;
    if (t.size() != 10 || t[4] != '-' || t[7] != '-' || !digits(t.substr(0, 4), y) ||
        !digits(t.substr(5, 2), m) || !digits(t.substr(8, 2), d))
        return false;
    out = fromYmd(y, m, d);
    return !out.empty();
}

std::string Date::iso() const {
    if (empty()) return {};
    int y, m, d;
    toYmd(y, m, d);
    char buf[10] = {char('0' + y / 1000 % 10),
                    char('0' + y / 100 % 10),
                    char('0' + y / 10 % 10),
                    char('0' + y % 10),
                    '-',
                    char('0' + m / 10),
                    char('0' + m % 10),
                    '-',
                    char('0' + d / 10),
                    char('0' + d % 10)};
    return std::string(buf, 10);
}

bool DateTime::fromIso(std::string_view t, DateTime& out) {
    Date d;
    if (t.size() < 10 || !Date::fromIso(t.substr(0, 10), d)) return false;
    int h = 0, m = 0, s = 0;
    std::string_view time = t.substr(10);
    if (!time.empty()) {
        // The time part must be exactly " HH:MM" or " HH:MM:SS" (6 or 9 characters), led by a
        // blank or 'T'. Missing seconds count as 0.
        if ((time[0] != ' ' && time[0] != 'T') || (time.size() != 6 && time.size() != 9) || time[3] != ':' ||
            !digits(time.substr(1, 2), h) || !digits(time.substr(4, 2), m) ||
            (time.size() == 9 && (time[6] != ':' || !digits(time.substr(7, 2), s))) || h > 23 || m > 59 ||
            s > 59)
            return false;
    }
    // "T10:30" gives h=10 and m=30, so ms = (10*60+30)*60*1000 = 37,800,000.
    out = {d.jdn, ((h * 60 + m) * 60 + s) * 1000};
    return true;
}

std::string DateTime::iso() const {
    if (empty()) return {};
    // Rounds the milliseconds to the nearest second and carries any overflow into the day. For
    // example, ms 86,399,600 becomes 86,400 s, which prints as the next day at 00:00:00.
    int64_t seconds = int64_t(jdn) * 86400 + (int64_t(ms) + 500) / 1000;
    Date d{static_cast<int32_t>(seconds / 86400)};
    int rest = static_cast<int>(seconds % 86400);
    char buf[16];
    std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", rest / 3600, rest / 60 % 60, rest % 60);
    return d.iso() + buf;
}

}  // namespace xbase
