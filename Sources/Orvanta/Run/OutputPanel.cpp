/*
 * Shows the main window's output lines as a column of selectable labels under a header with Copy
 * All and Clear, or an empty-state page when there are no lines. The content comes only from
 * OrvantaMainWindowState::output. Clear writes an empty list to it, and every output change
 * rebuilds all rows from that list, so the panel holds no copy of its own. A stacked layout
 * switches between the scrolling rows (index 0) and the empty page (index 1). copyAllOutput reads
 * the same list for the clipboard.
 */
#include "Run/OutputPanel.hpp"

#include "Shell/OrvantaMainWindowState.hpp"
#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaSymbols.hpp"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Returns an unparented label that the caller's layout takes over. The colour goes through the
// palette's WindowText role rather than a style sheet.
QLabel* textLabel(const QString& text, double points, QFont::Weight weight, const QColor& colour)
{
    auto* label = new QLabel(text);
    label->setFont(orvantaFont(points, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// The page at stack index 1: an icon and two centred, wrapping texts between two equal stretches,
// which keep the group vertically centred.
QWidget* emptyState()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(8);
    column->addStretch(1);
    auto* symbol = new QLabel;
    symbol->setPixmap(OrvantaSymbols::pixmap(QStringLiteral("text.alignleft"), 25, OrvantaPalette::secondaryText));
    symbol->setAccessibleName("Output is empty");
    for (QLabel* label :
         {symbol, textLabel("Nothing to show yet", 13, QFont::DemiBold, OrvantaPalette::primaryText),
          textLabel("Run your program to see its output here.", 11, QFont::Normal, OrvantaPalette::secondaryText)}) {
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
        column->addWidget(label);
    }
    column->addStretch(1);
    return box;
}

} // namespace

bool OutputPanel::isErrorLine(const QString& line)
{
    return QLocale().toLower(line).contains(QLatin1String("error")) || line.startsWith(QChar(0x26A0));
}

OutputPanel::OutputPanel(OrvantaMainWindowState& state, QWidget* parent) : QWidget(parent), state_(state)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(14, 14, 14, 14);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(textLabel("Program Output", 15, QFont::DemiBold, OrvantaPalette::primaryText));
    // Wraps in a narrow panel rather than being cut off.
    auto* subtitle =
        textLabel("Messages and results from your program", 11, QFont::Normal, OrvantaPalette::secondaryText);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    headerRow->addLayout(titles, 1);
    headerRow->addStretch(1);
    copyAll_ = new QPushButton("Copy All");
    copyAll_->setIcon(OrvantaSymbols::icon(QStringLiteral("doc.on.doc"), 11, OrvantaPalette::primaryText));
    copyAll_->setToolTip("Copy all program output, including library details");
    copyAll_->setAccessibleDescription("Copies the complete output to the clipboard.");
    clear_ = new QPushButton("Clear");
    for (QPushButton* button : {copyAll_, clear_}) {
        button->setFont(orvantaFont(11, QFont::Medium));
        headerRow->addWidget(button);
    }
    column->addWidget(header);

    // A thin line separates the header from the content.
    column->addWidget(orvantaSeparatorLine(nullptr));

    auto* contentHost = new QWidget;
    content_ = new QStackedLayout(contentHost);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    rowsHost_ = new QWidget;
    rowsLayout_ = new QVBoxLayout(rowsHost_);
    rowsLayout_->setContentsMargins(14, 14, 14, 14);
    rowsLayout_->setSpacing(7);
    // Rows stay packed at the top instead of spreading over the panel's height.
    rowsLayout_->setAlignment(Qt::AlignTop);
    scroll->setWidget(rowsHost_);
    // Order matters: rebuild's setCurrentIndex expects the scroll area at index 0 and the empty
    // page at index 1.
    content_->addWidget(scroll);
    content_->addWidget(emptyState());
    column->addWidget(contentHost, 1);

    connect(copyAll_, &QPushButton::clicked, this, [this] { copyAllOutput(state_); });
    // Clear only empties the state; the changed signal below then runs the rebuild.
    connect(clear_, &QPushButton::clicked, this,
            [this] { state_.set(state_.output, QStringList{}, OrvantaStateField::output); });
    connect(&state_, &OrvantaMainWindowState::changed, this, [this](OrvantaStateField field) {
        if (field == OrvantaStateField::output) {
            rebuild();
        }
    });
    // The initial rebuild shows output that existed before the panel was created.
    rebuild();
}

QList<QLabel*> OutputPanel::rows() const
{
    // Only direct children of rowsHost_ are returned. These are exactly the labels that rebuild
    // adds, since the layout reparents them to the host.
    return rowsHost_->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
}

void OutputPanel::rebuild()
{
    // Old rows are deleted, not reused. Deleting a widget also takes it out of the layout.
    for (QLabel* row : rows()) {
        delete row;
    }
    const QStringList& lines = state_.output;
    for (const QString& line : lines) {
        // An empty line becomes one space so its label keeps a line's height instead of
        // collapsing.
        auto* row = textLabel(line.isEmpty() ? QStringLiteral(" ") : line, 12, QFont::Normal,
                              isErrorLine(line) ? OrvantaPalette::orange : OrvantaPalette::primaryText);
        row->setFont(orvantaFont(12, QFont::Normal, true));
        // Plain text keeps program output such as "<b>" from being rendered as markup.
        row->setTextFormat(Qt::PlainText);
        row->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        row->setWordWrap(true);
        rowsLayout_->addWidget(row);
    }
    // Both buttons are disabled while there is nothing to copy or clear.
    copyAll_->setEnabled(!lines.isEmpty());
    clear_->setEnabled(!lines.isEmpty());
    // Index 1 is the empty page and index 0 is the scrolling rows.
    content_->setCurrentIndex(lines.isEmpty() ? 1 : 0);
}

void copyAllOutput(OrvantaMainWindowState& state)
{
    // With no output the clipboard is untouched and no status message is set.
    if (state.output.isEmpty()) {
        return;
    }
    const QString joined = state.output.join(QLatin1Char('\n'));
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(joined);
    // Reading the clipboard back is the only success test. Any difference, for example when the
    // platform refused the text, reports "Couldn't copy Output".
    const bool accepted = clipboard->text() == joined;
    state.set(state.statusMessage, QString(accepted ? "Output copied to clipboard" : "Couldn't copy Output"),
              OrvantaStateField::statusMessage);
}
