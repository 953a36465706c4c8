#pragma once
// A strict RFC 3986 URI-reference check that reports the parts the OS SDK looks at. The raw
// authority is scanned, so an empty user information ("https://@host") still counts as present.
#include <optional>
#include <string_view>

namespace ORVOSURIGrammar {

struct Parts {
    std::optional<std::string_view> scheme;
    std::optional<std::string_view> userInfo;
    std::optional<std::string_view> host; // without the brackets of an IP literal
    std::optional<std::string_view> port;
};

// None when the text is not a URI-reference.
std::optional<Parts> parse(std::string_view text);

bool isIPv6Address(std::string_view text);

} // namespace ORVOSURIGrammar
