#pragma once
// How capability and operation texts are compared: trimmed of white space and line breaks at
// both ends (the Unicode White_Space property, so U+0085 and U+00A0 go, NUL stays), then
// lower-cased with full Unicode case mapping.
#include <string>
#include <string_view>

namespace ORVOSCapabilityText {

std::string trimmed(std::string_view text);
std::string normalized(std::string_view text);

} // namespace ORVOSCapabilityText
