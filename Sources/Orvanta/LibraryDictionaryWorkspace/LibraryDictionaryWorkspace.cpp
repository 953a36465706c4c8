/*
 * Assembles the whole reference dictionary window: a header of four commands with shortcuts, a
 * strip of document tabs, the base panel beside the scrolling member editor, and a status bar. All
 * parts share the one state_ member, built from onSaved. Commands go to the state, and files are
 * chosen through the chooseDictionaryToOpen and chooseSaveLocation callables, which the
 * constructor points at file dialogs. Each changed signal runs refresh, which repaints the status
 * bar and rebuilds the tabs. Closing a tab or the workspace asks in a window-modal message box
 * when there are unsaved changes, and makeSheet routes a dialog's rejection through the same
 * check.
 */
#include "LibraryDictionaryWorkspace/LibraryDictionaryWorkspace.hpp"

#include "LibraryDictionaryWorkspace/DiscardedRows.hpp"
#include "LibraryDictionaryWorkspace/LibraryDictionaryBasePanel.hpp"
#include "LibraryDictionaryWorkspace/LibraryDictionaryManifestEditor.hpp"

#include "Shelf/ORVRegistryShelfWidgets.hpp"
#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaSymbols.hpp"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ORVRegistryShelfWidgets;
namespace fs = std::filesystem;

namespace {

// Returns nothing when the dialog is cancelled or no file is selected; otherwise the first
// selected file.
std::optional<fs::path> chooseDictionaryFile(QWidget* parent)
{
    QFileDialog dialog(parent, QStringLiteral("Open Reference Dictionary"), QString(),
                       QStringLiteral("JSON files (*.json);;All files (*)"));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Choose a .sblibrary.json reference dictionary."));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return fs::path(dialog.selectedFiles().front().toStdString());
}

std::optional<fs::path> chooseDictionaryLocation(QWidget* parent, const QString& proposedName)
{
    QFileDialog dialog(parent, QStringLiteral("Save Library Dictionary"), QString(),
                       QStringLiteral("JSON files (*.json)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The proposed name is only preselected; the returned path is whatever the user accepts.
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return fs::path(dialog.selectedFiles().front().toStdString());
}

QPushButton* headerButton(const QString& title, const QString& symbolName, QWidget* parent)
{
    auto* button = new QPushButton(OrvantaSymbols::icon(symbolName, 12, OrvantaPalette::primaryText), title, parent);
    button->setFont(orvantaFont(11));
    // Without autoDefault, pressing Enter in a field of the enclosing dialog does not press the
    // focused header button.
    button->setAutoDefault(false);
    return button;
}

// The box deletes itself when closed and is window-modal, so open() returns at once and the answer
// arrives through finished. Callers clear their stored pointer to the box in that handler.
QMessageBox* confirmation(QWidget* parent, const QString& objectName, const QString& title, const QString& message)
{
    auto* box = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::NoButton, parent);
    box->setObjectName(objectName);
    box->setInformativeText(message);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    return box;
}

} // namespace

LibraryDictionaryWorkspace::LibraryDictionaryWorkspace(bool isActive,
                                                       LibraryDictionaryWorkspaceState::SaveHandler onSaved,
                                                       QWidget* parent)
    : QWidget(parent), state_(std::move(onSaved))
{
    setObjectName(QStringLiteral("libraryDictionaryWorkspace"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#libraryDictionaryWorkspace { background: %1; }")
                      .arg(OrvantaPalette::css(OrvantaPalette::window)));
    // An inactive workspace is disabled together with all its child widgets.
    setEnabled(isActive);
    // openDocument and saveDocument go through these callables, not the dialogs directly, so
    // assigning other callables changes how files are chosen.
    chooseDictionaryToOpen = [this] { return chooseDictionaryFile(this); };
    chooseSaveLocation = [this](const QString& proposedName) { return chooseDictionaryLocation(this, proposedName); };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header());
    column->addWidget(orvantaSeparatorLine(this));
    column->addWidget(documentTabBar());
    column->addWidget(orvantaSeparatorLine(this));
    auto* panes = new QHBoxLayout;
    panes->setSpacing(0);
    // The base panel and the member editor get state_ by reference and each connect to its changed
    // signal themselves.
    panes->addWidget(new LibraryDictionaryBasePanel(state_, this));
    panes->addWidget(verticalSeparator(this));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(new LibraryDictionaryManifestEditor(state_, scroll));
    panes->addWidget(scroll, 1);
    column->addLayout(panes, 1);
    column->addWidget(orvantaSeparatorLine(this));
    column->addWidget(statusBar());

    // Connected before the first refresh, so the status bar and tabs follow every later change.
    connect(&state_, &LibraryDictionaryWorkspaceState::changed, this, &LibraryDictionaryWorkspace::refresh);
    refresh();
}

namespace {

// Escape and the window's close button ask as Done does, instead of dropping unsaved tabs.
class DictionarySheet final : public QDialog {
public:
    using QDialog::QDialog;
    LibraryDictionaryWorkspace* workspace = nullptr;
    // Escape and the window's close button end up here. If a workspace is set, the dialog closes
    // only when that workspace emits dismissRequested, which is connected to accept. Otherwise it
    // rejects as usual.
    void reject() override
    {
        if (workspace)
            workspace->requestCloseWorkspace();
        else
            QDialog::reject();
    }
};

} // namespace

QDialog* LibraryDictionaryWorkspace::makeSheet(QWidget* parent, LibraryDictionaryWorkspaceState::SaveHandler onSaved)
{
    auto* sheet = new DictionarySheet(parent);
    sheet->setObjectName(QStringLiteral("libraryDictionarySheet"));
    sheet->setWindowTitle(QStringLiteral("Reference Dictionaries"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setMinimumSize(1040, 700);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* workspace = new LibraryDictionaryWorkspace(true, std::move(onSaved), sheet);
    layout->addWidget(workspace);
    // Set after construction; until then, reject falls back to the plain dialog behaviour.
    sheet->workspace = workspace;
    // requestCloseWorkspace emits dismissRequested when there is nothing unsaved or when the user
    // chose Close Without Saving; only then is the sheet accepted.
    connect(workspace, &LibraryDictionaryWorkspace::dismissRequested, sheet, &QDialog::accept);
    return sheet;
}

QWidget* LibraryDictionaryWorkspace::header()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("dictionaryHeader"));
    bar->setFixedHeight(54);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(
        QStringLiteral("#dictionaryHeader { background: %1; }").arg(OrvantaPalette::css(OrvantaPalette::editorHeader)));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(10);
    row->addWidget(symbol(QStringLiteral("text.book.closed.fill"), 20, OrvantaPalette::blue, bar));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->addStretch(1);
    titles->addWidget(
        label(QStringLiteral("Reference Dictionaries"), 14, QFont::DemiBold, OrvantaPalette::primaryText, bar));
    titles->addWidget(label(QStringLiteral("Advanced tools for autocomplete names, signatures and help text"), 11,
                            QFont::Normal, OrvantaPalette::secondaryText, bar));
    titles->addStretch(1);
    row->addLayout(titles);
    row->addStretch(1);

    // Holds a pointer to a member function, so one entry wires the same action to both its button
    // and its shortcut.
    struct Command {
        QString title;
        QString symbolName;
        QKeySequence shortcut;
        void (LibraryDictionaryWorkspace::*action)();
        QString objectName;
    };
    const std::array<Command, 4> commands{{
        {QStringLiteral("New Dictionary"), QStringLiteral("plus"), QKeySequence(Qt::CTRL | Qt::Key_N),
         &LibraryDictionaryWorkspace::newDocument, QStringLiteral("newDictionary")},
        {QStringLiteral("Open…"), QStringLiteral("folder"), QKeySequence(Qt::CTRL | Qt::Key_O),
         &LibraryDictionaryWorkspace::openDocument, QStringLiteral("openDictionary")},
        {QStringLiteral("Save"), QStringLiteral("square.and.arrow.down"), QKeySequence(Qt::CTRL | Qt::Key_S),
         &LibraryDictionaryWorkspace::saveDocument, QStringLiteral("saveDictionary")},
        {QStringLiteral("Done"), QStringLiteral("xmark"), QKeySequence(Qt::Key_Escape),
         &LibraryDictionaryWorkspace::requestCloseWorkspace, QStringLiteral("doneDictionaries")},
    }};
    for (const Command& command : commands) {
        QPushButton* button = headerButton(command.title, command.symbolName, bar);
        button->setObjectName(command.objectName);
        connect(button, &QPushButton::clicked, this, command.action);
        auto* shortcut = new QShortcut(command.shortcut, this);
        // WidgetWithChildrenShortcut makes these keys work only while focus is inside this
        // workspace, so Ctrl+S elsewhere in the application does not reach it.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, command.action);
        // Only Done gets the extra tooltip and longer accessible name.
        if (command.objectName == QStringLiteral("doneDictionaries")) {
            button->setToolTip(QStringLiteral("Close Reference Dictionaries and return to Library Workshop"));
            button->setAccessibleName(QStringLiteral("Done. Close Reference Dictionaries"));
        }
        row->addWidget(button);
    }
    return bar;
}

QWidget* LibraryDictionaryWorkspace::documentTabBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("documentTabBar"));
    bar->setFixedHeight(36);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 3, 10, 3);
    row->setSpacing(4);
    auto* scroll = new QScrollArea(bar);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* strip = new QWidget(scroll);
    tabs_ = new QHBoxLayout(strip);
    tabs_->setContentsMargins(0, 0, 0, 0);
    tabs_->setSpacing(4);
    // The trailing stretch keeps tabs packed to the left; refreshTabs inserts tabs before it and
    // keeps it.
    tabs_->addStretch(1);
    scroll->setWidget(strip);
    row->addWidget(scroll, 1);
    auto* plus = new QToolButton(bar);
    plus->setObjectName(QStringLiteral("newDictionaryTab"));
    plus->setIcon(OrvantaSymbols::icon(QStringLiteral("plus"), 13, OrvantaPalette::secondaryText));
    plus->setAutoRaise(true);
    plus->setToolTip(QStringLiteral("New reference dictionary tab"));
    plus->setAccessibleName(QStringLiteral("New reference dictionary tab"));
    // The plus button runs the same newDocument as the New Dictionary command.
    connect(plus, &QToolButton::clicked, this, &LibraryDictionaryWorkspace::newDocument);
    row->addWidget(plus);
    return bar;
}

QWidget* LibraryDictionaryWorkspace::statusBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("dictionaryStatusBar"));
    bar->setFixedHeight(30);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(8);
    statusDot_ = new QLabel(bar);
    statusDot_->setObjectName(QStringLiteral("statusDot"));
    row->addWidget(statusDot_);
    statusText_ = label(QString(), 11, QFont::Normal, OrvantaPalette::primaryText, bar);
    statusText_->setObjectName(QStringLiteral("dictionaryStatus"));
    row->addWidget(statusText_);
    row->addStretch(1);
    memberTotal_ = label(QString(), 10, QFont::Normal, OrvantaPalette::secondaryText, bar, true);
    memberTotal_->setObjectName(QStringLiteral("dictionaryMemberTotal"));
    row->addWidget(memberTotal_);
    return bar;
}

// Runs after the base show handling, on every show, so a workspace that is shown again still has
// an active document picked if none is.
void LibraryDictionaryWorkspace::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    state_.selectFirstDocumentIfNone();
}

void LibraryDictionaryWorkspace::refresh()
{
    const LibraryBuilderDocument& active = state_.activeDocument();
    const bool unsaved = active.hasUnsavedChanges();
    // The dot is orange while the active document has unsaved changes and green otherwise.
    statusDot_->setPixmap(orvantaDotPixmap(unsaved ? OrvantaPalette::orange : OrvantaPalette::green, 6));
    statusDot_->setAccessibleName(unsaved ? QStringLiteral("Unsaved changes") : QStringLiteral("Saved"));
    statusText_->setText(state_.status());
    memberTotal_->setText(QStringLiteral("%1 members").arg(active.manifest.entries.size()));
    refreshTabs();
}

void LibraryDictionaryWorkspace::refreshTabs()
{
    // Keeps the stretch. The clicked tab or close button may be the sender of this change, so old
    // tabs are only hidden and deleted later.
    discardRows(tabs_, 1);
    const int activeIndex = state_.activeIndex();
    int position = 0;
    for (const LibraryBuilderDocument& document : state_.documents()) {
        // A tab is active when its position in documents() equals activeIndex.
        const bool active = position == activeIndex;
        const QColor tint = active ? OrvantaPalette::blue : OrvantaPalette::secondaryText;
        auto* tab = new QFrame(tabs_->parentWidget());
        tab->setObjectName(QStringLiteral("dictionaryTab"));
        tab->setProperty("documentID", document.id);
        tab->setStyleSheet(
            QStringLiteral("#dictionaryTab { background: %1; border-radius: 5px; }")
                .arg(active ? OrvantaPalette::css(OrvantaPalette::panel) : QStringLiteral("transparent")));
        auto* row = new QHBoxLayout(tab);
        row->setContentsMargins(4, 0, 2, 0);
        row->setSpacing(2);
        auto* button = new QToolButton(tab);
        button->setObjectName(QStringLiteral("dictionaryTabButton"));
        button->setFixedHeight(29);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIcon(OrvantaSymbols::icon(QStringLiteral("books.vertical"), 13, tint));
        button->setText(document.title());
        button->setFont(orvantaFont(12, active ? QFont::DemiBold : QFont::Medium));
        button->setStyleSheet(
            QStringLiteral("QToolButton { color: %1; border: none; }").arg(OrvantaPalette::css(tint)));
        // Selecting and closing go by the document's id, not by its position in the strip.
        const QUuid id = document.id;
        connect(button, &QToolButton::clicked, this, [this, id] { state_.selectDocument(id); });
        row->addWidget(button);
        // The orange dot is added only for documents with unsaved changes.
        if (document.hasUnsavedChanges()) {
            auto* dot = new QLabel(tab);
            dot->setObjectName(QStringLiteral("unsavedDot"));
            dot->setPixmap(orvantaDotPixmap(OrvantaPalette::orange, 5));
            dot->setAccessibleName(QStringLiteral("Unsaved changes"));
            row->addWidget(dot);
        }
        auto* close = new QToolButton(tab);
        close->setObjectName(QStringLiteral("closeDictionaryTab"));
        close->setFixedSize(16, 16);
        close->setAutoRaise(true);
        close->setIcon(OrvantaSymbols::icon(QStringLiteral("xmark"), 9, OrvantaPalette::secondaryText));
        close->setToolTip(QStringLiteral("Close ") + document.title());
        close->setAccessibleName(QStringLiteral("Close ") + document.title());
        connect(close, &QToolButton::clicked, this, [this, id] { requestClose(id); });
        row->addWidget(close);
        tabs_->insertWidget(position++, tab);
    }
}

void LibraryDictionaryWorkspace::newDocument() { state_.newDocument(); }

// A cancelled file choice leaves the state untouched.
void LibraryDictionaryWorkspace::openDocument()
{
    if (const auto chosen = chooseDictionaryToOpen()) state_.openDocument(*chosen);
}

// The state receives the chooser itself rather than a path, so any save dialog is opened from
// inside saveDocument.
void LibraryDictionaryWorkspace::saveDocument() { state_.saveDocument(chooseSaveLocation); }

void LibraryDictionaryWorkspace::requestClose(const QUuid& id)
{
    // No alert follows if requestClose returns true, or if no pendingCloseID is left afterwards.
    // Only a pending close leads to the Discard or Cancel question.
    if (state_.requestClose(id) || !state_.pendingCloseID()) return;
    closeAlert_ =
        confirmation(this, QStringLiteral("closeDictionaryAlert"), QStringLiteral("Close this library without saving?"),
                     QStringLiteral("The unsaved dictionary changes will be lost."));
    QPushButton* discard = closeAlert_->addButton(QStringLiteral("Discard Changes"), QMessageBox::DestructiveRole);
    closeAlert_->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // A copy of the pointer lets the handler check that closeAlert_ still refers to this box and
    // not to one opened later.
    QMessageBox* alert = closeAlert_;
    // finished also fires for Escape or Cancel; anything other than Discard Changes cancels the
    // pending close.
    connect(alert, &QMessageBox::finished, this, [this, alert, discard] {
        if (alert->clickedButton() == discard)
            state_.discardPendingClose();
        else
            state_.cancelPendingClose();
        if (closeAlert_ == alert) closeAlert_ = nullptr;
    });
    alert->open();
}

void LibraryDictionaryWorkspace::requestCloseWorkspace()
{
    if (!state_.anyUnsavedChanges()) {
        emit dismissRequested();
        return;
    }
    // Reached only when some document has unsaved changes; until the user answers, nothing closes.
    workspaceCloseConfirmation_ = confirmation(
        this, QStringLiteral("closeDictionariesConfirmation"), QStringLiteral("Close Reference Dictionaries?"),
        QStringLiteral(
            "One or more reference dictionaries have unsaved changes. Choose Keep Working to save them first, "
            "or close without saving."));
    QPushButton* close =
        workspaceCloseConfirmation_->addButton(QStringLiteral("Close Without Saving"), QMessageBox::DestructiveRole);
    workspaceCloseConfirmation_->addButton(QStringLiteral("Keep Working"), QMessageBox::RejectRole);
    QMessageBox* box = workspaceCloseConfirmation_;
    // The stored pointer is cleared before dismissRequested is emitted, so it is not left pointing
    // at the box once the sheet closes. Any answer other than Close Without Saving keeps the
    // workspace open.
    connect(box, &QMessageBox::finished, this, [this, box, close] {
        if (workspaceCloseConfirmation_ == box) workspaceCloseConfirmation_ = nullptr;
        if (box->clickedButton() == close) emit dismissRequested();
    });
    box->open();
}
