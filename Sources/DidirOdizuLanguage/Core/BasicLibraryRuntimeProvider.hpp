#pragma once
// A provider answers the calls, property reads and property writes of one library namespace.
// Member and property names arrive as the program wrote them; providers compare them
// case-insensitively. Errors a provider throws propagate unchanged to the program.
#include "Core/BasicRuntimeValue.hpp"

#include <optional>
#include <string>
#include <vector>

class BasicLibraryRuntimeProvider {
public:
    virtual ~BasicLibraryRuntimeProvider() = default;

    // The namespace this provider serves, as the provider spells it.
    virtual std::string namespaceName() const = 0;
    // A call's result (null for members without one), or nothing when there is no such member.
    virtual std::optional<BasicRuntimeValue> invoke(const std::string& member,
                                                    const std::vector<BasicRuntimeValue>& arguments) = 0;
    // A property's value, or nothing when there is no such property.
    virtual std::optional<BasicRuntimeValue> value(const std::string& property);
    // Writes a property; false when the write was not handled.
    virtual bool setValue(const BasicRuntimeValue& newValue, const std::string& property);
};
