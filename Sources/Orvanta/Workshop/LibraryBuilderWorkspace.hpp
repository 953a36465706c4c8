#pragma once
// The library workshop, the main window's second workspace: it owns the package state the pages
// show and edit (LibraryWorkshopState), picks the welcome, create or project screen, answers the
// ribbon's commands, presents its sheets, asks before closing unsaved code, shows failures in one
// alert and keeps a status footer. It reports its context to the main window through the inputs.
#include "Shelf/ORVRegistryShelfState.hpp"
#include "Workshop/LibraryWorkshopPackageLoading.hpp"
#include "Workshop/LibraryWorkshopState.hpp"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>

class ORVRegistryShelfView;
class LibraryWorkshopStatusFooter;
#include <QDialog>
#include <QMessageBox>
class QStackedWidget;

class LibraryBuilderWorkspace : public QWidget {
    Q_OBJECT
public:
    explicit LibraryBuilderWorkspace(QWidget* parent = nullptr);
    ~LibraryBuilderWorkspace() override;

    const LibraryWorkshopState& state() const { return state_; }
    // Every write of the state goes through here: `changed` follows, the context is reported when
    // the page, the open package or its kind moved, and raised sheet and alert flags present them.
    void update(const std::function<void(LibraryWorkshopState&)>& change);

    LibraryWorkshopInputs& inputs() { return inputs_; }
    // Shown (true) or hidden behind the code editor: inert and transparent to input while hidden.
    void setActive(bool active);

    // Where the welcome, create and project screens go (each a slot with a vertical layout).
    QWidget* welcomeSlot() const { return welcomeSlot_; }
    QWidget* createSlot() const { return createSlot_; }
    QWidget* projectSlot() const { return projectSlot_; }
    // The screen on show: one of the three slots.
    QWidget* currentScreen() const;

    // Sheets made by their own subsystems; each is presented while its flag is raised and lowers it
    // when it closes.
    std::function<QDialog*(LibraryBuilderWorkspace&)> makeDictionaryTools;
    std::function<QDialog*(LibraryBuilderWorkspace&)> makeNativeLibraryManager;
    // The package dictionary commands, installed by the dictionary builder.
    std::function<void()> saveDictionaryDescriptions;
    std::function<void()> refreshDictionarySymbols;
    std::function<void()> loadDictionaryDescriptions;

    // First showing: the project root lookup and the first context report.
    void prepareWorkspace();
    void publishContext();
    // The ribbon's commands as they arrive on the command center.
    void handleCommand(const QString& name, const QVariant& object);

    // Opening, creating and closing packages, and their source files.
    void openNativeLibrary();
    void loadPackage(const std::filesystem::path& url); // throws with a user-facing message
    void openDownloadedPackage(const std::filesystem::path& folder);
    void closePackage();
    void createLibrary();
    void selectSourceFile(const std::filesystem::path& url);
    bool saveSource();
    void copyExampleToClipboard();
    // An edit of the shown source file; unsaved until saveSource().
    void setSourceText(const QString& text);
    static QString makeIdentifier(const QString& name);
    QString currentLibraryName() const;
    int declaredSubroutineCount() const;

    // Validation, installation and the dependency review.
    void buildLibrary();
    void installSourceLibrary();
    QStringList hostLinkDependencyBlockerDetails() const;
    void refreshDependencyInspections(const std::filesystem::path& packageFolder);
    void handlePackageManifestSaved(const std::optional<BasicSwiftLibraryManifest>& nativeManifest,
                                    const std::optional<BasicSourceLibraryManifest>& sourceManifest);
    // Where installed source libraries go (<data>/Orvanta/SourceLibraries unless set).
    std::filesystem::path sourceLibraryFolder;
    // The dependency review itself (the package inspector unless replaced); runs off the GUI thread.
    using DependencyInspector = std::function<std::vector<BasicSwiftPackageDependencyInspection>(
        const std::filesystem::path& package, const std::optional<std::filesystem::path>& projectRoot,
        const std::optional<std::filesystem::path>& resolutionBase,
        const std::function<void(const std::string&)>& progress)>;
    DependencyInspector inspectDependencies;
    // How long the dependency review may run before the workshop stops waiting (20 s).
    int dependencyWatchdogMilliseconds = 20000;

    // Raises the "Library Workshop" alert with `message`.
    void showError(const QString& message);
    // The alert, the unsaved-code confirmation and the shelf while they are shown.
    QMessageBox* errorAlert() const { return errorAlert_.data(); }
    QMessageBox* unsavedCloseConfirmation() const { return unsavedClose_.data(); }
    ORVRegistryShelfView* shelf() const;
    // The Shelf command: a fresh registry shelf over the workshop.
    void presentShelf();

    // Convenience reads of the state the registry shelf relies on.
    const std::optional<std::filesystem::path>& packageURL() const { return state_.packageURL; }
    const std::optional<std::filesystem::path>& sourceURL() const { return state_.sourceURL; }
    const QString& sourceText() const { return state_.sourceText; }
    bool sourceIsDirty() const { return state_.sourceIsDirty; }
    const QString& status() const { return state_.status; }

    // The package the Open command loads: the open dialog unless replaced (absent: cancelled).
    std::function<std::optional<std::filesystem::path>()> choosePackageToOpen;
    // Shows a folder in the file manager (the Show Folder command).
    std::function<void(const QString& folder)> revealFolder;

    // Where the shelf's registry client and the publisher token come from.
    std::function<ORVRegistryClient()> makeRegistryClient;
    ORVRegistryShelfPublisherTokens publisherTokens;

signals:
    void changed();
    // A downloaded package finished loading (true) or could not be opened (false).
    void packageLoaded(bool opened);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setStatus(const QString& text);
    void applyLoadedPackage(LibraryWorkshopLoadedPackage loaded);
    void presentFlags(const LibraryWorkshopState& before);
    void presentSheet(QPointer<QDialog>& sheet, QDialog* made, bool LibraryWorkshopState::*flag);
    void presentUnsavedClose();
    void presentErrorAlert();
    void refreshScreen();

    LibraryWorkshopState state_;
    LibraryWorkshopInputs inputs_;
    bool prepared_ = false;
    QStackedWidget* screens_ = nullptr;
    QWidget* welcomeSlot_ = nullptr;
    QWidget* createSlot_ = nullptr;
    QWidget* projectSlot_ = nullptr;
    LibraryWorkshopStatusFooter* footer_ = nullptr;
    QPointer<QDialog> shelf_;
    QPointer<QDialog> dictionaryTools_;
    QPointer<QDialog> nativeLibraryManager_;
    QPointer<QMessageBox> errorAlert_;
    QPointer<QMessageBox> unsavedClose_;
};
