#pragma once
// The starters a new native library can be created from.
#include <array>
#include <optional>
#include <string_view>

enum class BasicSwiftLibraryStarter { math, text, greeting, empty };

namespace BasicSwiftLibraryStarters {

inline constexpr std::array<BasicSwiftLibraryStarter, 4> allCases = {
    BasicSwiftLibraryStarter::math, BasicSwiftLibraryStarter::text, BasicSwiftLibraryStarter::greeting,
    BasicSwiftLibraryStarter::empty};

std::string_view rawValue(BasicSwiftLibraryStarter starter); // the case name, also its id
std::string_view title(BasicSwiftLibraryStarter starter);
std::string_view summary(BasicSwiftLibraryStarter starter);
int memberCount(BasicSwiftLibraryStarter starter);
// The starter whose case name is exactly `text`.
std::optional<BasicSwiftLibraryStarter> fromRawValue(std::string_view text);

} // namespace BasicSwiftLibraryStarters
