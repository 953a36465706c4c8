/*
 * Styles a `QPushButton` from this label's title, symbol, tint and padding: white text and icon on
 * a rounded background in the tint colour.
 */
#include "Shell/OrvantaExecutionButtonLabel.hpp"

#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaSymbols.hpp"

void OrvantaExecutionButtonLabel::apply(QPushButton& button) const
{
    button.setText(title);
    button.setIcon(OrvantaSymbols::icon(symbol, 12, Qt::white));
    button.setIconSize(QSize(12, 12));
    button.setFont(orvantaFont(13, QFont::DemiBold));
    button.setFixedHeight(39);
    // Set after the text, icon and font, since each of them changes the size hint.
    button.setMinimumWidth(button.sizeHint().width());
    // The two `arg` calls fill `%1` with the tint colour first, then `%2` with the padding.
    button.setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 9px;"
                                        " padding: 0 %2px; }")
                             .arg(OrvantaPalette::css(tint))
                             .arg(horizontalPadding));
}
