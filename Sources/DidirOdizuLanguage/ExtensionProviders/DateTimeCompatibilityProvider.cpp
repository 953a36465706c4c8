#include "ExtensionProviders/DateTimeCompatibilityProvider.hpp"

#include "Foundation/BasicUserLocale.hpp"

#include "Core/BasicArgumentReaders.hpp"
#include "Core/BasicProviderMembers.hpp"
#include "ExtensionProviders/DateTimeProviderError.hpp"
#include "ExtensionProviders/NativeExtensionSupport.hpp"
#include "Foundation/BasicMemberTable.hpp"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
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

std::string utf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

double nowSeconds()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::optional<double> finiteNumber(const std::string& text)
{
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Reads the whole text with `format` (strict), giving seconds from the Unix epoch.
std::optional<double> parseWhole(icu::DateFormat& format, const std::string& text)
{
    format.setLenient(false);
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    icu::ParsePosition position(0);
    const UDate date = format.parse(unicode, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != unicode.length()) return std::nullopt;
    return date / 1000.0;
}

std::optional<double> parsePattern(const char* pattern, const icu::Locale& locale, const std::string& text)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString(pattern, -1, US_INV), locale, status);
    if (U_FAILURE(status)) return std::nullopt;
    format.adoptTimeZone(icu::TimeZone::createDefault());
    return parseWhole(format, text);
}

std::optional<double> parseInternetDateTime(const std::string& text)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString("yyyy-MM-dd'T'HH:mm:ssXXX", -1, US_INV), icu::Locale("en_US_POSIX"),
                                 status);
    if (U_FAILURE(status)) return std::nullopt;
    format.adoptCalendar(new icu::GregorianCalendar(icu::TimeZone::getGMT()->clone(), status));
    if (U_FAILURE(status)) return std::nullopt;
    return parseWhole(format, text);
}

std::unique_ptr<icu::DateFormat> displayFormat()
{
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kShort, icu::DateFormat::kMedium, basicUserLocale()));
    if (format) format->adoptTimeZone(icu::TimeZone::createDefault());
    return format;
}

// Full weekday (Sunday first) and month names of a locale, built once per locale.
struct NameTables {
    std::vector<std::string> weekdays;
    std::vector<std::string> months;
};

const NameTables& nameTables(const icu::Locale& locale)
{
    static std::mutex lock;
    static std::map<std::string, NameTables> tables;
    std::lock_guard<std::mutex> guard(lock);
    auto found = tables.find(locale.getName());
    if (found != tables.end()) return found->second;
    NameTables names;
    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(locale, status);
    if (U_SUCCESS(status)) {
        int32_t count = 0;
        const icu::UnicodeString* weekdays =
            symbols.getWeekdays(count, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::WIDE);
        for (int32_t index = UCAL_SUNDAY; index < count && index <= UCAL_SATURDAY; ++index)
            names.weekdays.push_back(utf8(weekdays[index]));
        const icu::UnicodeString* months =
            symbols.getMonths(count, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::WIDE);
        for (int32_t index = 0; index < count && index < 12; ++index) names.months.push_back(utf8(months[index]));
    }
    return tables.emplace(locale.getName(), std::move(names)).first->second;
}

std::string nameAt(const std::vector<std::string>& names, long long index)
{
    if (names.empty()) return "";
    index = std::clamp<long long>(index, 0, static_cast<long long>(names.size()) - 1);
    return names[static_cast<std::size_t>(index)];
}

} // namespace

double DateTimeCompatibilityProvider::parseDate(const std::string& text) const
{
    if (const auto number = finiteNumber(text)) return seconds(*number);
    if (const auto date = parseInternetDateTime(text)) return *date;
    if (auto format = displayFormat())
        if (const auto date = parseWhole(*format, text)) return *date;
    const icu::Locale locale = basicUserLocale();
    for (const char* pattern : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd'T'HH:mm:ss", "yyyy-MM-dd", "dd/MM/yyyy HH:mm:ss",
                                "dd/MM/yyyy", "MM/dd/yyyy HH:mm:ss", "MM/dd/yyyy"})
        if (const auto date = parsePattern(pattern, locale, text)) return *date;
    throw DateTimeProviderError::invalidDate(text);
}

std::string DateTimeCompatibilityProvider::displayText(double unixSeconds)
{
    auto format = displayFormat();
    if (!format) return "";
    icu::UnicodeString text;
    format->format(unixSeconds * 1000.0, text);
    return utf8(text);
}

BasicRuntimeValue DateTimeCompatibilityProvider::component(double dayNumber,
                                                           BasicRuntimeValue (*read)(const CalendarField& field)) const
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(icu::TimeZone::createDefault(), basicUserLocale(), status));
    if (U_FAILURE(status) || !calendar) return BasicRuntimeValue::number(0);
    calendar->setTime(seconds(dayNumber) * 1000.0, status);
    return read([&](int which) -> std::optional<int32_t> {
        UErrorCode fieldStatus = status;
        const int32_t value = calendar->get(static_cast<UCalendarDateFields>(which), fieldStatus);
        if (U_FAILURE(fieldStatus)) return std::nullopt;
        return value;
    });
}

const BasicArgumentForm DateTimeCompatibilityProvider::argumentForm{
    "DateTime.", [](const std::string& message) {
        return std::make_exception_ptr(DateTimeProviderError::invalidArgument(message));
    }};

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
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(icu::TimeZone::createDefault(), status);
    if (U_FAILURE(status)) throw invalid;
    calendar.clear();
    calendar.set(UCAL_EXTENDED_YEAR, static_cast<int32_t>(parts[0]));
    calendar.set(UCAL_MONTH, static_cast<int32_t>(parts[1] - 1));
    calendar.set(UCAL_DATE, static_cast<int32_t>(parts[2]));
    calendar.set(UCAL_HOUR_OF_DAY, static_cast<int32_t>(parts[3]));
    calendar.set(UCAL_MINUTE, static_cast<int32_t>(parts[4]));
    calendar.set(UCAL_SECOND, static_cast<int32_t>(parts[5]));
    const UDate date = calendar.getTime(status);
    if (U_FAILURE(status) || !std::isfinite(date)) throw invalid;
    return days(date / 1000.0);
}

// The members of LDDateTime, one row each; they reach the provider's private conversions.
struct DateTimeMemberRows {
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
        return call.provider.component(call.number(0), [](const Field& field) {
            const auto value = field(Which);
            return BasicRuntimeValue::number(value ? *value + Offset : 0);
        });
    }

    static std::optional<BasicRuntimeValue> dayName(const Call& call)
    {
        return call.provider.component(call.number(0), [](const Field& field) {
            const auto weekday = field(UCAL_DAY_OF_WEEK);
            return BasicRuntimeValue::string(
                nameAt(nameTables(basicUserLocale()).weekdays, (weekday ? *weekday : 1) - 1));
        });
    }

    static std::optional<BasicRuntimeValue> monthName(const Call& call)
    {
        return call.provider.component(call.number(0), [](const Field& field) {
            const auto month = field(UCAL_MONTH); // zero-based in the calendar
            return BasicRuntimeValue::string(nameAt(nameTables(basicUserLocale()).months, month ? *month : 0));
        });
    }

    static const BasicMemberTable<Member>& table()
    {
        using Value = BasicRuntimeValue;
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
                 return std::optional(Value::string(c.provider.displayText(c.provider.seconds(c.number(0)))));
             }},
            {"Add",
             [](const Call& c) {
                 const double start = c.provider.parseDate(c.text(0));
                 return std::optional(Value::string(c.provider.displayText(start + c.number(1) * 86'400.0)));
             }},
            {"Subtract",
             [](const Call& c) {
                 const double a = c.provider.parseDate(c.text(0));
                 const double b = c.provider.parseDate(c.text(1));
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
    if (const Rows::Member* found = Rows::table().find(lowercasedMember(member)))
        return (*found)(Rows::Call{*this, member, arguments});
    return std::nullopt;
}

std::optional<BasicRuntimeValue> DateTimeCompatibilityProvider::value(const std::string& property)
{
    return basicReadProperty(DateTimeMemberRows::properties(), *this, property);
}

std::vector<std::string> DateTimeCompatibilityProvider::memberNames() { return DateTimeMemberRows::table().names(); }
