/*
 * A tool button that pops up one checkable action tied to the state's dockProgramWindows flag.
 * Changes go both ways through the state's changed signal, and the button paints its symbol and
 * label in blue while docking is on.
 */
#include "Run/ProgramWindowModeMenu.hpp"

#include "Shell/OrvantaMainWindowState.hpp"
#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaSymbols.hpp"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

ProgramWindowModeMenu::ProgramWindowModeMenu(OrvantaMainWindowState& state, QWidget* parent)
    : QToolButton(parent), state_(state)
{
    setObjectName(QStringLiteral("windowModeMenu"));
    setText(QStringLiteral("Windows"));
    setAccessibleName(QStringLiteral("Windows"));
    setToolTip(QStringLiteral("Choose separate or docked program windows"));
    setFixedSize(58, 49);
    setPopupMode(QToolButton::InstantPopup);
    setAttribute(Qt::WA_Hover);
    auto* menu = new QMenu(this);
    dock_ = menu->addAction(QStringLiteral("Dock program windows in IDE"));
    dock_->setCheckable(true);
    dock_->setChecked(state_.dockProgramWindows);
    setMenu(menu);
    // Toggling writes through the state, which emits changed for the dock field, so every
    // listener, this button included, sees the new value.
    connect(dock_, &QAction::toggled, this,
            [this](bool on) { state_.set(state_.dockProgramWindows, on, OrvantaStateField::dock); });
    // Keeps the action and the painted colour in step when the flag changes elsewhere; setChecked
    // with the same value emits no toggled, so there is no loop.
    connect(&state_, &OrvantaMainWindowState::changed, this, [this](OrvantaStateField field) {
        if (field == OrvantaStateField::dock) {
            dock_->setChecked(state_.dockProgramWindows);
            update();
        }
    });
}

void ProgramWindowModeMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || isDown()) {
        QPainterPath background;
        background.addRoundedRect(QRectF(rect()), 7, 7);
        painter.fillPath(background, OrvantaPalette::panel);
    }
    const QColor colour = state_.dockProgramWindows ? OrvantaPalette::blue : OrvantaPalette::primaryText;
    const QFont labelFont = orvantaFont(10, QFont::Medium);
    const int labelHeight = QFontMetrics(labelFont).height();
    const int symbolSize = 15;
    // Centres symbol, 3-pixel gap and label: at height 49 with a 13-pixel label the top is (49 -
    // 15 - 3 - 13) / 2 = 9.
    const int top = (height() - symbolSize - 3 - labelHeight) / 2;
    painter.drawPixmap(QRect((width() - symbolSize) / 2, top, symbolSize, symbolSize),
                       OrvantaSymbols::pixmap(QStringLiteral("rectangle.split.2x1"), symbolSize, colour));
    painter.setFont(labelFont);
    painter.setPen(colour);
    painter.drawText(QRect(0, top + symbolSize + 3, width(), labelHeight), Qt::AlignHCenter | Qt::AlignTop, text());
}
