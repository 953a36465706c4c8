/*
 * Declares the catalogue's public records and the static-only class that checks
 * capability-operation pairs. ORVOSCapabilityAvailability is the report that availability fills
 * in. Its wireFields tuple and the TextCases specialisation let ORVOSWire encode it, writing the
 * status as its case name.
 */
#pragma once
// The catalogue of the 58 operations a library may request, and the declared-capability checks.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Capabilities/ORVOSWire.hpp"
#include "ORVOSExport.hpp"

// One catalogue entry; equality compares all three fields.
struct ORVOSCapabilityOperation {
    std::string capability;
    std::string operation;
    std::string description;
    bool operator==(const ORVOSCapabilityOperation&) const = default;
};

// Either available, or the single reason a pair cannot be attempted.
enum class ORVOSCapabilityAvailabilityStatus { available, notDeclared, unsupportedBySDK, requiresNewerMacOS };

// Gives each status the text ORVOSWire writes for it.
template <> struct ORVOSWire::TextCases<ORVOSCapabilityAvailabilityStatus> {
    static constexpr std::pair<ORVOSCapabilityAvailabilityStatus, std::string_view> cases[] = {
        {ORVOSCapabilityAvailabilityStatus::available, "available"},
        {ORVOSCapabilityAvailabilityStatus::notDeclared, "notDeclared"},
        {ORVOSCapabilityAvailabilityStatus::unsupportedBySDK, "unsupportedBySDK"},
        {ORVOSCapabilityAvailabilityStatus::requiresNewerMacOS, "requiresNewerMacOS"},
    };
};

// Whether one pair could be attempted here, and why not.
struct ORVOSCapabilityAvailability {
    std::string capability;
    std::string operation;
    // The default is notDeclared, so a default-constructed report never counts as attemptable.
    ORVOSCapabilityAvailabilityStatus status = ORVOSCapabilityAvailabilityStatus::notDeclared;
    bool isDeclared = false;
    bool isSupportedBySDK = false;
    std::string minimumMacOSVersion; // JSON keys keep their names; the value is a kernel release
    std::string currentMacOSVersion;
    bool requiresRuntimeHardwareCheck = false;
    bool mayRequireUserPermission = false;
    std::string detail;

    // Only available allows an attempt. The hardware and permission flags are advisory and do not
    // change it.
    bool canAttempt() const { return status == ORVOSCapabilityAvailabilityStatus::available; }
    bool operator==(const ORVOSCapabilityAvailability&) const = default;
    // Field order and key names define the encoded form, and each key matches its member name.
    static constexpr auto wireFields = std::tuple{
        ORVOSWire::field("capability", &ORVOSCapabilityAvailability::capability),
        ORVOSWire::field("operation", &ORVOSCapabilityAvailability::operation),
        ORVOSWire::field("status", &ORVOSCapabilityAvailability::status),
        ORVOSWire::field("isDeclared", &ORVOSCapabilityAvailability::isDeclared),
        ORVOSWire::field("isSupportedBySDK", &ORVOSCapabilityAvailability::isSupportedBySDK),
        ORVOSWire::field("minimumMacOSVersion", &ORVOSCapabilityAvailability::minimumMacOSVersion),
        ORVOSWire::field("currentMacOSVersion", &ORVOSCapabilityAvailability::currentMacOSVersion),
        ORVOSWire::field("requiresRuntimeHardwareCheck", &ORVOSCapabilityAvailability::requiresRuntimeHardwareCheck),
        ORVOSWire::field("mayRequireUserPermission", &ORVOSCapabilityAvailability::mayRequireUserPermission),
        ORVOSWire::field("detail", &ORVOSCapabilityAvailability::detail)};
};

// The constructor is deleted, so the class is used only through its static members.
struct ORVOS_API ORVOSCapabilityCatalog {
    ORVOSCapabilityCatalog() = delete;

    // The catalogue's version, which is also the SDK's.
    static const std::string version;

    // The 58 records in catalogue order.
    static const std::vector<ORVOSCapabilityOperation>& supportedOperations();

    // Checks catalogue membership only, ignoring what is declared; both names are normalised
    // first.
    static bool supports(std::string_view capability, std::string_view operation);
    static bool isAuthorized(std::string_view capability, std::string_view operation,
                             const std::set<std::string>& declaredCapabilities);
    // Throws ORVOSCapabilityError (notDeclared first, then unsupportedOperation).
    static void authorize(const std::set<std::string>& declaredCapabilities, std::string_view capability,
                          std::string_view operation);

    // Without a declared set, the active handler's (or none); without a version, the running
    // system's.
    static ORVOSCapabilityAvailability
    availability(std::string_view capability, std::string_view operation,
                 const std::optional<std::set<std::string>>& declaredCapabilities = std::nullopt,
                 const std::optional<std::string>& macOSVersion = std::nullopt);
};
