#pragma once
// The pieces both program windows are built from: header and strip bars, their labels, dividers.
// Sizes are device-independent pixels (a Qt point size is the pixel size × 0.75).
#include <QColor>
#include <QFont>
#include <QString>

class QFrame;
class QLabel;
class QWidget;

namespace ProgramWindowStyle {
QFont font(double pixelSize, int weight = 400, bool monospaced = false);
// A bar of fixed height with a horizontal layout padded left and right.
QWidget* bar(int height, int horizontalPadding, QWidget* parent = nullptr);
QLabel* title(QWidget* parent);
QLabel* caption(const QString& text, double letterSpacing, QWidget* parent);
QLabel* monospaced(QWidget* parent, double pixelSize = 10);
// The symbol's theme icon, 14 pixels; an empty label when the theme has none.
QLabel* symbol(const char* symbolName, QWidget* parent);
QFrame* divider();
QColor secondaryText();
} // namespace ProgramWindowStyle
