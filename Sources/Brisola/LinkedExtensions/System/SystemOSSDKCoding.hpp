#pragma once
// What the System provider checks and converts around a facade call: JSON arguments, Base64
// payloads, URLs, and the JSON text of results handed to BASIC (sorted keys, compact, dates as
// ISO 8601 in UTC, bytes as Base64).
#include <string>

#include "Capabilities/ORVOSFileRecords.hpp"
#include "Capabilities/ORVOSWire.hpp"
#include "LinkedExtensions/System/SystemOSSDKProviderError.hpp"

namespace SystemOSSDKCoding {

inline constexpr std::size_t maximumJSONArgumentBytes = 49152;
inline constexpr std::size_t maximumBase64ArgumentBytes = 1400000;
inline constexpr std::size_t maximumPayloadBytes = 1048576;
inline constexpr std::size_t maximumResultBytes = 1048576;

template <class T> T decodeJSON(const std::string& text, const std::string& label)
{
    if (text.size() > maximumJSONArgumentBytes)
        throw SystemOSSDKProviderError::invalidArgument(label + " must be JSON text no larger than 48 KiB.");
    try {
        return ORVOSWire::decode<T>(std::string_view(text));
    } catch (const ORVOSDecodingError& error) {
        throw SystemOSSDKProviderError::invalidArgument(label + " is invalid: " + error.what());
    }
}

ORVOSBytes base64Payload(const std::string& text, const std::string& label);

// The URL's text when it passes; else the refusal naming `label`.
std::string httpsURL(const std::string& text, const std::string& label);
std::string wssURL(const std::string& text, const std::string& label);
// Refuses every scheme but http, https and mailto.
void checkOpenableURL(const std::string& text);

// The sorted, compact form of a record's wire text; fails past the 1 MiB text-return limit.
std::string resultText(const std::string& wireText);
std::string resultText(const ORVOSCapabilityDirectoryListing& listing);
std::string resultText(const ORVOSBookmarkDirectoryListing& listing);

template <class T> std::string json(const T& value)
{
    if constexpr (std::is_same_v<T, ORVOSCapabilityDirectoryListing> ||
                  std::is_same_v<T, ORVOSBookmarkDirectoryListing>)
        return resultText(value);
    else
        return resultText(ORVOSWire::encodeText(value));
}

} // namespace SystemOSSDKCoding
