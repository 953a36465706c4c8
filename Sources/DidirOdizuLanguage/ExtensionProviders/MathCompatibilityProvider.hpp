#pragma once
// LDMath: trigonometry in degrees and conversions between screen-coordinate polar and
// cartesian forms.
#include "Core/BasicLibraryRuntimeProvider.hpp"

class MathCompatibilityProvider : public BasicLibraryRuntimeProvider {
public:
    std::string namespaceName() const override { return "LDMath"; }
    std::optional<BasicRuntimeValue> invoke(const std::string& member,
                                            const std::vector<BasicRuntimeValue>& arguments) override;
    // The member names, lower-cased.
    static std::vector<std::string> memberNames();
};
