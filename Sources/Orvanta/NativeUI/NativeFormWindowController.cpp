/*
 * Shows a modal form built from a window request: a requester line, an optional message, one row
 * per field, then a row of buttons. `controls_` maps each field id to its widget. Colours and
 * fonts are kept in their own maps, because their buttons show a choice but cannot be read back as
 * one. A non-cancel button is accepted only when every required field reads non-blank; the dialog
 * then closes with that button's id. `result` is read afterwards and rebuilds the answer from the
 * widgets. `didFinish_` makes sure the dialog finishes only once, whether by button, Escape, close
 * control or reject.
 */
#include "NativeUI/NativeFormWindowController.hpp"

#include "NativeUI/ORVNativeUIError.hpp"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// The width of every row, sized to fit inside the 560-wide window between its 20-point side
// margins.
constexpr int contentWidth = 516;

// Per-kind height estimates that `windowHeight` adds up. A radio field with 3 options takes
// 24*3+58 = 130; from 11 options on, it is capped at 300.
int fieldHeight(const ORVOSNativeUIField& field)
{
    switch (field.kind) {
    case ORVOSNativeUIFieldKind::multiline: return 126;
    case ORVOSNativeUIFieldKind::radio: return std::min(300, 24 * static_cast<int>(field.options.size()) + 58);
    case ORVOSNativeUIFieldKind::color:
    case ORVOSNativeUIFieldKind::font: return 82;
    default: return 66;
    }
}

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

// Converts pixels to points at 0.75 (72/96), so 12 becomes 9 pt.
QLabel* caption(const QString& text, qreal pixelSize, bool medium)
{
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setPointSizeF(pixelSize * 0.75);
    if (medium) {
        font.setWeight(QFont::Medium);
    }
    label->setFont(font);
    return label;
}

} // namespace

NativeFormWindowController::NativeFormWindowController(const ORVOSNativeUIWindowPayload& request,
                                                       const QString& nameSpace, QWidget* sheetParent)
    : QDialog(sheetParent), request_(request)
{
    setWindowTitle(fromUtf8(request.title));
    setFixedSize(560, windowHeight(request.fields));
    // Modal to the given parent window only when there is one; otherwise modal to the whole
    // application.
    setWindowModality(sheetParent ? Qt::WindowModal : Qt::ApplicationModal);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 18, 20, 18);
    stack->setSpacing(12);
    stack->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    QLabel* requester = caption(QStringLiteral("Requested by ") + nameSpace, 11, false);
    requester->setObjectName(QStringLiteral("requestedBy"));
    // Draws the requester line in the palette's dimmed placeholder colour.
    requester->setForegroundRole(QPalette::PlaceholderText);
    requester->setFixedWidth(contentWidth);
    // The accessible name keeps the full text before the visible text is elided to the row width.
    requester->setAccessibleName(requester->text());
    requester->setText(requester->fontMetrics().elidedText(requester->text(), Qt::ElideRight, contentWidth));
    stack->addWidget(requester);
    if (!request.message.empty()) {
        auto* message = new QLabel(fromUtf8(request.message));
        message->setObjectName(QStringLiteral("message"));
        message->setWordWrap(true);
        message->setFixedWidth(contentWidth);
        stack->addWidget(message);
    }
    for (const ORVOSNativeUIField& field : request.fields) {
        QWidget* row = makeField(field);
        row->setFixedWidth(contentWidth);
        stack->addWidget(row);
        if (field.required) {
            requiredFieldIDs_.insert(fromUtf8(field.id));
        }
    }

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(8);
    // Buttons keep the request's order and share the row equally.
    for (std::size_t index = 0; index < request.buttons.size(); ++index) {
        const ORVOSNativeUIButton& button = request.buttons[index];
        const QString identifier = fromUtf8(button.id);
        auto* push = new QPushButton(fromUtf8(button.title));
        push->setObjectName(identifier);
        // Without this, whichever button has focus would take Enter from the default button.
        push->setAutoDefault(false);
        buttonRoles_.insert(identifier, fromUtf8(button.role));
        // Only the first cancel-role button becomes the Escape target. Index 0 becomes the default
        // only when it is not a cancel button, so a request starting with cancel has no default
        // button.
        if (button.role == "cancel") {
            if (!escapeButton_) {
                escapeButton_ = push;
            }
        } else if (index == 0) {
            push->setDefault(true);
        }
        // The id is captured by value, so each button reports its own id.
        connect(push, &QPushButton::clicked, this, [this, identifier] { selectButton(identifier); });
        buttonRow->addWidget(push, 1);
    }
    // The stretch pushes the button row to the bottom of the fixed-height window.
    stack->addStretch(1);
    stack->addLayout(buttonRow);
}

QWidget* NativeFormWindowController::makeField(const ORVOSNativeUIField& field)
{
    using Kind = ORVOSNativeUIFieldKind;
    const QString identifier = fromUtf8(field.id);
    const QString defaultValue = fromUtf8(field.defaultValue.value_or(std::string()));
    const QString label = fromUtf8(field.label);

    if (field.kind == Kind::checkbox) {
        auto* box = new QCheckBox(label);
        box->setObjectName(identifier);
        // Only the exact text "true" checks the box. A checkbox carries its label itself and gets
        // no caption column.
        box->setChecked(field.defaultValue && *field.defaultValue == "true");
        controls_.insert(identifier, box);
        return box;
    }

    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->setAlignment(Qt::AlignLeft);
    layout->addWidget(caption(label, 12, true));
    QWidget* control = nullptr;
    switch (field.kind) {
    case Kind::text:
    case Kind::secure: {
        auto* line = new QLineEdit(defaultValue);
        line->setPlaceholderText(fromUtf8(field.placeholder.value_or(std::string())));
        line->setEchoMode(field.kind == Kind::secure ? QLineEdit::Password : QLineEdit::Normal);
        line->setFixedWidth(500);
        control = line;
        break;
    }
    case Kind::multiline: {
        auto* text = new QPlainTextEdit(defaultValue);
        text->setPlaceholderText(fromUtf8(field.placeholder.value_or(std::string())));
        text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        text->setFixedSize(500, 92);
        control = text;
        break;
    }
    case Kind::choice: {
        auto* popUp = new QComboBox;
        for (const std::string& option : field.options) {
            popUp->addItem(fromUtf8(option));
        }
        // findText returns -1 when the default is absent, so the first option is selected. With no
        // options the box stays empty.
        popUp->setCurrentIndex(std::max(0, popUp->findText(defaultValue, Qt::MatchExactly)));
        popUp->setFixedWidth(500);
        control = popUp;
        break;
    }
    case Kind::radio: {
        auto* radios = new QWidget;
        auto* radioColumn = new QVBoxLayout(radios);
        radioColumn->setContentsMargins(0, 0, 0, 0);
        radioColumn->setSpacing(4);
        auto* group = new QButtonGroup(radios);
        const auto chosen = std::find(field.options.begin(), field.options.end(), field.defaultValue.value_or(""));
        // An absent or unmatched default selects the first radio.
        const std::size_t chosenIndex = chosen == field.options.end() ? 0 : chosen - field.options.begin();
        for (std::size_t index = 0; index < field.options.size(); ++index) {
            auto* radio = new QRadioButton(fromUtf8(field.options[index]));
            // The radios are named "<id>::<index>", so each radio gets its own name while the
            // container keeps the field id.
            radio->setObjectName(identifier + QStringLiteral("::") + QString::number(index));
            radio->setChecked(index == chosenIndex);
            group->addButton(radio);
            radioColumn->addWidget(radio);
        }
        control = radios;
        break;
    }
    case Kind::color: {
        auto* well = new QPushButton;
        well->setAccessibleName(label);
        well->setFixedSize(96, 28);
        // Without a default the well starts at #3478F6. A default that is given but malformed goes
        // through `color`'s own fallback instead.
        colorValues_.insert(identifier, color(field.defaultValue ? defaultValue : QStringLiteral("#3478F6")));
        well->setStyleSheet(QStringLiteral("background-color: %1").arg(colorValues_.value(identifier).name()));
        connect(well, &QPushButton::clicked, this, [this, identifier] { chooseColor(identifier); });
        control = well;
        break;
    }
    case Kind::font: {
        // Without a default the font is read from "Helvetica|13".
        const QFont initial = font(field.defaultValue ? defaultValue : QStringLiteral("Helvetica|13"));
        fontValues_.insert(identifier, initial);
        auto* button = new QPushButton(fontTitle(initial));
        button->setAccessibleName(label);
        button->setMinimumWidth(180);
        connect(button, &QPushButton::clicked, this, [this, identifier] { chooseFont(identifier); });
        control = button;
        break;
    }
    case Kind::checkbox: break;
    }
    control->setObjectName(identifier);
    controls_.insert(identifier, control);
    layout->addWidget(control);
    return column;
}

QString NativeFormWindowController::readValue(const QString& identifier) const
{
    // The widget types are tried first, then the colour and font maps. Those fields are push
    // buttons, which match none of the casts above. Radio containers are tried last, and an
    // unknown id yields an empty string.
    QWidget* control = controls_.value(identifier);
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        return line->text();
    }
    if (auto* text = qobject_cast<QPlainTextEdit*>(control)) {
        return text->toPlainText();
    }
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        return box->isChecked() ? QStringLiteral("true") : QStringLiteral("false");
    }
    if (auto* popUp = qobject_cast<QComboBox*>(control)) {
        // An empty combo box has index -1 and reads as empty.
        return popUp->currentIndex() < 0 ? QString() : popUp->currentText();
    }
    if (colorValues_.contains(identifier)) {
        return hexString(colorValues_.value(identifier));
    }
    if (fontValues_.contains(identifier)) {
        return fontValue(fontValues_.value(identifier));
    }
    if (control) {
        // The layout parents each radio to the container, so direct children are enough.
        for (QRadioButton* radio : control->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (radio->isChecked()) {
                return radio->text();
            }
        }
    }
    return {};
}

void NativeFormWindowController::selectButton(const QString& identifier)
{
    if (didFinish_) {
        return;
    }
    if (buttonRoles_.value(identifier) != QStringLiteral("cancel")) {
        // A checkbox always reads "true" or "false", so a required checkbox never blocks a button.
        for (const QString& required : requiredFieldIDs_) {
            if (readValue(required).trimmed().isEmpty()) {
                // A blank required field beeps and leaves the dialog open with no button recorded.
                QApplication::beep();
                return;
            }
        }
    }
    selectedButtonID_ = identifier;
    // Every button closes with Accepted, including cancel ones; `result` works out whether the
    // form was cancelled.
    finish(QDialog::Accepted);
}

void NativeFormWindowController::finish(int code)
{
    // Set before done(), so any later reject or close event sees the form as finished and does
    // nothing.
    didFinish_ = true;
    done(code);
}

void NativeFormWindowController::keyPressEvent(QKeyEvent* event)
{
    // Escape clicks the cancel button, so its id is recorded as with a mouse click. Without one,
    // Escape is swallowed rather than passed to QDialog, which would reject the form.
    if (event->key() == Qt::Key_Escape) {
        if (escapeButton_) {
            escapeButton_->click();
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

// The window's close control ends the form without a button.
void NativeFormWindowController::closeEvent(QCloseEvent* event)
{
    if (!didFinish_) {
        finish(QDialog::Rejected);
    }
    event->accept();
}

void NativeFormWindowController::reject()
{
    if (!didFinish_) {
        finish(QDialog::Rejected);
    }
}

ORVOSNativeUIWindowResult NativeFormWindowController::result() const
{
    ORVOSNativeUIWindowResult answer;
    // Each UTF-8 value may hold at most 16384 bytes, and all values together at most 65536.
    // Exceeding either limit throws instead of returning a partial answer.
    std::size_t total = 0;
    for (const ORVOSNativeUIField& field : request_.fields) {
        std::string value = readValue(fromUtf8(field.id)).toStdString();
        total += value.size();
        if (value.size() > 16384 || total > 65536) {
            throw ORVNativeUIError(ORVNativeUIError::Case::responseTooLarge);
        }
        answer.values[field.id] = std::move(value);
    }
    if (selectedButtonID_) {
        answer.selectedButtonID = selectedButtonID_->toStdString();
    }
    // The answer counts as cancelled when no button was chosen or the chosen one has the cancel
    // role.
    answer.cancelled = !selectedButtonID_ || buttonRoles_.value(*selectedButtonID_) == QStringLiteral("cancel");
    return answer;
}

void NativeFormWindowController::chooseColor(const QString& identifier)
{
    const QColor picked = QColorDialog::getColor(colorValues_.value(identifier), this);
    // QColorDialog returns an invalid colour when the user cancels, leaving the stored value and
    // the well unchanged.
    if (picked.isValid()) {
        colorValues_.insert(identifier, picked);
        if (auto* well = qobject_cast<QPushButton*>(controls_.value(identifier))) {
            well->setStyleSheet(QStringLiteral("background-color: %1").arg(picked.name()));
        }
    }
}

void NativeFormWindowController::chooseFont(const QString& identifier)
{
    bool chosen = false;
    const QFont picked = QFontDialog::getFont(&chosen, fontValues_.value(identifier), this);
    // The flag is false when the font dialog is cancelled, so the previous font stays.
    if (chosen) {
        fontValues_.insert(identifier, picked);
        if (auto* button = qobject_cast<QPushButton*>(controls_.value(identifier))) {
            button->setText(fontTitle(picked));
        }
    }
}

int NativeFormWindowController::windowHeight(const std::vector<ORVOSNativeUIField>& fields)
{
    // A base of 230 plus each field's estimate, clamped to 300–780. Two text fields give 230+66+66
    // = 362.
    int height = 230;
    for (const ORVOSNativeUIField& field : fields) {
        height += fieldHeight(field);
    }
    return std::clamp(height, 300, 780);
}

QString NativeFormWindowController::hexString(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    // Rounds each component to 0–255, so 0.5 becomes 128, written as "80"; the result is
    // upper-case, like "#FF8000".
    const auto byte = [](double component) { return static_cast<int>(std::round(component * 255)); };
    return QStringLiteral("#%1%2%3")
        .arg(byte(rgb.redF()), 2, 16, QLatin1Char('0'))
        .arg(byte(rgb.greenF()), 2, 16, QLatin1Char('0'))
        .arg(byte(rgb.blueF()), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QColor NativeFormWindowController::color(const QString& hex)
{
    QString digits = hex;
    // Strips any number of '#' characters at both ends before checking the digits.
    while (digits.startsWith(QLatin1Char('#'))) {
        digits.remove(0, 1);
    }
    while (digits.endsWith(QLatin1Char('#'))) {
        digits.chop(1);
    }
    // Accepts only ASCII hex digits. The parsed value is used only once six such digits have been
    // confirmed.
    const bool hexadecimal = std::all_of(digits.begin(), digits.end(),
                                         [](QChar c) { return c.unicode() < 128 && std::isxdigit(c.unicode()); });
    const uint value = digits.toUInt(nullptr, 16);
    if (digits.size() != 6 || !hexadecimal) {
        // Any other length or character falls back to #007AFF.
        return QColor(0x00, 0x7A, 0xFF);
    }
    // For example, "#FF8000" unpacks to 255, 128 and 0.
    return QColor::fromRgbF(((value >> 16) & 0xFF) / 255.0f, ((value >> 8) & 0xFF) / 255.0f, (value & 0xFF) / 255.0f);
}

QFont NativeFormWindowController::font(const QString& text)
{
    // Splits at the first '|' and drops empty parts, so "|14" leaves only "14", which is taken as
    // the family name with size 13. Likewise "Arial|12|x" fails to parse its rest and keeps size
    // 13.
    const QString cut = text.section(QLatin1Char('|'), 0, 0);
    const QString rest = text.indexOf(QLatin1Char('|')) < 0 ? QString() : text.mid(text.indexOf(QLatin1Char('|')) + 1);
    QStringList pieces;
    for (const QString& piece : {cut, rest}) {
        if (!piece.isEmpty()) {
            pieces.append(piece);
        }
    }
    double size = 13;
    if (pieces.size() > 1) {
        bool ok = false;
        const double parsed = pieces[1].toDouble(&ok);
        // A size that is not a usable whole number of points falls back as one that does not read.
        if (ok && std::isfinite(parsed) && parsed > 0 && parsed < 1000) {
            size = parsed;
        }
    }
    QFont result = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // An unknown family keeps the system's general font but still takes the parsed size.
    if (!pieces.isEmpty() && QFontDatabase::hasFamily(pieces[0])) {
        result = QFont(pieces[0]);
    }
    result.setPointSizeF(size);
    return result;
}

QString NativeFormWindowController::fontValue(const QFont& font)
{
    const double size = font.pointSizeF();
    // Whole sizes are written with one decimal, as "Helvetica|13.0"; others get up to 15
    // significant digits, as "12.5".
    const QString written = size == std::floor(size) ? QString::number(size, 'f', 1) : QString::number(size, 'g', 15);
    return font.family() + QLatin1Char('|') + written;
}

QString NativeFormWindowController::fontTitle(const QFont& font)
{
    // The title truncates the size, so 12.5 points shows as "12 pt".
    return font.family() + QStringLiteral(" · ") + QString::number(static_cast<long long>(font.pointSizeF())) +
        QStringLiteral(" pt");
}
