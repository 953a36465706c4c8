/*
 * Builds the welcome page shown while no package is open. The screen keeps no state of its own:
 * each card and link only asks the LibraryBuilderWorkspace to act. The create card, the shelf card
 * and the dictionary link set a showing flag through update(), and the open card calls
 * openNativeLibrary(). Every lambda captures the workspace by reference, so the workspace must
 * outlive this screen. Labels carry object names such as "title", "description", "link" and "tip",
 * so they can be looked up with findChild.
 */
#include "Workshop/LibraryWorkshopWelcomeScreen.hpp"

#include "Workshop/LibraryBuilderWorkspace.hpp"
#include "Workshop/LibraryWorkshopPageElements.hpp"
#include "Workshop/LibraryWorkshopSurfaces.hpp"

#include "Shell/OrvantaPalette.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPushButton>
#include <QVBoxLayout>

namespace Elements = LibraryWorkshopPageElements;

namespace {

// ObjectMode maps 0..1 onto the bounding rectangle of whatever is filled. The gradient therefore
// runs from the top-left to the bottom-right corner of each card, whatever its size.
QBrush diagonal(const QColor& from, const QColor& to)
{
    QLinearGradient gradient(0, 0, 1, 1);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    return gradient;
}

// Sets the object name and returns the same label, so a label built inline can be named inside the
// addWidget call.
QLabel* named(QLabel* label, const char* name)
{
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

LibraryWorkshopCardButton* LibraryWorkshopWelcomeScreen::welcomeAction(const QString& title, const QString& description,
                                                                       const QString& symbol, bool prominent,
                                                                       std::function<void()> action, QWidget* parent)
{
    auto* card = new LibraryWorkshopCardButton(parent);
    card->setObjectName(QStringLiteral("welcomeAction"));
    card->setText(title);
    card->setAccessibleName(title);
    card->setAccessibleDescription(description);
    card->setRadius(11);
    card->setMinimumHeight(142);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // White suits the blue gradient of a prominent card, and the palette blue suits the light card
    // otherwise. The same accent colours the icon, the link text and the arrow.
    const QColor accent = prominent ? QColor(Qt::white) : OrvantaPalette::blue;
    if (prominent) {
        card->setFill(diagonal(QColor(39, 141, 212), QColor(23, 107, 180)));
    } else {
        card->setFill(diagonal(OrvantaPalette::panel, OrvantaPalette::editorHeader));
        card->setBorder(OrvantaPalette::separator, 1);
    }
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 15, 16, 14);
    column->setSpacing(8);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    QLabel* icon = Elements::symbol(symbol, 20, accent, card);
    // A fixed 26×26 box puts every title at the same offset, whichever symbol sits beside it.
    icon->setFixedSize(26, 26);
    icon->setAlignment(Qt::AlignCenter);
    heading->addWidget(icon);
    heading->addWidget(named(Elements::label(title, 15, QFont::DemiBold,
                                             prominent ? QColor(Qt::white) : OrvantaPalette::primaryText, card),
                             "title"),
                       1);
    column->addLayout(heading);
    column->addWidget(named(
        Elements::wrappingLabel(description, 11, QFont::Normal,
                                prominent ? orvantaWithOpacity(Qt::white, 0.9) : OrvantaPalette::secondaryText, card),
        "description"));
    // When the card is taller than its content, as it can be at the 142 px minimum height, this
    // stretch pushes the link row to the bottom.
    column->addStretch(1);
    auto* link = new QHBoxLayout;
    link->setSpacing(5);
    link->addWidget(named(Elements::label(prominent ? QStringLiteral("Get started") : QStringLiteral("Choose package"),
                                          10, QFont::DemiBold, accent, card),
                          "link"));
    link->addWidget(Elements::symbol(QStringLiteral("arrow.right"), 10, accent, card));
    link->addStretch(1);
    column->addLayout(link);
    // The action is moved into the lambda and the card is the connection context, so the action
    // lives exactly as long as the card.
    QObject::connect(card, &QAbstractButton::clicked, card, [action = std::move(action)] { action(); });
    return card;
}

LibraryWorkshopWelcomeScreen::LibraryWorkshopWelcomeScreen(LibraryBuilderWorkspace& workspace, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("welcomeScreen"));
    setMaximumWidth(860);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 26, 28, 26);
    column->setSpacing(18);

    auto* heading = new QVBoxLayout;
    heading->setSpacing(5);
    heading->addWidget(named(Elements::label(QStringLiteral("Build a Didir Odizu library"), 23, QFont::DemiBold,
                                             OrvantaPalette::primaryText, this),
                             "title"));
    heading->addWidget(named(Elements::wrappingLabel(QStringLiteral("Create something new, continue an existing "
                                                                    "package, or browse libraries shared by the "
                                                                    "community."),
                                                     12, QFont::Normal, OrvantaPalette::secondaryText, this),
                             "subtitle"));
    column->addLayout(heading);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(14);
    // This is the prominent card. Clicking it only raises showingCreate through update(); it does
    // not open the form itself.
    LibraryWorkshopCardButton* create = welcomeAction(
        QStringLiteral("Create a library"),
        QStringLiteral("Start from a working example or a blank package. ORV sets up the project files for you."),
        QStringLiteral("sparkles"), true,
        [&workspace] { workspace.update([](LibraryWorkshopState& state) { state.showingCreate = true; }); }, this);
    LibraryWorkshopCardButton* open = welcomeAction(
        QStringLiteral("Open a library"),
        QStringLiteral("Continue editing a .swlib native library or a .sblib BASIC source library."),
        QStringLiteral("folder"), false, [&workspace] { workspace.openNativeLibrary(); }, this);
    actions->addWidget(create, 1);
    actions->addWidget(open, 1);
    column->addLayout(actions);

    // A slimmer, full-width card with a fixed vertical policy, so it keeps its content height
    // while the two action cards above can grow.
    auto* shelf = new LibraryWorkshopCardButton(this);
    shelf->setObjectName(QStringLiteral("shelfCard"));
    shelf->setText(QStringLiteral("Online Library Shelf"));
    shelf->setAccessibleName(QStringLiteral("Online Library Shelf"));
    shelf->setFill(orvantaWithOpacity(OrvantaPalette::panel, 0.62));
    shelf->setBorder(orvantaWithOpacity(OrvantaPalette::separator, 0.8), 1);
    shelf->setRadius(9);
    shelf->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* shelfRow = new QHBoxLayout(shelf);
    shelfRow->setContentsMargins(14, 11, 14, 11);
    shelfRow->setSpacing(11);
    shelfRow->addWidget(Elements::symbol(QStringLiteral("cloud.fill"), 18, OrvantaPalette::blue, shelf));
    auto* shelfTexts = new QVBoxLayout;
    shelfTexts->setSpacing(2);
    shelfTexts->addWidget(named(Elements::label(QStringLiteral("Online Library Shelf"), 12, QFont::DemiBold,
                                                OrvantaPalette::primaryText, shelf),
                                "title"));
    shelfTexts->addWidget(named(Elements::label(QStringLiteral("Browse published libraries or share one of your own."),
                                                10, QFont::Normal, OrvantaPalette::secondaryText, shelf),
                                "description"));
    shelfRow->addLayout(shelfTexts, 1);
    shelfRow->addWidget(Elements::symbol(QStringLiteral("arrow.up.right"), 11, OrvantaPalette::secondaryText, shelf));
    connect(shelf, &QAbstractButton::clicked, this,
            [&workspace] { workspace.update([](LibraryWorkshopState& state) { state.showingRegistryShelf = true; }); });
    column->addWidget(shelf);

    auto* workflow = new QVBoxLayout;
    workflow->setSpacing(10);
    workflow->addWidget(Elements::caption(QStringLiteral("THE WORKFLOW"), this));
    auto* steps = new QHBoxLayout;
    steps->setSpacing(16);
    // The three steps have equal stretch and are top-aligned, so steps with shorter descriptions
    // are not centred vertically against the others.
    steps->addWidget(Elements::explainerStep(QStringLiteral("1"), QStringLiteral("Choose a starting point"),
                                             QStringLiteral("Pick a template or open a package."), this),
                     1, Qt::AlignTop);
    steps->addWidget(Elements::explainerStep(QStringLiteral("2"), QStringLiteral("Add your commands"),
                                             QStringLiteral("Write the BASIC or Swift implementation."), this),
                     1, Qt::AlignTop);
    steps->addWidget(Elements::explainerStep(QStringLiteral("3"), QStringLiteral("Build and test"),
                                             QStringLiteral("Validate the package and its reference."), this),
                     1, Qt::AlignTop);
    workflow->addLayout(steps);
    column->addLayout(workflow);

    auto* tip = new QHBoxLayout;
    tip->setSpacing(7);
    tip->addWidget(Elements::symbol(QStringLiteral("lightbulb"), 12, OrvantaPalette::blue, this));
    tip->addWidget(named(Elements::wrappingLabel(QStringLiteral("ORV handles package setup, so you can focus on what "
                                                                "your commands do."),
                                                 11, QFont::Normal, OrvantaPalette::secondaryText, this),
                         "tip"),
                   1);
    column->addLayout(tip);

    auto* linkLine = new QHBoxLayout;
    linkLine->setSpacing(4);
    linkLine->addWidget(Elements::label(QStringLiteral("Need to edit autocomplete descriptions only?"), 11,
                                        QFont::Normal, OrvantaPalette::secondaryText, this));
    // A flat button styled as blue link text, with no border, background or padding.
    auto* tools = new QPushButton(QStringLiteral("Open Reference Dictionary tools"), this);
    tools->setObjectName(QStringLiteral("referenceDictionaryLink"));
    tools->setFlat(true);
    tools->setCursor(Qt::PointingHandCursor);
    tools->setFont(orvantaFont(11));
    tools->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; padding: 0; }")
                             .arg(OrvantaPalette::css(OrvantaPalette::blue)));
    connect(tools, &QPushButton::clicked, this, [&workspace] {
        workspace.update([](LibraryWorkshopState& state) { state.showingDictionaryTools = true; });
    });
    linkLine->addWidget(tools);
    linkLine->addStretch(1);
    column->addLayout(linkLine);
    // The final stretch keeps the content at the top when the screen is taller than it needs.
    column->addStretch(1);
}
