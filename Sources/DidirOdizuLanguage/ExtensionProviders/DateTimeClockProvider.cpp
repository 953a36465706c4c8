#include "ExtensionProviders/DateTimeClockProvider.hpp"

#include "ExtensionProviders/NativeExtensionSupport.hpp"
#include "Foundation/BasicSystemInformation.hpp"
#include "Foundation/BasicUserLocale.hpp"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

std::string DateTimeClockProvider::gmtText(std::time_t moment)
{
    std::tm parts{};
    gmtime_r(&moment, &parts);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", parts.tm_hour, parts.tm_min, parts.tm_sec);
    return buffer;
}

std::string DateTimeClockProvider::localTimeText(std::time_t moment)
{
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, basicUserLocale()));
    if (!format) {
        std::tm parts{};
        localtime_r(&moment, &parts);
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", parts.tm_hour, parts.tm_min, parts.tm_sec);
        return buffer;
    }
    icu::UnicodeString text;
    format->format(static_cast<UDate>(moment) * 1000.0, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::optional<BasicRuntimeValue> DateTimeClockProvider::invoke(const std::string& member,
                                                               const std::vector<BasicRuntimeValue>&)
{
    const std::string lower = lowercasedMember(member);
    if (lower == "gmt") return BasicRuntimeValue::string(gmtText(std::time(nullptr)));
    if (lower == "localtime") return BasicRuntimeValue::string(localTimeText(std::time(nullptr)));
    if (lower == "tickcount") return BasicRuntimeValue::number(BasicSystemInformation::uptimeSeconds() * 1000);
    return std::nullopt;
}
