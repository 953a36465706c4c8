/*
 * Builds one row of the Installed mode's update box: the slug, an "installed → latest" line, a
 * Review button and an Update button, both of which hand the row's own copy of the candidate to
 * the installs controller. The row repaints only the Update button, on every changed signal of the
 * shared model, so its text and enabled state follow the shelf state that every row reads.
 */
#include "Shelf/ORVRegistryShelfUpdateRow.hpp"

#include "Shelf/ORVRegistryShelfInstalls.hpp"
#include "Shelf/ORVRegistryShelfModel.hpp"
#include "Shelf/ORVRegistryShelfWidgets.hpp"
#include "Shell/OrvantaPalette.hpp"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace P = OrvantaPalette;
using ORVRegistryShelfWidgets::label;
using ORVRegistryShelfWidgets::text;

ORVRegistryShelfUpdateRow::ORVRegistryShelfUpdateRow(ORVRegistryShelfModel& model, ORVRegistryShelfInstalls& installs,
                                                     ORVRegistryPackageUpdateCandidate candidate, QWidget* parent)
    : QWidget(parent), model_(model), candidate_(std::move(candidate))
{
    setAccessibleName(text(candidate_.slug));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(label(text(candidate_.slug), 10, QFont::DemiBold, P::primaryText, this));
    names->addWidget(label(text(candidate_.installedVersion + " → " + candidate_.latestVersion), 9, QFont::Normal,
                           P::secondaryText, this, true));
    row->addLayout(names);
    row->addStretch(1);

    auto* review = new QPushButton(QStringLiteral("Review"), this);
    review->setFont(orvantaFont(11));
    // The installs object is captured by reference, so it has to outlive this row; the connection
    // itself ends with the row because this is its context.
    connect(review, &QPushButton::clicked, this, [&installs, this] { installs.reviewUpdate(candidate_); });
    row->addWidget(review);

    update_ = new QPushButton(this);
    update_->setFont(orvantaFont(11));
    update_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 5px; padding: "
                                          "3px 9px; } QPushButton:disabled { background: %2; }")
                               .arg(P::css(P::blue), P::css(P::blue, 0.45)));
    connect(update_, &QPushButton::clicked, this, [&installs, this] { installs.installUpdate(candidate_); });
    row->addWidget(update_);

    // Connected before the first render, so every later state change repaints the button; the
    // render call below covers the state as it is now.
    connect(&model_, &ORVRegistryShelfModel::changed, this, &ORVRegistryShelfUpdateRow::render);
    render();
}

void ORVRegistryShelfUpdateRow::render()
{
    const ORVRegistryShelfState& state = model_.state();
    // An empty updatingPackageSlug never equals the slug, so only the row being updated reads
    // "Updating…".
    update_->setText(state.updatingPackageSlug == candidate_.slug ? QStringLiteral("Updating…")
                                                                  : QStringLiteral("Update"));
    // One update running anywhere disables every row's Update, not just its own; a pinned
    // candidate stays disabled for the row's whole life because candidate_ never changes. Example:
    // while "abc" updates, all rows are disabled and only the "abc" row says Updating….
    update_->setEnabled(!state.isDownloading && !state.updatingPackageSlug && !candidate_.isPinned);
}
