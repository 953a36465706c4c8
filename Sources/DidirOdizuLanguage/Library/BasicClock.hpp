#pragma once
// The values of the Clock object, computed from a given instant in a given locale and time
// zone. The dispatcher and the property getters pass the current instant and the default
// settings (the user's current locale, calendar and time zone); tests pin both.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace BasicClock {

enum class Member {
    year,
    month,
    day,
    hour,
    minute,
    second,
    millisecond,
    monthName,
    weekDay,
    dayOfWeek,
    elapsedMilliseconds,
    date,
    time,
};

using Instant = std::chrono::system_clock::time_point;

// A number or a text.
using Value = std::variant<double, std::string>;

struct Settings {
    std::string localeID; // ICU locale identifier such as "en_US"; empty: the user's locale
    std::string timeZoneID; // such as "UTC" or "Europe/Paris"; empty: the user's time zone
};

// The member called `name` (the part after "Clock.", in any case), or nothing.
std::optional<Member> memberNamed(std::string_view name);

Instant now();

// The member's value at `instant`. Names and formatted texts come from the locale's calendar
// and date formats: MonthName and WeekDay are full names, Date the short date style without
// a time, Time the medium time style without a date.
Value value(Member member, Instant instant, const Settings& settings = {});

// Milliseconds since 1900-01-01 00:00:00 UTC, with the fraction kept.
double elapsedMilliseconds(Instant instant);
// The millisecond within the second, 0 to 999.
int millisecond(Instant instant);

} // namespace BasicClock
