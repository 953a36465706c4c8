#pragma once
// The main window's road from a reviewed native package to a library Brisola can load: inspect
// the package, show a trust summary, and on approval run the checkout's host-link script on a
// worker thread, install the package as an enabled host-linked library and refresh the catalog.
// Works on the window's state (the pending and linking fields) and reports through the catalog's
// message and the status line.
#include <QObject>
#include <QPointer>
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>

class BasicSwiftLibraryParseResult;
class OrvantaMainWindowState;
class QMessageBox;
class QWidget;

class LibraryHostLink : public QObject {
    Q_OBJECT
public:
    // Dialogs are shown over `window`.
    LibraryHostLink(OrvantaMainWindowState& state, QWidget* window);

    // The handler of the workshop's onBuildSwiftLibrary.
    void build(const std::optional<std::filesystem::path>& packageURL, const QString& configuration);
    void chooseSwiftLibraryPackage();
    void inspectSwiftLibraryPackage(const std::filesystem::path& selection, const QString& configuration);
    void compilePendingSwiftLibrary();

    // The five-line trust summary of a parsed package.
    static QString trustSummary(const BasicSwiftLibraryParseResult& parsed, const QString& configuration);

    // The package to inspect: the open dialog unless replaced (absent: cancelled).
    std::function<std::optional<std::filesystem::path>()> choosePackage;
    // The product's source checkout the script runs in (found from the build location unless replaced).
    std::function<std::optional<std::filesystem::path>()> locateProjectRoot;
    // Where linked packages are installed (absent: the installed store's default folder).
    std::optional<std::filesystem::path> installedStoreFolder;

    QMessageBox* trustConfirmation() const { return confirmation_.data(); }

signals:
    // A link finished (true: installed).
    void linkFinished(bool succeeded);

private:
    void presentConfirmation();
    void finish(std::optional<QString> linkedName);

    OrvantaMainWindowState& state_;
    QPointer<QWidget> window_;
    QPointer<QMessageBox> confirmation_;
};
