// The battery state read from power-supply folders laid out as the kernel does.
#include "CapabilityBroker/ORVDesktopCapabilities.hpp"
#include "CapabilityBroker/ORVSystemPower.hpp"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

using ORVOrvantaOSCapabilityBroker::readSystemPower;
using Attributes = std::map<std::string, std::string>;

// Lays out a temporary folder like the kernel's power-supply folder: one subfolder per supply and
// one file per attribute. `read()` runs the reader on it and returns the encoded reply.
class PowerSupplies {
public:
    // `EXPECT` rather than `ASSERT`, since a constructor cannot return early from a test.
    PowerSupplies() { EXPECT_TRUE(folder_.isValid()); }
    std::filesystem::path path() const { return folder_.path().toStdString(); }
    void add(const std::string& name, const Attributes& attributes) const
    {
        std::filesystem::create_directories(path() / name);
        // Each value is followed by a newline, as kernel attribute files are, so the reader must
        // accept the trailing newline.
        for (const auto& [key, value] : attributes) std::ofstream(path() / name / key) << value << "\n";
    }
    // Encoding the whole result to JSON lets each test compare every member at once. Absent
    // optional members do not appear in the text.
    std::string read() const { return ORVOSWire::encodeText(readSystemPower(path())); }

private:
    QTemporaryDir folder_;
};

} // namespace

// 30000000 of 40000000 gives 75 percent. `time_to_empty_now` 5400 s becomes 90 minutes. The mains
// supply is offline, so the machine is not plugged in.
TEST(SystemPower, ADischargingLaptopBattery)
{
    PowerSupplies supplies;
    supplies.add("AC", {{"type", "Mains"}, {"online", "0"}});
    supplies.add("BAT0",
                 {{"type", "Battery"},
                  {"present", "1"},
                  {"status", "Discharging"},
                  {"energy_now", "30000000"},
                  {"energy_full", "40000000"},
                  {"time_to_empty_now", "5400"}});
    EXPECT_EQ(
        supplies.read(),
        R"({"hasInternalBattery":true,"isCharging":false,"isPluggedIn":false,"chargePercent":75,"minutesToEmpty":90})");
}

// 120 of 100 would be 120 percent and is capped at 100. A `time_to_empty_now` of -1 is left out,
// and `time_to_full_now` of 600 s becomes 10 minutes.
TEST(SystemPower, ChargingOnMainsWithTimesStillBeingWorkedOut)
{
    PowerSupplies supplies;
    supplies.add("ADP1", {{"type", "Mains"}, {"online", "1"}});
    supplies.add("BAT1",
                 {{"type", "Battery"},
                  {"status", "Charging"},
                  {"charge_now", "120"},
                  {"charge_full", "100"},
                  {"time_to_empty_now", "-1"},
                  {"time_to_full_now", "600"}});
    EXPECT_EQ(
        supplies.read(),
        R"({"hasInternalBattery":true,"isCharging":true,"isPluggedIn":true,"chargePercent":100,"minutesToFullCharge":10})");
}

// The cases are: no supplies, mains only, a device-scoped battery, a battery marked not present,
// and a folder with no type. Each yields only `hasInternalBattery` false.
TEST(SystemPower, NoInternalBatteryAnswersOnlyThat)
{
    const std::vector<std::pair<std::string, Attributes>> cases[] = {
        {},
        {{"AC", {{"type", "Mains"}, {"online", "1"}}}},
        // A wireless mouse's battery belongs to the mouse.
        {{"hidpp_battery_0", {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "50"}}}},
        {{"BAT0", {{"type", "Battery"}, {"present", "0"}}}},
        {{"odd", {{"status", "Charging"}}}},
    };
    for (const auto& sources : cases) {
        PowerSupplies supplies;
        for (const auto& [name, attributes] : sources) supplies.add(name, attributes);
        // The number of supplies is printed to tell the failing case apart.
        EXPECT_EQ(supplies.read(), R"({"hasInternalBattery":false})") << sources.size();
    }
    // A folder that does not exist gives the same answer rather than an error.
    EXPECT_EQ(ORVOSWire::encodeText(readSystemPower("/nonexistent/power_supply")), R"({"hasInternalBattery":false})");
}

TEST(SystemPower, CapacityEdgesAndUnreadableValues)
{
    // The second case shows that an "Unknown" status leaves `isCharging` out, while "Full" in the
    // third gives false. Without a mains supply, `isPluggedIn` is false in every case.
    const struct {
        Attributes battery;
        std::string expected;
    } cases[] = {
        // A full capacity of 0 gives no percentage.
        {{{"type", "Battery"}, {"energy_now", "10"}, {"energy_full", "0"}},
         R"({"hasInternalBattery":true,"isPluggedIn":false})"},
        // Only the kernel's own percentage.
        {{{"type", "Battery"}, {"capacity", "42"}, {"status", "Unknown"}},
         R"({"hasInternalBattery":true,"isPluggedIn":false,"chargePercent":42})"},
        // Values of the wrong kind count as absent; an unreadable "present" counts as present.
        {{{"type", "Battery"},
          {"present", "yes"},
          {"energy_now", "many"},
          {"energy_full", "10"},
          {"time_to_empty_now", "soon"},
          {"status", "Full"}},
         R"({"hasInternalBattery":true,"isCharging":false,"isPluggedIn":false})"},
    };
    for (const auto& entry : cases) {
        PowerSupplies supplies;
        supplies.add("BAT0", entry.battery);
        EXPECT_EQ(supplies.read(), entry.expected);
    }
}

TEST(SystemPower, TheBrokerAnswersFromThisComputersSupplies)
{
    // The broker's answer to a one-byte request must equal what `readSystemPower()` reads from its
    // default folder.
    const auto reply = ORVOrvantaOSCapabilityBroker::performDesktop("system.power", "read", {'x'}, "Power");
    EXPECT_EQ(std::string(reply.begin(), reply.end()), ORVOSWire::encodeText(readSystemPower()));
}
