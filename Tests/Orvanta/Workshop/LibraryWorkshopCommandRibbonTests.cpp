// The workshop's command ribbon: which buttons each context shows, and what each one posts.
#include "Workshop/LibraryBuilderWorkspace.hpp"
#include "Workshop/LibraryWorkshopCommandRibbon.hpp"
#include "Workshop/LibraryWorkshopCommands.hpp"
#include "Workshop/WorkshopInstallation.hpp"

#include "Shell/OrvantaMainWindow.hpp"
#include "Shell/OrvantaMainWindowState.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QMenu>
#include <QToolButton>

namespace {

// The three fields of window state that decide which buttons the ribbon shows.
struct Context {
    bool hasPackage;
    const char* page;
    bool isSource;
};

void setContext(OrvantaMainWindowState& state, const Context& context)
{
    state.libraryBuilderHasPackage = context.hasPackage;
    state.libraryBuilderPage = QString::fromLatin1(context.page);
    state.libraryBuilderIsSource = context.isSource;
    // The touch is what notifies the ribbon; writing the fields alone would not trigger a rebuild.
    state.touch(OrvantaStateField::libraryBuilderContext);
}

// The ribbon's items from the leading edge: button titles, "|" for the divider, prominent
// buttons marked with a trailing "*".
QStringList itemsOf(LibraryWorkshopCommandRibbon& ribbon)
{
    QApplication::processEvents(); // removed buttons are deleted later
    QStringList items;
    QLayout* row = ribbon.layout();
    // Layout items without a widget are skipped, as are widgets that are neither the divider nor a
    // QToolButton.
    for (int index = 0; index < row->count(); ++index) {
        QWidget* widget = row->itemAt(index)->widget();
        if (!widget) continue;
        if (widget->objectName() == "ribbonDivider") {
            items << "|";
            continue;
        }
        auto* button = qobject_cast<QToolButton*>(widget);
        if (!button) continue;
        // The "prominent" property marks the emphasised button with a trailing "*".
        items << button->text() + (button->property("prominent").toBool() ? "*" : "");
    }
    return items;
}

struct Posted {
    QString name;
    QVariant object;
};

// Records every command posted to the default command center while it exists. The destructor
// disconnects, so later posts never reach a destroyed recorder.
class Recorder {
public:
    Recorder()
    {
        connection_ =
            QObject::connect(&LibraryWorkshopCommandCenter::defaultCenter(), &LibraryWorkshopCommandCenter::posted,
                             [this](const QString& name, const QVariant& object) {
                                 posted.push_back({name, object});
                             });
    }
    ~Recorder() { QObject::disconnect(connection_); }
    std::vector<Posted> posted;

private:
    QMetaObject::Connection connection_;
};

} // namespace

TEST(LibraryWorkshopCommandRibbon, ShowsTheButtonsOfTheContext)
{
    struct Case {
        Context context;
        QStringList items;
    };
    // The tail shared by every context with an open package: a divider, then four buttons.
    const QStringList package{"|", "Online Shelf", "Show Folder", "Close Library", "Advanced"};
    // Without a package the page and kind do not matter. Page names are matched exactly, so
    // "Overview" and the "package" page show only the tail; isSource chooses Validate over Build,
    // and the build page's buttons.
    const Case cases[] = {
        {{false, "overview", false}, {"New Library*", "Open Library", "Online Shelf", "Advanced"}},
        {{false, "build", true}, {"New Library*", "Open Library", "Online Shelf", "Advanced"}},
        {{true, "overview", false}, QStringList{"Edit Code", "Dictionary", "Build*"} + package},
        {{true, "overview", true}, QStringList{"Edit Code", "Dictionary", "Validate*"} + package},
        {{true, "code", false}, QStringList{"Save Code", "Build"} + package},
        {{true, "example", true}, QStringList{"Copy Example", "Edit Code"} + package},
        {{true, "dictionary", false}, QStringList{"Save Dictionary*", "Refresh Symbols"} + package},
        {{true, "build", false}, QStringList{"Link to Host*"} + package},
        {{true, "build", true}, QStringList{"Validate & Save*", "Install & Enable"} + package},
        {{true, "package", false}, package},
        {{true, "Overview", false}, package},
    };
    OrvantaMainWindowState state;
    // One ribbon is reused for all cases, so each context must replace the previous buttons rather
    // than add to them.
    LibraryWorkshopCommandRibbon ribbon(state);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.context.page) + (c.context.hasPackage ? " open" : " none") +
                     (c.context.isSource ? " sblib" : " swlib"));
        setContext(state, c.context);
        EXPECT_EQ(itemsOf(ribbon), c.items);
    }
}

TEST(LibraryWorkshopCommandRibbon, EachButtonPostsItsCommandAndOnlyGoCarriesAPage)
{
    namespace C = LibraryWorkshopCommands;
    struct Case {
        Context context;
        const char* button;
        QString name;
        QVariant object;
    };
    // Only the Go command carries an object, the page name. Every other post has an invalid
    // QVariant.
    const Case cases[] = {
        {{false, "overview", false}, "New Library", C::orvLibraryBuilderNew, {}},
        {{false, "overview", false}, "Open Library", C::orvLibraryBuilderOpen, {}},
        {{false, "overview", false}, "Online Shelf", C::orvLibraryBuilderShelf, {}},
        {{true, "overview", false}, "Edit Code", C::orvLibraryBuilderGo, QString("code")},
        {{true, "overview", false}, "Dictionary", C::orvLibraryBuilderGo, QString("dictionary")},
        {{true, "overview", true}, "Validate", C::orvLibraryBuilderGo, QString("build")},
        {{true, "code", false}, "Save Code", C::orvLibraryBuilderSaveCode, {}},
        {{true, "code", false}, "Build", C::orvLibraryBuilderGo, QString("build")},
        {{true, "example", false}, "Copy Example", C::orvLibraryBuilderCopyExample, {}},
        {{true, "example", false}, "Edit Code", C::orvLibraryBuilderGo, QString("code")},
        {{true, "dictionary", false}, "Save Dictionary", C::orvLibraryBuilderSaveDictionary, {}},
        {{true, "dictionary", false}, "Refresh Symbols", C::orvLibraryBuilderRefreshDictionary, {}},
        {{true, "build", false}, "Link to Host", C::orvLibraryBuilderBuild, {}},
        {{true, "build", true}, "Validate & Save", C::orvLibraryBuilderBuild, {}},
        {{true, "build", true}, "Install & Enable", C::orvLibraryBuilderInstall, {}},
        {{true, "package", false}, "Show Folder", C::orvLibraryBuilderShowFolder, {}},
        {{true, "package", false}, "Close Library", C::orvLibraryBuilderClose, {}},
    };
    OrvantaMainWindowState state;
    LibraryWorkshopCommandRibbon ribbon(state);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        setContext(state, c.context);
        QApplication::processEvents();
        // Each button's object name and tooltip both equal its title.
        auto* button = ribbon.findChild<QToolButton*>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolTip(), c.button);
        // A fresh recorder per case, so a count of exactly one shows that a click posts a single
        // command.
        Recorder recorder;
        button->click();
        ASSERT_EQ(recorder.posted.size(), 1u);
        EXPECT_EQ(recorder.posted[0].name, c.name);
        EXPECT_EQ(recorder.posted[0].object, c.object);
    }
}

TEST(LibraryWorkshopCommandRibbon, TheAdvancedMenuOpensTheReferenceDictionariesAndTheLibraryManager)
{
    OrvantaMainWindowState state;
    LibraryWorkshopCommandRibbon ribbon(state);
    auto* advanced = ribbon.findChild<QToolButton*>("advancedMenu");
    ASSERT_TRUE(advanced && advanced->menu());
    EXPECT_EQ(advanced->size(), QSize(70, 51));
    const QList<QAction*> actions = advanced->menu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "Reference Dictionaries…");
    EXPECT_EQ(actions[1]->text(), "Manage Installed Libraries…");
    Recorder recorder;
    // Each action posts its own command name, in menu order, with no object.
    actions[0]->trigger();
    actions[1]->trigger();
    ASSERT_EQ(recorder.posted.size(), 2u);
    EXPECT_EQ(recorder.posted[0].name, "ORV.LibraryBuilder.AdvancedDictionaries");
    EXPECT_EQ(recorder.posted[1].name, "ORV.LibraryBuilder.ManageNative");
    EXPECT_FALSE(recorder.posted[0].object.isValid());
}

TEST(LibraryWorkshopCommandRibbon, FollowsTheWorkshopInTheMainWindowAndItsGoCommandMovesThePage)
{
    OrvantaMainWindow window;
    LibraryBuilderWorkspace* workshop = WorkshopInstallation::install(window);
    window.show();
    // publishContext copies the workshop's context into the window state, so the ribbon shows the
    // no-package buttons right away.
    workshop->publishContext();
    auto* ribbon = window.libraryBuilderRibbonSlot()->findChild<LibraryWorkshopCommandRibbon*>();
    ASSERT_NE(ribbon, nullptr);
    EXPECT_EQ(itemsOf(*ribbon), (QStringList{"New Library*", "Open Library", "Online Shelf", "Advanced"}));

    // An update through the workshop reaches the ribbon: an open .sblib on the overview page shows
    // Validate as the prominent button.
    workshop->update([](LibraryWorkshopState& state) {
        state.packageURL = "/tmp/Greeting.sblib";
        state.sourceLibraryManifest =
            BasicSourceLibraryManifest{1, "Greeting", "1.0.0", "Greeting", "Sources/Library.sb", true};
    });
    EXPECT_EQ(itemsOf(*ribbon).mid(0, 3), (QStringList{"Edit Code", "Dictionary", "Validate*"}));

    // Validate posts Go with "build". The workshop selects the build page and publishes it to the
    // window state, which changes the ribbon to the build buttons.
    ribbon->findChild<QToolButton*>("Validate")->click();
    EXPECT_EQ(workshop->state().selectedPage, LibraryWorkshopPage::build);
    EXPECT_EQ(window.state().libraryBuilderPage, "build");
    EXPECT_EQ(itemsOf(*ribbon).mid(0, 2), (QStringList{"Validate & Save*", "Install & Enable"}));
}
