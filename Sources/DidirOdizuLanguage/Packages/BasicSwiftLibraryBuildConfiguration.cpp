/*
 * Maps the two build configurations to and from their lowercase texts. Any other text, including a
 * different letter case, gives no value.
 */
#include "Packages/BasicSwiftLibraryBuildConfiguration.hpp"

std::string_view rawValue(BasicSwiftLibraryBuildConfiguration configuration) noexcept
{
    // Any value other than debug maps to "release".
    return configuration == BasicSwiftLibraryBuildConfiguration::debug ? "debug" : "release";
}

std::optional<BasicSwiftLibraryBuildConfiguration> buildConfigurationFromRawValue(std::string_view text) noexcept
{
    if (text == "debug") return BasicSwiftLibraryBuildConfiguration::debug;
    if (text == "release") return BasicSwiftLibraryBuildConfiguration::release;
    return std::nullopt;
}
