/*
 * A drag bar that reports width changes through callbacks rather than resizing anything itself. A
 * left press records the screen x. The first move of at least 1 px reads the current width through
 * width_, and every move after that sets start plus translation times direction, clamped to the
 * range, through setWidth_. Release clears both values, so each drag starts afresh.
 */
#include "Shell/PanelResizeHandle.hpp"

#include "Shell/OrvantaPalette.hpp"

#include <QMouseEvent>
#include <QPainter>

double panelResizeWidth(double dragStartWidth, double translation, int direction, PanelWidthRange range)
{
    // With start 300, translation -50 and direction -1 the result is 350. In the range 200 to 400,
    // a translation of -150 gives 450, which is lowered to 400.
    return std::min(std::max(dragStartWidth + translation * direction, range.lower), range.upper);
}

PanelResizeHandle::PanelResizeHandle(std::function<double()> width, std::function<void(double)> setWidth,
                                     PanelWidthRange range, int direction, QWidget* parent)
    : QWidget(parent), width_(std::move(width)), setWidth_(std::move(setWidth)), range_(range), direction_(direction)
{
    setFixedWidth(7);
    setAccessibleName(QStringLiteral("Resize panel"));
    setToolTip(QStringLiteral("Drag to resize panel"));
    setAttribute(Qt::WA_Hover);
}

void PanelResizeHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (isHovered_) {
        QColor strip = OrvantaPalette::blue;
        strip.setAlphaF(0.16);
        painter.fillRect(rect(), strip);
    }
    QColor line = isHovered_ ? OrvantaPalette::blue : OrvantaPalette::separator;
    if (isHovered_) line.setAlphaF(0.8);
    // Draws a 1 px line in the centre column, at x 3 in the 7 px bar.
    painter.fillRect(QRect(width() / 2, 0, 1, height()), line);
}

void PanelResizeHandle::enterEvent(QEnterEvent*)
{
    isHovered_ = true;
    setCursor(Qt::SizeHorCursor);
    update();
}

void PanelResizeHandle::leaveEvent(QEvent*)
{
    isHovered_ = false;
    setCursor(Qt::ArrowCursor);
    update();
}

void PanelResizeHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) pressX_ = event->globalPosition().x();
}

void PanelResizeHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressX_) return;
    // The handle moves with the pane it resizes, so the translation is measured on the screen.
    const double translation = event->globalPosition().x() - *pressX_;
    if (!dragStartWidth_) {
        // A click that barely moves never reads or writes the width.
        if (std::abs(translation) < 1) return;
        dragStartWidth_ = width_();
    }
    setWidth_(panelResizeWidth(*dragStartWidth_, translation, direction_, range_));
}

void PanelResizeHandle::mouseReleaseEvent(QMouseEvent*)
{
    pressX_.reset();
    dragStartWidth_.reset();
}
