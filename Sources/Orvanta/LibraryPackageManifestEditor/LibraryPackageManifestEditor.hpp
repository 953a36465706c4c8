#pragma once
// The package settings form: a draft of the open package's manifest.json with previews of what
// the workshop knows about a native package (capabilities, dependencies, discovered API, host).
// Nothing is written until Save Manifest.
#include "LibraryPackageManifestEditor/PackageManifestDraft.hpp"
#include "LibraryPackageManifestEditor/PackageManifestEditorInputs.hpp"
#include "LibraryPackageManifestEditor/PackageManifestSaving.hpp"

#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

class LibraryPackageManifestEditor : public QWidget {
    Q_OBJECT
public:
    explicit LibraryPackageManifestEditor(PackageManifestEditorInputs inputs, QWidget* parent = nullptr);

    const PackageManifestEditorInputs& inputs() const { return inputs_; }
    const PackageManifestDraft& draft() const { return draft_; }
    // While a native package's new manifest is being checked; the form is disabled meanwhile.
    bool isSaving() const { return isSaving_; }

    // Writes the draft as manifest.json and checks the package with it; a native package's
    // check runs off the GUI thread and ends in saveFinished().
    void saveManifest();
    void restoreDraft();
    void addDependency();
    void removeDependency(const BasicSwiftLibraryDependency& dependency);

signals:
    void saveFinished();

private:
    void buildHeading(QVBoxLayout* column);
    void buildIdentity(QVBoxLayout* column);
    void buildSourcePackage(QVBoxLayout* column);
    void buildNativeProvider(QVBoxLayout* column);
    void buildCapabilities(QVBoxLayout* column);
    void buildDependencies(QVBoxLayout* column);
    void buildDiscoveredAPI(QVBoxLayout* column);
    void buildHostLinkTarget(QVBoxLayout* column);
    void buildFooter(QVBoxLayout* column);

    QLineEdit* bind(QLineEdit* edit, QString PackageManifestDraft::*field);
    void finishSave(const PackageManifestSaving::Write& written, const std::optional<QString>& failure);
    // Shows the draft in every control and refreshes the parts that follow it.
    void showDraft();
    void refreshDependencyRows();

    PackageManifestEditorInputs inputs_;
    PackageManifestDraft draft_;
    bool isSaving_ = false;

    std::vector<std::pair<QLineEdit*, QString PackageManifestDraft::*>> lineBindings_;
    QPlainTextEdit* summaryField_ = nullptr;
    QCheckBox* enabledBox_ = nullptr;
    std::map<QString, QCheckBox*> capabilityBoxes_;
    QLabel* callPreview_ = nullptr;
    QLabel* additionalCapabilities_ = nullptr;
    QWidget* dependencyRows_ = nullptr;
    QPushButton* addDependencyButton_ = nullptr;
    QWidget* messageRow_ = nullptr;
    QLabel* messageIcon_ = nullptr;
    QLabel* messageText_ = nullptr;
};
