/*
 * Paints the Debug button itself instead of using the style. It fills a purple rounded rectangle,
 * then draws the ladybug, the title and the play symbol from left to right. Drawing uses the same
 * spacing constants that `sizeHint` adds up, so the fixed width set in the constructor fits the
 * drawing exactly.
 */
#include "Debugger/DebugCommandButton.hpp"

#include "Debugger/DebugPanelStyle.hpp"
#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaShortcutText.hpp"
#include "Shell/OrvantaSymbols.hpp"

#include <QPainter>
#include <QPainterPath>

namespace {
// Left and right inner margin, in pixels.
constexpr int padding = 19;
constexpr int gap = 8;
constexpr int ladybugSize = 12;
constexpr int playSize = 8;
QFont titleFont() { return orvantaFont(13, QFont::DemiBold); }
} // namespace

DebugCommandButton::DebugCommandButton(QWidget* parent) : QPushButton(QStringLiteral("Debug"), parent)
{
    setObjectName(QStringLiteral("debugCommandButton"));
    setAccessibleName(QStringLiteral("Debug"));
    setToolTip(
        OrvantaShortcutText::helpText(QStringLiteral("Open the beginner-friendly debugger"), QStringLiteral("⌘⇧D")));
    // A button's shortcut only fires while the button is enabled.
    setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    setCursor(Qt::PointingHandCursor);
    setFont(titleFont());
    setFixedHeight(39);
    // The width is frozen at the hint: 19 + 12 + 8 + text + 8 + 8 + 19, which is 74 plus the
    // title's width.
    setFixedWidth(sizeHint().width());
}

QSize DebugCommandButton::sizeHint() const
{
    const int text = QFontMetrics(titleFont()).horizontalAdvance(QStringLiteral("Debug"));
    return {padding + ladybugSize + gap + text + gap + playSize + padding, 39};
}

void DebugCommandButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A disabled button is painted at 45% opacity, and its shortcut does not fire.
    if (!isEnabled()) painter.setOpacity(0.45);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 9, 9);
    // Darkened while pressed, as the only feedback for a press.
    painter.fillPath(shape, isDown() ? DebugPanelStyle::debuggerPurple.darker(115) : DebugPanelStyle::debuggerPurple);

    int x = padding;
    const int middle = height() / 2;
    // Icons are centred vertically; at height 39 the middle is 19, so the 12-pixel ladybug starts
    // at y = 13.
    painter.drawPixmap(x, middle - ladybugSize / 2,
                       OrvantaSymbols::pixmap(QStringLiteral("ladybug.fill"), ladybugSize, Qt::white));
    x += ladybugSize + gap;
    painter.setFont(titleFont());
    painter.setPen(Qt::white);
    const int textWidth = QFontMetrics(titleFont()).horizontalAdvance(QStringLiteral("Debug"));
    painter.drawText(QRect(x, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Debug"));
    x += textWidth + gap;
    painter.drawPixmap(x, middle - playSize / 2,
                       OrvantaSymbols::pixmap(QStringLiteral("play.fill"), playSize, Qt::white));
}
