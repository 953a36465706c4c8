// Saves pictures of the workshop as a user sees it in the main window: the overview of an open
// native package with the ribbon above it, and the welcome screen.
#include "Workshop/LibraryBuilderWorkspace.hpp"
#include "Workshop/LibraryWorkshopCommandRibbon.hpp"
#include "Workshop/WorkshopInstallation.hpp"
#include "Workshop/WorkshopTestSupport.hpp"

#include "Shell/OrvantaMainWindow.hpp"

#include <QDir>
#include <QImage>
#include <QToolButton>

namespace fs = std::filesystem;

// The welcome screen, the overview of a native package and its build page are each grabbed and
// saved as a PNG under ORV_SCREENSHOT_DIR.
TEST(LibraryWorkshopScreenshot, OverviewOfAnOpenNativePackageInTheMainWindow)
{
    WorkshopTesting::Folder folder;
    OrvantaMainWindow window;
    LibraryBuilderWorkspace* workshop = WorkshopInstallation::install(window);
    window.resize(1240, 800);
    // Selecting the libraryBuilder workspace through the window state makes the workshop the page
    // the window shows.
    window.state().set(window.state().selectedWorkspace, OrvantaWorkspace::libraryBuilder,
                       OrvantaStateField::selectedWorkspace);
    window.show();
    // mkpath creates the directory and any missing parents, so the saves below do not fail on a
    // fresh output folder.
    QDir().mkpath(ORV_SCREENSHOT_DIR);
    // Processing events first lets layout and painting run, so the grab shows the welcome screen
    // rather than an unpainted window.
    QApplication::processEvents();
    ASSERT_TRUE(window.grab().toImage().save(QStringLiteral(ORV_SCREENSHOT_DIR "/library-workshop-welcome.png")));

    BasicSwiftLibraryManifest manifest;
    manifest.name = "Math Helpers";
    manifest.version = "1.2.0";
    manifest.namespaceName = "MathHelpers";
    // Every entry shares the namespace, the "method" kind and native execution status. Only name,
    // signature and summary vary, and Divide has an empty summary.
    auto entry = [](const char* name, const char* signature, const char* summary) {
        return BasicLibraryEntry("MathHelpers", name, signature, summary, "method", std::nullopt,
                                 BasicLibraryExecutionStatus::native);
    };
    workshop->update([&](LibraryWorkshopState& state) {
        state.packageURL = folder.root() / "MathHelpers.swlib";
        state.packageManifest = manifest;
        state.libraryEntries = {entry("Add", "MathHelpers.Add(a, b)", "Adds two numbers."),
                                entry("Square", "MathHelpers.Square(n)", "Multiplies a number by itself."),
                                entry("Divide", "MathHelpers.Divide(a, b)", "")};
        state.sourceFiles = {folder.root() / "MathHelpers.swlib/Sources/MathHelpers/MathHelpers.swift"};
        state.status = "Created MathHelpers.swlib. Review Package Settings, edit code, then link it to the host.";
    });
    // The short wait lets the screen and ribbon rebuild after update before they are searched and
    // grabbed.
    QTest::qWait(50);
    auto* ribbon = window.libraryBuilderRibbonSlot()->findChild<LibraryWorkshopCommandRibbon*>();
    ASSERT_NE(ribbon, nullptr);
    // Finding an "Edit Code" tool button by object name shows that the ribbon built its commands
    // for the open package.
    ASSERT_NE(ribbon->findChild<QToolButton*>("Edit Code"), nullptr);
    const QImage image = window.grab().toImage();
    ASSERT_TRUE(image.save(QStringLiteral(ORV_SCREENSHOT_DIR "/library-workshop-overview.png")));
    // The check is a lower bound because a grabbed image is scaled by the device pixel ratio, so
    // it can exceed the 1240 width given to resize.
    EXPECT_GE(image.width(), 1240);

    workshop->update([&](LibraryWorkshopState& state) {
        state.selectedPage = LibraryWorkshopPage::build;
        state.dependencyInspections = {{"Orvanta", "path: ../..", std::nullopt,
                                        BasicSwiftPackageDependencyClassification::bundledORV,
                                        "Bundled with the ORV checkout"}};
    });
    QTest::qWait(50);
    ASSERT_TRUE(window.grab().toImage().save(QStringLiteral(ORV_SCREENSHOT_DIR "/library-workshop-build.png")));
}
