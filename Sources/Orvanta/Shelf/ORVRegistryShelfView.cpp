/*
 * Builds the modal shelf dialog around a model it owns: a header with the publish controls, the
 * browser column beside the detail area, and a footer status line. Every changed signal of the
 * model runs render, which repaints the header buttons and footer from the state and then lets
 * renderDialogs open any confirmation the state asks for. Each confirmation's answer goes back to
 * the model as one call, which is expected to clear the request. The model's open runs from the
 * event loop, after construction has finished.
 */
#include "Shelf/ORVRegistryShelfView.hpp"

#include "Sharing/ORVRegistryPublisherCredentials.hpp"
#include "Shelf/ORVRegistryShelfBrowser.hpp"
#include "Shelf/ORVRegistryShelfDetail.hpp"
#include "Shelf/ORVRegistryShelfInstalls.hpp"
#include "Shelf/ORVRegistryShelfModel.hpp"
#include "Shelf/ORVRegistryShelfWidgets.hpp"

#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaPlatformWording.hpp"
#include "Shell/OrvantaSymbols.hpp"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

using namespace ORVRegistryShelfWidgets;
namespace P = OrvantaPalette;

namespace {

// Built with an explicit length, so the name needs no terminating null.
const QString deploymentTool = QString::fromUtf8(ORVRegistryPublisherCredentials::deploymentToolName.data(),
                                                 ORVRegistryPublisherCredentials::deploymentToolName.size());

// Returns the bar and hands its row layout back through the row reference; callers must add their
// widgets to that row.
QWidget* bar(QWidget* parent, int height, int inset, int spacing, QHBoxLayout*& row)
{
    auto* made = new QWidget(parent);
    made->setFixedHeight(height);
    made->setAttribute(Qt::WA_StyledBackground);
    made->setObjectName(QStringLiteral("shelfBar"));
    // The id selector keeps the background on the bar itself; a bare rule would repaint every
    // child widget too.
    made->setStyleSheet(QStringLiteral("#shelfBar { background: %1; }").arg(P::css(P::editorHeader)));
    row = new QHBoxLayout(made);
    row->setContentsMargins(inset, 0, inset, 0);
    row->setSpacing(spacing);
    return made;
}

} // namespace

ORVRegistryShelfView::ORVRegistryShelfView(ORVRegistryShelfInputs inputs, QWidget* parent)
    : QDialog(parent), model_(new ORVRegistryShelfModel(std::move(inputs), this))
{
    setWindowTitle(QStringLiteral("ORV Library Shelf"));
    setModal(true);
    setMinimumSize(900, 610);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, P::window);
    setPalette(background);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    column->addWidget(orvantaSeparatorLine(this));
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    browser_ = new ORVRegistryShelfBrowser(*model_, this);
    // Attached once the browser exists, since both the model and the browser are handed to it.
    ORVRegistryShelfInstalls::attach(*model_, *browser_);
    body->addWidget(browser_);
    body->addWidget(verticalSeparator(this));
    // Stretch 1 gives the detail area all the width the browser does not take.
    body->addWidget(new ORVRegistryShelfDetail(*model_, this), 1);
    column->addLayout(body, 1);
    column->addWidget(orvantaSeparatorLine(this));
    column->addWidget(makeFooter());

    // Connected before the first render so no state change between here and open is missed.
    connect(model_, &ORVRegistryShelfModel::changed, this, &ORVRegistryShelfView::render);
    connect(model_, &ORVRegistryShelfModel::dismissRequested, this, &QDialog::accept);
    render();
    // The store and the first page are read once the sheet is on its way to the screen.
    QTimer::singleShot(0, model_, &ORVRegistryShelfModel::open);
}

QString ORVRegistryShelfView::registryHost()
{
    // Only the host part is kept: no scheme, port or path.
    return QUrl(QString::fromStdString(ORVRegistryClient::productionBaseURL())).host();
}

QWidget* ORVRegistryShelfView::makeHeader()
{
    QHBoxLayout* row = nullptr;
    QWidget* header = bar(this, 62, 18, 10, row);
    row->addWidget(symbol(QStringLiteral("cloud.fill"), 20, P::blue, header));
    auto* titleBlock = new QWidget(header);
    auto* titles = new QVBoxLayout(titleBlock);
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(2);
    titles->addWidget(label(QStringLiteral("ORV Library Shelf"), 16, QFont::DemiBold, P::primaryText, titleBlock));
    titles->addWidget(label(QStringLiteral("Browse, install and publish Didir Odizu libraries"), 10, QFont::Normal,
                            P::secondaryText, titleBlock));
    row->addWidget(titleBlock, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // The token and publish buttons are created only when a library is open, and always together;
    // render relies on that pairing.
    if (model_->inputs().currentPackageURL) {
        tokenButton_ = new QPushButton(header);
        tokenButton_->setObjectName(QStringLiteral("tokenButton"));
        tokenButton_->setToolTip(
            OrvantaPlatformWording::worded(QStringLiteral("Import the private .publisher-token file created by ") +
                                           deploymentTool + QStringLiteral(". It is saved in macOS Keychain.")));
        connect(tokenButton_, &QPushButton::clicked, this, &ORVRegistryShelfView::chooseTokenFile);
        row->addWidget(tokenButton_);
        publishButton_ = new QPushButton(header);
        publishButton_->setObjectName(QStringLiteral("publishButton"));
        publishButton_->setIcon(OrvantaSymbols::icon(QStringLiteral("arrow.up.cloud"), 14, Qt::white));
        publishButton_->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: white; border-radius: 6px; padding: 4px 10px; } "
                           "QPushButton:disabled { background: %2; }")
                .arg(P::css(P::blue), P::css(P::blue, 0.4)));
        connect(publishButton_, &QPushButton::clicked, model_, &ORVRegistryShelfModel::publishCurrentPackage);
        row->addWidget(publishButton_);
    }
    auto* done = new QPushButton(QStringLiteral("Done"), header);
    // Without this, Return pressed in the dialog could trigger Done as the default button.
    done->setAutoDefault(false);
    connect(done, &QPushButton::clicked, this, &QDialog::reject); // Escape does the same
    row->addWidget(done);
    return header;
}

QWidget* ORVRegistryShelfView::makeFooter()
{
    QHBoxLayout* row = nullptr;
    QWidget* footer = bar(this, 36, 14, 8, row);
    auto* spinner = new QProgressBar(footer);
    spinner->setObjectName(QStringLiteral("footerProgress"));
    // A 0 to 0 range makes the bar an indeterminate busy indicator rather than a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(16, 6);
    progress_ = spinner;
    row->addWidget(progress_);
    footerSymbol_ = new QLabel(footer);
    footerSymbol_->setObjectName(QStringLiteral("footerSymbol"));
    row->addWidget(footerSymbol_);
    message_ = label({}, 10, QFont::Normal, P::secondaryText, footer);
    message_->setObjectName(QStringLiteral("footerMessage"));
    message_->setWordWrap(true);
    // At most two lines of the message show; longer text is cut off.
    message_->setMaximumHeight(message_->fontMetrics().lineSpacing() * 2);
    row->addWidget(message_, 1);
    auto* host = label(registryHost(), 9, QFont::Normal, P::secondaryText, footer, true);
    host->setObjectName(QStringLiteral("registryHost"));
    row->addWidget(host);
    return footer;
}

void ORVRegistryShelfView::render()
{
    const auto& state = model_->state();
    // Checking tokenButton_ covers publishButton_ too, as both exist or neither does.
    if (tokenButton_) {
        const bool ready = state.publisherTokenConfigured;
        tokenButton_->setText(ready ? QStringLiteral("Publisher Ready") : QStringLiteral("Set Publisher Token"));
        tokenButton_->setIcon(
            OrvantaSymbols::icon(ready ? QStringLiteral("key.fill") : QStringLiteral("key"), 14, P::primaryText));
        publishButton_->setText(state.isPublishing ? QStringLiteral("Publishing…")
                                                   : QStringLiteral("Publish Current Library"));
        // Publishing is also blocked while a download runs, not only while a publish does.
        publishButton_->setEnabled(!state.isPublishing && !state.isDownloading);
    }
    // An error wins over the status: while errorMessage is non-empty the footer shows it in red
    // with a warning symbol, and the status message is hidden.
    const bool failed = !state.errorMessage.empty();
    // The spinner and the symbol take turns in the same place; exactly one is visible.
    progress_->setVisible(state.isBusy());
    footerSymbol_->setVisible(!state.isBusy());
    footerSymbol_->setAccessibleName(failed ? QStringLiteral("exclamationmark.triangle") : QStringLiteral("cloud"));
    footerSymbol_->setPixmap(failed ? OrvantaSymbols::pixmap(QStringLiteral("exclamationmark.triangle"), 13, Qt::red)
                                    : OrvantaSymbols::pixmap(QStringLiteral("cloud"), 13, P::blue));
    message_->setText(text(failed ? state.errorMessage : state.statusMessage));
    message_->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                .arg(failed ? QColor(Qt::red).name() : P::css(P::secondaryText)));
    renderDialogs();
}

QMessageBox* ORVRegistryShelfView::confirmation(const QString& title, const QString& message)
{
    // Each box deletes itself when closed, which makes its QPointer member null; the title doubles
    // as object name so a box can be found by it.
    auto* box = new QMessageBox(QMessageBox::Warning, title, message, QMessageBox::NoButton, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(title);
    return box;
}

void ORVRegistryShelfView::renderDialogs()
{
    const auto& state = model_->state();
    // render runs on every state change, so the pointer check keeps one box per request while the
    // state flag stays set until the model answers.
    if (state.packageToRemove && !removalDialog_) {
        removalDialog_ = confirmation(QStringLiteral("Remove downloaded package source?"),
                                      QStringLiteral("Only the downloaded source copy is removed. The verified ZIP "
                                                     "archive remains cached; native providers already linked into "
                                                     "the host are not unlinked."));
        QPushButton* remove =
            removalDialog_->addButton(QStringLiteral("Remove Local Source"), QMessageBox::DestructiveRole);
        removalDialog_->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        // The box is captured as a raw pointer because the QPointer is cleared first thing;
        // anything but the Remove button, including Escape or closing, cancels.
        connect(removalDialog_, &QMessageBox::finished, this, [this, box = removalDialog_.data(), remove] {
            removalDialog_ = nullptr; // a new request may ask again at once

            if (box->clickedButton() == remove) {
                model_->confirmRemoval();
            } else {
                model_->cancelRemoval();
            }
        });
        // open shows the box window-modal and returns at once, so rendering goes on and the answer
        // arrives through finished.
        removalDialog_->open();
    }
    if (state.showingPublishConfirmation && !publishDialog_) {
        publishDialog_ = confirmation(
            QStringLiteral("Publish this library publicly?"),
            QStringLiteral("Anyone can browse and download this package from the ORV Library Shelf. Review the package "
                           "for credentials, private data and files you do not intend to share. Build caches and "
                           "compiled artifacts are excluded; source files and included assets are published."));
        QPushButton* publish =
            publishDialog_->addButton(QStringLiteral("Publish Publicly"), QMessageBox::DestructiveRole);
        publishDialog_->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        connect(publishDialog_, &QMessageBox::finished, this, [this, box = publishDialog_.data(), publish] {
            publishDialog_ = nullptr; // a new request may ask again at once

            if (box->clickedButton() == publish) {
                model_->performConfirmedPublish();
            } else {
                model_->cancelPublish();
            }
        });
        publishDialog_->open();
    }
    // Three outcomes: save then open, discard then open, or keep the current library for any other
    // way the box closes.
    if (state.showingOpenDownloadedPackageConfirmation && !replaceDialog_) {
        replaceDialog_ = confirmation(QStringLiteral("Replace your current library?"),
                                      QStringLiteral("Your current library has unsaved changes. Save or discard them "
                                                     "before switching to the downloaded package."));
        QPushButton* save =
            replaceDialog_->addButton(QStringLiteral("Save Current Library & Open"), QMessageBox::AcceptRole);
        QPushButton* discard =
            replaceDialog_->addButton(QStringLiteral("Discard Changes & Open"), QMessageBox::DestructiveRole);
        replaceDialog_->addButton(QStringLiteral("Keep Current Library"), QMessageBox::RejectRole);
        connect(replaceDialog_, &QMessageBox::finished, this, [this, box = replaceDialog_.data(), save, discard] {
            replaceDialog_ = nullptr; // a new request may ask again at once

            if (box->clickedButton() == save) {
                model_->saveAndOpenPendingPackage();
            } else if (box->clickedButton() == discard) {
                model_->discardAndOpenPendingPackage();
            } else {
                model_->keepCurrentLibrary();
            }
        });
        replaceDialog_->open();
    }
}

void ORVRegistryShelfView::chooseTokenFile()
{
    QFileDialog dialog(this, QStringLiteral("Import Registry Publisher Token"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Import Token"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Leaves the platform's native file dialog allowed.
    dialog.setOption(QFileDialog::DontUseNativeDialog, false);
    // The expected file name starts with a dot, so it is preselected and the filter below includes
    // hidden entries or it would not be listed.
    dialog.selectFile(QStringLiteral(".publisher-token"));
    dialog.setFilter(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    dialog.setToolTip(OrvantaPlatformWording::worded(QStringLiteral("Choose the .publisher-token file created by ") +
                                                     deploymentTool +
                                                     QStringLiteral(". The token will be stored in macOS Keychain.")));
    // Cancelling or confirming without a file does nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    // Only the first selected file is imported; the path goes to the model as a std::string.
    model_->importPublisherToken(dialog.selectedFiles().constFirst().toStdString());
}
