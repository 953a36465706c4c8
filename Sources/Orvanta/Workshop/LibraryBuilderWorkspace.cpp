/*
 * Hosts the library workshop as a stack of three slot widgets plus a status footer, all driven by
 * one LibraryWorkshopState. Every change goes through update, which snapshots the old state,
 * applies the change, switches the visible slot, emits changed and reports the context when the
 * page or package kind moved. update then turns newly raised flags into sheets and alerts. Each
 * sheet or alert lowers its own flag when it finishes. Ribbon commands arrive from the shared
 * command center and become flag raises or package operations.
 */
#include "Workshop/LibraryBuilderWorkspace.hpp"
#include "Workshop/LibraryWorkshopScreens.hpp"

#include "Workshop/LibraryWorkshopCommands.hpp"
#include "Workshop/LibraryWorkshopStatusFooter.hpp"
#include "Workshop/PackageDictionaryBuilder.hpp"

#include "Sharing/ORVRegistryPublisherCredentials.hpp"
#include "Shelf/ORVRegistryShelfView.hpp"

#include "Shell/OrvantaDesktopServices.hpp"
#include "Shell/OrvantaPalette.hpp"

#include "Foundation/BasicUserDirectories.hpp"

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace fs = std::filesystem;

namespace {

// Each slot is an empty, margin-free column for the screens installer to fill.
QWidget* makeSlot(QWidget* parent, const QString& name)
{
    auto* slot = new QWidget(parent);
    slot->setObjectName(name);
    auto* column = new QVBoxLayout(slot);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return slot;
}

} // namespace

LibraryBuilderWorkspace::LibraryBuilderWorkspace(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("libraryBuilderWorkspace"));
    // Default destination for installed source libraries; a public member, so it can be reassigned
    // after construction.
    sourceLibraryFolder = BasicUserDirectories::dataHomeDirectory() / "Orvanta" / "SourceLibraries";
    // A fresh client is built for each shelf, from the production base URL and the shared session.
    makeRegistryClient = [] {
        return ORVRegistryClient(ORVRegistryClient::productionBaseURL(), ORVRegistryClient::sharedSession());
    };
    publisherTokens = {&ORVRegistryPublisherCredentials::load,
                       [](const std::string& text) { ORVRegistryPublisherCredentials::save(text); }};
    revealFolder = [](const QString& folder) { OrvantaDesktopServices::revealInFileManager(folder); };
    // Runs before any command can arrive, so the dictionary hooks that handleCommand checks for
    // can already be set.
    PackageDictionaryBuilder::install(*this);

    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, OrvantaPalette::window);
    setPalette(colours);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    screens_ = new QStackedWidget(this);
    welcomeSlot_ = makeSlot(screens_, QStringLiteral("workshopWelcomeSlot"));
    createSlot_ = makeSlot(screens_, QStringLiteral("workshopCreateSlot"));
    projectSlot_ = makeSlot(screens_, QStringLiteral("workshopProjectSlot"));
    screens_->addWidget(welcomeSlot_);
    screens_->addWidget(createSlot_);
    screens_->addWidget(projectSlot_);
    column->addWidget(screens_, 1);
    footer_ = new LibraryWorkshopStatusFooter(this);
    column->addWidget(footer_);

    // Connected before the screens install, so commands posted by the screens reach handleCommand.
    connect(&LibraryWorkshopCommandCenter::defaultCenter(), &LibraryWorkshopCommandCenter::posted, this,
            &LibraryBuilderWorkspace::handleCommand);
    // Must follow the creation of the three slots, since the header describes them as where the
    // screens go.
    LibraryWorkshopScreens::install(*this);
    // Picks the first slot from the default state and fills the footer.
    refreshScreen();
}

LibraryBuilderWorkspace::~LibraryBuilderWorkspace() = default;

void LibraryBuilderWorkspace::update(const std::function<void(LibraryWorkshopState&)>& change)
{
    // A full copy of the state, needed so presentFlags can tell new flags and messages from ones
    // already shown.
    const LibraryWorkshopState before = state_;
    change(state_);
    refreshScreen();
    emit changed();
    // The context is reported only when one of its three parts changed, not on every edit.
    if (before.selectedPage != state_.selectedPage || before.isInProject() != state_.isInProject() ||
        before.isSourceLibrary() != state_.isSourceLibrary())
        publishContext();
    presentFlags(before);
}

void LibraryBuilderWorkspace::setActive(bool active)
{
    // Also hides from mouse input, not just disabling, so clicks pass through to whatever covers
    // the workshop.
    inputs_.isActive = active;
    setEnabled(active);
    setAttribute(Qt::WA_TransparentForMouseEvents, !active);
}

QWidget* LibraryBuilderWorkspace::currentScreen() const { return screens_->currentWidget(); }

void LibraryBuilderWorkspace::refreshScreen()
{
    // An open package always wins over a wanted create screen.
    if (state_.isInProject()) {
        // Takes precedence over showingCreate, so a create request made while a package is open
        // leaves the project screen up.
        screens_->setCurrentWidget(projectSlot_);
    } else {
        screens_->setCurrentWidget(state_.showingCreate ? createSlot_ : welcomeSlot_);
    }
    footer_->show(state_);
}

void LibraryBuilderWorkspace::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The prepared_ flag makes the project root lookup run on the first showing only.
    if (prepared_) return;
    prepared_ = true;
    prepareWorkspace();
}

void LibraryBuilderWorkspace::prepareWorkspace()
{
    // An existing root is kept; only a missing one is looked up.
    if (!state_.projectRoot) state_.projectRoot = LibraryWorkshopState::ownProjectRoot();
    // Reported directly because this assignment bypasses update, which would otherwise decide
    // whether to report.
    publishContext();
}

void LibraryBuilderWorkspace::publishContext()
{
    if (inputs_.onContextChanged)
        inputs_.onContextChanged(LibraryWorkshopPages::rawValue(state_.selectedPage), state_.isInProject(),
                                 state_.isSourceLibrary());
}

void LibraryBuilderWorkspace::handleCommand(const QString& name, const QVariant& object)
{
    using namespace LibraryWorkshopCommands;
    if (name == orvLibraryBuilderNew) {
        update([](LibraryWorkshopState& state) { state.showingCreate = true; });
    } else if (name == orvLibraryBuilderOpen) {
        openNativeLibrary();
    } else if (name == orvLibraryBuilderShelf) {
        update([](LibraryWorkshopState& state) { state.showingRegistryShelf = true; });
    } else if (name == orvLibraryBuilderGo) {
        // Any other payload type is ignored, as is a string that names no page.
        if (object.typeId() != QMetaType::QString) return;
        if (const auto page = LibraryWorkshopPages::fromRawValue(object.toString()))
            update([&](LibraryWorkshopState& state) { state.selectedPage = *page; });
    } else if (name == orvLibraryBuilderSaveCode) {
        saveSource();
    } else if (name == orvLibraryBuilderBuild) {
        buildLibrary();
    } else if (name == orvLibraryBuilderInstall) {
        installSourceLibrary();
    } else if (name == orvLibraryBuilderCopyExample) {
        copyExampleToClipboard();
    } else if (name == orvLibraryBuilderSaveDictionary) {
        if (saveDictionaryDescriptions) saveDictionaryDescriptions();
    } else if (name == orvLibraryBuilderRefreshDictionary) {
        if (refreshDictionarySymbols) refreshDictionarySymbols();
    } else if (name == orvLibraryBuilderShowFolder) {
        if (state_.packageURL && revealFolder) revealFolder(QString::fromStdString(state_.packageURL->string()));
    } else if (name == orvLibraryBuilderClose) {
        // Unsaved code raises the confirmation flag instead of closing; presentFlags then shows
        // the dialog on this same update.
        if (state_.sourceIsDirty) {
            update([](LibraryWorkshopState& state) { state.showingUnsavedClose = true; });
        } else {
            closePackage();
        }
    } else if (name == orvLibraryBuilderAdvancedDictionaries) {
        update([](LibraryWorkshopState& state) { state.showingDictionaryTools = true; });
    } else if (name == orvLibraryBuilderManageNative) {
        update([](LibraryWorkshopState& state) { state.showingNativeLibraryManager = true; });
    }
}

void LibraryBuilderWorkspace::setStatus(const QString& text)
{
    update([&](LibraryWorkshopState& state) { state.status = text; });
}

void LibraryBuilderWorkspace::showError(const QString& message)
{
    update([&](LibraryWorkshopState& state) {
        state.errorMessage = message;
        state.showingError = true;
    });
}

void LibraryBuilderWorkspace::presentFlags(const LibraryWorkshopState& before)
{
    // A live alert is reused rather than stacked; only its text is refreshed below.
    if (state_.showingError && !errorAlert_) presentErrorAlert();
    // A later failure while the alert is up replaces its message.
    if (state_.showingError && errorAlert_ && before.errorMessage != state_.errorMessage)
        errorAlert_->setText(state_.errorMessage);
    if (state_.showingUnsavedClose && !unsavedClose_) presentUnsavedClose();
    // The QPointer clears itself once the closed sheet deletes itself, so a later raise of the
    // flag can present a new one.
    if (state_.showingRegistryShelf && !shelf_) {
        ORVRegistryShelfInputs shelfInputs{
            state_.packageURL,
            state_.sourceIsDirty,
            [this] { return state_.sourceIsDirty ? saveSource() : true; },
            [this](const fs::path& folder) { openDownloadedPackage(folder); },
            makeRegistryClient(),
            ORVRegistryInstalledPackageStore(),
            publisherTokens,
        };
        auto* shelf = new ORVRegistryShelfView(std::move(shelfInputs), this);
        presentSheet(shelf_, shelf, &LibraryWorkshopState::showingRegistryShelf);
    }
    if (state_.showingDictionaryTools && !dictionaryTools_ && makeDictionaryTools) {
        QDialog* sheet = makeDictionaryTools(*this);
        if (sheet) sheet->setMinimumSize(1040, 700);
        presentSheet(dictionaryTools_, sheet, &LibraryWorkshopState::showingDictionaryTools);
    }
    if (state_.showingNativeLibraryManager && !nativeLibraryManager_ && makeNativeLibraryManager) {
        QDialog* sheet = makeNativeLibraryManager(*this);
        if (sheet) sheet->setMinimumSize(620, 420);
        presentSheet(nativeLibraryManager_, sheet, &LibraryWorkshopState::showingNativeLibraryManager);
    }
}

void LibraryBuilderWorkspace::presentSheet(QPointer<QDialog>& sheet, QDialog* made, bool LibraryWorkshopState::*flag)
{
    // A factory that returns nothing lowers the flag. Left raised, the flag would make every later
    // update try the factory again.
    if (!made) {
        update([&](LibraryWorkshopState& state) { state.*flag = false; });
        return;
    }
    sheet = made;
    // Delete-on-close is what empties the QPointer after the sheet finishes.
    made->setAttribute(Qt::WA_DeleteOnClose);
    made->setWindowModality(Qt::WindowModal);
    connect(made, &QDialog::finished, this, [this, flag] {
        // Lowers the flag only if it is still raised, avoiding a redundant update and changed
        // signal.
        if (state_.*flag) update([flag](LibraryWorkshopState& state) { state.*flag = false; });
    });
    // open shows the sheet window-modally and returns at once; the result arrives through
    // finished.
    made->open();
}

void LibraryBuilderWorkspace::presentErrorAlert()
{
    if (errorAlert_) errorAlert_->close();
    auto* alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Library Workshop"), state_.errorMessage,
                                  QMessageBox::NoButton, this);
    alert->setObjectName(QStringLiteral("workshopError"));
    alert->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    errorAlert_ = alert;
    // A finished alert lowers the flag only if it is still the current alert, or if none is
    // tracked.
    connect(alert, &QMessageBox::finished, this, [this, alert] {
        if (errorAlert_ == alert || !errorAlert_)
            update([](LibraryWorkshopState& state) { state.showingError = false; });
    });
    alert->open();
}

void LibraryBuilderWorkspace::presentUnsavedClose()
{
    auto* confirmation = new QMessageBox(QMessageBox::Question, QStringLiteral("You have unsaved library code"),
                                         QStringLiteral("You have unsaved library code"), QMessageBox::NoButton, this);
    confirmation->setObjectName(QStringLiteral("workshopUnsavedClose"));
    confirmation->setInformativeText(QStringLiteral("Your code changes have not been saved to the library package."));
    QPushButton* save = confirmation->addButton(QStringLiteral("Save and Close"), QMessageBox::AcceptRole);
    QPushButton* discard = confirmation->addButton(QStringLiteral("Discard Changes"), QMessageBox::DestructiveRole);
    QPushButton* keep = confirmation->addButton(QStringLiteral("Keep Editing"), QMessageBox::RejectRole);
    confirmation->setDefaultButton(keep);
    confirmation->setEscapeButton(keep);
    confirmation->setAttribute(Qt::WA_DeleteOnClose);
    unsavedClose_ = confirmation;
    // The buttons are captured so the result can be compared after the dialog has finished.
    connect(confirmation, &QMessageBox::finished, this, [this, confirmation, save, discard] {
        QAbstractButton* chosen = confirmation->clickedButton();
        // The flag is lowered before saving or closing, so their own updates do not see it raised.
        // A failed save leaves the package open, and Keep Editing or Escape only lowers the flag.
        update([](LibraryWorkshopState& state) { state.showingUnsavedClose = false; });
        if (chosen == save) {
            if (saveSource()) closePackage();
        } else if (chosen == discard) {
            closePackage();
        }
    });
    confirmation->open();
}

ORVRegistryShelfView* LibraryBuilderWorkspace::shelf() const
{
    // Null once the shelf has closed and deleted itself.
    return qobject_cast<ORVRegistryShelfView*>(shelf_.data());
}

void LibraryBuilderWorkspace::presentShelf()
{
    // If a shelf is already shown, raising the flag again presents nothing new.
    update([](LibraryWorkshopState& state) { state.showingRegistryShelf = true; });
}
