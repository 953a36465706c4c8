/*
 * Draws a floating card for signature help: a title row with a function symbol and the qualified
 * name, then the signature, an optional active-parameter line and a short description. show()
 * fills the labels from a BasicSignatureHelp, sizes the card to fit and shows it. paintEvent draws
 * the translucent rounded card under the labels, and the drop shadow comes from a graphics effect.
 */
#include "Shell/OrvantaSignatureHint.hpp"

#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaSymbols.hpp"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {
QLabel* makeLabel(QWidget* parent, const QFont& font, const QColor& colour)
{
    auto* label = new QLabel(parent);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(OrvantaPalette::css(colour)));
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Returns the text up to the first newline, or all of it when there is none, so "Prints
// text.\nMore" gives "Prints text.".
QString firstLine(const std::string& text)
{
    const QString whole = QString::fromStdString(text);
    const auto feed = whole.indexOf(u'\n');
    return feed < 0 ? whole : whole.left(feed);
}
} // namespace

OrvantaSignatureHint::OrvantaSignatureHint(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OrvantaSignatureHint"));
    // This attribute is set on the card and on every label it holds, so clicks pass through to the
    // widget underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Signature help"));
    // The content width is 280 px minus the 10 px margin on each side, which is 260 px; the
    // elision limit in show() builds on that width.
    setMaximumWidth(280);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(5);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    auto* symbol = new QLabel(this);
    symbol->setPixmap(OrvantaSymbols::pixmap(QStringLiteral("function"), 13, OrvantaPalette::blue));
    symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
    name_ = makeLabel(this, orvantaFont(10, QFont::DemiBold, true), OrvantaPalette::primaryText);
    titleRow->addWidget(symbol);
    titleRow->addWidget(name_);
    titleRow->addStretch(1);
    column->addLayout(titleRow);

    signature_ = makeLabel(this, orvantaFont(10, QFont::Medium, true), OrvantaPalette::primaryText);
    signature_->setWordWrap(true);
    parameter_ = makeLabel(this, orvantaFont(9, QFont::DemiBold), OrvantaPalette::blue);
    description_ = makeLabel(this, orvantaFont(9), OrvantaPalette::secondaryText);
    description_->setWordWrap(true);
    column->addWidget(signature_);
    column->addWidget(parameter_);
    column->addWidget(description_);

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 31));
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 5);
    setGraphicsEffect(shadow);
}

// This hides QWidget::show rather than overriding it, so a call through a plain QWidget pointer
// skips the filling. The last line calls the base show.
void OrvantaSignatureHint::show(const BasicSignatureHelp& help)
{
    name_->setText(QString::fromStdString(help.entry.qualifiedName()));
    signature_->setText(QString::fromStdString(help.entry.signature));
    const std::optional<std::string> parameter = help.activeParameterName();
    parameter_->setVisible(parameter.has_value());
    if (parameter)
        parameter_->setText(QStringLiteral("Parameter %1: %2")
                                .arg(help.activeParameterIndex + 1)
                                .arg(QString::fromStdString(*parameter)));
    const std::string description = help.activeParameterDescription();
    QString detail = description.empty() ? firstLine(help.entry.summary) : QString::fromStdString(description);
    // At most three lines, then cut.
    const QFontMetrics metrics(description_->font());
    // Elides the text's single-line width at 780 px, which is three lines of the 260 px content
    // width, before word wrap splits it into lines.
    const int limit = 260 * 3;
    if (metrics.horizontalAdvance(detail) > limit) detail = metrics.elidedText(detail, Qt::ElideRight, limit);
    description_->setText(detail);
    description_->setVisible(!detail.isEmpty());
    setAccessibleDescription(
        QStringList{name_->text(), signature_->text(), parameter ? parameter_->text() : QString(), detail}
            .filter(QRegularExpression(QStringLiteral(".")))
            .join(QStringLiteral(". ")));
    // Resizes the card to its new contents before showing it, so the card also shrinks after a
    // long description.
    adjustSize();
    QWidget::show();
}

void OrvantaSignatureHint::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half-pixel inset keeps the 1 px border inside the widget instead of having half of it
    // clipped at the edges.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
    QColor material(252, 253, 254, 240);
    painter.fillPath(card, material);
    painter.setPen(QPen(OrvantaPalette::separator, 1));
    painter.drawPath(card);
}
