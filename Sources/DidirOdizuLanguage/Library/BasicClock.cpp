#include "Library/BasicClock.hpp"

#include <algorithm>
#include <memory>

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace BasicClock {

namespace {

constexpr double secondsFrom1900To1970 = 2208988800.0;

std::int64_t nanosecondsSinceEpoch(Instant instant)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(instant.time_since_epoch()).count();
}

// Whole milliseconds since 1970, rounded down, so that the calendar's second and the
// millisecond always agree.
double flooredEpochMilliseconds(Instant instant)
{
    std::int64_t nanoseconds = nanosecondsSinceEpoch(instant);
    std::int64_t milliseconds = nanoseconds / 1000000;
    if (nanoseconds % 1000000 < 0) --milliseconds;
    return static_cast<double>(milliseconds);
}

std::string utf8(const icu::UnicodeString& text)
{
    std::string result;
    text.toUTF8String(result);
    return result;
}

// The ICU objects for one locale and time zone, kept per thread and rebuilt when the
// settings (or the user's defaults) change.
struct Formatters {
    std::string key;
    std::unique_ptr<icu::Calendar> calendar;
    std::unique_ptr<icu::DateFormatSymbols> symbols;
    std::unique_ptr<icu::DateFormat> dateFormat;
    std::unique_ptr<icu::DateFormat> timeFormat;
    std::unique_ptr<icu::TimeZone> zone;
    icu::Locale locale;
};

std::unique_ptr<icu::TimeZone> makeZone(const Settings& settings)
{
    if (settings.timeZoneID.empty()) return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault());
    return std::unique_ptr<icu::TimeZone>(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(settings.timeZoneID)));
}

Formatters& formattersFor(const Settings& settings)
{
    thread_local Formatters cached;
    std::unique_ptr<icu::TimeZone> zone = makeZone(settings);
    icu::Locale locale =
        settings.localeID.empty() ? icu::Locale::getDefault() : icu::Locale::createCanonical(settings.localeID.c_str());
    icu::UnicodeString zoneID;
    zone->getID(zoneID);
    std::string key = std::string(locale.getName()) + "|" + utf8(zoneID);
    if (cached.calendar && cached.key == key) return cached;

    cached = Formatters{};
    cached.key = std::move(key);
    cached.locale = locale;
    UErrorCode status = U_ZERO_ERROR;
    cached.calendar.reset(icu::Calendar::createInstance(zone->clone(), locale, status));
    if (U_FAILURE(status) || !cached.calendar) {
        status = U_ZERO_ERROR;
        cached.calendar.reset(icu::Calendar::createInstance(zone->clone(), icu::Locale::getRoot(), status));
    }
    cached.zone = std::move(zone);
    return cached;
}

const icu::DateFormatSymbols* symbols(Formatters& formatters)
{
    if (!formatters.symbols) {
        UErrorCode status = U_ZERO_ERROR;
        auto made = std::make_unique<icu::DateFormatSymbols>(formatters.locale, formatters.calendar->getType(), status);
        if (U_SUCCESS(status)) formatters.symbols = std::move(made);
    }
    return formatters.symbols.get();
}

icu::DateFormat* format(std::unique_ptr<icu::DateFormat>& slot, Formatters& formatters, bool isDate)
{
    if (!slot) {
        slot.reset(isDate ? icu::DateFormat::createDateInstance(icu::DateFormat::kShort, formatters.locale)
                          : icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, formatters.locale));
        if (slot) slot->setTimeZone(*formatters.zone);
    }
    return slot.get();
}

// Entry `index` of a name list, raised to the first entry and held to the last.
std::string nameAt(const icu::UnicodeString* names, int32_t count, int32_t index)
{
    if (names == nullptr || count <= 0) return {};
    return utf8(names[std::clamp(index, 0, count - 1)]);
}

std::string asciiLowercased(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

} // namespace

std::optional<Member> memberNamed(std::string_view name)
{
    static constexpr std::pair<std::string_view, Member> members[] = {
        {"year", Member::year},
        {"month", Member::month},
        {"day", Member::day},
        {"hour", Member::hour},
        {"minute", Member::minute},
        {"second", Member::second},
        {"millisecond", Member::millisecond},
        {"monthname", Member::monthName},
        {"weekday", Member::weekDay},
        {"dayofweek", Member::dayOfWeek},
        {"elapsedmilliseconds", Member::elapsedMilliseconds},
        {"date", Member::date},
        {"time", Member::time},
    };
    const std::string lower = asciiLowercased(name);
    for (const auto& [memberName, member] : members) {
        if (memberName == lower) return member;
    }
    return std::nullopt;
}

Instant now() { return std::chrono::system_clock::now(); }

double elapsedMilliseconds(Instant instant)
{
    double seconds = static_cast<double>(nanosecondsSinceEpoch(instant)) / 1e9;
    return (seconds + secondsFrom1900To1970) * 1000.0;
}

int millisecond(Instant instant)
{
    std::int64_t withinSecond = nanosecondsSinceEpoch(instant) % 1000000000;
    if (withinSecond < 0) withinSecond += 1000000000;
    return static_cast<int>(withinSecond / 1000000);
}

Value value(Member member, Instant instant, const Settings& settings)
{
    switch (member) {
    case Member::millisecond: return static_cast<double>(millisecond(instant));
    case Member::elapsedMilliseconds: return elapsedMilliseconds(instant);
    default: break;
    }

    Formatters& formatters = formattersFor(settings);
    icu::Calendar& calendar = *formatters.calendar;
    UErrorCode status = U_ZERO_ERROR;
    const UDate when = flooredEpochMilliseconds(instant);
    calendar.setTime(when, status);
    auto field = [&](UCalendarDateFields which) {
        UErrorCode fieldStatus = U_ZERO_ERROR;
        int32_t result = calendar.get(which, fieldStatus);
        return U_SUCCESS(fieldStatus) ? result : 0;
    };

    switch (member) {
    case Member::year: return static_cast<double>(field(UCAL_YEAR));
    case Member::month: return static_cast<double>(field(UCAL_MONTH) + 1);
    case Member::day: return static_cast<double>(field(UCAL_DATE));
    case Member::hour: return static_cast<double>(field(UCAL_HOUR_OF_DAY));
    case Member::minute: return static_cast<double>(field(UCAL_MINUTE));
    case Member::second: return static_cast<double>(field(UCAL_SECOND));
    case Member::monthName: {
        const icu::DateFormatSymbols* names = symbols(formatters);
        if (names == nullptr) return std::string();
        int32_t count = 0;
        const icu::UnicodeString* months =
            names->getMonths(count, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::WIDE);
        return nameAt(months, count, field(UCAL_MONTH));
    }
    case Member::weekDay:
    case Member::dayOfWeek: {
        const icu::DateFormatSymbols* names = symbols(formatters);
        if (names == nullptr) return std::string();
        int32_t count = 0;
        // ICU's list has an empty entry first and then Sunday (1) to Saturday (7), so the
        // calendar's weekday number indexes it directly.
        const icu::UnicodeString* days =
            names->getWeekdays(count, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::WIDE);
        return nameAt(days, count, std::max(field(UCAL_DAY_OF_WEEK), 1));
    }
    case Member::date:
    case Member::time: {
        const bool isDate = member == Member::date;
        icu::DateFormat* formatter = format(isDate ? formatters.dateFormat : formatters.timeFormat, formatters, isDate);
        if (formatter == nullptr) return std::string();
        icu::UnicodeString text;
        formatter->format(when, text);
        return utf8(text);
    }
    default: return 0.0;
    }
}

} // namespace BasicClock
