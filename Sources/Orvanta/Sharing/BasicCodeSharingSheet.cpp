/*
 * Builds a window-modal sheet in one of two modes and drives a share upload or a download through
 * background tasks. upload() packs the project on the GUI thread after the sheet has repainted,
 * then uploads off-thread; download() fetches a project archive and hydrates it, falling back to
 * the single-program format when the registry reports the wrong share format. Each completion path
 * ends in endWork, either directly or through fail. refresh() derives every visibility, enabled
 * state and text from shareResult_, downloadedProject_, shareCode_, isWorking_ and errorMessage_,
 * so any state change is followed by a call to it. Dismissing while work runs hides the sheet at
 * once but defers deletion until the work ends.
 */
#include "Sharing/BasicCodeSharingSheet.hpp"

#include "Debugger/DebugPanelStyle.hpp"
#include "Foundation/BasicPlatformError.hpp"
#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaSymbols.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cerrno>

using DebugPanelStyle::ButtonStyle;
namespace Palette = OrvantaPalette;

namespace {

// Passes everything on to DebugPanelStyle::label; only the wrapping case changes the size policy,
// so a non-wrapping label keeps the policy that call gives it.
QLabel* textLabel(const QString& text, double points, QFont::Weight weight, const QColor& colour, QWidget* parent,
                  bool monospaced = false, bool wraps = false)
{
    QLabel* label = DebugPanelStyle::label(text, points, weight, colour, parent, monospaced, wraps);
    if (wraps) {
        // A wrapping label is as high as its lines at the width it is given.
        QSizePolicy policy = label->sizePolicy();
        policy.setHeightForWidth(true);
        label->setSizePolicy(policy);
    }
    return label;
}

// A picture-only label: the symbol is drawn once into a pixmap at `points` size in `colour`.
QLabel* symbolLabel(const QString& symbol, double points, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(OrvantaSymbols::pixmap(symbol, points, colour));
    return label;
}

// A symbol followed by a text, in one colour.
QWidget* labelledRow(const QString& symbol, QLabel* text, double points, const QColor& colour, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Top alignment keeps the symbol level with the first line when the text wraps onto several
    // lines.
    layout->addWidget(symbolLabel(symbol, points, colour, row), 0, Qt::AlignTop);
    // Callers build the text label with a null parent, so it is adopted by the row here before
    // being laid out.
    text->setParent(row);
    layout->addWidget(text, 1);
    return row;
}

// A column box with rounded corners; `name` keys its style sheet.
QWidget* box(const QString& name, const QString& background, int inset, int spacing, QWidget* parent,
             const QString& border = QString())
{
    auto* card = new QWidget(parent);
    card->setObjectName(name);
    // A plain QWidget paints a style sheet background only with this attribute, so without it the
    // card would stay transparent.
    card->setAttribute(Qt::WA_StyledBackground);
    // The rule is scoped to `#name`, so the background and radius apply to the card and not to its
    // children; `border` is an empty string by default and adds nothing.
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 9px; %3 }").arg(name, background, border));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(spacing);
    return card;
}

// A button's title, also what assistive technology reads.
void setButtonTitle(QPushButton* button, const QString& title)
{
    button->setText(title);
    button->setAccessibleName(title);
}

// `error` must hold an exception, since rethrowing a null pointer is undefined; every caller
// passes either a set outcome error or std::current_exception(). Anything not derived from
// std::exception becomes a generic message.
QString describe(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& thrown) {
        return QString::fromStdString(thrown.what());
    } catch (...) {
        return QStringLiteral("An unknown error occurred.");
    }
}

// True only for an ORVRegistryError whose case is wrongShareFormat; any other error, including
// other registry cases, gives false and is reported instead of retried.
bool isWrongShareFormat(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ORVRegistryError& thrown) {
        return thrown.errorCase() == ORVRegistryError::Case::wrongShareFormat;
    } catch (...) {
        return false;
    }
}

} // namespace

// Only the pane for the chosen mode is built, so the other mode's widget pointers stay null;
// refresh() branches on the same mode and never touches them.
BasicCodeSharingSheet::BasicCodeSharingSheet(Inputs inputs, QWidget* parent)
    : QDialog(parent), inputs_(std::move(inputs))
{
    const bool uploading = inputs_.mode == BasicCodeSharingMode::upload;
    setWindowTitle(uploading ? QStringLiteral("Upload BASIC Project") : QStringLiteral("Download BASIC Project"));
    // Window modality blocks input to the parent window only, not to the whole application.
    setWindowModality(Qt::WindowModal);
    setFixedSize(510, uploading ? 410 : 430);
    setObjectName(QStringLiteral("codeSharingSheet"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Palette::window);
    setPalette(palette);
    // Without auto-fill the Window colour set in the palette above would not be painted behind the
    // sheet.
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(16);
    column->addWidget(buildHeader());
    column->addWidget(uploading ? buildUploadPane() : buildDownloadPane());
    column->addWidget(buildErrorBanner());
    column->addStretch(1);
    // Return in the code field must not close the sheet through a default button.
    for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
    // The first refresh hides the result box or downloaded card and the empty error banner before
    // the sheet is shown.
    refresh();
}

QWidget* BasicCodeSharingSheet::buildHeader()
{
    const bool uploading = inputs_.mode == BasicCodeSharingMode::upload;
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(symbolLabel(uploading ? QStringLiteral("arrow.up.doc") : QStringLiteral("arrow.down.doc"), 20,
                               Palette::blue, header));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(
        textLabel(uploading ? QStringLiteral("Upload BASIC Project") : QStringLiteral("Download BASIC Project"), 17,
                  QFont::DemiBold, Palette::primaryText, header));
    titles->addWidget(textLabel(uploading
                                    ? QStringLiteral("Share the current project, imported modules, and adjacent files.")
                                    : QStringLiteral("Enter a six-character code to restore a shared project."),
                                10, QFont::Normal, Palette::secondaryText, header));
    row->addLayout(titles);
    row->addStretch(1);
    done_ =
        DebugPanelStyle::button(QStringLiteral("Done"), QString(), 12, QFont::Normal, ButtonStyle::bordered, header);
    // Done and Escape (through reject) both go through dismiss, so running work is handled the
    // same way either way.
    connect(done_, &QPushButton::clicked, this, &BasicCodeSharingSheet::dismiss);
    row->addWidget(done_);
    return header;
}

// The upload card and the result box share one pane; refresh() shows the card until shareResult_
// is set and the result box after.
QWidget* BasicCodeSharingSheet::buildUploadPane()
{
    auto* pane = new QWidget(this);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);

    uploadCard_ = box(QStringLiteral("uploadCard"), QStringLiteral("white"), 14, 9, pane);
    uploadCard_->layout()->addWidget(labelledRow(
        QStringLiteral("doc.text"), textLabel(inputs_.initialTitle, 11, QFont::DemiBold, Palette::primaryText, nullptr),
        11, Palette::primaryText, uploadCard_));
    // The note is chosen once from initialFileURL; without a saved file the upload button also
    // stays disabled in refresh().
    uploadNote_ = textLabel(
        inputs_.initialFileURL
            ? QStringLiteral("The project folder, current editor contents, imported modules, and linked files will be "
                             "packaged into a ZIP. Anyone with its code can download a copy. Review project contents "
                             "for private information first.")
            : QStringLiteral(
                  "Save this .sb file first. Project sharing needs its folder so imported modules and linked "
                  "assets can be included."),
        10, QFont::Normal, Palette::secondaryText, uploadCard_, false, true);
    uploadCard_->layout()->addWidget(uploadNote_);
    uploadButton_ = DebugPanelStyle::button(QStringLiteral("Upload Project"), QStringLiteral("arrow.up.doc.fill"), 13,
                                            QFont::DemiBold, ButtonStyle::prominent, uploadCard_);
    connect(uploadButton_, &QPushButton::clicked, this, &BasicCodeSharingSheet::upload);
    uploadCard_->layout()->addWidget(uploadButton_);
    layout->addWidget(uploadCard_);

    resultBox_ = new QWidget(pane);
    auto* result = new QVBoxLayout(resultBox_);
    result->setContentsMargins(0, 0, 0, 0);
    result->setSpacing(12);
    result->addWidget(
        labelledRow(QStringLiteral("checkmark.seal.fill"),
                    textLabel(QStringLiteral("Your program is online"), 13, QFont::DemiBold, Palette::green, nullptr),
                    13, Palette::green, resultBox_));
    codeLabel_ = textLabel(QString(), 34, QFont::Bold, Palette::primaryText, resultBox_, true);
    QFont codeFont = codeLabel_->font();
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    codeLabel_->setFont(codeFont);
    codeLabel_->setAlignment(Qt::AlignCenter);
    codeLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    codeLabel_->setObjectName(QStringLiteral("shareCode"));
    codeLabel_->setStyleSheet(QStringLiteral("#shareCode { color: %1; background: white; border: 1px solid %2;"
                                             " border-radius: 9px; padding: 14px 0; }")
                                  .arg(Palette::css(Palette::primaryText), Palette::css(Palette::separator)));
    result->addWidget(codeLabel_);
    auto* linkRow = new QHBoxLayout;
    linkRow->setSpacing(8);
    linkLabel_ = textLabel(QString(), 10, QFont::Normal, Palette::secondaryText, resultBox_, true);
    linkLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // With the horizontal size hint ignored, a long link is clipped instead of widening the
    // fixed-size sheet.
    linkLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    linkRow->addWidget(linkLabel_, 1);
    copyCode_ = DebugPanelStyle::button(QStringLiteral("Copy Code"), QStringLiteral("doc.on.doc"), 11, QFont::Normal,
                                        ButtonStyle::prominent, resultBox_);
    copyLink_ = DebugPanelStyle::button(QStringLiteral("Copy Link"), QStringLiteral("link"), 11, QFont::Normal,
                                        ButtonStyle::bordered, resultBox_);
    // Dereferencing shareResult_ relies on these buttons living in the result box, which refresh()
    // shows only once a result is set.
    connect(copyCode_, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->clear();
        QGuiApplication::clipboard()->setText(QString::fromStdString(shareResult_->code));
    });
    connect(copyLink_, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->clear();
        QGuiApplication::clipboard()->setText(QString::fromStdString(shareResult_->url));
    });
    linkRow->addWidget(copyCode_);
    linkRow->addWidget(copyLink_);
    result->addLayout(linkRow);
    result->addWidget(textLabel(
        QStringLiteral("Anyone with this code can download a copy. Your local file and editor tab are unchanged."), 10,
        QFont::Normal, Palette::secondaryText, resultBox_, false, true));
    layout->addWidget(resultBox_);
    return pane;
}

QWidget* BasicCodeSharingSheet::buildDownloadPane()
{
    auto* pane = new QWidget(this);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    codeField_ = new QLineEdit(pane);
    codeField_->setPlaceholderText(QStringLiteral("ABC234"));
    codeField_->setAccessibleName(QStringLiteral("Share code"));
    codeField_->setFont(orvantaFont(20, QFont::DemiBold, true));
    // Programmatic setText in codeEdited also raises textChanged, so sanitizing is applied again
    // to the text it writes back.
    connect(codeField_, &QLineEdit::textChanged, this, &BasicCodeSharingSheet::codeEdited);
    layout->addWidget(codeField_);
    downloadButton_ = DebugPanelStyle::button(QStringLiteral("Download Project"), QStringLiteral("arrow.down.doc.fill"),
                                              13, QFont::DemiBold, ButtonStyle::prominent, pane);
    connect(downloadButton_, &QPushButton::clicked, this, &BasicCodeSharingSheet::download);
    layout->addWidget(downloadButton_);

    // Hidden by refresh() until a project has been hydrated.
    downloadedCard_ = box(QStringLiteral("downloadedCard"), Palette::css(Palette::panel, 0.65), 12, 8, pane);
    downloadedTitle_ = textLabel(QString(), 12, QFont::DemiBold, Palette::green, nullptr);
    downloadedCard_->layout()->addWidget(
        labelledRow(QStringLiteral("checkmark.circle.fill"), downloadedTitle_, 12, Palette::green, downloadedCard_));
    downloadedNote_ = textLabel(QString(), 10, QFont::Normal, Palette::secondaryText, downloadedCard_, false, true);
    downloadedCard_->layout()->addWidget(downloadedNote_);
    downloadedPath_ = new QPlainTextEdit(downloadedCard_);
    downloadedPath_->setObjectName(QStringLiteral("downloadedPath"));
    downloadedPath_->setReadOnly(true);
    downloadedPath_->setAccessibleName(QStringLiteral("Installed program file"));
    downloadedPath_->setWordWrapMode(QTextOption::WrapAnywhere);
    downloadedPath_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    downloadedPath_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    downloadedPath_->setFrameShape(QFrame::NoFrame);
    downloadedPath_->setFont(orvantaFont(9, QFont::Normal, true));
    downloadedPath_->setStyleSheet(QStringLiteral("#downloadedPath { color: %1; background: white; border-radius: 7px;"
                                                  " padding: 8px; }")
                                       .arg(Palette::css(Palette::secondaryText)));
    // At most two lines.
    downloadedPath_->setFixedHeight(QFontMetrics(downloadedPath_->font()).lineSpacing() * 2 + 24);
    downloadedCard_->layout()->addWidget(downloadedPath_);
    openProject_ = DebugPanelStyle::button(QStringLiteral("Open Hydrated Project"), QStringLiteral("folder.badge.plus"),
                                           13, QFont::DemiBold, ButtonStyle::prominent, downloadedCard_);
    connect(openProject_, &QPushButton::clicked, this, [this] {
        // The project is copied out before the callback runs; without a callback the button only
        // closes the sheet.
        const BasicHydratedProject project = *downloadedProject_;
        if (inputs_.onOpenDownloadedProject)
            inputs_.onOpenDownloadedProject(QString::fromStdString(project.entryPoint.string()),
                                            QString::fromStdString(project.title));
        // Opening a project always closes the sheet afterwards.
        dismiss();
    });
    downloadedCard_->layout()->addWidget(openProject_);
    layout->addWidget(downloadedCard_);
    return pane;
}

QWidget* BasicCodeSharingSheet::buildErrorBanner()
{
    // Built in both modes and shown only while errorMessage_ is non-empty.
    errorBox_ = new QWidget(this);
    errorBox_->setObjectName(QStringLiteral("errorBanner"));
    errorBox_->setAttribute(Qt::WA_StyledBackground);
    errorBox_->setStyleSheet(QStringLiteral("#errorBanner { background: rgba(255, 0, 0, 0.08); border-radius: 7px; }"));
    auto* row = new QHBoxLayout(errorBox_);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(6);
    row->addWidget(symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), 10, Qt::red, errorBox_), 0,
                   Qt::AlignTop);
    errorText_ = textLabel(QString(), 10, QFont::Normal, Qt::red, errorBox_, false, true);
    errorText_->setAccessibleName(QStringLiteral("Error"));
    row->addWidget(errorText_, 1);
    return errorBox_;
}

// Safe to call any number of times: each call rewrites every derived property from the current
// state and keeps none of its own.
void BasicCodeSharingSheet::refresh()
{
    if (inputs_.mode == BasicCodeSharingMode::upload) {
        uploadCard_->setVisible(!shareResult_);
        resultBox_->setVisible(shareResult_.has_value());
        setButtonTitle(uploadButton_,
                       isWorking_ ? QStringLiteral("Packaging & Uploading…") : QStringLiteral("Upload Project"));
        // Upload needs a non-blank source and a saved file; a source of only spaces and newlines
        // trims to empty and leaves the button disabled.
        uploadButton_->setEnabled(!isWorking_ && !inputs_.initialSource.trimmed().isEmpty() && inputs_.initialFileURL);
        if (shareResult_) {
            codeLabel_->setText(QString::fromStdString(shareResult_->code));
            linkLabel_->setText(QString::fromStdString(shareResult_->url));
        }
    } else {
        setButtonTitle(downloadButton_,
                       isWorking_ ? QStringLiteral("Downloading…") : QStringLiteral("Download Project"));
        // Download is enabled only for exactly six characters after sanitizing: "AB23" gives four
        // and stays disabled.
        downloadButton_->setEnabled(!isWorking_ && shareCode_.size() == 6);
        downloadedCard_->setVisible(downloadedProject_.has_value());
        if (downloadedProject_) {
            downloadedTitle_->setText(QString::fromStdString(downloadedProject_->title));
            // The file count comes from the hydrated project and, as counted when hydrating,
            // includes folders as well as files.
            downloadedNote_->setText(QStringLiteral("The download passed its SHA-256 check. %1 file(s) are hydrated "
                                                    "locally. Your current tab has not been changed.")
                                         .arg(downloadedProject_->fileCount));
            downloadedPath_->setPlainText(QString::fromStdString(downloadedProject_->entryPoint.string()));
        }
    }
    errorText_->setText(errorMessage_);
    errorBox_->setVisible(!errorMessage_.isEmpty());
}

// When sanitizing changes the text, it is written back and this call stops; the write-back raises
// textChanged again, and once sanitizing leaves the text as it is, that nested call stores
// shareCode_ and refreshes.
void BasicCodeSharingSheet::codeEdited(const QString& text)
{
    const QString sanitized = QString::fromStdString(ORVRegistryClient::sanitizeShareCodeInput(text.toStdString()));
    if (sanitized != text) {
        codeField_->setText(sanitized);
        return;
    }
    shareCode_ = sanitized;
    refresh();
}

// The error from an earlier attempt is cleared first, so the banner disappears while the new
// upload runs.
void BasicCodeSharingSheet::upload()
{
    errorMessage_.clear();
    isWorking_ = true;
    refresh();
    // Packing blocks the GUI thread; the working texts are shown first.
    QTimer::singleShot(0, this, [this] {
        std::string archive;
        try {
            // upload() is public and can run even though the button is disabled without a file, so
            // the missing file is reported as a failure here.
            if (!inputs_.initialFileURL) throw BasicPlatformError("Could not read the program file", ENOENT);
            archive = BasicProjectArchive::makeArchive(inputs_.initialFileURL->toStdString(),
                                                       inputs_.initialSource.toStdString());
        } catch (...) {
            fail(std::current_exception());
            return;
        }
        // The worker lambda captures its own copies of the client, the packed archive and the
        // title, so the background work reads no member of the sheet.
        runSharingTask<ORVRegistryShareUpload>(
            this,
            [client = inputs_.client, archive = std::move(archive), title = inputs_.initialTitle.toStdString()] {
                return client.uploadProject(archive, title);
            },
            [this](SharingOutcome<ORVRegistryShareUpload> outcome) { finishUpload(std::move(outcome)); });
    });
}

// Either stores the result or reports the error; both branches end the work through endWork.
void BasicCodeSharingSheet::finishUpload(SharingOutcome<ORVRegistryShareUpload> outcome)
{
    if (outcome.error) return fail(outcome.error);
    shareResult_ = std::move(outcome.value);
    endWork();
}

void BasicCodeSharingSheet::download()
{
    errorMessage_.clear();
    // Dropping the earlier project hides the downloaded card while the new download runs.
    downloadedProject_.reset();
    isWorking_ = true;
    refresh();
    runSharingTask<ORVRegistryProjectDownload>(
        this, [client = inputs_.client, code = shareCode_.toStdString()] { return client.downloadProject(code); },
        [this](SharingOutcome<ORVRegistryProjectDownload> outcome) { finishDownload(std::move(outcome)); });
}

// A transport error and a hydration failure are merged into one `error`, and only the
// wrong-share-format case is retried as a single program; isWorking_ stays true across that retry.
void BasicCodeSharingSheet::finishDownload(SharingOutcome<ORVRegistryProjectDownload> outcome)
{
    std::exception_ptr error = outcome.error;
    if (!error) {
        try {
            downloadedProject_ = BasicProjectArchive::hydrate(outcome.value->archive, outcome.value->code);
            // On success endWork clears isWorking_ and refreshes, so the downloaded card appears.
            return endWork();
        } catch (...) {
            error = std::current_exception();
        }
    }
    // The retry reuses the same shareCode_, so it depends on the field not having been edited
    // since the download began.
    if (isWrongShareFormat(error)) return downloadSingleProgram();
    fail(error);
}

// Legacy shares carry one program's source and title rather than a project archive; hydrateLegacy
// installs it as a single file.
void BasicCodeSharingSheet::downloadSingleProgram()
{
    runSharingTask<ORVRegistrySharedProgram>(
        this, [client = inputs_.client, code = shareCode_.toStdString()] { return client.downloadBasic(code); },
        [this](SharingOutcome<ORVRegistrySharedProgram> outcome) {
            if (outcome.error) return fail(outcome.error);
            try {
                downloadedProject_ = BasicProjectArchive::hydrateLegacy(outcome.value->source, outcome.value->title,
                                                                        outcome.value->code);
            } catch (...) {
                return fail(std::current_exception());
            }
            endWork();
        });
}

// The message is stored before endWork so its refresh shows the banner.
void BasicCodeSharingSheet::fail(const std::exception_ptr& error)
{
    errorMessage_ = describe(error);
    endWork();
}

// While work ran, dismiss left deletion to this point; once the sheet has been dismissed the
// result is dropped and the sheet deletes itself instead of refreshing.
void BasicCodeSharingSheet::endWork()
{
    isWorking_ = false;
    if (isDismissed_) {
        deleteLater();
        return;
    }
    refresh();
}

// Repeated calls do nothing after the first. The sheet hides and announces its dismissal at once,
// but deletes itself now only when no work is running.
void BasicCodeSharingSheet::dismiss()
{
    if (isDismissed_) return;
    isDismissed_ = true;
    hide();
    emit dismissed();
    if (!isWorking_) deleteLater();
}
