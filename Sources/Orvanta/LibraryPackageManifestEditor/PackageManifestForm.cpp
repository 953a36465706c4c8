/*
 * Creates the widgets of the package settings form. Each helper builds a parentless widget or
 * layout and adds it to the caller's layout, which then takes ownership. `section` returns the
 * layout inside a titled card for the caller to fill. `field` and `growingField` each put a
 * caption over their control in a column that takes an equal share of the row. `note` and
 * `symbolLine` build the text lines shown for empty lists and statuses.
 */
#include "LibraryPackageManifestEditor/PackageManifestForm.hpp"

#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaSymbols.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

QLabel* styledLabel(const QString& text, const QFont& font, const QColor& colour)
{
    // Wrapping lets long captions and details break inside narrow cards. The transparent
    // background lets the card's panel colour show through.
    auto* label = new QLabel(text);
    label->setFont(font);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(OrvantaPalette::css(colour)));
    return label;
}

QVBoxLayout* labelled(QBoxLayout* into, const QString& label)
{
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(styledLabel(label, orvantaFont(11, QFont::Medium), OrvantaPalette::secondaryText));
    // Stretch 1 makes fields placed side by side in one row share its width equally.
    into->addLayout(column, 1);
    return column;
}

// Keeps a wrapping field between two and four lines high, following its text.
void followLineCount(QPlainTextEdit* edit)
{
    // Counts laid-out lines, so wrapped text counts as several. A block without a layout, or with
    // an empty one, still counts as one line.
    const auto fit = [edit] {
        int lines = 0;
        for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next())
            lines += qMax(1, block.layout() ? block.layout()->lineCount() : 1);
        // For example, seven lines clamp to four; anything beyond that scrolls.
        lines = qBound(2, lines, 4);
        // Adds the document margin and the frame on both top and bottom, so the text lines
        // themselves get the full computed height.
        const int margins = static_cast<int>(edit->document()->documentMargin() * 2) + edit->frameWidth() * 2;
        edit->setFixedHeight(lines * edit->fontMetrics().lineSpacing() + margins);
    };
    // Using the edit as the context object drops the connection when the edit is destroyed. The
    // direct call that follows sets the height before any text changes.
    QObject::connect(edit->document(), &QTextDocument::contentsChanged, edit, fit);
    fit();
}

} // namespace

QVBoxLayout* PackageManifestForm::section(QBoxLayout* into, const QString& title, const QString& detail)
{
    auto* card = new QFrame;
    // The stylesheet selects on this object name, so the border and radius apply to the card alone
    // and not to frames nested inside it.
    card->setObjectName(QStringLiteral("manifestCard"));
    card->setAccessibleName(title);
    card->setStyleSheet(
        QStringLiteral("QFrame#manifestCard { background-color: %1; border: 1px solid %2; "
                       "border-radius: 9px; }")
            .arg(OrvantaPalette::css(OrvantaPalette::panel, 0.65), OrvantaPalette::css(OrvantaPalette::separator)));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(13, 13, 13, 13);
    layout->setSpacing(10);
    auto* heading = new QVBoxLayout;
    heading->setSpacing(3);
    heading->addWidget(styledLabel(title, orvantaFont(13, QFont::DemiBold), OrvantaPalette::primaryText));
    heading->addWidget(styledLabel(detail, orvantaFont(11), OrvantaPalette::secondaryText));
    layout->addLayout(heading);
    into->addWidget(card);
    return layout;
}

QLineEdit* PackageManifestForm::field(QBoxLayout* into, const QString& label)
{
    auto* edit = new QLineEdit;
    // Naming the field after its label lets callers find it with findChild by that text.
    edit->setObjectName(label);
    edit->setAccessibleName(label);
    edit->setPlaceholderText(label);
    labelled(into, label)->addWidget(edit);
    return edit;
}

QPlainTextEdit* PackageManifestForm::growingField(QBoxLayout* into, const QString& label)
{
    auto* edit = new QPlainTextEdit;
    edit->setObjectName(label);
    edit->setAccessibleName(label);
    edit->setPlaceholderText(label);
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves focus to the next field instead of inserting a tab character.
    edit->setTabChangesFocus(true);
    labelled(into, label)->addWidget(edit);
    followLineCount(edit);
    return edit;
}

QLabel* PackageManifestForm::note(const QString& text, QWidget* parent)
{
    QLabel* label = styledLabel(text, orvantaFont(12), OrvantaPalette::secondaryText);
    // With the default null parent, ownership passes to whatever layout or widget the label is
    // later added to.
    label->setParent(parent);
    return label;
}

QLabel* PackageManifestForm::symbolLine(QBoxLayout* into, const QString& symbolName, const QColor& tint,
                                        const QString& text, const QColor& textColour)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    auto* icon = new QLabel;
    icon->setPixmap(OrvantaSymbols::pixmap(symbolName, 14, tint));
    icon->setAccessibleName(symbolName);
    icon->setStyleSheet(QStringLiteral("background: transparent;"));
    // Top alignment keeps the icon beside the first line when the text wraps.
    row->addWidget(icon, 0, Qt::AlignTop);
    QLabel* label = styledLabel(text, orvantaFont(12, QFont::Medium), textColour);
    row->addWidget(label, 1);
    into->addLayout(row);
    return label;
}
