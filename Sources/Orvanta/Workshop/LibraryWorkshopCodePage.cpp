/*
 * Shows the open package's source text in an editable monospaced area and feeds every user edit
 * back to the workspace, whose changed signal then calls refresh to redraw the whole page from
 * state. Refresh sets the headings, either a single-file label or, for two or more source files, a
 * combo box, the unsaved badge, the Save button and the tip. It raises showingState_ while it
 * works so that its own setPlainText is not sent back as an edit. Choosing a file asks the
 * workspace to switch and redraws at once; Show File goes through the workspace's revealFolder
 * hook and Save Code calls saveSource.
 */
#include "Workshop/LibraryWorkshopCodePage.hpp"

#include "Workshop/LibraryBuilderWorkspace.hpp"
#include "Workshop/LibraryWorkshopPageElements.hpp"
#include "Workshop/LibraryWorkshopSurfaces.hpp"
#include "Workshop/LibraryWorkshopTip.hpp"

#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaPlatformWording.hpp"
#include "Shell/OrvantaSymbols.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Elements = LibraryWorkshopPageElements;
namespace fs = std::filesystem;

namespace {

// Keeps only the last path component, so "/work/lib/Main.swift" gives "Main.swift".
QString fileNameOf(const fs::path& path) { return QString::fromStdString(path.filename().string()); }

// Builds the text-area stylesheet for the given selector: white fill, rounded separator-coloured
// border and primary text colour.
QString textAreaStyle(const char* type)
{
    return QStringLiteral(
               "%1 { background: white; border: 1px solid %2; border-radius: 8px; padding: 6px; color: %3; }")
        .arg(QString::fromLatin1(type), OrvantaPalette::css(OrvantaPalette::separator),
             OrvantaPalette::css(OrvantaPalette::primaryText));
}

} // namespace

LibraryWorkshopCodePage::LibraryWorkshopCodePage(LibraryBuilderWorkspace& workspace, QWidget* parent)
    : QWidget(parent), workspace_(workspace)
{
    setObjectName(QStringLiteral("codePage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 24, 28, 24);
    column->setSpacing(14);
    // The heading is created with empty texts; its labels are looked up by the object names
    // "title" and "subtitle" so that refresh can change them for each package kind.
    QWidget* heading = Elements::pageHeading({}, {}, this);
    title_ = heading->findChild<QLabel*>(QStringLiteral("title"));
    subtitle_ = heading->findChild<QLabel*>(QStringLiteral("subtitle"));
    column->addWidget(heading);

    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(8);
    // The symbol and the name sit in one container so that refresh can hide both together when the
    // combo box takes their place.
    fileLabel_ = new QWidget(this);
    auto* fileRow = new QHBoxLayout(fileLabel_);
    fileRow->setContentsMargins(0, 0, 0, 0);
    fileRow->setSpacing(5);
    fileSymbol_ = new QLabel(fileLabel_);
    fileSymbol_->setObjectName(QStringLiteral("fileSymbol"));
    fileRow->addWidget(fileSymbol_);
    fileName_ = Elements::label({}, 10, QFont::Medium, OrvantaPalette::secondaryText, fileLabel_, true);
    fileName_->setObjectName(QStringLiteral("fileName"));
    fileRow->addWidget(fileName_);
    toolbar->addWidget(fileLabel_);
    picker_ = new QComboBox(this);
    picker_->setObjectName(QStringLiteral("codeFile"));
    picker_->setAccessibleName(QStringLiteral("Code file"));
    picker_->setToolTip(QStringLiteral("Code file"));
    picker_->setMaximumWidth(260);
    // activated fires only on a user choice, not when refresh calls setCurrentIndex, so redrawing
    // never triggers a file switch.
    connect(picker_, &QComboBox::activated, this, [this](int index) {
        const QVariant chosen = picker_->itemData(index);
        // itemData returns an invalid QVariant for an index without data, such as -1, and that
        // case is ignored.
        if (!chosen.isValid()) return;
        workspace_.selectSourceFile(fs::path(chosen.toString().toStdString()));
        refresh(); // a refused switch shows the current file again
    });
    toolbar->addWidget(picker_);
    toolbar->addStretch(1);
    unsaved_ = Elements::label(QStringLiteral("UNSAVED"), 9, QFont::Bold, OrvantaPalette::orange, this);
    unsaved_->setObjectName(QStringLiteral("unsaved"));
    toolbar->addWidget(unsaved_);
    showFile_ = new QPushButton(OrvantaSymbols::icon(QStringLiteral("folder"), 12, OrvantaPalette::primaryText),
                                QStringLiteral("Show File"), this);
    showFile_->setObjectName(QStringLiteral("showFile"));
    // Does nothing unless a source file is open and a revealFolder hook has been set; the hook is
    // given the source file's own path.
    connect(showFile_, &QPushButton::clicked, this, [this] {
        const auto& source = workspace_.state().sourceURL;
        if (source && workspace_.revealFolder) workspace_.revealFolder(QString::fromStdString(source->string()));
    });
    toolbar->addWidget(showFile_);
    save_ = new QPushButton(OrvantaSymbols::icon(QStringLiteral("square.and.arrow.down"), 12, Qt::white),
                            QStringLiteral("Save Code"), this);
    save_->setObjectName(QStringLiteral("saveCode"));
    save_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 5px; padding: 3px "
                                        "10px; } QPushButton:disabled { background: %2; color: %3; }")
                             .arg(OrvantaPalette::css(OrvantaPalette::blue),
                                  OrvantaPalette::css(OrvantaPalette::separator),
                                  OrvantaPalette::css(OrvantaPalette::secondaryText)));
    // Saving goes entirely through the workspace; refresh enables this button only while the
    // source is dirty.
    connect(save_, &QPushButton::clicked, this, [this] { workspace_.saveSource(); });
    toolbar->addWidget(save_);
    column->addLayout(toolbar);

    editor_ = new QPlainTextEdit(this);
    editor_->setObjectName(QStringLiteral("sourceText"));
    editor_->setAccessibleName(QStringLiteral("Library source"));
    editor_->setFont(orvantaFont(12, QFont::Normal, true));
    editor_->setMinimumHeight(420);
    editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor_->setStyleSheet(textAreaStyle("QPlainTextEdit"));
    // Only user typing reaches the workspace: while refresh is copying state into the editor,
    // showingState_ is true and the change is dropped.
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
        if (!showingState_) workspace_.setSourceText(editor_->toPlainText());
    });
    column->addWidget(editor_, 1);

    tip_ = LibraryWorkshopTip::make(QStringLiteral("info.circle.fill"), {}, this);
    column->addWidget(tip_);

    // Every workspace change redraws the page; the direct call below fills it before the first
    // change arrives.
    connect(&workspace_, &LibraryBuilderWorkspace::changed, this, &LibraryWorkshopCodePage::refresh);
    refresh();
}

// Copies the workspace state into every widget; the combo box list and the editor text are
// rewritten only when their contents differ, so repeated calls with unchanged state leave them as
// they are.
void LibraryWorkshopCodePage::refresh()
{
    const LibraryWorkshopState& state = workspace_.state();
    const bool source = state.isSourceLibrary();
    // Must be raised before the editor is touched and lowered only at the end, or setPlainText
    // below would echo the state back into the workspace.
    showingState_ = true;
    title_->setText(source ? QStringLiteral("Your BASIC library code") : QStringLiteral("Your library code"));
    subtitle_->setText(source
                           ? QStringLiteral("Edit the portable Didir Odizu routines contained in this .sblib bundle.")
                           : OrvantaPlatformWording::worded(
                                 QStringLiteral("This is the source file that makes the commands work. You can "
                                                "edit it here or open the folder in Finder.")));

    // Zero or one source file shows the plain label; two or more switch to the combo box.
    const bool several = state.sourceFiles.size() >= 2;
    fileLabel_->setVisible(!several);
    picker_->setVisible(several);
    if (several) {
        QStringList files;
        for (const fs::path& file : state.sourceFiles) files << QString::fromStdString(file.string());
        // Refilled only when the files change, so that typing leaves an open list alone.
        if (files != listedFiles_) {
            listedFiles_ = files;
            picker_->clear();
            for (const QString& file : files) picker_->addItem(fileNameOf(file.toStdString()), file);
        }
        // With no source file, or one missing from the list, findData yields -1 and the combo box
        // shows no selection.
        picker_->setCurrentIndex(state.sourceURL ? picker_->findData(QString::fromStdString(state.sourceURL->string()))
                                                 : -1);
    } else {
        // Single-file packages show a kind-dependent symbol, and the symbol name doubles as the
        // accessible name.
        const QString symbol = source ? QStringLiteral("text.alignleft") : QStringLiteral("swift");
        fileSymbol_->setPixmap(OrvantaSymbols::pixmap(symbol, 11, OrvantaPalette::secondaryText));
        fileSymbol_->setAccessibleName(symbol);
        fileName_->setText(state.sourceURL ? fileNameOf(*state.sourceURL) : QStringLiteral("No source file"));
    }
    unsaved_->setVisible(state.sourceIsDirty);
    save_->setEnabled(state.sourceIsDirty);
    // Comparing first avoids setPlainText on every keystroke echo; that call would reset the caret
    // and clear the undo history.
    if (editor_->toPlainText() != state.sourceText) editor_->setPlainText(state.sourceText);
    LibraryWorkshopTip::setText(
        tip_,
        source ? QStringLiteral("Tip: Define reusable commands with Sub / EndSub. Save the package, then enable "
                                "it in ORV to make its routines available to programs.")
               : QStringLiteral("Tip: Start by changing a function's calculation or return value. Keep the "
                                "command name in the invoke switch in sync with the public method below it. "
                                "Link to Host validates your Swift source and rebuilds the signed native host."));
    showingState_ = false;
}
