#pragma once
// Reads the arguments of one System call position by position (from 0; messages count from 1).
// Text is never taken from a number and never trimmed.
#include <optional>
#include <string>
#include <vector>

#include "Core/BasicRuntimeValue.hpp"

class SystemOSSDKArguments {
public:
    // `member` is the name exactly as the caller spelled it, for the messages.
    SystemOSSDKArguments(const std::vector<BasicRuntimeValue>& arguments, const std::string& member)
        : arguments_(arguments), member_(member)
    {
    }

    std::string text(std::size_t position) const;
    std::optional<std::string> optionalText(std::size_t position) const;
    double number(std::size_t position) const;
    // Non-finite and non-numeric readings count as missing.
    std::optional<double> optionalNumber(std::size_t position) const;
    // Numbers (not 0), flags, and the texts "true", "1", "yes", "on" in any case; other texts are
    // false; a missing position, an array or null is missing.
    std::optional<bool> optionalBool(std::size_t position) const;

private:
    const BasicRuntimeValue* at(std::size_t position) const;

    const std::vector<BasicRuntimeValue>& arguments_;
    const std::string& member_;
};
