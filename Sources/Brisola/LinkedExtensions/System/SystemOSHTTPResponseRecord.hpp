/*
 * Holds what an HTTPS request returned. from() builds it from an ORVOSHTTPResponse, and wireFields
 * turns it into JSON by pairing each JSON key with the member it reads.
 */
#pragma once
// The JSON result of System.HTTPSRequest.
#include "Capabilities/ORVOSNetworkRecords.hpp"

struct SystemOSHTTPResponseRecord {
    std::string url;
    std::int64_t statusCode = 0;
    std::map<std::string, std::string> headers;
    // Always carries the body bytes, even when bodyText is left empty.
    std::string bodyBase64;
    // The body as UTF-8; empty when it is not valid UTF-8.
    std::string bodyText;

    static SystemOSHTTPResponseRecord from(const ORVOSHTTPResponse& response);

    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("url", &SystemOSHTTPResponseRecord::url),
                   ORVOSWire::field("statusCode", &SystemOSHTTPResponseRecord::statusCode),
                   ORVOSWire::field("headers", &SystemOSHTTPResponseRecord::headers),
                   ORVOSWire::field("bodyBase64", &SystemOSHTTPResponseRecord::bodyBase64),
                   ORVOSWire::field("bodyText", &SystemOSHTTPResponseRecord::bodyText)};
};
