/*
 * Factories for the Debug panel's widgets, so that labels, section titles, separators and buttons
 * share fonts, palette colours and style sheets. Each call creates a new widget parented to the
 * given widget.
 */
#include "Debugger/DebugPanelStyle.hpp"

#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaSymbols.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace OrvantaPalette;

QLabel* DebugPanelStyle::label(const QString& text, double points, QFont::Weight weight, const QColor& colour,
                               QWidget* parent, bool monospaced, bool wraps)
{
    auto* result = new QLabel(text, parent);
    // Plain text, so program names and values shown in labels are never read as rich text.
    result->setTextFormat(Qt::PlainText);
    result->setFont(orvantaFont(points, weight, monospaced));
    result->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(css(colour)));
    result->setWordWrap(wraps);
    // A wrapping label ignores its own width hint, so it narrows with the panel and wraps instead
    // of widening it.
    if (wraps) result->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return result;
}

QWidget* DebugPanelStyle::sectionTitle(const QString& title, const QString& symbol, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setAccessibleName(title);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    auto* icon = new QLabel(row);
    icon->setPixmap(OrvantaSymbols::pixmap(symbol, 10, secondaryText));
    QLabel* text = label(title, 9, QFont::Bold, secondaryText, row);
    QFont font = text->font();
    // Titles get 0.7 pixels of extra space between letters.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
    text->setFont(font);
    layout->addWidget(icon);
    layout->addWidget(text);
    layout->addStretch(1);
    return row;
}

QWidget* DebugPanelStyle::separator(QWidget* parent, double opacity) { return orvantaSeparatorLine(parent, opacity); }

QPushButton* DebugPanelStyle::button(const QString& title, const QString& symbol, double points, QFont::Weight weight,
                                     ButtonStyle style, QWidget* parent, const QColor& tint)
{
    auto* result = new QPushButton(title, parent);
    result->setAccessibleName(title);
    result->setFont(orvantaFont(points, weight));
    result->setCursor(Qt::PointingHandCursor);
    // An invalid tint, such as a default-constructed QColor, falls back to the palette's blue.
    const QColor accent = tint.isValid() ? tint : blue;
    QString sheet;
    QColor symbolColour;
    switch (style) {
    case ButtonStyle::prominent:
        // Prominent: white text on the accent colour, darker while pressed, and the accent at 45%
        // alpha when disabled.
        symbolColour = Qt::white;
        sheet = QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 6px;"
                               " padding: 4px 5px; } QPushButton:pressed { background: %2; }"
                               " QPushButton:disabled { background: %3; }")
                    .arg(css(accent), css(accent.darker(115)), css(accent, 0.45));
        break;
    case ButtonStyle::bordered:
        // Bordered: a white face with a 1-pixel border; text and symbol use the tint or else the
        // primary text colour.
        symbolColour = tint.isValid() ? tint : primaryText;
        sheet = QStringLiteral("QPushButton { color: %1; background: white; border: 1px solid %2; border-radius: 6px;"
                               " padding: 3px 4px; } QPushButton:pressed { background: %3; }"
                               " QPushButton:disabled { color: %4; }")
                    .arg(css(symbolColour), css(OrvantaPalette::separator), css(badge), css(secondaryText, 0.6));
        break;
    case ButtonStyle::plain:
        symbolColour = tint.isValid() ? tint : secondaryText;
        // Plain: no border, background or padding, so only the title and symbol show.
        sheet = QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; }");
        break;
    }
    // An empty symbol name means no icon; otherwise the icon is square at the font size rounded,
    // so 10.5 points gives 11 pixels.
    if (!symbol.isEmpty()) {
        result->setIcon(OrvantaSymbols::icon(symbol, points, symbolColour));
        result->setIconSize(QSize(qRound(points), qRound(points)));
    }
    result->setStyleSheet(sheet);
    // Polishing applies the style sheet now, so the size hint below already includes its padding
    // and border.
    result->ensurePolished();
    // Titles are never cut: a row that runs out of room gives up its flexible space first.
    result->setMinimumWidth(result->sizeHint().width());
    return result;
}
