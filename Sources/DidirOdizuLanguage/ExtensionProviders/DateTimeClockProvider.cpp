#include "ExtensionProviders/DateTimeClockProvider.hpp"

#include "ExtensionProviders/NativeExtensionSupport.hpp"
#include "Foundation/BasicSystemInformation.hpp"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <string>
#include <cstdio>
#include <memory>

namespace {

// The user's time locale from the environment (LC_ALL, LC_TIME, LANG).
icu::Locale userLocale()
{
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value)
            continue;
        std::string identifier(value);
        identifier = identifier.substr(0, identifier.find_first_of(".@"));
        if (identifier == "C" || identifier == "POSIX")
            return icu::Locale("en_US_POSIX");
        return icu::Locale(identifier.c_str());
    }
    return icu::Locale::getDefault();
}

} // namespace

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
        icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, userLocale()));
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
    if (lower == "gmt")
        return BasicRuntimeValue::string(gmtText(std::time(nullptr)));
    if (lower == "localtime")
        return BasicRuntimeValue::string(localTimeText(std::time(nullptr)));
    if (lower == "tickcount")
        return BasicRuntimeValue::number(BasicSystemInformation::uptimeSeconds() * 1000);
    return std::nullopt;
}
