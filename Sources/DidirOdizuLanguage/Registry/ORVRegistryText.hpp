#pragma once
// Text rules shared by the registry client, the token format and the store.
#include <string>
#include <string_view>

namespace ORVRegistryText {

// Unicode separators (category Z), U+0009 to U+000D and U+0085.
bool isWhitespaceOrNewline(char32_t codePoint);

// The text without such characters at either end.
std::string trimmedWhitespaceAndNewlines(std::string_view text);

// ASCII letters lower-cased, everything else unchanged.
std::string asciiLowercased(std::string_view text);

} // namespace ORVRegistryText
