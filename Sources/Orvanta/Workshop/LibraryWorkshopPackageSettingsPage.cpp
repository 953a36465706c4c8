/*
 * Keeps one manifest editor for the open package and rebuilds it only when editorIdentity changes.
 * refresh runs on every workspace change, so other edits leave the editor's draft alone. Closing a
 * package, or anything that bumps manifestEditorRevision, replaces the editor. With no package
 * open, only the hint is shown. Saving is forwarded back to the workspace through the editor's
 * onSaved callback.
 */
#include "Workshop/LibraryWorkshopPackageSettingsPage.hpp"

#include "Workshop/LibraryBuilderWorkspace.hpp"
#include "Workshop/LibraryWorkshopPageElements.hpp"

#include "LibraryPackageManifestEditor/LibraryPackageManifestEditor.hpp"
#include "Shell/OrvantaPalette.hpp"

#include <QLabel>
#include <QVBoxLayout>

LibraryWorkshopPackageSettingsPage::LibraryWorkshopPackageSettingsPage(LibraryBuilderWorkspace& workspace,
                                                                       QWidget* parent)
    : QWidget(parent), workspace_(workspace)
{
    setObjectName(QStringLiteral("packageSettingsPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    hint_ = LibraryWorkshopPageElements::label(QStringLiteral("Open a library to edit its package settings."), 11,
                                               QFont::Normal, OrvantaPalette::secondaryText, this);
    hint_->setObjectName(QStringLiteral("hint"));
    hint_->setContentsMargins(28, 24, 28, 24);
    column->addWidget(hint_, 0, Qt::AlignLeft | Qt::AlignTop);
    connect(&workspace_, &LibraryBuilderWorkspace::changed, this, &LibraryWorkshopPackageSettingsPage::refresh);
    refresh();
}

// For example, a portable package at "/p/Foo.sblib" with revision 3 gives "/p/Foo.sblib.sblib-3".
// Any change to path, kind or revision yields a new identity.
QString LibraryWorkshopPackageSettingsPage::editorIdentity(const LibraryWorkshopState& state)
{
    if (!state.packageURL) return {};
    return QString::fromStdString(state.packageURL->string()) +
        (state.isSourceLibrary() ? QStringLiteral(".sblib") : QStringLiteral(".swlib")) + QStringLiteral("-") +
        QString::number(state.manifestEditorRevision);
}

void LibraryWorkshopPackageSettingsPage::refresh()
{
    const LibraryWorkshopState& state = workspace_.state();
    const QString identity = editorIdentity(state);
    // Updated before the identity check, so the hint follows the package even when the editor is
    // kept.
    hint_->setVisible(!state.packageURL);
    if (identity == identity_) return;
    identity_ = identity;
    // hide removes the old editor from view at once, and deleteLater defers its destruction to the
    // event loop rather than deleting it inside refresh.
    if (editor_) {
        editor_->hide();
        editor_->deleteLater();
        editor_ = nullptr;
    }
    if (!state.packageURL) return;
    PackageManifestEditorInputs inputs;
    inputs.packageURL = *state.packageURL;
    inputs.nativeManifest = state.packageManifest;
    inputs.sourceManifest = state.sourceLibraryManifest;
    // Dependency inspections are passed only for native packages; portable packages get none.
    if (!state.isSourceLibrary()) inputs.packageDependencyInspections = state.dependencyInspections;
    inputs.discoveredEntries = state.libraryEntries;
    inputs.buildConfiguration = state.hostBuildConfiguration;
    inputs.onSaved = [this](const std::optional<BasicSwiftLibraryManifest>& native,
                            const std::optional<BasicSourceLibraryManifest>& source) {
        workspace_.handlePackageManifestSaved(native, source);
    };
    editor_ = new LibraryPackageManifestEditor(std::move(inputs), this);
    // The editor's object name is its identity string.
    editor_->setObjectName(identity);
    layout()->addWidget(editor_);
}
