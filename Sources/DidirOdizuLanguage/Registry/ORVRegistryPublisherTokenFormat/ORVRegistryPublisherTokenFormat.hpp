#pragma once
// The rule that decides whether a text is a publisher token: 64 hexadecimal digits, case kept.
#include <optional>
#include <string>
#include <string_view>

namespace ORVRegistryPublisherTokenFormat {

// Every U+FEFF removed, blanks and line breaks trimmed from both ends; the result when it is
// 64 ASCII hexadecimal digits, else nothing.
std::optional<std::string> normalize(std::string_view text);

} // namespace ORVRegistryPublisherTokenFormat
