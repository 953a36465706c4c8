/*
 * Holds the checks and conversions that the System member tables call around facade calls: size
 * limits on argument text, Base64 decoding, URL scheme tests, and re-serialising wire text into
 * compact JSON under maximumResultBytes. Every refusal is a
 * SystemOSSDKProviderError::invalidArgument built from the caller's label, so the message names
 * the member being called.
 */
#include "LinkedExtensions/System/SystemOSSDKCoding.hpp"

#include <cmath>
#include <ctime>

#include <nlohmann/json.hpp>

#include "Capabilities/ORVOSURIGrammar.hpp"
#include "Foundation/BasicBase64.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "ORVOSNetwork.hpp"

namespace SystemOSSDKCoding {

namespace {

// Lowers only ASCII A–Z and leaves every other byte untouched, so scheme tests do not depend on
// Unicode case rules.
std::string asciiLowercased(std::string_view text)
{
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

// Seconds since 2001-01-01 as "2024-05-01T12:00:00Z".
std::string iso8601(double secondsSinceReferenceDate)
{
    // floor rounds toward the earlier second, so -0.5 becomes -1, not 0.
    const double unixSeconds = std::floor(secondsSinceReferenceDate + ORVOSTimePoint::referenceDateOffset);
    // The clamp bounds extreme or infinite inputs to a fixed span before the cast to time_t.
    const auto clamped = static_cast<std::time_t>(std::clamp(unixSeconds, -62135596800.0, 253402300799.0));
    std::tm parts{};
    ::gmtime_r(&clamped, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

template <class Listing> std::string listingText(const Listing& listing)
{
    // The listing is encoded and parsed back so that each item's modifiedAt number can be replaced
    // by ISO text at the same index in the "items" array.
    auto tree = nlohmann::json::parse(ORVOSWire::encodeText(listing));
    for (std::size_t index = 0; index < listing.items.size(); ++index)
        if (const auto& modified = listing.items[index].modifiedAt)
            tree["items"][index]["modifiedAt"] = iso8601(modified->secondsSinceReferenceDate);
    const std::string text = tree.dump();
    // The limit is checked after the dates are rewritten, so it applies to the text actually
    // returned.
    if (text.size() > maximumResultBytes)
        throw SystemOSSDKProviderError::invalidArgument(
            "The result exceeds the BASIC provider's 1 MiB text-return limit.");
    return text;
}

} // namespace

ORVOSBytes base64Payload(const std::string& text, const std::string& label)
{
    const auto refuse = [&] {
        return SystemOSSDKProviderError::invalidArgument(
            label + " must contain valid base64 data within the SDK's 1 MiB request limit.");
    };
    // Encoded length is checked before decoding. 1400000 Base64 characters decode to at most
    // 1050000 bytes, so the decoded-size check below still applies.
    if (text.size() > maximumBase64ArgumentBytes) throw refuse();
    auto decoded = BasicBase64::decode(text);
    if (!decoded || decoded->size() > maximumPayloadBytes) throw refuse();
    return std::move(*decoded);
}

std::string httpsURL(const std::string& text, const std::string& label)
{
    if (auto url = ORVOSNetworkUtilities::validatedHTTPSURL(text)) return std::move(*url);
    throw SystemOSSDKProviderError::invalidArgument(label + " requires an https:// URL without embedded credentials.");
}

std::string wssURL(const std::string& text, const std::string& label)
{
    // Texts longer than maximumURLBytes are not parsed and are refused the same way as unparsable
    // ones.
    const auto parts =
        text.size() <= ORVOSNetworkUtilities::maximumURLBytes ? ORVOSURIGrammar::parse(text) : std::nullopt;
    if (!parts || !parts->scheme || asciiLowercased(*parts->scheme) != "wss" || !parts->host || parts->host->empty() ||
        parts->userInfo)
        throw SystemOSSDKProviderError::invalidArgument(label + " requires a wss:// URL without embedded credentials.");
    return text;
}

void checkOpenableURL(const std::string& text)
{
    // Unparsable or schemeless text gives an empty scheme, which is refused.
    const auto parts = ORVOSURIGrammar::parse(text);
    const std::string scheme = parts && parts->scheme ? asciiLowercased(*parts->scheme) : std::string();
    if (scheme != "http" && scheme != "https" && scheme != "mailto")
        throw SystemOSSDKProviderError::invalidArgument("System.OpenURL accepts only http, https or mailto URLs.");
}

std::string resultText(const std::string& wireText)
{
    // nlohmann::json keeps object keys sorted, which is the order BASIC results use.
    const std::string text = nlohmann::json::parse(wireText).dump();
    if (text.size() > maximumResultBytes)
        throw SystemOSSDKProviderError::invalidArgument(
            "The result exceeds the BASIC provider's 1 MiB text-return limit.");
    return text;
}

std::string resultText(const ORVOSCapabilityDirectoryListing& listing) { return listingText(listing); }
std::string resultText(const ORVOSBookmarkDirectoryListing& listing) { return listingText(listing); }

} // namespace SystemOSSDKCoding
