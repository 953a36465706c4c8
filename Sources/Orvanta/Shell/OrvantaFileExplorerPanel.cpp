/*
 * Shows the active editor document's project folder as a tree that is listed one level at a time,
 * or a placeholder when that document has no folder. reload() asks OrvantaProjectFiles for the
 * folder, switches the stacked body between the placeholder (page 0) and the tree (page 1), and
 * lists only the top level. Each folder row gets its children from fill() the first time it is
 * expanded, tracked through custom item data roles. Clicking a file row opens `.sb` files as new
 * documents in the shared window state and passes every other file to the Desktop callbacks. The
 * panel listens to the state's changed signal and reloads on a refresh, or on a document switch
 * that lands in a different folder than shownFolder_.
 */
#include "Shell/OrvantaFileExplorerPanel.hpp"

#include "Shell/OrvantaMainWindowState.hpp"
#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaPlatformWording.hpp"
#include "Shell/OrvantaProgramFile.hpp"
#include "Shell/OrvantaProjectFiles.hpp"
#include "Shell/OrvantaSymbols.hpp"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using Field = OrvantaStateField;

namespace {
// Custom data roles on column 0 of each item: the entry's full path, whether it is a folder, and
// whether its children have been listed yet. They start at Qt::UserRole so they never clash with
// Qt's own display roles.
constexpr int pathRole = Qt::UserRole;
constexpr int isFolderRole = Qt::UserRole + 1;
constexpr int filledRole = Qt::UserRole + 2;

// Plain-text format keeps file and folder names from being read as rich text, and the transparent
// background lets the panel's inspector colour show through.
QLabel* label(QWidget* parent, const QString& text, const QFont& font, const QColor& colour)
{
    auto* result = new QLabel(text, parent);
    result->setFont(font);
    result->setTextFormat(Qt::PlainText);
    result->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(OrvantaPalette::css(colour)));
    return result;
}

// The help text serves as both tooltip and accessible name, so screen readers announce the same
// words a mouse user sees.
QToolButton* plainButton(QWidget* parent, const QString& symbol, const QString& help)
{
    auto* button = new QToolButton(parent);
    button->setIcon(OrvantaSymbols::icon(symbol, 14, OrvantaPalette::secondaryText));
    button->setToolTip(help);
    button->setAccessibleName(help);
    button->setAutoRaise(true);
    return button;
}
} // namespace

// The widgets are built first and the signals wired afterwards, with reload() last, because
// reload() touches tree_, body_, folderLine_ and revealButton_, which must all exist by then.
OrvantaFileExplorerPanel::OrvantaFileExplorerPanel(OrvantaMainWindowState& state, Desktop desktop, QWidget* parent)
    : QWidget(parent), state_(state), desktop_(std::move(desktop))
{
    setObjectName(QStringLiteral("fileExplorer"));
    // A plain QWidget subclass paints its style-sheet background only with WA_StyledBackground
    // set; without it the #fileExplorer rule would have no visible effect.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("#fileExplorer { background: %1; }").arg(OrvantaPalette::css(OrvantaPalette::inspector)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(13, 13, 13, 13);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(
        label(this, QStringLiteral("Project Files"), orvantaFont(15, QFont::DemiBold), OrvantaPalette::primaryText));
    // Starts empty; reload() sets either the folder's name or a prompt to save.
    folderLine_ = label(this, QString(), orvantaFont(10), OrvantaPalette::secondaryText);
    titles->addWidget(folderLine_);
    header->addLayout(titles);
    header->addStretch(1);
    refreshButton_ = plainButton(this, QStringLiteral("arrow.clockwise"), QStringLiteral("Refresh project files"));
    revealButton_ = plainButton(this, QStringLiteral("arrow.up.right.square"),
                                OrvantaPlatformWording::worded(QStringLiteral("Reveal project folder in Finder")));
    header->addWidget(refreshButton_);
    header->addWidget(revealButton_);
    column->addLayout(header);
    column->addWidget(orvantaSeparatorLine(this));

    // The order of the addWidget calls fixes the pages: the placeholder is index 0 and the tree
    // index 1, which reload() and showsPlaceholder() both rely on.
    body_ = new QStackedWidget(this);
    auto* placeholder = new QWidget(body_);
    auto* placeholderColumn = new QVBoxLayout(placeholder);
    placeholderColumn->setContentsMargins(20, 20, 20, 20);
    placeholderColumn->setSpacing(8);
    placeholderColumn->addStretch(1);
    auto* symbol = new QLabel(placeholder);
    symbol->setPixmap(
        OrvantaSymbols::pixmap(QStringLiteral("folder.badge.questionmark"), 28, OrvantaPalette::secondaryText));
    placeholderColumn->addWidget(symbol, 0, Qt::AlignHCenter);
    placeholderColumn->addWidget(label(placeholder, QStringLiteral("No project folder yet"),
                                       orvantaFont(12, QFont::DemiBold), OrvantaPalette::primaryText),
                                 0, Qt::AlignHCenter);
    QLabel* hint =
        label(placeholder, QStringLiteral("Save the active .sb file to show its sibling modules and assets here."),
              orvantaFont(10), OrvantaPalette::secondaryText);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    placeholderColumn->addWidget(hint);
    placeholderColumn->addStretch(1);
    body_->addWidget(placeholder);

    tree_ = new QTreeWidget(body_);
    tree_->setHeaderHidden(true);
    // Column 0 holds the name and takes the spare width; column 1 holds a file's size text and is
    // only as wide as its contents. The header is hidden, so neither column has a title.
    tree_->setColumnCount(2);
    tree_->header()->setStretchLastSection(false);
    tree_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    tree_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    tree_->setFrameShape(QFrame::NoFrame);
    tree_->setUniformRowHeights(true);
    tree_->setStyleSheet(QStringLiteral("QTreeWidget { background: transparent; }"));
    body_->addWidget(tree_);
    column->addWidget(body_, 1);

    // Lazy listing: the first expansion marks the item as filled, deletes any children it already
    // has, and lists its folder. Later expansions keep the existing rows until reload() rebuilds
    // the whole tree. The flag is set before fill() runs, so an expansion that arrives again while
    // the folder is being listed does not list it a second time.
    connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (item->data(0, filledRole).toBool()) return;
        item->setData(0, filledRole, true);
        qDeleteAll(item->takeChildren());
        fill(item, item->data(0, pathRole).toString());
    });
    // Folder rows only expand and collapse; a click on a file row opens the path stored in its
    // data.
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (!item->data(0, isFolderRole).toBool()) openProjectFile(item->data(0, pathRole).toString());
    });
    // A new UUID on each click gives the refresh field a value it has never held before, and the
    // changed handler below reacts to that field by reloading.
    connect(refreshButton_, &QToolButton::clicked, this,
            [this] { state_.set(state_.fileExplorerRefresh, QUuid::createUuid(), Field::fileExplorerRefresh); });
    connect(revealButton_, &QToolButton::clicked, this, &OrvantaFileExplorerPanel::revealProjectFolder);
    // A refresh always reloads. A document switch reloads only when the active document's folder
    // (an empty string when it has none) differs from shownFolder_, so moving between files of the
    // same folder keeps the folders the user has unfolded.
    connect(&state_, &OrvantaMainWindowState::changed, this, [this](Field field) {
        if (field == Field::fileExplorerRefresh)
            reload();
        else if ((field == Field::selectedEditorDocumentID || field == Field::editorDocuments) &&
                 OrvantaProjectFiles::projectFolder(state_.activeDocument()).value_or(QString()) != shownFolder_)
            reload();
    });
    // Initial fill for whichever document is active when the panel is built.
    reload();
}

void OrvantaFileExplorerPanel::reload()
{
    const std::optional<QString> folder = OrvantaProjectFiles::projectFolder(state_.activeDocument());
    // Stores the same value_or fallback that the changed handler compares against, so "no folder"
    // matches "no folder" and causes no extra reload.
    shownFolder_ = folder.value_or(QString());
    // Clearing deletes every item, so after a reload all folders are folded again and unlisted.
    tree_->clear();
    revealButton_->setEnabled(folder.has_value());
    if (!folder) {
        folderLine_->setText(QStringLiteral("Save a project to browse its folder"));
        body_->setCurrentIndex(0);
        return;
    }
    // Only the last path component is shown, e.g. "prog" for the folder "/home/u/prog".
    folderLine_->setText(QFileInfo(*folder).fileName());
    body_->setCurrentIndex(1);
    // Only the top level is listed into the invisible root; subfolders wait until they are
    // expanded.
    fill(tree_->invisibleRootItem(), *folder);
}

// Builds one row per entry, in the order entries() returns them, and adds them all in a single
// addChildren call. `parent` is either the invisible root or a folder row being expanded.
void OrvantaFileExplorerPanel::fill(QTreeWidgetItem* parent, const QString& folder)
{
    QList<QTreeWidgetItem*> items;
    for (const OrvantaProjectEntry& entry : OrvantaProjectFiles::entries(folder)) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, entry.name);
        item->setData(0, pathRole, entry.path);
        item->setData(0, isFolderRole, entry.isDirectory);
        if (entry.isDirectory) {
            item->setIcon(0, OrvantaSymbols::icon(QStringLiteral("folder.fill"), 13, OrvantaPalette::blue));
            item->setForeground(0, OrvantaPalette::blue);
            item->setFont(0, orvantaFont(11));
            // Filled when unfolded.
            item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        } else {
            item->setIcon(
                0, OrvantaSymbols::icon(OrvantaProjectFiles::fileIcon(entry.path), 13, OrvantaPalette::secondaryText));
            item->setFont(0, orvantaFont(11));
            item->setForeground(0, OrvantaPalette::primaryText);
            // The size is optional; when it is missing, column 1 stays empty for that file.
            if (entry.size) {
                item->setText(1, OrvantaProjectFiles::sizeText(*entry.size));
                item->setFont(1, orvantaFont(9, QFont::Normal, true));
                item->setForeground(1, OrvantaPalette::secondaryText);
            }
        }
        items.append(item);
    }
    parent->addChildren(items);
}

// Returns the folder line's current text, which is either the folder name or the save prompt.
QString OrvantaFileExplorerPanel::folderLine() const { return folderLine_->text(); }
// True while page 0, the placeholder, is the one shown.
bool OrvantaFileExplorerPanel::showsPlaceholder() const { return body_->currentIndex() == 0; }

// The suffix check ignores case, so "Demo.SB" also opens in the editor. A missing path, a folder,
// any other suffix, or a `.sb` file that cannot be read all fall through to openExternally.
void OrvantaFileExplorerPanel::openProjectFile(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isDir() && info.suffix().toLower() == u"sb") {
        auto result = OrvantaProgramFile::read(path);
        // read() returns a variant; only its QString alternative, the file's text, leads to a new
        // tab.
        if (auto* text = std::get_if<QString>(&result)) {
            EditorDocument document;
            document.name = info.fileName();
            // source and savedSource start out equal, so the new tab opens with no unsaved
            // changes.
            document.source = document.savedSource = *text;
            document.fileURL = standardizedFilePath(path);
            state_.editorDocuments.push_back(std::move(document));
            // The list is touched before the selection changes, so anything listening for
            // editorDocuments sees the new entry before its ID becomes the selected one.
            state_.touch(Field::editorDocuments);
            state_.set(state_.selectedEditorDocumentID, std::optional<QUuid>(state_.editorDocuments.back().id),
                       Field::selectedEditorDocumentID);
            return;
        }
    }
    // An empty std::function means no external opener was supplied, and the click then does
    // nothing.
    if (desktop_.openExternally) desktop_.openExternally(path);
}

// Works from the active document's saved path, not from shownFolder_; an unsaved document (no
// fileURL) leaves the button with nothing to do. absolutePath() gives the directory that contains
// the file.
void OrvantaFileExplorerPanel::revealProjectFolder()
{
    const EditorDocument& document = state_.activeDocument();
    if (!document.fileURL) return;
    // The folder, selected in its parent.
    if (desktop_.reveal) desktop_.reveal(QFileInfo(*document.fileURL).absolutePath());
}
