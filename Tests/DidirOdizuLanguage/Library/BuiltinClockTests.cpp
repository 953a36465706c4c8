// The Clock call forms (Clock.Hour()) as programs call them.
#include "RuntimeTestSupport.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <regex>
#include <string>

#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace {

// Wall-clock time on the scale the tests expect from Clock.ElapsedMilliseconds: Unix seconds are
// shifted by a fixed offset, then scaled to milliseconds.
double nowElapsedMilliseconds()
{
    using namespace std::chrono;
    const double unixSeconds = duration<double>(system_clock::now().time_since_epoch()).count();
    return (unixSeconds + 2208988800.0) * 1000.0;
}

// Runs a program and returns the value it left in the variable `v`.
BasicValue valueOf(std::string_view program)
{
    RuntimeRun run;
    run.run(program);
    EXPECT_FALSE(run.error) << program << ": " << run.errorMessage();
    // When the program left v unset, value_or substitutes a default BasicValue.
    return run.runtime->getVariable("v").value_or(BasicValue());
}

TEST(BuiltinClockTests, NumberMembersStayInTheirRanges)
{
    struct RangeCase {
        const char* program;
        double lowest;
        double highest;
    };
    // Second reaches up to 60 so a leap second still passes.
    const RangeCase cases[] = {
        {"v = Clock.Year()", 2000, 9999},
        {"v = Clock.Month()", 1, 12},
        {"v = Clock.Day()", 1, 31},
        {"v = Clock.Hour()", 0, 23},
        {"v = Clock.Minute()", 0, 59},
        {"v = Clock.Second()", 0, 60},
        {"v = Clock.Millisecond()", 0, 999},
        // Arguments are ignored, and the name matches in any case.
        {"v = Clock.Year(5)", 2000, 9999},
        {"v = clock.HOUR(\"x\", 1, 2)", 0, 23},
    };
    for (const RangeCase& c : cases) {
        // Twenty runs per program give a boundary, such as a rollover between reads, more chances
        // to show up.
        for (int repeat = 0; repeat < 20; ++repeat) {
            const BasicValue v = valueOf(c.program);
            ASSERT_TRUE(v.isNumber()) << c.program;
            EXPECT_GE(v.numberPayload(), c.lowest) << c.program;
            EXPECT_LE(v.numberPayload(), c.highest) << c.program;
            // The value must be whole: casting to long long and back has to give the same number,
            // so 12.5 would fail.
            EXPECT_EQ(v.numberPayload(), static_cast<double>(static_cast<long long>(v.numberPayload()))) << c.program;
        }
    }
}

TEST(BuiltinClockTests, ElapsedMillisecondsIsReadAfreshAtEachCall)
{
    // before and after bracket the run; the 1 ms slack below absorbs rounding between the two
    // readings.
    const double before = nowElapsedMilliseconds();
    RuntimeRun run;
    run.run("a = Clock.ElapsedMilliseconds()\nProgram.Delay(30)\nb = Clock.ElapsedMilliseconds()");
    const double after = nowElapsedMilliseconds();
    ASSERT_FALSE(run.error) << run.errorMessage();
    const BasicValue a = run.runtime->getVariable("a").value_or(BasicValue());
    const BasicValue b = run.runtime->getVariable("b").value_or(BasicValue());
    ASSERT_TRUE(a.isNumber());
    ASSERT_TRUE(b.isNumber());
    EXPECT_GE(a.numberPayload(), before - 1);
    EXPECT_LE(b.numberPayload(), after + 1);
    // Program.Delay(30) sits between the two reads; expecting 25 leaves 5 ms of slack for timer
    // granularity.
    EXPECT_GE(b.numberPayload() - a.numberPayload(), 25);
}

TEST(BuiltinClockTests, NamesAreTextsAndWeekDayEqualsDayOfWeek)
{
    RuntimeRun run;
    run.run("w = Clock.WeekDay()\nd = Clock.DayOfWeek(1)\nm = Clock.MonthName()\n"
            "TextWindow.WriteLine(w = d)");
    ASSERT_FALSE(run.error) << run.errorMessage();
    EXPECT_EQ(run.runtime->output, "True\n");
    for (const char* name : {"w", "m"}) {
        const BasicValue v = run.runtime->getVariable(name).value_or(BasicValue());
        ASSERT_TRUE(v.isText()) << name;
        EXPECT_FALSE(v.textPayload().empty()) << name;
    }
}

// Pins ICU's default locale and time zone for one test.
class BuiltinClockLocaleTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saves the current defaults; createDefault returns a new zone that savedZone_ owns until
        // TearDown.
        savedLocale_ = icu::Locale::getDefault();
        savedZone_.reset(icu::TimeZone::createDefault());
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("en_US"), status);
        // adoptDefault takes ownership of the created zone, so no delete follows.
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC"));
    }
    void TearDown() override
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(savedLocale_, status);
        // release hands the saved zone to ICU, which owns it from here on.
        icu::TimeZone::adoptDefault(savedZone_.release());
    }

    icu::Locale savedLocale_;
    std::unique_ptr<icu::TimeZone> savedZone_;
};

TEST_F(BuiltinClockLocaleTests, DateAndTimeFollowTheUsersLocaleAndTimeZone)
{
    RuntimeRun run;
    const std::time_t before = std::time(nullptr);
    run.run("d = Clock.Date()\nt = Clock.Time()\nh = Clock.Hour()\nn = Clock.MonthName()");
    const std::time_t after = std::time(nullptr);
    ASSERT_FALSE(run.error) << run.errorMessage();
    const std::string date = run.runtime->getVariable("d")->stringValue();
    const std::string time = run.runtime->getVariable("t")->stringValue();
    // The en_US short date is month, day and two-digit year, separated by slashes.
    EXPECT_TRUE(std::regex_match(date, std::regex("[0-9]{1,2}/[0-9]{1,2}/[0-9]{2}"))) << date;
    // Hours, minutes and seconds, then a day-period marker after some kind of space.
    EXPECT_TRUE(std::regex_match(time, std::regex("[0-9]{1,2}:[0-9]{2}:[0-9]{2}.+(AM|PM)"))) << time;

    // The calendar fields are read in UTC here.
    std::tm first{};
    std::tm last{};
    // gmtime_r matches the UTC zone pinned in SetUp.
    gmtime_r(&before, &first);
    gmtime_r(&after, &last);
    const double hour = run.runtime->getVariable("h")->numberPayload();
    // Hour and month are accepted from either bracketing time, because the run may cross an hour
    // or month boundary.
    EXPECT_TRUE(hour == first.tm_hour || hour == last.tm_hour) << hour;
    static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    const std::string month = run.runtime->getVariable("n")->stringValue();
    EXPECT_TRUE(month == months[first.tm_mon] || month == months[last.tm_mon]) << month;
}

TEST(BuiltinClockTests, CallAndPropertyFormsGiveTheSameKindOfValue)
{
    // Clock.Year without parentheses equals Clock.Year(), and Date gives text rather than an
    // array.
    EXPECT_EQ(runProgram("TextWindow.WriteLine(Array.IsArray(Clock.Date()) + \" \" + (Clock.Year() = Clock.Year))\n"
                         "TextWindow.WriteLine(Clock.DayOfWeek() = Clock.WeekDay)"),
              "False True\nTrue\n");
}

} // namespace
