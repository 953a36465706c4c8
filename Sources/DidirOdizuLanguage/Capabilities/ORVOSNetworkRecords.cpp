/*
 * Builds the two payloads whose HTTP method is normalised. Each constructor upper-cases the method
 * through BasicUnicode::uppercased and moves the other arguments in unchanged, so a method given
 * as "get" and one given as "GET" end up as equal records under the defaulted operator==.
 */
#include "Capabilities/ORVOSNetworkRecords.hpp"

#include "Foundation/BasicUnicode.hpp"

ORVOSHTTPRequestPayload::ORVOSHTTPRequestPayload(std::string url_, std::string_view method_, ORVOSHeaderMap headers_,
                                                 std::optional<ORVOSBytes> body_, double timeoutSeconds_)
    : url(std::move(url_)), method(BasicUnicode::uppercased(method_)), headers(std::move(headers_)),
      body(std::move(body_)), timeoutSeconds(timeoutSeconds_)
{
}

ORVOSNetworkTransferPayload::ORVOSNetworkTransferPayload(std::string url_, std::string_view method_,
                                                         std::string contentType_,
                                                         std::optional<std::string> suggestedName_)
    : url(std::move(url_)), method(BasicUnicode::uppercased(method_)), contentType(std::move(contentType_)),
      suggestedName(std::move(suggestedName_))
{
}
