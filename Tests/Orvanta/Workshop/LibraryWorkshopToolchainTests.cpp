// The road of one native library through the real Swift toolchain: create it in a checkout, link
// it from the workshop, approve the trust summary, and find it installed and enabled.
#include "Workshop/LibraryBuilderWorkspace.hpp"
#include "Workshop/LibraryHostLink.hpp"
#include "Workshop/WorkshopTestSupport.hpp"

#include "LibraryCatalog/LibraryCatalogStore.hpp"
#include "Shell/OrvantaMainWindowState.hpp"

#include "Packages/BasicSwiftLibraryInstalledStore.hpp"

#include <QAbstractButton>

using namespace WorkshopTesting;
namespace fs = std::filesystem;

// Drives one native library end to end through a shared OrvantaMainWindowState: the workshop
// creates it, saves its manifest, and asks for a build. The host link then shows a trust
// confirmation, and the installed store is read back at the end. Each stage waits for the one
// before it.
TEST(LibraryWorkshopToolchain, ANewNativeLibraryIsReviewedTrustedLinkedAndInstalled)
{
    Folder folder;
    const fs::path checkout = folder.root() / "checkout";
    // The checkout needs Package.swift plus the Sources/DidirOdizuLanguage folder made below, the
    // same pair the create screen checks before it accepts a folder as a project root.
    folder.write("checkout/Package.swift",
                 "// swift-tools-version:5.9\nimport PackageDescription\n\nlet package = Package(\n"
                 "    name: \"Orvanta\",\n"
                 "    products: [.library(name: \"DidirOdizuLanguage\", targets: [\"DidirOdizuLanguage\"])],\n"
                 "    targets: [\n"
                 "        .target(name: \"DidirOdizuLanguage\", path: \"Swift/DidirOdizuLanguage\"),\n"
                 "        .executableTarget(name: \"Brisola\", dependencies: [\"DidirOdizuLanguage\"]),\n"
                 "    ]\n)\n");
    fs::create_directories(checkout / "Sources" / "DidirOdizuLanguage");
    fs::create_directories(checkout / "Sources" / "Orvanta");
    // The link script only echoes its second argument, so approving the link runs quickly and
    // leaves the checkout's files as they are.
    folder.write("checkout/Scripts/link-swlib-and-rebuild.sh", "echo linked \"$2\"\n");

    OrvantaMainWindowState state;
    LibraryCatalogStore::Locations where;
    where.librariesFolder = folder.root() / "data" / "Libraries";
    where.nativeLibrariesFolder = folder.root() / "data" / "NativeLibraries";
    // The catalog is parented to the state and registered on it; its message is read at the end to
    // confirm that the link reported the new library.
    auto* catalog = new LibraryCatalogStore(where, &state);
    state.libraryCatalog = catalog;
    QWidget window;
    window.show();
    auto* link = new LibraryHostLink(state, &window);
    // The link installs into the same NativeLibraries folder the catalog watches, so the store
    // opened on that folder at the end sees what was installed.
    link->installedStoreFolder = where.nativeLibrariesFolder;
    // Returning the checkout directly means the host link uses this temporary project rather than
    // looking for one.
    link->locateProjectRoot = [&] { return std::optional<fs::path>(checkout); };

    LibraryBuilderWorkspace workshop(&window);
    // This hook is the test's only path from the workshop to the host link; buildLibrary reaches
    // link->build through it with the package and configuration.
    workshop.inputs().onBuildSwiftLibrary = [&](const std::optional<fs::path>& package, const QString& configuration) {
        link->build(package, configuration);
    };
    // All three fields change in one update; showingCreate must be true before createLibrary, as
    // on the real create screen.
    workshop.update([&](LibraryWorkshopState& workshopState) {
        workshopState.projectRoot = checkout;
        workshopState.libraryName = "Chart Helpers";
        workshopState.showingCreate = true;
    });
    workshop.createLibrary();
    // "Chart Helpers" becomes ChartHelpers.swlib: the space is dropped and the native suffix
    // .swlib is added under the checkout's Extensions folder.
    const fs::path package = checkout / "Extensions" / "ChartHelpers.swlib";
    // ASSERT stops the test if creation failed, printing the workshop's error message instead of
    // cascading into later failures.
    ASSERT_EQ(workshop.state().packageURL, package) << workshop.state().errorMessage.toStdString();
    EXPECT_EQ(workshop.state().status,
              "Created ChartHelpers.swlib. Review Package Settings, edit code, then link it to the host.");
    EXPECT_EQ(workshop.state().packageManifest->name, "Chart Helpers");
    EXPECT_FALSE(workshop.state().libraryEntries.empty());
    // Creation opens the first source file, and the file list is kept ordered by file name.
    EXPECT_EQ(workshop.state().sourceURL, workshop.state().sourceFiles.front());
    EXPECT_TRUE(std::is_sorted(
        workshop.state().sourceFiles.begin(), workshop.state().sourceFiles.end(),
        [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); }));

    // Dependency inspection runs after creation without blocking, so the test polls until it ends;
    // an empty blocker list means nothing holds back linking.
    ASSERT_TRUE(eventually([&] { return !workshop.state().isInspectingDependencies; }));
    ASSERT_FALSE(workshop.state().dependencyInspections.empty());
    EXPECT_EQ(workshop.hostLinkDependencyBlockerDetails(), QStringList());

    // A manifest save re-reads the package; unsaved code gives way to the file on disk.
    const QString onDisk = workshop.state().sourceText;
    workshop.setSourceText("// unsaved\n");
    // Saving the manifest re-reads the package. The editor revision goes from 0 to 1, and the
    // dependency inspection revision goes from 1 to 2, because a second inspection starts after
    // the one at creation.
    workshop.handlePackageManifestSaved(workshop.state().packageManifest, std::nullopt);
    EXPECT_EQ(workshop.state().sourceText, onDisk);
    EXPECT_FALSE(workshop.state().sourceIsDirty);
    EXPECT_EQ(workshop.state().manifestEditorRevision, 1);
    EXPECT_EQ(workshop.state().status, "Package manifest saved and validated.");
    EXPECT_EQ(workshop.state().dependencyInspectionRevision, 2);
    ASSERT_TRUE(eventually([&] { return !workshop.state().isInspectingDependencies; }));

    // The appended marker lets the file read after buildLibrary prove that the unsaved text was
    // written to disk before the build request.
    const QString edited = workshop.state().sourceText + "\n// Reviewed.\n";
    workshop.setSourceText(edited);
    // "Debug" with a capital D is not the exact string "debug", so the pending configuration
    // becomes "release" and the details end with "Release".
    workshop.update([](LibraryWorkshopState& workshopState) { workshopState.hostBuildConfiguration = "Debug"; });
    workshop.buildLibrary();
    EXPECT_EQ(Folder::read(*workshop.state().sourceURL), edited.toStdString());
    EXPECT_EQ(workshop.state().status, "Source checked. ORV will ask you to approve compilation.");
    EXPECT_EQ(state.pendingSwiftLibraryPackageURL, package);
    EXPECT_EQ(state.pendingSwiftLibraryBuildConfiguration, "release"); // only "debug" exactly is kept
    // The details start with the library name, then the middle dot separator, before the rest of
    // the summary.
    EXPECT_TRUE(state.pendingSwiftLibraryDetails.startsWith("Chart Helpers · "));
    EXPECT_TRUE(state.pendingSwiftLibraryDetails.endsWith("\nHost build configuration: Release"));
    EXPECT_EQ(state.statusMessage, "Parsed Chart Helpers · awaiting compile approval");
    EXPECT_EQ(state.selectedWorkspace, OrvantaWorkspace::libraryBuilder);

    // The trust dialog appears only after the pending request is processed, so the test polls for
    // it rather than reading it at once.
    ASSERT_TRUE(eventually([&] { return link->trustConfirmation() != nullptr; }));
    // Output is captured here so the final check can prove that exactly one line was appended by
    // linking.
    const QStringList outputBefore = state.output;
    // Buttons are matched by visible text; clicking the trust button clears the pending package at
    // once, before the build finishes.
    for (QAbstractButton* button : link->trustConfirmation()->buttons())
        if (button->text() == "Link Trusted Source & Rebuild Host") button->click();
    EXPECT_FALSE(state.pendingSwiftLibraryPackageURL.has_value());
    ASSERT_TRUE(eventually([&] { return !state.isBuildingSwiftLibrary; }));
    EXPECT_EQ(catalog->message(),
              "Added Chart Helpers. Quit and reopen Orvanta to finish loading this native library.");
    EXPECT_EQ(state.statusMessage, "Library added · reopen Orvanta to use it");
    EXPECT_EQ(state.output, outputBefore + QStringList{"Library added: Chart Helpers"});
    EXPECT_EQ(state.selectedPanel, OrvantaPanel::libraries);

    // A fresh store on the same folder reads from disk, so this checks what was persisted: exactly
    // one library, already enabled.
    const auto installed = BasicSwiftLibraryInstalledStore(where.nativeLibrariesFolder).installedLibraries();
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(installed.front().name, "Chart Helpers");
    EXPECT_TRUE(installed.front().isEnabled);
}
