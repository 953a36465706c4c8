#pragma once
// The package settings page: the manifest editor of the open package, made afresh (discarding its
// draft) whenever its identity changes: the package path, its kind and the editor revision.
#include <QString>
#include <QWidget>

class LibraryBuilderWorkspace;
struct LibraryWorkshopState;
class LibraryPackageManifestEditor;
class QLabel;

class LibraryWorkshopPackageSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit LibraryWorkshopPackageSettingsPage(LibraryBuilderWorkspace& workspace, QWidget* parent = nullptr);

    // "<package path>.swlib-<revision>" (".sblib" for a portable package); empty without a package.
    static QString editorIdentity(const LibraryWorkshopState& state);
    LibraryPackageManifestEditor* editor() const { return editor_; }

private:
    void refresh();

    LibraryBuilderWorkspace& workspace_;
    QLabel* hint_;
    LibraryPackageManifestEditor* editor_ = nullptr;
    QString identity_;
};
