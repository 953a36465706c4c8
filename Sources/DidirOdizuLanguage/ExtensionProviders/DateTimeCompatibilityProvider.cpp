/*
 * Implements LDDateTime, where a date is a day number: fractional days since the provider's epoch,
 * converted with days and seconds. Texts come in through parseDate, which tries in order a plain
 * number, an ISO 8601 date-time with offset, the locale's display format and then a list of fixed
 * patterns. Texts go out through displayText, and both directions work in the user's locale and
 * default time zone. Calendar parts come from component, which sets an ICU calendar to the day
 * number and hands a field reader to a small callback. Weekday and month names are cached per
 * locale behind a mutex, and DateTimeMemberRows reaches the private conversions as a friend.
 */
#include "ExtensionProviders/DateTimeCompatibilityProvider.hpp"

#include "Foundation/BasicUserLocale.hpp"

#include "Core/BasicArgumentReaders.hpp"
#include "Core/BasicProviderMembers.hpp"
#include "ExtensionProviders/DateTimeProviderError.hpp"
#include "ExtensionProviders/NativeExtensionSupport.hpp"
#include "Foundation/BasicMemberTable.hpp"

#include "Foundation/BasicICUi18n.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace {

using BasicICUi18n::Calendar;
using BasicICUi18n::DateFormat;

// Fractional seconds since the Unix epoch, read from the system clock.
double nowSeconds()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::optional<double> finiteNumber(const std::string& text)
{
    // strtod would skip leading white space, so that case is rejected here first. The whole text
    // must be consumed and the value finite, so "12.5" passes but " 12", "12 days", "inf" and
    // "nan" do not.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Reads the whole text with `format` (strict), giving seconds from the Unix epoch.
std::optional<double> parseWhole(UDateFormat* format, const std::string& text)
{
    // Dereferences functions() without a check, which relies on callers passing a format opened
    // through those functions.
    const BasicICUi18nFunctions& i18n = *BasicICUi18n::functions();
    i18n.udatSetLenient(format, false);
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    int32_t position = 0;
    UErrorCode status = U_ZERO_ERROR;
    const UDate date = i18n.udatParse(format, unicode.getBuffer(), unicode.length(), &position, &status);
    // A strict parse can stop early without reporting an error, so a position short of the end
    // counts as failure and trailing text is never ignored.
    if (U_FAILURE(status) || position != unicode.length()) return std::nullopt;
    // UDate is in milliseconds.
    return date / 1000.0;
}

// A format of `pattern` in the locale, in the default time zone.
DateFormat patternFormat(const char* pattern, const char* locale)
{
    const BasicICUi18nFunctions* i18n = BasicICUi18n::functions();
    if (i18n == nullptr) return nullptr;
    // The pattern is ASCII and is read with the invariant character set.
    const icu::UnicodeString source(pattern, -1, US_INV);
    UErrorCode status = U_ZERO_ERROR;
    DateFormat format(
        i18n->udatOpen(UDAT_PATTERN, UDAT_PATTERN, locale, nullptr, -1, source.getBuffer(), source.length(), &status));
    // A failed open gives no format, which callers treat as no match.
    if (U_FAILURE(status)) return nullptr;
    return format;
}

std::optional<double> parsePattern(const char* pattern, const icu::Locale& locale, const std::string& text)
{
    const DateFormat format = patternFormat(pattern, locale.getName());
    if (!format) return std::nullopt;
    return parseWhole(format.get(), text);
}

std::optional<double> parseInternetDateTime(const std::string& text)
{
    // en_US_POSIX keeps digits and separators fixed whatever the user's locale. XXX reads an
    // offset such as "Z" or "+02:00", so the text names an absolute moment.
    const DateFormat format = patternFormat("yyyy-MM-dd'T'HH:mm:ssXXX", "en_US_POSIX");
    if (!format) return std::nullopt;
    const BasicICUi18nFunctions& i18n = *BasicICUi18n::functions();
    UErrorCode status = U_ZERO_ERROR;
    const Calendar gregorianInGMT(i18n.ucalOpen(u"GMT", -1, nullptr, UCAL_GREGORIAN, &status));
    if (U_FAILURE(status) || !gregorianInGMT) return std::nullopt;
    // The format is given a Gregorian calendar in GMT before the strict read.
    i18n.udatSetCalendar(format.get(), gregorianInGMT.get());
    return parseWhole(format.get(), text);
}

// Short date and medium time in the user's locale and the default time zone.
DateFormat displayFormat()
{
    const BasicICUi18nFunctions* i18n = BasicICUi18n::functions();
    if (i18n == nullptr) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    DateFormat format(
        i18n->udatOpen(UDAT_MEDIUM, UDAT_SHORT, basicUserLocale().getName(), nullptr, -1, nullptr, 0, &status));
    if (U_FAILURE(status)) return nullptr;
    return format;
}

// Full weekday (Sunday first) and month names of a locale, built once per locale.
struct NameTables {
    std::vector<std::string> weekdays;
    std::vector<std::string> months;
};

// Names `first` up to before `end` (and before the list's end) of one kind of `format`'s symbols.
std::vector<std::string> symbols(UDateFormat* format, UDateFormatSymbolType type, int32_t first, int32_t end)
{
    const BasicICUi18nFunctions& i18n = *BasicICUi18n::functions();
    std::vector<std::string> names;
    // Capping at the real count keeps the index inside the list when the locale gives fewer
    // symbols than asked for.
    const int32_t count = std::min(i18n.udatCountSymbols(format, type), end);
    for (int32_t index = first; index < count; ++index)
        names.push_back(BasicICUi18n::utf8Result([&](char16_t* buffer, int32_t capacity, UErrorCode* status) {
            return i18n.udatGetSymbols(format, type, index, buffer, capacity, status);
        }));
    return names;
}

// The cache lives for the whole program. std::map never moves its nodes, so the returned reference
// stays valid after the lock is released and more locales are added. A locale whose format cannot
// be opened gets empty lists, which are cached too and read back as empty names.
const NameTables& nameTables(const icu::Locale& locale)
{
    static std::mutex lock;
    static std::map<std::string, NameTables> tables;
    std::lock_guard<std::mutex> guard(lock);
    auto found = tables.find(locale.getName());
    if (found != tables.end()) return found->second;
    NameTables names;
    // The names of the Gregorian calendar, whatever calendar the locale prefers.
    icu::Locale gregorian(locale);
    UErrorCode status = U_ZERO_ERROR;
    gregorian.setKeywordValue("calendar", "gregorian", status);
    const BasicICUi18nFunctions* i18n = BasicICUi18n::functions();
    const DateFormat format(
        i18n == nullptr || U_FAILURE(status)
            ? nullptr
            : i18n->udatOpen(UDAT_DEFAULT, UDAT_DEFAULT, gregorian.getName(), nullptr, -1, nullptr, 0, &status));
    if (format && U_SUCCESS(status)) {
        // The weekday list has an empty entry first, then Sunday (1) to Saturday (7).
        names.weekdays = symbols(format.get(), UDAT_WEEKDAYS, UCAL_SUNDAY, UCAL_SATURDAY + 1);
        // Only months 0 to 11 are taken; an end of 12 drops any further entry the list may hold.
        names.months = symbols(format.get(), UDAT_MONTHS, 0, 12);
    }
    return tables.emplace(locale.getName(), std::move(names)).first->second;
}

// Clamps instead of failing: index -1 gives the first name, 20 gives the last, and an empty list
// gives an empty text.
std::string nameAt(const std::vector<std::string>& names, long long index)
{
    if (names.empty()) return "";
    index = std::clamp<long long>(index, 0, static_cast<long long>(names.size()) - 1);
    return names[static_cast<std::size_t>(index)];
}

} // namespace

// The number check comes first, so "45000" is read as a day number, not a year. With the default
// epoch, "1" gives the epoch plus 86400 seconds. Each later reader is strict and must consume the
// whole text.
double DateTimeCompatibilityProvider::parseDate(const std::string& text) const
{
    if (const auto number = finiteNumber(text)) return seconds(*number);
    if (const auto date = parseInternetDateTime(text)) return *date;
    if (const DateFormat format = displayFormat())
        if (const auto date = parseWhole(format.get(), text)) return *date;
    const icu::Locale locale = basicUserLocale();
    // Order matters here. A slash date whose first two fields could each be day or month matches
    // day-first before month-first. Each pattern with a time is tried before its date-only form.
    for (const char* pattern : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd'T'HH:mm:ss", "yyyy-MM-dd", "dd/MM/yyyy HH:mm:ss",
                                "dd/MM/yyyy", "MM/dd/yyyy HH:mm:ss", "MM/dd/yyyy"})
        if (const auto date = parsePattern(pattern, locale, text)) return *date;
    // Reached only when every reader has failed.
    throw DateTimeProviderError::invalidDate(text);
}

std::string DateTimeCompatibilityProvider::displayText(double unixSeconds)
{
    const DateFormat format = displayFormat();
    // When there are no ICU functions or no format, the result is an empty text rather than an
    // error.
    if (!format) return "";
    return BasicICUi18n::utf8Result([&](char16_t* buffer, int32_t capacity, UErrorCode* status) {
        return BasicICUi18n::functions()->udatFormat(format.get(), unixSeconds * 1000.0, buffer, capacity, nullptr,
                                                     status);
    });
}

BasicRuntimeValue DateTimeCompatibilityProvider::component(double dayNumber,
                                                           BasicRuntimeValue (*read)(const CalendarField& field)) const
{
    const BasicICUi18nFunctions* i18n = BasicICUi18n::functions();
    UErrorCode status = U_ZERO_ERROR;
    // The calendar uses the user's locale and the default time zone.
    const Calendar calendar(
        i18n == nullptr ? nullptr : i18n->ucalOpen(nullptr, 0, basicUserLocale().getName(), UCAL_DEFAULT, &status));
    // Without a calendar the answer is the number 0, and read is never called.
    if (U_FAILURE(status) || !calendar) return BasicRuntimeValue::number(0);
    i18n->ucalSetMillis(calendar.get(), seconds(dayNumber) * 1000.0, &status);
    return read([&](int which) -> std::optional<int32_t> {
        // Each field read starts from the status left by ucalSetMillis. ICU calls return at once
        // on a failing status, so a failed set makes every field report nothing.
        UErrorCode fieldStatus = status;
        const int32_t value = i18n->ucalGet(calendar.get(), static_cast<UCalendarDateFields>(which), &fieldStatus);
        if (U_FAILURE(fieldStatus)) return std::nullopt;
        return value;
    });
}

// Argument failures in the members carry the "DateTime." prefix and are raised as
// DateTimeProviderError invalid-argument errors.
const BasicArgumentForm DateTimeCompatibilityProvider::argumentForm{
    "DateTime.", [](const std::string& message) {
        return std::make_exception_ptr(DateTimeProviderError::invalidArgument(message));
    }};

// Builds a Gregorian date in the default time zone from six integers and returns its day number.
double DateTimeCompatibilityProvider::oaDate(const std::string& member,
                                             const std::vector<BasicRuntimeValue>& arguments) const
{
    if (arguments.size() < 6)
        throw DateTimeProviderError::invalidArgument(
            "DateTime.OADate expects year, month, day, hour, minute and second.");
    long long parts[6];
    for (std::size_t index = 0; index < 6; ++index)
        parts[index] = argInteger(arguments, index, member, DateTimeCompatibilityProvider::argumentForm);
    const auto invalid = DateTimeProviderError::invalidArgument("DateTime.OADate received an invalid calendar date.");
    for (long long part : parts)
        if (part < INT32_MIN || part > INT32_MAX) throw invalid;
    const BasicICUi18nFunctions* i18n = BasicICUi18n::functions();
    if (i18n == nullptr) throw invalid;
    UErrorCode status = U_ZERO_ERROR;
    const Calendar calendar(i18n->ucalOpen(nullptr, 0, nullptr, UCAL_GREGORIAN, &status));
    if (U_FAILURE(status) || !calendar) throw invalid;
    UCalendar* gregorian = calendar.get();
    // Clearing first zeroes the fields not set here, such as milliseconds, and drops the current
    // time the calendar was opened with.
    i18n->ucalClear(gregorian);
    // The extended year allows year 0 and negative years. The month argument is 1-based while the
    // calendar's month is 0-based. ICU calendars are lenient by default, so month 13 or day 32
    // rolls into the next year or month instead of failing.
    i18n->ucalSet(gregorian, UCAL_EXTENDED_YEAR, static_cast<int32_t>(parts[0]));
    i18n->ucalSet(gregorian, UCAL_MONTH, static_cast<int32_t>(parts[1] - 1));
    i18n->ucalSet(gregorian, UCAL_DATE, static_cast<int32_t>(parts[2]));
    i18n->ucalSet(gregorian, UCAL_HOUR_OF_DAY, static_cast<int32_t>(parts[3]));
    i18n->ucalSet(gregorian, UCAL_MINUTE, static_cast<int32_t>(parts[4]));
    i18n->ucalSet(gregorian, UCAL_SECOND, static_cast<int32_t>(parts[5]));
    const UDate date = i18n->ucalGetMillis(gregorian, &status);
    if (U_FAILURE(status) || !std::isfinite(date)) throw invalid;
    // Example: a date one day past the default epoch, in a UTC default zone, gives 1, and noon of
    // that day gives 1.5.
    return days(date / 1000.0);
}

// The members of LDDateTime, one row each; they reach the provider's private conversions.
struct DateTimeMemberRows {
    // Holds one call's context. text and number read arguments through argumentForm, so bad
    // arguments become DateTimeProviderError.
    struct Call {
        const DateTimeCompatibilityProvider& provider;
        const std::string& member;
        const std::vector<BasicRuntimeValue>& arguments;

        std::string text(std::size_t index) const
        {
            return argString(arguments, index, member, DateTimeCompatibilityProvider::argumentForm);
        }
        double number(std::size_t index) const
        {
            return argNumber(arguments, index, member, DateTimeCompatibilityProvider::argumentForm);
        }
    };
    using Member = std::optional<BasicRuntimeValue> (*)(const Call& call);
    using Field = DateTimeCompatibilityProvider::CalendarField;

    // The calendar field of the day number in the first argument, plus `Offset`; 0 when the
    // calendar cannot tell.
    template <UCalendarDateFields Which, int Offset> static std::optional<BasicRuntimeValue> part(const Call& call)
    {
        // GetMonth uses Offset 1 to turn the calendar's 0-based month into 1...12. An unknown
        // field gives 0 with no offset added.
        return call.provider.component(call.number(0), [](const Field& field) {
            const auto value = field(Which);
            return BasicRuntimeValue::number(value ? *value + Offset : 0);
        });
    }

    static std::optional<BasicRuntimeValue> dayName(const Call& call)
    {
        return call.provider.component(call.number(0), [](const Field& field) {
            // The calendar counts Sunday as 1 and the table starts at Sunday, hence the minus one.
            // An unknown weekday falls back to Sunday's name.
            const auto weekday = field(UCAL_DAY_OF_WEEK);
            return BasicRuntimeValue::string(
                nameAt(nameTables(basicUserLocale()).weekdays, (weekday ? *weekday : 1) - 1));
        });
    }

    static std::optional<BasicRuntimeValue> monthName(const Call& call)
    {
        return call.provider.component(call.number(0), [](const Field& field) {
            const auto month = field(UCAL_MONTH); // zero-based in the calendar
            // An unknown month falls back to the first month's name.
            return BasicRuntimeValue::string(nameAt(nameTables(basicUserLocale()).months, month ? *month : 0));
        });
    }

    static const BasicMemberTable<Member>& table()
    {
        using Value = BasicRuntimeValue;
        // invoke matches these keys case-insensitively.
        static const BasicMemberTable<Member> rows = {
            {"Now",
             [](const Call&) {
                 return std::optional(Value::string(DateTimeCompatibilityProvider::displayText(nowSeconds())));
             }},
            {"NowOADate", [](const Call& c) { return std::optional(Value::number(c.provider.days(nowSeconds()))); }},
            {"ToOADate",
             [](const Call& c) {
                 return std::optional(Value::number(c.provider.days(c.provider.parseDate(c.text(0)))));
             }},
            {"FromOADate",
             [](const Call& c) {
                 // The argument is a day number, turned into Unix seconds before display.
                 return std::optional(Value::string(c.provider.displayText(c.provider.seconds(c.number(0)))));
             }},
            {"Add",
             [](const Call& c) {
                 const double start = c.provider.parseDate(c.text(0));
                 // Adds whole or fractional days as seconds: 1.5 adds 129600.
                 return std::optional(Value::string(c.provider.displayText(start + c.number(1) * 86'400.0)));
             }},
            {"Subtract",
             [](const Call& c) {
                 const double a = c.provider.parseDate(c.text(0));
                 const double b = c.provider.parseDate(c.text(1));
                 // The first date minus the second, in fractional days: texts 36 hours apart give
                 // 1.5, or -1.5 when swapped.
                 return std::optional(Value::number((a - b) / 86'400.0));
             }},
            {"OADate",
             [](const Call& c) { return std::optional(Value::number(c.provider.oaDate(c.member, c.arguments))); }},
            {"GetYear", part<UCAL_YEAR, 0>},
            {"GetMonth", part<UCAL_MONTH, 1>},
            {"GetDay", part<UCAL_DATE, 0>},
            {"GetHour", part<UCAL_HOUR_OF_DAY, 0>},
            {"GetMinute", part<UCAL_MINUTE, 0>},
            {"GetSecond", part<UCAL_SECOND, 0>},
            {"GetDayName", dayName},
            {"GetMonthName", monthName},
        };
        return rows;
    }

    static const BasicProviderProperties<DateTimeCompatibilityProvider>& properties()
    {
        // Now and NowOADate can also be read as properties; no setter entry is given.
        static const BasicProviderProperties<DateTimeCompatibilityProvider> rows = {
            {"Now",
             {[](DateTimeCompatibilityProvider& provider) {
                  return BasicRuntimeValue::string(provider.displayText(nowSeconds()));
              },
              nullptr}},
            {"NowOADate",
             {[](DateTimeCompatibilityProvider& provider) {
                  return BasicRuntimeValue::number(provider.days(nowSeconds()));
              },
              nullptr}},
        };
        return rows;
    }
};

std::optional<BasicRuntimeValue> DateTimeCompatibilityProvider::invoke(const std::string& member,
                                                                       const std::vector<BasicRuntimeValue>& arguments)
{
    using Rows = DateTimeMemberRows;
    // Matches the lower-cased name. An unknown name gives nothing, and the member receives the
    // name as written.
    if (const Rows::Member* found = Rows::table().find(lowercasedMember(member)))
        return (*found)(Rows::Call{*this, member, arguments});
    return std::nullopt;
}

std::optional<BasicRuntimeValue> DateTimeCompatibilityProvider::value(const std::string& property)
{
    return basicReadProperty(DateTimeMemberRows::properties(), *this, property);
}

std::vector<std::string> DateTimeCompatibilityProvider::memberNames() { return DateTimeMemberRows::table().names(); }
