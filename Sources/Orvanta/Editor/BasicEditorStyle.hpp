#pragma once
// Fixed fonts and colours of the code editor. Sizes are device-independent pixels; a Qt point
// size is the pixel size × 0.75, so the desktop's scaling still applies.
#include <QColor>
#include <QFont>
#include <QFontDatabase>

namespace BasicEditorStyle {

inline constexpr double pointsPerPixel = 0.75;

inline QFont monospacedFont(double pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(pixelSize * pointsPerPixel);
    font.setWeight(weight);
    font.setStyleHint(QFont::Monospace);
    return font;
}

inline QFont textFont() { return monospacedFont(14); }

inline QColor textColor() { return QColor::fromRgbF(0.13f, 0.18f, 0.24f); }
inline QColor insertionPointColor() { return QColor::fromRgbF(0.12f, 0.52f, 0.82f); }
inline QColor selectionBackground() { return QColor::fromRgbF(0.78f, 0.89f, 0.98f); }
inline QColor background() { return QColor::fromRgbF(1, 1, 1); }

// Text container inset (14) plus line fragment padding (2): where the text starts.
inline constexpr int documentMargin = 16;
inline constexpr int tabWidthInCells = 4;

inline QColor strongGuideColor() { return QColor::fromRgbF(0.38f, 0.61f, 0.82f, 0.62f); }
inline QColor guideColor() { return QColor::fromRgbF(0.76f, 0.80f, 0.85f, 0.72f); }

} // namespace BasicEditorStyle
