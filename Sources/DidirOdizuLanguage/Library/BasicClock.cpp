/*
 * Computes the Clock members for an instant. Millisecond and ElapsedMilliseconds are worked out
 * directly from the system clock's count. Every other member goes through the ICU function table:
 * formattersFor keeps a per-thread calendar keyed by locale and time zone, and format opens the
 * date and time formatters on that cache when they are first needed. value sets the calendar to
 * the instant's floored millisecond and then reads fields from it, taking names from the date
 * format's symbols. When the ICU functions or the calendar are missing, numbers come back as 0 and
 * texts as empty.
 */
#include "Library/BasicClock.hpp"

#include "Foundation/BasicICUi18n.hpp"

#include <algorithm>
#include <memory>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace BasicClock {

namespace {

// Seconds from 1900-01-01 to 1970-01-01 UTC: 70 years of 365 days plus 17 leap days give 25567
// days, and 25567 × 86400 = 2208988800.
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
    // C++ division truncates toward zero. For -1500000 ns the quotient is -1 with remainder
    // -500000, and the decrement turns that into -2, which is the floor of -1.5 ms.
    if (nanoseconds % 1000000 < 0) --milliseconds;
    return static_cast<double>(milliseconds);
}

// The ICU objects for one locale and time zone, kept per thread and rebuilt when the
// settings (or the user's defaults) change.
struct Formatters {
    std::string key;
    std::string locale;
    std::u16string zoneID; // empty: the user's time zone
    BasicICUi18n::Calendar calendar;
    BasicICUi18n::DateFormat dateFormat;
    BasicICUi18n::DateFormat timeFormat;
};

std::u16string utf16(const std::string& text)
{
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    return std::u16string(unicode.getBuffer(), static_cast<std::size_t>(unicode.length()));
}

// A zone ID for ICU's calls: nullptr picks the user's time zone.
const UChar* zoneOrDefault(const std::u16string& zoneID) { return zoneID.empty() ? nullptr : zoneID.data(); }

Formatters& formattersFor(const BasicICUi18nFunctions& i18n, const Settings& settings)
{
    // thread_local gives each thread its own calendar and formatters. A change of key replaces the
    // whole cache.
    thread_local Formatters cached;
    // The locale is canonicalized, so different spellings of one locale produce the same key.
    const std::string locale = settings.localeID.empty()
        ? std::string(icu::Locale::getDefault().getName())
        : std::string(icu::Locale::createCanonical(settings.localeID.c_str()).getName());
    // With no zone given, the user's current default zone is read on every call, so a change of
    // the system zone changes the key and rebuilds the cache.
    const std::string zone = settings.timeZoneID.empty()
        ? BasicICUi18n::utf8Result([&](char16_t* buffer, int32_t capacity, UErrorCode* status) {
              return i18n.ucalGetDefaultTimeZone(buffer, capacity, status);
          })
        : settings.timeZoneID;
    // The "default:" prefix keeps "en_US|default:Europe/Paris" apart from "en_US|Europe/Paris",
    // because the two differ in the cached zoneID (empty or set).
    std::string key = locale + "|" + (settings.timeZoneID.empty() ? "default:" : "") + zone;
    // The cache is reused only when its calendar actually opened, so a failed open is retried on
    // the next call.
    if (cached.calendar && cached.key == key) return cached;

    // Replacing the whole struct drops formatters opened for the old locale and zone.
    cached = Formatters{};
    cached.key = std::move(key);
    cached.locale = locale;
    if (!settings.timeZoneID.empty()) cached.zoneID = utf16(settings.timeZoneID);
    const UChar* zoneID = zoneOrDefault(cached.zoneID);
    UErrorCode status = U_ZERO_ERROR;
    // A length of -1 means the zone ID ends at its NUL, which u16string data always has.
    cached.calendar.reset(i18n.ucalOpen(zoneID, -1, locale.c_str(), UCAL_DEFAULT, &status));
    if (U_FAILURE(status) || !cached.calendar) {
        status = U_ZERO_ERROR;
        cached.calendar.reset(i18n.ucalOpen(zoneID, -1, "", UCAL_DEFAULT, &status)); // the root locale
        if (U_FAILURE(status)) cached.calendar.reset();
    }
    return cached;
}

UDateFormat* format(const BasicICUi18nFunctions& i18n, Formatters& formatters, bool isDate)
{
    // Each formatter is opened once and then kept until the settings change the key.
    BasicICUi18n::DateFormat& slot = isDate ? formatters.dateFormat : formatters.timeFormat;
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        // The date formatter has a short date and no time; the time formatter has a medium time
        // and no date.
        slot.reset(i18n.udatOpen(isDate ? UDAT_NONE : UDAT_MEDIUM, isDate ? UDAT_SHORT : UDAT_NONE,
                                 formatters.locale.c_str(), zoneOrDefault(formatters.zoneID), -1, nullptr, 0, &status));
        // On failure the slot is cleared so the caller receives null, and the next call tries
        // again.
        if (U_FAILURE(status)) slot.reset();
    }
    return slot.get();
}

// Entry `index` of a kind of the locale's calendar names, raised to the first entry and held to
// the last.
std::string nameAt(const BasicICUi18nFunctions& i18n, Formatters& formatters, UDateFormatSymbolType type, int32_t index)
{
    // A date format's symbols are those of the locale's calendar.
    UDateFormat* names = format(i18n, formatters, true);
    if (names == nullptr) return {};
    // The clamp holds an out-of-range index to the list; with 13 entries, index 15 reads entry 12
    // and -1 reads entry 0.
    const int32_t count = i18n.udatCountSymbols(names, type);
    if (count <= 0) return {};
    return BasicICUi18n::utf8Result([&](char16_t* buffer, int32_t capacity, UErrorCode* status) {
        return i18n.udatGetSymbols(names, type, std::clamp(index, 0, count - 1), buffer, capacity, status);
    });
}

// Only ASCII letters are folded, so member names match in any case without depending on the
// locale.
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
    // The keys are lowercase and are compared with the lowercased name, so "MonthName" and
    // "monthname" give the same member.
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
    // The fraction is kept. The 1970 epoch itself gives (0 + 2208988800) × 1000 = 2208988800000.
    double seconds = static_cast<double>(nanosecondsSinceEpoch(instant)) / 1e9;
    return (seconds + secondsFrom1900To1970) * 1000.0;
}

int millisecond(Instant instant)
{
    // The % result takes the sign of the dividend. One nanosecond before 1970 gives -1, which
    // becomes 999999999 and then 999.
    std::int64_t withinSecond = nanosecondsSinceEpoch(instant) % 1000000000;
    if (withinSecond < 0) withinSecond += 1000000000;
    return static_cast<int>(withinSecond / 1000000);
}

Value value(Member member, Instant instant, const Settings& settings)
{
    // These two members need no calendar, so they are answered before ICU is touched.
    switch (member) {
    case Member::millisecond: return static_cast<double>(millisecond(instant));
    case Member::elapsedMilliseconds: return elapsedMilliseconds(instant);
    default: break;
    }

    const BasicICUi18nFunctions* i18n = BasicICUi18n::functions();
    // Without the ICU function table there are no formatters and no calendar, and every branch
    // below falls back.
    Formatters* formatters = i18n == nullptr ? nullptr : &formattersFor(*i18n, settings);
    UCalendar* calendar = formatters == nullptr ? nullptr : formatters->calendar.get();
    const UDate when = flooredEpochMilliseconds(instant);
    UErrorCode status = U_ZERO_ERROR;
    if (calendar != nullptr) i18n->ucalSetMillis(calendar, when, &status);
    // A field reads as 0 when there is no calendar or when ICU reports a failure for it.
    auto field = [&](UCalendarDateFields which) {
        if (calendar == nullptr) return 0;
        UErrorCode fieldStatus = U_ZERO_ERROR;
        int32_t result = i18n->ucalGet(calendar, which, &fieldStatus);
        return U_SUCCESS(fieldStatus) ? result : 0;
    };

    switch (member) {
    case Member::year: return static_cast<double>(field(UCAL_YEAR));
    // ICU counts months from 0, so January's 0 becomes 1.
    case Member::month: return static_cast<double>(field(UCAL_MONTH) + 1);
    case Member::day: return static_cast<double>(field(UCAL_DATE));
    case Member::hour: return static_cast<double>(field(UCAL_HOUR_OF_DAY));
    case Member::minute: return static_cast<double>(field(UCAL_MINUTE));
    case Member::second: return static_cast<double>(field(UCAL_SECOND));
    case Member::monthName:
        if (calendar == nullptr) return std::string();
        // The raw 0-based month field indexes the month names directly.
        return nameAt(*i18n, *formatters, UDAT_MONTHS, field(UCAL_MONTH));
    // The max keeps a failed read (0) off the list's empty first entry and holds it at Sunday.
    case Member::weekDay:
    case Member::dayOfWeek:
        if (calendar == nullptr) return std::string();
        // ICU's list has an empty entry first and then Sunday (1) to Saturday (7), so the
        // calendar's weekday number indexes it directly.
        return nameAt(*i18n, *formatters, UDAT_WEEKDAYS, std::max(field(UCAL_DAY_OF_WEEK), 1));
    case Member::date:
    case Member::time: {
        UDateFormat* formatter = calendar == nullptr ? nullptr : format(*i18n, *formatters, member == Member::date);
        if (formatter == nullptr) return std::string();
        return BasicICUi18n::utf8Result([&](char16_t* buffer, int32_t capacity, UErrorCode* error) {
            return i18n->udatFormat(formatter, when, buffer, capacity, nullptr, error);
        });
    }
    // Millisecond and ElapsedMilliseconds have already returned above, so only unlisted values
    // reach this branch.
    default: return 0.0;
    }
}

} // namespace BasicClock
