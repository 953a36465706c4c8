// Installing registry archives that nobody vouched for: caps, links, names, layout, identity and
// the free folder name.
#include <gtest/gtest.h>

#include "PackageArchiveFixture.hpp"
#include "Shelf/ORVRegistryShelfError.hpp"
#include "Shelf/ORVRegistryShelfInstaller.hpp"

#include <QTemporaryDir>

#include <optional>

namespace fs = std::filesystem;
using namespace PackageArchiveFixture;
using ORVRegistryShelfInstaller::installSourceArchive;

namespace {

class InstallerTests : public ::testing::Test {
protected:
    void SetUp() override { root_ = fs::path(temporary_.path().toStdString()) / "DownloadedPackages"; }

    // The message of the installation's failure, or "" when it succeeded.
    std::string failure(const std::string& archive, const std::string& version = "1.0.0",
                        const std::optional<std::string>& expectedNamespace = "Kit", const std::string& slug = "kit")
    {
        try {
            installSourceArchive(root_, archive, slug, version, expectedNamespace);
        } catch (const std::exception& error) {
            return error.what();
        }
        return {};
    }

    QTemporaryDir temporary_;
    fs::path root_;
};

class InstallerWithToolchainTests : public InstallerTests {
protected:
    void SetUp() override
    {
        if (!hasSwiftToolchain()) GTEST_SKIP() << "No Swift toolchain on PATH: the package parser needs swiftc.";
        InstallerTests::SetUp();
    }
};

const std::string unsafePrefix = "The package contains an unsafe ZIP path: ";
const std::string linkMessage =
    "The package contains a symbolic link. ORV won't extract symbolic links from registry packages.";
const std::string missingMessage = "The ZIP did not contain a folder ending in .swlib with a manifest.json.";
const std::string mismatchMessage =
    "The downloaded package's namespace or version does not match the Registry listing.";

} // namespace

TEST_F(InstallerTests, RefusesHostileArchivesBeforeAnythingIsUnpacked)
{
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"a link entry", package("Kit.swlib", "1.0.0") + std::vector{zipFixtureLink("Kit.swlib/escape", "/etc/passwd")},
         linkMessage},
        {"an absolute name", {{"/etc/kit.txt", "x"}}, unsafePrefix + "/etc/kit.txt"},
        {"a drive letter", {{"C:\\Windows\\kit.txt", "x"}}, unsafePrefix + "C:\\Windows\\kit.txt"},
        {"a two-dot part", {{"Kit.swlib/../../kit.txt", "x"}}, unsafePrefix + "Kit.swlib/../../kit.txt"},
        {"a leading dot part", {{"./Kit.swlib/kit.txt", "x"}}, unsafePrefix + "./Kit.swlib/kit.txt"},
        {"two dots between backslashes",
         {{"Kit.swlib\\..\\..\\kit.txt", "x"}},
         unsafePrefix + "Kit.swlib\\..\\..\\kit.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failure(archiveBytes(c.entries)), c.message) << c.what;
        // The work folder is gone again and nothing was installed; nothing left the root either.
        EXPECT_EQ(names(root_), std::vector<std::string>{}) << c.what;
        EXPECT_FALSE(fs::exists(root_.parent_path() / "kit.txt")) << c.what;
    }
}

TEST_F(InstallerTests, CapsTheArchiveBeforeTouchingTheDisk)
{
    // One byte over the cap: refused before the root exists.
    EXPECT_EQ(failure(std::string(52'428'801, 'x')),
              "This library archive exceeds the Registry's 50 MB upload/download limit.");
    EXPECT_FALSE(fs::exists(root_));
    // Exactly the cap passes the size test and is read as an archive, which it is not.
    const std::string atCap = failure(std::string(52'428'800, 'x'));
    EXPECT_EQ(atCap.rfind("The archive could not be processed. ", 0), 0u) << atCap;
    EXPECT_EQ(names(root_), std::vector<std::string>{});
}

TEST_F(InstallerTests, CountsEntryNamesFoldersIncluded)
{
    std::vector<Entry> entries;
    for (int i = 0; i < 4'999; ++i) entries.push_back(zipFixtureFolder("pad" + std::to_string(i) + "/"));
    // 5,000 names pass the count and reach the name check (which stops before unpacking).
    entries.push_back({"../escape.txt", "x"});
    EXPECT_EQ(failure(archiveBytes(entries)), unsafePrefix + "../escape.txt");
    entries.push_back({"one-more.txt", "x"});
    EXPECT_EQ(failure(archiveBytes(entries)), "The downloaded ZIP is empty or contains too many entries.");
    // An archive without entries.
    EXPECT_EQ(failure(std::string("PK\x05\x06", 4) + std::string(18, '\0')),
              "The downloaded ZIP is empty or contains too many entries.");
    EXPECT_EQ(names(root_), std::vector<std::string>{});
}

TEST_F(InstallerTests, DeclaredSizesIncludeTheArchiveItselfUpToTheCap)
{
    using ORVRegistryShelfArchive::Entry;
    const std::uint64_t cap = 262'144'000;
    // The archive's own 1,000 bytes and the entries add up to exactly the cap.
    EXPECT_NO_THROW(ORVRegistryShelfInstaller::checkListing({{"Kit.swlib/", 0, true, false},
                                                             {"Kit.swlib/a", cap - 1'500, false, false},
                                                             {"Kit.swlib/b", 500, false, false}},
                                                            1'000));
    const auto overBy = [&](std::vector<Entry> entries, std::uint64_t archive) -> std::string {
        try {
            ORVRegistryShelfInstaller::checkListing(entries, archive);
        } catch (const std::exception& error) {
            return error.what();
        }
        return {};
    };
    const std::string expanded = "The extracted package exceeds ORV's 250 MB safety limit.";
    EXPECT_EQ(overBy({{"Kit.swlib/a", cap - 1'000, false, false}, {"Kit.swlib/b", 1, false, false}}, 1'000), expanded);
    // Sizes that would wrap around a 64-bit total are still too large.
    EXPECT_EQ(overBy({{"a", 1, false, false}, {"b", UINT64_MAX, false, false}}, 10), expanded);
    // Sizes and links are read in listing order, before the names.
    EXPECT_EQ(overBy({{"/absolute", cap, false, false}, {"link", 0, false, true}}, 1), expanded);
    EXPECT_EQ(overBy({{"/absolute", 1, false, false}, {"link", 0, false, true}}, 1), linkMessage);
}

TEST_F(InstallerWithToolchainTests, InstallsUnderAFreeNameAndLeavesNoWorkFolders)
{
    const std::string archive = archiveBytes(package("Kit.swlib", "1.2.0"));
    const fs::path first = installSourceArchive(root_, archive, "kit", "1.2.0", "Kit");
    const fs::path second = installSourceArchive(root_, archive, "kit", "1.2.0", "Kit");
    const fs::path third = installSourceArchive(root_, archive, "kit", "1.2.0", std::nullopt);
    EXPECT_EQ(first, root_ / "kit-1.2.0.swlib");
    EXPECT_EQ(second, root_ / "kit-1.2.0-2.swlib");
    EXPECT_EQ(third, root_ / "kit-1.2.0-3.swlib");
    EXPECT_TRUE(fs::is_regular_file(first / "manifest.json"));
    EXPECT_TRUE(fs::is_regular_file(third / "Sources/Kit/KitProvider.swift"));
    EXPECT_EQ(names(root_), (std::vector<std::string>{"kit-1.2.0-2.swlib", "kit-1.2.0-3.swlib", "kit-1.2.0.swlib"}));

    // Every numbered name up to 999 taken.
    for (int n = 4; n <= 999; ++n) fs::create_directory(root_ / ("kit-1.2.0-" + std::to_string(n) + ".swlib"));
    EXPECT_EQ(failure(archive, "1.2.0"),
              "There are too many local copies of this package version. Move or remove "
              "an older copy before downloading again.");
    EXPECT_EQ(names(root_).size(), 999u);
}

TEST_F(InstallerWithToolchainTests, FindsThePackageFolderByItsManifest)
{
    // The extension in any case, nested below other folders; names with doubled slashes and parts
    // that merely begin with two dots are fine.
    const fs::path installed = installSourceArchive(
        root_,
        archiveBytes(package("Top//Nested/Kit.SWLIB", "1.0.0") + std::vector<Entry>{{"Top/..notes/read.txt", "x"}}),
        "kit", "1.0.0", "Kit");
    EXPECT_TRUE(fs::is_regular_file(installed / "Package.swift"));

    EXPECT_EQ(failure(archiveBytes(package("Kit.swlib", "1.0.0", "Kit", "[]", "Manifest.json"))), missingMessage);
    EXPECT_EQ(failure(archiveBytes(package("Kit.swlib/Inner", "1.0.0"))), missingMessage);
    EXPECT_EQ(failure(archiveBytes(package("Kit.zip", "1.0.0"))), missingMessage);
    EXPECT_EQ(names(root_), std::vector<std::string>{"kit-1.0.0.swlib"});
}

TEST_F(InstallerWithToolchainTests, ChecksTheIdentityTheCallerExpected)
{
    // The version must match exactly, the namespace ignoring case; the restore expects none.
    EXPECT_EQ(failure(archiveBytes(package("Kit.swlib", "1.2.0")), "1.2"), mismatchMessage);
    EXPECT_EQ(failure(archiveBytes(package("Kit.swlib", "1.0.0", "Other"))), mismatchMessage);
    EXPECT_EQ(failure(archiveBytes(package("Kit.swlib", "1.0.0", "KIT"))), "");
    EXPECT_EQ(failure(archiveBytes(package("Kit.swlib", "1.0.0", "Other")), "1.0.0", std::nullopt), "");
    EXPECT_EQ(names(root_), (std::vector<std::string>{"kit-1.0.0-2.swlib", "kit-1.0.0.swlib"}));

    // A package the parser refuses fails with the parser's own message.
    auto broken = package("Kit.swlib", "1.0.0");
    broken.erase(broken.begin() + 1); // Package.swift
    EXPECT_EQ(failure(archiveBytes(broken)), "The .swlib package is missing Package.swift.");
}

TEST_F(InstallerTests, RefusesSlugsAndVersionsThatAreNoSingleName)
{
    const std::string archive = archiveBytes(package("Kit.swlib", "1.0.0"));
    for (const auto& [slug, version] : std::vector<std::pair<std::string, std::string>>{
             {"../kit", "1.0.0"}, {"kit", "../../1.0.0"}, {"", "1.0.0"}, {"kit/x", "1.0.0"}}) {
        EXPECT_EQ(failure(archive, version, std::nullopt, slug),
                  "The package identifier contains unsupported path characters.")
            << slug << " " << version;
    }
    EXPECT_FALSE(fs::exists(root_));
}
