/*
 * Builds the example page: a heading, a toolbar with the example's file name, Copy Example and
 * Open File, a read-only monospaced viewer and a tip plate. The constructor lays everything out
 * once, then refresh fills the widgets from the workspace state; it runs once at the end of
 * construction and again on every changed signal from the workspace. Copying goes through the
 * workspace, and opening goes through the replaceable openFile hook, so the page itself keeps no
 * package data.
 */
#include "Workshop/LibraryWorkshopExamplePage.hpp"

#include "Workshop/LibraryBuilderWorkspace.hpp"
#include "Workshop/LibraryWorkshopPageElements.hpp"
#include "Workshop/LibraryWorkshopSurfaces.hpp"
#include "Workshop/LibraryWorkshopTip.hpp"

#include "Shell/OrvantaDesktopServices.hpp"
#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaSymbols.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Elements = LibraryWorkshopPageElements;

LibraryWorkshopExamplePage::LibraryWorkshopExamplePage(LibraryBuilderWorkspace& workspace, QWidget* parent)
    : QWidget(parent), workspace_(workspace)
{
    setObjectName(QStringLiteral("examplePage"));
    // The default opener hands the path to the desktop; callers may replace openFile after
    // construction because the click handler reads it on every click, and an empty function makes
    // the click do nothing.
    openFile = [](const QString& path) { OrvantaDesktopServices::openWithDefaultApplication(path); };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 24, 28, 24);
    column->setSpacing(14);
    column->addWidget(Elements::pageHeading(QStringLiteral("BASIC example"),
                                            QStringLiteral("This example shows how someone will call your library's "
                                                           "commands from a Didir Odizu program."),
                                            this));

    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(8);
    toolbar->addWidget(Elements::symbol(QStringLiteral("doc.text"), 11, OrvantaPalette::secondaryText, this));
    fileName_ = Elements::label({}, 10, QFont::Medium, OrvantaPalette::secondaryText, this, true);
    fileName_->setObjectName(QStringLiteral("fileName"));
    toolbar->addWidget(fileName_);
    toolbar->addStretch(1);
    auto* copy = new QPushButton(OrvantaSymbols::icon(QStringLiteral("doc.on.doc"), 12, OrvantaPalette::primaryText),
                                 QStringLiteral("Copy Example"), this);
    copy->setObjectName(QStringLiteral("copyExample"));
    connect(copy, &QPushButton::clicked, this, [this] { workspace_.copyExampleToClipboard(); });
    toolbar->addWidget(copy);
    open_ =
        new QPushButton(OrvantaSymbols::icon(QStringLiteral("arrow.up.right.square"), 12, OrvantaPalette::primaryText),
                        QStringLiteral("Open File"), this);
    open_->setObjectName(QStringLiteral("openFile"));
    connect(open_, &QPushButton::clicked, this, [this] {
        // The URL is read at click time rather than captured here, so the button always opens the
        // current package's example; with no URL nothing is opened.
        const auto& example = workspace_.state().exampleURL;
        if (example && openFile) openFile(QString::fromStdString(example->string()));
    });
    toolbar->addWidget(open_);
    column->addLayout(toolbar);

    viewer_ = new QPlainTextEdit(this);
    viewer_->setObjectName(QStringLiteral("exampleText"));
    viewer_->setAccessibleName(QStringLiteral("BASIC example"));
    viewer_->setReadOnly(true);
    viewer_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    viewer_->setFont(orvantaFont(12, QFont::Normal, true));
    viewer_->setMinimumHeight(360);
    viewer_->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: white; border: 1px solid %1; border-radius: 8px; padding: 6px; "
                       "color: %2; }")
            .arg(OrvantaPalette::css(OrvantaPalette::separator), OrvantaPalette::css(OrvantaPalette::primaryText)));
    column->addWidget(viewer_, 1);

    tip_ = LibraryWorkshopTip::make(QStringLiteral("lightbulb.fill"), {}, this);
    column->addWidget(tip_);

    // Connecting first and then calling refresh once makes the page show the present state before
    // any change arrives.
    connect(&workspace_, &LibraryBuilderWorkspace::changed, this, &LibraryWorkshopExamplePage::refresh);
    refresh();
}

void LibraryWorkshopExamplePage::refresh()
{
    const LibraryWorkshopState& state = workspace_.state();
    // Without an example file the label still shows a name, falling back to "Usage.sb".
    fileName_->setText(state.exampleURL ? QString::fromStdString(state.exampleURL->filename().string())
                                        : QStringLiteral("Usage.sb"));
    // Open File is only shown when there is a file on disk to open.
    open_->setVisible(state.exampleURL.has_value());
    // An empty example text is replaced by a single BASIC comment line, starting with an
    // apostrophe, that says no example was found.
    const QString shown = state.exampleText.isEmpty() ? QStringLiteral("' No example file was found in this package.")
                                                      : state.exampleText;
    // setPlainText resets the cursor, selection and scroll position, so the text is only replaced
    // when it actually differs; otherwise every unrelated workspace change would throw away the
    // user's selection.
    if (viewer_->toPlainText() != shown) viewer_->setPlainText(shown);
    // The tip wording follows the package kind: source libraries explain loading of Sub routines,
    // native ones point to separate hosting.
    LibraryWorkshopTip::setText(
        tip_,
        state.isSourceLibrary()
            ? QStringLiteral("This package contains portable BASIC source. Once saved and enabled, its Sub "
                             "routines are loaded into the interpreter before your program runs.")
            : QStringLiteral("The example is a guide to the command names and arguments. Native library "
                             "hosting is managed separately from BASIC source libraries."));
}
