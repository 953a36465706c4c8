#pragma once
// Reads a Package.swift as text without running it: the argument texts of invocations such as
// `.package(…)`, and string arguments inside them. Comments and string literals are skipped.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace BasicSwiftManifestScanner {

// Where the literal that opens at `position` (a double quote; three for a multi-line literal)
// ends: the index behind its closing delimiter, or the text's length when it is not closed.
std::size_t skipString(std::string_view text, std::size_t position);
// The text strictly between the parentheses of every "." + name + "(" outside comments and
// literals, in text order; unclosed invocations are passed over.
std::vector<std::string> invocationArgumentLists(std::string_view name, std::string_view manifest);
// The quoted text of `key: "…"` (may be empty).
std::optional<std::string> stringArgument(std::string_view key, std::string_view arguments);
// The quoted texts inside `key: [ … ]`.
std::vector<std::string> stringArrayArgument(std::string_view key, std::string_view arguments);
// The names of `.library(name:)`, `.executable(name:)`, `.plugin(name:)`, `.macro(name:)`.
std::set<std::string> packageProductNames(const std::filesystem::path& manifestFile);
// The argument text of the first `.executableTarget(` named "Brisola".
std::optional<std::string> nativeHostTargetArguments(const std::filesystem::path& manifestFile);
// The manifest text, or nothing when it cannot be read (bounded).
std::optional<std::string> readManifest(const std::filesystem::path& manifestFile);

} // namespace BasicSwiftManifestScanner
