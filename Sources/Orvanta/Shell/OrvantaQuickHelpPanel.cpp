/*
 * Builds the Quick Help page as a scroll area holding one column of sections: a welcome paragraph,
 * two code samples each with an insert button, and two lists of shortcut rows. The panel never
 * touches the editor. Each insert button writes its sample plus a trailing newline into the shared
 * state's pendingSnippet, then sets a status message, so whatever watches that state does the
 * insertion. The button lambdas hold the state by reference, so the state must outlive the panel;
 * the connections end with the panel because it is their context object.
 */
#include "Shell/OrvantaQuickHelpPanel.hpp"

#include "Shell/OrvantaMainWindowState.hpp"
#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaShortcutText.hpp"
#include "Shell/OrvantaSymbols.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using Field = OrvantaStateField;

// Shared by the sample box and the insert button, so the text shown is the text inserted, apart
// from one added newline.
const QString OrvantaQuickHelpPanel::firstProgramSample = QStringLiteral("TextWindow.WriteLine(\"Hello, world!\")");
// Three program lines joined by newlines, which the plain-text sample box shows as three lines.
const QString OrvantaQuickHelpPanel::graphicsSample =
    QStringLiteral("GraphicsWindow.BackgroundColor = \"AliceBlue\"\nshape = Shapes.AddEllipse(80, 80)\n"
                   "Shapes.Move(shape, 120, 90)");

namespace {
// Every label is plain text, so sample code with quotes or angle brackets is shown literally
// rather than read as rich text. The transparent background lets the section background show
// through.
QLabel* label(QWidget* parent, const QString& text, const QFont& font, const QColor& colour)
{
    auto* result = new QLabel(text, parent);
    result->setFont(font);
    result->setTextFormat(Qt::PlainText);
    result->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(OrvantaPalette::css(colour)));
    return result;
}

// Section headings are bold and in the secondary text colour, with 0.7 px of extra letter spacing.
QLabel* heading(QWidget* parent, const QString& text)
{
    QFont font = orvantaFont(10, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
    return label(parent, text, font, OrvantaPalette::secondaryText);
}

QLabel* sampleBox(QWidget* parent, const QString& text, double points)
{
    // label() has already set a stylesheet, and the next call replaces it whole, which is why the
    // text colour is repeated alongside the badge background.
    QLabel* box = label(parent, text, orvantaFont(points, QFont::Normal, true), OrvantaPalette::blue);
    box->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 11px;")
                           .arg(OrvantaPalette::css(OrvantaPalette::blue), OrvantaPalette::css(OrvantaPalette::badge)));
    // The learner can select and copy the sample but cannot edit it.
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return box;
}

// Builds a row with the description on the left and the shortcut chip pushed to the right by the
// stretch. The chip shows the converted text, so "⌘R" is shown as "Ctrl+R".
QWidget* helpShortcut(QWidget* parent, const QString& description, const QString& glyphs)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label(row, description, orvantaFont(11), OrvantaPalette::primaryText));
    layout->addStretch(1);
    QLabel* chip = label(row, OrvantaShortcutText::display(glyphs), orvantaFont(10, QFont::Normal, true),
                         OrvantaPalette::secondaryText);
    chip->setStyleSheet(
        QStringLiteral("color: %1; background: white; border: 1px solid %2; border-radius: 4px;"
                       " padding: 3px 6px;")
            .arg(OrvantaPalette::css(OrvantaPalette::secondaryText), OrvantaPalette::css(OrvantaPalette::separator)));
    layout->addWidget(chip);
    return row;
}

// Once added, the new layout belongs to column, and callers only append widgets to it. Each
// section has its own inner spacing, while the column's 16 px separates one section from the next.
QVBoxLayout* section(QVBoxLayout* column, int spacing)
{
    auto* layout = new QVBoxLayout;
    layout->setSpacing(spacing);
    column->addLayout(layout);
    return layout;
}
} // namespace

OrvantaQuickHelpPanel::OrvantaQuickHelpPanel(OrvantaMainWindowState& state, QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // With widgetResizable on and the horizontal bar off, the content always takes the viewport's
    // width. The word-wrapped paragraph therefore wraps instead of scrolling sideways.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("quickHelp"));
    // The id selector confines the background to the content widget itself, so child labels keep
    // their own styles.
    content->setStyleSheet(
        QStringLiteral("#quickHelp { background: %1; }").arg(OrvantaPalette::css(OrvantaPalette::inspector)));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    QVBoxLayout* welcome = section(column, 6);
    welcome->addWidget(label(content, QStringLiteral("Welcome to Didir Odizu"), orvantaFont(17, QFont::DemiBold),
                             OrvantaPalette::primaryText));
    QLabel* paragraph = label(content,
                              QStringLiteral("You do not need to know everything to begin. Write a few lines, press "
                                             "Run, and learn by experimenting."),
                              orvantaFont(12), OrvantaPalette::secondaryText);
    paragraph->setWordWrap(true);
    welcome->addWidget(paragraph);

    QVBoxLayout* first = section(column, 9);
    first->addWidget(heading(content, QStringLiteral("YOUR FIRST PROGRAM")));
    first->addWidget(sampleBox(content, firstProgramSample, 11));
    insertFirstProgram_ = new QPushButton(OrvantaSymbols::icon(QStringLiteral("arrow.down.doc"), 11, Qt::white),
                                          QStringLiteral("Insert first program"), content);
    insertFirstProgram_->setFont(orvantaFont(11, QFont::DemiBold));
    insertFirstProgram_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none;"
                                                      " border-radius: 6px; padding: 5px 10px; }")
                                           .arg(OrvantaPalette::css(OrvantaPalette::blue)));
    first->addWidget(insertFirstProgram_, 0, Qt::AlignLeft);

    QVBoxLayout* visual = section(column, 8);
    visual->addWidget(heading(content, QStringLiteral("TRY SOMETHING VISUAL")));
    visual->addWidget(sampleBox(content, graphicsSample, 10));
    insertGraphicsExample_ =
        new QPushButton(OrvantaSymbols::icon(QStringLiteral("sparkles"), 11, OrvantaPalette::primaryText),
                        QStringLiteral("Insert graphics example"), content);
    insertGraphicsExample_->setFont(orvantaFont(11, QFont::DemiBold));
    visual->addWidget(insertGraphicsExample_, 0, Qt::AlignLeft);

    QVBoxLayout* shortcuts = section(column, 9);
    shortcuts->addWidget(heading(content, QStringLiteral("USEFUL SHORTCUTS")));
    // Each pair is a description and its shortcut in glyph form; helpShortcut converts the glyphs
    // for display.
    const std::pair<const char*, const char*> useful[] = {
        {"Run your program", "⌘R"}, {"Start debugging", "⌘⇧D"}, {"New program", "⌘N"},
        {"Open a program", "⌘O"},   {"Save your work", "⌘S"},   {"Show code suggestions", "⌃⌥Space"}};
    for (const auto& [description, keys] : useful)
        shortcuts->addWidget(helpShortcut(content, QString::fromUtf8(description), QString::fromUtf8(keys)));

    QVBoxLayout* multiCursor = section(column, 8);
    multiCursor->addWidget(heading(content, QStringLiteral("MULTI-CURSOR EDITING")));
    const std::pair<const char*, const char*> editing[] = {
        {"Select next matching word", "⌘D"},          {"Select every matching word", "⌘⌃G"},
        {"Add a caret above / below", "⌘⌥↑ / ↓"},     {"Move through IntelliSense", "⌃⌥↑ / ↓"},
        {"Add a caret at the pointer", "⌘⌥ + click"}, {"Split selection into lines", "⌘⇧L"},
        {"Comment / uncomment lines", "⌘/"}};
    for (const auto& [description, keys] : editing)
        multiCursor->addWidget(helpShortcut(content, QString::fromUtf8(description), QString::fromUtf8(keys)));
    // Keeps the sections packed at the top when the viewport is taller than the content.
    column->addStretch(1);
    setWidget(content);

    connect(insertFirstProgram_, &QPushButton::clicked, this, [&state] {
        // Wrapping the text in an optional marks a snippet as waiting to be inserted. The appended
        // newline makes the inserted sample end with a line break.
        state.set(state.pendingSnippet, std::optional<QString>(firstProgramSample + u'\n'), Field::pendingSnippet);
        state.set(state.statusMessage, QStringLiteral("First program inserted. Press Run to try it."),
                  Field::statusMessage);
    });
    connect(insertGraphicsExample_, &QPushButton::clicked, this, [&state] {
        state.set(state.pendingSnippet, std::optional<QString>(graphicsSample + u'\n'), Field::pendingSnippet);
        state.set(state.statusMessage, QStringLiteral("Graphics example inserted. Press Run to try it."),
                  Field::statusMessage);
    });
}
