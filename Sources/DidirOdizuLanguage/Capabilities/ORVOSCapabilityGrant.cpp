/*
 * Turns raw texts into grants and lookup keys through ORVOSCapabilityText, so stored grants and
 * queried identities go through the same trimming and lower-casing.
 */
#include "ORVOSCapabilityGrant.hpp"

#include "Capabilities/ORVOSCapabilityText.hpp"

ORVOSCapabilityGrant ORVOSCapabilityGrant::make(std::string_view namespaceName, std::string_view capability,
                                                std::string_view operation, ORVOSTimePoint grantedAt)
{
    return {ORVOSCapabilityText::trimmed(namespaceName), ORVOSCapabilityText::normalized(capability),
            ORVOSCapabilityText::normalized(operation), grantedAt};
}

std::string ORVOSCapabilityGrant::key(std::string_view namespaceName, std::string_view capability,
                                      std::string_view operation)
{
    // Example: key(" MyLib ", "Camera", "Capture ") gives "mylib|camera|capture", while make keeps
    // the namespace as "MyLib".
    return ORVOSCapabilityText::normalized(namespaceName) + "|" + ORVOSCapabilityText::normalized(capability) + "|" +
        ORVOSCapabilityText::normalized(operation);
}
