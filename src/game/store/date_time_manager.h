// The calendar day as the game keeps it: today's date, and the day the game was last used, stored as a
// short date text ("12/26/2026", month/day/year) under the settings key "BlahBlahBlackSheep".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bexo {

struct CalendarDate {
    int year = 1970, month = 1, day = 1;
    bool operator==(const CalendarDate&) const = default;
};

class DateTimeManager {
public:
    static constexpr std::string_view kLastDateKey = "BlahBlahBlackSheep";

    /// Today on the local calendar, or the day given to SetToday.
    static CalendarDate GetCurrentDate();
    /// The stored day of last use; today when none is stored; empty when the stored text is no date.
    static std::optional<CalendarDate> GetLastDate();
    /// Stores today as the day of last use.
    static void SetLastDate();
    /// Whether the game was last used today (an unreadable stored date is another day).
    static bool LastUsedToday();

    static std::string ShortDate(const CalendarDate& d);
    /// Reads "M/D/YYYY" (one or two digits for month and day); empty unless it is a real calendar day.
    static std::optional<CalendarDate> ParseShortDate(std::string_view text);

    /// Fixes what GetCurrentDate answers (tests); empty: the clock again.
    static void SetToday(std::optional<CalendarDate> today);
};

}  // namespace bexo
