/*
 * Builds the package's side column: a caption, the library name, the namespace line, one card row
 * per page in LibraryWorkshopPages::all order, and a folding Advanced tools section. Clicks write
 * selectedPage or showingDictionaryTools into the workspace state, and the workspace's changed
 * signal drives refresh, which repaints the name, the namespace and every row's highlight. refresh
 * finds each row's parts by the child object names symbol, title and subtitle that makeRow sets,
 * so those names must stay in step.
 */
#include "Workshop/LibraryWorkshopProjectNavigation.hpp"

#include "Workshop/LibraryBuilderWorkspace.hpp"
#include "Workshop/LibraryWorkshopPageElements.hpp"
#include "Workshop/LibraryWorkshopSurfaces.hpp"

#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaSymbols.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace Elements = LibraryWorkshopPageElements;

namespace {

// Sets the text colour with a transparent background, so a label shows the row's fill behind it.
QString colour(const QColor& value)
{
    return QStringLiteral("color: %1; background: transparent;").arg(OrvantaPalette::css(value));
}

// Makes a flat, left-aligned text button with a small blue symbol. Its object name is its title.
QPushButton* toolButton(const QString& title, const QString& symbol, QWidget* parent)
{
    auto* button = new QPushButton(OrvantaSymbols::icon(symbol, 12, OrvantaPalette::blue), title, parent);
    button->setObjectName(title);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(orvantaFont(11));
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; "
                                         "text-align: left; padding: 2px 0; }")
                              .arg(OrvantaPalette::css(OrvantaPalette::primaryText)));
    return button;
}

} // namespace

// build is listed with a break rather than a default so every enumerator appears in the switch.
// build, and any value outside the cases, gets the final return.
QString LibraryWorkshopProjectNavigation::titleOf(LibraryWorkshopPage page)
{
    switch (page) {
    case LibraryWorkshopPage::overview: return QStringLiteral("Overview");
    case LibraryWorkshopPage::package: return QStringLiteral("Package Settings");
    case LibraryWorkshopPage::code: return QStringLiteral("Your Code");
    case LibraryWorkshopPage::example: return QStringLiteral("BASIC Example");
    case LibraryWorkshopPage::dictionary: return QStringLiteral("Dictionary Builder");
    case LibraryWorkshopPage::build: break;
    }
    return QStringLiteral("Link to Host");
}

// It follows the same switch shape as titleOf, with build falling through to the last line.
QString LibraryWorkshopProjectNavigation::subtitleOf(LibraryWorkshopPage page)
{
    switch (page) {
    case LibraryWorkshopPage::overview: return QStringLiteral("See what is in your library and what to do next.");
    case LibraryWorkshopPage::package:
        return QStringLiteral("Edit metadata, capabilities, dependencies and package targets.");
    case LibraryWorkshopPage::code: return QStringLiteral("The source code that makes your library commands work.");
    case LibraryWorkshopPage::example: return QStringLiteral("See how someone will call your commands from BASIC.");
    case LibraryWorkshopPage::dictionary: return QStringLiteral("Explain each discovered symbol for IntelliSense.");
    case LibraryWorkshopPage::build: break;
    }
    return QStringLiteral("Review your Swift source, link it into the signed native host, and rebuild ORV.");
}

// It follows the same switch shape as titleOf. The returned names are passed to OrvantaSymbols for
// the icon.
QString LibraryWorkshopProjectNavigation::symbolOf(LibraryWorkshopPage page)
{
    switch (page) {
    case LibraryWorkshopPage::overview: return QStringLiteral("house");
    case LibraryWorkshopPage::package: return QStringLiteral("slider.horizontal.3");
    case LibraryWorkshopPage::code: return QStringLiteral("chevron.left.forwardslash.chevron.right");
    case LibraryWorkshopPage::example: return QStringLiteral("text.alignleft");
    case LibraryWorkshopPage::dictionary: return QStringLiteral("text.book.closed");
    case LibraryWorkshopPage::build: break;
    }
    return QStringLiteral("hammer");
}

// Each row is a card button holding an icon label and a title and subtitle column. The icon's
// pixmap and all the ink colours are left to refresh, so a row looks complete only after its first
// refresh.
LibraryWorkshopCardButton* LibraryWorkshopProjectNavigation::makeRow(LibraryWorkshopPage page)
{
    auto* row = new LibraryWorkshopCardButton(this);
    row->setObjectName(LibraryWorkshopPages::rawValue(page));
    row->setText(titleOf(page));
    row->setAccessibleName(titleOf(page));
    row->setAccessibleDescription(subtitleOf(page));
    row->setRadius(7);
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 7, 8, 7);
    layout->setSpacing(8);
    auto* icon = new QLabel(row);
    icon->setObjectName(QStringLiteral("symbol"));
    // The symbol's name is exposed as the icon's accessible name, because the label itself shows
    // only a pixmap.
    icon->setAccessibleName(symbolOf(page));
    icon->setFixedWidth(20);
    icon->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    QLabel* title = Elements::label(titleOf(page), 11, QFont::DemiBold, OrvantaPalette::primaryText, row);
    title->setObjectName(QStringLiteral("title"));
    texts->addWidget(title);
    QLabel* subtitle = Elements::label(subtitleOf(page), 9, QFont::Normal, OrvantaPalette::primaryText, row);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    subtitle->setWordWrap(true);
    // This caps the subtitle at two lines plus one pixel, so a long description wraps without
    // making the row grow.
    subtitle->setMaximumHeight(2 * subtitle->fontMetrics().lineSpacing() + 1);
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);
    connect(row, &QAbstractButton::clicked, this, [this, page] {
        // A click on the page already shown causes no state update at all.
        if (workspace_.state().selectedPage == page) return;
        workspace_.update([page](LibraryWorkshopState& state) { state.selectedPage = page; });
    });
    return row;
}

// The column has a fixed width of 205. The rows are created before the changed connection, and one
// refresh at the end shows the starting state.
LibraryWorkshopProjectNavigation::LibraryWorkshopProjectNavigation(LibraryBuilderWorkspace& workspace, QWidget* parent)
    : QWidget(parent), workspace_(workspace)
{
    setObjectName(QStringLiteral("projectNavigation"));
    setFixedWidth(205);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 16, 12, 12);
    column->setSpacing(6);

    column->addWidget(Elements::caption(QStringLiteral("YOUR LIBRARY"), this));
    name_ = Elements::label({}, 14, QFont::DemiBold, OrvantaPalette::primaryText, this);
    name_->setObjectName(QStringLiteral("libraryName"));
    name_->setWordWrap(true);
    name_->setMaximumHeight(2 * name_->fontMetrics().lineSpacing() + 1);
    column->addWidget(name_);
    namespace_ = Elements::label({}, 10, QFont::Normal, OrvantaPalette::blue, this, true);
    namespace_->setObjectName(QStringLiteral("namespaceLine"));
    column->addWidget(namespace_);
    column->addSpacing(6);
    column->addWidget(orvantaSeparatorLine(this));
    column->addSpacing(6);

    // rows_ gets one row for each page in all, and both row() and refresh use this map.
    for (LibraryWorkshopPage page : LibraryWorkshopPages::all) {
        rows_[page] = makeRow(page);
        column->addWidget(rows_[page]);
    }
    column->addSpacing(8);

    advanced_ = new QToolButton(this);
    advanced_->setObjectName(QStringLiteral("advancedTools"));
    advanced_->setText(QStringLiteral("Advanced tools"));
    advanced_->setCheckable(true);
    // The advanced section starts collapsed, with its content hidden further down and the arrow
    // pointing right.
    advanced_->setChecked(false);
    advanced_->setArrowType(Qt::RightArrow);
    advanced_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    advanced_->setAutoRaise(true);
    advanced_->setFont(orvantaFont(10, QFont::Medium));
    advanced_->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; }")
                                 .arg(OrvantaPalette::css(OrvantaPalette::secondaryText)));
    column->addWidget(advanced_, 0, Qt::AlignLeft);
    advancedContent_ = new QWidget(this);
    advancedContent_->setObjectName(QStringLiteral("advancedToolsContent"));
    auto* tools = new QVBoxLayout(advancedContent_);
    tools->setContentsMargins(14, 0, 0, 0);
    tools->setSpacing(2);
    QPushButton* dictionaries =
        toolButton(QStringLiteral("Reference dictionaries"), QStringLiteral("text.book.closed"), advancedContent_);
    connect(dictionaries, &QPushButton::clicked, this,
            [this] { workspace_.update([](LibraryWorkshopState& state) { state.showingDictionaryTools = true; }); });
    tools->addWidget(dictionaries);
    QPushButton* files = toolButton(QStringLiteral("Show package files"), QStringLiteral("folder"), advancedContent_);
    // It reveals the package folder only when a package is open and the workspace has a
    // revealFolder callback.
    connect(files, &QPushButton::clicked, this, [this] {
        const auto& package = workspace_.state().packageURL;
        if (package && workspace_.revealFolder) workspace_.revealFolder(QString::fromStdString(package->string()));
    });
    tools->addWidget(files);
    advancedContent_->setVisible(false);
    // The toggle both flips the arrow and shows or hides the tools, keeping the two in step.
    connect(advanced_, &QToolButton::toggled, this, [this](bool expanded) {
        advanced_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
        advancedContent_->setVisible(expanded);
    });
    column->addWidget(advancedContent_);
    column->addStretch(1);

    connect(&workspace_, &LibraryBuilderWorkspace::changed, this, &LibraryWorkshopProjectNavigation::refresh);
    refresh();
}

// The namespace comes from the native manifest first and the source manifest second, and is empty
// when neither is present. For example, namespace Geo shows as "Geo.…", and no manifest shows only
// ".…".
void LibraryWorkshopProjectNavigation::refresh()
{
    const LibraryWorkshopState& state = workspace_.state();
    name_->setText(workspace_.currentLibraryName());
    QString namespaceName;
    if (state.packageManifest)
        namespaceName = QString::fromStdString(state.packageManifest->namespaceName);
    else if (state.sourceLibraryManifest)
        namespaceName = QString::fromStdString(state.sourceLibraryManifest->namespaceName);
    namespace_->setText(namespaceName + QStringLiteral(".…"));
    for (const auto& [page, row] : rows_) {
        const bool selected = state.selectedPage == page;
        const QColor ink = selected ? OrvantaPalette::blue : OrvantaPalette::primaryText;
        // The selected row is checked, filled with blue at 9% opacity and drawn in blue ink. Every
        // other row is transparent with primary-text ink.
        row->setChecked(selected);
        row->setFill(selected ? orvantaWithOpacity(OrvantaPalette::blue, 0.09) : QColor(Qt::transparent));
        // findChild depends on the object names set in makeRow, and its result is used without a
        // null check.
        auto* icon = row->findChild<QLabel*>(QStringLiteral("symbol"));
        icon->setPixmap(OrvantaSymbols::pixmap(symbolOf(page), 14, ink));
        row->findChild<QLabel*>(QStringLiteral("title"))->setStyleSheet(colour(ink));
        row->findChild<QLabel*>(QStringLiteral("subtitle"))->setStyleSheet(colour(ink));
    }
}

// Each paint fills the whole column with the inspector colour at 55% opacity, behind its child
// widgets.
void LibraryWorkshopProjectNavigation::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), orvantaWithOpacity(OrvantaPalette::inspector, 0.55));
}
