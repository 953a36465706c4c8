// The libraries panel: its sections, search and folding.
#include "Workshop/LibrariesPanel.hpp"
#include "Workshop/LibrarySection.hpp"

#include "LibraryCatalog/LibraryCatalogStore.hpp"
#include "Shell/OrvantaMainWindow.hpp"
#include "Shell/OrvantaMainWindowState.hpp"
#include "Workshop/WorkshopInstallation.hpp"

#include "LibraryDictionaryWorkspace/DictionaryTestSupport.hpp"

#include <algorithm>

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace DictionaryTesting;
namespace fs = std::filesystem;

namespace {

// Builds a documentation-only "method" entry; between tests only the library, name, signature and
// summary vary.
BasicLibraryEntry entry(const std::string& library, const std::string& name, const std::string& signature,
                        const std::string& summary)
{
    return BasicLibraryEntry(library, name, signature, summary, "method", std::nullopt,
                             BasicLibraryExecutionStatus::documentationOnly);
}

// "Name: member, member" per section.
std::vector<std::string> outline(const std::vector<LibrarySection>& sections)
{
    std::vector<std::string> lines;
    for (const auto& section : sections) {
        std::string line = section.name.toStdString() + ":";
        // Entries are joined in their stored order, so an outline shows entry order as well as
        // section order.
        for (const auto& member : section.entries) line += " " + member.name;
        lines.push_back(line);
    }
    return lines;
}

// Library names differ in letter case, one name holds a space, and one entry has an empty summary;
// the search cases below rely on all three.
const std::vector<BasicLibraryEntry> catalog{
    entry("Zeta", "Plot", "Plot(points)", "Draws a LINE through points."),
    entry("alpha", "Sum", "Sum(list)", "Adds numbers."),
    entry("Zeta", "Clear", "Clear()", "Empties the chart."),
    entry("Beta", "Outline", "outline(shape)", "Traces a shape."),
    entry("Beta", "Fill", "Fill(shape)", "Paints a shape."),
    entry("Ga mma", "Line", "Draw()", ""),
};

} // namespace

TEST(LibrariesPanelSections, GroupsAndSearchesTheCatalog)
{
    // Tracing "line": Outline and Line match by name, and Plot matches by its summary "Draws a
    // LINE"; Sum, Fill and Clear match nothing, so they drop out. "a m" matches only the library
    // name "Ga mma", so the trimmed query is matched as one substring, not as separate words.
    const std::pair<QString, std::vector<std::string>> cases[] = {
        // Blank queries keep everything; sections sort without regard to case, entries keep order.
        {"", {"alpha: Sum", "Beta: Outline Fill", "Ga mma: Line", "Zeta: Plot Clear"}},
        {" \n\t", {"alpha: Sum", "Beta: Outline Fill", "Ga mma: Line", "Zeta: Plot Clear"}},
        // In any of the four texts, in any letter case; only matching entries are counted.
        {"line", {"Beta: Outline", "Ga mma: Line", "Zeta: Plot"}},
        {"  OUTLINE ", {"Beta: Outline"}},
        {"ALPHA", {"alpha: Sum"}},
        {"a m", {"Ga mma: Line"}},
        {"nothing like it", {}},
    };
    for (const auto& [query, expected] : cases)
        EXPECT_EQ(outline(groupedLibraryEntries(catalog, query)), expected) << query.toStdString();
}

TEST(LibrariesPanelSections, NamesDifferingInCaseFormTheirOwnSections)
{
    const std::vector<BasicLibraryEntry> entries{entry("Tools", "A", "A()", ""), entry("tools", "B", "B()", ""),
                                                 entry("Tools", "C", "C()", "")};
    // "Tools" and "tools" compare equal when case is ignored, so the test sorts their order here
    // instead of relying on it.
    auto sections = outline(groupedLibraryEntries(entries, ""));
    std::sort(sections.begin(), sections.end());
    EXPECT_EQ(sections, (std::vector<std::string>{"Tools: A C", "tools: B"}));
}

namespace {

// A libraries panel over a real catalog whose folders live in a temporary folder.
class LibrariesPanelView : public ::testing::Test {
protected:
    // Members are built in declaration order. folder_ must exist before catalog_ reads its
    // locations, and state_ and catalog_ must exist before panel_ is built from them, so
    // reordering these fields would break construction.
    LibrariesPanelView() : catalog_(locations()), panel_(state_, catalog_)
    {
        panel_.resize(360, 700);
        panel_.show();
    }

    LibraryCatalogStore::Locations locations() const
    {
        // Points each catalog folder into the temporary folder.
        LibraryCatalogStore::Locations where;
        where.librariesFolder = folder_ / "Libraries";
        where.nativeLibrariesFolder = folder_ / "NativeLibraries";
        where.resourceFolder = folder_ / "Resources";
        return where;
    }

    // Views made while the panel is shown appear, and the ones they replace go, once the event
    // loop has run.
    // What the main window does when the catalog's entries change.
    void foldAll()
    {
        // Collapses every library present in the catalog, then touches the field so that the
        // change is announced.
        for (const BasicLibraryEntry& entry : catalog_.entries())
            state_.collapsedLibrarySections.insert(QString::fromStdString(entry.library));
        state_.touch(OrvantaStateField::collapsedLibrarySections);
    }

    static void settle()
    {
        QApplication::processEvents();
        // Deferred deletes are flushed explicitly so that replaced views are gone before
        // findChildren runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The shown sections: name, count, and the signatures of the entries on show.
    std::vector<std::string> shownSections()
    {
        settle();
        std::vector<std::string> lines;
        for (auto* section : panel_.findChildren<QWidget*>("librarySection")) {
            // Hidden sections are skipped; only the sections on show are compared.
            if (!section->isVisible()) continue;
            std::string line = section->findChild<QLabel*>("librarySectionName")->text().toStdString() + " " +
                section->findChild<QLabel*>("librarySectionCount")->text().toStdString();
            for (auto* signature : section->findChildren<QLabel*>("libraryEntrySignature"))
                line += " | " + signature->text().toStdString();
            lines.push_back(line);
        }
        return lines;
    }

    // Returns the first visible child with that object name, or nullptr when none is visible.
    QWidget* shown(const QString& objectName)
    {
        settle();
        for (auto* widget : panel_.findChildren<QWidget*>(objectName))
            if (widget->isVisible()) return widget;
        return nullptr;
    }

    Folder folder_;
    OrvantaMainWindowState state_;
    LibraryCatalogStore catalog_;
    LibrariesPanel panel_;
};

const std::string xmlDocumentation = R"X(<?xml version="1.0"?>
<doc><assembly><name>Lib</name></assembly><members>
  <member name="M:Ns.Gauge.Spin(System.Int32)"><summary>Spins the gauge.</summary><param name="turns">Turns.</param></member>
</members></doc>
)X";

} // namespace

TEST_F(LibrariesPanelView, ImportsDictionariesAndDocumentationTogether)
{
    const auto json = folder_ / "Tools.sblibrary.json";
    dictionary("Tools", {member("Tools", "Run")}).write(json);
    const auto xml = folder_.write("Gauges.XML", xmlDocumentation);
    int chosen = 0;
    // Replaces the file dialog; the counter shows the import button asks exactly once.
    panel_.chooseDictionaryFiles = [&] {
        ++chosen;
        return std::vector<fs::path>{json, xml};
    };
    panel_.findChild<QToolButton*>("importLibraryDictionary")->click();
    EXPECT_EQ(chosen, 1);
    // The status reports the XML import, and the same text appears as the panel's catalog message
    // once events have run.
    EXPECT_EQ(state_.statusMessage, "Imported .NET documentation for Gauges · 1 members. DLL code was not loaded.");
    // A successful import brings the help panel forward; the failed import below selects the
    // libraries panel instead.
    EXPECT_EQ(state_.selectedPanel, OrvantaPanel::help);
    settle();
    EXPECT_EQ(labelText(panel_, "catalogMessage"), state_.statusMessage);
    auto* userBanner = shown("userLibrariesBanner");
    ASSERT_NE(userBanner, nullptr);
    EXPECT_EQ(labelText(*userBanner, "bannerText"), "USER LIBRARIES: Gauges, Tools");
    // The symbol count depends on what the catalog holds after both imports, so the test reads it
    // from the catalog instead of fixing it.
    EXPECT_EQ(labelText(panel_, "libraryCounts"),
              QStringLiteral("%1 documented symbols · 18 native extension namespaces").arg(catalog_.entries().size()));

    // A cancelled dialog imports nothing.
    panel_.chooseDictionaryFiles = [] { return std::vector<fs::path>{}; };
    // Resets the status so that an unchanged "Ready" shows a cancelled choice imports nothing.
    state_.statusMessage = "Ready";
    panel_.importLibraryDictionary();
    EXPECT_EQ(state_.statusMessage, "Ready");
}

TEST_F(LibrariesPanelView, AFailedImportBringsThePanelForward)
{
    // Empty name and no entries; the import must reject this file without copying it into the
    // libraries folder.
    const auto broken =
        folder_.write("Broken.sblibrary.json", R"({"formatVersion": 1, "name": "", "version": "1", "entries": []})");
    panel_.importFiles({broken});
    EXPECT_EQ(state_.statusMessage, "Import failed: A library needs a name and at least one entry.");
    EXPECT_EQ(state_.selectedPanel, OrvantaPanel::libraries);
    EXPECT_FALSE(fs::exists(folder_ / "Libraries" / "Broken.sblibrary.json"));
}

TEST_F(LibrariesPanelView, SearchShowsMatchingEntriesWhateverTheFolding)
{
    dictionary("Tools", {member("Tools", "Run"), member("Tools", "Stop")})
        .write(folder_ / "Libraries" / "Tools.sblibrary.json");
    // The dictionary was written straight into the libraries folder, so the catalog must be
    // refreshed to see it.
    catalog_.refresh();
    foldAll();
    settle();
    EXPECT_EQ(labelText(panel_, "catalogMessage"), "(no label catalogMessage)");
    // Everything starts folded: no entry rows.
    EXPECT_EQ(shown("libraryEntry"), nullptr);

    auto* query = panel_.findChild<QLineEdit*>("libraryQuery");
    // "does stop" matches Stop and not Run. The section shows its upper-case name with a count of
    // 1 and lists only the matching entry, even though the section is folded.
    QTest::keyClicks(query, "does stop");
    EXPECT_EQ(state_.libraryQuery, "does stop");
    EXPECT_EQ(shownSections(), std::vector<std::string>{"TOOLS 1 | Stop(value)"});

    // Blanks only: everything listed, folded again.
    query->clear();
    // A query of blanks counts as empty: every section is listed and the folding applies again, so
    // no entry rows show.
    QTest::keyClicks(query, "   ");
    EXPECT_EQ(shown("libraryEntry"), nullptr);
    EXPECT_GT(shownSections().size(), 20u);

    query->clear();
    // With no match there are no sections, and a placeholder label is shown instead.
    QTest::keyClicks(query, "no such member anywhere");
    EXPECT_EQ(shownSections(), std::vector<std::string>{});
    EXPECT_NE(shown("noLibraryEntries"), nullptr);
    EXPECT_EQ(labelText(panel_, "noLibraryEntries"), "No matching library entries.");
}

TEST_F(LibrariesPanelView, AHeaderClickOpensAndFoldsItsSection)
{
    dictionary("Tools", {member("Tools", "Run")}).write(folder_ / "Libraries" / "Tools.sblibrary.json");
    catalog_.refresh();
    foldAll();
    settle();
    QToolButton* header = nullptr;
    // Finds the visible header by its accessible name, which joins the section name and its entry
    // count.
    for (auto* candidate : panel_.findChildren<QToolButton*>("librarySectionHeader"))
        if (candidate->isVisible() && candidate->accessibleName() == "Tools, 1 entries") header = candidate;
    ASSERT_NE(header, nullptr);
    // A folded section's header offers to expand it.
    EXPECT_EQ(header->accessibleDescription(), "Expand library section");
    // Clicking removes the library from the collapsed set, and its entry card then shows.
    header->click();
    EXPECT_FALSE(state_.collapsedLibrarySections.contains("Tools"));
    QWidget* card = shown("libraryEntry");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->findChild<QLabel*>("libraryEntrySignature")->text(), "Run(value)");
    EXPECT_EQ(card->findChild<QLabel*>("libraryEntrySummary")->text(), "Does Run.");
}

TEST_F(LibrariesPanelView, LinkToHostWaitsWhileALinkRuns)
{
    int started = 0;
    // Counts calls of the link hook, which stands in for the package chooser.
    state_.chooseSwiftLibraryPackage = [&] { ++started; };
    auto* link = panel_.findChild<QToolButton*>("linkToHost");
    EXPECT_EQ(link->text(), "Link to Host");
    EXPECT_EQ(link->toolTip(), "Parse and compile a trusted native Swift library package");
    link->click();
    EXPECT_EQ(started, 1);
    // While a link is building, touching the field relabels the button and disables it, so a
    // second link cannot start.
    state_.isBuildingSwiftLibrary = true;
    state_.touch(OrvantaStateField::swiftLibraryLink);
    EXPECT_EQ(link->text(), "Linking…");
    EXPECT_FALSE(link->isEnabled());
    // Clearing the flag and touching the field again restores the label and enables the button.
    state_.isBuildingSwiftLibrary = false;
    state_.touch(OrvantaStateField::swiftLibraryLink);
    EXPECT_EQ(link->text(), "Link to Host");
    EXPECT_TRUE(link->isEnabled());
}

TEST(LibrariesPanelInWindow, TheWindowsPanelFoldsEverySectionAgainAfterAnImport)
{
    Folder folder;
    OrvantaMainWindow window;
    // Installs the workshop so the window's libraries slot holds a panel.
    WorkshopInstallation::install(window);
    OrvantaMainWindowState& state = window.state();
    auto* panel = window.librariesPanelSlot()->findChild<LibrariesPanel*>();
    ASSERT_NE(panel, nullptr);
    // The user opened a section, then imports a dictionary.
    state.collapsedLibrarySections.erase("TextWindow");
    state.touch(OrvantaStateField::collapsedLibrarySections);
    const auto json = folder / "Gadgets.sblibrary.json";
    dictionary("Gadgets", {member("Gadgets", "Beep")}).write(json);
    panel->importFiles({json});
    EXPECT_EQ(state.statusMessage, "Imported Gadgets · 1 entries");
    EXPECT_EQ(window.statusText(), "Imported Gadgets · 1 entries");
    // After an import through the window, the section the user opened is folded again, along with
    // the new one.
    EXPECT_TRUE(state.collapsedLibrarySections.contains("TextWindow"));
    EXPECT_TRUE(state.collapsedLibrarySections.contains("Gadgets"));
    const std::vector<LibrarySection> sections = panel->groupedLibraryEntries();
    // The imported library also appears as a section in the panel's grouping.
    EXPECT_TRUE(std::any_of(sections.begin(), sections.end(),
                            [](const LibrarySection& section) { return section.name == "Gadgets"; }));
}
