#pragma once
// "MathHelpers": the arithmetic of the math library starter.
#include "Core/BasicLibraryRuntimeProvider.hpp"

class MathHelpersProvider final : public BasicLibraryRuntimeProvider {
public:
    std::string namespaceName() const override { return "MathHelpers"; }
    std::optional<BasicRuntimeValue> invoke(const std::string& member,
                                            const std::vector<BasicRuntimeValue>& arguments) override;
};
