#pragma once
// The two build configurations of a native library.
#include <optional>
#include <string_view>

enum class BasicSwiftLibraryBuildConfiguration { debug, release };

// "debug" or "release".
std::string_view rawValue(BasicSwiftLibraryBuildConfiguration configuration) noexcept;
// Exact (case-sensitive) raw texts only.
std::optional<BasicSwiftLibraryBuildConfiguration> buildConfigurationFromRawValue(std::string_view text) noexcept;
