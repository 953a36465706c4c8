/*
 * Factory functions that build, style and return workshop widgets owned by the given parent. label
 * and wrappingLabel set font, colour and plain-text format. symbol, caption and the composite
 * builders nest those labels inside zero-margin box layouts. Callers and style sheets find the
 * parts by the object names that named assigns. StepBadge paints its own filled circle under the
 * label text. Only nextStepRow connects a signal.
 */
#include "Workshop/LibraryWorkshopPageElements.hpp"

#include "Workshop/LibraryWorkshopSurfaces.hpp"

#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaSymbols.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace LibraryWorkshopPageElements {

namespace {

// Returns the label it was given, so it can wrap a builder call inline inside addWidget.
QLabel* named(QLabel* made, const char* name)
{
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

// The number of a step, white on a filled blue circle.
class StepBadge : public QLabel {
public:
    // The fixed 23 by 23 size makes the ellipse painted below a circle. The transparent stylesheet
    // background keeps QLabel's own painting from covering it.
    StepBadge(const QString& number, QWidget* parent) : QLabel(number, parent)
    {
        setFixedSize(23, 23);
        setAlignment(Qt::AlignCenter);
        QFont font = orvantaFont(11, QFont::Bold);
        font.setStyleHint(QFont::SansSerif);
        setFont(font);
        setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    }

protected:
    // Paints the circle first, then lets QLabel draw the number on top; reversing the order would
    // hide the text.
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(OrvantaPalette::blue);
        painter.drawEllipse(QRectF(rect()));
        // Ends this painter before QLabel::paintEvent opens its own on the same widget.
        painter.end();
        QLabel::paintEvent(event);
    }
};

} // namespace

QLabel* label(const QString& text, double points, QFont::Weight weight, const QColor& colour, QWidget* parent,
              bool monospaced)
{
    auto* made = new QLabel(text, parent);
    made->setFont(orvantaFont(points, weight, monospaced));
    // Plain text format shows any markup in text literally.
    made->setTextFormat(Qt::PlainText);
    made->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(OrvantaPalette::css(colour)));
    return made;
}

QLabel* wrappingLabel(const QString& text, double points, QFont::Weight weight, const QColor& colour, QWidget* parent)
{
    auto* made = new QLabel(text, parent);
    made->setFont(orvantaFont(points, weight));
    made->setTextFormat(Qt::PlainText);
    made->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(OrvantaPalette::css(colour)));
    made->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    made->setWordWrap(true);
    // Word wrap with a Preferred size policy lets the label take more lines as its width shrinks,
    // rather than cutting the text.
    made->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    return made;
}

QLabel* symbol(const QString& name, double points, const QColor& tint, QWidget* parent)
{
    auto* made = new QLabel(parent);
    made->setObjectName(QStringLiteral("symbol"));
    made->setPixmap(OrvantaSymbols::pixmap(name, points, tint));
    // The symbol name doubles as the accessible name, since the label holds only a pixmap.
    made->setAccessibleName(name);
    made->setStyleSheet(QStringLiteral("background: transparent;"));
    return made;
}

QLabel* caption(const QString& text, QWidget* parent)
{
    QLabel* made = label(text, 9, QFont::Bold, OrvantaPalette::secondaryText, parent);
    QFont font = made->font();
    // Absolute letter spacing of 0.9 widens every gap by the same amount at this 9-point size.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.9);
    made->setFont(font);
    return made;
}

QWidget* pageHeading(const QString& title, const QString& subtitle, QWidget* parent)
{
    auto* heading = new QWidget(parent);
    heading->setObjectName(QStringLiteral("pageHeading"));
    auto* column = new QVBoxLayout(heading);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    column->addWidget(named(label(title, 21, QFont::DemiBold, OrvantaPalette::primaryText, heading), "title"));
    column->addWidget(
        named(wrappingLabel(subtitle, 11, QFont::Normal, OrvantaPalette::secondaryText, heading), "subtitle"));
    return heading;
}

QWidget* explainerStep(const QString& number, const QString& title, const QString& text, QWidget* parent)
{
    auto* step = new QWidget(parent);
    step->setObjectName(QStringLiteral("explainerStep"));
    auto* row = new QHBoxLayout(step);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(9);
    auto* badge = new StepBadge(number, step);
    badge->setObjectName(QStringLiteral("badge"));
    row->addWidget(badge, 0, Qt::AlignTop);
    // The inner column has no parent until addLayout hands it to the row. The stretch keeps title
    // and text together at the top.
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    column->addWidget(named(label(title, 11, QFont::DemiBold, OrvantaPalette::primaryText, step), "title"));
    column->addWidget(named(wrappingLabel(text, 10, QFont::Normal, OrvantaPalette::secondaryText, step), "text"));
    column->addStretch(1);
    row->addLayout(column, 1);
    return step;
}

QWidget* infoTile(const QString& title, const QString& value, const QString& detail, const QString& symbolName,
                  QWidget* parent)
{
    auto* tile = new LibraryWorkshopPlate(parent);
    tile->setObjectName(QStringLiteral("infoTile"));
    // The tile fill is the panel colour at 65% opacity. The minimum height keeps tiles in a row
    // level when their details wrap to different lengths.
    tile->setFill(orvantaWithOpacity(OrvantaPalette::panel, 0.65));
    tile->setRadius(8);
    tile->setMinimumHeight(105);
    tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(13, 12, 13, 12);
    column->setSpacing(6);
    column->addWidget(symbol(symbolName, 16, OrvantaPalette::blue, tile), 0, Qt::AlignLeft);
    // The value is added before the title, so the figure appears above its caption.
    column->addWidget(named(label(value, 19, QFont::DemiBold, OrvantaPalette::primaryText, tile), "value"));
    column->addWidget(named(label(title, 10, QFont::DemiBold, OrvantaPalette::primaryText, tile), "title"));
    column->addWidget(named(wrappingLabel(detail, 8, QFont::Normal, OrvantaPalette::secondaryText, tile), "detail"));
    column->addStretch(1);
    return tile;
}

LibraryWorkshopCardButton* nextStepRow(const QString& title, const QString& detail, const QString& symbolName,
                                       std::function<void()> action, QWidget* parent)
{
    auto* button = new LibraryWorkshopCardButton(parent);
    button->setObjectName(QStringLiteral("nextStepRow"));
    // The button text and accessible name mirror the title, but the visible title is the child
    // label added below.
    button->setText(title);
    button->setAccessibleName(title);
    button->setAccessibleDescription(detail);
    button->setFill(orvantaWithOpacity(OrvantaPalette::panel, 0.55));
    button->setRadius(7);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    QLabel* icon = symbol(symbolName, 14, OrvantaPalette::blue, button);
    icon->setFixedWidth(24);
    icon->setAlignment(Qt::AlignCenter);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(named(label(title, 11, QFont::DemiBold, OrvantaPalette::primaryText, button), "title"));
    column->addWidget(named(label(detail, 9, QFont::Normal, OrvantaPalette::secondaryText, button), "detail"));
    row->addLayout(column, 1);
    QLabel* chevron = symbol(QStringLiteral("chevron.right"), 9, OrvantaPalette::secondaryText, button);
    chevron->setObjectName(QStringLiteral("chevron"));
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    // The action is moved into the lambda, and an empty std::function is ignored on click. Using
    // the button as context ties the connection to the button's lifetime.
    QObject::connect(button, &QAbstractButton::clicked, button, [action = std::move(action)] {
        if (action) action();
    });
    return button;
}

QColor buildCheckColour(const QString& symbolName)
{
    // Only the exact string "info.circle" is orange; any other name, including variants of it, is
    // green.
    return symbolName == QStringLiteral("info.circle") ? OrvantaPalette::orange : OrvantaPalette::green;
}

QWidget* buildCheck(const QString& title, const QString& detail, const QString& symbolName, QWidget* parent)
{
    auto* check = new QWidget(parent);
    check->setObjectName(QStringLiteral("buildCheck"));
    auto* row = new QHBoxLayout(check);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(9);
    row->addWidget(symbol(symbolName, 13, buildCheckColour(symbolName), check), 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(named(label(title, 11, QFont::DemiBold, OrvantaPalette::primaryText, check), "title"));
    column->addWidget(named(label(detail, 9, QFont::Normal, OrvantaPalette::secondaryText, check), "detail"));
    row->addLayout(column);
    // The trailing stretch keeps the symbol and texts packed to the left.
    row->addStretch(1);
    return check;
}

} // namespace LibraryWorkshopPageElements
