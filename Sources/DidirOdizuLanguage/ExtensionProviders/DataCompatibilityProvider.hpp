#pragma once
// DataExtension: a value sorter, a program-raised error and a few fixed answers.
#include "Core/BasicLibraryRuntimeProvider.hpp"

class DataCompatibilityProvider : public BasicLibraryRuntimeProvider {
public:
    std::string namespaceName() const override { return "DataExtension"; }
    std::optional<BasicRuntimeValue> invoke(const std::string& member,
                                            const std::vector<BasicRuntimeValue>& arguments) override;
    // The member names, lower-cased.
    static std::vector<std::string> memberNames();
    std::optional<BasicRuntimeValue> value(const std::string& property) override;
};
