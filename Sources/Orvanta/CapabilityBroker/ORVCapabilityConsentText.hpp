#pragma once
// Helpers for the consent sentences the broker shows.
#include <cstddef>
#include <string>
#include <string_view>

namespace ORVCapabilityConsentText {
// The first `count` user-perceived characters of `text`; a shorter text whole.
std::string cut(std::string_view text, std::size_t count);
} // namespace ORVCapabilityConsentText
