/*
 * Builds the product's version texts from two optional values, the marketing version and the build
 * number. They come either from a JSON object or from the values compiled into the build. Values
 * keeps what was found, and each accessor substitutes the header's fallback for an absent value.
 * displayVersion and displayName are built from those accessors, so a missing value changes the
 * text but never fails. The static functions without arguments build fresh compiled-in Values on
 * each call.
 */
#include "Foundation/BasicOrvantaVersion.hpp"

#include <charconv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "Foundation/BuildInfo.hpp"

namespace {

// A signed decimal integer: an optional "+" or "-", then digits only, fitting 64 bits.
std::optional<std::int64_t> parseWholeNumber(std::string_view text)
{
    // std::from_chars takes a minus sign but no plus sign, so a single leading plus is dropped
    // here. A second sign after it, as in "+-5", is refused rather than read as a negative number.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing text such as "12a" fails the whole parse instead of giving a prefix, and so does a
    // value beyond 64 bits.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::string> textValue(const nlohmann::json& info, std::string_view key)
{
    if (!info.is_object()) return std::nullopt;
    auto found = info.find(std::string(key));
    if (found == info.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

std::optional<std::string> configured(const char* value)
{
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

} // namespace

BasicOrvantaVersion::Values BasicOrvantaVersion::Values::fromJSON(const nlohmann::json& info)
{
    return Values{textValue(info, marketingVersionKey), textValue(info, buildNumberKey)};
}

BasicOrvantaVersion::Values BasicOrvantaVersion::Values::compiledIn()
{
    return Values{configured(orv::buildinfo::marketingVersion), configured(orv::buildinfo::buildNumber)};
}

std::string BasicOrvantaVersion::Values::marketingVersion() const
{
    return shortVersionString ? *shortVersionString : std::string(fallbackMarketingVersion);
}

std::string BasicOrvantaVersion::Values::buildNumber() const
{
    return bundleVersion ? *bundleVersion : std::string(fallbackBuildNumber);
}

std::string BasicOrvantaVersion::Values::buildLabel() const { return BasicOrvantaVersion::buildLabel(buildNumber()); }

std::string BasicOrvantaVersion::Values::displayVersion() const
{
    return "v" + marketingVersion() + buildLabel() + std::string(publicReleaseSuffix);
}

std::string BasicOrvantaVersion::Values::displayName() const { return "Orvanta " + displayVersion(); }

std::string BasicOrvantaVersion::buildLabel(std::string_view buildNumberText)
{
    // The fallback build number goes through the same parser, so "abc" gives "b122". "7" is
    // zero-padded to "b007", and "1234" keeps all four digits.
    std::int64_t number = parseWholeNumber(buildNumberText).value_or(parseWholeNumber(fallbackBuildNumber).value_or(0));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "b%03" PRId64, number);
    return buffer;
}

std::string BasicOrvantaVersion::marketingVersion() { return Values::compiledIn().marketingVersion(); }
std::string BasicOrvantaVersion::buildNumber() { return Values::compiledIn().buildNumber(); }
std::string BasicOrvantaVersion::buildLabel() { return Values::compiledIn().buildLabel(); }
std::string BasicOrvantaVersion::displayVersion() { return Values::compiledIn().displayVersion(); }
std::string BasicOrvantaVersion::displayName() { return Values::compiledIn().displayName(); }
