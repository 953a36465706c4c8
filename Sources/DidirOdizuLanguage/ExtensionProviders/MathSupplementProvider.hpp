#pragma once
// MathPlus: rounding, trigonometry in radians, random numbers and number tests beyond the
// classic Math object.
#include "Core/BasicLibraryRuntimeProvider.hpp"

class MathSupplementProvider : public BasicLibraryRuntimeProvider {
public:
    std::string namespaceName() const override { return "MathPlus"; }
    std::optional<BasicRuntimeValue> invoke(const std::string& member,
                                            const std::vector<BasicRuntimeValue>& arguments) override;
    // The member names, lower-cased.
    static std::vector<std::string> memberNames();
    std::optional<BasicRuntimeValue> value(const std::string& property) override;

    // A uniformly distributed number between the smaller and the larger bound, both included.
    static double randomNumber(double x, double y);
};
