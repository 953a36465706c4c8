/*
 * Small builders for the shelf's labels, symbol icons and one-pixel separators, styled from the
 * palette, plus a focusable frame that acts as a button. The frame emits clicked for a left-button
 * release inside it or for Space, Return or Enter.
 */
#include "Shelf/ORVRegistryShelfWidgets.hpp"

#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaSymbols.hpp"

#include <QKeyEvent>
#include <QMouseEvent>

namespace ORVRegistryShelfWidgets {

QLabel* label(const QString& text, double points, QFont::Weight weight, const QColor& colour, QWidget* parent,
              bool monospaced)
{
    auto* made = new QLabel(text, parent);
    made->setFont(orvantaFont(points, weight, monospaced));
    // A transparent background keeps the label from painting over a styled row behind it.
    made->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(OrvantaPalette::css(colour)));
    return made;
}

QLabel* symbol(const QString& name, double points, const QColor& colour, QWidget* parent)
{
    auto* made = new QLabel(parent);
    made->setPixmap(OrvantaSymbols::pixmap(name, points, colour));
    made->setAccessibleName(name);
    // The symbol's name is its accessible and object name, so the same symbol can be found under
    // that name more than once.
    made->setObjectName(name);
    return made;
}

void spaceLetters(QLabel* label, double points)
{
    QFont font = label->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, points);
    label->setFont(font);
}

QWidget* verticalSeparator(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedWidth(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(OrvantaPalette::css(OrvantaPalette::separator)));
    return line;
}

} // namespace ORVRegistryShelfWidgets

ORVRegistryShelfRow::ORVRegistryShelfRow(QWidget* parent) : QFrame(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleDescription(QStringLiteral("button"));
}

void ORVRegistryShelfRow::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must land inside the frame, so pressing and then dragging off cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

void ORVRegistryShelfRow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit clicked();
        return;
    }
    // Every other key goes to QFrame, so normal keyboard handling such as focus moves keeps
    // working.
    QFrame::keyPressEvent(event);
}
