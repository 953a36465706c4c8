/*
 * Turns palette colours into style-sheet text and builds the shared font, separator line and dot
 * pixmap.
 */
#include "Shell/OrvantaPalette.hpp"

#include <QFontDatabase>
#include <QPainter>
#include <QWidget>

QString OrvantaPalette::css(const QColor& colour, double opacity)
{
    // Full opacity gives "#rrggbb"; otherwise the separator colour at 0.5, for example, gives
    // "rgba(220, 227, 235, 0.5)".
    if (opacity >= 1.0) return colour.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(opacity);
}

QFont orvantaFont(double points, QFont::Weight weight, bool monospaced)
{
    QFont font = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont();
    // Layout sizes are scaled by 0.75, so a size of 16 becomes a 12-point font.
    font.setPointSizeF(points * 0.75);
    font.setWeight(weight);
    return font;
}

QWidget* orvantaSeparatorLine(QWidget* parent, double opacity)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(OrvantaPalette::css(OrvantaPalette::separator, opacity)));
    return line;
}

QPixmap orvantaDotPixmap(const QColor& colour, int diameter)
{
    // The dot is drawn at twice the size with device pixel ratio 2, so diameter 8 makes a 16×16
    // image that is shown 8 wide and stays sharp on dense screens.
    QPixmap dot(diameter * 2, diameter * 2);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(dot.rect());
    painter.end();
    dot.setDevicePixelRatio(2);
    return dot;
}
