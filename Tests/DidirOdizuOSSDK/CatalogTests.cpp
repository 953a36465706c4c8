/*
 * Tests the static capability catalogue: its fixed list of capability and operation pairs, how
 * supports, isAuthorized and authorize normalise names and order their checks, and how
 * availability combines declaration, catalogue support and an OS version into a status, flags and
 * a detail text. When no declared set is passed, availability uses the set bound by
 * ORVOSCapabilityRuntime::withRequestHandler. Its record round-trips through ORVOSWire JSON.
 * RecordingHandler supplies both the full capability list and a handler to bind.
 */
#include <gtest/gtest.h>

#include "ORVOSCapabilityCatalog.hpp"
#include "ORVOSCapabilityError.hpp"
#include "RecordingHandler.hpp"

using Status = ORVOSCapabilityAvailabilityStatus;

TEST(CapabilityCatalog, HoldsTheFiftyEightPairs)
{
    const auto& operations = ORVOSCapabilityCatalog::supportedOperations();
    // The second count check below, on the set of pairs, shows that none of these 58 entries
    // repeats a pair.
    ASSERT_EQ(operations.size(), 58u);
    std::set<std::string> capabilities;
    std::set<std::pair<std::string, std::string>> pairs;
    for (const auto& entry : operations) {
        capabilities.insert(entry.capability);
        pairs.insert({entry.capability, entry.operation});
        EXPECT_FALSE(entry.description.empty());
        // No description may contain the text "macOS".
        EXPECT_EQ(entry.description.find("macOS"), std::string::npos) << entry.description;
    }
    // The catalogue must cover exactly RecordingHandler's capability set, with none missing and
    // none extra.
    EXPECT_EQ(capabilities, RecordingHandler::allCapabilities());
    EXPECT_EQ(pairs.size(), 58u);
    // These index checks pin the order of the list, so reordering or inserting entries breaks
    // them.
    EXPECT_EQ(operations[37].capability, "devices.game-controller");
    EXPECT_EQ(operations[48].capability, "devices.game-controller");
    EXPECT_EQ(operations[34].capability, "audio.system");
    EXPECT_EQ(operations[31].description, "Reveal a user-selected file or folder in file manager.");
    EXPECT_EQ(ORVOSCapabilityCatalog::version, "1.0.0");
}

TEST(CapabilityCatalog, SupportsNormalisesBothTexts)
{
    // Both texts are trimmed, including a trailing newline, and lower-cased before lookup.
    EXPECT_TRUE(ORVOSCapabilityCatalog::supports("  NETWORK.HTTPS  ", "GET\n"));
    // U+00A0 and U+0085 also count as whitespace to trim.
    EXPECT_TRUE(ORVOSCapabilityCatalog::supports("\u00A0audio.system\u0085", "beep"));
    // The capability exists, but "play" is not one of its operations.
    EXPECT_FALSE(ORVOSCapabilityCatalog::supports("audio.system", "play"));
    // The explicit length of 12 keeps the trailing NUL in the string. NUL is not trimmed, so there
    // is no match.
    EXPECT_FALSE(ORVOSCapabilityCatalog::supports(std::string("system.info\0", 12), "read"));
    EXPECT_FALSE(ORVOSCapabilityCatalog::supports("system.info", ""));
}

TEST(CapabilityCatalog, AuthorizeChecksDeclarationBeforeCatalogue)
{
    struct Row {
        std::set<std::string> declared;
        std::string capability;
        std::string operation;
        // nullopt means the call is authorised, and otherwise this is the exact error authorize
        // must throw.
        std::optional<ORVOSCapabilityError> expected;
    };
    // Declared names are normalised the same way as requests, as in " Files.Bookmarks\n".
    // Declaration is checked first: the undeclared "No.Such " pair reports notDeclared, not
    // unsupportedOperation, and the error carries the normalised name "no.such". Only a declared
    // capability reaches the catalogue check, as network.https/delete shows.
    const Row rows[] = {
        {{"files.bookmarks"}, "files.bookmarks", "revoke", std::nullopt},
        {{" Files.Bookmarks\n"}, "FILES.BOOKMARKS", "Revoke", std::nullopt},
        {{"files.bookmarks"},
         "files.user-selected",
         "read-text",
         ORVOSCapabilityError::notDeclared("files.user-selected")},
        {{"network.https"},
         "network.https",
         "delete",
         ORVOSCapabilityError::unsupportedOperation("network.https", "delete")},
        {{}, "system.info", "read", ORVOSCapabilityError::notDeclared("system.info")},
        {{"network.https"}, "No.Such ", " Thing", ORVOSCapabilityError::notDeclared("no.such")},
    };
    for (const auto& row : rows) {
        // isAuthorized takes the declared set last, while authorize takes it first.
        const bool authorized = ORVOSCapabilityCatalog::isAuthorized(row.capability, row.operation, row.declared);
        EXPECT_EQ(authorized, !row.expected.has_value()) << row.capability;
        try {
            // authorize reports refusal by throwing an ORVOSCapabilityError, so success is the
            // absence of a throw.
            ORVOSCapabilityCatalog::authorize(row.declared, row.capability, row.operation);
            EXPECT_FALSE(row.expected.has_value()) << row.capability;
        } catch (const ORVOSCapabilityError& error) {
            // ASSERT ends the test at once if an error is thrown for a row that expects success.
            ASSERT_TRUE(row.expected.has_value()) << row.capability;
            EXPECT_EQ(error, *row.expected);
        }
    }
}

TEST(CapabilityAvailability, StatusesAndHints)
{
    // The returned capability and operation are the normalised forms of these inputs.
    auto availability = ORVOSCapabilityCatalog::availability(
        " Files.User-Selected ", "READ-TEXT", std::set<std::string>{"files.user-selected"}, std::string("6.18.0"));
    EXPECT_EQ(availability.capability, "files.user-selected");
    EXPECT_EQ(availability.operation, "read-text");
    EXPECT_EQ(availability.status, Status::available);
    EXPECT_TRUE(availability.canAttempt());
    // This file operation needs no hardware check but may still prompt the user.
    EXPECT_FALSE(availability.requiresRuntimeHardwareCheck);
    EXPECT_TRUE(availability.mayRequireUserPermission);
    EXPECT_EQ(availability.detail, "The operation is declared and supported by this SDK and Linux version.");
    // The minimum is this operation's own, and the current version echoes the argument.
    EXPECT_EQ(availability.minimumMacOSVersion, "6.1.0");
    EXPECT_EQ(availability.currentMacOSVersion, "6.18.0");

    availability = ORVOSCapabilityCatalog::availability("devices.camera", "capture-still",
                                                        std::set<std::string>{"devices.camera"}, std::string("6.1.0"));
    EXPECT_EQ(availability.status, Status::available);
    // For a device operation the hardware flag is set, and the detail text switches to the
    // runtime-check wording.
    EXPECT_TRUE(availability.requiresRuntimeHardwareCheck);
    EXPECT_TRUE(availability.mayRequireUserPermission);
    EXPECT_EQ(
        availability.detail,
        "The operation is declared and supported. Check device availability at runtime; hardware may be disconnected.");

    availability =
        ORVOSCapabilityCatalog::availability("no.such", "thing", std::set<std::string>{}, std::string("5.10.0"));
    // An unknown pair that is also undeclared reports notDeclared, because declaration is judged
    // first.
    EXPECT_EQ(availability.status, Status::notDeclared);
    EXPECT_EQ(availability.detail, "The .swlib manifest does not declare this capability.");

    availability = ORVOSCapabilityCatalog::availability(
        "network.https", "delete", std::set<std::string>{"Network.HTTPS\n"}, std::string("5.10.0"));
    // The declaration "Network.HTTPS\n" matches once normalised, so the failure comes from the
    // catalogue.
    EXPECT_TRUE(availability.isDeclared);
    EXPECT_EQ(availability.status, Status::unsupportedBySDK);
    EXPECT_EQ(availability.detail, "This operation is not in the SDK's explicit operation catalog.");

    availability = ORVOSCapabilityCatalog::availability("system.info", "read", std::set<std::string>{"system.info"},
                                                        std::string("6"));
    // "6" counts as below 6.1.0, and so does "6.0.19" below. The detail names the required
    // version.
    EXPECT_EQ(availability.status, Status::requiresNewerMacOS);
    EXPECT_EQ(availability.detail, "This operation requires Linux 6.1.0 or later.");
    availability = ORVOSCapabilityCatalog::availability("system.info", "read", std::set<std::string>{"system.info"},
                                                        std::string("6.0.19"));
    EXPECT_EQ(availability.status, Status::requiresNewerMacOS);
}

TEST(CapabilityAvailability, FallsBackOnTheActiveBinding)
{
    // With no declared set and no active binding, nothing counts as declared.
    EXPECT_EQ(ORVOSCapabilityCatalog::availability("system.info", "read", std::nullopt, std::string("6.1.0")).status,
              Status::notDeclared);
    RecordingHandler recorder;
    // The declared set is active only while the lambda runs, and "System.Info" is normalised to
    // match.
    ORVOSCapabilityRuntime::withRequestHandler(recorder.handler(), {"System.Info"}, [] {
        EXPECT_EQ(
            ORVOSCapabilityCatalog::availability("system.info", "read", std::nullopt, std::string("6.1.0")).status,
            Status::available);
    });
}

TEST(CapabilityAvailability, JSONFormHasEveryKeyAndRoundTrips)
{
    const auto availability = ORVOSCapabilityCatalog::availability(
        "audio.media", "record-to-file", std::set<std::string>{"audio.media"}, std::string("6.1.0"));
    const auto bytes = ORVOSWire::encode(availability);
    const auto json = nlohmann::json::parse(bytes.begin(), bytes.end());
    // Ten keys, one per field; the decode input below lists their names.
    EXPECT_EQ(json.size(), 10u);
    EXPECT_EQ(json["status"], "available");
    // Decoding what was encoded must give back an equal record.
    EXPECT_EQ(ORVOSWire::decode<ORVOSCapabilityAvailability>(bytes), availability);
    // Every key here is valid except the status text "maybe", which alone makes decoding throw.
    EXPECT_THROW(
        ORVOSWire::decode<ORVOSCapabilityAvailability>(std::string_view(
            R"({"capability":"a","operation":"b","status":"maybe","isDeclared":true,"isSupportedBySDK":true,)"
            R"("minimumMacOSVersion":"6.1.0","currentMacOSVersion":"6.1.0","requiresRuntimeHardwareCheck":false,)"
            R"("mayRequireUserPermission":false,"detail":"d"})")),
        ORVOSDecodingError);
}
