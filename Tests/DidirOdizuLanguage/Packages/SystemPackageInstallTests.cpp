/*
 * Tests installBundledHostLinkedPackageIfNeeded, which installs a bundled System provider resource
 * into the store. It rejects a resource whose manifest identity or SDK floor is wrong, or whose
 * IntelliSense index has the wrong member count. It also refuses while another package claims the
 * System namespace, and otherwise installs the resource as system-<version>-linked.swlib. Later
 * calls leave an up-to-date install untouched and refresh an outdated one. The enabled state is
 * kept, or carried over from a replaced older version. NativeStoreFixture supplies folder, root,
 * addPackage, manifestJSON and ids.
 */
#include "NativeStoreFixture.hpp"

#include "EditorServices/BasicLibraryManifest.hpp"
#include "Foundation/BasicOrvantaVersion.hpp"
#include "PackageTestSupport.hpp"

namespace fs = std::filesystem;
using PackageTestSupport::errorOf;

namespace {

// The baseline manifest of an acceptable resource; the tests vary its minimumOrvantaVersion or
// version from here. The floor equals the running build's marketing version.
nlohmann::json systemManifest()
{
    return {{"formatVersion", 1},
            {"name", "System OS SDK"},
            {"version", "0.0.2"},
            {"namespace", "System"},
            {"product", "SystemOSSDKProvider"},
            {"providerType", "SystemOSSDKProvider"},
            {"summary", ""},
            {"minimumOrvantaVersion", BasicOrvantaVersion::marketingVersion()},
            {"minimumSDKVersion", "1.0.0"},
            {"capabilities", {"system.info"}},
            {"dependencies", nlohmann::json::array()}};
}

// A resource package with `count` members, the last one named `lastName`.
fs::path writeResource(const fs::path& folder, const nlohmann::json& manifest, std::size_t count,
                       std::string lastName = "")
{
    // Writes manifest.json, an index of count native entries and a README into folder, then
    // returns folder.
    fs::create_directories(folder / "Artifacts");
    std::ofstream(folder / "manifest.json") << manifest.dump(2);
    BasicLibraryManifest index;
    index.name = "System OS SDK";
    index.version = "0.0.2";
    for (std::size_t i = 0; i < count; ++i) {
        // lastName replaces only the final member's name, and only when non-empty. Otherwise every
        // name is Member<i>, so no two entries collide.
        const std::string name = i + 1 == count && !lastName.empty() ? lastName : "Member" + std::to_string(i);
        // The first entry's library is spelled system and the rest System, and resources written
        // this way still install in the other tests.
        index.entries.emplace_back(i == 0 ? "system" : "System", name, name + "()", "", "method", std::nullopt,
                                   BasicLibraryExecutionStatus::native);
    }
    index.write(folder / "Artifacts/intellisense.sblibrary.json");
    std::ofstream(folder / "README.md") << "read me";
    return folder;
}

} // namespace

using SystemPackageInstall = NativeStoreFixture;

TEST_F(SystemPackageInstall, RefusesAResourceOfAnotherIdentityOrIndex)
{
    BasicSwiftLibraryInstalledStore store(folder);
    auto older = systemManifest();
    // A floor of 0.0.1 instead of the current marketing version is expected to be refused as a
    // wrong identity.
    older["minimumOrvantaVersion"] = "0.0.1";
    struct Case {
        nlohmann::json manifest;
        std::size_t count;
        std::string lastName;
        std::string message;
    };
    const std::string identity = "The bundled System provider identity or SDK floor is not supported.";
    const std::string incomplete =
        "The bundled System provider's IntelliSense index is incomplete or contains duplicate members.";
    // 78 members installs in the other tests, while one fewer or one more is reported as
    // incomplete.
    const std::vector<Case> cases = {
        {older, 78, "", identity},
        {systemManifest(), 77, "", incomplete},
        {systemManifest(), 79, "", incomplete},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto resource = writeResource(root / ("resource" + std::to_string(i)), cases[i].manifest, cases[i].count,
                                            cases[i].lastName);
        // Each case writes its own resource folder under root, and the thrown message is compared
        // as text, with the row index streamed onto a failure.
        EXPECT_EQ(errorOf([&] { store.installBundledHostLinkedPackageIfNeeded(resource); }), cases[i].message) << i;
    }
    // None of the refusals creates the store folder.
    EXPECT_FALSE(fs::exists(folder));

    // Another package claiming System: nothing is written.
    addPackage("mine", manifestJSON("Mine", "system"));
    const auto resource = writeResource(root / "good", systemManifest(), 78);
    EXPECT_EQ(errorOf([&] { store.installBundledHostLinkedPackageIfNeeded(resource); }),
              "A different native package already claims the reserved System namespace. Disable or remove it before "
              "installing the "
              "first-party System OS SDK provider.");
    // The refusal writes nothing, so only the existing package is listed.
    EXPECT_EQ(ids(store.installedLibraries()), std::vector<std::string>{"mine"});
}

TEST_F(SystemPackageInstall, InstallsOnceAndKeepsTheEnabledState)
{
    BasicSwiftLibraryInstalledStore store(folder);
    const auto resource = writeResource(root / "resource", systemManifest(), 78);
    // The install folder is named system-<version>-linked.swlib, and the listed id is that name
    // without .swlib. In these expectations a trailing + appears while the library is enabled and
    // disappears after setEnabled(false).
    const fs::path installed = store.installBundledHostLinkedPackageIfNeeded(resource);
    EXPECT_EQ(installed, folder / "system-0.0.2-linked.swlib");
    EXPECT_EQ(ids(store.installedLibraries()), std::vector<std::string>{"system-0.0.2-linked+"});
    // Files beyond the manifest and artifacts, such as README.md, arrive in the installed folder.
    EXPECT_TRUE(fs::exists(installed / "README.md"));

    // Up to date and disabled: returned unchanged, nothing written.
    store.setEnabled(false, "system-0.0.2-linked");
    // The modification times of the manifest and the enabled list let the next call prove it wrote
    // nothing.
    const auto stamp = fs::last_write_time(installed / "manifest.json");
    const auto listStamp = fs::last_write_time(folder / "enabled-libraries.json");
    EXPECT_EQ(store.installBundledHostLinkedPackageIfNeeded(resource), installed);
    EXPECT_EQ(fs::last_write_time(installed / "manifest.json"), stamp);
    EXPECT_EQ(fs::last_write_time(folder / "enabled-libraries.json"), listStamp);
    EXPECT_EQ(ids(store.installedLibraries()), std::vector<std::string>{"system-0.0.2-linked"});

    // Outdated (another configuration) and disabled: refreshed, still disabled.
    std::ofstream(installed / "Artifacts/build-metadata.json", std::ios::trunc) << "{}";
    store.installBundledHostLinkedPackageIfNeeded(resource);
    EXPECT_EQ(BasicSwiftLibraryBuildMetadata::decode(
                  PackageTestSupport::readFile(installed / "Artifacts/build-metadata.json"))
                  .configuration,
              "host-linked");
    EXPECT_EQ(ids(store.installedLibraries()), std::vector<std::string>{"system-0.0.2-linked"});
}

TEST_F(SystemPackageInstall, AnEnabledOlderInstallIsReplacedAndTheNewOneEnabled)
{
    BasicSwiftLibraryInstalledStore store(folder);
    auto old = systemManifest();
    old["version"] = "0.0.1";
    // An enabled older version is removed on install, and its enabled state passes to the new
    // version.
    addPackage("system-0.0.1-linked", old);
    store.setEnabled(true, "system-0.0.1-linked");
    store.installBundledHostLinkedPackageIfNeeded(writeResource(root / "resource", systemManifest(), 78));
    EXPECT_EQ(ids(store.installedLibraries()), std::vector<std::string>{"system-0.0.2-linked+"});
    EXPECT_FALSE(fs::exists(folder / "system-0.0.1-linked.swlib"));
}
