/*
 * Draws the line-number gutter beside a `BasicCodeTextView` and turns clicks into breakpoint
 * toggles. The view's block layout is walked into fragments, one per laid-out line, with tops in
 * viewport coordinates. Labels (one per source line), hit-testing and painting are all derived
 * from those fragments. Caret line, breakpoint set and toggle callback are read from the text view
 * each time, so the ruler keeps no copy of them.
 */
#include "Editor/LineNumberRulerView.hpp"

#include "Editor/BasicCodeTextView.hpp"
#include "Editor/BasicEditorStyle.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

namespace {

QColor rulerBackground() { return QColor::fromRgbF(0.965f, 0.973f, 0.984f); }
QColor separatorColor() { return QColor::fromRgbF(0.87f, 0.90f, 0.93f); }
QColor numberColor() { return QColor::fromRgbF(0.53f, 0.53f, 0.53f); }
QColor caretNumberColor() { return QColor::fromRgbF(0.12f, 0.50f, 0.78f); }
QColor breakpointColor() { return QColor::fromRgbF(0.84f, 0.31f, 0.25f); }

QFont numberFont(double pixelSize, bool isCaretLine)
{
    QFont font = BasicEditorStyle::monospacedFont(pixelSize, isCaretLine ? QFont::DemiBold : QFont::Normal);
    return font;
}

} // namespace

LineNumberRulerView::LineNumberRulerView(BasicCodeTextView* textView) : QWidget(textView), textView_(textView)
{
    setAccessibleName(QStringLiteral("Line numbers"));
    setCursor(Qt::PointingHandCursor);
}

// A scroll of `dy` moves the painted pixels. Any other update repaints only the requested band
// across the whole ruler width.
void LineNumberRulerView::followUpdateRequest(const QRect& rect, int dy)
{
    if (dy != 0)
        scroll(0, dy);
    else
        update(0, rect.y(), width(), rect.height());
}

std::vector<LineNumberRulerView::Fragment> LineNumberRulerView::visibleFragments() const
{
    std::vector<Fragment> fragments;
    QTextBlock block = textView_->firstVisibleBlock();
    if (!block.isValid()) return fragments;
    // Tops are offset by `contentOffset()`, so they are in viewport coordinates, which the ruler
    // shares vertically.
    double top = textView_->blockBoundingGeometry(block).translated(textView_->contentOffset()).top();
    const double bottom = textView_->viewport()->height();
    // The walk stops at the first block whose top is past the viewport's bottom, so only blocks at
    // least partly visible are measured.
    while (block.isValid() && top <= bottom) {
        if (block.isVisible()) {
            const QTextLayout* layout = block.layout();
            const int count = layout ? layout->lineCount() : 0;
            for (int i = 0; i < count; ++i) {
                const QTextLine line = layout->lineAt(i);
                // Each layout line of a wrapped block becomes one fragment, all with the block's
                // 1-based number.
                fragments.push_back({block.blockNumber() + 1, top + line.y(), line.height()});
            }
            if (count == 0)
                fragments.push_back({block.blockNumber() + 1, top, textView_->blockBoundingRect(block).height()});
        }
        top += textView_->blockBoundingRect(block).height();
        block = block.next();
    }
    return fragments;
}

std::vector<LineNumberRulerView::Label> LineNumberRulerView::visibleLabels() const
{
    std::vector<Label> labels;
    const int caretLine = textView_->caretLine();
    // Line numbers start at 1, so 0 never matches the first fragment.
    int lastLine = 0;
    for (const Fragment& fragment : visibleFragments()) {
        if (fragment.line == lastLine) continue; // the continuation of a wrapped line
        lastLine = fragment.line;
        labels.push_back({fragment.line, fragment.top, fragment.height, fragment.line == caretLine,
                          textView_->breakpointLines().contains(fragment.line)});
    }
    return labels;
}

QFont LineNumberRulerView::labelFont(int line, bool isCaretLine) const
{
    QFont font = numberFont(labelPixelSize, isCaretLine);
    // The room is the width left after the dot column and the right inset. For example, a 30-pixel
    // ruler leaves 15 pixels.
    const double room = std::max(double(width()) - dotColumn - rightInset, 1.0);
    const double labelWidth = QFontMetricsF(font).horizontalAdvance(QString::number(line));
    const double scale = labelWidth >= 1 ? room / labelWidth : 1;
    // If "12345" measures 30 pixels in 15 pixels of room, the scale is 0.5 and the size would be
    // 5.5, which is raised to 8. The 0.999 threshold leaves a label that already fits at full
    // size.
    if (scale < 0.999) font = numberFont(std::max(scale * labelPixelSize, smallestLabelPixelSize), isCaretLine);
    return font;
}

std::optional<int> LineNumberRulerView::lineNumber(double rulerY) const
{
    for (const Fragment& fragment : visibleFragments())
        if (fragment.top <= rulerY && rulerY < fragment.top + std::max(fragment.height, 1.0)) return fragment.line;
    return std::nullopt;
}

void LineNumberRulerView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    painter.fillRect(dirty, rulerBackground());
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const Label& label : visibleLabels()) {
        // Labels wholly outside the dirty rectangle are skipped. The background was only refilled
        // inside it.
        if (label.top > dirty.bottom() || label.top + label.height < dirty.top()) continue;
        if (label.hasBreakpoint) {
            QPainterPath dot;
            // A 7-pixel dot at x 2, centred vertically on the label's first fragment, inside the
            // dot column.
            dot.addEllipse(QRectF(2, label.top + label.height / 2 - 3.5, 7, 7));
            painter.fillPath(dot, breakpointColor());
            painter.setPen(QPen(Qt::white, 0.8));
            painter.drawPath(dot);
        }
        const QString text = QString::number(label.line);
        const QFont font = labelFont(label.line, label.isCaretLine);
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        painter.setPen(label.isCaretLine ? caretNumberColor() : numberColor());
        // Numbers are right-aligned to the inset, and the baseline sits one pixel below the
        // fragment's top plus the ascent.
        const double x = width() - metrics.horizontalAdvance(text) - rightInset;
        painter.drawText(QPointF(x, label.top + 1 + metrics.ascent()), text);
    }
    // Antialiasing is turned off so the one-pixel separator on the right edge is drawn crisply.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRectF(width() - 1, dirty.top(), 1, dirty.height()), separatorColor());
}

void LineNumberRulerView::mousePressEvent(QMouseEvent* event)
{
    const std::optional<int> line = lineNumber(event->position().y());
    // A click below the last line is passed on to `QWidget` unhandled.
    if (!line) return QWidget::mousePressEvent(event);
    // The toggle callback may be empty. The ruler repaints either way, so a changed breakpoint set
    // shows its dot.
    if (textView_->onBreakpointToggle) textView_->onBreakpointToggle(*line);
    update();
    event->accept();
}
