/*
 * Builds the Installed mode's column: a block of restore points above a stack of package cards,
 * both drawn from the model's state. render runs on every model change. It rebuilds rows and cards
 * only when the installed records or cached archives differ from the copies it last drew;
 * otherwise it only refreshes the restore buttons. Cards are drawn first without dependency data.
 * computeDependencies then fills them on a worker and draws them again, and a generation counter
 * drops answers from older runs. Every button hands its work to the installs object or the model.
 */
#include "Shelf/ORVRegistryShelfInstalledSection.hpp"

#include "Shelf/ORVRegistryShelfBackground.hpp"
#include "Shelf/ORVRegistryShelfInstalls.hpp"
#include "Shelf/ORVRegistryShelfModel.hpp"
#include "Shelf/ORVRegistryShelfPackageDependencies.hpp"
#include "Shelf/ORVRegistryShelfRestorePoints.hpp"
#include "Shelf/ORVRegistryShelfWidgets.hpp"
#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaSymbols.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QPalette>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace P = OrvantaPalette;
using ORVRegistryShelfWidgets::label;
using ORVRegistryShelfWidgets::symbol;
using ORVRegistryShelfWidgets::text;

namespace {

// The stylesheet selects by object name, so the background and radius reach this frame but not its
// children; every frame made with the same name gets the same look.
QFrame* roundedPanel(const QString& name, int radius, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: %3px; }")
                             .arg(name, P::css(P::panel), QString::number(radius)));
    return frame;
}

QPushButton* smallButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setFont(orvantaFont(11));
    return button;
}

// Takes from index 0 until takeAt returns null, so the layout ends empty. Only widget items have a
// widget to detach; spacer and nested-layout items are simply deleted.
void clear(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Out of the tree at once; deleted later, since its own button may be what is running.
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // This frees only the layout's wrapper; the widget itself goes through deleteLater above.
        delete item;
    }
}

} // namespace

ORVRegistryShelfInstalledSection::ORVRegistryShelfInstalledSection(ORVRegistryShelfModel& model,
                                                                   ORVRegistryShelfInstalls& installs, QWidget* parent)
    : QWidget(parent), model_(model), installs_(installs)
{
    setObjectName(QStringLiteral("installedSection"));
    // The scroll area fills its content with the window colour; the column's own shows through.
    QPalette transparent = palette();
    transparent.setColor(QPalette::Window, Qt::transparent);
    setPalette(transparent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(7);

    // The restore block is a heading plus restoreRows_; rebuildRestorePoints hides the whole block
    // when nothing is restorable.
    restoreSection_ = new QWidget(this);
    auto* restore = new QVBoxLayout(restoreSection_);
    restore->setContentsMargins(0, 0, 0, 5);
    restore->setSpacing(7);
    QLabel* heading =
        label(QStringLiteral("VERIFIED LOCAL RESTORE POINTS"), 8, QFont::Bold, P::secondaryText, restoreSection_);
    ORVRegistryShelfWidgets::spaceLetters(heading, 0.7);
    restore->addWidget(heading);
    // Unparented until addLayout below adopts it into the restore block's layout.
    restoreRows_ = new QVBoxLayout;
    restoreRows_->setSpacing(7);
    restore->addLayout(restoreRows_);
    column->addWidget(restoreSection_);

    // cardsHolder_ parents every card frame, and cardsLayout_ is the layout rebuildCards empties
    // and refills.
    cardsHolder_ = new QWidget(this);
    cardsLayout_ = new QVBoxLayout(cardsHolder_);
    cardsLayout_->setContentsMargins(0, 0, 0, 0);
    cardsLayout_->setSpacing(7);
    column->addWidget(cardsHolder_);
    // Keeps both sections packed at the top when the content is shorter than the scroll area.
    column->addStretch(1);

    // Connected first, then drawn once, so the first picture does not wait for a change; drawn_ is
    // still false, which forces the full rebuild.
    connect(&model_, &ORVRegistryShelfModel::changed, this, &ORVRegistryShelfInstalledSection::render);
    render();
}

void ORVRegistryShelfInstalledSection::render()
{
    const ORVRegistryShelfState& state = model_.state();
    // The full rebuild runs only on the first call or when the records or archives changed.
    // Changes such as status text or busy flags therefore neither recreate widgets nor restart the
    // dependency work.
    if (!drawn_ || state.installedPackages != shownRecords_ || state.cachedArchives != shownArchives_) {
        drawn_ = true;
        shownRecords_ = state.installedPackages;
        shownArchives_ = state.cachedArchives;
        // Worked out from the store and the new copies, so the restore rows always match the
        // records and archives just stored in shownRecords_ and shownArchives_.
        restorable_ = ORVRegistryShelfRestorePoints::restorableCachedArchives(model_.inputs().installedStore,
                                                                              shownRecords_, shownArchives_);
        rebuildRestorePoints();
        // Cards at once (pins and buttons follow immediately), their dependencies once known.
        cards_.clear();
        // Each card starts with computed false, no statuses and no resolution, so makeCard draws
        // only the title, pin and commands until the worker answers.
        for (const auto& record : shownRecords_) cards_.push_back({record, false, {}, std::nullopt});
        rebuildCards();
        computeDependencies();
    }
    const bool busy = state.isDownloading;
    // Runs on every call, even when nothing was rebuilt, so the buttons follow the busy flags. The
    // text reads "Restoring…" during any download, not only a restore.
    for (QPushButton* button : restoreButtons_) {
        button->setText(busy ? QStringLiteral("Restoring…") : QStringLiteral("Restore"));
        // Enabled only when no download and no update is running, which is the same guard
        // restoreCachedArchive checks before starting.
        button->setEnabled(!busy && !state.updatingPackageSlug);
    }
}

void ORVRegistryShelfInstalledSection::rebuildRestorePoints()
{
    clear(restoreRows_);
    // Cleared together with the rows, so render never touches buttons whose rows are already
    // scheduled for deletion.
    restoreButtons_.clear();
    for (const auto& archive : restorable_) restoreRows_->addWidget(makeRestoreRow(archive));
    restoreSection_->setVisible(!restorable_.empty());
}

// The row is parented to this widget. It shows the slug and version and has one Restore button.
QWidget* ORVRegistryShelfInstalledSection::makeRestoreRow(const ORVRegistryCachedPackageArchive& archive)
{
    QFrame* row = roundedPanel(QStringLiteral("restorePoint"), 7, this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(7);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(label(text(archive.slug), 10, QFont::DemiBold, P::primaryText, row));
    titles->addWidget(label(text("v" + archive.version + " · local SHA-256 verified"), 8, QFont::Normal,
                            P::secondaryText, row, true));
    layout->addLayout(titles);
    layout->addSpacing(4);
    layout->addStretch(1);
    QPushButton* restore = smallButton(QStringLiteral("Restore"), row);
    restore->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 5px; padding: "
                                          "3px 9px; } QPushButton:disabled { background: %2; }")
                               .arg(P::css(P::blue), P::css(P::blue, 0.45)));
    // The archive is captured by value, so a click uses this row's own copy even after restorable_
    // has been replaced.
    connect(restore, &QPushButton::clicked, this, [this, archive] { installs_.restoreCachedArchive(archive); });
    layout->addWidget(restore);
    // Registered so that render can set the button's text and enabled state later.
    restoreButtons_.push_back(restore);
    return row;
}

void ORVRegistryShelfInstalledSection::computeDependencies()
{
    // Each run takes a new generation number before it starts. Only the run holding the latest
    // number may install its answer.
    const int generation = ++generation_;
    orvRunInBackground<std::vector<Card>>(
        this,
        [store = model_.inputs().installedStore, cards = cards_]() mutable {
            for (Card& card : cards) {
                card.statuses = ORVRegistryShelfPackageDependencies::dependencyStatuses(store, card.record);
                card.resolution = ORVRegistryShelfPackageDependencies::dependencyResolution(store, card.record);
                card.computed = true;
            }
            return cards;
        },
        [this, generation](std::vector<Card> cards) {
            // A later render has started a newer run since this one began. Dropping the answer
            // keeps results for an older record list from replacing the newer cards.
            if (generation != generation_) return;
            cards_ = std::move(cards);
            rebuildCards();
        },
        [](const std::string&) {});
}

void ORVRegistryShelfInstalledSection::rebuildCards()
{
    clear(cardsLayout_);
    for (const Card& card : cards_) cardsLayout_->addWidget(makeCard(card));
}

QWidget* ORVRegistryShelfInstalledSection::makeCard(const Card& card)
{
    const ORVRegistryInstalledPackageRecord& record = card.record;
    // The sections are, in order: title with pin mark, one row per declared dependency, the
    // resolution of the whole tree, then the commands.
    QFrame* frame = roundedPanel(QStringLiteral("installedCard"), 8, cardsHolder_);
    frame->setAccessibleName(text(record.slug));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(6);

    auto* title = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(label(text(record.slug), 11, QFont::DemiBold, P::primaryText, frame));
    names->addWidget(
        label(text("v" + record.version + " · SHA-256 verified"), 9, QFont::Normal, P::secondaryText, frame, true));
    title->addLayout(names);
    title->addStretch(1);
    // The pin mark appears only when the record carries a pinned version.
    if (record.pinnedVersion) {
        title->addWidget(symbol(QStringLiteral("pin.fill"), 9, P::blue, frame));
        title->addWidget(label(QStringLiteral("Pinned"), 9, QFont::Normal, P::blue, frame));
    }
    column->addLayout(title);

    // Empty until the worker has answered, so no dependency rows appear on the first draw.
    for (const auto& status : card.statuses) {
        auto* row = new QHBoxLayout;
        row->setSpacing(5);
        // Satisfied dependencies get a green check and "OK"; others get an orange mark and
        // "MISSING".
        const QColor& mark = status.isSatisfied ? P::green : P::orange;
        row->addWidget(symbol(status.isSatisfied ? QStringLiteral("checkmark.circle.fill")
                                                 : QStringLiteral("exclamationmark.circle.fill"),
                              10, mark, frame));
        row->addWidget(
            label(text(status.name + " · " + status.requirement), 9, QFont::Normal, P::secondaryText, frame, true));
        row->addStretch(1);
        row->addWidget(
            label(status.isSatisfied ? QStringLiteral("OK") : QStringLiteral("MISSING"), 8, QFont::Bold, mark, frame));
        column->addLayout(row);
    }

    // A resolved tree gives one green summary line. An unresolved one gives an orange heading and
    // a wrapped detail for each issue. With no resolution yet, nothing is shown.
    if (card.resolution && card.resolution->isResolved()) {
        column->addWidget(label(text(ORVRegistryShelfPackageDependencies::resolvedText(*card.resolution)), 8,
                                QFont::Medium, P::green, frame));
    } else if (card.resolution) {
        for (const auto& issue : card.resolution->issues) {
            auto* lines = new QVBoxLayout;
            lines->setSpacing(2);
            lines->addWidget(label(text(ORVRegistryShelfPackageDependencies::issueHeading(issue)), 8, QFont::Bold,
                                   P::orange, frame));
            QLabel* detail = label(text(issue.detail), 8, QFont::Normal, P::secondaryText, frame);
            detail->setWordWrap(true);
            lines->addWidget(detail);
            column->addLayout(lines);
        }
    }

    auto* commands = new QHBoxLayout;
    commands->setSpacing(6);
    QPushButton* open = smallButton(QStringLiteral("Open Source"), frame);
    // Each command captures the record by value, as it was when the card was drawn.
    connect(open, &QPushButton::clicked, this, [this, record] { installs_.openSource(record); });
    commands->addWidget(open);
    // The title follows the record at draw time. After togglePin, rereadStore changes the state,
    // and the card is redrawn when the records differ.
    QPushButton* pin = smallButton(record.pinnedVersion ? QStringLiteral("Unpin") : QStringLiteral("Pin"), frame);
    connect(pin, &QPushButton::clicked, this, [this, record] { installs_.togglePin(record); });
    commands->addWidget(pin);
    commands->addStretch(1);
    auto* trash = new QToolButton(frame);
    trash->setIcon(OrvantaSymbols::icon(QStringLiteral("trash"), 12, QColor(Qt::red)));
    trash->setAccessibleName(QStringLiteral("Remove"));
    trash->setToolTip(QStringLiteral("Remove"));
    // Removal is asked of the model directly, not of the installs object.
    connect(trash, &QToolButton::clicked, this, [this, record] { model_.requestRemoval(record); });
    commands->addWidget(trash);
    column->addLayout(commands);
    return frame;
}
