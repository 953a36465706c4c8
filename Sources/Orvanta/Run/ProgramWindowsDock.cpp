/*
 * Builds the docked column of program windows: a 30-pixel header row, the text view, a separator
 * line and the graphics view, stacked with no margins or spacing. The main window state decides
 * which views show. The constructor subscribes to the state's dock changes and calls refresh once,
 * so the first layout already matches the state; refresh then hides, sizes and stretches the
 * views.
 */
#include "Run/ProgramWindowsDock.hpp"

#include "Run/GraphicsWindowView.hpp"
#include "Run/TextWindowView.hpp"
#include "Shell/OrvantaMainWindowState.hpp"
#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaSymbols.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Builds the title row as a child of parent; the caller adds it to the layout.
QWidget* header(QWidget* parent)
{
    auto* row = new QWidget(parent);
    // The object name is the stylesheet selector, so the panel background is set on this row
    // rather than on every widget inside it.
    row->setObjectName(QStringLiteral("programWindowsHeader"));
    // A plain QWidget paints no stylesheet background without this attribute.
    row->setAttribute(Qt::WA_StyledBackground);
    row->setStyleSheet(
        QStringLiteral("#programWindowsHeader { background: %1; }").arg(OrvantaPalette::css(OrvantaPalette::panel)));
    row->setFixedHeight(30);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(11, 0, 11, 0);
    layout->setSpacing(5);
    auto* symbol = new QLabel(row);
    symbol->setPixmap(OrvantaSymbols::pixmap(QStringLiteral("rectangle.split.2x1"), 9, OrvantaPalette::secondaryText));
    auto* title = new QLabel(QStringLiteral("PROGRAM WINDOWS"), row);
    QFont titleFont = orvantaFont(9, QFont::Bold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(OrvantaPalette::css(OrvantaPalette::secondaryText)));
    auto* docked = new QLabel(QStringLiteral("Docked"), row);
    docked->setFont(orvantaFont(8, QFont::Bold));
    docked->setStyleSheet(QStringLiteral("color: %1;").arg(OrvantaPalette::css(OrvantaPalette::blue)));
    layout->addWidget(symbol);
    layout->addWidget(title);
    layout->addStretch(1);
    layout->addWidget(docked);
    return row;
}

} // namespace

ProgramWindowsDock::ProgramWindowsDock(OrvantaMainWindowState& state, TextWindowSession& textWindow,
                                       GraphicsWindowSession& graphicsWindow, QWidget* parent)
    : QWidget(parent), state_(state), textView_(new TextWindowView(&textWindow, this)),
      separator_(orvantaSeparatorLine(this)), graphicsView_(new GraphicsWindowView(&graphicsWindow, this))
{
    setObjectName(QStringLiteral("programWindowsDock"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header(this));
    column->addWidget(textView_);
    column->addWidget(separator_);
    // Stretch 1 lets the graphics view take the space left under a text view of fixed height.
    column->addWidget(graphicsView_, 1);
    // Only changes to the dock field re-lay out the pane; other fields are ignored.
    connect(&state_, &OrvantaMainWindowState::changed, this, [this](OrvantaStateField field) {
        if (field == OrvantaStateField::dock) {
            refresh();
        }
    });
    refresh();
}

void ProgramWindowsDock::refresh()
{
    const bool text = state_.programUsesTextWindow;
    const bool graphics = state_.programUsesGraphicsWindow;
    auto* column = static_cast<QVBoxLayout*>(layout());
    textView_->setVisible(text);
    separator_->setVisible(text && graphics);
    graphicsView_->setVisible(graphics);
    if (text && graphics) {
        // With both windows in use, the text view is pinned to 250 pixels and gets no stretch, so
        // the graphics view fills the rest.
        textView_->setFixedHeight(textWindowHeightWithGraphics);
        column->setStretchFactor(textView_, 0);
    } else {
        // setFixedHeight set both the minimum and the maximum, so both are reset here; with
        // stretch 1 the text view fills the pane when it is the only view shown.
        textView_->setMinimumHeight(0);
        textView_->setMaximumHeight(QWIDGETSIZE_MAX);
        column->setStretchFactor(textView_, 1);
    }
}
