// Saves pictures of the reference dictionaries and the libraries panel as a user sees them.
#include "LibraryDictionaryWorkspace/DictionaryTestSupport.hpp"
#include "LibraryDictionaryWorkspace/LibraryDictionaryWorkspace.hpp"

#include "LibraryCatalog/LibraryCatalogStore.hpp"
#include "Shell/OrvantaMainWindowState.hpp"
#include "Workshop/LibrariesPanel.hpp"

#include <QDir>
#include <QImage>
#include <QTest>

using namespace DictionaryTesting;

// A two-member dictionary is written, then opened in a shown workspace. An unsaved summary and two
// ticked base rows are added so the picture shows all panes in use. ORV_SCREENSHOT_DIR must be
// defined when the tests are built.
TEST(DictionaryScreenshots, ReferenceDictionaryWithMembersAndTicks)
{
    Folder folder;
    const auto file = folder / "Weather.sblibrary.json";
    BasicLibraryManifest weather =
        dictionary("Weather", {member("Weather", "Forecast"), member("Weather", "Humidity", "property")});
    weather.author = "Ada";
    weather.write(file);
    LibraryDictionaryWorkspace workspace(true, nullptr);
    workspace.resize(1040, 700);
    workspace.show();
    workspace.state().openDocument(file);
    workspace.state().setSummary("Readings from the garden station.");
    workspace.state().toggleBaseEntry("Array.GetValue");
    workspace.state().toggleBaseEntry("Array.SetValue");
    // The short wait lets the shown widgets lay out and paint before they are grabbed.
    QTest::qWait(50);
    // mkpath creates the screenshot folder if needed, so the image save does not fail on a fresh
    // checkout.
    QDir().mkpath(ORV_SCREENSHOT_DIR);
    const QImage image = workspace.grab().toImage();
    ASSERT_TRUE(image.save(QStringLiteral(ORV_SCREENSHOT_DIR "/reference-dictionaries.png")));
    EXPECT_EQ(labelText(workspace, "dictionaryStatus"), "Opened Weather.sblibrary.json.");
    EXPECT_GE(image.width(), 1040);
}

// The catalog reads from folders inside the temporary folder. Every library's section is collapsed
// first, and then Weather alone is reopened, so the picture shows exactly one open section.
TEST(DictionaryScreenshots, LibrariesPanelWithAnOpenSection)
{
    Folder folder;
    LibraryCatalogStore::Locations where;
    where.librariesFolder = folder / "Libraries";
    where.nativeLibrariesFolder = folder / "NativeLibraries";
    where.resourceFolder = folder / "Resources";
    std::filesystem::create_directories(where.librariesFolder);
    dictionary("Weather", {member("Weather", "Forecast"), member("Weather", "Humidity", "property")})
        .write(where.librariesFolder / "Weather.sblibrary.json");
    LibraryCatalogStore catalog(where);
    OrvantaMainWindowState state;
    for (const BasicLibraryEntry& entry : catalog.entries())
        state.collapsedLibrarySections.insert(QString::fromStdString(entry.library));
    state.collapsedLibrarySections.erase("Weather");
    LibrariesPanel panel(state, catalog);
    panel.resize(360, 720);
    panel.show();
    QTest::qWait(50);
    QDir().mkpath(ORV_SCREENSHOT_DIR);
    const QImage image = panel.grab().toImage();
    ASSERT_TRUE(image.save(QStringLiteral(ORV_SCREENSHOT_DIR "/libraries-panel.png")));
    // The banner lists the user libraries the catalog found, here only the dictionary written
    // above.
    EXPECT_EQ(labelText(panel, "bannerText"), "USER LIBRARIES: Weather");
}
