/*
 * Reads the internal battery's state from the kernel's power-supply entries. `sources` lists the
 * entries in sorted order, and `readSystemPower` takes the first one `isInternalBattery` accepts.
 * From that entry's attribute files it fills the charging, plugged-in, percentage and
 * remaining-time fields, read through `attribute` and `number`. A missing or unparsable attribute
 * leaves its field at its default instead of throwing.
 */
#include "CapabilityBroker/ORVSystemPower.hpp"

#include "Foundation/BasicBoundedFileReader.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace ORVOrvantaOSCapabilityBroker {
namespace {

namespace fs = std::filesystem;

// One attribute of a source, without its line break; absent when missing or unreadable.
std::optional<std::string> attribute(const fs::path& source, const char* name)
{
    // Each attribute is capped at 256 bytes. Any read error, including a missing file, becomes
    // nullopt.
    try {
        std::string value = BasicBoundedFileReader::read(source / name, 256);
        while (!value.empty() && (value.back() == '\n' || value.back() == ' ')) value.pop_back();
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::int64_t> number(const fs::path& source, const char* name)
{
    const auto text = attribute(source, name);
    if (!text || text->empty()) return std::nullopt;
    std::int64_t value = 0;
    // The whole text must be consumed: "85" parses, but "85%", "+85" and values out of the int64
    // range give nullopt.
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return value;
}

std::vector<fs::path> sources(const fs::path& supplies)
{
    std::vector<fs::path> found;
    std::error_code error;
    // A missing or unreadable folder sets `error` and leaves the list empty instead of throwing.
    for (const auto& entry : fs::directory_iterator(supplies, error)) found.push_back(entry.path());
    // Sorting makes the choice stable when there are several batteries; for example, BAT0 is taken
    // before BAT1.
    std::sort(found.begin(), found.end());
    return found;
}

bool isInternalBattery(const fs::path& source)
{
    // A source without a readable type is skipped; one that says it is absent too.
    return attribute(source, "type") == "Battery" && attribute(source, "scope") != "Device" &&
        number(source, "present").value_or(1) != 0;
}

bool onMainsPower(const std::vector<fs::path>& all)
{
    // Any Mains source reporting online 1 counts, whichever battery was chosen.
    return std::any_of(all.begin(), all.end(), [](const fs::path& source) {
        return attribute(source, "type") == "Mains" && number(source, "online") == 1;
    });
}

// Current and full capacity: energy, else charge, else the kernel's own percentage.
std::optional<double> chargePercent(const fs::path& source)
{
    // The energy pair is tried before the charge pair, and a pair is used only when both of its
    // values parse.
    const std::pair<const char*, const char*> pairs[] = {{"energy_now", "energy_full"}, {"charge_now", "charge_full"}};
    for (const auto& [now, full] : pairs) {
        const auto current = number(source, now), maximum = number(source, full);
        if (!current || !maximum) continue;
        // A full value of zero or less yields no percentage; it does not fall back to "capacity".
        if (*maximum <= 0) return std::nullopt;
        // For example, energy_now 30000000 over energy_full 40000000 gives 75. A current above
        // full is clamped to 100.
        const double percent = static_cast<double>(*current) / static_cast<double>(*maximum) * 100;
        return std::isnan(percent) ? 0 : std::clamp(percent, 0.0, 100.0);
    }
    if (const auto capacity = number(source, "capacity")) return std::clamp(static_cast<double>(*capacity), 0.0, 100.0);
    return std::nullopt;
}

// The kernel reports seconds; a negative value means still being worked out.
std::optional<std::int64_t> minutes(const fs::path& source, const char* name)
{
    const auto seconds = number(source, name);
    if (!seconds || *seconds < 0) return std::nullopt;
    // Integer division truncates: 5400 seconds gives 90 minutes, and 119 seconds gives 1.
    return *seconds / 60;
}

} // namespace

ORVOSCapabilitySystemPowerInfo readSystemPower(const fs::path& supplies)
{
    const auto all = sources(supplies);
    const auto battery = std::find_if(all.begin(), all.end(), isInternalBattery);
    // With no accepted battery, the record's defaults are returned unchanged.
    if (battery == all.end()) return {};
    ORVOSCapabilitySystemPowerInfo info;
    info.hasInternalBattery = true;
    const auto status = attribute(*battery, "status");
    // Any other status, such as "Unknown" or an unreadable file, leaves isCharging at its default.
    if (status == "Charging")
        info.isCharging = true;
    else if (status == "Discharging" || status == "Not charging" || status == "Full")
        info.isCharging = false;
    info.isPluggedIn = onMainsPower(all);
    info.chargePercent = chargePercent(*battery);
    info.minutesToEmpty = minutes(*battery, "time_to_empty_now");
    info.minutesToFullCharge = minutes(*battery, "time_to_full_now");
    return info;
}

} // namespace ORVOrvantaOSCapabilityBroker
