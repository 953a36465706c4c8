/*
 * Fills the overview page of an open package from the workspace state each time build is called: a
 * heading, three figure tiles (commands or routines, code files, version), four next-step rows and
 * a commands section. Most texts and counts switch on whether the package is a source library. The
 * next-step rows only change selectedPage through workspace update, and the page keeps no pointers
 * to the widgets it creates. The plate helpers note and commandRow build the commands section.
 */
#include "Workshop/LibraryWorkshopOverviewPage.hpp"

#include "Workshop/LibraryBuilderWorkspace.hpp"
#include "Workshop/LibraryWorkshopPageElements.hpp"
#include "Workshop/LibraryWorkshopSurfaces.hpp"

#include "Shell/OrvantaPalette.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Elements = LibraryWorkshopPageElements;

namespace {

// fromStdString decodes the bytes as UTF-8, so manifest and entry strings are expected in that
// encoding.
QString text(const std::string& value) { return QString::fromStdString(value); }

// A note on a full-width plate.
QWidget* note(const QString& message, QWidget* parent)
{
    // Both kinds of commands-section note share the object name "commandsNote", so they can only
    // be told apart by their text.
    auto* plate = new LibraryWorkshopPlate(parent);
    plate->setObjectName(QStringLiteral("commandsNote"));
    plate->setFill(OrvantaPalette::panel);
    plate->setRadius(8);
    auto* layout = new QVBoxLayout(plate);
    layout->setContentsMargins(14, 12, 14, 12);
    QLabel* label = Elements::wrappingLabel(message, 11, QFont::Normal, OrvantaPalette::secondaryText, plate);
    label->setObjectName(QStringLiteral("note"));
    layout->addWidget(label);
    return plate;
}

// One plate per library entry: a function symbol beside the qualified name, the signature and,
// when present, the summary.
QWidget* commandRow(const BasicLibraryEntry& entry, QWidget* parent)
{
    auto* plate = new LibraryWorkshopPlate(parent);
    plate->setObjectName(QStringLiteral("commandRow"));
    plate->setFill(orvantaWithOpacity(OrvantaPalette::panel, 0.7));
    plate->setRadius(8);
    auto* row = new QHBoxLayout(plate);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    // Top alignment keeps the symbol level with the name line when the summary wraps over several
    // lines.
    row->addWidget(Elements::symbol(QStringLiteral("function"), 13, OrvantaPalette::blue, plate), 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(3);
    QLabel* name =
        Elements::label(text(entry.qualifiedName()), 11, QFont::DemiBold, OrvantaPalette::primaryText, plate, true);
    name->setObjectName(QStringLiteral("qualifiedName"));
    lines->addWidget(name);
    QLabel* signature = Elements::label(text(entry.signature), 10, QFont::Normal, OrvantaPalette::blue, plate, true);
    signature->setObjectName(QStringLiteral("signature"));
    lines->addWidget(signature);
    // An entry with an empty summary gets a two-line row with no empty label.
    if (!entry.summary.empty()) {
        QLabel* summary =
            Elements::wrappingLabel(text(entry.summary), 10, QFont::Normal, OrvantaPalette::secondaryText, plate);
        summary->setObjectName(QStringLiteral("summary"));
        lines->addWidget(summary);
    }
    // The stretch factor lets the text column take all width left over after the symbol.
    row->addLayout(lines, 1);
    return plate;
}

} // namespace

LibraryWorkshopOverviewPage::LibraryWorkshopOverviewPage(LibraryBuilderWorkspace& workspace, QWidget* parent)
    : LibraryWorkshopRebuiltPage(workspace, 900, parent)
{
    setObjectName(QStringLiteral("overviewPage"));
}

void LibraryWorkshopOverviewPage::build(QWidget* content, QVBoxLayout* column)
{
    const LibraryWorkshopState& state = workspace_.state();
    // This one flag picks the heading, the first tile's figures, the wording of the last next-step
    // row and what the commands section shows.
    const bool source = state.isSourceLibrary();

    column->addWidget(source ? Elements::pageHeading(QStringLiteral("Your source library is ready"),
                                                     QStringLiteral("Edit the portable BASIC source, validate it, "
                                                                    "and save the .sblib bundle."),
                                                     content)
                             : Elements::pageHeading(QStringLiteral("Your library is ready"),
                                                     QStringLiteral("Here is what ORV created. You can come back to "
                                                                    "any step whenever you like."),
                                                     content));

    // The package manifest wins when both manifests exist; with neither, the tile shows "1.0.0".
    QString version = QStringLiteral("1.0.0");
    if (state.packageManifest)
        version = text(state.packageManifest->version);
    else if (state.sourceLibraryManifest)
        version = text(state.sourceLibraryManifest->version);
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    // Source libraries count the Sub routines the workspace finds declared, while native ones
    // count the reference-index entries; the entry count is cast to int for QString::number.
    tiles->addWidget(Elements::infoTile(source ? QStringLiteral("BASIC routines") : QStringLiteral("Commands"),
                                        QString::number(source ? workspace_.declaredSubroutineCount()
                                                               : static_cast<int>(state.libraryEntries.size())),
                                        source ? QStringLiteral("Defined in the source file")
                                               : QStringLiteral("Available in the reference index"),
                                        QStringLiteral("function"), content),
                     1);
    // The code-file figure is the size of sourceFiles for both kinds; only the caption beneath it
    // changes.
    tiles->addWidget(Elements::infoTile(QStringLiteral("Code files"), QString::number(state.sourceFiles.size()),
                                        source ? QStringLiteral("Portable BASIC source")
                                               : QStringLiteral("Files that contain your Swift code"),
                                        QStringLiteral("doc.text"), content),
                     1);
    tiles->addWidget(Elements::infoTile(QStringLiteral("Version"), version, QStringLiteral("Library version"),
                                        QStringLiteral("tag"), content),
                     1);
    column->addLayout(tiles);

    auto* next = new QVBoxLayout;
    next->setSpacing(8);
    next->addWidget(Elements::caption(QStringLiteral("WHAT WOULD YOU LIKE TO DO NEXT?"), content));
    // go turns a page into a click handler that captures the page by value, so each row navigates
    // to its own page through a workspace update rather than by setting state directly.
    auto go = [this](LibraryWorkshopPage page) {
        return [this, page] { workspace_.update([page](LibraryWorkshopState& s) { s.selectedPage = page; }); };
    };
    next->addWidget(
        Elements::nextStepRow(QStringLiteral("Review package settings"),
                              QStringLiteral("Edit the manifest, requested capabilities and dependency declarations."),
                              QStringLiteral("slider.horizontal.3"), go(LibraryWorkshopPage::package), content));
    next->addWidget(Elements::nextStepRow(QStringLiteral("Look at or change the code"),
                                          QStringLiteral("This is where your library's commands are implemented."),
                                          QStringLiteral("chevron.left.forwardslash.chevron.right"),
                                          go(LibraryWorkshopPage::code), content));
    next->addWidget(Elements::nextStepRow(QStringLiteral("See how to call the commands"),
                                          QStringLiteral("A small Didir Odizu program using your library."),
                                          QStringLiteral("text.alignleft"), go(LibraryWorkshopPage::example), content));
    // The same build page is reached for both kinds; only the row's title and description say
    // validate-and-save or check-and-build.
    next->addWidget(Elements::nextStepRow(
        source ? QStringLiteral("Validate and save the library") : QStringLiteral("Check and build the library"),
        source ? QStringLiteral("ORV checks the BASIC source without executing it.")
               : QStringLiteral("ORV checks your source and creates the native library."),
        QStringLiteral("hammer"), go(LibraryWorkshopPage::build), content));
    column->addLayout(next);

    auto* commands = new QVBoxLayout;
    commands->setSpacing(8);
    commands->addWidget(Elements::caption(QStringLiteral("COMMANDS IN THIS LIBRARY"), content));
    // Source libraries never list commands here, only a pointer to the code; native packages show
    // a blank-starter note when there are no entries, and otherwise a row per entry.
    if (source) {
        commands->addWidget(note(QStringLiteral("Portable BASIC routines live directly in the source file. Open Your "
                                                "Code to edit them."),
                                 content));
    } else if (state.libraryEntries.empty()) {
        commands->addWidget(
            note(QStringLiteral("This starter is blank. Add your first command in the Code section."), content));
    } else {
        // Rows follow the order of libraryEntries, so the list matches the reference index order.
        for (const BasicLibraryEntry& entry : state.libraryEntries) commands->addWidget(commandRow(entry, content));
    }
    column->addLayout(commands);
}
