/*
 * Builds a fixed-width column with a namespace picker, a filter box, a scrolling list of tickable
 * entries and an add button, all tied to the shared workspace state. Input goes only into the
 * state, through setSelectedBaseLibrary, setBaseQuery, toggleBaseEntry and addSelectedBaseEntries.
 * The panel then repaints from the state's changed signal in refresh. refresh rewrites a control
 * only when it differs from the state, and rebuilds every entry row. The constructor calls refresh
 * once, so the first paint already matches the state.
 */
#include "LibraryDictionaryWorkspace/LibraryDictionaryBasePanel.hpp"

#include "LibraryDictionaryWorkspace/DiscardedRows.hpp"
#include "LibraryDictionaryWorkspace/LibraryDictionaryWorkspaceState.hpp"

#include "Shelf/ORVRegistryShelfWidgets.hpp"
#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaSymbols.hpp"

#include "EditorServices/BasicIntelliSense.hpp"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace ORVRegistryShelfWidgets;

LibraryDictionaryBasePanel::LibraryDictionaryBasePanel(LibraryDictionaryWorkspaceState& state, QWidget* parent)
    : QWidget(parent), state_(state)
{
    setObjectName(QStringLiteral("baseReferencePanel"));
    setFixedWidth(300);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#baseReferencePanel { background: %1; }")
                      .arg(OrvantaPalette::css(OrvantaPalette::inspector, 0.45)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    QLabel* caption =
        label(QStringLiteral("BASE LIBRARY REFERENCE"), 10, QFont::Bold, OrvantaPalette::secondaryText, this);
    spaceLetters(caption, 0.8);
    column->addWidget(caption);
    column->addWidget(
        label(QStringLiteral("20 classic namespaces"), 13, QFont::DemiBold, OrvantaPalette::primaryText, this));

    libraryPicker_ = new QComboBox(this);
    libraryPicker_->setObjectName(QStringLiteral("baseLibraryPicker"));
    libraryPicker_->setAccessibleName(QStringLiteral("Namespace"));
    // Each item's text and data are both the library name, and refresh looks items up by that
    // data, so the name must match what the state stores.
    for (const std::string& name : BasicIntelliSense::classicBaseLibraries())
        libraryPicker_->addItem(text(name), text(name));
    // activated is emitted only for a user's choice, not for the setCurrentIndex in refresh, so
    // matching the picker to the state never writes back into the state.
    connect(libraryPicker_, &QComboBox::activated, this, [this](int index) {
        state_.setSelectedBaseLibrary(libraryPicker_->itemData(index).toString().toStdString());
    });
    column->addWidget(libraryPicker_);

    auto* searchBox = new QFrame(this);
    searchBox->setObjectName(QStringLiteral("baseSearchBox"));
    searchBox->setStyleSheet(
        QStringLiteral("#baseSearchBox { background: white; border: 1px solid %1; border-radius: 6px; }")
            .arg(OrvantaPalette::css(OrvantaPalette::separator)));
    auto* searchRow = new QHBoxLayout(searchBox);
    searchRow->setContentsMargins(8, 4, 8, 4);
    searchRow->addWidget(symbol(QStringLiteral("magnifyingglass"), 12, OrvantaPalette::secondaryText, searchBox));
    query_ = new QLineEdit(searchBox);
    query_->setObjectName(QStringLiteral("baseQuery"));
    query_->setPlaceholderText(QStringLiteral("Filter members"));
    query_->setFrame(false);
    // textEdited, not textChanged: the setText in refresh does not emit textEdited, so copying the
    // state's query into the box starts no loop.
    connect(query_, &QLineEdit::textEdited, this,
            [this](const QString& typed) { state_.setBaseQuery(typed.toStdString()); });
    searchRow->addWidget(query_, 1);
    column->addWidget(searchBox);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("baseEntryList"));
    rows_ = new QVBoxLayout(list);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(2);
    // The trailing stretch keeps rows at the top. refresh keeps it by discarding all items but the
    // last and inserting rows in front of it.
    rows_->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    addSelected_ = new QPushButton(OrvantaSymbols::icon(QStringLiteral("arrow.right.circle.fill"), 14, Qt::white),
                                   QStringLiteral("Add Selected to Library"), this);
    addSelected_->setObjectName(QStringLiteral("addSelectedBaseEntries"));
    addSelected_->setDefault(false);
    addSelected_->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border-radius: 5px; padding: 4px 8px; }"
                       "QPushButton:disabled { background: %2; }")
            .arg(OrvantaPalette::css(OrvantaPalette::blue), OrvantaPalette::css(OrvantaPalette::blue, 0.4)));
    // The button takes no data from the panel; the state works from the entries it has recorded as
    // ticked. refresh enables the button only while that set is non-empty.
    connect(addSelected_, &QPushButton::clicked, this, [this] { state_.addSelectedBaseEntries(); });
    column->addWidget(addSelected_);

    // Connected before the first refresh, so every later change repaints the panel.
    connect(&state_, &LibraryDictionaryWorkspaceState::changed, this, &LibraryDictionaryBasePanel::refresh);
    refresh();
}

void LibraryDictionaryBasePanel::refresh()
{
    const QString library = text(state_.selectedBaseLibrary());
    // If the stored library is not among the items, findData gives -1 and setCurrentIndex(-1)
    // leaves the picker with no selection.
    if (libraryPicker_->currentData().toString() != library)
        libraryPicker_->setCurrentIndex(libraryPicker_->findData(library));
    // Only differing text is written, because setText moves the cursor to the end. While the user
    // types, the state already holds the typed text, so the box is left alone.
    if (query_->text() != text(state_.baseQuery())) query_->setText(text(state_.baseQuery()));
    addSelected_->setEnabled(!state_.selectedBaseEntries().empty());

    // Keeps the stretch. A clicked row may be the sender of the change that caused this refresh,
    // which is why discardRows only hides rows and deletes them later.
    discardRows(rows_, 1);
    int position = 0;
    // Rows follow the order of filteredBaseEntries. position starts at 0 and goes up by one per
    // row, so each row lands just before the stretch. For three entries, the rows take indexes 0,
    // 1 and 2 and the stretch moves to 3.
    for (const BasicLibraryEntry& entry : state_.filteredBaseEntries()) {
        // Ticked state is looked up by entry.id(), the same key that the row's click passes to
        // toggleBaseEntry.
        const bool ticked = state_.selectedBaseEntries().contains(entry.id());
        auto* row = new ORVRegistryShelfRow(rows_->parentWidget());
        row->setObjectName(QStringLiteral("baseEntry:") + text(entry.id()));
        row->setAccessibleName(text(entry.name));
        row->setAttribute(Qt::WA_StyledBackground);
        row->setStyleSheet(ticked ? QStringLiteral("ORVRegistryShelfRow { background: %1; border-radius: 6px; }")
                                        .arg(OrvantaPalette::css(OrvantaPalette::blue, 0.07))
                                  : QStringLiteral("ORVRegistryShelfRow { background: transparent; }"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(6, 5, 6, 5);
        line->setSpacing(8);
        QLabel* box = ticked ? symbol(QStringLiteral("checkmark.square.fill"), 14, OrvantaPalette::blue, row)
                             : symbol(QStringLiteral("square"), 14, OrvantaPalette::secondaryText, row);
        line->addWidget(box, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(label(text(entry.name), 12, QFont::DemiBold, OrvantaPalette::primaryText, row, true));
        // Signature and summary get the same label setup; each tuple gives the text, the colour
        // and the last label argument.
        for (const auto& [value, colour, monospaced] :
             {std::tuple{entry.signature, OrvantaPalette::blue, true},
              std::tuple{entry.summary, OrvantaPalette::secondaryText, false}}) {
            QLabel* made = label(text(value), 11, QFont::Normal, colour, row, monospaced);
            made->setWordWrap(true);
            // Caps each label at two lines plus 2 px, so a long summary cannot make its row
            // taller. With a line spacing of 14 px, the cap is 30 px.
            made->setMaximumHeight(made->fontMetrics().lineSpacing() * 2 + 2);
            texts->addWidget(made);
        }
        line->addLayout(texts, 1);
        // The click handler runs after refresh has returned, so it captures its own copy of the id
        // rather than referring to entry.
        const std::string id = entry.id();
        connect(row, &ORVRegistryShelfRow::clicked, this, [this, id] { state_.toggleBaseEntry(id); });
        rows_->insertWidget(position++, row);
    }
}
