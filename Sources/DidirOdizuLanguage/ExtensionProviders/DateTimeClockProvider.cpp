/*
 * Answers the PowerDate members, each reading the clock at the moment of the call. gmtText builds
 * "HH:MM:SS" in UTC by hand. localTimeText formats through ICU in the user's locale when the ICU
 * functions and a formatter are available. Otherwise it falls back to the same hand-built form in
 * local time.
 */
#include "ExtensionProviders/DateTimeClockProvider.hpp"

#include "Core/BasicProviderMembers.hpp"
#include "ExtensionProviders/NativeExtensionSupport.hpp"
#include "Foundation/BasicICUi18n.hpp"
#include "Foundation/BasicSystemInformation.hpp"
#include "Foundation/BasicUserLocale.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

std::string DateTimeClockProvider::gmtText(std::time_t moment)
{
    std::tm parts{};
    // gmtime_r fills the UTC fields. The 16-byte buffer holds the eight characters and the
    // terminator for any valid hour, minute and second.
    gmtime_r(&moment, &parts);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", parts.tm_hour, parts.tm_min, parts.tm_sec);
    return buffer;
}

std::string DateTimeClockProvider::localTimeText(std::time_t moment)
{
    // functions() can be null, in which case the formatter is null and the fallback below runs.
    // UDAT_MEDIUM with UDAT_NONE asks for the time only.
    const BasicICUi18nFunctions* i18n = BasicICUi18n::functions();
    UErrorCode status = U_ZERO_ERROR;
    const BasicICUi18n::DateFormat format(
        i18n == nullptr
            ? nullptr
            : i18n->udatOpen(UDAT_MEDIUM, UDAT_NONE, basicUserLocale().getName(), nullptr, -1, nullptr, 0, &status));
    if (!format || U_FAILURE(status)) {
        std::tm parts{};
        localtime_r(&moment, &parts);
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", parts.tm_hour, parts.tm_min, parts.tm_sec);
        return buffer;
    }
    return BasicICUi18n::utf8Result([&](char16_t* buffer, int32_t capacity, UErrorCode* error) {
        // ICU dates are in milliseconds, hence the factor of 1000. utf8Result turns the UTF-16
        // output into UTF-8.
        return i18n->udatFormat(format.get(), static_cast<UDate>(moment) * 1000.0, buffer, capacity, nullptr, error);
    });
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
