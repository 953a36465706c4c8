// The welcome and create screens inside a real workshop, with package folders and project roots
// in temporary folders.
#include "Workshop/LibraryBuilderWorkspace.hpp"
#include "Workshop/LibraryWorkshopCommands.hpp"
#include "Workshop/LibraryWorkshopCreateScreen.hpp"
#include "Workshop/LibraryWorkshopSurfaces.hpp"
#include "Workshop/LibraryWorkshopWelcomeScreen.hpp"

#include "ModuleTestFolder.hpp"
#include "Shelf/ORVRegistryShelfView.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace fs = std::filesystem;

namespace {

// Each test gets a new temporary folder holding a minimal project (Package.swift plus
// Sources/DidirOdizuLanguage) set as the root, and a workshop shown at 1000 by 760.
class WelcomeAndCreate : public ::testing::Test {
protected:
    WelcomeAndCreate()
    {
        folder_.write("Orvanta/Package.swift", "// swift-tools-version:5.9\n");
        folder_.folder("Orvanta/Sources/DidirOdizuLanguage");
        workshop_.update([this](LibraryWorkshopState& state) { state.projectRoot = folder_ / "Orvanta"; });
        workshop_.resize(1000, 760);
        workshop_.show();
        // Processing events after show lets layout and visibility settle, so size and isVisible
        // checks in the tests see real values.
        QApplication::processEvents();
    }
    ~WelcomeAndCreate() override
    {
        // An error alert left open by a test is closed before the workshop is destroyed.
        if (QMessageBox* alert = workshop_.errorAlert()) alert->close();
    }

    // These helpers assume the workshop owns exactly one screen of each type and dereference the
    // lookup directly.
    LibraryWorkshopWelcomeScreen& welcome() { return *workshop_.findChild<LibraryWorkshopWelcomeScreen*>(); }
    LibraryWorkshopCreateScreen& create() { return *workshop_.findChild<LibraryWorkshopCreateScreen*>(); }
    QString text(const char* name) { return create().findChild<QLabel*>(name)->text(); }
    QPushButton* createButton() { return create().findChild<QPushButton*>("createMyLibrary"); }
    LibraryWorkshopCardButton* starterCard(const char* rawValue)
    {
        // Starter cards are named "starter." plus the raw value, so "math" finds starter.math.
        return create().findChild<LibraryWorkshopCardButton*>(QStringLiteral("starter.") + rawValue);
    }
    bool isSelected(const char* rawValue)
    {
        // A card counts as selected when its selectedMark label is not hidden; the test does not
        // rely on a checked state.
        return !starterCard(rawValue)->findChild<QLabel*>("selectedMark")->isHidden();
    }
    // selectAll first, so typing replaces the old name. For an empty string no keys are typed, so
    // Delete removes the selected text and leaves the field empty.
    void type(const QString& typed)
    {
        auto* name = create().findChild<QLineEdit*>("libraryName");
        name->selectAll();
        QTest::keyClicks(name, typed);
        if (typed.isEmpty()) QTest::keyClick(name, Qt::Key_Delete);
    }
    // Kind buttons are found by raw value names such as portableBASIC and swiftNative.
    void chooseKind(const char* rawValue) { create().findChild<QPushButton*>(rawValue)->click(); }

    // folder_ is declared before workshop_, so the workshop is built after the folder exists and
    // destroyed before the folder is removed.
    ModuleTestFolder folder_;
    LibraryBuilderWorkspace workshop_;
};

} // namespace

TEST_F(WelcomeAndCreate, TheWelcomeCardsLeadToTheCreateScreenTheOpenDialogAndTheDictionaryTools)
{
    // A workshop with no package open starts on the welcome slot.
    EXPECT_EQ(workshop_.currentScreen(), workshop_.welcomeSlot());
    auto cards = welcome().findChildren<LibraryWorkshopCardButton*>("welcomeAction");
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0]->text(), "Create a library");
    EXPECT_EQ(cards[0]->findChild<QLabel*>("link")->text(), "Get started");
    EXPECT_EQ(cards[1]->text(), "Open a library");
    EXPECT_EQ(cards[1]->findChild<QLabel*>("link")->text(), "Choose package");
    // The create card must be at least 142 pixels tall, and both cards share one width.
    EXPECT_GE(cards[0]->height(), 142);
    EXPECT_EQ(cards[0]->width(), cards[1]->width());

    // Open a library: the dialog's answer is loaded.
    const fs::path package = folder_.package("Greeting.sblib", "Greeting", "Greeting", "Sub Greeting_Hello\nEndSub\n");
    // Replacing the file dialog with a closure makes the open card load the prepared Greeting
    // package without user input.
    workshop_.choosePackageToOpen = [package] { return std::optional<fs::path>(package); };
    // The title label's geometry is in card coordinates, so its centre is a valid click point
    // inside the card.
    QTest::mouseClick(cards[1], Qt::LeftButton, {}, cards[1]->findChild<QLabel*>("title")->geometry().center());
    // Loading may finish after the click returns, so the test waits up to 20 seconds for the
    // package URL.
    EXPECT_TRUE(QTest::qWaitFor([&] { return workshop_.state().packageURL == package; }, 20000));
    EXPECT_EQ(workshop_.currentScreen(), workshop_.projectSlot());
    // Closing the package returns the workshop to the welcome screen, so the remaining welcome
    // controls can be reached.
    workshop_.closePackage();

    welcome().findChild<QPushButton*>("referenceDictionaryLink")->click();
    EXPECT_TRUE(workshop_.state().showingDictionaryTools);

    // The shelf card presents the registry shelf (here on a port nobody serves).
    workshop_.makeRegistryClient = [] {
        return ORVRegistryClient("http://127.0.0.1:9", ORVRegistryClient::sharedSession());
    };
    auto* shelf = welcome().findChild<LibraryWorkshopCardButton*>("shelfCard");
    ASSERT_NE(shelf, nullptr);
    QTest::mouseClick(shelf, Qt::LeftButton);
    EXPECT_TRUE(workshop_.state().showingRegistryShelf);
    ASSERT_NE(workshop_.shelf(), nullptr);
    // After reject the flag clears through the event loop, so the test waits instead of checking
    // at once.
    workshop_.shelf()->reject();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !workshop_.state().showingRegistryShelf; }, 20000));

    // The click lands 8 pixels above the card's bottom, away from the title, showing that the
    // whole card opens the create screen.
    QTest::mouseClick(cards[0], Qt::LeftButton, {}, QPoint(cards[0]->width() / 2, cards[0]->height() - 8));
    EXPECT_TRUE(workshop_.state().showingCreate);
    EXPECT_EQ(workshop_.currentScreen(), workshop_.createSlot());
}

TEST_F(WelcomeAndCreate, TheInitialFormPreviewsTheNamespaceAndCanCreate)
{
    workshop_.update([](LibraryWorkshopState& state) { state.showingCreate = true; });
    EXPECT_EQ(text("previewText"), "Your BASIC commands will start with");
    // The default name yields MyFirstLibrary; a native library's commands are shown with a dot
    // after the namespace.
    EXPECT_EQ(text("previewIdentifier"), "MyFirstLibrary.");
    EXPECT_EQ(text("kindExplanation"),
              "Swift native libraries expose reviewed Swift providers through the sandboxed Brisola.");
    EXPECT_TRUE(isSelected("math"));
    EXPECT_FALSE(isSelected("text"));
    EXPECT_TRUE(createButton()->isEnabled());
    // The save location shown is the project root's Extensions folder, and the note explains that
    // no location has to be chosen.
    EXPECT_EQ(text("saveLocation"), QString::fromStdString((folder_ / "Orvanta" / "Extensions").string()));
    EXPECT_EQ(text("locationNote"),
              "ORV will create the library in its Extensions folder. You don't need to choose a save location.");

    struct Starter {
        const char* rawValue;
        const char* count;
    };
    // Each starter has its own count line; "empty" uses a different phrase instead of a zero
    // count.
    for (const Starter& starter :
         {Starter{"math", "Includes 5 example command(s)"}, Starter{"text", "Includes 4 example command(s)"},
          Starter{"greeting", "Includes 1 example command(s)"}, Starter{"empty", "Start with no commands"}}) {
        EXPECT_EQ(starterCard(starter.rawValue)->findChild<QLabel*>("count")->text(), starter.count);
    }
}

TEST_F(WelcomeAndCreate, ABlankNameOrAMissingProjectRootDisablesCreating)
{
    workshop_.update([](LibraryWorkshopState& state) { state.showingCreate = true; });
    struct Case {
        QString name;
        bool hasRoot;
        QString identifier;
        bool enabled;
    };
    // Blank or whitespace names preview MyLibrary. and disable Create. "text tools, part 2"
    // capitalises each word and drops spaces and punctuation, giving TextToolsPart2. "2D shapes"
    // starts with a digit, so it gets the Library prefix. A valid name without a root still
    // disables Create.
    const Case cases[] = {
        {"", true, "MyLibrary.", false},
        {"   ", true, "MyLibrary.", false},
        {"text tools, part 2", true, "TextToolsPart2.", true},
        {"2D shapes", true, "Library2DShapes.", true},
        {"Geometry", false, "Geometry.", false},
    };
    for (const Case& c : cases) {
        // The trace labels each failure with the case's name, because all cases share one set of
        // assertions.
        SCOPED_TRACE(c.name.toStdString());
        // The root is set before typing, so the button state reflects both the name and the root.
        workshop_.update([&](LibraryWorkshopState& state) {
            state.projectRoot = c.hasRoot ? std::optional<fs::path>(folder_ / "Orvanta") : std::nullopt;
        });
        type(c.name);
        EXPECT_EQ(workshop_.state().libraryName, c.name);
        EXPECT_EQ(text("previewIdentifier"), c.identifier);
        EXPECT_EQ(createButton()->isEnabled(), c.enabled);
    }
    // Without a root the orange note shows even while More options is collapsed.
    EXPECT_FALSE(workshop_.state().showingMoreOptions);
    // These checks see the last case, the one without a root.
    EXPECT_TRUE(create().findChild<QWidget*>("moreOptionsContent")->isHidden());
    EXPECT_EQ(text("saveLocation"), "Choose your ORV source project folder");
    EXPECT_FALSE(create().findChild<QLabel*>("locationNote")->isHidden());
    EXPECT_EQ(text("locationNote"),
              "ORV couldn't find its project folder automatically. Open More options and "
              "choose the folder containing Package.swift.");
    EXPECT_EQ(create().findChild<QLabel*>("locationNoteSymbol")->accessibleName(), "info.circle.fill");
}

TEST_F(WelcomeAndCreate, ThePortableFormatHidesTheNativeSectionsAndKeepsTheirValues)
{
    workshop_.update([](LibraryWorkshopState& state) {
        state.showingCreate = true;
        state.showingMoreOptions = true;
    });
    // Greeting is chosen before switching kinds; the later checks prove the choice survives a
    // round trip through the portable format.
    QTest::mouseClick(starterCard("greeting"), Qt::LeftButton);
    EXPECT_TRUE(isSelected("greeting"));
    EXPECT_FALSE(isSelected("math"));

    chooseKind("portableBASIC");
    EXPECT_EQ(workshop_.state().packageKind, LibraryWorkshopPackageKind::portableBASIC);
    EXPECT_EQ(text("previewText"), "Your public BASIC routines will start with");
    // Portable routines join namespace and name with an underscore, as in Greeting_Hello, rather
    // than a dot.
    EXPECT_EQ(text("previewIdentifier"), "MyFirstLibrary_");
    EXPECT_EQ(text("kindExplanation"),
              "Portable BASIC libraries contain .sb routines interpreted directly by ORV. "
              "No Swift compiler or native permission is required.");
    EXPECT_TRUE(create().findChild<QWidget*>("startingPoint")->isHidden());
    // isVisibleTo is used because More options is open: the author field is hidden by the portable
    // kind, while the save location stays shown.
    EXPECT_FALSE(create().findChild<QLineEdit*>("Author (optional)")->isVisibleTo(&create()));
    EXPECT_TRUE(create().findChild<QLabel*>("saveLocation")->isVisibleTo(&create()));
    EXPECT_TRUE(createButton()->isEnabled());

    // Switching back to native shows the starting point again with the earlier starter and default
    // description intact.
    chooseKind("swiftNative");
    EXPECT_FALSE(create().findChild<QWidget*>("startingPoint")->isHidden());
    EXPECT_TRUE(isSelected("greeting"));
    EXPECT_EQ(create().findChild<QLineEdit*>("Description")->text(), "A collection of helpful Didir Odizu commands.");
}

TEST_F(WelcomeAndCreate, ChoosingAProjectFolderChecksItsPackageAndLanguageFolders)
{
    workshop_.update([](LibraryWorkshopState& state) {
        state.showingCreate = true;
        state.projectRoot.reset();
    });
    // Half has Package.swift but no Sources/DidirOdizuLanguage, so it is rejected with an error
    // and the root stays unset.
    folder_.write("Half/Package.swift", "");
    const fs::path half = folder_ / "Half";
    // chooseFolder replaces the folder dialog, so each step controls what the chooser returns.
    create().chooseFolder = [half] { return std::optional<fs::path>(half); };
    create().chooseProjectRoot();
    EXPECT_FALSE(workshop_.state().projectRoot.has_value());
    EXPECT_TRUE(workshop_.state().showingError);
    EXPECT_EQ(workshop_.state().errorMessage,
              "That folder doesn't look like an ORV source project. It needs "
              "Package.swift and Sources/DidirOdizuLanguage.");
    EXPECT_EQ(text("saveLocation"), "Choose your ORV source project folder");
    // The alert is closed so it cannot block the steps that follow.
    if (QMessageBox* alert = workshop_.errorAlert()) alert->close();

    // An empty optional stands for a cancelled dialog and leaves the root unset without raising an
    // error.
    create().chooseFolder = [] { return std::optional<fs::path>(); }; // cancelled
    create().chooseProjectRoot();
    EXPECT_FALSE(workshop_.state().projectRoot.has_value());

    const fs::path root = folder_ / "Orvanta";
    create().chooseFolder = [root] { return std::optional<fs::path>(root); };
    // The button goes through the same chooser as chooseProjectRoot, and accepting the root
    // enables Create.
    create().findChild<QPushButton*>("chooseProjectRoot")->click();
    EXPECT_EQ(workshop_.state().projectRoot, root);
    EXPECT_EQ(text("saveLocation"), QString::fromStdString((root / "Extensions").string()));
    EXPECT_TRUE(createButton()->isEnabled());
}

TEST_F(WelcomeAndCreate, BackKeepsTheFormAndCreateMakesAPortablePackageAndOpensIt)
{
    workshop_.update([](LibraryWorkshopState& state) { state.showingCreate = true; });
    type("Word Games");
    chooseKind("portableBASIC");
    // Back returns to the welcome screen but keeps the typed name and chosen kind in the form.
    create().findChild<QPushButton*>("back")->click();
    EXPECT_EQ(workshop_.currentScreen(), workshop_.welcomeSlot());

    // The New command, posted through the default command center, reopens the create screen with
    // the earlier form intact.
    LibraryWorkshopCommandCenter::defaultCenter().post(LibraryWorkshopCommands::orvLibraryBuilderNew);
    EXPECT_EQ(workshop_.currentScreen(), workshop_.createSlot());
    EXPECT_EQ(create().findChild<QLineEdit*>("libraryName")->text(), "Word Games");
    EXPECT_EQ(text("previewIdentifier"), "WordGames_");

    createButton()->click();
    // A portable package is a WordGames.sblib folder with a manifest.json file inside; creating it
    // opens the package on the project screen.
    const fs::path made = folder_ / "Orvanta" / "Extensions" / "WordGames.sblib";
    EXPECT_TRUE(fs::is_regular_file(made / "manifest.json"));
    EXPECT_EQ(workshop_.state().packageURL, made);
    EXPECT_FALSE(workshop_.state().showingCreate);
    EXPECT_EQ(workshop_.currentScreen(), workshop_.projectSlot());
    EXPECT_EQ(workshop_.status(),
              "Created portable WordGames.sblib. Edit its BASIC source, then validate and install it.");
}
