#include "Run/TextConsoleView.hpp"

#include "Run/ProgramWindowStyle.hpp"
#include "Run/TextWindowSession.hpp"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

TextConsoleView::TextConsoleView(TextWindowSession* session, QWidget* parent)
    : QAbstractScrollArea(parent), session_(session), font_(ProgramWindowStyle::font(13, QFont::Normal, true)) {
    setObjectName(QStringLiteral("program-output"));
    setAccessibleName(QStringLiteral("Program output"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    const QFontMetricsF metrics(font_);
    cellWidth_ = std::max(1.0, metrics.horizontalAdvance(QLatin1Char('M')));
    lineHeight_ = std::max(1, static_cast<int>(std::ceil(metrics.height())));
    connect(session_, &TextWindowSession::outputChanged, this, &TextConsoleView::outputChanged);
    outputChanged();
}

void TextConsoleView::setConsoleBackground(const QColor& colour) {
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, colour);
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(true);
    viewport()->update();
}

void TextConsoleView::outputChanged() {
    widestRow_ = 0;
    for (const auto& row : session_->rows())
        widestRow_ = std::max(widestRow_, row.cellCount());
    updateScrollRanges();
    const int lines = session_->outputLineCount();
    // Follow the output while it grows; a clear or a new run does not scroll.
    if (lines > lastLineCount_)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    lastLineCount_ = lines;
    setAccessibleDescription(session_->hasOutput() ? QString() : QStringLiteral("Your program's text output will appear here."));
    viewport()->update();
}

void TextConsoleView::updateScrollRanges() {
    const double contentWidth = 2 * padding + widestRow_ * cellWidth_;
    const double contentHeight = 2 * padding + static_cast<double>(session_->rows().size()) * lineHeight_;
    const auto limit = [](double value) { return static_cast<int>(std::min(value, 2.0e9)); };
    horizontalScrollBar()->setRange(0, std::max(0, limit(contentWidth) - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, std::max(0, limit(contentHeight) - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(lineHeight_);
}

void TextConsoleView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRanges();
}

void TextConsoleView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.setFont(font_);
    const int scrollX = horizontalScrollBar()->value();
    const int scrollY = verticalScrollBar()->value();
    rowsPainted_ = 0;
    if (!session_->hasOutput()) {
        painter.setPen(ProgramWindowStyle::secondaryText());
        painter.drawText(QPointF(padding - scrollX, padding - scrollY + QFontMetricsF(font_).ascent()),
                         QStringLiteral("Your program's text output will appear here."));
        return;
    }
    const auto& rows = session_->rows();
    const double ascent = QFontMetricsF(font_).ascent();
    const long long first = std::max<long long>(0, (scrollY - padding) / lineHeight_);
    const long long last = std::min<long long>(static_cast<long long>(rows.size()) - 1,
                                               (scrollY - padding + viewport()->height()) / lineHeight_ + 1);
    const long long firstCell = std::max<long long>(0, static_cast<long long>((scrollX - padding) / cellWidth_));
    const long long visibleCells = static_cast<long long>(viewport()->width() / cellWidth_) + 2;
    for (long long index = first; index <= last; ++index) {
        const TextWindowSession::Row& row = rows[static_cast<std::size_t>(index)];
        ++rowsPainted_;
        const double top = padding + index * lineHeight_ - scrollY;
        for (std::size_t r = 0; r < row.runs.size(); ++r) {
            const auto runStart = static_cast<long long>(row.runs[r].firstCell);
            const auto runEnd = static_cast<long long>(r + 1 < row.runs.size() ? row.runs[r + 1].firstCell
                                                                                : row.cellCount());
            const long long from = std::max(runStart, firstCell);
            const long long to = std::min(runEnd, firstCell + visibleCells);
            if (from >= to)
                continue;
            const TextWindowSession::CellStyle& style = session_->style(row.runs[r].style);
            const double left = padding + from * cellWidth_ - scrollX;
            painter.fillRect(QRectF(left, top, (to - from) * cellWidth_, lineHeight_), style.backgroundColor);
            painter.setPen(style.foregroundColor);
            // Cell by cell, so that every character stands in its own column.
            for (long long cell = from; cell < to; ++cell) {
                const std::string_view character = row.cell(static_cast<std::size_t>(cell));
                painter.drawText(QPointF(padding + cell * cellWidth_ - scrollX, top + ascent),
                                 QString::fromUtf8(character.data(), static_cast<qsizetype>(character.size())));
            }
        }
    }
}

void TextConsoleView::copyAll() {
    QApplication::clipboard()->setText(session_->output());
}

void TextConsoleView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll)) {
        copyAll();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void TextConsoleView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("Copy All"), this, &TextConsoleView::copyAll);
    menu.exec(event->globalPos());
}
