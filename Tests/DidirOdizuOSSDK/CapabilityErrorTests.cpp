/*
 * Checks the capability error type from four angles: the fixed text of each error code and its
 * parse back, how ORVOSNormalizeHostError turns any thrown exception into an error with a case,
 * code, message and retry flag, that exceptions already of this type pass through unchanged, and
 * the wording of the built-in descriptions and recovery suggestions. Each table row also works as
 * a spec of the "[ORVOS:code] message" prefix that normalisation reads.
 */
#include <gtest/gtest.h>

#include "ORVOSCapabilityError.hpp"

using Code = ORVOSCapabilityErrorCode;
using Case = ORVOSCapabilityError::Case;

TEST(CapabilityError, CodesHaveTheirTextsInDeclarationOrder)
{
    // Entry i must match allCases()[i], so a new code has to be added here at the same position,
    // and the count below must be raised with it.
    const char* texts[] = {"no-active-host-context",
                           "capability-not-declared",
                           "unsupported-operation",
                           "permission-denied",
                           "user-cancelled",
                           "invalid-payload",
                           "payload-too-large",
                           "resource-limit",
                           "unavailable",
                           "timeout",
                           "network-rejected",
                           "incompatible-host",
                           "host-failure",
                           "unknown"};
    const auto& all = ORVOSCapabilityErrorCodes::allCases();
    // ASSERT stops the test before the loop could index past the 14-entry texts array if the size
    // changes.
    ASSERT_EQ(all.size(), 14u);
    for (std::size_t index = 0; index < all.size(); ++index) {
        EXPECT_EQ(ORVOSCapabilityErrorCodes::text(all[index]), texts[index]);
        // Checks the mapping in both directions, so text and fromText must agree for every code.
        EXPECT_EQ(ORVOSCapabilityErrorCodes::fromText(texts[index]), all[index]);
    }
    // fromText matches exactly: it does not fold case or trim spaces, so both of these yield
    // nullopt.
    EXPECT_FALSE(ORVOSCapabilityErrorCodes::fromText("Timeout").has_value());
    EXPECT_FALSE(ORVOSCapabilityErrorCodes::fromText(" timeout").has_value());
}

TEST(CapabilityError, NormalisationOfDescriptions)
{
    struct Row {
        std::string text;
        Case errorCase;
        Code code;
        std::string message;
        bool retryable;
    };
    // A well-formed prefix with a known code gives remoteFailure, and the message is the text
    // after the bracket and its space. A well-formed prefix with an unknown code text gives code
    // unknown and is not retryable. If nothing but whitespace follows the bracket, the whole text
    // is kept as the message. Only the first "]" closes the prefix, so "a ] b" survives. A missing
    // bracket or a lower-case "orvos" is not recognised and becomes a retryable hostFailure with
    // the text unchanged. In these rows only timeout, unavailable and host-failure are retryable.
    const Row rows[] = {
        {"[ORVOS:user-cancelled] Closed.", Case::remoteFailure, Code::userCancelled, "Closed.", false},
        {"[ORVOS:timeout] Slow.", Case::remoteFailure, Code::timeout, "Slow.", true},
        {"[ORVOS:unavailable] Gone", Case::remoteFailure, Code::unavailable, "Gone", true},
        {"[ORVOS:host-failure] Broke", Case::remoteFailure, Code::hostFailure, "Broke", true},
        {"[ORVOS:Timeout] Slow.", Case::remoteFailure, Code::unknown, "Slow.", false},
        {"[ORVOS: timeout] Slow.", Case::remoteFailure, Code::unknown, "Slow.", false},
        {"[ORVOS:incompatible-host] Old", Case::remoteFailure, Code::incompatibleHost, "Old", false},
        {"[ORVOS:timeout]", Case::remoteFailure, Code::timeout, "[ORVOS:timeout]", true},
        {"[ORVOS:timeout]   \n", Case::remoteFailure, Code::timeout, "[ORVOS:timeout]   \n", true},
        {"[ORVOS:invalid-payload] a ] b", Case::remoteFailure, Code::invalidPayload, "a ] b", false},
        {"[ORVOS:", Case::hostFailure, Code::hostFailure, "[ORVOS:", true},
        {"[ORVOS:timeout no bracket", Case::hostFailure, Code::hostFailure, "[ORVOS:timeout no bracket", true},
        {"The connection went away.", Case::hostFailure, Code::hostFailure, "The connection went away.", true},
        {"[orvos:timeout] x", Case::hostFailure, Code::hostFailure, "[orvos:timeout] x", true},
    };
    for (const auto& row : rows) {
        // The runtime_error is passed as an exception_ptr, the way a caught host exception would
        // be, and its what() text is what gets parsed.
        const auto error = ORVOSNormalizeHostError(std::make_exception_ptr(std::runtime_error(row.text)));
        EXPECT_EQ(error.errorCase(), row.errorCase) << row.text;
        EXPECT_EQ(error.code(), row.code) << row.text;
        EXPECT_EQ(error.message(), row.message) << row.text;
        // For normalised errors, errorDescription is the message itself rather than a composed
        // sentence.
        EXPECT_EQ(error.errorDescription(), row.message) << row.text;
        EXPECT_EQ(error.isRetryable(), row.retryable) << row.text;
    }
}

TEST(CapabilityError, CapabilityErrorsPassNormalisationUnchanged)
{
    const ORVOSCapabilityError errors[] = {ORVOSCapabilityError::notDeclared("a"),
                                           ORVOSCapabilityError::unsupportedOperation("a", "b"),
                                           ORVOSCapabilityError::denied("c"),
                                           ORVOSCapabilityError::hostFailure("[ORVOS:timeout] x"),
                                           ORVOSCapabilityError::remoteFailure(Code::unknown, "m"),
                                           ORVOSCapabilityError::noActiveHostContext()};
    // The hostFailure whose message looks like a prefix compares equal afterwards, so an exception
    // that already is an ORVOSCapabilityError is not parsed again.
    for (const auto& error : errors) EXPECT_EQ(ORVOSNormalizeHostError(std::make_exception_ptr(error)), error);
    // A null pointer and a non-std exception (an int) both fall back to a hostFailure.
    EXPECT_EQ(ORVOSNormalizeHostError(nullptr).errorCase(), Case::hostFailure);
    EXPECT_EQ(ORVOSNormalizeHostError(std::make_exception_ptr(42)).errorCase(), Case::hostFailure);
}

TEST(CapabilityError, DescriptionsCodesAndSuggestions)
{
    const auto notDeclared = ORVOSCapabilityError::notDeclared("files.bookmarks");
    EXPECT_EQ(notDeclared.errorDescription(),
              "The extension did not declare the 'files.bookmarks' capability in its manifest.");
    EXPECT_EQ(notDeclared.code(), Code::capabilityNotDeclared);
    EXPECT_FALSE(notDeclared.isRetryable());
    EXPECT_EQ(notDeclared.recoverySuggestion(),
              "Declare the capability in the .swlib manifest, then rebuild and relink the provider.");

    const auto unsupported = ORVOSCapabilityError::unsupportedOperation("network.https", "delete");
    // what() carries the same composed sentence, so code that catches std::exception sees the
    // description.
    EXPECT_STREQ(unsupported.what(), "The operation 'delete' is not supported for capability 'network.https'.");

    const auto denied = ORVOSCapabilityError::denied("devices.camera");
    EXPECT_EQ(denied.errorDescription(), "The user denied the 'devices.camera' request.");
    EXPECT_EQ(denied.code(), Code::permissionDenied);
    EXPECT_EQ(denied.recoverySuggestion(),
              "Explain why the feature is needed and let the user review OS Capability Review and Linux Privacy & "
              "Security settings.");

    const auto none = ORVOSCapabilityError::noActiveHostContext();
    EXPECT_EQ(none.errorDescription(), "No Orvanta capability context is active for this call.");
    EXPECT_EQ(none.recoverySuggestion(), "Call the SDK only while your provider is being invoked by Brisola.");

    EXPECT_EQ(ORVOSCapabilityError::remoteFailure(Code::unavailable, "x").recoverySuggestion(),
              "Check hardware availability, app state, and the relevant Linux service.");
    // Equality covers the message. In the second pair the message matches, so the two factories
    // must produce distinguishable errors.
    EXPECT_NE(ORVOSCapabilityError::hostFailure("a"), ORVOSCapabilityError::hostFailure("b"));
    EXPECT_NE(ORVOSCapabilityError::hostFailure("a"), ORVOSCapabilityError::remoteFailure(Code::hostFailure, "a"));
}
