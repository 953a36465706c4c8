/*
 * Builds the shelf's left column from the shared shelf model and redraws it each time the model
 * emits changed. The constructor builds two stacked pages, Browse and Installed, once. After that,
 * render reads model_.state() and only sets texts, visibility, enabled flags and page indexes.
 * renderRows and renderUpdates rebuild their row lists only when a signature of the shown data
 * differs from the one last built. The buttons, search field and package rows built here never
 * change widgets themselves; they call the model, and the changed signal that follows drives the
 * redraw. setInstalledSection and setUpdateRowFactory let the owner supply the Installed-mode
 * content and the update rows.
 */
#include "Shelf/ORVRegistryShelfBrowser.hpp"

#include "Shelf/ORVRegistryShelfModel.hpp"
#include "Shelf/ORVRegistryShelfWidgets.hpp"

#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaSymbols.hpp"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ORVRegistryShelfWidgets;
namespace P = OrvantaPalette;

namespace {

// A progress bar with range 0..0 shows Qt's busy indicator instead of a percentage, so it serves
// as a small spinner; its text is hidden because there is no value to show.
QWidget* spinner(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(16, 6);
    return bar;
}

// Wraps content in a frameless scroll area that scrolls only vertically. widgetResizable lets the
// content stretch to the viewport width, and clearing auto-fill on both the viewport and the
// content lets the browser's own background show through. The scroll area takes ownership of
// content.
QScrollArea* scrollArea(QWidget* content, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    return scroll;
}

// Builds one clickable row: the name and a "v"-prefixed version on top, the namespace below, and
// the summary only when it is present and non-empty. The selected row gets a blue tint and border.
// Other rows get a faint panel background with a transparent border, so every row keeps the same
// 1px border and size.
QWidget* packageRow(const ORVRegistryPackageSummary& summary, bool selected, QWidget* parent)
{
    auto* row = new ORVRegistryShelfRow(parent);
    row->setObjectName(QStringLiteral("packageRow"));
    row->setAccessibleName(text(summary.displayName));
    // The selector names the row's object name, so the background and border apply to the row
    // frame and not to the labels inside it.
    row->setStyleSheet(QStringLiteral("#packageRow { background: %1; border: 1px solid %2; border-radius: 8px; }")
                           .arg(selected ? P::css(P::blue, 0.09) : P::css(P::panel, 0.55),
                                selected ? P::css(P::blue, 0.45) : QStringLiteral("transparent")));
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->setSpacing(2);
    auto* name = label(text(summary.displayName), 11, QFont::DemiBold, P::primaryText, row);
    name->setObjectName(QStringLiteral("displayName"));
    top->addWidget(name, 1);
    auto* version = label(QStringLiteral("v") + text(summary.latestVersion), 9, QFont::Normal, P::blue, row, true);
    version->setObjectName(QStringLiteral("latestVersion"));
    // Baseline alignment lines up the smaller version text with the name beside it.
    top->addWidget(version, 0, Qt::AlignBaseline);
    column->addLayout(top);
    auto* space = label(text(summary.namespaceName), 9, QFont::Normal, P::secondaryText, row, true);
    space->setObjectName(QStringLiteral("namespace"));
    column->addWidget(space);
    if (summary.summary && !summary.summary->empty()) {
        auto* about = label(text(*summary.summary), 9, QFont::Normal, P::secondaryText, row);
        about->setObjectName(QStringLiteral("summary"));
        about->setWordWrap(true);
        // Capping the height at two line spacings shows at most two lines of a long wrapped
        // summary.
        about->setMaximumHeight(about->fontMetrics().lineSpacing() * 2);
        column->addWidget(about);
    }
    return row;
}

// Joins every field a row displays, plus the selection flag, with newlines, so two signatures
// match only when the rows would look the same. For example, selecting a package turns its
// trailing "\n" into "\n*" and forces a rebuild. A missing summary and an empty one give the same
// signature, which matches packageRow, since it shows neither.
std::string rowSignature(const ORVRegistryPackageSummary& summary, bool selected)
{
    return summary.slug + '\n' + summary.displayName + '\n' + summary.latestVersion + '\n' + summary.namespaceName +
        '\n' + summary.summary.value_or("") + (selected ? "\n*" : "\n");
}

// Empties the layout from the front. The layout items are deleted at once, but their widgets are
// only scheduled with deleteLater. A widget therefore stays valid if the rebuild runs inside one
// of its own signals, such as a row's click.
void clearLayout(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
}

} // namespace

// Builds the segment switch and both pages, then connects changed to render and calls render once,
// so the widgets match the model before the first change arrives.
ORVRegistryShelfBrowser::ORVRegistryShelfBrowser(ORVRegistryShelfModel& model, QWidget* parent)
    : QWidget(parent), model_(model)
{
    setFixedWidth(310);
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("shelfBrowser"));
    setStyleSheet(QStringLiteral("#shelfBrowser { background: %1; }").arg(P::css(P::inspector, 0.45)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(13, 13, 13, 13);
    column->setSpacing(10);

    auto* segments = new QWidget(this);
    segments->setAccessibleName(QStringLiteral("Package shelf"));
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    browseSegment_ = new QPushButton(QStringLiteral("Browse"), segments);
    installedSegment_ = new QPushButton(segments);
    // A QButtonGroup is exclusive by default, so at most one segment stays checked; render still
    // sets both segments from the model.
    auto* group = new QButtonGroup(this);
    // The chosen segment is filled, as the selection is everywhere on the shelf.
    segments->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; padding: 4px; }"
                       "QPushButton:checked { background: %4; color: white; border-color: %4; }")
            .arg(P::css(P::editor), P::css(P::primaryText), P::css(P::separator), P::css(P::blue)));
    // Both segments get the same settings and an equal stretch, so they split the row evenly.
    for (QPushButton* segment : {browseSegment_, installedSegment_}) {
        segment->setCheckable(true);
        segment->setFocusPolicy(Qt::TabFocus);
        group->addButton(segment);
        segmentRow->addWidget(segment, 1);
    }
    // The clicks only tell the model which mode is wanted. The checked segment and the visible
    // page change in render once the model reports back.
    connect(browseSegment_, &QPushButton::clicked, this, [this] { model_.setInstalledMode(false); });
    connect(installedSegment_, &QPushButton::clicked, this, [this] { model_.setInstalledMode(true); });
    column->addWidget(segments);

    // Index 0 is the Browse page and index 1 the Installed page; render depends on this order.
    modePages_ = new QStackedWidget(this);
    modePages_->addWidget(makeBrowsePage());
    modePages_->addWidget(makeInstalledPage());
    column->addWidget(modePages_, 1);

    connect(&model_, &ORVRegistryShelfModel::changed, this, &ORVRegistryShelfBrowser::render);
    render();
}

// Builds the Browse page: the search row, a header with the package count, and content_. content_
// is a stack of three pages, indexed 0 for the list, 1 for loading and 2 for empty or failed, and
// render picks among them. This also sets the members render later reads, from search_ through
// loadMore_.
QWidget* ORVRegistryShelfBrowser::makeBrowsePage()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(6);
    search_ = new QLineEdit(page);
    search_->setPlaceholderText(QStringLiteral("Search libraries…"));
    search_->setAccessibleName(QStringLiteral("Search libraries"));
    // textEdited fires only on user edits, not on setText. When render copies the model's search
    // text back into the field, it does not cause another setSearchText call.
    connect(search_, &QLineEdit::textEdited, this,
            [this](const QString& typed) { model_.setSearchText(typed.toStdString()); });
    // Typing only stores the text in the model; a fetch starts on Return or the search button.
    connect(search_, &QLineEdit::returnPressed, this, [this] { model_.refreshPackages(); });
    searchRow->addWidget(search_, 1);
    searchButton_ = new QToolButton(page);
    searchButton_->setIcon(OrvantaSymbols::icon(QStringLiteral("magnifyingglass"), 14, P::primaryText));
    searchButton_->setAccessibleName(QStringLiteral("Search"));
    connect(searchButton_, &QToolButton::clicked, this, [this] { model_.refreshPackages(); });
    searchRow->addWidget(searchButton_);
    column->addLayout(searchRow);

    auto* header = new QHBoxLayout;
    auto* title = label(QStringLiteral("PUBLIC PACKAGES"), 9, QFont::Bold, P::secondaryText, page);
    spaceLetters(title, 0.8);
    header->addWidget(title);
    header->addStretch(1);
    count_ = label({}, 9, QFont::DemiBold, P::secondaryText, page, true);
    count_->setObjectName(QStringLiteral("packageCount"));
    header->addWidget(count_);
    column->addLayout(header);

    content_ = new QStackedWidget(page);
    // rowsHolder_ starts without a parent; the scrollArea call below hands it to the scroll area.
    rowsHolder_ = new QWidget;
    auto* holderColumn = new QVBoxLayout(rowsHolder_);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    holderColumn->setSpacing(5);
    // rows_ holds only the package rows, kept apart from the Load More button and the stretch, so
    // clearLayout(rows_) leaves those two in place.
    rows_ = new QVBoxLayout;
    rows_->setSpacing(5);
    holderColumn->addLayout(rows_);
    loadMore_ = new QPushButton(rowsHolder_);
    loadMore_->setObjectName(QStringLiteral("loadMore"));
    loadMore_->setMinimumHeight(loadMore_->sizeHint().height() + 8);
    connect(loadMore_, &QPushButton::clicked, this, [this] { model_.loadMorePackages(); });
    holderColumn->addWidget(loadMore_);
    // The stretch keeps the rows packed at the top when they do not fill the viewport.
    holderColumn->addStretch(1);
    content_->addWidget(scrollArea(rowsHolder_, content_));

    auto* loading = new QWidget(content_);
    auto* loadingRow = new QHBoxLayout(loading);
    loadingRow->addStretch(1);
    loadingRow->addWidget(spinner(loading));
    loadingRow->addWidget(label(QStringLiteral("Loading shelf…"), 10, QFont::Normal, P::primaryText, loading));
    loadingRow->addStretch(1);
    // The loading row becomes index 1 and the empty state index 2 of content_.
    content_->addWidget(loading);
    content_->addWidget(makeEmptyState());
    column->addWidget(content_, 1);
    return page;
}

// One page serves both "no results" and a failed load. Its title and body stay blank until render
// fills them, and Try Again runs the package fetch again.
QWidget* ORVRegistryShelfBrowser::makeEmptyState()
{
    auto* empty = new QWidget(content_);
    auto* column = new QVBoxLayout(empty);
    column->setSpacing(9);
    column->addStretch(1);
    column->addWidget(symbol(QStringLiteral("books.vertical"), 28, P::secondaryText, empty), 0, Qt::AlignHCenter);
    emptyTitle_ = label({}, 12, QFont::DemiBold, P::primaryText, empty);
    emptyTitle_->setObjectName(QStringLiteral("emptyTitle"));
    column->addWidget(emptyTitle_, 0, Qt::AlignHCenter);
    emptyBody_ = label({}, 10, QFont::Normal, P::secondaryText, empty);
    emptyBody_->setObjectName(QStringLiteral("emptyBody"));
    emptyBody_->setWordWrap(true);
    emptyBody_->setAlignment(Qt::AlignHCenter);
    column->addWidget(emptyBody_);
    auto* retry = new QPushButton(QStringLiteral("Try Again"), empty);
    connect(retry, &QPushButton::clicked, this, [this] { model_.refreshPackages(); });
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return empty;
}

// Builds the Installed page: the update-check button with its count, the updates box whose rows
// renderUpdates rebuilds, and a scroll area that holds a blank widget until setInstalledSection
// supplies the real content.
QWidget* ORVRegistryShelfBrowser::makeInstalledPage()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* updateRow = new QHBoxLayout;
    checkUpdates_ = new QPushButton(page);
    checkUpdates_->setIcon(OrvantaSymbols::icon(QStringLiteral("arrow.clockwise"), 12, P::primaryText));
    connect(checkUpdates_, &QPushButton::clicked, this, [this] { model_.checkForUpdates(); });
    updateRow->addWidget(checkUpdates_);
    updateRow->addStretch(1);
    updateCount_ = label({}, 9, QFont::DemiBold, P::green, page);
    updateCount_->setObjectName(QStringLiteral("updateCount"));
    updateRow->addWidget(updateCount_);
    column->addLayout(updateRow);

    updatesBox_ = new QWidget(page);
    updatesBox_->setObjectName(QStringLiteral("updatesBox"));
    updatesBox_->setAttribute(Qt::WA_StyledBackground);
    updatesBox_->setStyleSheet(
        QStringLiteral("#updatesBox { background: %1; border-radius: 8px; }").arg(P::css(P::panel)));
    auto* box = new QVBoxLayout(updatesBox_);
    box->setContentsMargins(9, 9, 9, 9);
    box->setSpacing(5);
    auto* heading = label(QStringLiteral("AVAILABLE UPDATES"), 8, QFont::Bold, P::secondaryText, updatesBox_);
    spaceLetters(heading, 0.7);
    box->addWidget(heading);
    updateRows_ = new QVBoxLayout;
    updateRows_->setSpacing(5);
    box->addLayout(updateRows_);
    column->addWidget(updatesBox_);

    installedScroll_ = scrollArea(new QWidget, page);
    column->addWidget(installedScroll_, 1);
    return page;
}

// takeWidget releases the previous content from the scroll area, and it is deleted here. The
// scroll area then owns the new section, so a second call replaces the first section. Clearing
// auto-fill keeps the section transparent like the scroll area.
void ORVRegistryShelfBrowser::setInstalledSection(QWidget* section)
{
    section->setAutoFillBackground(false);
    delete installedScroll_->takeWidget();
    installedScroll_->setWidget(section);
}

// Clearing shownUpdates_ makes the next renderUpdates rebuild even if the candidates did not
// change, so rows already shown are remade with the new factory.
void ORVRegistryShelfBrowser::setUpdateRowFactory(
    std::function<QWidget*(const ORVRegistryPackageUpdateCandidate&)> factory)
{
    updateRowFactory_ = std::move(factory);
    shownUpdates_.clear();
    render();
}

// Applies the whole model state to the column on each changed signal. The setters leave widgets as
// they are when the state repeats, and the costly row rebuilds are gated inside renderRows and
// renderUpdates.
void ORVRegistryShelfBrowser::render()
{
    const auto& state = model_.state();
    browseSegment_->setChecked(!state.installedMode);
    installedSegment_->setChecked(state.installedMode);
    installedSegment_->setText(QStringLiteral("Installed (%1)").arg(state.installedPackages.size()));
    modePages_->setCurrentIndex(state.installedMode ? 1 : 0);

    // Writing only when the text differs keeps the cursor position and undo history while the user
    // types, since the model echoes back the same text.
    if (search_->text() != text(state.searchText)) search_->setText(text(state.searchText));
    searchButton_->setEnabled(!state.isLoading);
    count_->setText(QString::number(state.packages.size()));
    // Rows win whenever any exist, even during a load. The loading page shows only when there are
    // no rows, and otherwise the empty page shows. For example, after a failed first fetch there
    // are no packages, loading has stopped and errorMessage is set, so index 2 shows "Couldn't
    // load the shelf" with the error text.
    if (!state.packages.empty()) {
        content_->setCurrentIndex(0);
    } else if (state.isLoading) {
        content_->setCurrentIndex(1);
    } else {
        content_->setCurrentIndex(2);
        const bool failed = !state.errorMessage.empty();
        emptyTitle_->setText(failed ? QStringLiteral("Couldn't load the shelf") : QStringLiteral("No libraries found"));
        emptyBody_->setText(failed ? text(state.errorMessage)
                                   : QStringLiteral("Be the first to publish a library to the ORV Registry."));
    }
    renderRows();
    // Load More appears only while the model has a nextOffset for another page, and it is disabled
    // during either kind of fetch.
    loadMore_->setVisible(state.nextOffset.has_value());
    loadMore_->setEnabled(!state.isLoadingMore && !state.isLoading);
    loadMore_->setText(state.isLoadingMore ? QStringLiteral("Loading…") : QStringLiteral("Load More Libraries"));

    checkUpdates_->setText(state.isCheckingUpdates ? QStringLiteral("Checking…") : QStringLiteral("Check for Updates"));
    // A check needs at least one installed package and is disabled while a check is running.
    checkUpdates_->setEnabled(!state.isCheckingUpdates && !state.installedPackages.empty());
    updateCount_->setVisible(!state.updateCandidates.empty());
    updateCount_->setText(QStringLiteral("%1 available").arg(state.updateCandidates.size()));
    renderUpdates();
}

// Builds one signature per package in model order and rebuilds only when the list differs from
// shownRows_. Changes that leave every row looking the same, such as typing in the search field,
// keep the existing widgets. A rebuild replaces every row; there is no per-row patching.
void ORVRegistryShelfBrowser::renderRows()
{
    const auto& state = model_.state();
    std::vector<std::string> signatures;
    signatures.reserve(state.packages.size());
    for (const auto& summary : state.packages) {
        signatures.push_back(
            rowSignature(summary, state.selectedPackage && state.selectedPackage->slug == summary.slug));
    }
    if (signatures == shownRows_) return;
    shownRows_ = std::move(signatures);
    clearLayout(rows_);
    for (const auto& summary : state.packages) {
        const bool selected = state.selectedPackage && state.selectedPackage->slug == summary.slug;
        QWidget* row = packageRow(summary, selected, rowsHolder_);
        // The cast holds because packageRow always creates an ORVRegistryShelfRow. The lambda
        // copies summary, so it stays usable after state.packages changes.
        connect(static_cast<ORVRegistryShelfRow*>(row), &ORVRegistryShelfRow::clicked, this,
                [this, summary] { model_.choosePackage(summary); });
        rows_->addWidget(row);
        // Widgets added to an already visible parent stay hidden until they are shown explicitly.
        row->show();
    }
}

// Uses the same gating as renderRows, keyed by each candidate's id and latest version joined with
// '>'. The box hides while there are no candidates. Without a factory the old rows are still
// cleared and none are built, but shownUpdates_ already records the ids, so only
// setUpdateRowFactory's reset makes a later factory build them.
void ORVRegistryShelfBrowser::renderUpdates()
{
    const auto& state = model_.state();
    updatesBox_->setVisible(!state.updateCandidates.empty());
    std::vector<std::string> ids;
    for (const auto& candidate : state.updateCandidates) {
        ids.push_back(candidate.id() + '>' + candidate.latestVersion);
    }
    if (ids == shownUpdates_) return;
    shownUpdates_ = std::move(ids);
    clearLayout(updateRows_);
    if (!updateRowFactory_) return;
    for (const auto& candidate : state.updateCandidates) {
        QWidget* row = updateRowFactory_(candidate);
        updateRows_->addWidget(row);
        row->show();
    }
}
