/*
 * Builds the workshop footer once and then refreshes its contents from a LibraryWorkshopState.
 * show() reads the dirty flag, the status text and whichever manifest is open, then fills the
 * labels and colours the dot. It also stores the dirty flag, so showsUnsaved() reports exactly
 * what the dot currently shows. The background and top rule are painted by hand rather than
 * through a style sheet.
 */
#include "Workshop/LibraryWorkshopStatusFooter.hpp"

#include "Workshop/LibraryWorkshopState.hpp"

#include "Shell/OrvantaPalette.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

LibraryWorkshopStatusFooter::LibraryWorkshopStatusFooter(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("workshopStatusFooter"));
    setFixedHeight(29);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(13, 0, 13, 0);
    row->setSpacing(8);
    dot_ = new QLabel(this);
    dot_->setFixedSize(6, 6);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("workshopStatus"));
    status_->setFont(orvantaFont(10, QFont::Medium));
    status_->setStyleSheet(QStringLiteral("color: %1;").arg(OrvantaPalette::css(OrvantaPalette::secondaryText)));
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("workshopPackageSummary"));
    summary_->setFont(orvantaFont(9));
    summary_->setStyleSheet(QStringLiteral("color: %1;").arg(OrvantaPalette::css(OrvantaPalette::secondaryText)));
    row->addWidget(dot_);
    row->addWidget(status_);
    row->addStretch(1);
    row->addWidget(summary_);
}

QString LibraryWorkshopStatusFooter::packageSummary(const LibraryWorkshopState& state)
{
    // A native manifest is checked before a source manifest, so it wins when both are set. The
    // count is the size of libraryEntries, so 12 entries at version 1.2.0 read "12 commands ·
    // v1.2.0".
    if (state.packageManifest)
        return QStringLiteral("%1 commands · v%2")
            .arg(state.libraryEntries.size())
            .arg(QString::fromStdString(state.packageManifest->version));
    if (state.sourceLibraryManifest)
        return QStringLiteral("BASIC source · v") + QString::fromStdString(state.sourceLibraryManifest->version);
    return QStringLiteral("Create or open a library");
}

void LibraryWorkshopStatusFooter::show(const LibraryWorkshopState& state)
{
    // Cached so that showsUnsaved() answers from the same value that chose the dot colour and its
    // accessible name.
    unsaved_ = state.sourceIsDirty;
    dot_->setPixmap(orvantaDotPixmap(unsaved_ ? OrvantaPalette::orange : OrvantaPalette::green, 6));
    dot_->setAccessibleName(unsaved_ ? QStringLiteral("Unsaved code") : QStringLiteral("Saved"));
    status_->setText(state.status);
    summary_->setText(packageSummary(state));
}

void LibraryWorkshopStatusFooter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), OrvantaPalette::toolbar);
    // A one-pixel separator across the top edge, drawn after the fill so the fill cannot cover it.
    painter.fillRect(QRect(0, 0, width(), 1), OrvantaPalette::separator);
}
