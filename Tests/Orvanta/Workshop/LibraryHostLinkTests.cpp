// The trust-and-link flow on a real window state and catalog; the host-link script is a small
// stand-in in the test's own checkout folder, run as a real process.
#include "Workshop/LibraryHostLink.hpp"
#include "Workshop/WorkshopTestSupport.hpp"

#include "LibraryCatalog/LibraryCatalogStore.hpp"
#include "Shell/OrvantaMainWindowState.hpp"

#include "Packages/BasicSwiftLibraryCompiler.hpp"
#include "Packages/BasicSwiftLibraryParseResult.hpp"

#include <QAbstractButton>
#include <QWidget>

using namespace WorkshopTesting;
namespace fs = std::filesystem;

namespace {

// Gives each test a window state whose catalog store is rooted in a temporary folder, and a
// LibraryHostLink whose project root is folder_/checkout. The link script is therefore found and
// run inside the test's own folder.
class HostLinkTest : public ::testing::Test {
protected:
    HostLinkTest()
    {
        // Both library folders sit under data, so a test can check that a failed link never
        // creates data/NativeLibraries.
        LibraryCatalogStore::Locations where;
        where.librariesFolder = folder_.root() / "data" / "Libraries";
        where.nativeLibrariesFolder = folder_.root() / "data" / "NativeLibraries";
        // The catalog gets the state and the state gets the catalog, so messages the link reports
        // can be read back with catalog_->message().
        catalog_ = new LibraryCatalogStore(where, &state_);
        state_.libraryCatalog = catalog_;
        // window_ is the widget the trust confirmation is presented over;
        // CancellingForgetsThePackage shows it first.
        link_ = new HostLink(state_, &window_);
        link_->installedStoreFolder = where.nativeLibrariesFolder;
        // locateProjectRoot is a hook; returning the checkout folder decides where
        // Scripts/link-swlib-and-rebuild.sh is looked up. WithoutACheckoutNothingRuns replaces it
        // with an empty result.
        link_->locateProjectRoot = [this] { return std::optional<fs::path>(folder_.root() / "checkout"); };
    }
    using HostLink = LibraryHostLink;

    // The stand-in script records its arguments and folder, floods both streams and exits as told.
    void writeScript(int exitStatus)
    {
        // Writes $0, each argument and $PWD on separate lines to arguments.txt in the working
        // directory. It then writes 300000 bytes to stdout and 300000 to stderr, and exits with
        // the given status.
        folder_.write("checkout/Scripts/link-swlib-and-rebuild.sh",
                      "printf '%s\\n' \"$0\" \"$@\" \"$PWD\" > \"$PWD/arguments.txt\"\n"
                      "head -c 300000 /dev/zero | tr '\\0' o\n"
                      "head -c 300000 /dev/zero | tr '\\0' e >&2\n"
                      "exit " +
                          std::to_string(exitStatus) + "\n");
    }

    // Sets the three pending fields the link reads when compiling: the package, the "debug"
    // configuration and the details text shown in the trust question.
    void pend(const fs::path& package)
    {
        state_.pendingSwiftLibraryPackageURL = package;
        state_.pendingSwiftLibraryBuildConfiguration = "debug";
        state_.pendingSwiftLibraryDetails = "Details";
    }

    // isBuildingSwiftLibrary stays true while the script runs; once it clears, the link has
    // finished and reported its result.
    bool waitForLink()
    {
        return eventually([&] { return !state_.isBuildingSwiftLibrary; });
    }

    // Declared first, so it is built before the constructor body uses its root and destroyed after
    // the state and window that hold paths inside it.
    Folder folder_;
    OrvantaMainWindowState state_;
    QWidget window_;
    LibraryCatalogStore* catalog_;
    HostLink* link_;
};

} // namespace

TEST_F(HostLinkTest, OnlyAParsableSwlibFolderIsOfferedForLinking)
{
    // Neither a plain file nor a folder without the .swlib suffix passes the name check; both get
    // the same message.
    const fs::path notes = folder_.write("notes.txt", "x");
    const fs::path plain = folder_.write("Plain/manifest.json", "{}").parent_path();
    for (const fs::path& selection : {notes, plain}) {
        // The panel and workspace are moved away before every call, which proves that inspection
        // switches to the libraries panel and library builder workspace even when it rejects the
        // selection.
        state_.selectedPanel = OrvantaPanel::help;
        state_.selectedWorkspace = OrvantaWorkspace::editor;
        link_->inspectSwiftLibraryPackage(selection, "release");
        EXPECT_EQ(catalog_->message(), "Choose a directory ending in .swlib.");
        EXPECT_EQ(state_.selectedPanel, OrvantaPanel::libraries);
        EXPECT_EQ(state_.selectedWorkspace, OrvantaWorkspace::libraryBuilder);
        EXPECT_EQ(state_.statusMessage, "Ready");
        EXPECT_FALSE(state_.showingSwiftLibraryTrustConfirmation);
    }

    // A .swlib folder with an empty manifest passes the name check but fails to parse; the
    // expected reason comes from the compiler itself.
    const fs::path bad = folder_.write("Bad.swlib/manifest.json", "{}").parent_path();
    const std::string reason = failureOf([&] { BasicSwiftLibraryCompiler().parse(bad); });
    // The chooser returns a file inside the package, with its name in upper case. The reported
    // reason still matches a parse of the folder.
    link_->choosePackage = [&] { return std::optional<fs::path>(bad / "MANIFEST.JSON"); };
    link_->chooseSwiftLibraryPackage();
    EXPECT_EQ(catalog_->message(), QString::fromStdString("Swift library parse failed: " + reason));
    EXPECT_EQ(state_.statusMessage, "Swift library parse failed");
    // A parse failure leaves nothing pending and raises no trust question.
    EXPECT_FALSE(state_.pendingSwiftLibraryPackageURL.has_value());
    EXPECT_FALSE(state_.showingSwiftLibraryTrustConfirmation);
}

TEST_F(HostLinkTest, TheTrustSummaryListsWhatThePackageAsksFor)
{
    BasicSwiftLibraryManifest manifest;
    manifest.name = "Charts";
    manifest.version = "2.1.0";
    const std::vector<fs::path> sources{"/p/A.swift", "/p/B.swift"};
    // The source count (2) comes from the sources vector and the member count (1) from the single
    // entry.
    const BasicSwiftLibraryParseResult bare(manifest, "/p", sources, {entry("Charts", "Draw")}, "");
    // The summary has five lines: name · version; the source and member counts; capabilities;
    // dependencies; and the configuration with its first letter capitalised ("release" becomes
    // "Release"). Empty lists read "none declared".
    EXPECT_EQ(LibraryHostLink::trustSummary(bare, "release"),
              "Charts · 2.1.0\n2 Swift source file(s) · 1 IntelliSense member(s)\nRequested OS capabilities: none "
              "declared\nDeclared dependencies: none declared\nHost build configuration: Release");
    manifest.capabilities = {"network", "files"};
    // Capabilities and dependencies are joined with ", " in the order given, each dependency as
    // name (requirement).
    manifest.dependencies = {BasicSwiftLibraryDependency("Plot", "exact:1.0.0"),
                             BasicSwiftLibraryDependency("Axis", "from:2.0.0")};
    const BasicSwiftLibraryParseResult asking(manifest, "/p", {}, {}, "");
    EXPECT_EQ(LibraryHostLink::trustSummary(asking, "debug"),
              "Charts · 2.1.0\n0 Swift source file(s) · 0 IntelliSense member(s)\nRequested OS capabilities: network, "
              "files\nDeclared dependencies: Plot (exact:1.0.0), Axis (from:2.0.0)\nHost build configuration: Debug");
}

TEST_F(HostLinkTest, CancellingForgetsThePackage)
{
    window_.show();
    pend(folder_.root() / "Charts.swlib");
    // Setting the flag and touching swiftLibraryLink notifies the link. The box may appear later,
    // hence eventually.
    state_.showingSwiftLibraryTrustConfirmation = true;
    state_.touch(OrvantaStateField::swiftLibraryLink);
    ASSERT_TRUE(eventually([&] { return link_->trustConfirmation() != nullptr; }));
    QMessageBox* confirmation = link_->trustConfirmation();
    EXPECT_EQ(confirmation->windowTitle(), "Trust and link this Swift library into the native host?");
    // The informative text is the pending details, a blank line, then a fixed warning about
    // executable source and relaunching.
    EXPECT_EQ(confirmation->informativeText(),
              "Details\n\nSwift source is executable code. ORV will link the reviewed source into its signed, "
              "sandboxed native host and rebuild the app. The rebuilt app must be relaunched before the library can "
              "run.");
    // A newer inspection while the question is open shows its own summary.
    state_.pendingSwiftLibraryDetails = "Newer details";
    // Touching the field again reuses the open box and rewrites its text instead of opening a
    // second one.
    state_.touch(OrvantaStateField::swiftLibraryLink);
    EXPECT_EQ(link_->trustConfirmation(), confirmation);
    EXPECT_TRUE(confirmation->informativeText().startsWith("Newer details\n\nSwift source is executable code."));
    QAbstractButton* cancel = nullptr;
    QStringList buttons;
    for (QAbstractButton* button : confirmation->buttons()) {
        buttons << button->text();
        if (button->text() == "Cancel") cancel = button;
    }
    EXPECT_TRUE(buttons.contains("Link Trusted Source & Rebuild Host"));
    ASSERT_NE(cancel, nullptr);
    // Cancel clears both the confirmation flag and the pending package.
    cancel->click();
    EXPECT_FALSE(state_.showingSwiftLibraryTrustConfirmation);
    EXPECT_FALSE(state_.pendingSwiftLibraryPackageURL.has_value());
    // With nothing pending, compiling returns without starting a build or changing the status.
    link_->compilePendingSwiftLibrary(); // nothing pending: nothing happens
    EXPECT_FALSE(state_.isBuildingSwiftLibrary);
    EXPECT_EQ(state_.statusMessage, "Ready");
}

TEST_F(HostLinkTest, WithoutACheckoutNothingRuns)
{
    writeScript(0);
    // An empty project root must stop the link before any script is run.
    link_->locateProjectRoot = [] { return std::optional<fs::path>(); };
    pend(folder_.root() / "Charts.swlib");
    link_->compilePendingSwiftLibrary();
    EXPECT_FALSE(state_.isBuildingSwiftLibrary);
    // The pending package is cleared even though nothing ran.
    EXPECT_FALSE(state_.pendingSwiftLibraryPackageURL.has_value());
    EXPECT_EQ(catalog_->message(),
              "The ORV project folder could not be located. Open the project folder and retry host-linking.");
    EXPECT_EQ(state_.statusMessage, "Native host project unavailable");
    // The absence of arguments.txt shows the script never started.
    EXPECT_FALSE(fs::exists(folder_.root() / "checkout" / "arguments.txt"));
}

TEST_F(HostLinkTest, EveryFailureOfTheLinkReadsTheSame)
{
    // The package has an empty manifest, so it fails to parse even when the script exits with 0.
    const fs::path package = folder_.write("Nope.swlib/manifest.json", "{}").parent_path();
    for (int exitStatus : {3, 0}) { // the script fails; the script succeeds but the package does not parse
        SCOPED_TRACE(exitStatus);
        writeScript(exitStatus);
        // The pending fields are set again on each pass, so both passes start from the same state.
        pend(package);
        state_.selectedPanel = OrvantaPanel::help;
        link_->compilePendingSwiftLibrary();
        // Compiling returns with the build still in progress; the flag and "Linking…" status are
        // set before the script ends.
        EXPECT_TRUE(state_.isBuildingSwiftLibrary);
        EXPECT_EQ(state_.statusMessage, "Linking Swift source into native host…");
        ASSERT_TRUE(waitForLink());
        // Both kinds of failure give the same catalog message and status, and the panel moves to
        // libraries.
        EXPECT_EQ(catalog_->message(),
                  "Orvanta couldn't add this library. Check that the package is valid, then try again.");
        EXPECT_EQ(state_.statusMessage, "Library couldn't be added");
        EXPECT_EQ(state_.selectedPanel, OrvantaPanel::libraries);
        const fs::path checkout = folder_.root() / "checkout";
        // The script is run from the checkout folder, with the package path and the pending
        // configuration as its two arguments.
        EXPECT_EQ(Folder::read(checkout / "arguments.txt"),
                  (checkout / "Scripts" / "link-swlib-and-rebuild.sh").string() + "\n" + package.string() +
                      "\ndebug\n" + checkout.string() + "\n");
        // A failed link creates no native library folder.
        EXPECT_FALSE(fs::exists(folder_.root() / "data" / "NativeLibraries"));
    }
}
