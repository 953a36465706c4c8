/*
 * Tests the installed store of .swlib packages that sits in the fixture's folder. Listing reads
 * each package's manifest and marks the ids named in enabled-libraries.json, which ids() shows
 * with a trailing "+". setEnabled rewrites that list: enabling one package disables any other
 * package of the same namespace. Other tests cover concurrent list updates from separate store
 * objects, installing a host-linked package through a replaceable move step, and loading
 * IntelliSense entries only from enabled packages.
 */
#include "NativeStoreFixture.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include "EditorServices/BasicLibraryManifest.hpp"
#include "PackageTestSupport.hpp"
#include "Packages/BasicSwiftLibraryError.hpp"

namespace fs = std::filesystem;
using PackageTestSupport::errorOf;
using PackageTestSupport::readFile;

using InstalledStore = NativeStoreFixture;

TEST_F(InstalledStore, ListingSkipsBrokenEntriesAndSortsByName)
{
    BasicSwiftLibraryInstalledStore store(folder);
    // Listing a store whose folder does not exist returns nothing and does not create the folder.
    EXPECT_TRUE(store.installedLibraries().empty()); // no folder yet
    EXPECT_FALSE(fs::exists(folder));

    addPackage("zeta-1", manifestJSON("zeta", "Zeta"));
    addPackage("X", manifestJSON("Alpha", "Alpha"));
    // The upper-case suffix still counts as a package, and the record keeps the folder's real
    // path.
    fs::rename(folder / "X.swlib", folder / "X.SWLIB");
    addPackage("beta-1", manifestJSON("Beta", "Beta"));
    fs::create_directories(folder / "broken.swlib");
    std::ofstream(folder / "broken.swlib/manifest.json") << "{";
    fs::create_directories(folder / ".install-ABC.tmp");
    fs::create_directory_symlink(folder / "loop.swlib", folder / "loop.swlib");
    std::ofstream(folder / "enabled-libraries.json") << "[\"beta-1\", \"gone\"]";

    const auto records = store.installedLibraries();
    // The broken manifest, the temporary folder without the .swlib suffix and the self-referencing
    // link are skipped. The list entry "gone" names no package and is ignored. The id is the
    // folder name without its suffix.
    EXPECT_EQ(ids(records), (std::vector<std::string>{"X", "beta-1+", "zeta-1"}));
    EXPECT_EQ(records[0].packageURL, folder / "X.SWLIB");
    EXPECT_EQ(records[0].namespaceName, "Alpha");
}

TEST_F(InstalledStore, EnabledListReadsAsEmptyWhenNotAnArrayOfTexts)
{
    BasicSwiftLibraryInstalledStore store(folder);
    addPackage("a", manifestJSON("A", "A"));
    // Contents that are not an array of strings (including an empty file, or an array mixing
    // strings and numbers) read as an empty list, not as an error.
    for (const std::string text : {"{}", "[1]", "nonsense", "", "[\"a\", 2]"}) {
        std::ofstream(folder / "enabled-libraries.json", std::ios::trunc) << text;
        EXPECT_EQ(ids(store.installedLibraries()), std::vector<std::string>{"a"}) << text;
    }
    // A file past the cap is not read.
    std::ofstream big(folder / "enabled-libraries.json", std::ios::trunc);
    // The padding alone reaches the cap, so the file is over the limit and "a" is not shown as
    // enabled.
    big << "[\"a\"" << std::string(BasicSwiftLibraryInstalledStore::maximumEnabledListBytes, ' ') << "]";
    big.close();
    EXPECT_EQ(ids(store.installedLibraries()), std::vector<std::string>{"a"});

    // A store path that is a file: nothing listed, enabling fails clearly.
    std::ofstream(root / "file") << "x";
    BasicSwiftLibraryInstalledStore onFile(root / "file");
    EXPECT_TRUE(onFile.installedLibraries().empty());
    // Enabling on a store whose path is a file throws, while listing it returns nothing.
    EXPECT_NE(errorOf([&] { onFile.setEnabled(true, "a"); }), "(no error)");
}

TEST_F(InstalledStore, EnablingDisablesOtherPackagesOfTheNamespace)
{
    BasicSwiftLibraryInstalledStore store(folder);
    addPackage("math-old", manifestJSON("Old Math", "MATH"));
    addPackage("math-new", manifestJSON("New Math", "Math"));
    addPackage("other", manifestJSON("Other", "Other"));
    store.setEnabled(true, "math-old");
    store.setEnabled(true, "other");
    store.setEnabled(true, "nobody");
    store.setEnabled(true, "math-new");
    // The namespaces MATH and Math count as the same, so enabling math-new removes math-old. The
    // unknown id "nobody" is kept. The list is written sorted, indented by two spaces, with no
    // trailing newline.
    EXPECT_EQ(readFile(folder / "enabled-libraries.json"), "[\n  \"math-new\",\n  \"nobody\",\n  \"other\"\n]");
    store.setEnabled(false, "other");
    EXPECT_EQ(ids(store.installedLibraries()), (std::vector<std::string>{"math-new+", "math-old", "other"}));
}

TEST_F(InstalledStore, ConcurrentEnablingLosesNoChange)
{
    for (int index = 0; index < 8; ++index)
        addPackage("p" + std::to_string(index), manifestJSON("P" + std::to_string(index), "P" + std::to_string(index)));
    std::vector<std::thread> threads;
    for (int index = 0; index < 8; ++index)
        threads.emplace_back(
            [&, index] { BasicSwiftLibraryInstalledStore(folder).setEnabled(true, "p" + std::to_string(index)); });
    for (auto& thread : threads) thread.join();
    // All eight ids are present, so no update overwrote another.
    EXPECT_EQ(BasicSwiftLibraryInstalledStore(folder).readEnabledList().size(), 8u);
}

TEST_F(InstalledStore, HostLinkedInstallReplacesAndKeepsTheOldInstallWhenTheMoveFails)
{
    BasicSwiftLibraryInstalledStore store(folder);
    auto manifest = BasicSwiftLibraryManifest::fromJSON(manifestJSON("Math Helpers", "MathHelpers"));
    BasicSwiftLibraryParseResult parsed(manifest, root, {}, {}, "");
    const fs::path installed = store.installHostLinkedPackage(root, parsed, true);
    // The folder name is built from the lower-cased namespace, the manifest version and a
    // "-linked" suffix.
    EXPECT_EQ(installed, folder / "mathhelpers-1.0.0-linked.swlib");
    // The trailing "+" shows that the installed package is enabled.
    EXPECT_EQ(ids(store.installedLibraries()), std::vector<std::string>{"mathhelpers-1.0.0-linked+"});
    const auto metadata = BasicSwiftLibraryBuildMetadata::decode(readFile(installed / "Artifacts/build-metadata.json"));
    EXPECT_EQ(metadata.configuration, "host-linked");
    EXPECT_EQ(metadata.artifact, "host-linked-placeholder.so");
    EXPECT_EQ(metadata.platform, "Linux");
    EXPECT_TRUE(fs::exists(installed / "Artifacts/intellisense.sblibrary.json"));

    // The move into place fails: the old install stays.
    std::ofstream(installed / "marker") << "old";
    // Swapping in a failing move step simulates a full disk at the moment the new install replaces
    // the old one.
    store.setMoveOperation([](const fs::path&, const fs::path&) {
        throw fs::filesystem_error("move", std::make_error_code(std::errc::no_space_on_device));
    });
    EXPECT_NE(errorOf([&] { store.installHostLinkedPackage(root, parsed, true); }), "(no error)");
    // Passing nullptr restores the default move step for the rest of the test.
    store.setMoveOperation(nullptr);
    EXPECT_EQ(readFile(installed / "marker"), "old");
    std::vector<std::string> leftovers;
    for (const auto& entry : fs::directory_iterator(folder)) leftovers.push_back(entry.path().filename().string());
    std::sort(leftovers.begin(), leftovers.end());
    // Only the list file and the old install remain, so the failed attempt left no staging folder
    // behind.
    EXPECT_EQ(leftovers, (std::vector<std::string>{"enabled-libraries.json", "mathhelpers-1.0.0-linked.swlib"}));

    // An invalid manifest writes nothing.
    manifest.namespaceName = "9Lives";
    EXPECT_NE(errorOf([&] {
                  store.installHostLinkedPackage(root, BasicSwiftLibraryParseResult(manifest, root, {}, {}, ""), true);
              }),
              "(no error)");
    EXPECT_EQ(store.installedLibraries().size(), 1u);
}

TEST_F(InstalledStore, IntelliSenseEntriesOfEnabledPackages)
{
    BasicSwiftLibraryInstalledStore store(folder);
    const auto geo = addPackage("geo", manifestJSON("Geo", "Geo"));
    addPackage("astro", manifestJSON("Astro", "Astro")); // enabled, no index
    addPackage("off", manifestJSON("Off", "Off")); // has an index, not enabled
    BasicLibraryManifest index;
    index.name = "Geo";
    index.version = "1.0.0";
    index.entries = {
        {"GEO", "Distance", "Distance(a, b)", "Summary dropped.", "method", std::nullopt,
         BasicLibraryExecutionStatus::planned},
        {"Geo", "Radius", "Radius", "", "property", std::nullopt, BasicLibraryExecutionStatus::planned},
        {"Geo", "Moved", "Moved", "", "event", std::nullopt, BasicLibraryExecutionStatus::planned},
        {"Other", "Foreign", "Foreign()", "", "method", std::nullopt, BasicLibraryExecutionStatus::planned},
    };
    index.write(geo / "Artifacts/intellisense.sblibrary.json");
    index.write(folder / "off.swlib/Artifacts/intellisense.sblibrary.json");
    store.setEnabled(true, "geo");
    store.setEnabled(true, "astro");

    // Only the enabled geo package contributes entries; the index of the disabled package is not
    // read.
    const auto loaded = store.loadEnabledIntelliSenseEntries();
    // The event entry and the entry for another type name are dropped, leaving Distance and
    // Radius.
    ASSERT_EQ(loaded.entries.size(), 2u);
    // The type name "GEO" is rewritten to the namespace's spelling "Geo".
    EXPECT_EQ(loaded.entries[0].qualifiedName(), "Geo.Distance");
    EXPECT_EQ(loaded.entries[0].summary, "");
    // The summary is cleared and the execution status becomes native, whatever the index says.
    EXPECT_EQ(loaded.entries[0].executionStatus, BasicLibraryExecutionStatus::native);
    EXPECT_EQ(loaded.entries[1].qualifiedName(), "Geo.Radius");
    ASSERT_EQ(loaded.failures.size(), 1u);
    // An enabled package with no index gives a failure message that starts with its namespace,
    // instead of an exception.
    EXPECT_TRUE(loaded.failures[0].starts_with("Astro: IntelliSense index unavailable (")) << loaded.failures[0];
}
