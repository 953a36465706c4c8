/*
 * Exercises the JSON decoders for Registry package pages, package details, share uploads and
 * publish results, and the texts and equality of Registry errors. Small builders assemble payloads
 * so each case states only the fields under test. The pageFailure helper turns a thrown error into
 * its text, so refusals can be compared as strings. The tests show which keys have snake-case
 * fallbacks and which shapes must be refused.
 */
#include "Registry/ORVRegistryClient/ORVRegistryError.hpp"
#include "Registry/ORVRegistryClient/ORVRegistryWireRecords.hpp"

#include <gtest/gtest.h>

namespace {

// The slug and namespace are already filled in and a comma is left open, so extra must supply at
// least one key or the result is not valid JSON.
std::string summary(const std::string& extra) { return R"({"slug":"math","namespace":"MathKit",)" + extra + "}"; }

std::string page(const std::string& item) { return R"({"items":[)" + item + "]}"; }

// The invalidPayload text of a page that fails, or "" when it decodes.
std::string pageFailure(const std::string& json)
{
    // Only ORVRegistryError is caught here, so any other exception escapes and fails the test
    // outright.
    try {
        ORVRegistryPackagePage::decode(json);
        // The empty string is the success marker, so no real failure text may be empty.
        return {};
    } catch (const ORVRegistryError& error) {
        // A different error case still fails the test but its text is returned, so the caller's
        // own comparison reports as well.
        EXPECT_EQ(error.errorCase(), ORVRegistryError::Case::invalidPayload);
        return error.first();
    }
}

} // namespace

TEST(RegistryWireRecords, ReadsSummaryKeyAlternatives)
{
    // When both spellings are present the camelCase value wins. The snake-case latest_version and
    // size_bytes fill in when their camelCase keys are absent. Absent optional fields such as
    // sha256 and pagination come back empty.
    const auto both = ORVRegistryPackagePage::decode(
        page(summary(R"("displayName":"Camel","display_name":"snake","latest_version":"1.0.0","size_bytes":12)")));
    ASSERT_EQ(both.items.size(), 1u);
    EXPECT_EQ(both.items[0].displayName, "Camel");
    EXPECT_EQ(both.items[0].latestVersion, "1.0.0");
    EXPECT_EQ(both.items[0].sizeBytes, 12);
    EXPECT_FALSE(both.items[0].sha256);
    EXPECT_FALSE(both.pagination);

    // A null camelCase value counts as absent, so display_name supplies "snake".
    const auto nullCamel = ORVRegistryPackagePage::decode(
        page(summary(R"("displayName":null,"display_name":"snake","latestVersion":"2.0.0","updated_at":"x")")));
    EXPECT_EQ(nullCamel.items[0].displayName, "snake");
    EXPECT_FALSE(nullCamel.items[0].updatedAt) << "no other snake-case key is read";
}

TEST(RegistryWireRecords, RefusesWrongShapesWithInvalidPayload)
{
    EXPECT_EQ(pageFailure(page(summary(R"("displayName":"d","latestVersion":"1")"))), "");
    // The message lists every key tried, camelCase first, so a maintainer can see which spellings
    // the decoder reads for a field.
    EXPECT_EQ(pageFailure(page(summary(R"("displayName":"d")"))),
              "Missing required Registry field. Tried: latestVersion, latest_version");
    // A camelCase key of the wrong type is an error and does not fall back to a valid size_bytes,
    // unlike the null case above.
    EXPECT_NE(pageFailure(page(summary(R"("displayName":"d","latestVersion":"1","sizeBytes":"12","size_bytes":3)"))),
              "");
    // A null required field reads as missing, and slug has no alternative spelling to try.
    EXPECT_EQ(pageFailure(R"({"items":[{"slug":null,"displayName":"d","namespace":"n","latestVersion":"1"}]})"),
              "Missing required Registry field. Tried: slug");
    // Each payload must be refused: empty text, a non-object root, truncated JSON, a missing items
    // key, items that are not an array, a non-object item, a fractional limit, pagination without
    // offset, and a limit too large to hold.
    const char* broken[] = {
        "",
        "[]",
        "{",
        R"({"pagination":{"limit":1,"offset":0}})",
        R"({"items":{}})",
        R"({"items":[1]})",
        R"({"items":[],"pagination":{"limit":1.5,"offset":0}})",
        R"({"items":[],"pagination":{"limit":1}})",
        R"({"items":[],"pagination":{"limit":18446744073709551615,"offset":0}})",
    };
    for (const char* json : broken) EXPECT_NE(pageFailure(json), "") << json;
    // Extremely deep nesting must end in an invalidPayload error rather than a crash, which
    // pageFailure checks through the error case.
    EXPECT_NE(pageFailure(std::string(5000, '[') + std::string(5000, ']')), "");
}

TEST(RegistryWireRecords, ReadsDetailsSharesAndPublishResults)
{
    // Details accept snake-case keys both in the package and in each version entry.
    const auto details = ORVRegistryPackageDetailsResponse::decode(
        R"({"package":{"slug":"s","display_name":"S","namespace":"N","latestVersion":"1.0.0"},
            "versions":[{"version":"1.0.0","sha256":"ab","size_bytes":5,"publishedAt":"2026"}]})");
    EXPECT_EQ(details.versions.at(0).sizeBytes, 5);
    // A version entry with only version and sha256 is refused because it lacks the other fields
    // the first case supplies.
    EXPECT_THROW(ORVRegistryPackageDetailsResponse::decode(
                     R"({"package":{"slug":"s","displayName":"S","namespace":"N","latestVersion":"1"},
                         "versions":[{"version":"1.0.0","sha256":"ab"}]})"),
                 ORVRegistryError);

    // The fixture is left without its closing brace so that each case can append its own remaining
    // fields.
    const std::string share = R"({"code":"ABC234","title":"T","url":"https://r.example/s/ABC234","sha256":"x",
                                  "sizeBytes":3)";
    // downloadUrl is optional, deleteToken is required, and url must parse as a URL.
    EXPECT_FALSE(ORVRegistryShareUpload::decode(share + R"(,"deleteToken":"d"})").downloadUrl);
    EXPECT_THROW(ORVRegistryShareUpload::decode(share + "}"), ORVRegistryError);
    EXPECT_THROW(ORVRegistryShareUpload::decode(R"({"code":"A","title":"T","url":"not a url","sha256":"x",
                                                    "sizeBytes":3,"deleteToken":"d"})"),
                 ORVRegistryError);

    // ok false still decodes, so ok is read as data and is not treated as a failure signal.
    const auto published = ORVRegistryPublishResult::decode(
        R"({"ok":false,"package":"p","namespace":"N","version":"1.0.0","sha256":"s","sizeBytes":1,
            "downloadUrl":"https://r.example/d","publishedAt":"2026"})");
    EXPECT_FALSE(published.ok);
    // ok must be a JSON boolean, so a string is refused even when it reads as yes.
    EXPECT_THROW(ORVRegistryPublishResult::decode(
                     R"({"ok":"yes","package":"p","namespace":"N","version":"1","sha256":"s","sizeBytes":1,
                         "downloadUrl":"https://r.example/d","publishedAt":"2026"})"),
                 ORVRegistryError);
}

TEST(RegistryWireRecords, ErrorTextsFollowTheTable)
{
    // Server errors put the status and code in parentheses before the message.
    EXPECT_EQ(ORVRegistryError::server(400, "bad_query", "Nope").errorDescription(),
              "Registry error (400, bad_query): Nope");
    EXPECT_EQ(ORVRegistryError::checksumMismatch("aa", "bb").errorDescription(),
              "Download integrity check failed. Expected aa, received bb.");
    EXPECT_EQ(ORVRegistryError::network("x").errorDescription(), "Couldn't reach the ORV Library Registry. x");
    EXPECT_EQ(ORVRegistryError::simple(ORVRegistryError::Case::publisherTokenRejected).errorDescription(),
              "The Registry rejected the publisher token in keyring. Re-import the .publisher-token file from your "
              "ORV Library Registry deployment folder.");
    // Errors compare by value, and the status is part of the comparison, as the next check shows.
    EXPECT_EQ(ORVRegistryError::simple(ORVRegistryError::Case::emptyArchive),
              ORVRegistryError::simple(ORVRegistryError::Case::emptyArchive));
    EXPECT_FALSE(ORVRegistryError::server(400, "a", "b") == ORVRegistryError::server(401, "a", "b"));
}
