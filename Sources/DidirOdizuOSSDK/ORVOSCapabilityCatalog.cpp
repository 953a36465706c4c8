/*
 * Decides whether a library may use a capability operation. A static catalogue table lists the
 * supported pairs, and the declared set comes from the caller or the active runtime. Every name is
 * normalised before comparison, so names written differently still match. authorize throws on the
 * first failed check, isAuthorized returns a bool, and availability reports each check together
 * with a user-facing reason.
 */
#include "ORVOSCapabilityCatalog.hpp"

#include "Capabilities/ORVOSCapabilityCatalogueTable.hpp"
#include "Capabilities/ORVOSCapabilityText.hpp"
#include "Foundation/BasicPlatformWording.hpp"
#include "ORVOSCapabilityError.hpp"
#include "ORVOSCapabilityRuntime.hpp"
#include "ORVOSVersion.hpp"

// Built from the catalogue version constant during static initialisation.
const std::string ORVOSCapabilityCatalog::version(ORVOSCatalogueVersion);

namespace {

// Declared names are normalised on every call rather than stored, so a caller's set may hold names
// in any form. Two names that normalise alike collapse into one.
std::set<std::string> normalizedSet(const std::set<std::string>& values)
{
    std::set<std::string> result;
    for (const auto& value : values) result.insert(ORVOSCapabilityText::normalized(value));
    return result;
}

// Lists the capabilities whose hardware may be absent or disconnected. It only sets the
// availability flag and chooses the detail text.
bool needsHardwareCheck(std::string_view capability)
{
    return capability == "audio.media" || capability == "devices.game-controller" || capability == "devices.usb" ||
        capability == "devices.bluetooth" || capability == "devices.camera";
}

} // namespace

const std::vector<ORVOSCapabilityOperation>& ORVOSCapabilityCatalog::supportedOperations()
{
    // Built once on first call, as C++ static initialisation guarantees, with each description
    // reworded for the platform. The returned reference stays valid for the rest of the program.
    static const std::vector<ORVOSCapabilityOperation> operations = [] {
        std::vector<ORVOSCapabilityOperation> list;
        for (const auto& entry : ORVOSCatalogueEntries)
            list.push_back({std::string(entry.capability), std::string(entry.operation),
                            BasicPlatformWording::adapted(entry.description)});
        return list;
    }();
    return operations;
}

bool ORVOSCapabilityCatalog::supports(std::string_view capability, std::string_view operation)
{
    return ORVOSCatalogueContains(ORVOSCapabilityText::normalized(capability),
                                  ORVOSCapabilityText::normalized(operation));
}

bool ORVOSCapabilityCatalog::isAuthorized(std::string_view capability, std::string_view operation,
                                          const std::set<std::string>& declaredCapabilities)
{
    const std::string normalizedCapability = ORVOSCapabilityText::normalized(capability);
    // Short-circuits: an undeclared capability gives false without consulting the catalogue.
    return normalizedSet(declaredCapabilities).contains(normalizedCapability) &&
        ORVOSCatalogueContains(normalizedCapability, ORVOSCapabilityText::normalized(operation));
}

void ORVOSCapabilityCatalog::authorize(const std::set<std::string>& declaredCapabilities, std::string_view capability,
                                       std::string_view operation)
{
    std::string normalizedCapability = ORVOSCapabilityText::normalized(capability);
    std::string normalizedOperation = ORVOSCapabilityText::normalized(operation);
    // Declaration is checked before catalogue support, so an undeclared capability with an unknown
    // operation reports notDeclared.
    if (!normalizedSet(declaredCapabilities).contains(normalizedCapability))
        throw ORVOSCapabilityError::notDeclared(std::move(normalizedCapability));
    if (!ORVOSCatalogueContains(normalizedCapability, normalizedOperation))
        throw ORVOSCapabilityError::unsupportedOperation(std::move(normalizedCapability),
                                                         std::move(normalizedOperation));
}

ORVOSCapabilityAvailability
ORVOSCapabilityCatalog::availability(std::string_view capability, std::string_view operation,
                                     const std::optional<std::set<std::string>>& declaredCapabilities,
                                     const std::optional<std::string>& macOSVersion)
{
    using Status = ORVOSCapabilityAvailabilityStatus;
    ORVOSCapabilityAvailability result;
    result.capability = ORVOSCapabilityText::normalized(capability);
    result.operation = ORVOSCapabilityText::normalized(operation);
    // An explicit set wins, even an empty one. Otherwise the runtime's active set is used, and
    // with neither, every capability counts as undeclared.
    const std::set<std::string> declared = normalizedSet(declaredCapabilities.value_or(
        ORVOSCapabilityRuntime::activeDeclaredCapabilities().value_or(std::set<std::string>{})));
    result.isDeclared = declared.contains(result.capability);
    result.isSupportedBySDK = ORVOSCatalogueContains(result.capability, result.operation);
    // A supplied version replaces the running system's, both in the report and in the
    // minimum-version check.
    result.currentMacOSVersion = macOSVersion.value_or(ORVOSVersion::currentMacOSVersion());
    result.minimumMacOSVersion = std::string(ORVOSVersion::minimumSystemVersion);
    const bool newEnough = ORVOSVersion::isAtLeast(result.currentMacOSVersion, ORVOSVersion::minimumSystemVersion);
    result.requiresRuntimeHardwareCheck = needsHardwareCheck(result.capability);
    result.mayRequireUserPermission = ORVOSVersion::mayRequirePermission(result.capability, result.operation);

    // The reasons are ranked: notDeclared beats unsupportedBySDK, which beats requiresNewerMacOS.
    // The last is chosen only when the pair is declared and supported but the version is below the
    // minimum. For example, a declared but unsupported pair on an old system gives
    // unsupportedBySDK.
    if (result.isDeclared && result.isSupportedBySDK && newEnough)
        result.status = Status::available;
    else if (!result.isDeclared)
        result.status = Status::notDeclared;
    else if (!result.isSupportedBySDK)
        result.status = Status::unsupportedBySDK;
    else
        result.status = Status::requiresNewerMacOS;

    switch (result.status) {
    case Status::available:
        // Hardware capabilities get a reminder to check the device at runtime instead of the
        // platform-adapted text.
        result.detail = result.requiresRuntimeHardwareCheck
            ? "The operation is declared and supported. Check device availability at runtime; hardware may be "
              "disconnected."
            : BasicPlatformWording::adapted("The operation is declared and supported by this SDK and macOS version.");
        break;
    case Status::notDeclared: result.detail = "The .swlib manifest does not declare this capability."; break;
    case Status::unsupportedBySDK:
        result.detail = "This operation is not in the SDK's explicit operation catalog.";
        break;
    case Status::requiresNewerMacOS:
        result.detail = std::string("This operation requires ") + std::string(BasicPlatformWording::operatingSystem) +
            " " + std::string(ORVOSVersion::minimumSystemVersion) + " or later.";
        break;
    }
    return result;
}
