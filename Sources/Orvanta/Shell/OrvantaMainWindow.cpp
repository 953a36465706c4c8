/*
 * Builds the main window: a command bar, a workspace switcher, a stack that holds either the
 * editor row or the library-builder slot, a status bar, and the File, Edit and Windows menus. The
 * window creates one OrvantaMainWindowState, and every panel is given a reference to it.
 * stateChanged() sends each changed field to the widget that shows it, while refreshWorkspace()
 * and refreshDock() recompute their parts from the state as a whole. Document commands go through
 * OrvantaDocumentActions, which holds the state and the dialogs and so is created right after
 * them. The slot accessors return container widgets owned by the command bar and the side panel
 * host.
 */
#include "Shell/OrvantaMainWindow.hpp"

#include "Editor/BasicCodeEditorCommandRouter.hpp"
#include "Editor/BasicCodeTextView.hpp"
#include "Foundation/BasicOrvantaVersion.hpp"
#include "Shell/ORVFinderDocumentOpenQueue.hpp"
#include "Shell/OrvantaCommandBar.hpp"
#include "Shell/OrvantaDesktopServices.hpp"
#include "Shell/OrvantaEditorWorkspace.hpp"
#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaPlatformWording.hpp"
#include "Shell/OrvantaSidePanelHost.hpp"
#include "Shell/OrvantaSymbols.hpp"
#include "Shell/OrvantaWindowRegistry.hpp"
#include "Shell/PanelResizeHandle.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using Field = OrvantaStateField;

namespace {
// Secondary-text label shown as plain text. The monospaced variant is used for the cursor
// position, the separators, the encoding and the version.
QLabel* statusLabel(QWidget* parent, const QString& text, bool monospaced, QFont::Weight weight = QFont::Normal)
{
    auto* label = new QLabel(text, parent);
    label->setFont(orvantaFont(10, weight, monospaced));
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(OrvantaPalette::css(OrvantaPalette::secondaryText)));
    return label;
}

// The standard text-editing commands act on whatever text widget has the focus.
template <typename Action> void onFocusedText(Action action)
{
    // Only QPlainTextEdit and QLineEdit are served; with any other focus widget, or none at all,
    // the command does nothing. The generic auto* lambdas let the same call compile for both
    // types.
    QWidget* focus = QApplication::focusWidget();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        action(plain);
    else if (auto* line = qobject_cast<QLineEdit*>(focus))
        action(line);
}
} // namespace

// dialogs_ is moved in through the initializer list before the body creates actions_, which keeps
// references to both the state and the dialogs.
OrvantaMainWindow::OrvantaMainWindow(std::unique_ptr<OrvantaDocumentDialogs> dialogs, QWidget* parent)
    : QMainWindow(parent), state_(new OrvantaMainWindowState(this)), dialogs_(std::move(dialogs))
{
    actions_ = std::make_unique<OrvantaDocumentActions>(*state_, *dialogs_, this);
    setWindowTitle(QStringLiteral("Orvanta"));
    setObjectName(QStringLiteral("OrvantaMainWindow"));
    resize(1240, 800);
    setMinimumSize(980, 680);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, OrvantaPalette::window);
    setPalette(palette);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Window requests from the command bar go to the shared window registry by identifier.
    commandBar_ = new OrvantaCommandBar(
        *state_, *actions_, [](const QString& identifier) { OrvantaWindowRegistry::shared().openWindow(identifier); },
        central);
    column->addWidget(commandBar_);
    column->addWidget(buildWorkspaceSwitcher());
    column->addWidget(orvantaSeparatorLine(central));

    workspaces_ = new QStackedWidget(central);
    editorRow_ = buildEditorRow();
    workspaces_->addWidget(editorRow_);
    // Starts as an empty container with a zero-margin layout; nothing in this window adds to it.
    libraryBuilderSlot_ = new QWidget(workspaces_);
    libraryBuilderSlot_->setObjectName(QStringLiteral("libraryBuilderSlot"));
    new QVBoxLayout(libraryBuilderSlot_);
    libraryBuilderSlot_->layout()->setContentsMargins(0, 0, 0, 0);
    workspaces_->addWidget(libraryBuilderSlot_);
    column->addWidget(workspaces_, 1);
    column->addWidget(orvantaSeparatorLine(central));
    column->addWidget(buildStatusBar());
    setCentralWidget(central);
    buildMenus();

    connect(state_, &OrvantaMainWindowState::changed, this, &OrvantaMainWindow::stateChanged);
    // A request from the file manager drains the queue even when it is empty (true), unlike the
    // first show, which skips an empty queue.
    connect(&OrvantaNotifications::shared(), &OrvantaNotifications::openBasicFilesFromFinder, this,
            [this] { drainOpenQueue(true); });
    // Switches to the editor workspace before calling runHandler_, which is skipped when no
    // handler has been set.
    connect(&OrvantaNotifications::shared(), &OrvantaNotifications::runProgram, this, [this] {
        state_->set(state_->selectedWorkspace, OrvantaWorkspace::editor, Field::selectedWorkspace);
        if (runHandler_) runHandler_();
    });
    // Brings the switcher and the dock in line with the initial state, since no changed signal has
    // fired yet.
    refreshWorkspace();
    refreshDock();
}

OrvantaMainWindow::~OrvantaMainWindow() = default;

void OrvantaMainWindow::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    // Close Window closes only this window. Quit closes all windows, each of them through its own
    // closeEvent.
    file->addAction(QStringLiteral("Close Window"), QKeySequence::Close, this, &QWidget::close);
    file->addSeparator();
    file->addAction(QStringLiteral("Quit"), QKeySequence::Quit, qApp, &QApplication::closeAllWindows);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    QAction* undo = edit->addAction(QStringLiteral("Undo"), QKeySequence::Undo, this,
                                    [] { onFocusedText([](auto* w) { w->undo(); }); });
    // The code editor names the step Undo takes back ("Undo Typing", "Undo Delete Backward").
    connect(edit, &QMenu::aboutToShow, this, [undo] {
        // Recomputed each time the menu opens. When the focus is not a code view, or the view has
        // nothing to undo, the title goes back to plain "Undo", so a name from an earlier opening
        // never lingers.
        auto* code = qobject_cast<BasicCodeTextView*>(QApplication::focusWidget());
        undo->setText(code && code->document()->isUndoAvailable() ? QStringLiteral("Undo ") + code->undoActionName()
                                                                  : QStringLiteral("Undo"));
    });
    edit->addAction(QStringLiteral("Redo"), QKeySequence::Redo, this,
                    [] { onFocusedText([](auto* w) { w->redo(); }); });
    edit->addSeparator();
    edit->addAction(QStringLiteral("Cut"), QKeySequence::Cut, this, [] { onFocusedText([](auto* w) { w->cut(); }); });
    edit->addAction(QStringLiteral("Copy"), QKeySequence::Copy, this,
                    [] { onFocusedText([](auto* w) { w->copy(); }); });
    edit->addAction(QStringLiteral("Paste"), QKeySequence::Paste, this,
                    [] { onFocusedText([](auto* w) { w->paste(); }); });
    edit->addAction(QStringLiteral("Select All"), QKeySequence::SelectAll, this,
                    [] { onFocusedText([](auto* w) { w->selectAll(); }); });
    edit->addSeparator();
    // The run limits' settings window, registered by its owner; Ctrl+Comma where the desktop
    // has no standard Preferences key.
    const QKeySequence preferences = QKeySequence(QKeySequence::Preferences).isEmpty()
        ? QKeySequence(Qt::CTRL | Qt::Key_Comma)
        : QKeySequence(QKeySequence::Preferences);
    // Registry identifier "settings"; the action is kept so its shortcut scope can be changed
    // after the loop below.
    QAction* settings = edit->addAction(QStringLiteral("Settings…"), preferences, this,
                                        [] { OrvantaWindowRegistry::shared().openWindow(QStringLiteral("settings")); });
    edit->addSeparator();
    // The caret commands have no shortcut assigned here.
    edit->addAction(QStringLiteral("Add Caret Above"), this, [] { BasicCodeEditorCommandRouter::addCursor(-1); });
    edit->addAction(QStringLiteral("Add Caret Below"), this, [] { BasicCodeEditorCommandRouter::addCursor(+1); });
    edit->addAction(QStringLiteral("Split Selection into Lines"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L), this,
                    [] { BasicCodeEditorCommandRouter::splitSelectionsIntoLines(); });
    // The shortcuts of the text-editing group belong to the text widgets themselves.
    for (QAction* action : edit->actions())
        if (action->shortcut() != QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L))
            action->setShortcutContext(Qt::WidgetShortcut);
    // The loop above also set Settings to WidgetShortcut, so this line has to come after it: it
    // gives Settings back its window-wide key.
    settings->setShortcutContext(Qt::WindowShortcut);

    windowsMenu_ = menuBar()->addMenu(QStringLiteral("&Windows"));
    windowsMenu_->setObjectName(QStringLiteral("windowsMenu"));
}

// Creates one tab per entry of allOrvantaWorkspaces, stored at the enum's integer value in
// workspaceTabs_; icons and colours are left to refreshWorkspace().
QWidget* OrvantaMainWindow::buildWorkspaceSwitcher()
{
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("workspaceSwitcher"));
    row->setAttribute(Qt::WA_StyledBackground);
    row->setStyleSheet(QStringLiteral("#workspaceSwitcher { background: %1; }")
                           .arg(OrvantaPalette::css(OrvantaPalette::toolbar, 0.75)));
    row->setFixedHeight(39);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(11, 0, 11, 0);
    layout->setSpacing(5);
    for (OrvantaWorkspace workspace : allOrvantaWorkspaces) {
        auto* tab = new QToolButton(row);
        tab->setText(rawValue(workspace));
        tab->setAccessibleName(rawValue(workspace));
        tab->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        tab->setFont(orvantaFont(12, QFont::DemiBold));
        tab->setIconSize(QSize(11, 11));
        tab->setFixedHeight(34);
        // Leaving the editor for the library builder first snapshots the active editor and clears
        // the focus, so focus-driven Edit commands can no longer act on the hidden editor.
        connect(tab, &QToolButton::clicked, this, [this, workspace] {
            if (state_->selectedWorkspace == OrvantaWorkspace::editor &&
                workspace == OrvantaWorkspace::libraryBuilder) {
                actions_->snapshotActiveEditor();
                if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
            }
            state_->set(state_->selectedWorkspace, workspace, Field::selectedWorkspace);
        });
        layout->addWidget(tab);
        // The enum's integer value is used as the array index, so every workspace value must fall
        // inside workspaceTabs_.
        workspaceTabs_[static_cast<int>(workspace)] = tab;
    }
    layout->addStretch(1);
    // Its text depends on the workspace and is set in refreshWorkspace().
    tagline_ = new QLabel(row);
    QFont font = orvantaFont(8, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.9);
    tagline_->setFont(font);
    tagline_->setStyleSheet(
        QStringLiteral("color: %1; padding-right: 14px;").arg(OrvantaPalette::css(OrvantaPalette::secondaryText)));
    layout->addWidget(tagline_);
    return row;
}

// From left to right: dock slot, its resize handle, the editor workspace (stretch 1, which takes
// the spare width), the sidebar handle, and the side panel host.
QWidget* OrvantaMainWindow::buildEditorRow()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    dockSlot_ = new QWidget(row);
    dockSlot_->setObjectName(QStringLiteral("programWindowDockSlot"));
    // A palette, not a style sheet: a style sheet here would override the docked program
    // windows' own (dark) palettes.
    dockSlot_->setAutoFillBackground(true);
    QPalette dockPalette = dockSlot_->palette();
    dockPalette.setColor(QPalette::Window, OrvantaPalette::inspector);
    dockSlot_->setPalette(dockPalette);
    new QVBoxLayout(dockSlot_);
    dockSlot_->layout()->setContentsMargins(0, 0, 0, 0);
    // Both handles write their width through state_->set, so the resize reaches the panels through
    // stateChanged(). They differ in the sign argument, matching their places on opposite sides of
    // the editor.
    dockHandle_ = new PanelResizeHandle(
        [this] { return state_->dockPanelWidth; },
        [this](double width) { state_->set(state_->dockPanelWidth, width, Field::dockPanelWidth); }, {250, 560}, +1,
        row);
    editorWorkspace_ = new OrvantaEditorWorkspace(*state_, *actions_, row);
    auto* sideHandle = new PanelResizeHandle(
        [this] { return state_->sidebarWidth; },
        [this](double width) { state_->set(state_->sidebarWidth, width, Field::sidebarWidth); }, {240, 560}, -1, row);
    // The open and reveal callbacks go to OrvantaDesktopServices and are passed to the side panel
    // host.
    OrvantaFileExplorerPanel::Desktop desktop{
        [](const QString& path) { OrvantaDesktopServices::openWithDefaultApplication(path); },
        [](const QString& folder) { OrvantaDesktopServices::revealInFileManager(folder); }};
    sidePanelHost_ = new OrvantaSidePanelHost(*state_, std::move(desktop), row);
    // Initial width only; later changes arrive through Field::sidebarWidth in stateChanged().
    sidePanelHost_->setFixedWidth(qRound(state_->sidebarWidth));

    layout->addWidget(dockSlot_);
    layout->addWidget(dockHandle_);
    layout->addWidget(editorWorkspace_, 1);
    layout->addWidget(sideHandle);
    layout->addWidget(sidePanelHost_);
    return row;
}

// Left side: a green dot and the status message. After a stretch, on the right: the cursor
// position, the encoding and the version, separated by middle dots.
QWidget* OrvantaMainWindow::buildStatusBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("statusBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(
        QStringLiteral("#statusBar { background: %1; }").arg(OrvantaPalette::css(OrvantaPalette::toolbar)));
    bar->setFixedHeight(29);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(14, 0, 14, 0);
    layout->setSpacing(8);
    auto* dot = new QLabel(bar);
    dot->setPixmap(orvantaDotPixmap(OrvantaPalette::green, 7));
    layout->addWidget(dot);
    status_ = statusLabel(bar, state_->statusMessage, false, QFont::Medium);
    status_->setAccessibleName(QStringLiteral("Status"));
    layout->addWidget(status_);
    layout->addStretch(1);
    cursor_ = statusLabel(bar, QString(), true);
    layout->addWidget(cursor_);
    layout->addWidget(statusLabel(bar, QStringLiteral("·"), true));
    layout->addWidget(statusLabel(bar, QStringLiteral("UTF-8"), true));
    layout->addWidget(statusLabel(bar, QStringLiteral("·"), true));
    version_ = statusLabel(
        bar, QStringLiteral("Orvanta · ") + QString::fromStdString(BasicOrvantaVersion::displayVersion()), true);
    layout->addWidget(version_);
    cursor_->setText(QStringLiteral("Ln %1, Col %2").arg(state_->cursorLine).arg(state_->cursorColumn));
    return bar;
}

void OrvantaMainWindow::stateChanged(OrvantaStateField field)
{
    // Fields not listed here are ignored by the window.
    switch (field) {
    case Field::statusMessage: status_->setText(state_->statusMessage); break;
    case Field::cursor:
        cursor_->setText(QStringLiteral("Ln %1, Col %2").arg(state_->cursorLine).arg(state_->cursorColumn));
        break;
    case Field::selectedWorkspace: refreshWorkspace(); break;
    case Field::dock:
    case Field::dockPanelWidth: refreshDock(); break;
    case Field::sidebarWidth: sidePanelHost_->setFixedWidth(qRound(state_->sidebarWidth)); break;
    case Field::showingAbout:
        if (state_->showingAbout) presentAbout();
        break;
    // A set confirmation flag shows the alert; otherwise an alert that has already been built is
    // hidden, e.g. when the close is settled by some other route.
    case Field::pendingClose:
        if (state_->showingCloseEditorConfirmation)
            presentCloseConfirmation();
        else if (closeAlert_)
            closeAlert_->hide();
        break;
    default: break;
    }
}

// The selected tab gets blue text and icon on a blue background at 9% opacity; the other tab gets
// secondary text on a transparent background.
void OrvantaMainWindow::refreshWorkspace()
{
    const bool editor = state_->selectedWorkspace == OrvantaWorkspace::editor;
    workspaces_->setCurrentWidget(editor ? editorRow_ : libraryBuilderSlot_);
    tagline_->setText(editor ? QStringLiteral("WRITE · RUN · LEARN") : QStringLiteral("CREATE · DOCUMENT · SHARE"));
    for (OrvantaWorkspace workspace : allOrvantaWorkspaces) {
        const bool selected = workspace == state_->selectedWorkspace;
        const QColor colour = selected ? OrvantaPalette::blue : OrvantaPalette::secondaryText;
        QToolButton* tab = workspaceTabs_[static_cast<int>(workspace)];
        tab->setIcon(OrvantaSymbols::icon(workspace == OrvantaWorkspace::editor
                                              ? QStringLiteral("chevron.left.forwardslash.chevron.right")
                                              : QStringLiteral("books.vertical"),
                                          11, colour));
        tab->setStyleSheet(
            QStringLiteral("QToolButton { border: none; border-radius: 6px; padding: 0 13px; color: %1;"
                           " background: %2; }")
                .arg(OrvantaPalette::css(colour),
                     selected ? OrvantaPalette::css(OrvantaPalette::blue, 0.09) : QStringLiteral("transparent")));
    }
}

void OrvantaMainWindow::refreshDock()
{
    // The dock appears only in active dock mode and only while the program uses the text window or
    // the graphics window.
    const bool shown = state_->activeDockMode && (state_->programUsesTextWindow || state_->programUsesGraphicsWindow);
    dockSlot_->setVisible(shown);
    dockHandle_->setVisible(shown);
    // The width is applied even while the dock is hidden, so it is already correct once the dock
    // appears.
    dockSlot_->setFixedWidth(qRound(state_->dockPanelWidth));
}

void OrvantaMainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Runs only on the first show; later shows do nothing beyond the base class.
    if (appeared_) return;
    appeared_ = true;
    // With no document selected, the first one in the list is selected before any queued files are
    // opened.
    if (!state_->selectedEditorDocumentID && !state_->editorDocuments.empty())
        state_->set(state_->selectedEditorDocumentID, std::optional<QUuid>(state_->editorDocuments.front().id),
                    Field::selectedEditorDocumentID);
    drainOpenQueue(false);
}

void OrvantaMainWindow::drainOpenQueue(bool evenWhenEmpty)
{
    // takeAll() empties the shared queue, so each path is opened only once.
    const QStringList paths = ORVFinderDocumentOpenQueue::shared().takeAll();
    if (paths.isEmpty() && !evenWhenEmpty) return;
    actions_->openFilesFromFinder(paths);
}

void OrvantaMainWindow::closeEvent(QCloseEvent* event)
{
    // The window closes only when the actions report that every unsaved document has been dealt
    // with; otherwise the close is refused.
    if (actions_->resolveUnsavedDocumentsBeforeClosing())
        event->accept();
    else
        event->ignore();
}

void OrvantaMainWindow::presentAbout()
{
    // The box is built once and then reused. Its finished signal resets showingAbout, so setting
    // the field to true again shows it again.
    if (!aboutAlert_) {
        aboutAlert_ = new QMessageBox(this);
        aboutAlert_->setWindowTitle(QStringLiteral("Orvanta"));
        aboutAlert_->setText(QStringLiteral("Orvanta"));
        aboutAlert_->setInformativeText(OrvantaPlatformWording::worded(QStringLiteral(
            "A modern, compatibility-first home for Didir Odizu programs. Built for macOS, with room to grow.")));
        // A RejectRole button is also what Escape triggers, so either way the box closes through
        // finished.
        aboutAlert_->addButton(QStringLiteral("Lovely"), QMessageBox::RejectRole);
        connect(aboutAlert_, &QMessageBox::finished, this,
                [this] { state_->set(state_->showingAbout, false, Field::showingAbout); });
    }
    aboutAlert_->open();
}

void OrvantaMainWindow::presentCloseConfirmation()
{
    if (!closeAlert_) {
        closeAlert_ = new QMessageBox(this);
        closeAlert_->setIcon(QMessageBox::Warning);
        closeAlert_->setWindowTitle(QStringLiteral("Orvanta"));
        closeAlert_->setText(QStringLiteral("Close this document without saving?"));
        closeAlert_->setInformativeText(QStringLiteral("The unsaved BASIC source will be lost."));
        // Discard hands the choice to discardPendingClose(); the rejected handler below covers
        // Cancel and Escape.
        QPushButton* discard = closeAlert_->addButton(QStringLiteral("Discard Changes"), QMessageBox::DestructiveRole);
        QPushButton* cancel = closeAlert_->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        // Cancel is the default, so pressing Enter never discards changes.
        closeAlert_->setDefaultButton(cancel);
        connect(discard, &QPushButton::clicked, this, [this] { actions_->discardPendingClose(); });
        connect(closeAlert_, &QMessageBox::rejected, this, [this] {
            // The guard means that a rejection arriving after the pending close has already been
            // settled does not cancel it a second time.
            if (state_->showingCloseEditorConfirmation) actions_->cancelPendingClose();
        });
    }
    closeAlert_->open();
}

// These accessors only pass on the container widgets owned by the command bar and the side panel
// host.
QWidget* OrvantaMainWindow::executionGroupSlot() const { return commandBar_->executionGroupSlot(); }
QWidget* OrvantaMainWindow::windowModeMenuSlot() const { return commandBar_->windowModeMenuSlot(); }
QWidget* OrvantaMainWindow::outputButtonSlot() const { return commandBar_->outputButtonSlot(); }
QWidget* OrvantaMainWindow::outputPanelSlot() const { return sidePanelHost_->outputPanelSlot(); }
QWidget* OrvantaMainWindow::librariesPanelSlot() const { return sidePanelHost_->librariesPanelSlot(); }
QWidget* OrvantaMainWindow::debugPanelSlot() const { return sidePanelHost_->debugPanelSlot(); }
QWidget* OrvantaMainWindow::libraryBuilderRibbonSlot() const { return commandBar_->libraryBuilderRibbonSlot(); }
// Uses the same enum-to-index mapping as buildWorkspaceSwitcher().
QToolButton* OrvantaMainWindow::workspaceTab(OrvantaWorkspace workspace) const
{
    return workspaceTabs_[static_cast<int>(workspace)];
}
QString OrvantaMainWindow::statusText() const { return status_->text(); }
QString OrvantaMainWindow::cursorText() const { return cursor_->text(); }
QString OrvantaMainWindow::versionText() const { return version_->text(); }
// The about box wins if both are visible; when neither is, the result is nullptr.
QMessageBox* OrvantaMainWindow::visibleAlert() const
{
    if (aboutAlert_ && aboutAlert_->isVisible()) return aboutAlert_;
    if (closeAlert_ && closeAlert_->isVisible()) return closeAlert_;
    return nullptr;
}
