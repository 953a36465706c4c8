// PowerMouse, PowerInformation, PowerDate, DataExtension and LDColours.
#include "ExtensionProviderTestSupport.hpp"

#include "ExtensionProviders/ColorCompatibilityProvider.hpp"
#include "ExtensionProviders/DateTimeClockProvider.hpp"
#include "ExtensionProviders/MouseInfoProvider.hpp"
#include "ExtensionProviders/SystemInfoProvider.hpp"
#include "Foundation/BasicSystemInformation.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sstream>

#include <sys/utsname.h>
#include <unistd.h>

namespace {

using Value = BasicRuntimeValue;

TEST(ExtensionProviderSmall, MouseYCountsDownFromTheTopOfThePrimaryScreenAndNeverGoesNegative)
{
    // Each reading holds the pointer x, the pointer y and the primary screen height, in that
    // order. The reported y is the height minus the pointer y, floored at 0. For example 1080 -
    // 80.25 = 999.75, a pointer above the screen (1300 > 1080) gives 0, and a height of 0 gives 0.
    const struct {
        MousePointerReading reading;
        double x, y;
    } cases[] = {
        {{12.5, 1080, 1080}, 12.5, 0}, // top edge
        {{0, 1300, 1080}, 0, 0}, // above the primary screen, on another display
        {{640, 80.25, 1080}, 640, 999.75},
        {{5, 10, 0}, 5, 0}, // no screen at all
    };
    for (const auto& testCase : cases) {
        // Each case gets its own provider whose reader always returns that case's reading. Member
        // names are matched without regard to case ("MouseX", "mousey").
        MouseInfoProvider mouse([&] { return std::optional<MousePointerReading>(testCase.reading); });
        EXPECT_EQ(mouse.invoke("MouseX", {}), Value::number(testCase.x));
        EXPECT_EQ(mouse.invoke("mousey", {}), Value::number(testCase.y));
    }
    // A provider built without a reader reports 0 for MouseY, and an unknown member such as Click
    // returns no value.
    MouseInfoProvider unknown;
    EXPECT_EQ(unknown.invoke("MOUSEY", {}), Value::number(0));
    EXPECT_EQ(unknown.invoke("Click", {}), std::nullopt);
}

TEST(ExtensionProviderSmall, RunsReadThePointerThroughTheSharedReader)
{
    // The shared reader is used by every provider a run creates, under both PowerMouse and Mouse,
    // so it gives 100.5 and 1000 - 700 = 300.
    MouseInfoProvider::setSharedPointerReader([] {
        return std::optional<MousePointerReading>(MousePointerReading{100.5, 700, 1000});
    });
    const auto run = runWithExtensions("TextWindow.WriteLine(PowerMouse.MouseX() + \",\" + Mouse.MouseY())\n");
    // The reader is cleared straight after the run, before any check, so the next run, and any
    // later test, sees no reader and gets 0.
    MouseInfoProvider::setSharedPointerReader({});
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.output, "100.5,300\n");
    EXPECT_EQ(runWithExtensions("TextWindow.WriteLine(PowerMouse.MouseY())\n").output, "0\n");
}

TEST(ExtensionProviderSmall, SystemMembersReportTheRunningComputer)
{
    // System is a second name for PowerInformation.
    const auto run = runWithExtensions(R"(
TextWindow.WriteLine(System.OSName())
TextWindow.WriteLine(System.CompName())
TextWindow.WriteLine(System.PhysicalMem())
total = System.PhysicalMem()
available = System.AvailablePhysicalMem()
TextWindow.WriteLine(available > 0 And available <= total And Math.Floor(available) = available)
TextWindow.WriteLine(System.DisplayName())
)");
    EXPECT_EQ(run.error, "");
    // Expected values straight from the system, not from the code under test.
    utsname names{};
    // The expected OS release comes from uname.
    ASSERT_EQ(::uname(&names), 0);
    char host[256] = {};
    // The buffer is zero-filled and one byte is held back, so the host name always ends in a
    // terminator even if it is cut short.
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    // Total memory is the page count times the page size, printed with 17 significant digits,
    // which is how the run is expected to print it.
    const double bytes = static_cast<double>(::sysconf(_SC_PHYS_PAGES)) * static_cast<double>(::sysconf(_SC_PAGESIZE));
    std::ostringstream total;
    total.precision(17);
    total << bytes;
    EXPECT_EQ(run.output,
              "Linux " + std::string(names.release) + "\n" + host + "\n" + total.str() + "\nTrue\nMain Display\n");
}

TEST(ExtensionProviderSmall, AvailableMemoryIsFreePlusInactiveOrZero)
{
    // Only MemFree and Inactive are added, and MemTotal and Active are ignored: (20 + 5) kB = 25 ×
    // 1024 bytes.
    EXPECT_EQ(SystemInfoProvider::availablePhysicalMemory(
                  "MemTotal: 100 kB\nMemFree:  20 kB\nActive: 3 kB\nInactive:   5 kB\n"),
              25u * 1024);
    // If either field is missing, has no number, or has a number that overflows, the whole answer
    // is 0 rather than a partial sum.
    EXPECT_EQ(SystemInfoProvider::availablePhysicalMemory("MemFree: 20 kB\n"), 0u);
    EXPECT_EQ(SystemInfoProvider::availablePhysicalMemory("MemFree: kB\nInactive: 5 kB\n"), 0u);
    EXPECT_EQ(SystemInfoProvider::availablePhysicalMemory("MemFree: 99999999999999999999999 kB\nInactive: 5 kB\n"), 0u);
    EXPECT_EQ(SystemInfoProvider::availablePhysicalMemory(""), 0u);
}

TEST(ExtensionProviderSmall, ClockTexts)
{
    const char* oldZone = std::getenv("TZ");
    const std::string saved = oldZone ? oldZone : "";
    // tzset makes the C library read the changed TZ. Setting Tokyo proves that gmtText ignores the
    // local zone: 9·3600 + 5·60 + 3 = 32703 seconds prints as 09:05:03.
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
    EXPECT_EQ(DateTimeClockProvider::gmtText(9 * 3600 + 5 * 60 + 3), "09:05:03");
    EXPECT_EQ(DateTimeClockProvider::gmtText(86399), "23:59:59");
    // Puts back the caller's TZ, or removes it if it was unset, so later tests keep their time
    // zone.
    if (oldZone)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_FALSE(DateTimeClockProvider::localTimeText(std::time(nullptr)).empty());
    // The text follows the process's one locale source, not a variable changed meanwhile.
    const std::time_t now = std::time(nullptr);
    const std::string before = DateTimeClockProvider::localTimeText(now);
    const char* oldLocale = std::getenv("LC_ALL");
    const std::string savedLocale = oldLocale ? oldLocale : "";
    // LC_ALL is changed without any setlocale call, so the process locale stays the same and the
    // text must not change.
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    const std::string changed = DateTimeClockProvider::localTimeText(now);
    // Puts back the caller's LC_ALL, or removes it if it was unset.
    if (oldLocale)
        setenv("LC_ALL", savedLocale.c_str(), 1);
    else
        unsetenv("LC_ALL");
    EXPECT_EQ(changed, before);

    // "8::" means the GMT text is 8 characters long with colons at positions 3 and 6. The tick
    // check allows 15 of the 20 delayed milliseconds to cover timer coarseness.
    const auto run = runWithExtensions(R"(
t = PowerDate.GMT()
TextWindow.WriteLine(Text.GetLength(t) + Text.GetSubText(t, 3, 1) + Text.GetSubText(t, 6, 1))
first = DateTime.TickCount()
Program.Delay(20)
TextWindow.WriteLine(DateTime.TickCount() - first >= 15)
TextWindow.WriteLine(Text.GetLength(PowerDate.LocalTime()) > 0)
)");
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.output, "8::\nTrue\nTrue\n");
}

TEST(ExtensionProviderSmall, DataExtensionSortsRaisesAndAnswersFixedValues)
{
    // Both the "INTEGER" and "text" sorts are expected to give 1.5 9 10 x, with the value that is
    // not a number last. SortArray without a type, and Data.SortArray given text instead of an
    // array, each give an empty array, so the count sum prints "0". Version, Init and
    // CheckForUpdates give fixed answers, and ThrowException ends the run with its text as the
    // error.
    const auto run = runWithExtensions(R"(
values[1] = "10"
values[2] = "9"
values[3] = "x"
values[4] = "1.5"
byNumber = DataExtension.SortArray(values, "INTEGER")
byText = DataExtension.SortArray(values, "text")
For i = 1 To 4
  TextWindow.Write(byNumber[i] + " ")
EndFor
TextWindow.WriteLine("")
For i = 1 To 4
  TextWindow.Write(byText[i] + " ")
EndFor
TextWindow.WriteLine("")
TextWindow.WriteLine(Array.GetItemCount(DataExtension.SortArray(values)) + Array.GetItemCount(Data.SortArray("x", "decimal")))
TextWindow.WriteLine(DataExtension.Version + "|" + DataExtension.Init() + "|" + DataExtension.CheckForUpdates())
DataExtension.ThrowException("Boom")
TextWindow.WriteLine("not reached")
)");
    EXPECT_EQ(run.error, "Boom");
    EXPECT_EQ(run.output, "1.5 9 10 x \n1.5 9 10 x \n0\n1.0.0-native||False\n");
}

TEST(ExtensionProviderSmall, ColourMembers)
{
    // Colour names ignore case. Eight hex digits carry opacity last, and six digits mean opacity
    // 255. Input that is not understood ("#F00", "SkyBlue", "#GG0000", "") gives 128 for the
    // channel. SetOpacity clamps to 0–255 and cuts 127.9 to 7F. HSLToRGB wraps the hue (-30 acts
    // as 330), clamps saturation and lightness (2 and -1 give black), and truncates channels, so
    // 127.5 becomes 7F.
    const struct {
        const char* member;
        std::vector<Value> arguments;
        Value expected;
    } cases[] = {
        {"GetRed", {Value::string("Orange")}, Value::number(255)},
        {"getgreen", {Value::string("orange")}, Value::number(165)},
        {"GetBlue", {Value::string("#0000ff")}, Value::number(255)},
        {"GetOpacity", {Value::string("#FF000080")}, Value::number(128)},
        {"GetOpacity", {Value::string("#FF0000")}, Value::number(255)},
        {"GetRed", {Value::string("#F00")}, Value::number(128)},
        {"GetRed", {Value::string("SkyBlue")}, Value::number(128)},
        {"GetRed", {Value::string("##00FF00##")}, Value::number(0)},
        {"GetGreen", {Value::string("+0FF00")}, Value::number(255)},
        {"GetRed", {Value::string("#GG0000")}, Value::number(128)},
        {"GetRed", {Value::string("")}, Value::number(128)},
        {"SetOpacity", {Value::string("red"), Value::number(300)}, Value::string("#FF0000FF")},
        {"SetOpacity", {Value::string("red"), Value::number(-5)}, Value::string("#FF000000")},
        {"SetOpacity", {Value::string("blue"), Value::number(1e300)}, Value::string("#0000FFFF")},
        {"SetOpacity", {Value::string("#10203040"), Value::number(127.9)}, Value::string("#1020307F")},
        {"HSLToRGB", {Value::number(0), Value::number(1), Value::number(0.5)}, Value::string("#FF0000")},
        {"HSLToRGB", {Value::number(120), Value::number(1), Value::number(0.25)}, Value::string("#007F00")},
        {"HSLToRGB", {Value::number(-30), Value::number(1), Value::number(0.5)}, Value::string("#FF007F")},
        {"HSLToRGB", {Value::number(330), Value::number(1), Value::number(0.5)}, Value::string("#FF007F")},
        {"HSLToRGB", {Value::number(720), Value::number(2), Value::number(-1)}, Value::string("#000000")},
        {"GetHue", {Value::string("#0000FF")}, Value::number(240)},
        {"GetHue", {Value::string("#FF00FF")}, Value::number(300)},
        {"GetHue", {Value::string("#FF0080")}, Value::number(329.88235294117646)},
        {"GetSaturation", {Value::string("gray")}, Value::number(0)},
        {"GetLightness", {Value::string("white")}, Value::number(1)},
        {"GetLightness", {Value::string("black")}, Value::number(0)},
    };
    ColorCompatibilityProvider colours;
    for (const auto& testCase : cases) {
        const auto result = colours.invoke(testCase.member, testCase.arguments);
        ASSERT_TRUE(result.has_value()) << testCase.member;
        // Numeric answers are compared within a tolerance, and text answers must match exactly.
        if (testCase.expected.isNumber())
            EXPECT_NEAR(result->numberPayload(), testCase.expected.numberPayload(), 1e-9)
                << testCase.member << " " << testCase.arguments.front().stringValue();
        else
            EXPECT_EQ(*result, testCase.expected) << testCase.member << " " << testCase.arguments.front().stringValue();
    }
    // An unknown member returns no value instead of failing.
    EXPECT_EQ(colours.invoke("Blend", {Value::string("red")}), std::nullopt);
}

TEST(ExtensionProviderSmall, ColourArgumentErrorsEndTheRun)
{
    // Argument errors reach the run as its error and end it, under both LDColours and Colors.
    EXPECT_EQ(runWithExtensions("x = LDColours.GetRed()\n").error, "GetRed is missing argument 1.");
    EXPECT_EQ(runWithExtensions("x = Colors.SetOpacity(\"red\", \"half\")\n").error,
              "SetOpacity expects a numeric argument at position 2.");
    EXPECT_EQ(runWithExtensions("x = LDColours.HSLToRGB(1, 1)\n").error,
              "HSLToRGB expects a numeric argument at position 3.");
    const auto run =
        runWithExtensions("TextWindow.WriteLine(Colors.GetRed(\"Orange\") + LDColours.GetBlue(\"Purple\"))\n");
    // Orange's red 255 plus Purple's blue 128 is 383.
    EXPECT_EQ(run.output, "383\n");
}

} // namespace
