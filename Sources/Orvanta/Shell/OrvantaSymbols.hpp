#pragma once
// The symbol names the layout uses, mapped to a desktop theme icon when the theme has one, else
// to an SVG shipped with the application; drawn in one tint.
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace OrvantaSymbols {
// A tinted pixmap `points` device-independent pixels square. Unknown names give an empty pixmap.
QPixmap pixmap(const QString& symbolName, double points, const QColor& tint);
QIcon icon(const QString& symbolName, double points, const QColor& tint);
// Whether a shipped SVG exists for the name (every symbol the layout names has one).
bool isShipped(const QString& symbolName);
} // namespace OrvantaSymbols
