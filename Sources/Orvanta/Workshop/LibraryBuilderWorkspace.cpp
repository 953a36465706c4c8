#include "Workshop/LibraryBuilderWorkspace.hpp"

#include "Sharing/ORVRegistryPublisherCredentials.hpp"
#include "Shelf/ORVRegistryShelfBackground.hpp"
#include "Shelf/ORVRegistryShelfView.hpp"

#include "Shell/OrvantaPalette.hpp"

#include "Foundation/BasicFileOperations.hpp"
#include "Packages/BasicSourceLibraryLoader.hpp"
#include "Packages/BasicSwiftLibraryCompiler.hpp"
#include "Registry/ORVRegistryText.hpp"

#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

#include <algorithm>

namespace fs = std::filesystem;

namespace {

// What loading a package yields for the workshop.
struct LoadedPackage {
    fs::path packageURL;
    std::string name;
    std::optional<fs::path> sourceURL;
    std::string sourceText;
};

// Native packages are proven by the Swift front end, which runs a child process per source: this
// runs on a worker thread.
LoadedPackage loadPackage(fs::path url)
{
    if (ORVRegistryText::asciiLowercased(url.filename().string()) == "manifest.json") url = url.parent_path();
    if (ORVRegistryText::asciiLowercased(url.extension().string()) == ".sblib") {
        const auto source = BasicSourceLibraryLoader::source(url);
        return {url, source.manifest.name, (url / source.manifest.entry).lexically_normal(), source.source};
    }
    BasicSwiftLibraryCompiler compiler;
    const auto parsed = compiler.parse(BasicSwiftLibraryCompiler::packageURL(url));
    std::vector<fs::path> sources = parsed.sourceFiles();
    std::stable_sort(sources.begin(), sources.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().string() < b.filename().string();
    });
    if (sources.empty())
        throw std::runtime_error("This library does not contain any Swift source files under Sources/.");
    return {parsed.packageURL(), parsed.manifest().name, sources.front(),
            BasicFileOperations::readText(sources.front())};
}

} // namespace

LibraryBuilderWorkspace::LibraryBuilderWorkspace(QWidget* parent) : QWidget(parent)
{
    makeRegistryClient = [] {
        return ORVRegistryClient(ORVRegistryClient::productionBaseURL(), ORVRegistryClient::sharedSession());
    };
    publisherTokens = {&ORVRegistryPublisherCredentials::load,
                       [](const std::string& text) { ORVRegistryPublisherCredentials::save(text); }};
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    statusLabel_ = new QLabel(this);
    statusLabel_->setObjectName(QStringLiteral("workshopStatus"));
    statusLabel_->setFont(orvantaFont(11));
    statusLabel_->setWordWrap(true);
    statusLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(OrvantaPalette::css(OrvantaPalette::secondaryText)));
    column->addWidget(statusLabel_);
    column->addStretch(1);
}

void LibraryBuilderWorkspace::setStatus(const QString& text)
{
    status_ = text;
    statusLabel_->setText(text);
    emit changed();
}

void LibraryBuilderWorkspace::showError(const QString& message)
{
    auto* alert =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Library Workshop"), message, QMessageBox::Ok, this);
    alert->setObjectName(QStringLiteral("workshopError"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}

void LibraryBuilderWorkspace::setSourceText(const QString& text)
{
    sourceText_ = text;
    sourceIsDirty_ = true;
    emit changed();
}

bool LibraryBuilderWorkspace::saveSource()
{
    if (!sourceURL_) {
        setStatus(QStringLiteral("No library source file is selected."));
        return false;
    }
    try {
        BasicFileOperations::writeAtomically(*sourceURL_, sourceText_.toStdString());
    } catch (const std::exception& error) {
        showError(QStringLiteral("Couldn't save your code. ") + QString::fromStdString(error.what()));
        return false;
    }
    sourceIsDirty_ = false;
    setStatus(QStringLiteral("Saved ") + QString::fromStdString(sourceURL_->filename().string()) +
              QStringLiteral(" to the library package."));
    return true;
}

void LibraryBuilderWorkspace::openDownloadedPackage(const fs::path& folder)
{
    orvRunInBackground<LoadedPackage>(
        this, [folder] { return loadPackage(folder); },
        [this](LoadedPackage loaded) {
            packageURL_ = loaded.packageURL;
            sourceURL_ = loaded.sourceURL;
            sourceText_ = QString::fromStdString(loaded.sourceText);
            sourceIsDirty_ = false;
            libraryName_ = QString::fromStdString(loaded.name);
            setStatus(QStringLiteral("Downloaded and inspected ") + libraryName_ +
                      QStringLiteral(". Review the source, then validate or build when ready."));
            emit packageLoaded(true);
        },
        [this](const std::string& message) {
            showError(QStringLiteral("The downloaded library could not be opened. ") + QString::fromStdString(message));
            emit packageLoaded(false);
        });
}

ORVRegistryShelfView* LibraryBuilderWorkspace::shelf() const { return shelf_.data(); }

void LibraryBuilderWorkspace::presentShelf()
{
    if (shelf_) return;
    ORVRegistryShelfInputs inputs{
        packageURL_,
        sourceIsDirty_,
        [this] { return sourceIsDirty_ ? saveSource() : true; },
        [this](const fs::path& folder) { openDownloadedPackage(folder); },
        makeRegistryClient(),
        ORVRegistryInstalledPackageStore(),
        publisherTokens,
    };
    shelf_ = new ORVRegistryShelfView(std::move(inputs), this);
    shelf_->setAttribute(Qt::WA_DeleteOnClose);
    shelf_->open();
}
