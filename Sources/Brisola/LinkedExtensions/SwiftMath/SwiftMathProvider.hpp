#pragma once
// "SwiftMath": squares, cubes, evenness and a version text.
#include "Core/BasicLibraryRuntimeProvider.hpp"

class SwiftMathProvider final : public BasicLibraryRuntimeProvider {
public:
    std::string namespaceName() const override { return "SwiftMath"; }
    std::optional<BasicRuntimeValue> invoke(const std::string& member,
                                            const std::vector<BasicRuntimeValue>& arguments) override;
    std::optional<BasicRuntimeValue> value(const std::string& property) override;

    // Whole numbers divisible by 2; non-finite and fractional values are not even. Decided with
    // fmod, so values past the 64-bit range answer too (every such double is even).
    static bool isEven(double value);
};
