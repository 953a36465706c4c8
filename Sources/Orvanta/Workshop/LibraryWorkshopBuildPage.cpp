/*
 * Lays out the library workshop's build page: a heading, a card of checks, a host-build card for
 * Swift packages only, an action card and a footnote. The choice between source-library and Swift
 * wording comes from the workspace state's isSourceLibrary. Each card reads the workspace state
 * once while it is being built. The buttons write back through workspace_.update or call the
 * workspace's actions, and the dependency review decides whether linking is enabled.
 */
#include "Workshop/LibraryWorkshopBuildPage.hpp"

#include "Workshop/LibraryBuilderWorkspace.hpp"
#include "Workshop/LibraryWorkshopPageElements.hpp"
#include "Workshop/LibraryWorkshopSurfaces.hpp"

#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaPlatformWording.hpp"
#include "Shell/OrvantaSymbols.hpp"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Elements = LibraryWorkshopPageElements;

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

// The plate always receives a QVBoxLayout, which is why the card builders can static_cast
// plate->layout() to that type.
LibraryWorkshopPlate* card(QWidget* parent, const char* name)
{
    auto* plate = new LibraryWorkshopPlate(parent);
    plate->setObjectName(QString::fromLatin1(name));
    plate->setFill(orvantaWithOpacity(OrvantaPalette::panel, 0.55));
    plate->setBorder(OrvantaPalette::separator, 1);
    plate->setRadius(10);
    auto* column = new QVBoxLayout(plate);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    return plate;
}

// A symbol beside a text, both in one colour.
QWidget* symbolLabel(const QString& symbol, const QString& message, const QColor& symbolColour,
                     const QColor& textColour, QWidget* parent, const char* name)
{
    // The symbol is aligned to the top so it stays beside the first line when the text wraps. The
    // label takes all remaining width and is named "text" so it can be found by name.
    auto* row = new QWidget(parent);
    row->setObjectName(QString::fromLatin1(name));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(Elements::symbol(symbol, 12, symbolColour, row), 0, Qt::AlignTop);
    QLabel* label = Elements::wrappingLabel(message, 11, QFont::Medium, textColour, row);
    label->setObjectName(QStringLiteral("text"));
    layout->addWidget(label, 1);
    return row;
}

// Both forms get the same name and word wrapping, so a monospaced dependency line also wraps.
QLabel* line(const QString& message, QWidget* parent, bool monospaced = false)
{
    QLabel* label = monospaced
        ? Elements::label(message, 10, QFont::Normal, OrvantaPalette::secondaryText, parent, true)
        : Elements::wrappingLabel(message, 10, QFont::Normal, OrvantaPalette::secondaryText, parent);
    label->setObjectName(QStringLiteral("dependencyLine"));
    label->setWordWrap(true);
    return label;
}

// The object name is the visible title, so each button can be found by its title.
QPushButton* bordered(const QString& title, const QString& symbol, QWidget* parent)
{
    auto* button = new QPushButton(OrvantaSymbols::icon(symbol, 13, OrvantaPalette::primaryText), title, parent);
    button->setObjectName(title);
    button->setMinimumHeight(32);
    return button;
}

} // namespace

LibraryWorkshopBuildPage::LibraryWorkshopBuildPage(LibraryBuilderWorkspace& workspace, QWidget* parent)
    : LibraryWorkshopRebuiltPage(workspace, 760, parent)
{
    setObjectName(QStringLiteral("buildPage"));
}

void LibraryWorkshopBuildPage::build(QWidget* content, QVBoxLayout* column)
{
    // Source libraries get validation wording and no host-build card. Swift packages get linking
    // wording and that card.
    const bool source = workspace_.state().isSourceLibrary();
    column->addWidget(
        source ? Elements::pageHeading(QStringLiteral("Validate your source library"),
                                       QStringLiteral("ORV checks the manifest and parses the BASIC source without "
                                                      "executing it."),
                                       content)
               : Elements::pageHeading(QStringLiteral("Link your library to the host"),
                                       QStringLiteral("ORV validates the package, links reviewed Swift source into the "
                                                      "signed native host, and rebuilds the app."),
                                       content));
    column->addWidget(checksCard(content));
    if (!source) column->addWidget(hostBuildCard(content));
    column->addWidget(actionCard(content));

    auto* footnote = new QHBoxLayout;
    footnote->setSpacing(7);
    footnote->addWidget(Elements::symbol(QStringLiteral("info.circle.fill"), 12, OrvantaPalette::blue, content), 0,
                        Qt::AlignTop);
    QLabel* note = Elements::wrappingLabel(
        source
            ? QStringLiteral("Install & Enable copies this reviewed package into ORV's sandboxed SourceLibraries "
                             "folder, enables it, and makes its Sub routines available on the next run.")
            : QStringLiteral("After approval, ORV links the reviewed Swift source into its signed, sandboxed Brisola "
                             "and rebuilds the app. Quit and relaunch ORV before using the linked provider. OS "
                             "capabilities remain mediated by the Orvanta consent broker."),
        10, QFont::Normal, OrvantaPalette::secondaryText, content);
    note->setObjectName(QStringLiteral("footnote"));
    footnote->addWidget(note, 1);
    column->addLayout(footnote);
}

// Shows four checks. The library-details check always shows a checkmark. The source-file check
// shows an exclamation icon when there are no files. The example check shows an info icon when
// there is no example.
QWidget* LibraryWorkshopBuildPage::checksCard(QWidget* parent)
{
    const LibraryWorkshopState& state = workspace_.state();
    const bool source = state.isSourceLibrary();
    LibraryWorkshopPlate* plate = card(parent, "checksCard");
    auto* column = static_cast<QVBoxLayout*>(plate->layout());
    // For example, three files reads "3 source file(s)".
    const QString files = QString::number(state.sourceFiles.size()) + QStringLiteral(" source file(s)");
    column->addWidget(Elements::buildCheck(QStringLiteral("Library details found"), workspace_.currentLibraryName(),
                                           QStringLiteral("checkmark.circle.fill"), plate));
    column->addWidget(Elements::buildCheck(
        source ? QStringLiteral("BASIC source file") : QStringLiteral("Swift source files"), files,
        state.sourceFiles.empty() ? QStringLiteral("exclamationmark.circle") : QStringLiteral("checkmark.circle.fill"),
        plate));
    column->addWidget(Elements::buildCheck(
        source ? QStringLiteral("BASIC routines") : QStringLiteral("Commands discovered"),
        source ? QString::number(workspace_.declaredSubroutineCount()) + QStringLiteral(" declared routines")
               : QString::number(state.libraryEntries.size()) + QStringLiteral(" autocomplete entries"),
        QStringLiteral("checkmark.circle.fill"), plate));
    column->addWidget(Elements::buildCheck(
        QStringLiteral("BASIC example (optional)"),
        state.exampleURL ? QStringLiteral("Usage example included")
                         : QStringLiteral("Not included · does not affect linking"),
        state.exampleURL ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("info.circle"), plate));
    return plate;
}

QWidget* LibraryWorkshopBuildPage::hostBuildCard(QWidget* parent)
{
    const LibraryWorkshopState& state = workspace_.state();
    LibraryWorkshopPlate* plate = card(parent, "hostBuildCard");
    auto* column = static_cast<QVBoxLayout*>(plate->layout());
    column->addWidget(Elements::caption(QStringLiteral("HOST BUILD CONFIGURATION"), plate));

    auto* picker = new QWidget(plate);
    picker->setObjectName(QStringLiteral("configuration"));
    picker->setAccessibleName(QStringLiteral("Configuration"));
    auto* segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    // A QButtonGroup is exclusive by default, so checking one segment unchecks the other. If
    // hostBuildConfiguration matches neither value, neither segment starts checked.
    auto* group = new QButtonGroup(picker);
    for (const auto& [title, value] : {std::pair{QStringLiteral("Release"), QStringLiteral("release")},
                                       std::pair{QStringLiteral("Debug"), QStringLiteral("debug")}}) {
        auto* segment = new QPushButton(title, picker);
        segment->setObjectName(value);
        segment->setCheckable(true);
        segment->setChecked(state.hostBuildConfiguration == value);
        // The third argument colours both the checked background and its border.
        segment->setStyleSheet(
            QStringLiteral("QPushButton { border: 1px solid %1; padding: 4px 18px; background: white; color: %2; }"
                           "QPushButton:checked { background: %3; color: white; border-color: %3; }")
                .arg(OrvantaPalette::css(OrvantaPalette::separator), OrvantaPalette::css(OrvantaPalette::primaryText),
                     OrvantaPalette::css(OrvantaPalette::blue)));
        group->addButton(segment);
        segments->addWidget(segment);
        // The init-capture copies the structured binding, which a lambda cannot capture directly
        // before C++20. A click stores that value in the workspace state.
        connect(segment, &QPushButton::clicked, this, [this, value = value] {
            workspace_.update([value](LibraryWorkshopState& s) { s.hostBuildConfiguration = value; });
        });
    }
    segments->addStretch(1);
    column->addWidget(picker);

    auto* host = new QHBoxLayout;
    host->setSpacing(6);
    host->addWidget(Elements::symbol(QStringLiteral("cpu"), 12, OrvantaPalette::primaryText, plate));
    host->addWidget(Elements::label(QStringLiteral("Brisola"), 11, QFont::Medium, OrvantaPalette::primaryText, plate));
    host->addStretch(1);
    QLabel* architecture = Elements::label(OrvantaPlatformWording::worded(QStringLiteral("Current Mac architecture")),
                                           10, QFont::Normal, OrvantaPalette::secondaryText, plate, true);
    architecture->setObjectName(QStringLiteral("architecture"));
    host->addWidget(architecture);
    column->addLayout(host);
    column->addWidget(Elements::wrappingLabel(
        OrvantaPlatformWording::worded(QStringLiteral("Release is recommended for normal use. Debug adds symbols and "
                                                      "disables release optimization. Architecture follows the Mac "
                                                      "running this build.")),
        10, QFont::Normal, OrvantaPalette::secondaryText, plate));
    // The dependency review sits inside this card, so it appears only for Swift packages.
    column->addWidget(dependencySection(plate));
    return plate;
}

QWidget* LibraryWorkshopBuildPage::dependencySection(QWidget* parent)
{
    const LibraryWorkshopState& state = workspace_.state();
    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("dependencySection"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(5);
    // The blocker list is fetched before branching, but only the third branch uses it.
    const QStringList blockers = workspace_.hostLinkDependencyBlockerDetails();
    // The branches follow a fixed priority: an inspection in progress first, then an inspection
    // error, then blockers, and otherwise a passed review.
    if (state.isInspectingDependencies) {
        column->addWidget(symbolLabel(QStringLiteral("clock"), state.dependencyInspectionProgress,
                                      OrvantaPalette::secondaryText, OrvantaPalette::secondaryText, section,
                                      "reviewRunning"));
    } else if (state.dependencyInspectionError) {
        column->addWidget(symbolLabel(QStringLiteral("exclamationmark.triangle.fill"),
                                      QStringLiteral("Dependency inspection did not finish"), OrvantaPalette::orange,
                                      OrvantaPalette::orange, section, "reviewFailed"));
        column->addWidget(line(*state.dependencyInspectionError, section));
        auto* retry = new QPushButton(QStringLiteral("Retry dependency check"), section);
        retry->setObjectName(retry->text());
        connect(retry, &QPushButton::clicked, this, [this] {
            // The retry button does nothing when the state has no package path.
            if (const auto& package = workspace_.state().packageURL) workspace_.refreshDependencyInspections(*package);
        });
        column->addWidget(retry, 0, Qt::AlignLeft);
    } else if (!blockers.isEmpty()) {
        column->addWidget(symbolLabel(QStringLiteral("exclamationmark.triangle.fill"),
                                      QStringLiteral("External or unresolved dependencies block linking"),
                                      OrvantaPalette::orange, OrvantaPalette::orange, section, "linkingBlocked"));
        for (const BasicSwiftPackageDependencyInspection& inspection : state.dependencyInspections) {
            // Only inspections not classified as bundled ORV are listed under the blocker heading.
            if (inspection.classification == BasicSwiftPackageDependencyClassification::bundledORV) continue;
            column->addWidget(
                line(QStringLiteral("• ") + text(inspection.name) + QStringLiteral(": ") + text(inspection.detail),
                     section));
        }
        // Dependencies declared in the package manifest get one extra line, each written as name
        // (requirement).
        if (state.packageManifest && !state.packageManifest->dependencies.empty()) {
            QStringList declared;
            for (const BasicSwiftLibraryDependency& dependency : state.packageManifest->dependencies)
                declared << text(dependency.name) + QStringLiteral(" (") + text(dependency.requirement) +
                        QStringLiteral(")");
            column->addWidget(line(QStringLiteral("The .swlib dependency list is not resolved by the source-linker: ") +
                                       declared.join(QStringLiteral(", ")),
                                   section));
        }
    } else {
        // With no inspections the passed review reads "No package dependencies detected".
        // Otherwise every inspection is listed with its source location.
        column->addWidget(symbolLabel(QStringLiteral("checkmark.circle.fill"),
                                      state.dependencyInspections.empty()
                                          ? QStringLiteral("No package dependencies detected")
                                          : QStringLiteral("Bundled ORV dependencies verified in host build graph"),
                                      OrvantaPalette::green, OrvantaPalette::primaryText, section, "reviewPassed"));
        for (const BasicSwiftPackageDependencyInspection& inspection : state.dependencyInspections)
            column->addWidget(line(QStringLiteral("• ") + text(inspection.name) + QStringLiteral(" · ") +
                                       text(inspection.sourceLocation) + QStringLiteral(" · ") +
                                       text(inspection.detail),
                                   section, true));
    }
    return section;
}

QWidget* LibraryWorkshopBuildPage::actionCard(QWidget* parent)
{
    const LibraryWorkshopState& state = workspace_.state();
    const bool source = state.isSourceLibrary();
    LibraryWorkshopPlate* plate = card(parent, "actionCard");
    auto* column = static_cast<QVBoxLayout*>(plate->layout());
    column->addWidget(
        Elements::label(QStringLiteral("Ready when you are"), 14, QFont::DemiBold, OrvantaPalette::primaryText, plate));
    column->addWidget(Elements::wrappingLabel(
        source ? QStringLiteral("Validate & Save writes your changes and checks BASIC syntax. Portable source "
                                "libraries do not need native compilation.")
               : QStringLiteral("Link to Host saves your current code, validates the Swift package, and asks you to "
                                "approve linking its source into the signed native host. Only link source you trust. "
                                "Relaunch ORV after the rebuild."),
        11, QFont::Normal, OrvantaPalette::secondaryText, plate));

    // Both source files and a package path are required before validating, linking or installing.
    const bool hasSource = !state.sourceFiles.empty() && state.packageURL.has_value();
    // Source libraries skip the dependency review. For Swift packages this repeats the dependency
    // section's conditions, so linking is disabled while an inspection runs, after an error, or
    // while any blocker remains.
    const bool reviewAllows = source ||
        (!state.isInspectingDependencies && !state.dependencyInspectionError &&
         workspace_.hostLinkDependencyBlockerDetails().isEmpty());
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    const QString primaryTitle = source ? QStringLiteral("Validate & Save") : QStringLiteral("Link to Host");
    auto* primary = new QPushButton(
        OrvantaSymbols::icon(source ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("hammer.fill"), 14,
                             Qt::white),
        primaryTitle, plate);
    primary->setObjectName(primaryTitle);
    primary->setMinimumSize(190, 34);
    primary->setFont(orvantaFont(12, QFont::DemiBold));
    primary->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border-radius: 7px; padding: 6px "
                       "14px; } QPushButton:disabled { background: %2; color: %3; }")
            .arg(OrvantaPalette::css(OrvantaPalette::blue), OrvantaPalette::css(OrvantaPalette::separator),
                 OrvantaPalette::css(OrvantaPalette::secondaryText)));
    // Disabled buttons use the separator colour as background and the secondary text colour, as
    // set in the style sheet above.
    primary->setEnabled(hasSource && reviewAllows);
    // Validating and linking both go through the workspace's buildLibrary.
    connect(primary, &QPushButton::clicked, this, [this] { workspace_.buildLibrary(); });
    buttons->addWidget(primary);
    if (source) {
        QPushButton* install =
            bordered(QStringLiteral("Install & Enable"), QStringLiteral("checkmark.seal.fill"), plate);
        // Install & Enable ignores the dependency review and needs only source files and a package
        // path.
        install->setEnabled(hasSource);
        connect(install, &QPushButton::clicked, this, [this] { workspace_.installSourceLibrary(); });
        buttons->addWidget(install);
    }
    QPushButton* publish = bordered(QStringLiteral("Publish to Online Shelf"), QStringLiteral("cloud.upload"), plate);
    // Publishing needs only a package path. The click merely sets the state flag that shows the
    // registry shelf.
    publish->setEnabled(state.packageURL.has_value());
    connect(publish, &QPushButton::clicked, this,
            [this] { workspace_.update([](LibraryWorkshopState& s) { s.showingRegistryShelf = true; }); });
    buttons->addWidget(publish);
    buttons->addStretch(1);
    column->addLayout(buttons);
    return plate;
}
