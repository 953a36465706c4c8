/*
 * Builds the Dictionary page: a fixed-width symbol list beside a description editor, each in a
 * stacked widget that can switch to an empty-state message. Data flows one way. showState repaints
 * from the workshop state on every changed signal, and user actions (choosing a row, typing,
 * Apply) write back through the builder or workspace.update, which emits changed again. Signal
 * blockers and equality checks keep those round trips from looping or resetting the editor.
 * Showing the page rediscovers the symbols.
 */
#include "Workshop/PackageDictionaryBuilderPage.hpp"

#include "Workshop/LibraryBuilderWorkspace.hpp"
#include "Workshop/LibraryWorkshopPageElements.hpp"
#include "Workshop/PackageDictionaryBuilder.hpp"

#include "Shell/OrvantaPalette.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Elements = LibraryWorkshopPageElements;

namespace {

// Width of the left column in pixels.
constexpr int symbolColumnWidth = 285;

// A centred symbol over a title and a line of explanation.
QWidget* emptyState(const QString& symbolName, const QString& title, const QString& text)
{
    // Created without a parent; the stacked widget that receives it takes ownership.
    auto* state = new QWidget;
    auto* layout = new QVBoxLayout(state);
    layout->setSpacing(8);
    layout->addStretch(1);
    layout->addWidget(Elements::symbol(symbolName, 28, OrvantaPalette::secondaryText, state), 0, Qt::AlignHCenter);
    QLabel* heading = Elements::label(title, 15, QFont::DemiBold, OrvantaPalette::primaryText, state);
    heading->setAlignment(Qt::AlignHCenter);
    layout->addWidget(heading);
    QLabel* detail = Elements::wrappingLabel(text, 12, QFont::Normal, OrvantaPalette::secondaryText, state);
    detail->setAlignment(Qt::AlignHCenter);
    layout->addWidget(detail);
    layout->addStretch(1);
    return state;
}

} // namespace

PackageDictionaryBuilderPage::PackageDictionaryBuilderPage(LibraryBuilderWorkspace& workspace, QWidget* parent)
    : QWidget(parent), workspace_(workspace)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildSymbolColumn());
    auto* separator = new QWidget(this);
    separator->setFixedWidth(1);
    separator->setAutoFillBackground(true);
    separator->setStyleSheet(
        QStringLiteral("background-color: %1;").arg(OrvantaPalette::css(OrvantaPalette::separator)));
    layout->addWidget(separator);
    layout->addWidget(buildDescriptionColumn(), 1);
    connect(&workspace_, &LibraryBuilderWorkspace::changed, this, &PackageDictionaryBuilderPage::showState);
    showState();
}

QWidget* PackageDictionaryBuilderPage::buildSymbolColumn()
{
    auto* column = new QWidget(this);
    column->setFixedWidth(symbolColumnWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(14, 16, 14, 14);
    layout->setSpacing(6);
    layout->addWidget(Elements::caption(QStringLiteral("DISCOVERED SYMBOLS"), column));
    layout->addWidget(Elements::wrappingLabel(
        QStringLiteral("Every public command is listed automatically. Select one and explain what it does."), 11,
        QFont::Normal, OrvantaPalette::secondaryText, column));

    // Index 0 is the empty state and index 1 the list; showState switches by these indices.
    symbolStack_ = new QStackedWidget(column);
    symbolStack_->addWidget(
        emptyState(QStringLiteral("text.book.closed"), QStringLiteral("No public symbols found"),
                   QStringLiteral("Add top-level routines to your library source, then refresh symbols.")));
    symbolList_ = new QListWidget;
    symbolList_->setObjectName(QStringLiteral("dictionarySymbols"));
    symbolList_->setSelectionMode(QAbstractItemView::SingleSelection);
    symbolList_->setFrameShape(QFrame::NoFrame);
    symbolList_->setStyleSheet(QStringLiteral("QListWidget { background: transparent; } QListWidget::item:selected { "
                                              "background-color: %1; border-radius: 6px; }")
                                   .arg(OrvantaPalette::css(OrvantaPalette::blue, 0.18)));
    // A null item, as when the list is cleared, selects nothing. The comparison skips changes that
    // only echo the state, because selectSymbol resets the draft and would discard typed text.
    connect(symbolList_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        std::optional<QString> id;
        if (item) id = item->data(Qt::UserRole).toString();
        if (id != workspace_.state().selectedDictionarySymbolID) PackageDictionaryBuilder::selectSymbol(workspace_, id);
    });
    symbolStack_->addWidget(symbolList_);
    layout->addWidget(symbolStack_, 1);
    return column;
}

QWidget* PackageDictionaryBuilderPage::buildDescriptionColumn()
{
    // Here index 0 is the editor and index 1 the empty state, the reverse of the symbol stack.
    descriptionStack_ = new QStackedWidget(this);
    auto* editor = new QWidget;
    auto* layout = new QVBoxLayout(editor);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);
    QWidget* heading = Elements::pageHeading(QString(), QString(), editor);
    // The title and subtitle labels are looked up by object name inside the heading; showState
    // fills them in for the selected symbol.
    headingTitle_ = heading->findChild<QLabel*>(QStringLiteral("title"));
    headingSubtitle_ = heading->findChild<QLabel*>(QStringLiteral("subtitle"));
    layout->addWidget(heading);
    layout->addWidget(Elements::caption(QStringLiteral("WHAT DOES THIS SYMBOL DO?"), editor));
    draft_ = new QPlainTextEdit(editor);
    draft_->setObjectName(QStringLiteral("dictionaryDraft"));
    draft_->setAccessibleName(QStringLiteral("What does this symbol do?"));
    draft_->setMinimumHeight(180);
    draft_->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: white; border: 1px solid %1; "
                                         "border-radius: 8px; padding: 4px; }")
                              .arg(OrvantaPalette::css(OrvantaPalette::separator)));
    // Every keystroke copies the text into the state, so the draft survives later repaints; equal
    // text skips the update and the repaint it would cause.
    connect(draft_, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = draft_->toPlainText();
        if (text != workspace_.state().dictionaryDraft)
            workspace_.update([&](LibraryWorkshopState& state) { state.dictionaryDraft = text; });
    });
    layout->addWidget(draft_);
    auto* row = new QHBoxLayout;
    row->addWidget(Elements::wrappingLabel(QStringLiteral("The description becomes IntelliSense help. Bundled XML "
                                                          "documentation remains authoritative for bundled APIs."),
                                           11, QFont::Normal, OrvantaPalette::secondaryText, editor),
                   1);
    apply_ = new QPushButton(QStringLiteral("Apply Description"), editor);
    apply_->setObjectName(QStringLiteral("Apply Description"));
    apply_->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border-radius: 5px; "
                                         "padding: 3px 10px; }")
                              .arg(OrvantaPalette::css(OrvantaPalette::blue)));
    // With no selection Apply does nothing; otherwise it records the state's draft, which
    // textChanged keeps equal to the editor.
    connect(apply_, &QPushButton::clicked, this, [this] {
        if (const auto id = workspace_.state().selectedDictionarySymbolID)
            PackageDictionaryBuilder::applyDescription(workspace_, *id);
    });
    row->addWidget(apply_, 0, Qt::AlignVCenter);
    layout->addLayout(row);
    layout->addStretch(1);
    descriptionStack_->addWidget(editor);
    descriptionStack_->addWidget(
        emptyState(QStringLiteral("text.cursor"), QStringLiteral("Choose a symbol"),
                   QStringLiteral("The symbol list is generated from this library's public API.")));
    return descriptionStack_;
}

void PackageDictionaryBuilderPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Refreshing also resets the draft from the selected symbol, so unapplied text does not
    // survive leaving and returning to the page.
    PackageDictionaryBuilder::refreshDictionarySymbols(workspace_);
}

void PackageDictionaryBuilderPage::showState()
{
    const LibraryWorkshopState& state = workspace_.state();
    // Rows are compared by id and signature only, so a change of description alone leaves the list
    // untouched.
    const std::vector<BasicLibraryEntry> symbols = PackageDictionaryBuilder::dictionarySymbols(state);
    std::vector<std::pair<QString, QString>> listed;
    for (const auto& symbol : symbols)
        listed.emplace_back(QString::fromStdString(symbol.id()), QString::fromStdString(symbol.signature));

    // Without the blocker, clear() and setCurrentRow would emit currentItemChanged and call
    // selectSymbol in the middle of the repaint.
    const QSignalBlocker blocker(symbolList_);
    // Rows are rebuilt only when ids or signatures change, so typing a description neither
    // recreates the rows nor loses the scroll position.
    if (listed != listed_) {
        symbolList_->clear();
        for (const auto& [id, signature] : listed) {
            auto* item = new QListWidgetItem(symbolList_);
            item->setData(Qt::UserRole, id);
            item->setData(Qt::AccessibleTextRole, id);
            auto* row = new QWidget;
            auto* lines = new QVBoxLayout(row);
            lines->setContentsMargins(6, 4, 6, 4);
            lines->setSpacing(1);
            lines->addWidget(Elements::label(id, 12, QFont::DemiBold, OrvantaPalette::primaryText, row, true));
            lines->addWidget(Elements::label(signature, 11, QFont::Normal, OrvantaPalette::blue, row, true));
            // Using the row widget's size hint gives each item room for both lines, the id and the
            // signature.
            item->setSizeHint(row->sizeHint());
            symbolList_->setItemWidget(item, row);
        }
        listed_ = std::move(listed);
    }
    symbolStack_->setCurrentIndex(symbols.empty() ? 0 : 1);
    // Stays -1 when nothing matches, which clears the list's current row; if ids repeat, the last
    // matching row wins.
    int current = -1;
    for (int row = 0; row < static_cast<int>(listed_.size()); ++row)
        if (state.selectedDictionarySymbolID && listed_[row].first == *state.selectedDictionarySymbolID) current = row;
    if (symbolList_->currentRow() != current) symbolList_->setCurrentRow(current);

    const auto selected = PackageDictionaryBuilder::selectedDictionarySymbol(state);
    // When nothing is selected the heading keeps its old text, but it sits on the hidden editor.
    descriptionStack_->setCurrentIndex(selected ? 0 : 1);
    if (selected) {
        headingTitle_->setText(QString::fromStdString(selected->qualifiedName()));
        headingSubtitle_->setText(QString::fromStdString(selected->signature));
    }
    // setPlainText moves the cursor and resets undo, so it runs only when the text differs, and
    // with signals blocked so textChanged does not write back.
    if (draft_->toPlainText() != state.dictionaryDraft) {
        const QSignalBlocker draftBlocker(draft_);
        draft_->setPlainText(state.dictionaryDraft);
    }
}
