// The build page over the states of an open package and its dependency review.
#include "Workshop/LibraryBuilderWorkspace.hpp"
#include "Workshop/LibraryWorkshopBuildPage.hpp"
#include "Workshop/WorkshopTestSupport.hpp"

#include "Shelf/ORVRegistryShelfModel.hpp"
#include "Shelf/ORVRegistryShelfView.hpp"

#include <QLabel>
#include <QPushButton>

namespace fs = std::filesystem;
using WorkshopTesting::Folder;
using Classification = BasicSwiftPackageDependencyClassification;

namespace {

// Builds a real LibraryBuilderWorkspace and a build page over it. workshop_ is declared before
// page_, so it exists when the page is constructed and outlives it.
class BuildPage : public ::testing::Test {
protected:
    BuildPage() : page_(workshop_)
    {
        page_.resize(900, 1000);
        page_.show();
    }

    // A package as loading leaves it; `native` chooses the kind.
    void open(bool native, std::vector<fs::path> sources, const std::function<void(LibraryWorkshopState&)>& more = {})
    {
        // The page follows the workshop's state. processEvents lets its refresh run before the
        // test inspects the widgets.
        workshop_.update([&](LibraryWorkshopState& state) {
            // native picks a .swlib folder with a Swift manifest, or a .sblib folder with a source
            // manifest; the other manifest is reset, so only one is ever set.
            state.packageURL = folder_.root() / (native ? "Demo.swlib" : "Demo.sblib");
            if (native) {
                BasicSwiftLibraryManifest manifest;
                manifest.name = "Demo Tools";
                manifest.version = "1.0.0";
                manifest.namespaceName = "Demo";
                state.packageManifest = manifest;
                state.sourceLibraryManifest.reset();
            } else {
                state.packageManifest.reset();
                state.sourceLibraryManifest =
                    BasicSourceLibraryManifest{1, "Demo Tools", "1.0.0", "Demo", "Sources/Library.sb", true};
            }
            state.sourceFiles = sources;
            // The first source file becomes sourceURL; with no sources there is none.
            state.sourceURL = sources.empty() ? std::nullopt : std::optional<fs::path>(sources.front());
            // The two Sub declarations give "2 declared routines" for a source library, and the
            // single entry gives "1 autocomplete entries" for a native one.
            state.sourceText = "Sub Demo_A\nEndSub\nSub Demo_B\nEndSub\n";
            state.libraryEntries = {BasicLibraryEntry("Demo", "A", "Demo.A()", "", "method", std::nullopt,
                                                      BasicLibraryExecutionStatus::native)};
            // more runs after the defaults, so a case can override any field set above.
            if (more) more(state);
        });
        QApplication::processEvents();
    }

    // Collects the texts of labels with this object name that would be visible with the page, in
    // findChildren order.
    QStringList visibleTexts(const char* name)
    {
        QStringList found;
        for (QLabel* label : page_.findChildren<QLabel*>(QString::fromLatin1(name)))
            if (label->isVisibleTo(&page_)) found << label->text();
        return found;
    }
    // Hidden widgets with the same name are skipped, so null means the page does not show such a
    // widget.
    QWidget* visible(const char* name)
    {
        for (QWidget* widget : page_.findChildren<QWidget*>(QString::fromLatin1(name)))
            if (widget->isVisibleTo(&page_)) return widget;
        return nullptr;
    }
    // Buttons are found by an object name equal to their title; the cast gives null if the visible
    // widget is not a QPushButton.
    QPushButton* button(const char* title) { return qobject_cast<QPushButton*>(visible(title)); }
    // Symbol names of the checks, in order.
    QStringList checkSymbols()
    {
        QStringList found;
        // Each visible buildCheck carries a "symbol" label whose accessible name is the symbol,
        // such as "checkmark.circle.fill".
        for (QWidget* check : page_.findChildren<QWidget*>("buildCheck"))
            if (check->isVisibleTo(&page_)) found << check->findChild<QLabel*>("symbol")->accessibleName();
        return found;
    }

    Folder folder_;
    LibraryBuilderWorkspace workshop_;
    LibraryWorkshopBuildPage page_;
};

// Every inspection shares the path "path: ../Orvanta". The path shows only in lines for bundled
// dependencies; blocked lines read "name: detail".
BasicSwiftPackageDependencyInspection inspection(const char* name, Classification classification, const char* detail)
{
    return {name, "path: ../Orvanta", std::nullopt, classification, detail};
}

} // namespace

TEST_F(BuildPage, TheChecksDescribeEachKindOfPackage)
{
    // One source file of a .sblib package: three checkmarks, plus an info symbol for the line "Not
    // included · does not affect linking".
    const fs::path source = folder_.write("Demo.sblib/Sources/Library.sb", "");
    open(false, {source});
    EXPECT_EQ(visibleTexts("title").front(), "Validate your source library");
    EXPECT_EQ(visibleTexts("detail"),
              (QStringList{"Demo Tools", "1 source file(s)", "2 declared routines",
                           "Not included · does not affect linking"}));
    EXPECT_EQ(checkSymbols(),
              (QStringList{"checkmark.circle.fill", "checkmark.circle.fill", "checkmark.circle.fill", "info.circle"}));
    // A source library shows neither the host build card nor the dependency section.
    EXPECT_EQ(visible("hostBuildCard"), nullptr);
    EXPECT_EQ(visible("dependencySection"), nullptr);
    EXPECT_TRUE(button("Install & Enable") && button("Install & Enable")->isEnabled());

    // A native package with no sources and an example file: the source-count check gets the
    // exclamation symbol and the rest get checkmarks.
    open(true, {}, [this](LibraryWorkshopState& state) { state.exampleURL = folder_.root() / "Usage.sb"; });
    EXPECT_EQ(visibleTexts("title").front(), "Link your library to the host");
    EXPECT_EQ(visibleTexts("detail"),
              (QStringList{"Demo Tools", "0 source file(s)", "1 autocomplete entries", "Usage example included"}));
    EXPECT_EQ(checkSymbols(),
              (QStringList{"checkmark.circle.fill", "exclamationmark.circle", "checkmark.circle.fill",
                           "checkmark.circle.fill"}));
    // Link to Host is disabled in this state, while publishing stays enabled.
    EXPECT_FALSE(button("Link to Host")->isEnabled());
    EXPECT_EQ(button("Install & Enable"), nullptr);
    EXPECT_TRUE(button("Publish to Online Shelf")->isEnabled());
    EXPECT_EQ(visibleTexts("architecture"), QStringList{"Current computer architecture"});

    // Publishing presents the registry shelf for the open package (here on a port nobody serves).
    workshop_.makeRegistryClient = [] {
        return ORVRegistryClient("http://127.0.0.1:9", ORVRegistryClient::sharedSession());
    };
    // Publishing sets showingRegistryShelf and presents the shelf with the open package's folder
    // as its current package.
    button("Publish to Online Shelf")->click();
    EXPECT_TRUE(workshop_.state().showingRegistryShelf);
    ASSERT_NE(workshop_.shelf(), nullptr);
    EXPECT_EQ(workshop_.shelf()->model().inputs().currentPackageURL, folder_.root() / "Demo.swlib");
    workshop_.shelf()->reject();
    // Rejecting the shelf clears showingRegistryShelf, which may happen later, so it is polled.
    EXPECT_TRUE(WorkshopTesting::eventually([&] { return !workshop_.state().showingRegistryShelf; }));
}

TEST_F(BuildPage, TheDependencySectionShowsOneStateAndGuardsLinking)
{
    // Each case puts the review into one state and names the only label that should be visible,
    // its text, the expected dependency lines and whether linking is allowed.
    struct Case {
        const char* name;
        std::function<void(LibraryWorkshopState&)> state;
        const char* label; // object name of the state's label
        QString text;
        QStringList lines;
        bool linkEnabled;
    };
    const std::vector<Case> cases{
        {"running",
         [](LibraryWorkshopState& s) {
             s.isInspectingDependencies = true;
             s.dependencyInspectionProgress = "Reading Package.swift…";
         },
         "reviewRunning",
         "Reading Package.swift…",
         {},
         false},
        {"failed",
         [](LibraryWorkshopState& s) { s.dependencyInspectionError = "The review stopped after 20 seconds."; },
         "reviewFailed",
         "Dependency inspection did not finish",
         {"The review stopped after 20 seconds."},
         false},
        {"blocked with declarations",
         [](LibraryWorkshopState& s) {
             // Only the external and unresolved inspections get bullets; the bundled one is left
             // out. The manifest's declared dependencies add one more line listing all of them as
             // name (requirement), whatever their third field holds.
             s.dependencyInspections = {inspection("Orvanta", Classification::bundledORV, "Bundled"),
                                        inspection("Charts", Classification::external, "Outside the checkout"),
                                        inspection("Vague", Classification::unresolved, "Not found")};
             s.packageManifest->dependencies = {{"Charts", "from:1.0.0", std::nullopt},
                                                {"Plot", "exact:2.1.0", std::string("registry")}};
         },
         "linkingBlocked",
         "External or unresolved dependencies block linking",
         {"• Charts: Outside the checkout", "• Vague: Not found",
          "The .swlib dependency list is not resolved by the source-linker: Charts (from:1.0.0), Plot (exact:2.1.0)"},
         false},
        {"blocked by declarations alone",
         [](LibraryWorkshopState& s) {
             // Declared dependencies alone block linking, even with no inspections.
             s.packageManifest->dependencies = {{"Charts", "from:1.0.0", std::nullopt}};
         },
         "linkingBlocked",
         "External or unresolved dependencies block linking",
         {"The .swlib dependency list is not resolved by the source-linker: Charts (from:1.0.0)"},
         false},
        {"blocked without declarations",
         [](LibraryWorkshopState& s) {
             s.dependencyInspections = {inspection("Vague", Classification::unresolved, "Not found")};
         },
         "linkingBlocked",
         "External or unresolved dependencies block linking",
         {"• Vague: Not found"},
         false},
        {"bundled only",
         [](LibraryWorkshopState& s) {
             // With only bundled dependencies the review passes, and the line adds the path
             // between name and detail.
             s.dependencyInspections = {inspection("Orvanta", Classification::bundledORV, "Bundled with ORV")};
         },
         "reviewPassed",
         "Bundled ORV dependencies verified in host build graph",
         {"• Orvanta · path: ../Orvanta · Bundled with ORV"},
         true},
        {"none", [](LibraryWorkshopState&) {}, "reviewPassed", "No package dependencies detected", {}, true},
    };
    const fs::path source = folder_.write("Demo.swlib/Sources/Demo/Demo.swift", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Running, error and inspections are cleared first so nothing carries over from the
        // previous case. Declared dependencies are cleared too, because open sets a fresh
        // manifest.
        open(true, {source}, [&](LibraryWorkshopState& state) {
            state.isInspectingDependencies = false;
            state.dependencyInspectionError.reset();
            state.dependencyInspections.clear();
            c.state(state);
        });
        QWidget* section = visible("dependencySection");
        ASSERT_NE(section, nullptr);
        int states = 0;
        for (const char* name : {"reviewRunning", "reviewFailed", "linkingBlocked", "reviewPassed"})
            states += visible(name) ? 1 : 0;
        // Whatever the state, exactly one of the four review labels is visible.
        EXPECT_EQ(states, 1);
        ASSERT_NE(visible(c.label), nullptr);
        EXPECT_EQ(visible(c.label)->findChild<QLabel*>("text")->text(), c.text);
        EXPECT_EQ(visibleTexts("dependencyLine"), c.lines);
        EXPECT_EQ(button("Link to Host")->isEnabled(), c.linkEnabled);
        // The retry button appears only in the failed state.
        EXPECT_EQ(button("Retry dependency check") != nullptr, std::string(c.name) == "failed");
    }

    // A portable package in the same state ignores the review.
    open(false, {source}, [](LibraryWorkshopState& state) { state.isInspectingDependencies = true; });
    // For a .sblib package an inspection in progress has no effect: Validate & Save stays enabled.
    EXPECT_TRUE(button("Validate & Save")->isEnabled());
}

TEST_F(BuildPage, RetryRunsTheReviewAgainAndTheConfigurationIsStored)
{
    const fs::path source = folder_.write("Demo.swlib/Sources/Demo/Demo.swift", "");
    // The hook returns one bundled inspection without running a real review; its progress callback
    // is ignored.
    workshop_.inspectDependencies = [](const fs::path&, const std::optional<fs::path>&, const std::optional<fs::path>&,
                                       const std::function<void(const std::string&)>&) {
        return std::vector<BasicSwiftPackageDependencyInspection>{
            inspection("Orvanta", Classification::bundledORV, "Bundled with ORV")};
    };
    open(true, {source}, [](LibraryWorkshopState& state) { state.dependencyInspectionError = "Timed out."; });
    EXPECT_FALSE(button("Link to Host")->isEnabled());
    // Retry runs the hook again; the result arrives later, so the passed label is polled.
    button("Retry dependency check")->click();
    ASSERT_TRUE(WorkshopTesting::eventually([&] { return visible("reviewPassed") != nullptr; }));
    EXPECT_EQ(visibleTexts("dependencyLine"), QStringList{"• Orvanta · path: ../Orvanta · Bundled with ORV"});
    EXPECT_TRUE(button("Link to Host")->isEnabled());

    // The configuration starts as "release". Clicking debug stores "debug" and leaves exactly one
    // of the two buttons checked.
    EXPECT_EQ(workshop_.state().hostBuildConfiguration, "release");
    qobject_cast<QPushButton*>(visible("debug"))->click();
    EXPECT_EQ(workshop_.state().hostBuildConfiguration, "debug");
    EXPECT_TRUE(qobject_cast<QPushButton*>(visible("debug"))->isChecked());
    EXPECT_FALSE(qobject_cast<QPushButton*>(visible("release"))->isChecked());
}

TEST_F(BuildPage, WithoutAPackageEveryButtonIsDisabled)
{
    // No packageURL is set, so stray sources and an error leave every action disabled.
    workshop_.update([](LibraryWorkshopState& state) {
        state.sourceFiles = {"/tmp/Stray.swift"};
        state.dependencyInspectionError = "Timed out.";
    });
    QApplication::processEvents();
    EXPECT_FALSE(button("Link to Host")->isEnabled());
    EXPECT_FALSE(button("Publish to Online Shelf")->isEnabled());
    // The retry button is shown because of the error, but clicking it starts no inspection without
    // a package.
    button("Retry dependency check")->click();
    EXPECT_FALSE(workshop_.state().isInspectingDependencies);
}
