// LDDateTime and LDSort, directly and through whole runs.
#include "ExtensionProviderTestSupport.hpp"

#include "ExtensionProviders/BasicExpandedUtilityProviders.hpp"
#include "ExtensionProviders/DateTimeCompatibilityProvider.hpp"
#include "ExtensionProviders/SortCompatibilityProvider.hpp"

#include <gtest/gtest.h>

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Value = BasicRuntimeValue;

// Pins the ICU locale and time zone for one test and restores them afterwards.
class ExtensionProviderDateSort : public ::testing::Test {
protected:
    // Saves the current defaults before pinning en_US and UTC, so every test starts from the same
    // settings.
    void SetUp() override
    {
        savedLocale_ = icu::Locale::getDefault();
        savedZone_.reset(icu::TimeZone::createDefault());
        pin("en_US", "UTC");
    }
    // setDefault installs a copy of the saved zone, and the saved pointer is still freed by the
    // unique_ptr. The UErrorCode is not checked.
    void TearDown() override
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(savedLocale_, status);
        icu::TimeZone::setDefault(*savedZone_);
    }
    // adoptDefault takes ownership of the new zone, so nothing is deleted here. Tests call pin
    // again mid-test to change settings.
    static void pin(const char* locale, const char* zone)
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(locale), status);
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(zone));
    }

    // One provider serves the whole test. Its results follow the ICU defaults at each call, not at
    // construction, which is why re-pinning inside a test changes its output.
    DateTimeCompatibilityProvider dates;

private:
    icu::Locale savedLocale_;
    std::unique_ptr<icu::TimeZone> savedZone_;
};

// Reads the boot clock as milliseconds. For example, 12 s plus 500,000,000 ns gives 12,000 + 500 =
// 12,500. The call's result is not checked.
double uptimeMilliseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Records a non-fatal failure when the result is missing or not a number, and returns NaN when it
// is missing so any comparison also fails.
double number(const std::optional<Value>& value)
{
    EXPECT_TRUE(value && value->isNumber());
    return value ? value->numberPayload() : NAN;
}

// Same check for text, returning an empty string when the result is missing.
std::string text(const std::optional<Value>& value)
{
    EXPECT_TRUE(value && value->isString());
    return value ? value->stringPayload() : "";
}

// 2024-03-05 00:00:00 UTC as a day number.
constexpr double march5 = 45354;

TEST_F(ExtensionProviderDateSort, DateTextsAreReadByTheFirstRuleThatFits)
{
    pin("en_US", "Asia/Tokyo"); // nine hours ahead of UTC, no daylight saving
    // Tokyo is pinned. A wall-clock 12:00 there is 03:00 UTC, which is 3/24 = 0.125 past march5. A
    // bare date means local midnight, 9 hours before UTC midnight, so −0.375. Text with its own
    // offset ignores the zone: 01:00 at +01:00 is 00:00 UTC. "25" cannot be a month, so that text
    // is read month first.
    const struct {
        const char* text;
        double days;
    } cases[] = {
        {"45000", 45000}, // already a day number
        {"-1.5", -1.5},
        {"2024-03-05T00:00:00Z", march5}, // internet date-time carries its own zone
        {"2024-03-05T01:00:00+01:00", march5},
        {"2024-03-05 12:00:00", march5 + 0.125}, // wall clock in the user's zone
        {"2024-03-05T12:00:00", march5 + 0.125},
        {"2024-03-05", march5 - 0.375},
        {"05/03/2024", march5 - 0.375}, // ambiguous: day first
        {"05/03/2024 09:00:00", march5},
        {"03/25/2024", march5 + 20 - 0.375}, // only month first fits
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        // The 1e-9 day tolerance (under a millisecond) absorbs rounding in the fractional day.
        EXPECT_NEAR(number(dates.invoke("ToOADate", {Value::string(testCase.text)})), testCase.days, 1e-9);
    }
}

TEST_F(ExtensionProviderDateSort, DisplayTextUsesTheLocaleAndZoneAndReadsBack)
{
    pin("en_GB", "UTC");
    EXPECT_EQ(text(dates.invoke("FromOADate", {Value::number(0)})), "01/01/1900, 00:00:00");
    pin("en_GB", "Europe/London");
    EXPECT_EQ(text(dates.invoke("fromoadate", {Value::number(march5 + 0.5)})), "05/03/2024, 12:00:00");
    // Each locale's display text for 18:00 UTC must parse back to the same day number, so ToOADate
    // has to accept whatever FromOADate writes under the active locale.
    for (const char* locale : {"en_US", "de_DE", "ja_JP"}) {
        SCOPED_TRACE(locale);
        pin(locale, "America/New_York");
        const auto shown = dates.invoke("FromOADate", {Value::number(march5 + 0.75)});
        EXPECT_NEAR(number(dates.invoke("ToOADate", {*shown})), march5 + 0.75, 1e-9);
    }
}

TEST_F(ExtensionProviderDateSort, AddAndSubtractCountDays)
{
    // Subtract returns first minus second in days, so swapping the arguments flips the sign.
    EXPECT_EQ(number(dates.invoke("Subtract", {Value::string("2024-03-06"), Value::string("2024-03-05")})), 1);
    EXPECT_EQ(number(dates.invoke("Subtract", {Value::string("2024-03-05"), Value::string("2024-03-06")})), -1);
    // Text and number arguments can be mixed: 18:00 is 18/24 = 0.75 of a day past march5.
    EXPECT_NEAR(number(dates.invoke("subtract", {Value::string("2024-03-05 18:00:00"), Value::number(march5)})), 0.75,
                1e-9);
    // The day count to add may be numeric text such as "1.5".
    const auto later = dates.invoke("Add", {Value::string("2024-03-05 00:00:00"), Value::string("1.5")});
    EXPECT_NEAR(number(dates.invoke("ToOADate", {*later})), march5 + 1.5, 1e-9);
}

TEST_F(ExtensionProviderDateSort, ComponentsComeFromTheUserCalendarAndZone)
{
    // 13 h 4 m 5 s is 46,800 + 240 + 5 = 47,045 seconds, added as a fraction of 86,400 to a day
    // two days before march5.
    const double moment = march5 - 2 + (13 * 3600 + 4 * 60 + 5) / 86400.0; // Sunday 2024-03-03 13:04:05 UTC
    const struct {
        const char* member;
        double expected;
    } cases[] = {{"GetYear", 2024}, {"GetMonth", 3},  {"GetDay", 3},
                 {"GetHour", 13},   {"GetMinute", 4}, {"GetSecond", 5}};
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.member);
        EXPECT_EQ(number(dates.invoke(testCase.member, {Value::number(moment)})), testCase.expected);
    }
    pin("en_US", "Asia/Tokyo");
    // The same moment in Tokyo reads 13 + 9 = 22 hours.
    EXPECT_EQ(number(dates.invoke("gethour", {Value::number(moment)})), 22);

    // Sunday is the first weekday name whatever day the locale starts its week on.
    pin("en_US", "UTC");
    EXPECT_EQ(text(dates.invoke("GetDayName", {Value::number(moment)})), "Sunday");
    EXPECT_EQ(text(dates.invoke("GetMonthName", {Value::number(moment)})), "March");
    pin("fr_FR", "UTC");
    // Names come from the pinned locale, so French gives lower-case "dimanche" and "mars".
    EXPECT_EQ(text(dates.invoke("GetDayName", {Value::number(moment)})), "dimanche");
    EXPECT_EQ(text(dates.invoke("GetMonthName", {Value::number(moment)})), "mars");
}

TEST_F(ExtensionProviderDateSort, OADateBuildsWallClockTimeInEveryZone)
{
    // These zones lie far east and far west of UTC. If OADate ignored the local zone, the date
    // read back in that zone would land on another day.
    for (const char* zone : {"UTC", "Pacific/Kiritimati", "Pacific/Pago_Pago", "America/New_York"}) {
        SCOPED_TRACE(zone);
        pin("en_US", zone);
        const auto date = dates.invoke("OADate",
                                       {Value::number(2024), Value::number(1), Value::number(1), Value::number(0),
                                        Value::number(0), Value::string("0.9")});
        EXPECT_EQ(number(dates.invoke("GetYear", {*date})), 2024);
        EXPECT_EQ(number(dates.invoke("GetMonth", {*date})), 1);
        EXPECT_EQ(number(dates.invoke("GetDay", {*date})), 1);
        // The 0.9 seconds, given as text, reads back as second 0, so the fraction is not rounded
        // up.
        EXPECT_EQ(number(dates.invoke("GetSecond", {*date})), 0);
    }
    pin("en_US", "UTC");
    // 06:00 in UTC is 6/24 = 0.25 past march5.
    EXPECT_EQ(number(dates.invoke("OADate",
                                  {Value::number(2024), Value::number(3), Value::number(5), Value::number(6),
                                   Value::number(0), Value::number(0)})),
              march5 + 0.25);
}

TEST_F(ExtensionProviderDateSort, FailuresNameTheMemberAndTheProblem)
{
    // Five arguments, one short of the six OADate needs, trigger the count message rather than a
    // per-position one.
    const auto five = std::vector<Value>(5, Value::number(1));
    const struct {
        const char* member;
        std::vector<Value> arguments;
        const char* message;
    } cases[] = {
        {"ToOADate", {Value::string("next tuesday")}, "DateTime could not parse date: next tuesday"},
        {"ToOADate", {Value::string(" 45000")}, "DateTime could not parse date:  45000"},
        {"ToOADate", {}, "DateTime.ToOADate is missing argument 1."},
        {"subtract", {Value::string("2024-03-05")}, "DateTime.subtract is missing argument 2."},
        {"Add",
         {Value::string("2024-03-05"), Value::string("soon")},
         "DateTime.Add expects a numeric argument at position 2."},
        {"GetYear", {Value::string("x")}, "DateTime.GetYear expects a numeric argument at position 1."},
        {"FromOADate", {Value::number(INFINITY)}, "DateTime.FromOADate expects a numeric argument at position 1."},
        {"OADate", five, "DateTime.OADate expects year, month, day, hour, minute and second."},
        {"oadate",
         {Value::number(2024), Value::number(1), Value::string("x"), Value::number(0), Value::number(0),
          Value::number(0)},
         "DateTime.oadate expects a numeric argument at position 3."},
        {"OADate",
         {Value::number(1e300), Value::number(1), Value::number(1), Value::number(0), Value::number(0),
          Value::number(0)},
         "DateTime.OADate received an invalid calendar date."},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.message);
        // The calls normally return, so reaching ADD_FAILURE means no exception was thrown. The
        // leading-space case shows that date text is not trimmed before parsing.
        try {
            dates.invoke(testCase.member, testCase.arguments);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), testCase.message);
        }
    }
    // An unknown member gives std::nullopt, and Now cannot be written.
    EXPECT_EQ(dates.invoke("Parse", {Value::string("2024-03-05")}), std::nullopt);
    EXPECT_FALSE(dates.setValue(Value::number(1), "Now"));
}

TEST_F(ExtensionProviderDateSort, ProgramsReachDatesThroughBothNamespaces)
{
    // The printed tick count must fall between uptime readings taken around the run, with 1 s of
    // slack on each side.
    const double before = uptimeMilliseconds();
    const auto run = runWithExtensions(R"(
d = LDDateTime.OADate(2024, 3, 5, 0, 0, 0)
TextWindow.WriteLine(d)
TextWindow.WriteLine(DateTime.Subtract(DateTime.NowOADate, d) > 0)
TextWindow.WriteLine(LDDateTime.GetMonthName(d))
first = DateTime.TickCount()
TextWindow.WriteLine(first)
TextWindow.WriteLine(DateTime.TickCount() >= first)
TextWindow.WriteLine(LDDateTime.ToOADate("yesterday-ish"))
TextWindow.WriteLine("not reached")
)");
    const double after = uptimeMilliseconds();
    std::istringstream lines(run.output);
    std::string line;
    std::vector<std::string> printed;
    while (std::getline(lines, line)) printed.push_back(line);
    // Exactly five lines are printed, because the failed parse ends the run before "not reached".
    ASSERT_EQ(printed.size(), 5u) << run.output;
    EXPECT_EQ(printed[0], "45354");
    EXPECT_EQ(printed[1], "True");
    EXPECT_EQ(printed[2], "March");
    // The system's uptime in milliseconds, read within this run.
    const double ticks = std::stod(printed[3]);
    EXPECT_GE(ticks, before - 1000) << printed[3];
    EXPECT_LE(ticks, after + 1000) << printed[3];
    EXPECT_EQ(printed[4], "True");
    EXPECT_EQ(run.error, "DateTime could not parse date: yesterday-ish");
}

// Builds a string array with the given keys, in the given order, so tests can control the original
// indexes.
Value arrayOf(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    Value::Array elements;
    for (const auto& [key, value] : pairs) elements.emplace(key, Value::string(value));
    return Value::array(std::move(elements));
}

TEST_F(ExtensionProviderDateSort, ByValueOrdersTextFormsInBothModes)
{
    const struct {
        Value input;
        bool caseSensitive;
        Value expected;
    } cases[] = {
        {arrayOf({{"1", "b"}, {"2", "a"}, {"3", "C"}}), false, arrayOf({{"1", "a"}, {"2", "b"}, {"3", "C"}})},
        {arrayOf({{"1", "b"}, {"2", "a"}, {"3", "C"}}), true, arrayOf({{"1", "C"}, {"2", "a"}, {"3", "b"}})},
        {arrayOf({{"1", "10"}, {"2", "9"}}), false, arrayOf({{"1", "9"}, {"2", "10"}})},
        {arrayOf({{"1", "10"}, {"2", "9"}}), true, arrayOf({{"1", "9"}, {"2", "10"}})},
        {arrayOf({{"a", "file10"}, {"b", "file9"}, {"c", "file009x"}}), true,
         arrayOf({{"1", "file9"}, {"2", "file009x"}, {"3", "file10"}})},
        // Equal values keep the order of their indexes, compared as numbers, not as map keys.
        {arrayOf({{"10", "X"}, {"2", "x"}, {"1", "y"}}), false, arrayOf({{"1", "x"}, {"2", "X"}, {"3", "y"}})},
        {arrayOf({}), false, arrayOf({})},
    };
    for (const auto& testCase : cases) {
        // A fresh provider for each case keeps the switch from carrying over.
        SortCompatibilityProvider sort;
        sort.setValue(Value::boolean(testCase.caseSensitive), "CaseSensitive");
        EXPECT_EQ(sort.invoke("ByValue", {testCase.input}), testCase.expected);
    }
}

TEST_F(ExtensionProviderDateSort, SortNeedsAnArrayAndKeepsIndexPairs)
{
    SortCompatibilityProvider sort;
    const Value mixed = Value::array({{"b", Value::number(2)}, {"a", Value::string("x")}, {"7", Value::boolean(true)}});
    // ByIndex keeps the original key–value pairs.
    EXPECT_EQ(sort.invoke("byindex", {mixed}), mixed);
    // ByValue orders by text form: "2", then "True", then "x".
    EXPECT_EQ(sort.invoke("ByValue", {mixed}),
              Value::array({{"1", Value::number(2)}, {"2", Value::boolean(true)}, {"3", Value::string("x")}}));
    // A non-array argument, a missing argument and an unknown member all give std::nullopt.
    EXPECT_EQ(sort.invoke("ByValue", {Value::number(3)}), std::nullopt);
    EXPECT_EQ(sort.invoke("ByIndex", {}), std::nullopt);
    EXPECT_EQ(sort.invoke("Shuffle", {mixed}), std::nullopt);
}

TEST_F(ExtensionProviderDateSort, CaseSensitiveSwitchTakesTheTruthOfWhatIsWritten)
{
    const struct {
        Value written;
        bool on;
    } cases[] = {
        {Value::string(" Yes \n"), true}, {Value::string("ON"), true},  {Value::string("1"), true},
        {Value::string("2"), false},      {Value::string(""), false},   {Value::number(-3), true},
        {Value::number(0), false},        {Value::boolean(true), true}, {arrayOf({{"1", "true"}}), false},
        {Value::null(), false},
    };
    for (const auto& testCase : cases) {
        SortCompatibilityProvider sort;
        sort.setValue(Value::boolean(!testCase.on), "casesensitive");
        EXPECT_TRUE(sort.setValue(testCase.written, "CaseSensitive"));
        EXPECT_EQ(sort.value("CASESENSITIVE"), Value::boolean(testCase.on)) << testCase.written.stringValue();
    }
    SortCompatibilityProvider sort;
    // An unknown property is refused and reads as std::nullopt.
    EXPECT_FALSE(sort.setValue(Value::boolean(true), "Descending"));
    EXPECT_EQ(sort.value("Descending"), std::nullopt);
}

TEST_F(ExtensionProviderDateSort, ProgramsSortThroughBothNamespaces)
{
    // The default is case-insensitive, giving "abC". Setting "true" through LDSort is seen by
    // Sort.CaseSensitive, so both names share one provider. ByIndex keeps key "y".
    const auto run = runWithExtensions(R"(
a["x"] = "b"
a["y"] = "a"
a["z"] = "C"
s = Sort.ByValue(a)
TextWindow.WriteLine(s[1] + s[2] + s[3])
LDSort.CaseSensitive = "true"
s = LDSort.ByValue(a)
TextWindow.WriteLine(s[1] + s[2] + s[3] + " " + Sort.CaseSensitive)
b = Sort.ByIndex(a)
TextWindow.WriteLine(b["y"])
n = Sort.ByValue(5)
)");
    EXPECT_EQ(run.output, "abC\nCab True\na\n");
    // A number is not an array: the provider passes and the call has no answer.
    EXPECT_EQ(run.error,
              "Unknown method 'Sort.ByValue'. The library may not be implemented yet or its extension provider "
              "did not handle it.");
}

TEST_F(ExtensionProviderDateSort, AssemblerGivesFreshCompositesInOrder)
{
    // Two calls to make must give separate objects, built in the order of namespaces.
    const auto first = BasicExpandedUtilityProviders::make(std::filesystem::temp_directory_path());
    const auto second = BasicExpandedUtilityProviders::make(std::filesystem::temp_directory_path());
    ASSERT_EQ(first.size(), BasicExpandedUtilityProviders::namespaces.size());
    for (std::size_t index = 0; index < first.size(); ++index)
        EXPECT_EQ(first[index]->namespaceName(), BasicExpandedUtilityProviders::namespaces[index]);
    first[1]->setValue(Value::boolean(true), "CaseSensitive");
    // Setting the switch on the first set's provider at index 1 leaves the second set's provider
    // at false.
    EXPECT_EQ(second[1]->value("casesensitive"), Value::boolean(false));
}

} // namespace
