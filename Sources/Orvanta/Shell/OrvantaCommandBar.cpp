/*
 * Builds the main window's top command bar from the shared window state and document actions. The
 * constructor lays out the brand, then the editor controls: file buttons, the Share and Snippets
 * menus, and empty slots that other parts fill. It also adds the workshop ribbon slot and the
 * right-hand Permissions and About buttons. Most buttons do not act directly; they set fields on
 * OrvantaMainWindowState, and other views react to its changed signal. The bar listens to the same
 * signal and swaps the editor controls for the ribbon slot whenever the selected workspace
 * changes.
 */
#include "Shell/OrvantaCommandBar.hpp"

#include "EditorServices/BasicEditorAssistance.hpp"
#include "Shell/OrvantaDocumentActions.hpp"
#include "Shell/OrvantaMainWindowState.hpp"
#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaShortcutText.hpp"
#include "Shell/OrvantaSymbols.hpp"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

using Field = OrvantaStateField;

namespace {
// The 37-pixel "SB" badge with its diagonal gradient.
class BrandBadge : public QWidget {
public:
    // A fixed 37×37 size keeps the rounded square and its centred text from stretching with the
    // layout.
    explicit BrandBadge(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(37, 37);
        setAccessibleName(QStringLiteral("Orvanta"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The gradient runs along the diagonal from the top-left corner (lighter blue) to the
        // bottom-right corner (darker blue).
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, QColor(57, 167, 232));
        gradient.setColorAt(1, QColor(22, 116, 200));
        painter.setBrush(gradient);
        painter.setPen(Qt::NoPen);
        // A corner radius of 10 on a 37-pixel square gives the badge its rounded shape; the pen is
        // switched back to white afterwards for the text.
        painter.drawRoundedRect(rect(), 10, 10);
        painter.setPen(Qt::white);
        painter.setFont(orvantaFont(15, QFont::Black));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("SB"));
    }
};

// A snippet menu row: title over its summary; choosing it triggers the action.
class SnippetRow : public QWidget {
public:
    // The QWidgetAction takes this row as its default widget, so the row lives as long as the
    // action it triggers.
    SnippetRow(QWidgetAction* action, const BasicCodeSnippet& snippet) : action_(action)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 4, 12, 4);
        layout->setSpacing(2);
        auto* title = new QLabel(QString::fromStdString(snippet.title), this);
        auto* summary = new QLabel(QString::fromStdString(snippet.summary), this);
        summary->setFont(orvantaFont(10));
        summary->setStyleSheet(QStringLiteral("color: %1;").arg(OrvantaPalette::css(OrvantaPalette::secondaryText)));
        layout->addWidget(title);
        layout->addWidget(summary);
        setAttribute(Qt::WA_Hover);
        setAccessibleName(QString::fromStdString(snippet.title));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Only the hovered row is tinted. WA_Hover makes Qt repaint the row when the mouse enters
        // and leaves, so the tint appears and disappears.
        if (!underMouse()) return;
        QPainter painter(this);
        QColor hover = OrvantaPalette::blue;
        // The palette blue at 12% opacity, laid over the menu background.
        hover.setAlphaF(0.12);
        painter.fillRect(rect(), hover);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The action fires only when a left-button release lands inside the row, so dragging off
        // the row cancels the choice.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) action_->trigger();
    }

private:
    QWidgetAction* action_;
};

// One stylesheet for the file and menu buttons: borderless and transparent until hovered, with the
// menu arrow hidden by a zero-width empty image.
QString buttonStyle()
{
    return QStringLiteral("QToolButton { border: none; border-radius: 7px; color: %1; background: transparent; }"
                          "QToolButton:hover { background: %2; }"
                          "QToolButton::menu-indicator { image: none; width: 0; }")
        .arg(OrvantaPalette::css(OrvantaPalette::primaryText), OrvantaPalette::css(OrvantaPalette::panel));
}

// A named horizontal container with no margins; `spacing` sets the gap between the widgets that
// are later added to it.
QWidget* emptySlot(QWidget* parent, const QString& name, int spacing)
{
    auto* slot = new QWidget(parent);
    slot->setObjectName(name);
    auto* layout = new QHBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return slot;
}
} // namespace

OrvantaCommandBar::OrvantaCommandBar(OrvantaMainWindowState& state, OrvantaDocumentActions& actions,
                                     std::function<void(const QString&)> openWindow, QWidget* parent)
    : QWidget(parent), state_(state), actions_(actions)
{
    setObjectName(QStringLiteral("OrvantaCommandBar"));
    // The height is fixed at 66 pixels. autoFillBackground with the toolbar colour paints the bar,
    // because a plain QWidget draws no background.
    setFixedHeight(66);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, OrvantaPalette::toolbar);
    setPalette(palette);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(makeBrand());
    row->addSpacing(24);

    // All editor-only controls live in one container so that workspaceChanged can hide them
    // together.
    editorCommandControls_ = new QWidget(this);
    auto* controls = new QHBoxLayout(editorCommandControls_);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(0);
    // Each file button's shortcut is Ctrl plus its letter; the glyph text is used only in the
    // tooltip.
    newButton_ = makeToolbarButton(QStringLiteral("New"), QStringLiteral("doc"), QStringLiteral("⌘N"), u'N',
                                   [this] { actions_.newFile(); });
    openButton_ = makeToolbarButton(QStringLiteral("Open"), QStringLiteral("folder"), QStringLiteral("⌘O"), u'O',
                                    [this] { actions_.openFile(); });
    saveButton_ = makeToolbarButton(QStringLiteral("Save"), QStringLiteral("square.and.arrow.down"),
                                    QStringLiteral("⌘S"), u'S', [this] { actions_.saveFile(); });
    controls->addWidget(newButton_);
    controls->addWidget(openButton_);
    controls->addWidget(saveButton_);

    shareMenuButton_ =
        makeMenuButton(QStringLiteral("Share"), QStringLiteral("cloud"), 54,
                       QStringLiteral("Upload this program or download one using its six-character share code"));
    // Upload goes through beginCodeUpload, so this menu item and any other caller take the same
    // steps.
    auto* shareMenu = new QMenu(shareMenuButton_);
    shareMenu->addAction(OrvantaSymbols::icon(QStringLiteral("arrow.up.doc"), 16, OrvantaPalette::primaryText),
                         QStringLiteral("Upload Code…"), this, [this] { beginCodeUpload(state_, actions_); });
    shareMenu->addAction(OrvantaSymbols::icon(QStringLiteral("arrow.down.doc"), 16, OrvantaPalette::primaryText),
                         QStringLiteral("Download Code…"), this, [this] {
                             // The editor workspace is selected before the mode is set, so
                             // listeners of the sharing change already see the editor as the
                             // selected workspace.
                             state_.set(state_.selectedWorkspace, OrvantaWorkspace::editor, Field::selectedWorkspace);
                             state_.set(state_.codeShareMode, std::optional(BasicCodeSharingMode::download),
                                        Field::sharing);
                         });
    shareMenu->addSeparator();
    shareMenu->addAction(OrvantaSymbols::icon(QStringLiteral("app.badge.arrow.up"), 16, OrvantaPalette::primaryText),
                         QStringLiteral("Export Application…"), this, [this] {
                             state_.set(state_.selectedWorkspace, OrvantaWorkspace::editor, Field::selectedWorkspace);
                             // The active editor is snapshotted before the export flag is raised,
                             // in the same order beginCodeUpload uses before it reads the
                             // document's source.
                             actions_.snapshotActiveEditor();
                             state_.set(state_.showingStandaloneExport, true, Field::showingStandaloneExport);
                         });
    shareMenuButton_->setMenu(shareMenu);
    controls->addWidget(shareMenuButton_);

    snippetMenuButton_ = makeMenuButton(QStringLiteral("Snippets"), QStringLiteral("text.insert"), 58,
                                        QStringLiteral("Insert a BASIC code snippet"));
    auto* snippetMenu = new QMenu(snippetMenuButton_);
    // One widget row per snippet, in the order that BasicEditorAssistance::snippets returns them.
    for (const BasicCodeSnippet& snippet : BasicEditorAssistance::snippets()) {
        auto* action = new QWidgetAction(snippetMenu);
        action->setText(QString::fromStdString(snippet.title));
        action->setDefaultWidget(new SnippetRow(action, snippet));
        // Source and title are copied into the lambda, so it does not refer to the snippet list
        // after the loop.
        const QString source = QString::fromStdString(snippet.source);
        const QString title = QString::fromStdString(snippet.title);
        connect(action, &QAction::triggered, this, [this, source, title, snippetMenu] {
            // Triggering a custom widget row does not close the menu on its own, so the menu is
            // closed here.
            snippetMenu->close();
            // pendingSnippet carries the snippet's source, and the status line names it: a snippet
            // titled "Loop" shows "Inserted snippet: Loop".
            state_.set(state_.pendingSnippet, std::optional<QString>(source), Field::pendingSnippet);
            state_.set(state_.statusMessage, QStringLiteral("Inserted snippet: ") + title, Field::statusMessage);
        });
        snippetMenu->addAction(action);
    }
    snippetMenuButton_->setMenu(snippetMenu);
    controls->addWidget(snippetMenuButton_);

    // A 1×30 line with 10 pixels on each side separates the file and menu buttons from the
    // execution slots.
    auto* separator = new QWidget(editorCommandControls_);
    separator->setFixedSize(1, 30);
    separator->setStyleSheet(QStringLiteral("background: %1;").arg(OrvantaPalette::css(OrvantaPalette::separator)));
    controls->addSpacing(10);
    controls->addWidget(separator);
    controls->addSpacing(10);

    // The fixed horizontal policy keeps the execution group at the width of its contents.
    executionGroupSlot_ = emptySlot(editorCommandControls_, QStringLiteral("executionGroupSlot"), 15);
    executionGroupSlot_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    controls->addSpacing(8);
    controls->addWidget(executionGroupSlot_);
    controls->addSpacing(8);
    windowModeMenuSlot_ = emptySlot(editorCommandControls_, QStringLiteral("windowModeMenuSlot"), 0);
    controls->addSpacing(5);
    controls->addWidget(windowModeMenuSlot_);
    outputButtonSlot_ = emptySlot(editorCommandControls_, QStringLiteral("outputButtonSlot"), 0);
    controls->addSpacing(8);
    controls->addWidget(outputButtonSlot_);
    row->addWidget(editorCommandControls_);

    // The ribbon slot is a sibling of the editor controls, not inside them, so workspaceChanged
    // can show exactly one of the two.
    libraryBuilderRibbonSlot_ = emptySlot(this, QStringLiteral("libraryBuilderRibbonSlot"), 8);
    row->addWidget(libraryBuilderRibbonSlot_);

    // The stretch pushes the Permissions and About buttons to the right edge.
    row->addStretch(1);
    row->addSpacing(12);
    // Permissions asks the window opener for "privacy-permissions" instead of changing state;
    // openWindow is copied into the lambda.
    permissionsButton_ = makeCircleButton(QStringLiteral("hand.raised"), QStringLiteral("Manage library permissions"),
                                          [openWindow] { openWindow(QStringLiteral("privacy-permissions")); });
    row->addWidget(permissionsButton_);
    row->addSpacing(5);
    aboutButton_ = makeCircleButton(QStringLiteral("info.circle"), QStringLiteral("About Orvanta"),
                                    [this] { state_.set(state_.showingAbout, true, Field::showingAbout); });
    row->addWidget(aboutButton_);
    row->addSpacing(17);

    // Only selectedWorkspace changes affect the bar; changes to other fields are ignored here.
    connect(&state_, &OrvantaMainWindowState::changed, this, [this](Field field) {
        if (field == Field::selectedWorkspace) workspaceChanged();
    });
    // Called once so that the initial visibility matches the starting workspace.
    workspaceChanged();
}

void OrvantaCommandBar::workspaceChanged()
{
    // The editor workspace shows its controls; any other workspace shows the ribbon slot.
    const bool editor = state_.selectedWorkspace == OrvantaWorkspace::editor;
    editorCommandControls_->setVisible(editor);
    libraryBuilderRibbonSlot_->setVisible(!editor);
}

QWidget* OrvantaCommandBar::makeBrand()
{
    // The badge beside a two-line column of name and tagline; stretches above and below centre the
    // text vertically against the 37-pixel badge.
    auto* brand = new QWidget(this);
    auto* row = new QHBoxLayout(brand);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(11);
    row->addWidget(new BrandBadge(brand));
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* name = new QLabel(QStringLiteral("Orvanta"), brand);
    name->setFont(orvantaFont(14, QFont::DemiBold));
    name->setStyleSheet(QStringLiteral("color: %1;").arg(OrvantaPalette::css(OrvantaPalette::primaryText)));
    auto* tagline = new QLabel(QStringLiteral("Make something with code"), brand);
    tagline->setFont(orvantaFont(11));
    tagline->setStyleSheet(QStringLiteral("color: %1;").arg(OrvantaPalette::css(OrvantaPalette::secondaryText)));
    column->addStretch(1);
    column->addWidget(name);
    column->addWidget(tagline);
    column->addStretch(1);
    row->addLayout(column);
    return brand;
}

QToolButton* OrvantaCommandBar::makeToolbarButton(const QString& title, const QString& symbol,
                                                  const QString& shortcutGlyphs, QChar key,
                                                  std::function<void()> action)
{
    // Parented to the editor controls, so the button hides with them outside the editor.
    auto* button = new QToolButton(editorCommandControls_);
    button->setText(title);
    button->setAccessibleName(title);
    button->setIcon(OrvantaSymbols::icon(symbol, 16, OrvantaPalette::primaryText));
    button->setIconSize(QSize(16, 16));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFont(orvantaFont(11, QFont::Medium));
    // A fixed 52×49 box with the text under a 16-pixel icon.
    button->setFixedSize(52, 49);
    button->setStyleSheet(buttonStyle());
    button->setToolTip(OrvantaShortcutText::helpText(title, shortcutGlyphs));
    // The code units of 'N', 'O' and 'S' equal Qt's Key_N, Key_O and Key_S values, so the cast
    // yields Ctrl+N, Ctrl+O and Ctrl+S.
    button->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(key.unicode())));
    connect(button, &QToolButton::clicked, this, std::move(action));
    return button;
}

// Like the toolbar button, but with a width chosen by the caller, no shortcut, and InstantPopup so
// that a click opens the menu at once.
QToolButton* OrvantaCommandBar::makeMenuButton(const QString& title, const QString& symbol, int width,
                                               const QString& help)
{
    auto* button = new QToolButton(editorCommandControls_);
    button->setText(title);
    button->setAccessibleName(title);
    button->setIcon(OrvantaSymbols::icon(symbol, 16, OrvantaPalette::primaryText));
    button->setIconSize(QSize(16, 16));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFont(orvantaFont(10, QFont::Medium));
    button->setFixedSize(width, 49);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet(buttonStyle());
    button->setToolTip(help);
    return button;
}

QToolButton* OrvantaCommandBar::makeCircleButton(const QString& symbol, const QString& help,
                                                 std::function<void()> action)
{
    // Parented to the bar itself, so it stays visible in every workspace; a radius of 17 on a
    // 34-pixel square makes it a circle.
    auto* button = new QToolButton(this);
    button->setIcon(OrvantaSymbols::icon(symbol, 16, OrvantaPalette::secondaryText));
    button->setIconSize(QSize(16, 16));
    button->setFixedSize(34, 34);
    button->setToolTip(help);
    button->setAccessibleName(help);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 17px; background: %1; }")
                              .arg(OrvantaPalette::css(OrvantaPalette::panel)));
    connect(button, &QToolButton::clicked, this, std::move(action));
    return button;
}

// remove deletes every occurrence, not only a trailing one: "Demo.SB" gives "Demo", "a.sb.sb"
// gives "a", and "my.sbx" gives "myx".
QString OrvantaCommandBar::shareTitle(const QString& fileNameOrName)
{
    QString title = fileNameOrName;
    title.remove(QStringLiteral(".sb"), Qt::CaseInsensitive);
    return title;
}

void OrvantaCommandBar::beginCodeUpload(OrvantaMainWindowState& state, OrvantaDocumentActions& actions)
{
    // The editor is selected and snapshotted before the active document is read.
    state.set(state.selectedWorkspace, OrvantaWorkspace::editor, Field::selectedWorkspace);
    actions.snapshotActiveEditor();
    const EditorDocument& document = state.activeDocument();
    // Source and title are stored before codeShareMode, so once the upload mode is set, its inputs
    // are already in state.
    state.set(state.pendingShareSource, document.source, Field::sharing);
    state.set(state.pendingShareTitle, shareTitle(document.title()), Field::sharing);
    state.set(state.codeShareMode, std::optional(BasicCodeSharingMode::upload), Field::sharing);
}
