#pragma once
// The Library Builder page: the package open in the workshop, its selected source file, saving
// that file, taking over a package the registry shelf downloaded, and presenting the shelf.
#include "Shelf/ORVRegistryShelfState.hpp"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>

class ORVRegistryShelfView;
class QLabel;

class LibraryBuilderWorkspace : public QWidget {
    Q_OBJECT
public:
    explicit LibraryBuilderWorkspace(QWidget* parent = nullptr);

    const std::optional<std::filesystem::path>& packageURL() const { return packageURL_; }
    const std::optional<std::filesystem::path>& sourceURL() const { return sourceURL_; }
    const QString& sourceText() const { return sourceText_; }
    bool sourceIsDirty() const { return sourceIsDirty_; }
    const QString& libraryName() const { return libraryName_; }
    const QString& status() const { return status_; }

    // An edit of the selected source file's text; it stays unsaved until saveSource().
    void setSourceText(const QString& text);
    // Writes the text to the selected source file atomically; false when there is none or the
    // write failed (then an error alert is shown).
    bool saveSource();
    // Opens an installed package folder in place of the current package, without asking.
    void openDownloadedPackage(const std::filesystem::path& folder);

    // The Shelf command: presents a fresh registry shelf over the workshop.
    void presentShelf();
    // The shelf while it is shown.
    ORVRegistryShelfView* shelf() const;

    // Where the shelf's registry client and the publisher token come from (the production
    // registry and the keyring).
    std::function<ORVRegistryClient()> makeRegistryClient;
    ORVRegistryShelfPublisherTokens publisherTokens;

signals:
    void changed();
    // A package finished loading (true) or could not be opened (false).
    void packageLoaded(bool opened);

private:
    void setStatus(const QString& text);
    void showError(const QString& message);

    std::optional<std::filesystem::path> packageURL_;
    std::optional<std::filesystem::path> sourceURL_;
    QString sourceText_;
    bool sourceIsDirty_ = false;
    QString libraryName_;
    QString status_;
    QLabel* statusLabel_;
    QPointer<ORVRegistryShelfView> shelf_;
};
