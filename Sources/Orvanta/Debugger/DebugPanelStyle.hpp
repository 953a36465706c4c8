#pragma once
// The debugger's widgets in one style: labels, section titles, buttons and separators.
#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace DebugPanelStyle {

inline const QColor debuggerPurple{114, 86, 184};
inline const QColor breakpointRed{216, 79, 64};
inline const QColor pausedBackground{255, 245, 229};

QLabel* label(const QString& text, double points, QFont::Weight weight, const QColor& colour, QWidget* parent,
              bool monospaced = false, bool wraps = false);
// Symbol and title, 9 pt bold, tracked, in the secondary colour.
QWidget* sectionTitle(const QString& title, const QString& symbol, QWidget* parent);
// Full width, 1 high, in the separator colour.
QWidget* separator(QWidget* parent, double opacity = 1.0);

enum class ButtonStyle { prominent, bordered, plain };
QPushButton* button(const QString& title, const QString& symbol, double points, QFont::Weight weight, ButtonStyle style,
                    QWidget* parent, const QColor& tint = QColor());

} // namespace DebugPanelStyle
