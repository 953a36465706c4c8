/*
 * Provides the "ThirdValidation" namespace, which answers one member case-insensitively, ignores
 * arguments and declines every other name.
 */
#pragma once
// "ThirdValidation": one member, Ping, answering "pong".
#include "Core/BasicLibraryRuntimeProvider.hpp"
#include "Foundation/BasicUnicode.hpp"

class ThirdValidationProvider final : public BasicLibraryRuntimeProvider {
public:
    std::string namespaceName() const override { return "ThirdValidation"; }
    std::optional<BasicRuntimeValue> invoke(const std::string& member, const std::vector<BasicRuntimeValue>&) override
    {
        // "PING" and "Ping" both match; any other name yields nullopt, meaning the member is
        // unknown.
        if (BasicUnicode::lowercased(member) == "ping") return BasicRuntimeValue::string("pong");
        return std::nullopt;
    }
};
