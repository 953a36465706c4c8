#pragma once
// The identifier rule of library names: namespaces, members and the words the editor colours
// match ^[A-Za-z_][A-Za-z0-9_]*$. (The lexer reads program words more widely: any Unicode
// letter or digit.)
#include <string_view>

namespace BasicIdentifierRule {

// The rule as a regular-expression fragment, without anchors.
inline constexpr std::string_view pattern = "[A-Za-z_][A-Za-z0-9_]*";

// Whether `text` matches the rule; with `allowDots`, dots may follow the first character too
// (^[A-Za-z_][A-Za-z0-9_.]*$).
bool isIdentifier(std::string_view text, bool allowDots = false);

} // namespace BasicIdentifierRule
