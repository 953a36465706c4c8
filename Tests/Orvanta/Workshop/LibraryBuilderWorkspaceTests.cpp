// The workshop services the registry shelf relies on.
#include "MessageBoxDriving.hpp"
#include "Workshop/LibraryBuilderWorkspace.hpp"
#include "Workshop/WorkshopInstallation.hpp"

#include "Sharing/ORVRegistryPublisherCredentials.hpp"

#include "Shell/OrvantaMainWindow.hpp"

#include "Shelf/ORVRegistryShelfModel.hpp"
#include "Shelf/ORVRegistryShelfView.hpp"
#include "Shelf/ShelfTestSupport.hpp"

#include "Foundation/BasicFileOperations.hpp"
#include "Packages/BasicSourceLibraryLoader.hpp"

#include <QPushButton>
#include <QToolButton>

#include <fstream>
#include <sstream>

using namespace ShelfTesting;
namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary mode, so the checks compare the exact bytes that were saved, "\n"
// line endings included.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Looks up the workshop's error message box by its object name "workshopError". Callers poll until
// it is non-null, because the box can appear after the call that raised the error has returned.
QMessageBox* alert() { return shownMessageBox("workshopError"); }

// Opens a package and waits for the outcome.
bool open(LibraryBuilderWorkspace& workshop, const fs::path& folder)
{
    // The slot captures done and opened by reference, so the connection is dropped before
    // returning. Otherwise a later packageLoaded signal would write into locals that no longer
    // exist.
    bool done = false;
    bool opened = false;
    auto connection = QObject::connect(&workshop, &LibraryBuilderWorkspace::packageLoaded, [&](bool result) {
        done = true;
        opened = result;
    });
    // The outcome arrives through the packageLoaded signal rather than a return value, so the
    // helper waits with eventually until the slot has run.
    workshop.openDownloadedPackage(folder);
    // If the signal never comes, this expectation fails and opened stays false. A caller's
    // ASSERT_TRUE on the result then stops the test as well.
    EXPECT_TRUE(eventually([&] { return done; }));
    QObject::disconnect(connection);
    // This is the bool that packageLoaded carried: true in the Greeting test, false for the
    // malformed Broken.sblib.
    return opened;
}

} // namespace

TEST_F(ShelfTest, WorkshopOpensADownloadedPackageAndSavesItsSource)
{
    LibraryBuilderWorkspace workshop;
    // With no package open there is no source file to write to, so saving returns false and the
    // status says why.
    EXPECT_FALSE(workshop.saveSource());
    EXPECT_EQ(workshop.status(), "No library source file is selected.");

    // folder_.package builds a .sblib folder whose source lives at Sources/Library.sb, as the
    // sourceURL check confirms; the last argument becomes that file's text.
    const fs::path package = folder_.package("Greeting.sblib", "Greeting", "Greeting", "Sub Hello\nEndSub\n");
    ASSERT_TRUE(open(workshop, package));
    EXPECT_EQ(workshop.packageURL(), package);
    EXPECT_EQ(workshop.sourceURL(), package / "Sources" / "Library.sb");
    EXPECT_EQ(workshop.sourceText(), "Sub Hello\nEndSub\n");
    EXPECT_EQ(workshop.status(),
              "Downloaded and inspected Greeting. Review the source, then validate or build when ready.");

    // setSourceText changes only the in-memory text and marks it dirty. Nothing reaches disk until
    // saveSource succeeds, which clears the flag.
    workshop.setSourceText("Sub Hello\n  TextWindow.WriteLine(1)\nEndSub\n");
    EXPECT_TRUE(workshop.sourceIsDirty());
    EXPECT_TRUE(workshop.saveSource());
    EXPECT_FALSE(workshop.sourceIsDirty());
    EXPECT_EQ(workshop.status(), "Saved Library.sb to the library package.");
    EXPECT_EQ(readFile(package / "Sources" / "Library.sb"), "Sub Hello\n  TextWindow.WriteLine(1)\nEndSub\n");

    // A write that fails leaves the edit unsaved and says why.
    workshop.setSourceText("changed");
    // Removing Sources makes the next write fail. The test first makes the same writeAtomically
    // call itself to capture the exact exception text, so the alert can be matched without
    // hard-coding the message.
    fs::remove_all(package / "Sources");
    std::string reason;
    try {
        BasicFileOperations::writeAtomically(package / "Sources" / "Library.sb", "changed");
    } catch (const std::exception& error) {
        reason = error.what();
    }
    ASSERT_FALSE(reason.empty());
    // On a failed write, saveSource returns false and the edit stays marked dirty, so it is not
    // lost.
    EXPECT_FALSE(workshop.saveSource());
    EXPECT_TRUE(workshop.sourceIsDirty());
    ASSERT_TRUE(eventually([] { return alert() != nullptr; }));
    // The alert text is "Couldn't save your code. " followed by the write's own reason.
    EXPECT_EQ(alert()->text(), QString::fromStdString("Couldn't save your code. " + reason));
    alert()->close();
}

TEST_F(ShelfTest, WorkshopReportsADownloadedPackageItCannotOpen)
{
    LibraryBuilderWorkspace workshop;
    // The manifest's name is a number instead of a string. write returns the file's path, so
    // parent_path gives the Broken.sblib folder.
    const fs::path broken = folder_.write("Broken.sblib/manifest.json", "{\"name\": 3}").parent_path();
    std::string reason;
    try {
        // Asks the loader directly for its error text, so the expected alert can be built from it.
        BasicSourceLibraryLoader::source(broken);
    } catch (const std::exception& error) {
        reason = error.what();
    }
    ASSERT_FALSE(reason.empty());
    EXPECT_FALSE(open(workshop, broken));
    ASSERT_TRUE(eventually([] { return alert() != nullptr; }));
    EXPECT_EQ(alert()->text(), QString::fromStdString("The downloaded library could not be opened. " + reason));
    alert()->close();
    // A failed open leaves no package recorded in the workshop.
    EXPECT_FALSE(workshop.packageURL().has_value());
}

TEST_F(ShelfTest, TheShelfCommandPresentsAFreshShelfThatSavesThroughTheWorkshop)
{
    // The registry serves an empty list, so the shelf settles with zero packages.
    serve(nlohmann::json::array());
    LibraryBuilderWorkspace workshop;
    // makeRegistryClient is the factory the shelf gets its client from; pointing it at the
    // fixture's client routes requests to the served list.
    workshop.makeRegistryClient = [this] { return client(); };
    const fs::path current = folder_.package("Current.sblib", "Current", "Current", "x = 1\n");
    ASSERT_TRUE(open(workshop, current));
    // Leaves the open package with an unsaved edit, so the shelf's inputs report it as dirty.
    workshop.setSourceText("x = 2\n");
    const fs::path downloaded = folder_.package("Other.sblib", "Other", "Other", "y = 1\n");

    workshop.presentShelf();
    ORVRegistryShelfView* shelf = workshop.shelf();
    ASSERT_NE(shelf, nullptr);
    ASSERT_TRUE(
        eventually([&] { return !shelf->model().state().isLoading && !shelf->model().state().packages.size(); }));
    // When presented, the shelf takes the workshop's open package and its dirty flag as inputs.
    EXPECT_EQ(shelf->model().inputs().currentPackageURL, current);
    EXPECT_TRUE(shelf->model().inputs().currentPackageIsDirty);
    // The publish button exists here because a package is open; the ribbon test below shows it
    // missing when none is.
    EXPECT_NE(shelf->findChild<QPushButton*>("publishButton"), nullptr);

    // Puts the model straight into the state reached after a download, which raises the
    // replace-library question.
    shelf->model().update([&](ORVRegistryShelfState& state) {
        state.pendingDownloadedPackageURL = downloaded;
        state.showingOpenDownloadedPackageConfirmation = true;
    });
    ASSERT_TRUE(eventually([] { return dialog("Replace your current library?") != nullptr; }));
    press(dialog("Replace your current library?"), "Save Current Library & Open");
    // The dirty source is written to the current package before the downloaded one is opened.
    EXPECT_EQ(readFile(current / "Sources" / "Library.sb"), "x = 2\n");
    ASSERT_TRUE(eventually([&] { return workshop.packageURL() == downloaded; }));
    EXPECT_EQ(workshop.sourceText(), "y = 1\n");
    // After opening the download, the shelf closes and shelf() returns null.
    EXPECT_TRUE(eventually([&] { return workshop.shelf() == nullptr; })); // closed and gone

    workshop.presentShelf(); // a new presentation starts from scratch
    ASSERT_NE(workshop.shelf(), nullptr);
    EXPECT_EQ(workshop.shelf()->model().state().statusMessage, ORVRegistryShelfState::initialStatus);
    // The new shelf's inputs follow the package that was just opened, not the earlier one.
    EXPECT_EQ(workshop.shelf()->model().inputs().currentPackageURL, downloaded);
    workshop.shelf()->reject();
}

TEST_F(ShelfTest, TheRibbonsOnlineShelfCommandPresentsTheShelfOverTheLibraryBuilderPage)
{
    serve(nlohmann::json::array({package("math", "Math Helpers", "1.1.0", {"1.1.0"})}));
    OrvantaMainWindow window;
    // install parents the workshop to the main window's library builder slot and puts its command
    // ribbon in the ribbon slot.
    LibraryBuilderWorkspace* workshop = WorkshopInstallation::install(window);
    ASSERT_EQ(workshop->parentWidget(), window.libraryBuilderSlot());
    workshop->makeRegistryClient = [this] { return client(); };
    window.show();
    // The ribbon's buttons use their title as object name, so "Online Shelf" finds the shelf
    // command.
    auto* command = window.libraryBuilderRibbonSlot()->findChild<QToolButton*>("Online Shelf");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->text(), "Online Shelf");
    command->click();
    // The click presents the shelf before returning, so it is checked without waiting.
    ASSERT_NE(workshop->shelf(), nullptr);
    EXPECT_TRUE(workshop->shelf()->isVisible());
    EXPECT_TRUE(eventually([&] { return workshop->shelf()->model().state().packages.size() == 1; }));
    EXPECT_EQ(workshop->shelf()->findChild<QPushButton*>("publishButton"), nullptr); // no package is open
    workshop->shelf()->reject();
}

TEST_F(ShelfTest, AShelfFromTheWorkshopKeepsTheImportedTokenInTheKeyring)
{
    // Runs only when SECRET_BACKEND is "file", the tests' file keyring; otherwise the test is
    // skipped.
    const char* backend = std::getenv("SECRET_BACKEND");
    if (!backend || std::string(backend) != "file") GTEST_SKIP() << "needs the tests' file keyring";
    serve(nlohmann::json::array());
    LibraryBuilderWorkspace workshop;
    workshop.makeRegistryClient = [this] { return client(); };
    ASSERT_TRUE(open(workshop, folder_.package("Current.sblib", "Current", "Current", "x = 1\n")));
    workshop.presentShelf();
    // The token file has a leading space and a trailing "\r\n". The stored value still equals
    // publisherToken, so import trims that whitespace.
    workshop.shelf()->model().importPublisherToken(folder_.write(".publisher-token", " " + publisherToken + "\r\n"));
    EXPECT_EQ(workshop.shelf()->findChild<QPushButton*>("tokenButton")->text(), "Publisher Ready");
    // After import the token is held by the credential store, not only by the shelf's model.
    EXPECT_EQ(ORVRegistryPublisherCredentials::load(), publisherToken);
    workshop.shelf()->reject();
    ASSERT_TRUE(eventually([&] { return workshop.shelf() == nullptr; }));

    workshop.presentShelf(); // the next shelf reads the keyring when it is made
    // publisherTokenConfigured is true on this fresh shelf with no second import.
    EXPECT_TRUE(workshop.shelf()->model().state().publisherTokenConfigured);
    EXPECT_EQ(workshop.shelf()->findChild<QPushButton*>("tokenButton")->text(), "Publisher Ready");
    workshop.shelf()->reject();
}
