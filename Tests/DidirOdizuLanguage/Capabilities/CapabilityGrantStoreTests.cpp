// The remembered grants file: normalisation, keys, validity, damaged and hostile files.
#include "Capabilities/ORVOSCapabilityGrantStore.hpp"
#include "Foundation/BasicPlatformError.hpp"
#include "Foundation/BasicUUID.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Unlike the audit tests, the store here is given an explicit file path, so HOME is left alone.
class CapabilityGrantStoreTest : public ::testing::Test {
protected:
    fs::path folder;
    fs::path file;

    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("orv-grants-" + BasicUUID::randomText());
        fs::create_directories(folder);
        // The Orvanta folder is not created, so the tests can see whether the store creates it and
        // with which mode.
        file = folder / "Orvanta" / "CapabilityGrants.json";
    }
    void TearDown() override { fs::remove_all(folder); }

    static void put(const fs::path& path, const std::string& bytes)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string contents(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    static unsigned mode(const fs::path& path)
    {
        struct stat info { };
        ::stat(path.c_str(), &info);
        return info.st_mode & 07777;
    }
    static std::string entry(const std::string& ns, const std::string& capability, const std::string& operation,
                             const std::string& grantedAt)
    {
        // Keys come in alphabetical order with two-space indentation, matching what the store
        // writes, so the contents comparisons can use exact text. grantedAt is spliced in raw,
        // letting callers pass "5", "1.0" or other number text.
        return "  {\n    \"capability\": \"" + capability + "\",\n    \"grantedAt\": " + grantedAt +
            ",\n    \"namespace\": \"" + ns + "\",\n    \"operation\": \"" + operation + "\"\n  }";
    }
    static std::string array(const std::vector<std::string>& entries)
    {
        std::string text = "[\n";
        // A comma follows every entry except the last.
        for (std::size_t i = 0; i < entries.size(); ++i) text += entries[i] + (i + 1 < entries.size() ? ",\n" : "\n");
        return text + "]";
    }
};

TEST_F(CapabilityGrantStoreTest, WithoutAFileNothingIsGrantedAndOnlyRevokeAllCreatesIt)
{
    ORVOSCapabilityGrantStore store(file);
    EXPECT_TRUE(store.grants().empty());
    EXPECT_FALSE(store.isGranted("MyLib", "clipboard.text", "read"));
    // Revoking something never granted returns false and creates neither the folder nor the file.
    EXPECT_FALSE(store.revoke("MyLib", "clipboard.text", "read"));
    EXPECT_FALSE(fs::exists(folder / "Orvanta"));

    // Even with nothing removed, revokeAll writes "[]" and creates the folder (0700) and the file
    // (0600).
    EXPECT_EQ(store.revokeAll("MyLib"), 0u);
    EXPECT_EQ(contents(file), "[]");
    EXPECT_EQ(mode(folder / "Orvanta"), 0700u);
    EXPECT_EQ(mode(file), 0600u);
}

TEST_F(CapabilityGrantStoreTest, AGrantIsStoredNormalisedAndMatchesTheNamespaceInAnyCase)
{
    const fs::path nested = folder / "a" / "b" / "CapabilityGrants.json";
    ORVOSCapabilityGrantStore store(nested);
    const ORVOSTimePoint before = ORVOSTimePoint::now();
    // The namespace is only trimmed and keeps its case; capability and operation are trimmed and
    // lowercased.
    const ORVOSCapabilityGrant grant = store.grant(" My Lib\n", "  Files.User-Selected ", "\tRead-Text ");
    EXPECT_EQ(grant.namespaceName, "My Lib");
    EXPECT_EQ(grant.capability, "files.user-selected");
    EXPECT_EQ(grant.operation, "read-text");
    EXPECT_GE(grant.grantedAt.secondsSinceReferenceDate, before.secondsSinceReferenceDate);
    // The id uses the lowercased namespace with bars between the parts, so "My Lib" and "MY LIB"
    // share one key.
    EXPECT_EQ(grant.id(), "my lib|files.user-selected|read-text");

    EXPECT_TRUE(store.isGranted("MY LIB", "FILES.user-selected", " read-text"));
    EXPECT_FALSE(store.isGranted("My Lib", "files.user-selected", "write-text"));
    EXPECT_FALSE(store.isGranted("Other", "files.user-selected", "read-text"));
    EXPECT_EQ(store.grants(), std::vector<ORVOSCapabilityGrant>{grant});

    EXPECT_EQ(mode(folder / "a"), 0700u);
    EXPECT_EQ(mode(folder / "a" / "b"), 0700u);
    EXPECT_EQ(mode(nested), 0600u);
    // The stored number reads back as the same moment.
    EXPECT_EQ(nlohmann::json::parse(contents(nested))[0]["grantedAt"].get<double>(),
              grant.grantedAt.secondsSinceReferenceDate);
}

TEST_F(CapabilityGrantStoreTest, GrantingAKeyAgainReplacesItsEntryAtTheEnd)
{
    // Two stored grants; the first has the same key as the regrant below under different letter
    // case.
    put(file,
        array({entry("MyLib", "clipboard.text", "read", "1000.5"), entry("Other", "system.info", "read", "2000.0")}));
    ORVOSCapabilityGrantStore store(file);
    const ORVOSCapabilityGrant again = store.grant("mylib", "Clipboard.Text", "READ");

    const std::vector<ORVOSCapabilityGrant> listed = store.grants();
    ASSERT_EQ(listed.size(), 2u);
    // grants() sorts by namespace ignoring case, so "mylib" comes before "Other", while the file
    // itself puts the replaced entry last.
    EXPECT_EQ(listed[0], again);
    EXPECT_EQ(listed[0].namespaceName, "mylib");
    // The replacement gets a new time and the namespace spelling of the new call.
    EXPECT_GT(listed[0].grantedAt.secondsSinceReferenceDate, 1000.5);
    const nlohmann::json stored = nlohmann::json::parse(contents(file));
    ASSERT_EQ(stored.size(), 2u);
    // The untouched entry is kept as it was and moves to the front of the file.
    EXPECT_EQ(stored[0], nlohmann::json::parse(entry("Other", "system.info", "read", "2000.0")));
    EXPECT_EQ(stored[1]["namespace"], "mylib");
    EXPECT_EQ(stored[1]["capability"], "clipboard.text");
    EXPECT_EQ(stored[1]["grantedAt"].get<double>(), again.grantedAt.secondsSinceReferenceDate);
}

TEST_F(CapabilityGrantStoreTest, ValidityFollowsTheLimitsOfNamespacesAndIdentifiers)
{
    const std::string letters96(96, 'a');
    // Limits shown by the cases: a namespace of up to 128 bytes after trimming, counted in UTF-8
    // bytes (63 n's plus é is 65 bytes and valid; 127 plus é is 129 and invalid), not blank.
    // Capability and operation: up to 96 characters, lowercase, not starting with '-' or '.', no
    // '/' or '_', not empty. isValid trims but does not lowercase, so "Files" fails.
    struct Case {
        std::string ns, capability, operation;
        bool valid;
    } cases[] = {
        {"MyLib", "files.user-selected", "read-text", true},
        {"MyLib", letters96, "read", true},
        {"MyLib", letters96 + "a", "read", false},
        {"MyLib", "read", "0" + std::string(95, '-'), true},
        {std::string(128, 'n'), "a", "b", true},
        {std::string(129, 'n'), "a", "b", false},
        {std::string(63, 'n') + "\xC3\xA9", "a", "b", true}, // 65 bytes
        {std::string(127, 'n') + "\xC3\xA9", "a", "b", false}, // 129 bytes
        {"  \n\t ", "a", "b", false},
        {"", "a", "b", false},
        {"MyLib", "files/user-selected", "read", false},
        {"MyLib", "-files", "read", false},
        {"MyLib", ".files", "read", false},
        {"MyLib", "files", "", false},
        {"MyLib", "Files", "read", false},
        {"MyLib", "files", "read_text", false},
        {"MyLib", " files ", " read ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ns + " " + c.capability + " " + c.operation);
        // grantedAt is left default, since only the identity fields are being checked.
        EXPECT_EQ(ORVOSCapabilityGrantStore::isValid({c.ns, c.capability, c.operation, {}}), c.valid);
    }
}

TEST_F(CapabilityGrantStoreTest, AnInvalidIdentityIsRefusedWithoutTouchingTheFile)
{
    ORVOSCapabilityGrantStore store(file);
    // Three ways to be invalid: a blank namespace, a slash in the capability, and a 129-byte
    // namespace.
    for (const auto& [ns, capability] : std::vector<std::pair<std::string, std::string>>{
             {"   ", "clipboard.text"}, {"MyLib", "clip/board"}, {std::string(129, 'x'), "clipboard.text"}}) {
        try {
            store.grant(ns, capability, "read");
            ADD_FAILURE() << "granted " << capability;
        } catch (const ORVOSCapabilityGrantStore::StoreError& error) {
            // Every refusal is a StoreError with one fixed message, and none of them creates the
            // folder.
            EXPECT_STREQ(error.what(), "The OS capability grant identity is invalid.");
        }
    }
    EXPECT_FALSE(fs::exists(folder / "Orvanta"));

    const std::string before = array({entry("MyLib", "clipboard.text", "read", "5")});
    put(file, before);
    // revokeAll with a blank namespace throws before writing, so the existing bytes stay as they
    // were.
    EXPECT_THROW(store.revokeAll(" \n "), ORVOSCapabilityGrantStore::StoreError);
    EXPECT_EQ(contents(file), before);
}

TEST_F(CapabilityGrantStoreTest, ADamagedOrHostileFileHoldsNoGrantsAndIsReplacedAtTheNextWrite)
{
    // A valid entry sits beside the bad one: a structural fault discards the whole file, not only
    // the faulty element.
    const std::string good = entry("MyLib", "clipboard.text", "read", "5");
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"element without grantedAt",
         array({good, "  {\"capability\": \"a\", \"namespace\": \"N\", \"operation\": \"b\"}"})},
        {"capability of the wrong type",
         array({good, "  {\"capability\": 7, \"grantedAt\": 1, \"namespace\": \"N\", \"operation\": \"b\"}"})},
        {"null member",
         array({"  {\"capability\": \"a\", \"grantedAt\": null, \"namespace\": \"N\", \"operation\": \"b\"}"})},
        {"element not an object", array({good, "  \"a|b|c\""})},
        {"object instead of array", "{\"grants\": " + array({good}) + "}"},
        {"not JSON", "[{\"capability\": \"clipboard.text\","},
        {"not UTF-8", array({entry("My\xFFLib", "clipboard.text", "read", "5")})},
        {"larger than the cap", array({good}) + std::string(ORVOSCapabilityGrantStore::maximumFileBytes, ' ')},
    };
    // For each damaged file, reads report no grants and revoke reports false while the bytes stay
    // untouched. The next grant replaces the file with the new grant alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(file, c.bytes);
        ORVOSCapabilityGrantStore store(file);
        EXPECT_TRUE(store.grants().empty());
        EXPECT_FALSE(store.isGranted("MyLib", "clipboard.text", "read"));
        EXPECT_FALSE(store.revoke("MyLib", "clipboard.text", "read"));
        EXPECT_EQ(contents(file), c.bytes);

        const ORVOSCapabilityGrant grant = store.grant("Next", "system.info", "read");
        EXPECT_EQ(store.grants(), std::vector<ORVOSCapabilityGrant>{grant});
    }
}

TEST_F(CapabilityGrantStoreTest, ALinkInPlaceOfTheFileIsNotFollowed)
{
    const fs::path elsewhere = folder / "elsewhere.json";
    const std::string planted = array({entry("MyLib", "clipboard.text", "read", "5")});
    put(elsewhere, planted);
    fs::create_directories(file.parent_path());
    // The grant file is a link to a file holding a planted grant.
    fs::create_symlink(elsewhere, file);

    ORVOSCapabilityGrantStore store(file);
    // The planted grant is not honoured through the link.
    EXPECT_FALSE(store.isGranted("MyLib", "clipboard.text", "read"));
    const ORVOSCapabilityGrant grant = store.grant("Next", "system.info", "read");
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(file)));
    EXPECT_EQ(store.grants(), std::vector<ORVOSCapabilityGrant>{grant});
    // The file the link pointed at stays as it was.
    EXPECT_EQ(contents(elsewhere), planted);
}

TEST_F(CapabilityGrantStoreTest, InvalidStoredEntriesAreSkippedAndDroppedAtTheNextWrite)
{
    put(file,
        array({entry("Keep", "clipboard.text", "read", "1"), entry("MyLib", "Clipboard.text", "read", "2"),
               entry("Gone", "system.info", "read", "3"),
               "  {\"capability\": \"a.b\", \"extra\": [1], \"grantedAt\": 4, \"namespace\": \"Int\", "
               "\"operation\": \"c\"}"}));
    ORVOSCapabilityGrantStore store(file);
    // Stored entries are not normalised on reading: the "Clipboard.text" entry fails validity and
    // is skipped, so even a lowercase lookup finds nothing.
    EXPECT_FALSE(store.isGranted("MyLib", "clipboard.text", "read"));
    EXPECT_FALSE(store.isGranted("MyLib", "Clipboard.text", "read"));
    // Three remain: Keep, Gone and Int. The extra "extra" member does not make the Int entry
    // invalid.
    ASSERT_EQ(store.grants().size(), 3u);

    // The lookup is normalised, so "GONE" and "System.Info" match. The rewrite also drops the
    // skipped invalid entry.
    EXPECT_TRUE(store.revoke("GONE", "System.Info", "read"));
    // Unknown members go, a whole-number time stays a number with a fraction.
    EXPECT_EQ(contents(file), array({entry("Keep", "clipboard.text", "read", "1.0"), entry("Int", "a.b", "c", "4.0")}));
    // A second revoke finds nothing, returns false, and the file reads the same.
    EXPECT_FALSE(store.revoke("Gone", "system.info", "read"));
    EXPECT_EQ(contents(file), array({entry("Keep", "clipboard.text", "read", "1.0"), entry("Int", "a.b", "c", "4.0")}));
}

TEST_F(CapabilityGrantStoreTest, RevokeAllRemovesOneLibraryInAnyLetterCase)
{
    put(file,
        array({entry("MyLib", "clipboard.text", "read", "1"), entry("Other", "system.info", "read", "2"),
               entry("mylib", "system.info", "read", "3")}));
    ORVOSCapabilityGrantStore store(file);
    // The name is trimmed and matched ignoring case, so both "MyLib" and "mylib" go: 2 removed.
    EXPECT_EQ(store.revokeAll("  MYLIB "), 2u);
    EXPECT_EQ(contents(file), array({entry("Other", "system.info", "read", "2.0")}));
    EXPECT_EQ(store.revokeAll("MyLib"), 0u);
    EXPECT_EQ(contents(file), array({entry("Other", "system.info", "read", "2.0")}));
}

TEST_F(CapabilityGrantStoreTest, GrantsAreListedByNamespaceIgnoringCaseThenCapabilityThenOperation)
{
    // The order runs: namespaces ignoring case, so alpha ties with Alpha; then capability a before
    // x; then operation b before z.
    put(file,
        array({entry("zeta", "a", "a", "1"), entry("Beta", "b", "b", "2"), entry("alpha", "x", "y", "3"),
               entry("Alpha", "a", "z", "4"), entry("alpha", "a", "b", "5")}));
    std::vector<std::string> order;
    for (const ORVOSCapabilityGrant& grant : ORVOSCapabilityGrantStore(file).grants())
        order.push_back(grant.namespaceName + "|" + grant.capability + "|" + grant.operation);
    EXPECT_EQ(order, (std::vector<std::string>{"alpha|a|b", "Alpha|a|z", "alpha|x|y", "Beta|b|b", "zeta|a|a"}));
}

TEST_F(CapabilityGrantStoreTest, TwoStoresOnOneFileSeeEachOthersChanges)
{
    // Both stores are built on the same file before any change, so each sees the other's writes
    // through the file rather than a copy taken when it was built.
    ORVOSCapabilityGrantStore router(file);
    ORVOSCapabilityGrantStore window(file);
    router.grant("MyLib", "clipboard.text", "read");
    ASSERT_EQ(window.grants().size(), 1u);
    EXPECT_TRUE(window.revoke("mylib", "clipboard.text", "read"));
    EXPECT_FALSE(router.isGranted("MyLib", "clipboard.text", "read"));
}

TEST_F(CapabilityGrantStoreTest, AWriteFailureReachesTheCaller)
{
    // A plain file where the folder should be makes writes fail. The error reaches the caller as
    // BasicPlatformError, where the audit store only logs it.
    put(folder / "blocker", "not a folder");
    ORVOSCapabilityGrantStore store(folder / "blocker" / "CapabilityGrants.json");
    EXPECT_THROW(store.grant("MyLib", "clipboard.text", "read"), BasicPlatformError);
    EXPECT_THROW(store.revokeAll("MyLib"), BasicPlatformError);
    // The blocking file's bytes survive both failed writes.
    EXPECT_EQ(contents(folder / "blocker"), "not a folder");
}

} // namespace
