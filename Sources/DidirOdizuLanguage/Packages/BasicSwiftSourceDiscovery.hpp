#pragma once
// Reads a native library's Swift sources as text: provider declarations, their namespace literal,
// and their public members as completion entries. Nothing here compiles anything.
#include "EditorServices/BasicLibraryEntry.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace BasicSwiftSourceDiscovery {

// The text between the "(" at `openingParen` (or the first one after it) and its matching ")",
// skipping comments and string literals; nothing when the list is not closed.
std::optional<std::u16string> balancedParameterList(std::u16string_view text, std::size_t openingParen);
// One piece per parameter, split at commas outside literals, (), [] and <>; pieces untrimmed.
std::vector<std::u16string> splitSwiftParameters(std::u16string_view list);
// The display name of each parameter: "_ text: String" gives "text", "_: Double" gives "value".
std::vector<std::string> swiftParameterNames(std::u16string_view list);
// The "///" block that ends right before `position` (UTF-16 units), its lines joined by blanks.
std::string documentationImmediatelyBefore(std::size_t position, std::u16string_view text);

// Every struct, class, actor, enum or extension declaration of `typeName`, from its line start
// through its closing brace, in source order; an unclosed one yields nothing.
std::vector<std::string> providerTypeDeclarations(std::string_view source, std::string_view typeName);
// The text of `var namespace: String { "…" }`, if written as a literal.
std::optional<std::string> literalNamespace(std::string_view text);
// The public methods and typed properties written directly in the declarations' bodies, one
// entry per member name, sorted by name (localized, ignoring case).
std::vector<BasicLibraryEntry> discoverEntries(const std::vector<std::string>& declarations,
                                               std::string_view namespaceName);

} // namespace BasicSwiftSourceDiscovery
