/*
 * Checks the BasicClock functions that turn an instant into the values a program reads. Each value
 * call takes a member, an instant and a Settings pair of locale and time zone, and returns a
 * variant holding either a number or a text, which the number and text helpers below unwrap. The
 * instants are built from std::chrono calendar types, so the expected values do not depend on when
 * the test runs. Only the last test calls now and the value overload without settings.
 * elapsedMilliseconds, millisecond and memberNamed are also tested directly.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <variant>

#include "Library/BasicClock.hpp"

namespace {

using namespace std::chrono;
using BasicClock::Member;

// 2026-12-12 10:26:10.123456789 UTC, a Saturday.
const BasicClock::Instant saturdayMorning = BasicClock::Instant(
    duration_cast<system_clock::duration>(sys_days(year(2026) / December / 12).time_since_epoch() + hours(10) +
                                          minutes(26) + seconds(10) + nanoseconds(123456789)));

// Most tests use these settings, so names and styles are English and the fields are plain UTC.
const BasicClock::Settings unitedStatesUTC{"en_US", "UTC"};

// EXPECT_TRUE records a wrong alternative and carries on. Returning -1 then makes the following
// comparison fail, where calling std::get alone would throw bad_variant_access.
double number(const BasicClock::Value& value)
{
    EXPECT_TRUE(std::holds_alternative<double>(value));
    return std::holds_alternative<double>(value) ? std::get<double>(value) : -1;
}

// Same pattern as number: a wrong alternative is recorded, and the empty text returned makes the
// caller's comparison fail.
std::string text(const BasicClock::Value& value)
{
    EXPECT_TRUE(std::holds_alternative<std::string>(value));
    return std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : "";
}

// The instant carries 123456789 ns past the second, and millisecond reports 123: the
// sub-millisecond part is cut off, not rounded.
TEST(ClockTests, CalendarFieldsOfAFixedInstant)
{
    struct Case {
        Member member;
        double expected;
    };
    const Case cases[] = {
        {Member::year, 2026}, {Member::month, 12},  {Member::day, 12},          {Member::hour, 10},
        {Member::minute, 26}, {Member::second, 10}, {Member::millisecond, 123},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(number(BasicClock::value(c.member, saturdayMorning, unitedStatesUTC)), c.expected)
            << static_cast<int>(c.member);
    }
}

// The same two instants read in several zones. New York is five hours behind in December, so 10:26
// UTC reads as 5:26. Kolkata is five and a half hours ahead, giving 15:56. Tokyo is nine hours
// ahead, so 23:30 on 31 December UTC is already 8:30 on 1 January 2027, a Friday, which moves the
// year, month, day, week day and month name together.
TEST(ClockTests, FieldsFollowTheTimeZone)
{
    struct Case {
        const char* zone;
        BasicClock::Instant instant;
        double year, month, day, hour, minute;
        const char* weekDay;
        const char* monthName;
    };
    const BasicClock::Instant newYearsEveUTC =
        BasicClock::Instant(sys_days(year(2026) / December / 31).time_since_epoch() + hours(23) + minutes(30));
    const Case cases[] = {
        {"America/New_York", saturdayMorning, 2026, 12, 12, 5, 26, "Saturday", "December"},
        {"Asia/Kolkata", saturdayMorning, 2026, 12, 12, 15, 56, "Saturday", "December"},
        {"Asia/Tokyo", newYearsEveUTC, 2027, 1, 1, 8, 30, "Friday", "January"},
        {"UTC", newYearsEveUTC, 2026, 12, 31, 23, 30, "Thursday", "December"},
    };
    for (const Case& c : cases) {
        // Tags any failure inside the loop with the zone being checked.
        SCOPED_TRACE(c.zone);
        const BasicClock::Settings settings{"en_US", c.zone};
        EXPECT_EQ(number(BasicClock::value(Member::year, c.instant, settings)), c.year);
        EXPECT_EQ(number(BasicClock::value(Member::month, c.instant, settings)), c.month);
        EXPECT_EQ(number(BasicClock::value(Member::day, c.instant, settings)), c.day);
        EXPECT_EQ(number(BasicClock::value(Member::hour, c.instant, settings)), c.hour);
        EXPECT_EQ(number(BasicClock::value(Member::minute, c.instant, settings)), c.minute);
        EXPECT_EQ(text(BasicClock::value(Member::weekDay, c.instant, settings)), c.weekDay);
        EXPECT_EQ(text(BasicClock::value(Member::monthName, c.instant, settings)), c.monthName);
    }
}

TEST(ClockTests, NamesComeFromTheLocale)
{
    struct Case {
        const char* locale;
        const char* monthName;
        const char* weekDay;
    };
    const Case cases[] = {
        {"en_US", "December", "Saturday"},
        {"fr_FR", "décembre", "samedi"},
        {"de_DE", "Dezember", "Samstag"},
    };
    // The same UTC instant gives different names in each locale, while the numeric fields stay the
    // same.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const BasicClock::Settings settings{c.locale, "UTC"};
        EXPECT_EQ(text(BasicClock::value(Member::monthName, saturdayMorning, settings)), c.monthName);
        EXPECT_EQ(text(BasicClock::value(Member::weekDay, saturdayMorning, settings)), c.weekDay);
        // DayOfWeek is the same name as WeekDay, never a number.
        EXPECT_EQ(text(BasicClock::value(Member::dayOfWeek, saturdayMorning, settings)), c.weekDay);
    }
    // The locale's calendar decides the year: 2026 is year 8 of the Reiwa era.
    EXPECT_EQ(number(BasicClock::value(Member::year, saturdayMorning, {"ja_JP@calendar=japanese", "UTC"})), 8);
}

TEST(ClockTests, DateAndTimeUseTheLocaleStyles)
{
    // en_US short date style: month, day and a two-digit year.
    EXPECT_EQ(text(BasicClock::value(Member::date, saturdayMorning, unitedStatesUTC)), "12/12/26");
    // The space before the day period differs between ICU versions, so only the parts are pinned.
    const std::string time = text(BasicClock::value(Member::time, saturdayMorning, unitedStatesUTC));
    // rfind with a start position of 0 only matches at the beginning, so this is a prefix check.
    // Only the prefix and the AM suffix are pinned, not the separator between them.
    EXPECT_EQ(time.rfind("10:26:10", 0), 0u) << time;
    EXPECT_TRUE(time.ends_with("AM")) << time;
    EXPECT_EQ(time.find('/'), std::string::npos) << time;

    // Los Angeles is eight hours behind UTC in December, so 10:26 UTC is 2:26 in the morning.
    const std::string evening =
        text(BasicClock::value(Member::time, saturdayMorning, {"en_US", "America/Los_Angeles"}));
    EXPECT_EQ(evening.rfind("2:26:10", 0), 0u) << evening;
    EXPECT_TRUE(evening.ends_with("AM")) << evening;
    // Kolkata is five and a half hours ahead: 10:26 becomes 3:56 PM, with no leading zero on the
    // hour.
    const std::string afternoon = text(BasicClock::value(Member::time, saturdayMorning, {"en_US", "Asia/Kolkata"}));
    EXPECT_EQ(afternoon.rfind("3:56:10", 0), 0u) << afternoon;
    EXPECT_TRUE(afternoon.ends_with("PM")) << afternoon;

    // A German short date has no slashes and no time part.
    const std::string german = text(BasicClock::value(Member::date, saturdayMorning, {"de_DE", "UTC"}));
    EXPECT_EQ(german, "12.12.26");
}

TEST(ClockTests, ElapsedMillisecondsCountFrom1900)
{
    const BasicClock::Instant epoch{};
    // The Unix epoch lies 25,567 days after 1 January 1900 (70 years of 365 days plus 17 leap
    // days). That is 25,567 × 86,400 = 2,208,988,800 seconds, so the epoch reads as
    // 2,208,988,800,000 ms.
    EXPECT_EQ(BasicClock::elapsedMilliseconds(epoch), 2208988800000.0);
    EXPECT_EQ(BasicClock::elapsedMilliseconds(epoch + milliseconds(1500)), 2208988801500.0);
    // The fraction of a millisecond is kept.
    EXPECT_NEAR(BasicClock::elapsedMilliseconds(epoch + microseconds(250)), 2208988800000.25, 1e-3);
    const double first = number(BasicClock::value(Member::elapsedMilliseconds, saturdayMorning, unitedStatesUTC));
    const double second =
        number(BasicClock::value(Member::elapsedMilliseconds, saturdayMorning + seconds(1), unitedStatesUTC));
    EXPECT_NEAR(second - first, 1000.0, 1e-3);
    // 1,797,071,170.123456789 is the fixed instant in seconds since 1970. Adding the 1900 offset
    // and scaling to milliseconds gives the expected count, within a hundredth of a millisecond.
    EXPECT_NEAR(first, (1797071170.123456789 + 2208988800.0) * 1000.0, 1e-2);
}

TEST(ClockTests, MillisecondIsTruncatedAndAlwaysInRange)
{
    const BasicClock::Instant epoch{};
    struct Case {
        BasicClock::Instant instant;
        int expected;
    };
    // Instants before 1970 count forward from the start of their own second. One nanosecond before
    // the epoch is 999 ms into 23:59:59. 1.5 s before the epoch lies in the second that starts 2 s
    // before it, so 500 ms into that second.
    const Case cases[] = {
        {epoch, 0},
        {epoch + nanoseconds(999999), 0},
        {epoch + nanoseconds(1000000), 1},
        {epoch + nanoseconds(999999999), 999},
        {epoch - nanoseconds(1), 999}, // before 1970
        {epoch - milliseconds(1500), 500},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BasicClock::millisecond(c.instant), c.expected);
    }
    // The calendar second agrees with the millisecond just before a new second.
    const BasicClock::Instant almost = saturdayMorning - nanoseconds(123456789) + nanoseconds(999999999);
    EXPECT_EQ(number(BasicClock::value(Member::second, almost, unitedStatesUTC)), 10);
    EXPECT_EQ(number(BasicClock::value(Member::millisecond, almost, unitedStatesUTC)), 999);
    // One nanosecond before the epoch is still inside 23:59:59 of the previous day, so the
    // calendar second is 59, matching the 999 above.
    EXPECT_EQ(number(BasicClock::value(Member::second, epoch - nanoseconds(1), unitedStatesUTC)), 59);
}

TEST(ClockTests, MembersAreFoundInAnyCase)
{
    // Names match in any letter case but must match exactly. An unknown name, an empty name and a
    // name with a trailing space all give nullopt.
    EXPECT_EQ(BasicClock::memberNamed("Year"), Member::year);
    EXPECT_EQ(BasicClock::memberNamed("MONTHNAME"), Member::monthName);
    EXPECT_EQ(BasicClock::memberNamed("WeekDay"), Member::weekDay);
    EXPECT_EQ(BasicClock::memberNamed("dayofweek"), Member::dayOfWeek);
    EXPECT_EQ(BasicClock::memberNamed("ElapsedMilliseconds"), Member::elapsedMilliseconds);
    EXPECT_EQ(BasicClock::memberNamed("Time"), Member::time);
    EXPECT_EQ(BasicClock::memberNamed("Week"), std::nullopt);
    EXPECT_EQ(BasicClock::memberNamed(""), std::nullopt);
    EXPECT_EQ(BasicClock::memberNamed("Year "), std::nullopt);
}

TEST(ClockTests, TheUsersDefaultsGiveSensibleValues)
{
    // The only test that reads the real clock. The bounds are loose, and month may reach 13
    // because the locale's calendar decides the fields.
    const BasicClock::Instant now = BasicClock::now();
    const double year = number(BasicClock::value(Member::year, now));
    EXPECT_GE(year, 1);
    const double month = number(BasicClock::value(Member::month, now));
    EXPECT_GE(month, 1);
    EXPECT_LE(month, 13);
    EXPECT_FALSE(text(BasicClock::value(Member::weekDay, now)).empty());
    EXPECT_FALSE(text(BasicClock::value(Member::date, now)).empty());
    EXPECT_FALSE(text(BasicClock::value(Member::time, now)).empty());
    // Switching settings on the same thread and back gives the first answer again.
    EXPECT_EQ(text(BasicClock::value(Member::monthName, saturdayMorning, {"fr_FR", "UTC"})), "décembre");
    EXPECT_EQ(text(BasicClock::value(Member::monthName, saturdayMorning, unitedStatesUTC)), "December");
}

} // namespace
