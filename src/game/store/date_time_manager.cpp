/*
 * Turns the local clock, or a fixed date, into a calendar day and keeps the last one used as text
 * in the settings store. SetLastDate writes through ShortDate and GetLastDate reads back through
 * ParseShortDate, so the two formats must agree. LastUsedToday compares the result with
 * GetCurrentDate.
 */
#include "game/store/date_time_manager.h"

#include <charconv>
#include <ctime>

#include "engine/storage/settings_store.h"

namespace bexo {

namespace {
std::optional<CalendarDate>& FixedToday() {
    static std::optional<CalendarDate> today;
    return today;
}

// Centuries count only when divisible by 400: 2000 is a leap year, 2100 is not.
bool LeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysIn(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

/// A whole number of 1 to `maxDigits` digits at the front of `s`, which it then leaves.
bool TakeNumber(std::string_view& s, int maxDigits, int& out) {
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, out);
    const auto digits = ptr - s.data();
    // Overlong input fails rather than being cut: with maxDigits 2, "012" is refused.
    if (ec != std::errc() || digits < 1 || digits > maxDigits) return false;
    s.remove_prefix(static_cast<size_t>(digits));
    return true;
}
}  // namespace

void DateTimeManager::SetToday(std::optional<CalendarDate> today) {
    FixedToday() = today;
}

CalendarDate DateTimeManager::GetCurrentDate() {
    if (FixedToday()) return *FixedToday();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return {};
    // tm counts years from 1900 and months from 0.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string DateTimeManager::ShortDate(const CalendarDate& d) {
    return std::to_string(d.month) + "/" + std::to_string(d.day) + "/" + std::to_string(d.year);
}

std::optional<CalendarDate> DateTimeManager::ParseShortDate(std::string_view s) {
    CalendarDate d;
    if (!TakeNumber(s, 2, d.month) || s.empty() || s[0] != '/') return std::nullopt;
    s.remove_prefix(1);
    if (!TakeNumber(s, 2, d.day) || s.empty() || s[0] != '/') return std::nullopt;
    s.remove_prefix(1);
    if (!TakeNumber(s, 4, d.year) || !s.empty()) return std::nullopt;
    // The month is checked before DaysIn uses it as an array index.
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > DaysIn(d.year, d.month))
        return std::nullopt;
    return d;
}

std::optional<CalendarDate> DateTimeManager::GetLastDate() {
    const CalendarDate today = GetCurrentDate();
    // With nothing stored the default is today, so LastUsedToday then answers true.
    return ParseShortDate(PlayerPrefs::GetString(kLastDateKey, ShortDate(today)));
}

void DateTimeManager::SetLastDate() {
    PlayerPrefs::SetString(kLastDateKey, ShortDate(GetCurrentDate()));
}

bool DateTimeManager::LastUsedToday() {
    return GetLastDate() == GetCurrentDate();
}

}  // namespace bexo
