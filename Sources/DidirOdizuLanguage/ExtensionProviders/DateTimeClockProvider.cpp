#include "ExtensionProviders/DateTimeClockProvider.hpp"

#include "Core/BasicProviderMembers.hpp"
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

namespace {

const BasicProviderMembers<DateTimeClockProvider>& members()
{
    static const BasicProviderMembers<DateTimeClockProvider> rows = {
        {"GMT",
         [](auto&, auto&, auto&) {
             return BasicRuntimeValue::string(DateTimeClockProvider::gmtText(std::time(nullptr)));
         }},
        {"LocalTime",
         [](auto&, auto&, auto&) {
             return BasicRuntimeValue::string(DateTimeClockProvider::localTimeText(std::time(nullptr)));
         }},
        {"TickCount",
         [](auto&, auto&, auto&) { return BasicRuntimeValue::number(BasicSystemInformation::uptimeSeconds() * 1000); }},
    };
    return rows;
}

} // namespace

std::optional<BasicRuntimeValue> DateTimeClockProvider::invoke(const std::string& member,
                                                               const std::vector<BasicRuntimeValue>& arguments)
{
    return basicAnswerMember(members(), *this, member, arguments);
}

std::vector<std::string> DateTimeClockProvider::memberNames() { return members().names(); }
