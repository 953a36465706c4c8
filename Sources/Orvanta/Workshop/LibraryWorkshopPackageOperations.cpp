// Opening, creating and closing packages, their source files and the BASIC example.
#include "Workshop/LibraryBuilderWorkspace.hpp"

#include "Shelf/ORVRegistryShelfBackground.hpp"

#include "Foundation/BasicFileOperations.hpp"
#include "Packages/BasicSourceLibraryTemplateCreator.hpp"
#include "Packages/BasicSwiftLibraryTemplateCreator.hpp"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QRegularExpression>

namespace fs = std::filesystem;

namespace {

// Letters, marks and numbers; everything else separates the words of a name.
bool isAlphanumeric(char32_t c) { return QChar::isLetterOrNumber(c) || QChar::isMark(c); }

} // namespace

// Commits a fully read package to the workspace in two update passes. The first pass sets the
// folder and manifests. For a portable package it also bumps the inspection revision and drops any
// dependency inspections. A package counts as native exactly when it carries a Swift manifest.
// Only portable packages get a status line here; callers that open native packages set their own.
void LibraryBuilderWorkspace::applyLoadedPackage(LibraryWorkshopLoadedPackage loaded)
{
    const bool native = loaded.packageManifest.has_value();
    // loaded is captured by reference and its fields are moved out, so it must not be read again
    // after each pass.
    update([&](LibraryWorkshopState& state) {
        // Security-scoped access has no counterpart here: the folder is simply remembered.
        state.accessScopeURL = loaded.packageURL;
        state.packageURL = loaded.packageURL;
        state.packageManifest = std::move(loaded.packageManifest);
        state.sourceLibraryManifest = std::move(loaded.sourceLibraryManifest);
        if (!native) {
            state.dependencyInspectionRevision += 1;
            state.dependencyInspections.clear();
            state.isInspectingDependencies = false;
            state.dependencyInspectionError.reset();
        }
    });
    // Must run after the first pass, so that state_.packageURL already holds the new folder; that
    // pass always assigns it, so the dereference has a value.
    if (native) refreshDependencyInspections(*state_.packageURL);
    update([&](LibraryWorkshopState& state) {
        state.libraryEntries = std::move(loaded.libraryEntries);
        state.sourceFiles = std::move(loaded.sourceFiles);
        // front() depends on read: a portable package always has its one entry file, and a native
        // package with no sources throws before reaching here.
        state.sourceURL = state.sourceFiles.front();
        state.sourceText = std::move(loaded.sourceText);
        state.sourceIsDirty = false;
        state.exampleURL = loaded.exampleURL;
        state.exampleText = std::move(loaded.exampleText);
        state.selectedPage = LibraryWorkshopPage::overview;
    });
    // loadDictionaryDescriptions is an optional hook and is skipped when unset.
    if (loadDictionaryDescriptions) loadDictionaryDescriptions();
    if (!native)
        setStatus(QStringLiteral("Opened portable BASIC library ") +
                  QString::fromStdString(state_.sourceLibraryManifest->name) + QStringLiteral("."));
}

// Reads on the calling thread. Any exception from read propagates to the caller; createLibrary
// catches it.
void LibraryBuilderWorkspace::loadPackage(const fs::path& url)
{
    applyLoadedPackage(LibraryWorkshopPackageLoading::read(url));
}

// The choosePackageToOpen hook, when set, replaces the dialog entirely. Cancelling either one
// returns without changing anything.
void LibraryBuilderWorkspace::openNativeLibrary()
{
    std::optional<fs::path> chosen;
    if (choosePackageToOpen) {
        chosen = choosePackageToOpen();
    } else {
        QFileDialog dialog(this, QStringLiteral("Open a Didir Odizu library"));
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Open Library"));
        // AnyFile lets the user pick either a package folder or its manifest.json; read accepts
        // both.
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontUseNativeDialog, false);
        dialog.setToolTip(QStringLiteral("Choose a .swlib native package or .sblib BASIC source package. You can "
                                         "also choose its manifest.json file."));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = fs::path(dialog.selectedFiles().front().toStdString());
    }
    if (!chosen) return;
    // Reading happens through orvRunInBackground and touches no state. A failed load therefore
    // only shows an error and leaves the open package as it was.
    orvRunInBackground<LibraryWorkshopLoadedPackage>(
        this, [url = *chosen] { return LibraryWorkshopPackageLoading::read(url); },
        [this](LibraryWorkshopLoadedPackage loaded) {
            applyLoadedPackage(std::move(loaded));
            // This status replaces the portable-package status set inside applyLoadedPackage.
            setStatus(QStringLiteral("Opened ") + currentLibraryName() + QStringLiteral("."));
        },
        [this](const std::string& message) {
            showError(QStringLiteral("Couldn't open that library. ") + QString::fromStdString(message));
        });
}

// Same background load as openNativeLibrary. packageLoaded is emitted with true or false on both
// outcomes, so the requester always learns the result.
void LibraryBuilderWorkspace::openDownloadedPackage(const fs::path& folder)
{
    orvRunInBackground<LibraryWorkshopLoadedPackage>(
        this, [folder] { return LibraryWorkshopPackageLoading::read(folder); },
        [this](LibraryWorkshopLoadedPackage loaded) {
            applyLoadedPackage(std::move(loaded));
            // Runs after applyLoadedPackage and overrides its overview page and status, landing on
            // the code page instead.
            update([&](LibraryWorkshopState& state) {
                state.status = QStringLiteral("Downloaded and inspected ") + currentLibraryName() +
                    QStringLiteral(". Review the source, then validate or build when ready.");
                state.selectedPage = LibraryWorkshopPage::code;
            });
            emit packageLoaded(true);
        },
        [this](const std::string& message) {
            showError(QStringLiteral("The downloaded library could not be opened. ") + QString::fromStdString(message));
            emit packageLoaded(false);
        });
}

// Clears every per-package field but leaves the project folder and create-form fields alone.
// Bumping manifestEditorRevision changes the settings page identity, so any editor draft is
// discarded.
void LibraryBuilderWorkspace::closePackage()
{
    update([](LibraryWorkshopState& state) {
        state.accessScopeURL.reset();
        state.packageURL.reset();
        state.packageManifest.reset();
        state.sourceLibraryManifest.reset();
        state.dependencyInspectionRevision += 1;
        state.dependencyInspections.clear();
        state.isInspectingDependencies = false;
        state.dependencyInspectionError.reset();
        state.libraryEntries.clear();
        state.sourceFiles.clear();
        state.sourceURL.reset();
        state.sourceText.clear();
        state.sourceIsDirty = false;
        state.exampleURL.reset();
        state.exampleText.clear();
        state.selectedPage = LibraryWorkshopPage::overview;
        state.manifestEditorRevision += 1;
        state.status = QStringLiteral("Ready to create your first library.");
    });
}

void LibraryBuilderWorkspace::createLibrary()
{
    // Without a project root, neither template creator has a place to write the package.
    if (!state_.projectRoot) {
        showError(QStringLiteral("ORV couldn't find its source project folder. Open More options and choose the "
                                 "folder containing Package.swift."));
        return;
    }
    const std::string name = state_.libraryName.toStdString();
    // The namespace comes from makeIdentifier, so "my cool-lib" yields "MyCoolLib".
    const std::string namespaceName = makeIdentifier(state_.libraryName).toStdString();
    const bool portable = state_.packageKind == LibraryWorkshopPackageKind::portableBASIC;
    try {
        // The portable template takes only the name, namespace and project root. Author, summary
        // and starter go only to the native template.
        const fs::path folder = portable
            ? BasicSourceLibraryTemplateCreator::create(name, namespaceName, *state_.projectRoot)
            : BasicSwiftLibraryTemplateCreator::create(name, namespaceName, state_.author.toStdString(),
                                                       state_.summary.toStdString(), state_.starter,
                                                       *state_.projectRoot);
        // The create form is hidden before loading. If loadPackage then throws, the form stays
        // hidden and only the error is shown.
        update([](LibraryWorkshopState& state) { state.showingCreate = false; });
        loadPackage(folder);
        const QString folderName = QString::fromStdString(folder.filename().string());
        setStatus(portable ? QStringLiteral("Created portable ") + folderName +
                          QStringLiteral(". Edit its BASIC source, then validate and install it.")
                           : QStringLiteral("Created ") + folderName +
                          QStringLiteral(". Review Package Settings, edit code, then link it to the host."));
    } catch (const std::exception& error) {
        showError(QString::fromStdString(error.what()));
    }
}

// Picking the file already shown does nothing. Unsaved edits are saved first, and a failed save
// keeps the current file.
void LibraryBuilderWorkspace::selectSourceFile(const fs::path& url)
{
    if (state_.sourceURL == url) return;
    if (state_.sourceIsDirty && !saveSource()) return;
    QString text;
    try {
        // The file is read before any state changes, so a read failure leaves the current file and
        // its text in place.
        text = LibraryWorkshopPackageLoading::readUTF8(url);
    } catch (const std::exception& error) {
        showError(QStringLiteral("Couldn't read that source file. ") + QString::fromStdString(error.what()));
        return;
    }
    update([&](LibraryWorkshopState& state) {
        state.sourceText = text;
        state.sourceURL = url;
        state.sourceIsDirty = false;
        state.status =
            QStringLiteral("Opened ") + QString::fromStdString(url.filename().string()) + QStringLiteral(".");
    });
}

// Marks the source dirty on every call, even when the text is unchanged.
void LibraryBuilderWorkspace::setSourceText(const QString& text)
{
    update([&](LibraryWorkshopState& state) {
        state.sourceText = text;
        state.sourceIsDirty = true;
    });
}

// Returns false when there is no file to save or the write fails. In both cases sourceIsDirty is
// left as it was. selectSourceFile relies on this result to decide whether to switch files.
bool LibraryBuilderWorkspace::saveSource()
{
    if (!state_.sourceURL) {
        setStatus(QStringLiteral("No library source file is selected."));
        return false;
    }
    try {
        BasicFileOperations::writeAtomically(*state_.sourceURL, state_.sourceText.toStdString());
    } catch (const std::exception& error) {
        showError(QStringLiteral("Couldn't save your code. ") + QString::fromStdString(error.what()));
        return false;
    }
    update([](LibraryWorkshopState& state) {
        state.sourceIsDirty = false;
        state.status = QStringLiteral("Saved ") + QString::fromStdString(state.sourceURL->filename().string()) +
            QStringLiteral(" to the library package.");
    });
    return true;
}

void LibraryBuilderWorkspace::copyExampleToClipboard()
{
    QGuiApplication::clipboard()->clear();
    QGuiApplication::clipboard()->setText(state_.exampleText);
    setStatus(QStringLiteral("Copied BASIC example to the clipboard."));
}

// Each run of letters, marks and numbers becomes a piece with a title-cased first character;
// everything else is dropped. For example, "my cool-lib 2" gives "MyCoolLib2" and "3d tools" gives
// "3dTools" then "Library3dTools". A name with no such characters gives "MyLibrary". A name
// starting with a mark, which is neither letter nor number, gets "My" in front.
QString LibraryBuilderWorkspace::makeIdentifier(const QString& name)
{
    QString identifier;
    bool startOfPiece = true;
    for (char32_t c : name.toUcs4()) {
        if (!isAlphanumeric(c)) {
            startOfPiece = true;
            continue;
        }
        const char32_t shown = startOfPiece ? QChar::toTitleCase(c) : c;
        identifier += QString::fromUcs4(&shown, 1);
        startOfPiece = false;
    }
    if (identifier.isEmpty()) return QStringLiteral("MyLibrary");
    const char32_t first = identifier.toUcs4().front();
    if (QChar::isNumber(first)) identifier.prepend(QStringLiteral("Library"));
    if (QChar::isLetter(identifier.toUcs4().front())) return identifier;
    return QStringLiteral("My") + identifier;
}

// The native manifest wins over the portable one; the fallback text is used when no package is
// open.
QString LibraryBuilderWorkspace::currentLibraryName() const
{
    if (state_.packageManifest) return QString::fromStdString(state_.packageManifest->name);
    if (state_.sourceLibraryManifest) return QString::fromStdString(state_.sourceLibraryManifest->name);
    return QStringLiteral("Your library");
}

// Counts lines that start, after trimming, with "sub " in any case. So "  Sub Main" counts, while
// "SubTotal = 1", "End Sub" and "sub\tMain" do not. Only tabs and Unicode space separators are
// trimmed.
int LibraryBuilderWorkspace::declaredSubroutineCount() const
{
    int count = 0;
    // A CR LF pair splits into a line and an empty line; the empty one never counts.
    static const QRegularExpression lineBreak(QStringLiteral("[\\n\\x{000B}\\x{000C}\\r\\x{0085}\\x{2028}\\x{2029}]"));
    const QStringList lines = state_.sourceText.split(lineBreak);
    for (const QString& line : lines) {
        qsizetype start = 0;
        qsizetype end = line.size();
        const auto isSpace = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
        while (start < end && isSpace(line[start])) ++start;
        while (end > start && isSpace(line[end - 1])) --end;
        if (line.mid(start, end - start).toLower().startsWith(QStringLiteral("sub "))) ++count;
    }
    return count;
}
