/*
 * Draws a TextWindowSession's rows as a grid of fixed-width cells inside a scroll area and lets
 * the user select text, copy it and select all. The session's outputChanged signal drives
 * outputChanged, which recomputes the widest row and the scroll ranges and follows growing output.
 * paintEvent draws only the rows and cells in view. The selection is an optional anchor plus a
 * caret, both cell positions, and it is empty while the anchor is unset or equals the caret.
 */
#include "Run/TextConsoleView.hpp"

#include "Run/ProgramWindowStyle.hpp"
#include "Run/TextWindowSession.hpp"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

TextConsoleView::TextConsoleView(TextWindowSession* session, QWidget* parent)
    : QAbstractScrollArea(parent), session_(session), font_(ProgramWindowStyle::font(13, QFont::Normal, true))
{
    setObjectName(QStringLiteral("program-output"));
    setAccessibleName(QStringLiteral("Program output"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    const QFontMetricsF metrics(font_);
    // Cells are as wide as an "M" and lines as tall as the font height rounded up; both are at
    // least 1 because positions and visible ranges divide by them.
    cellWidth_ = std::max(1.0, metrics.horizontalAdvance(QLatin1Char('M')));
    lineHeight_ = std::max(1, static_cast<int>(std::ceil(metrics.height())));
    connect(session_, &TextWindowSession::outputChanged, this, &TextConsoleView::outputChanged);
    // One call here sets the scroll ranges and the placeholder description before any output
    // arrives.
    outputChanged();
}

void TextConsoleView::setConsoleBackground(const QColor& colour)
{
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, colour);
    viewport()->setPalette(palette);
    // Autofill makes the viewport paint the Base colour under the rows.
    viewport()->setAutoFillBackground(true);
    viewport()->update();
}

void TextConsoleView::outputChanged()
{
    // Output appended below keeps the selection; it is dropped only when its later end lies past
    // the last row.
    if (anchor_ && std::max(*anchor_, caret_).row >= session_->rows().size())
        anchor_.reset(); // the selected text is gone (a clear or a new run)
    widestRow_ = 0;
    // The widest row is recomputed over all rows on every change.
    for (const auto& row : session_->rows()) widestRow_ = std::max(widestRow_, row.cellCount());
    updateScrollRanges();
    const int lines = session_->outputLineCount();
    // Follow the output while it grows; a clear or a new run does not scroll.
    if (lines > lastLineCount_) verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    lastLineCount_ = lines;
    // The description is cleared once there is output; before that it matches the placeholder that
    // paintEvent draws.
    setAccessibleDescription(session_->hasOutput() ? QString()
                                                   : QStringLiteral("Your program's text output will appear here."));
    viewport()->update();
}

void TextConsoleView::updateScrollRanges()
{
    // Content spans both paddings plus the widest row across and every row down, and each scroll
    // maximum is the content size less the viewport, never below 0. For example, 10 rows of 20
    // pixels in a 150-pixel viewport give a maximum of 2·padding + 50. The 2.0e9 cap keeps the int
    // conversion in range.
    const double contentWidth = 2 * padding + widestRow_ * cellWidth_;
    const double contentHeight = 2 * padding + static_cast<double>(session_->rows().size()) * lineHeight_;
    const auto limit = [](double value) { return static_cast<int>(std::min(value, 2.0e9)); };
    horizontalScrollBar()->setRange(0, std::max(0, limit(contentWidth) - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, std::max(0, limit(contentHeight) - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(lineHeight_);
}

void TextConsoleView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The ranges depend on the viewport size, so they are redone after the base class has resized
    // it.
    updateScrollRanges();
}

void TextConsoleView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setFont(font_);
    const int scrollX = horizontalScrollBar()->value();
    const int scrollY = verticalScrollBar()->value();
    rowsPainted_ = 0;
    // Without output only the placeholder is drawn, offset by the scroll position, and
    // rowsPainted_ stays 0.
    if (!session_->hasOutput()) {
        painter.setPen(ProgramWindowStyle::secondaryText());
        painter.drawText(QPointF(padding - scrollX, padding - scrollY + QFontMetricsF(font_).ascent()),
                         QStringLiteral("Your program's text output will appear here."));
        return;
    }
    const auto& rows = session_->rows();
    const double ascent = QFontMetricsF(font_).ascent();
    // The rows in view come from the scroll offset less the padding, divided by the line height;
    // one extra row covers a partly shown line, and last is capped at the final row. For example,
    // a line height of 20, scrollY - padding of 95 and a 100-pixel viewport give rows 4 to 10.
    const long long first = std::max<long long>(0, (scrollY - padding) / lineHeight_);
    const long long last = std::min<long long>(static_cast<long long>(rows.size()) - 1,
                                               (scrollY - padding + viewport()->height()) / lineHeight_ + 1);
    const long long firstCell = std::max<long long>(0, static_cast<long long>((scrollX - padding) / cellWidth_));
    // Two extra cells cover the partly shown cells at both edges.
    const long long visibleCells = static_cast<long long>(viewport()->width() / cellWidth_) + 2;
    for (long long index = first; index <= last; ++index) {
        const TextWindowSession::Row& row = rows[static_cast<std::size_t>(index)];
        ++rowsPainted_;
        const double top = padding + index * lineHeight_ - scrollY;
        // Each style run spans from its firstCell to the next run's firstCell, or to the row's end
        // for the last run, and is clipped to the visible cells before drawing.
        for (std::size_t r = 0; r < row.runs.size(); ++r) {
            const auto runStart = static_cast<long long>(row.runs[r].firstCell);
            const auto runEnd =
                static_cast<long long>(r + 1 < row.runs.size() ? row.runs[r + 1].firstCell : row.cellCount());
            const long long from = std::max(runStart, firstCell);
            const long long to = std::min(runEnd, firstCell + visibleCells);
            if (from >= to) continue;
            const TextWindowSession::CellStyle& style = session_->style(row.runs[r].style);
            const double left = padding + from * cellWidth_ - scrollX;
            // The run's background is filled once across its visible cells; the selection
            // highlight is then painted cell by cell over it.
            painter.fillRect(QRectF(left, top, (to - from) * cellWidth_, lineHeight_), style.backgroundColor);
            // Cell by cell, so that every character stands in its own column.
            for (long long cell = from; cell < to; ++cell) {
                const bool selected = isSelected(static_cast<std::size_t>(index), static_cast<std::size_t>(cell));
                if (selected)
                    painter.fillRect(QRectF(padding + cell * cellWidth_ - scrollX, top, cellWidth_, lineHeight_),
                                     palette().color(QPalette::Highlight));
                painter.setPen(selected ? palette().color(QPalette::HighlightedText) : style.foregroundColor);
                const std::string_view character = row.cell(static_cast<std::size_t>(cell));
                painter.drawText(QPointF(padding + cell * cellWidth_ - scrollX, top + ascent),
                                 QString::fromUtf8(character.data(), static_cast<qsizetype>(character.size())));
            }
        }
    }
}

TextConsoleView::Position TextConsoleView::positionAt(QPoint point) const
{
    const auto& rows = session_->rows();
    // The row comes from integer division and is clamped to existing rows, so a click below the
    // text lands on the last row.
    const long long row = (point.y() + verticalScrollBar()->value() - padding) / lineHeight_;
    Position position;
    position.row = static_cast<std::size_t>(std::clamp<long long>(row, 0, static_cast<long long>(rows.size()) - 1));
    // Rounding puts the caret on the nearest cell boundary: a click 2.6 cells in gives 3 and 2.4
    // gives 2. The result is capped at the row's cell count, the position after its last cell.
    const double cell = std::round((point.x() + horizontalScrollBar()->value() - padding) / cellWidth_);
    position.cell = std::min(static_cast<std::size_t>(std::max(cell, 0.0)), rows[position.row].cellCount());
    return position;
}

bool TextConsoleView::isSelected(std::size_t row, std::size_t cell) const
{
    // The range is half open, so the cell at the later position is not selected.
    if (!anchor_ || *anchor_ == caret_) return false;
    const Position from = std::min(*anchor_, caret_);
    const Position to = std::max(*anchor_, caret_);
    const Position here{row, cell};
    return from <= here && here < to;
}

QString TextConsoleView::selectedText() const
{
    if (!anchor_ || *anchor_ == caret_) return {};
    const Position from = std::min(*anchor_, caret_);
    const Position to = std::max(*anchor_, caret_);
    const auto& rows = session_->rows();
    std::string text;
    // Rows are joined by '\n' with none after the last, and cell bounds are clamped to each row's
    // length.
    for (std::size_t row = from.row; row <= to.row && row < rows.size(); ++row) {
        const TextWindowSession::Row& cells = rows[row];
        const std::size_t first = row == from.row ? std::min(from.cell, cells.cellCount()) : 0;
        const std::size_t last = row == to.row ? std::min(to.cell, cells.cellCount()) : cells.cellCount();
        for (std::size_t cell = first; cell < last; ++cell) text += cells.cell(cell);
        if (row != to.row) text += '\n';
    }
    return QString::fromStdString(text);
}

void TextConsoleView::selectAll()
{
    const auto& rows = session_->rows();
    anchor_ = Position{0, 0};
    // Selects from the start of the first row to past the last cell of the last row.
    caret_ = Position{rows.size() - 1, rows.back().cellCount()};
    viewport()->update();
}

void TextConsoleView::copySelection()
{
    const QString text = selectedText();
    // An empty selection leaves the clipboard unchanged.
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void TextConsoleView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    // A press puts the anchor and the caret on the same position, so nothing is selected until the
    // mouse moves.
    anchor_ = positionAt(event->position().toPoint());
    caret_ = *anchor_;
    viewport()->update();
}

void TextConsoleView::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging moves only the caret; a move without the left button or without an anchor goes to
    // the base class.
    if (!(event->buttons() & Qt::LeftButton) || !anchor_) return QAbstractScrollArea::mouseMoveEvent(event);
    caret_ = positionAt(event->position().toPoint());
    viewport()->update();
}

void TextConsoleView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    // Other keys go to the scroll area, which handles its scrolling keys.
    QAbstractScrollArea::keyPressEvent(event);
}

void TextConsoleView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    // Copy is enabled only when the selection holds text; Select All is always enabled.
    menu.addAction(QStringLiteral("Copy"), this, &TextConsoleView::copySelection)
        ->setEnabled(!selectedText().isEmpty());
    menu.addAction(QStringLiteral("Select All"), this, &TextConsoleView::selectAll);
    menu.exec(event->globalPos());
}
