// The project view of an open package: navigation, overview, package settings, code, example and
// build pages, shown in a real workshop. Portable packages are real folders; native packages are
// given as the state their loading produces (parsing them needs the Swift toolchain).
#include "Workshop/LibraryBuilderWorkspace.hpp"
#include "Workshop/LibraryWorkshopCodePage.hpp"
#include "Workshop/LibraryWorkshopExamplePage.hpp"
#include "Workshop/LibraryWorkshopPackageSettingsPage.hpp"
#include "Workshop/LibraryWorkshopProjectNavigation.hpp"
#include "Workshop/LibraryWorkshopProjectView.hpp"
#include "Workshop/LibraryWorkshopSurfaces.hpp"
#include "Workshop/WorkshopTestSupport.hpp"

#include "LibraryPackageManifestEditor/LibraryPackageManifestEditor.hpp"
#include "Shell/OrvantaPalette.hpp"

#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace fs = std::filesystem;
using WorkshopTesting::Folder;

namespace {

// Each test gets a shown 1200 by 900 workshop and a temporary folder. The destructor closes any
// alert still open so no alert window outlives the test.
class ProjectPages : public ::testing::Test {
protected:
    ProjectPages()
    {
        workshop_.resize(1200, 900);
        workshop_.show();
        QApplication::processEvents();
    }
    ~ProjectPages() override
    {
        if (QMessageBox* alert = workshop_.errorAlert()) alert->close();
    }

    // The first project view under the workshop is dereferenced without a check, so it must exist
    // once the fixture has shown the workshop.
    LibraryWorkshopProjectView& project() { return *workshop_.findChild<LibraryWorkshopProjectView*>(); }
    LibraryWorkshopProjectNavigation& navigation() { return *project().navigation(); }
    QWidget& page(LibraryWorkshopPage which) { return *project().pageView(which); }
    // Pages change through state, as the real UI does; processEvents lets the project view switch
    // before the checks run.
    void go(LibraryWorkshopPage which)
    {
        workshop_.update([which](LibraryWorkshopState& state) { state.selectedPage = which; });
        QApplication::processEvents();
    }
    // The texts of the labels with this object name on a page, in creation order.
    QStringList texts(LibraryWorkshopPage which, const char* name)
    {
        // Only labels visible within the page are collected, so labels of the same name that the
        // page has hidden are left out.
        QStringList found;
        for (QLabel* label : page(which).findChildren<QLabel*>(QString::fromLatin1(name)))
            if (label->isVisibleTo(&page(which))) found << label->text();
        return found;
    }
    // Returns the first visible button or nullptr, which lets a test check that a button is not
    // offered.
    QPushButton* button(LibraryWorkshopPage which, const char* name)
    {
        for (QPushButton* found : page(which).findChildren<QPushButton*>(QString::fromLatin1(name)))
            if (found->isVisibleTo(&page(which))) return found;
        return nullptr;
    }

    fs::path openPortable(const std::string& source, const std::string* example = nullptr)
    {
        // Writes an enabled Greeting.sblib with Greeting as name and namespace, plus
        // Examples/Usage.sb when an example is given, then opens it.
        const fs::path package =
            folder_.portablePackage("Greeting.sblib", "Greeting", "Greeting", source, true, example);
        workshop_.loadPackage(package);
        QApplication::processEvents();
        return package;
    }

    // A native package as loading leaves it: manifest, discovered entries and source files.
    void showNative(std::vector<BasicLibraryEntry> entries, std::vector<fs::path> sources,
                    std::vector<BasicSwiftLibraryDependency> dependencies = {})
    {
        // The manifest is filled by hand; only files the test writes itself exist on disk.
        // Clearing sourceLibraryManifest makes the state read as a native package.
        BasicSwiftLibraryManifest manifest;
        manifest.name = "Demo Tools";
        manifest.version = "1.2.0";
        manifest.namespaceName = "Demo";
        manifest.product = "DemoTools";
        manifest.providerType = "DemoToolsProvider";
        manifest.dependencies = std::move(dependencies);
        const fs::path package = folder_.root() / "Demo.swlib";
        workshop_.update([&](LibraryWorkshopState& state) {
            state.packageURL = package;
            state.packageManifest = manifest;
            state.sourceLibraryManifest.reset();
            state.libraryEntries = std::move(entries);
            state.sourceFiles = sources;
            // sourceURL is the first source file, or empty when there are none, which the code
            // page then reports as having no file.
            state.sourceURL = sources.empty() ? std::nullopt : std::optional<fs::path>(sources.front());
            state.exampleURL.reset();
        });
        QApplication::processEvents();
    }

    Folder folder_;
    LibraryBuilderWorkspace workshop_;
};

BasicLibraryEntry entry(const char* name, const char* signature, const char* summary)
{
    // Every entry is in the "Demo" namespace, of kind "method", with native execution status.
    return BasicLibraryEntry("Demo", name, signature, summary, "method", std::nullopt,
                             BasicLibraryExecutionStatus::native);
}

} // namespace

TEST_F(ProjectPages, BothKindsListTheSameSixPagesAndTheHeaderNamesTheNamespace)
{
    // Both package kinds must show these six titles in the order of LibraryWorkshopPages::all.
    const QStringList titles{"Overview",      "Package Settings",   "Your Code",
                             "BASIC Example", "Dictionary Builder", "Link to Host"};
    auto rowTitles = [this] {
        QStringList shown;
        for (LibraryWorkshopPage which : LibraryWorkshopPages::all) shown << navigation().row(which)->text();
        return shown;
    };
    auto header = [this] { return navigation().findChild<QLabel*>("namespaceLine")->text(); };

    openPortable("Sub Greeting_Hello\nEndSub\n");
    EXPECT_EQ(workshop_.currentScreen(), workshop_.projectSlot());
    EXPECT_EQ(rowTitles(), titles);
    // The header shows the namespace followed by ".…"; the name label below it shows the
    // manifest's name.
    EXPECT_EQ(header(), "Greeting.…");
    EXPECT_EQ(navigation().findChild<QLabel*>("libraryName")->text(), "Greeting");
    EXPECT_EQ(navigation().width(), 205);

    // The same workshop is switched to a native package without closing the portable one, so the
    // navigation must rebuild from state.
    showNative({}, {});
    EXPECT_EQ(rowTitles(), titles);
    EXPECT_EQ(header(), "Demo.…");
    EXPECT_EQ(navigation().findChild<QLabel*>("libraryName")->text(), "Demo Tools");
}

TEST_F(ProjectPages, ANavigationRowSelectsItsPageAndDrawsItInTheAccentColour)
{
    openPortable("Sub Greeting_Hello\nEndSub\n");
    EXPECT_EQ(project().currentPageView(), &page(LibraryWorkshopPage::overview));
    LibraryWorkshopCardButton* build = navigation().row(LibraryWorkshopPage::build);
    // A click near the row's left edge at mid-height must select the page just as well as a click
    // on its title.
    QTest::mouseClick(build, Qt::LeftButton, {}, QPoint(10, build->height() / 2));
    EXPECT_EQ(workshop_.state().selectedPage, LibraryWorkshopPage::build);
    EXPECT_EQ(project().currentPageView(), &page(LibraryWorkshopPage::build));
    for (LibraryWorkshopPage which : LibraryWorkshopPages::all) {
        const bool selected = which == LibraryWorkshopPage::build;
        LibraryWorkshopCardButton* row = navigation().row(which);
        // The selected row is filled with the blue accent at 9% opacity and its title stylesheet
        // names the blue; every other row is transparent with no blue.
        EXPECT_EQ(row->fill().color(),
                  selected ? orvantaWithOpacity(OrvantaPalette::blue, 0.09) : QColor(Qt::transparent));
        EXPECT_EQ(row->findChild<QLabel*>("title")->styleSheet().contains(OrvantaPalette::blue.name()), selected);
    }
    // The advanced tools start collapsed; "Show package files" reveals the package folder.
    QStringList revealed;
    // revealFolder replaces the platform file browser so the revealed path can be checked.
    workshop_.revealFolder = [&](const QString& path) { revealed << path; };
    auto* advanced = navigation().findChild<QToolButton*>("advancedTools");
    auto* files = navigation().findChild<QPushButton*>("Show package files");
    EXPECT_FALSE(files->isVisibleTo(&navigation()));
    advanced->click();
    ASSERT_TRUE(files->isVisibleTo(&navigation()));
    files->click();
    EXPECT_EQ(revealed, QStringList{QString::fromStdString((folder_.root() / "Greeting.sblib").string())});
    // "Reference dictionaries" only sets showingDictionaryTools in state.
    navigation().findChild<QPushButton*>("Reference dictionaries")->click();
    EXPECT_TRUE(workshop_.state().showingDictionaryTools);
}

TEST_F(ProjectPages, TheOverviewOfANativePackageCountsAndListsItsCommands)
{
    showNative({}, {folder_.write("Demo.swlib/Sources/Demo/Demo.swift", "")});
    // The values read in creation order: 0 commands, 1 code file, version "1.2.0". mid(1, 3) skips
    // the first visible title label.
    EXPECT_EQ(texts(LibraryWorkshopPage::overview, "value"), (QStringList{"0", "1", "1.2.0"}));
    EXPECT_EQ(texts(LibraryWorkshopPage::overview, "title").mid(1, 3),
              (QStringList{"Commands", "Code files", "Version"}));
    // With no entries the overview shows the blank-starter note instead of a command list.
    EXPECT_EQ(texts(LibraryWorkshopPage::overview, "note"),
              QStringList{"This starter is blank. Add your first command in the Code section."});

    // Two entries give a count of 2, qualified names in the form namespace.name, and one summary
    // label, because Pi's empty summary is hidden.
    showNative({entry("Add", "Demo.Add(a, b)", "Adds two numbers."), entry("Pi", "Demo.Pi()", "")},
               {folder_.write("Demo.swlib/Sources/Demo/Demo.swift", "")});
    EXPECT_EQ(texts(LibraryWorkshopPage::overview, "value").front(), "2");
    EXPECT_EQ(texts(LibraryWorkshopPage::overview, "qualifiedName"), (QStringList{"Demo.Add", "Demo.Pi"}));
    EXPECT_EQ(texts(LibraryWorkshopPage::overview, "signature"), (QStringList{"Demo.Add(a, b)", "Demo.Pi()"}));
    EXPECT_EQ(texts(LibraryWorkshopPage::overview, "summary"), QStringList{"Adds two numbers."});
    EXPECT_TRUE(texts(LibraryWorkshopPage::overview, "note").isEmpty());

    // The fourth next step leads to the build page.
    LibraryWorkshopCardButton* check = nullptr;
    // The visible next-step row with this title is picked; its click must move the selection to
    // the build page and the navigation highlight with it.
    for (auto* row : page(LibraryWorkshopPage::overview).findChildren<LibraryWorkshopCardButton*>("nextStepRow"))
        if (row->isVisibleTo(&page(LibraryWorkshopPage::overview)) && row->text() == "Check and build the library")
            check = row;
    ASSERT_NE(check, nullptr);
    check->click();
    EXPECT_EQ(workshop_.state().selectedPage, LibraryWorkshopPage::build);
    EXPECT_EQ(navigation().row(LibraryWorkshopPage::build)->fill().color(),
              orvantaWithOpacity(OrvantaPalette::blue, 0.09));
}

TEST_F(ProjectPages, TheOverviewOfAPortablePackageCountsDeclaredRoutinesAndNeverListsEntries)
{
    // "Sub Greeting_Hello", "  sub Greeting_Bye" and "Sub Greeting_Wave()" are counted, giving 3;
    // "EndSub" and "SubX" are not.
    openPortable("Sub Greeting_Hello\n  sub Greeting_Bye\nEndSub\nSub Greeting_Wave()\nSubX\n");
    // A stray entry is injected to show that the portable overview ignores libraryEntries and
    // lists no commands.
    workshop_.update([](LibraryWorkshopState& state) { state.libraryEntries = {entry("Stray", "Stray()", "")}; });
    EXPECT_EQ(texts(LibraryWorkshopPage::overview, "value"), (QStringList{"3", "1", "1.4.0"}));
    EXPECT_EQ(texts(LibraryWorkshopPage::overview, "title").mid(1, 1), QStringList{"BASIC routines"});
    EXPECT_EQ(texts(LibraryWorkshopPage::overview, "note"),
              QStringList{"Portable BASIC routines live directly in the source file. Open Your Code to edit them."});
    EXPECT_TRUE(texts(LibraryWorkshopPage::overview, "qualifiedName").isEmpty());
}

TEST_F(ProjectPages, TheSettingsEditorIsMadeAfreshForEachPackageKindAndRevision)
{
    const fs::path package = openPortable("Sub Greeting_Hello\nEndSub\n");
    // A dependency inspection is placed in state, yet the editor for a portable package must
    // receive none.
    workshop_.update([](LibraryWorkshopState& state) {
        state.dependencyInspections = {
            {"Orvanta", "path: ../..", std::nullopt, BasicSwiftPackageDependencyClassification::bundledORV, "ok"}};
    });
    go(LibraryWorkshopPage::package);
    auto& settings = static_cast<LibraryWorkshopPackageSettingsPage&>(page(LibraryWorkshopPage::package));
    LibraryPackageManifestEditor* first = settings.editor();
    ASSERT_NE(first, nullptr);
    // The identity is the package path, then ".sblib-", then the revision; an editor is reused
    // only while that string is unchanged.
    EXPECT_EQ(first->objectName(),
              QString::fromStdString(package.string()) + ".sblib-" +
                  QString::number(workshop_.state().manifestEditorRevision));
    EXPECT_TRUE(first->inputs().packageDependencyInspections.empty());
    EXPECT_EQ(first->inputs().sourceManifest->name, "Greeting");

    // Raising the revision changes the identity, so the page must build a new editor instance.
    workshop_.update([](LibraryWorkshopState& state) { ++state.manifestEditorRevision; });
    ASSERT_NE(settings.editor(), nullptr);
    EXPECT_NE(settings.editor(), first);
    EXPECT_TRUE(settings.editor()->objectName().endsWith(".sblib-" +
                                                         QString::number(workshop_.state().manifestEditorRevision)));

    LibraryWorkshopState swlib;
    swlib.packageURL = "/Volumes/Work/Math.swlib";
    swlib.packageManifest = BasicSwiftLibraryManifest{};
    swlib.manifestEditorRevision = 3;
    // For a native package the suffix is ".swlib-", giving "/Volumes/Work/Math.swlib.swlib-3" for
    // revision 3.
    EXPECT_EQ(LibraryWorkshopPackageSettingsPage::editorIdentity(swlib), "/Volumes/Work/Math.swlib.swlib-3");

    LibraryBuilderWorkspace empty;
    // A page built over a workspace with no package has no editor and shows only the hint.
    LibraryWorkshopPackageSettingsPage without(empty);
    EXPECT_EQ(without.editor(), nullptr);
    EXPECT_EQ(without.findChild<QLabel*>("hint")->text(), "Open a library to edit its package settings.");
}

TEST_F(ProjectPages, TheCodePageEditsAndSavesTheSourceAndMarksItUnsavedUntilThen)
{
    const fs::path package = openPortable("Sub Greeting_Hello\nEndSub\n");
    go(LibraryWorkshopPage::code);
    auto& code = static_cast<LibraryWorkshopCodePage&>(page(LibraryWorkshopPage::code));
    EXPECT_EQ(texts(LibraryWorkshopPage::code, "title"), QStringList{"Your BASIC library code"});
    EXPECT_EQ(texts(LibraryWorkshopPage::code, "fileName"), QStringList{"Library.sb"});
    EXPECT_EQ(code.findChild<QLabel*>("fileSymbol")->accessibleName(), "text.alignleft");
    // With a single source file, the file picker stays hidden.
    EXPECT_FALSE(code.findChild<QComboBox*>("codeFile")->isVisibleTo(&code));
    EXPECT_EQ(code.editor()->toPlainText(), "Sub Greeting_Hello\nEndSub\n");
    EXPECT_FALSE(button(LibraryWorkshopPage::code, "saveCode")->isEnabled());
    EXPECT_TRUE(texts(LibraryWorkshopPage::code, "unsaved").isEmpty());
    EXPECT_TRUE(texts(LibraryWorkshopPage::code, "tipText")
                    .front()
                    .startsWith("Tip: Define reusable commands with Sub / EndSub."));

    // One character typed and deleted again still counts as unsaved.
    code.editor()->moveCursor(QTextCursor::End);
    QTest::keyClick(code.editor(), Qt::Key_X);
    QTest::keyClick(code.editor(), Qt::Key_Backspace);
    // The text is back to its original, yet the state stays dirty: any edit counts until a save,
    // not only a changed result.
    EXPECT_TRUE(workshop_.state().sourceIsDirty);
    EXPECT_EQ(texts(LibraryWorkshopPage::code, "unsaved"), QStringList{"UNSAVED"});
    EXPECT_TRUE(button(LibraryWorkshopPage::code, "saveCode")->isEnabled());

    // Typing at the end appends "' done" and a newline, and the save writes exactly that to
    // Library.sb on disk.
    QTest::keyClicks(code.editor(), "' done");
    QTest::keyClick(code.editor(), Qt::Key_Return);
    button(LibraryWorkshopPage::code, "saveCode")->click();
    EXPECT_EQ(Folder::read(package / "Sources" / "Library.sb"), "Sub Greeting_Hello\nEndSub\n' done\n");
    EXPECT_FALSE(workshop_.state().sourceIsDirty);
    EXPECT_EQ(workshop_.status(), "Saved Library.sb to the library package.");
    EXPECT_FALSE(button(LibraryWorkshopPage::code, "saveCode")->isEnabled());
}

TEST_F(ProjectPages, TheCodePageOfANativePackageShowsOneFileOrAPickerOverSeveral)
{
    showNative({}, {});
    go(LibraryWorkshopPage::code);
    auto& code = static_cast<LibraryWorkshopCodePage&>(page(LibraryWorkshopPage::code));
    EXPECT_EQ(texts(LibraryWorkshopPage::code, "fileName"), QStringList{"No source file"});
    EXPECT_EQ(code.findChild<QLabel*>("fileSymbol")->accessibleName(), "swift");
    EXPECT_FALSE(button(LibraryWorkshopPage::code, "saveCode")->isEnabled());
    EXPECT_EQ(texts(LibraryWorkshopPage::code, "subtitle"),
              QStringList{"This is the source file that makes the commands work. You can edit it here or open the "
                          "folder in file manager."});
    EXPECT_TRUE(texts(LibraryWorkshopPage::code, "tipText").front().startsWith("Tip: Start by changing a function's"));
    QStringList revealed;
    workshop_.revealFolder = [&](const QString& path) { revealed << path; };
    // With no source file, the show-file button does nothing.
    button(LibraryWorkshopPage::code, "showFile")->click(); // no source file: nothing to show
    EXPECT_TRUE(revealed.isEmpty());

    const std::vector<fs::path> files{folder_.write("Demo.swlib/Sources/Demo/A.swift", "// a\n"),
                                      folder_.write("Demo.swlib/Sources/Demo/B.swift", "// b\n"),
                                      folder_.write("Demo.swlib/Sources/Demo/C.swift", "// c\n")};
    showNative({}, files);
    // showNative only sets state, so A.swift's text is placed in sourceText by hand to match the
    // first file.
    workshop_.update([](LibraryWorkshopState& state) { state.sourceText = "// a\n"; });
    auto* picker = code.findChild<QComboBox*>("codeFile");
    ASSERT_TRUE(picker->isVisibleTo(&code));
    QStringList names;
    for (int index = 0; index < picker->count(); ++index) names << picker->itemText(index);
    EXPECT_EQ(names, (QStringList{"A.swift", "B.swift", "C.swift"}));
    EXPECT_EQ(picker->currentText(), "A.swift");

    // Choosing the open file keeps unsaved edits unsaved; another file is read in.
    workshop_.setSourceText("// a, edited\n");
    // activated is emitted directly, as a user choice would. Index 0 is the open file, so the
    // unsaved edit stays unsaved.
    emit picker->activated(0);
    EXPECT_TRUE(workshop_.state().sourceIsDirty);
    EXPECT_EQ(workshop_.state().sourceText, "// a, edited\n");
    // Choosing index 2 saves A.swift first, then loads C.swift into the editor and moves the
    // picker to it.
    emit picker->activated(2);
    EXPECT_EQ(Folder::read(files[0]), "// a, edited\n"); // saved before switching
    EXPECT_EQ(workshop_.state().sourceURL, files[2]);
    EXPECT_EQ(code.editor()->toPlainText(), "// c\n");
    EXPECT_EQ(picker->currentText(), "C.swift");
    button(LibraryWorkshopPage::code, "showFile")->click();
    EXPECT_EQ(revealed, QStringList{QString::fromStdString(files[2].string())});

    go(LibraryWorkshopPage::example);
    // A native package's example page shows its own tip, naming the separate hosting of native
    // libraries.
    EXPECT_EQ(texts(LibraryWorkshopPage::example, "tipText"),
              QStringList{"The example is a guide to the command names and arguments. Native library hosting is "
                          "managed separately from BASIC source libraries."});
}

TEST_F(ProjectPages, TheExamplePageShowsCopiesAndOpensTheUsageExample)
{
    struct Case {
        const char* name;
        const std::string* example;
        QString shown;
        QString copied;
        bool offersOpen;
    };
    const std::string usage = "Greeting.Hello()\n";
    const std::string empty;
    // Missing file: a placeholder is shown and copied, and no open button is offered. Empty file:
    // a different placeholder is shown, but the copy is the file's empty text and the file can be
    // opened. Present: the text is shown and copied as is.
    const Case cases[] = {
        {"missing", nullptr, "' No Usage.sb example has been added yet.", "' No Usage.sb example has been added yet.",
         false},
        {"empty", &empty, "' No example file was found in this package.", "", true},
        {"present", &usage, "Greeting.Hello()\n", "Greeting.Hello()\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's package folder is removed so each case writes its own package, with
        // or without the example.
        fs::remove_all(folder_.root() / "Greeting.sblib");
        const fs::path package = openPortable("Sub Greeting_Hello\nEndSub\n", c.example);
        go(LibraryWorkshopPage::example);
        auto& example = static_cast<LibraryWorkshopExamplePage&>(page(LibraryWorkshopPage::example));
        EXPECT_EQ(texts(LibraryWorkshopPage::example, "fileName"), QStringList{"Usage.sb"});
        auto* viewer = example.findChild<QPlainTextEdit*>("exampleText");
        EXPECT_EQ(viewer->toPlainText(), c.shown);
        EXPECT_TRUE(viewer->isReadOnly());
        // The clipboard is primed with "before" so that copying an empty example can be told apart
        // from no copy at all.
        QApplication::clipboard()->setText("before");
        button(LibraryWorkshopPage::example, "copyExample")->click();
        EXPECT_EQ(QApplication::clipboard()->text(), c.copied);
        EXPECT_EQ(workshop_.status(), "Copied BASIC example to the clipboard.");
        EXPECT_EQ(button(LibraryWorkshopPage::example, "openFile") != nullptr, c.offersOpen);
        if (c.offersOpen) {
            QStringList opened;
            // openFile replaces the platform opener so the path of Usage.sb can be checked.
            example.openFile = [&](const QString& path) { opened << path; };
            button(LibraryWorkshopPage::example, "openFile")->click();
            EXPECT_EQ(opened, QStringList{QString::fromStdString((package / "Examples" / "Usage.sb").string())});
        }
        EXPECT_TRUE(texts(LibraryWorkshopPage::example, "tipText")
                        .front()
                        .startsWith("This package contains portable BASIC source."));
    }
}
