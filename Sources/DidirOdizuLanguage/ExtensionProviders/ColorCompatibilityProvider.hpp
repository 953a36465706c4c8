#pragma once
// LDColours: components, opacity and HSL conversions of colour texts ("Orange", "#FFA500",
// "FF000080").
#include "Core/BasicLibraryRuntimeProvider.hpp"

#include <array>
#include <string>

class ColorCompatibilityProvider : public BasicLibraryRuntimeProvider {
public:
    std::string namespaceName() const override { return "LDColours"; }
    std::optional<BasicRuntimeValue> invoke(const std::string& member,
                                            const std::vector<BasicRuntimeValue>& arguments) override;
    // The member names, lower-cased.
    static std::vector<std::string> memberNames();

    // Red, green, blue, alpha (0...255) of a colour text; (128, 128, 128, 255) when it cannot
    // be decoded.
    static std::array<int, 4> components(const std::string& colour);
};
