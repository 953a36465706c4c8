/*
 * Builds the command bar's Output button. A click writes the Output panel into the shared
 * main-window state, and the button restyles itself whenever that state's selected panel changes.
 * Clicks from any source therefore keep its look in step.
 */
#include "Run/OutputCommandButton.hpp"

#include "Shell/OrvantaMainWindowState.hpp"
#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaSymbols.hpp"

OutputCommandButton::OutputCommandButton(OrvantaMainWindowState& state, QWidget* parent)
    : QToolButton(parent), state_(state)
{
    setObjectName(QStringLiteral("outputCommandButton"));
    setText(QStringLiteral("Output"));
    setAccessibleName(QStringLiteral("Output"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setFont(orvantaFont(12, QFont::Medium));
    setIconSize(QSize(12, 12));
    setFixedHeight(35);
    // The click only writes the state. The new look comes from the changed signal below, the same
    // path used when another control selects a panel.
    connect(this, &QToolButton::clicked, this,
            [this] { state_.set(state_.selectedPanel, OrvantaPanel::output, OrvantaStateField::selectedPanel); });
    connect(&state_, &OrvantaMainWindowState::changed, this, [this](OrvantaStateField field) {
        if (field == OrvantaStateField::selectedPanel) {
            refresh();
        }
    });
    // The first refresh matches whatever panel was already selected when the button was created.
    refresh();
}

void OutputCommandButton::refresh()
{
    const bool selected = state_.selectedPanel == OrvantaPanel::output;
    const QColor colour = selected ? OrvantaPalette::blue : OrvantaPalette::secondaryText;
    setIcon(OrvantaSymbols::icon(QStringLiteral("text.alignleft"), 12, colour));
    // The icon and the text share one colour. Selected gives blue text on a faint blue background
    // (css with 0.09); otherwise the colour is the secondary text colour on a transparent
    // background.
    setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 7px; padding: 0 12px; color: %1;"
                                 " background: %2; }")
                      .arg(OrvantaPalette::css(colour),
                           selected ? OrvantaPalette::css(OrvantaPalette::blue, 0.09) : QStringLiteral("transparent")));
}
