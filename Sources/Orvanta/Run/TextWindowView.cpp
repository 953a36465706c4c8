/*
 * Builds the text window's panel: a header with the program's title, the TextConsoleView filling
 * the middle, an input row with a line edit and an Enter button, and a status row with a Clear
 * button. User actions go straight to the session: draft edits, submits and clears. The session's
 * signals come back through configurationChanged(), which updates the title, background and
 * hiding, and through inputStateChanged(), which swaps the input and status rows. The constructor
 * calls both once, so the widgets match the session before any signal arrives.
 */
#include "Run/TextWindowView.hpp"

#include "Run/ProgramColor.hpp"
#include "Run/ProgramWindowStyle.hpp"
#include "Run/TextConsoleView.hpp"
#include "Run/TextWindowSession.hpp"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Fixed dark colours set as the panel's palette, so child widgets inherit them.
QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(30, 30, 32));
    palette.setColor(QPalette::WindowText, QColor(235, 235, 240));
    palette.setColor(QPalette::Base, QColor(22, 22, 24));
    palette.setColor(QPalette::AlternateBase, QColor(44, 44, 46));
    palette.setColor(QPalette::Text, QColor(235, 235, 240));
    palette.setColor(QPalette::Button, QColor(58, 58, 60));
    palette.setColor(QPalette::ButtonText, QColor(235, 235, 240));
    palette.setColor(QPalette::PlaceholderText, QColor(142, 142, 147));
    palette.setColor(QPalette::Highlight, QColor(10, 132, 255));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

// Passed as the fallback when the program's background colour text is parsed.
const QColor systemTextBackground(22, 22, 24);
const QColor controlBackground(44, 44, 46);
const QColor green(48, 209, 88);

// Seven-pixel green circle beside READY, painted antialiased with no outline.
class StatusDot : public QWidget {
public:
    explicit StatusDot(QWidget* parent) : QWidget(parent) { setFixedSize(7, 7); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(green);
        painter.drawEllipse(rect());
    }
};

} // namespace

// Unlike TextWindowSession::color(), this lets the caller choose the fallback colour.
QColor TextWindowView::color(std::string_view text, const QColor& fallback)
{
    return ProgramColor::parse(text, fallback);
}

TextWindowView::TextWindowView(TextWindowSession* session, QWidget* parent) : QWidget(parent), session_(session)
{
    setPalette(darkPalette());
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = ProgramWindowStyle::bar(41, 15);
    title_ = ProgramWindowStyle::title(header);
    header->layout()->addWidget(ProgramWindowStyle::symbol("text.alignleft", header));
    header->layout()->addWidget(title_);
    static_cast<QHBoxLayout*>(header->layout())->addStretch();
    header->layout()->addWidget(ProgramWindowStyle::caption("PROGRAM I/O", 0.9, header));
    column->addWidget(header);
    column->addWidget(ProgramWindowStyle::divider());

    console_ = new TextConsoleView(session_, this);
    column->addWidget(console_, 1);
    column->addWidget(ProgramWindowStyle::divider());

    inputRow_ = new QWidget(this);
    // The input row fills itself with controlBackground, so it stays distinct from the
    // program-chosen window background.
    inputRow_->setAutoFillBackground(true);
    QPalette rowPalette = inputRow_->palette();
    rowPalette.setColor(QPalette::Window, controlBackground);
    inputRow_->setPalette(rowPalette);
    auto* inputLayout = new QHBoxLayout(inputRow_);
    inputLayout->setContentsMargins(12, 12, 12, 12);
    inputLayout->setSpacing(9);
    auto* chevron = new QLabel(QStringLiteral("›"), inputRow_);
    QPalette chevronPalette = chevron->palette();
    chevronPalette.setColor(QPalette::WindowText, green);
    chevron->setPalette(chevronPalette);
    chevron->setFont(ProgramWindowStyle::font(15, QFont::Bold));
    input_ = new QLineEdit(inputRow_);
    input_->setPlaceholderText(QStringLiteral("Type a response and press Return"));
    input_->setFont(ProgramWindowStyle::font(13, QFont::Normal, true));
    input_->setFrame(false);
    input_->setAccessibleName(QStringLiteral("Program input"));
    enter_ = new QPushButton(QStringLiteral("Enter"), inputRow_);
    inputLayout->addWidget(chevron);
    inputLayout->addWidget(input_, 1);
    inputLayout->addWidget(enter_);
    column->addWidget(inputRow_);

    statusRow_ = ProgramWindowStyle::bar(34, 14, this);
    auto* ready = new QLabel(QStringLiteral("READY"), statusRow_);
    QFont readyFont = ProgramWindowStyle::font(9, QFont::Bold, true);
    readyFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
    ready->setFont(readyFont);
    QPalette readyPalette = ready->palette();
    readyPalette.setColor(QPalette::WindowText, ProgramWindowStyle::secondaryText());
    ready->setPalette(readyPalette);
    clear_ = new QPushButton(QStringLiteral("Clear"), statusRow_);
    clear_->setFlat(true);
    clear_->setFont(ProgramWindowStyle::font(11));
    statusRow_->layout()->addWidget(new StatusDot(statusRow_));
    statusRow_->layout()->addWidget(ready);
    static_cast<QHBoxLayout*>(statusRow_->layout())->addStretch();
    statusRow_->layout()->addWidget(clear_);
    column->addWidget(statusRow_);

    // At opacity 0 the panel is drawn invisibly but keeps its place in the layout;
    // configurationChanged() enables the effect only while the session is hidden.
    opacity_ = new QGraphicsOpacityEffect(this);
    opacity_->setOpacity(0);
    opacity_->setEnabled(false); // only a hidden program window is drawn through the effect
    setGraphicsEffect(opacity_);

    // textEdited fires only on user edits, not on setText(), so inputStateChanged() copying the
    // draft into the field does not echo back into the session.
    connect(input_, &QLineEdit::textEdited, this, [this](const QString& text) { session_->setInputDraft(text); });
    connect(input_, &QLineEdit::returnPressed, this, [this] { session_->submitInput(); });
    connect(enter_, &QPushButton::clicked, this, [this] { session_->submitInput(); });
    connect(clear_, &QPushButton::clicked, this, [this] { session_->clearOutput(); });
    connect(session_, &TextWindowSession::configurationChanged, this, &TextWindowView::configurationChanged);
    // Visibility changes also go through configurationChanged(), which toggles the opacity effect.
    connect(session_, &TextWindowSession::visibilityChanged, this, &TextWindowView::configurationChanged);
    connect(session_, &TextWindowSession::inputStateChanged, this, &TextWindowView::inputStateChanged);
    // Syncs title, background, opacity and the input rows with the session's current state.
    configurationChanged();
    inputStateChanged();
}

QString TextWindowView::titleText() const
{
    const std::string& title = session_->configuration().title;
    // An empty configured title shows "TextWindow".
    return title.empty() ? QStringLiteral("TextWindow") : QString::fromStdString(title);
}

void TextWindowView::configurationChanged()
{
    title_->setText(titleText());
    title_->setAccessibleName(title_->text());
    // The configured background goes to both this widget's palette and the console, so they match.
    const QColor background = color(session_->configuration().backgroundColor, systemTextBackground);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, background);
    setPalette(palette);
    console_->setConsoleBackground(background);
    opacity_->setEnabled(!session_->isVisible());
}

void TextWindowView::inputStateChanged()
{
    const bool waiting = session_->isWaitingForInput();
    // Exactly one of the two rows shows: the input row while a read waits, the READY and Clear row
    // otherwise.
    inputRow_->setVisible(waiting);
    statusRow_->setVisible(!waiting);
    // The draft is copied only when it differs, so a field that already matches keeps its cursor
    // and undo history; when a read ends, the session's cleared draft empties the field.
    if (input_->text() != session_->inputDraft()) input_->setText(session_->inputDraft());
    // Moves focus to the line edit so the user can type a response at once.
    if (waiting) input_->setFocus(Qt::OtherFocusReason);
}
