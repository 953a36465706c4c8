/*
 * Builds the labels, bars and dividers of the program windows from the system fonts, scaled from
 * pixel sizes. Secondary text uses one grey throughout. Every widget returned is a new object
 * owned by the given parent, or by no parent for the divider.
 */
#include "Run/ProgramWindowStyle.hpp"

#include "Shell/OrvantaSymbols.hpp"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>

#include <cstring>

namespace ProgramWindowStyle {

QFont font(double pixelSize, int weight, bool monospaced)
{
    QFont result = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                              : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Converts pixels to points: a 13-pixel title becomes 9.75 points.
    result.setPointSizeF(pixelSize * 0.75);
    result.setWeight(static_cast<QFont::Weight>(weight));
    return result;
}

// The grey shared by captions, monospaced labels and symbols.
QColor secondaryText() { return QColor(142, 142, 147); }

QWidget* bar(int height, int horizontalPadding, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    widget->setFixedHeight(height);
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(horizontalPadding, 0, horizontalPadding, 0);
    row->setSpacing(6);
    return widget;
}

QLabel* title(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(font(13, QFont::DemiBold));
    return label;
}

// A 9-pixel bold label in the secondary grey with the given absolute letter spacing.
QLabel* caption(const QString& text, double letterSpacing, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont captionFont = font(9, QFont::Bold);
    captionFont.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    label->setFont(captionFont);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, secondaryText());
    label->setPalette(palette);
    return label;
}

QLabel* monospaced(QWidget* parent, double pixelSize)
{
    auto* label = new QLabel(parent);
    label->setFont(font(pixelSize, QFont::Normal, true));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, secondaryText());
    label->setPalette(palette);
    return label;
}

QLabel* symbol(const char* symbolName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(OrvantaSymbols::pixmap(QString::fromLatin1(symbolName), 14, secondaryText()));
    return label;
}

QFrame* divider()
{
    // Created without a parent, so it belongs to whichever layout the caller adds it to.
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    QPalette palette = line->palette();
    // An alpha of 80 out of 255 makes the grey line partly see-through.
    palette.setColor(QPalette::WindowText, QColor(128, 128, 128, 80));
    line->setPalette(palette);
    return line;
}

} // namespace ProgramWindowStyle
