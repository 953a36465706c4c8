/*
 * Answers the PowerInformation members from a static name table whose entries ignore their
 * arguments and read host facts on each call. Available memory is computed here: the /proc/meminfo
 * text is scanned for the MemFree and Inactive lines, and their kB sum is converted to bytes. The
 * result is 0 when the file or either counter is missing.
 */
#include "ExtensionProviders/SystemInfoProvider.hpp"

#include "Core/BasicProviderMembers.hpp"
#include "ExtensionProviders/NativeExtensionSupport.hpp"
#include "Foundation/BasicPlatformWording.hpp"
#include "Foundation/BasicSystemInformation.hpp"

#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

namespace {

std::optional<std::uint64_t> kilobytes(std::string_view text, std::string_view key)
{
    std::size_t at = 0;
    while (at < text.size()) {
        // A final line with no newline makes find return npos, which min turns into the text's
        // end; stepping past it then ends the loop.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        // A prefix match on the key including its colon, so "Inactive(anon):" does not match
        // "Inactive:"; only the first matching line is read.
        if (line.substr(0, key.size()) == key) {
            std::uint64_t value = 0;
            bool any = false;
            // Skips leading blanks, takes the first run of digits and stops at the next non-digit,
            // so "MemFree:   123456 kB" gives 123456.
            for (char c : line.substr(key.size())) {
                if (c >= '0' && c <= '9') {
                    if (value > std::numeric_limits<std::uint64_t>::max() / 10 - 1) return std::nullopt;
                    value = value * 10 + static_cast<std::uint64_t>(c - '0');
                    any = true;
                } else if (any) {
                    break;
                }
            }
            // A matching line with no digits counts as a missing counter, not as zero.
            if (any) return value;
            return std::nullopt;
        }
        at = end + 1;
    }
    return std::nullopt;
}

} // namespace

std::uint64_t SystemInfoProvider::availablePhysicalMemory(std::string_view meminfo)
{
    const auto free = kilobytes(meminfo, "MemFree:");
    const auto inactive = kilobytes(meminfo, "Inactive:");
    // Both counters are needed; a missing one gives 0 rather than half a figure.
    if (!free || !inactive) return 0;
    // Bounding each term by max/2048 keeps their sum under max/1024, so multiplying by 1024 cannot
    // wrap; 1000 kB free and 500 kB inactive give 1,536,000 bytes.
    constexpr std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() / 2048;
    if (*free > limit || *inactive > limit) return 0;
    return (*free + *inactive) * 1024;
}

std::uint64_t SystemInfoProvider::availablePhysicalMemory()
{
    std::ifstream file("/proc/meminfo");
    // An unreadable or absent file gives 0, the same as missing counters.
    if (!file) return 0;
    std::ostringstream text;
    text << file.rdbuf();
    return availablePhysicalMemory(text.str());
}

namespace {

const BasicProviderMembers<SystemInfoProvider>& members()
{
    static const BasicProviderMembers<SystemInfoProvider> rows = {
        {"CompName", [](auto&, auto&, auto&) { return BasicRuntimeValue::string(BasicSystemInformation::hostName()); }},
        {"OSName",
         [](auto&, auto&, auto&) {
             return BasicRuntimeValue::string(std::string(BasicPlatformWording::operatingSystem) + " " +
                                              BasicSystemInformation::operatingSystemVersion());
         }},
        {"PhysicalMem",
         [](auto&, auto&, auto&) { return BasicRuntimeValue::number(BasicSystemInformation::physicalMemoryBytes()); }},
        {"AvailablePhysicalMem",
         [](auto&, auto&, auto&) {
             // Read afresh from /proc/meminfo on every call, so repeated calls can differ.
             return BasicRuntimeValue::number(static_cast<double>(SystemInfoProvider::availablePhysicalMemory()));
         }},
        // The language library sees no screen.
        {"DisplayName", [](auto&, auto&, auto&) { return BasicRuntimeValue::string("Main Display"); }},
    };
    return rows;
}

} // namespace

std::optional<BasicRuntimeValue> SystemInfoProvider::invoke(const std::string& member,
                                                            const std::vector<BasicRuntimeValue>& arguments)
{
    return basicAnswerMember(members(), *this, member, arguments);
}

std::vector<std::string> SystemInfoProvider::memberNames() { return members().names(); }
