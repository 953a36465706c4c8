// PowerPorts over a pseudo-terminal pair and PowerKeyboard without a keyboard service.
#include "ExtensionProviderTestSupport.hpp"

#include "ExtensionProviders/BasicPlatformServices.hpp"
#include "ExtensionProviders/HardwareLibraryError.hpp"
#include "ExtensionProviders/SerialCompatibilityProvider.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Value = BasicRuntimeValue;

namespace {

// A pseudo-terminal pair in raw mode: the program opens the device, the test holds the other side.
struct TerminalPair {
    // File descriptor of the controlling side; it stays -1 if posix_openpt fails, and the
    // destructor closes it.
    int controller = -1;
    // Name of the subordinate device that the tests pass to OpenPort as the port path.
    std::string devicePath;
    // Opens the controlling side, then grants and unlocks it so the subordinate can be opened. The
    // subordinate is opened briefly only to put it in raw mode, so echo, line buffering and
    // newline translation are off. Without raw mode, bytes the test writes to the controller would
    // be echoed back to it, and "\n" could be rewritten in transit.
    TerminalPair()
    {
        controller = ::posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(controller, 0);
        EXPECT_EQ(::grantpt(controller), 0);
        EXPECT_EQ(::unlockpt(controller), 0);
        // ptsname returns a pointer to static storage, so its text is copied into a std::string at
        // once.
        devicePath = ::ptsname(controller);
        const int device = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY);
        termios settings{};
        ::tcgetattr(device, &settings);
        ::cfmakeraw(&settings);
        ::tcsetattr(device, TCSANOW, &settings);
        ::close(device);
    }
    ~TerminalPair() { ::close(controller); }
    // Reads up to 256 bytes per call until at least `count` bytes have arrived. It blocks while
    // nothing is pending and stops early when read returns zero or an error. So it can return
    // fewer bytes than asked, or more if one read brings extra.
    std::string readController(std::size_t count) const
    {
        std::string bytes;
        char buffer[256];
        while (bytes.size() < count) {
            const ssize_t got = ::read(controller, buffer, sizeof buffer);
            if (got <= 0) break;
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
        return bytes;
    }
};

// Invokes a member and unwraps its result as text; it is only used for members expected to return
// a value.
std::string call(SerialCompatibilityProvider& serial, const std::string& member, std::vector<Value> arguments = {})
{
    return serial.invoke(member, arguments).value().stringValue();
}

// Returns the HardwareLibraryError message, or a sentinel text when nothing is thrown, so a
// failing expectation shows what happened. Other exception types propagate.
std::string thrownMessage(SerialCompatibilityProvider& serial, const std::string& member, std::vector<Value> arguments)
{
    try {
        serial.invoke(member, arguments);
    } catch (const HardwareLibraryError& error) {
        return error.what();
    }
    return "(nothing thrown)";
}

} // namespace

TEST(SerialProvider, OnePortPerPathCarriesBytesBothWays)
{
    TerminalPair pair;
    SerialCompatibilityProvider serial;
    const Value path = Value::string(pair.devicePath);
    // Member names match in any letter case, and opening an already open path again still answers
    // SUCCESS.
    EXPECT_EQ(call(serial, "OpenPort", {path}), "SUCCESS");
    EXPECT_EQ(call(serial, "openport", {path}), "SUCCESS");

    EXPECT_EQ(call(serial, "WriteLine", {path, Value::string("héllo")}), "True");
    // Seven bytes: "héllo" is six in UTF-8 because é takes two, plus the newline WriteLine
    // appends.
    EXPECT_EQ(pair.readController(7), "héllo\n");
    ASSERT_EQ(::write(pair.controller, "ok\xff", 3), 3);
    // The 0xff byte is not valid UTF-8, so Read hands it back as U+FFFD, which is the bytes EF BF
    // BD.
    EXPECT_EQ(call(serial, "Read", {path}), "ok\xEF\xBF\xBD");

    EXPECT_EQ(call(serial, "ClosePort", {path}), "True");
    // After ClosePort, a second close and a write both answer False instead of throwing. Read
    // without a path gives empty text.
    EXPECT_EQ(call(serial, "Close", {path}), "False");
    EXPECT_EQ(call(serial, "Write", {path, Value::string("x")}), "False");
    EXPECT_EQ(call(serial, "Read"), "");
}

TEST(SerialProvider, RefusesPathsOutsideDevAndDevicesThatAreNotTerminals)
{
    SerialCompatibilityProvider serial;
    // Relative paths, a "/dev/.." escape, an empty path and a missing argument all get this same
    // refusal.
    const std::string refusal = "Serial.OpenPort expects a serial device path such as /dev/ttyUSB0.";
    for (const char* path : {"/tmp/x", "/dev/../etc/passwd", "dev/tty", ""})
        EXPECT_EQ(thrownMessage(serial, "OpenPort", {Value::string(path)}), refusal) << path;
    EXPECT_EQ(thrownMessage(serial, "OpenPort", {}), refusal);
    // Paths under /dev that are missing or are not terminals give FAILED rather than an exception.
    for (const char* path : {"/dev/null", "/dev/nonexistent", "/dev/zero", "/dev/"})
        EXPECT_EQ(call(serial, "OpenPort", {Value::string(path)}), "FAILED") << path;
    // A path without the text argument is refused.
    EXPECT_EQ(thrownMessage(serial, "WriteLine", {Value::string("/dev/tty0")}),
              "Serial.WriteLine expects a port path and text.");
}

TEST(SerialProvider, StopEndsAWaitingRead)
{
    TerminalPair pair;
    auto cancellation = std::make_shared<BasicExecutionCancellation>();
    SerialCompatibilityProvider serial(cancellation);
    const Value path = Value::string(pair.devicePath);
    ASSERT_EQ(call(serial, "OpenPort", {path}), "SUCCESS");
    // The read runs on another thread and blocks because the controller sends nothing. The 300 ms
    // timeout confirms it is still waiting when cancel is called.
    auto reading = std::async(std::launch::async, [&] { return call(serial, "ReadAvailable", {path}); });
    EXPECT_EQ(reading.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    const auto stopped = std::chrono::steady_clock::now();
    cancellation->cancel();
    ASSERT_EQ(reading.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // Cancellation must end the blocked read within 200 ms, and the read yields empty text.
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::milliseconds(200));
    EXPECT_EQ(reading.get(), "");
}

TEST(SerialProvider, AvailablePortsListsDeviceBackedTerminalsInCodePointOrder)
{
    ExtensionTestFolder folder;
    const fs::path dev = folder.path / "dev";
    const fs::path sys = folder.path / "sys";
    // tty1 exists only under sys, with no node under dev, so it must not be listed.
    fs::create_directories(sys / "tty1"); // no device node and no device
    fs::create_directories(dev);
    for (const char* name : {"ttyUSB0", "ttyS0", "ttyACM1", "ttyÄ"}) {
        std::ofstream(dev / name).put('\n');
        fs::create_directories(sys / name / "device");
    }
    // Of the four names, ttyS0 is dropped because it has no device folder, which leaves three
    // ports.
    fs::remove_all(sys / "ttyS0" / "device"); // a virtual console: no device behind it
    // Takes no cancellation and a pair of dev and sys roots, so the scan never touches the real
    // /dev.
    SerialCompatibilityProvider serial(nullptr, {dev, sys});
    const auto listing = serial.invoke("GetAvailablePorts", {}).value();
    ASSERT_TRUE(listing.isArray());
    const auto& ports = listing.arrayPayload();
    ASSERT_EQ(ports.size(), 3u);
    // Keys are 1-based strings. Code point order puts "ttyACM1" before "ttyUSB0" ('A' < 'U'), and
    // "ttyÄ" last because Ä lies above ASCII.
    EXPECT_EQ(ports.at("1").stringValue(), (dev / "ttyACM1").string());
    EXPECT_EQ(ports.at("2").stringValue(), (dev / "ttyUSB0").string());
    EXPECT_EQ(ports.at("3").stringValue(), (dev / "ttyÄ").string());

    // Missing roots give an empty array rather than an error. "AvailablePorts" answers like
    // "GetAvailablePorts".
    SerialCompatibilityProvider missing(nullptr, {folder.path / "none", folder.path / "none"});
    EXPECT_TRUE(missing.invoke("AvailablePorts", {}).value().arrayPayload().empty());
}

TEST(KeyboardProvider, WithoutAServiceNoKeyIsHeldAndOnlyEmptyTextIsSent)
{
    // Without a keyboard service, every modifier query gives False and SendKeys("") gives True.
    // SendKeys("a") stops the run with the permission error.
    const auto run = runWithExtensions(R"(
TextWindow.WriteLine(PowerKeyboard.ShiftDown() + " " + Keyboard.CtrlDown() + " " + PowerKeyboard.ScrollDown())
TextWindow.WriteLine(PowerKeyboard.SendKeys(""))
PowerKeyboard.SendKeys("a"))");
    EXPECT_EQ(run.output, "False False False\nTrue\n");
    EXPECT_EQ(run.error, "Keyboard.SendKeys needs Linux Accessibility permission for Orvanta.");
}

namespace {

// Reports only `held` as an active modifier, grants permission while `allowed` is true, and
// appends every typed text to `typed` for the test to read back.
class FakeKeyboard : public BasicKeyboardService {
public:
    bool isActive(Modifier modifier) override { return modifier == held; }
    bool mayPostEvents() override { return allowed; }
    bool typeText(const std::string& utf8) override
    {
        typed += utf8;
        return true;
    }
    Modifier held = Modifier::option;
    bool allowed = true;
    std::string typed;
};

} // namespace

TEST(KeyboardProvider, AnInstalledServiceAnswersEachFlagAndTypesTheText)
{
    auto keyboard = std::make_shared<FakeKeyboard>();
    BasicPlatformServices::setKeyboardService(keyboard);
    const std::string flags =
        "TextWindow.WriteLine(PowerKeyboard.AltDown() + \" \" + PowerKeyboard.CtrlDown() + \" \" + "
        "PowerKeyboard.ShiftDown() + \" \" + PowerKeyboard.CapsDown() + \" \" + PowerKeyboard.NumDown())\n";
    // Modifier::option is what AltDown reports.
    EXPECT_EQ(runWithExtensions(flags).output, "True False False False False\n");
    // With numericPad held, only NumDown answers True.
    keyboard->held = BasicKeyboardService::Modifier::numericPad;
    EXPECT_EQ(runWithExtensions(flags).output, "False False False False True\n");
    const auto typed = runWithExtensions(
        "TextWindow.WriteLine(PowerKeyboard.SendKeys(\"h\u00e9llo\") + \" \" + PowerKeyboard.SendKeys(12))");
    EXPECT_EQ(typed.output, "True True\n");
    EXPECT_EQ(keyboard->typed, "h\u00e9llo12");
    // An installed service that refuses to post events still produces the permission error.
    keyboard->allowed = false;
    EXPECT_EQ(runWithExtensions("x = PowerKeyboard.SendKeys(\"a\")").error,
              "Keyboard.SendKeys needs Linux Accessibility permission for Orvanta.");
    BasicPlatformServices::setKeyboardService(nullptr);
}
