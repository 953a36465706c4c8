/*
 * Draws the rounded workshop surfaces through one shared painter, paintSurface. Each setter stores
 * its value and calls update(), so the next paint uses it. The card button also sizes itself from
 * its label layout and draws a focus ring. It only accepts clicks inside its rounded outline and
 * makes every child widget ignore the mouse, so the card acts as one button.
 */
#include "Workshop/LibraryWorkshopSurfaces.hpp"

#include <QChildEvent>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>

namespace {

void paintSurface(QWidget& widget, const QBrush& fill, const QColor& border, double borderWidth, double radius)
{
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen stroke is centred on the path, so the shape is inset by half the border width to keep
    // the stroke inside the widget. A 1 px border shrinks the rectangle by 0.5 on each side. A
    // width of 0 draws no pen.
    const double inset = borderWidth / 2;
    const QRectF shape = QRectF(widget.rect()).adjusted(inset, inset, -inset, -inset);
    painter.setPen(borderWidth > 0 ? QPen(border, borderWidth) : QPen(Qt::NoPen));
    painter.setBrush(fill);
    painter.drawRoundedRect(shape, radius, radius);
}

} // namespace

QColor orvantaWithOpacity(const QColor& colour, double opacity)
{
    QColor made = colour;
    // Replaces the alpha rather than scaling it, so the result has exactly the given opacity (0.62
    // gives 62 %) even if the input was already translucent.
    made.setAlphaF(static_cast<float>(opacity));
    return made;
}

LibraryWorkshopPlate::LibraryWorkshopPlate(QWidget* parent) : QWidget(parent) { }

void LibraryWorkshopPlate::setFill(const QBrush& fill)
{
    fill_ = fill;
    update();
}

void LibraryWorkshopPlate::setBorder(const QColor& colour, double width)
{
    border_ = colour;
    borderWidth_ = width;
    update();
}

void LibraryWorkshopPlate::setRadius(double radius)
{
    radius_ = radius;
    update();
}

void LibraryWorkshopPlate::paintEvent(QPaintEvent*) { paintSurface(*this, fill_, border_, borderWidth_, radius_); }

LibraryWorkshopCardButton::LibraryWorkshopCardButton(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void LibraryWorkshopCardButton::setFill(const QBrush& fill)
{
    fill_ = fill;
    update();
}

void LibraryWorkshopCardButton::setBorder(const QColor& colour, double width)
{
    border_ = colour;
    borderWidth_ = width;
    update();
}

void LibraryWorkshopCardButton::setRadius(double radius)
{
    radius_ = radius;
    update();
}

QSize LibraryWorkshopCardButton::sizeHint() const
{
    // Uses the layout of the card's labels when one is installed, otherwise the base class hint.
    return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint();
}

QSize LibraryWorkshopCardButton::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QAbstractButton::minimumSizeHint();
}

void LibraryWorkshopCardButton::paintEvent(QPaintEvent*)
{
    paintSurface(*this, fill_, border_, borderWidth_, radius_);
    if (hasFocus()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().highlight().color(), 1.5));
        painter.setBrush(Qt::NoBrush);
        // Inset by 1 px so the 1.5 px highlight ring is not clipped at the widget edge. It is
        // drawn over the surface painted above.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius_, radius_);
    }
}

bool LibraryWorkshopCardButton::hitButton(const QPoint& position) const
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius_, radius_);
    // Only points inside the rounded outline count as hits, so clicks in the transparent corners
    // do nothing.
    return shape.contains(position);
}

void LibraryWorkshopCardButton::childEvent(QChildEvent* event)
{
    // The labels inside only show; clicks reach the card.
    if (event->added() && event->child()->isWidgetType())
        static_cast<QWidget*>(event->child())->setAttribute(Qt::WA_TransparentForMouseEvents);
    QAbstractButton::childEvent(event);
}
