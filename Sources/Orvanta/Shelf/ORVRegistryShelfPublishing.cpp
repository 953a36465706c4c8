// Publishing the workshop's library from the shelf: the token import, the confirmation and the
// upload of a source-only archive.
#include "Shelf/ORVRegistryShelfArchive.hpp"
#include "Shelf/ORVRegistryShelfError.hpp"
#include "Shelf/ORVRegistryShelfModel.hpp"
#include "Shelf/ORVRegistryShelfWorkFolder.hpp"

#include "Foundation/BasicBoundedFileReader.hpp"
#include "Foundation/BasicFileOperations.hpp"
#include "Foundation/BasicPlatformWording.hpp"
#include "Foundation/BasicTemporaryFolder.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <QTimer>

#include <array>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// 50 MiB, that is 50 × 1024 × 1024 bytes, the limit on the archive read back for upload.
constexpr std::uintmax_t maximumArchiveBytes = 52'428'800;
// A token file holds 64 characters and some white space; anything much larger is not one.
constexpr std::uintmax_t maximumTokenFileBytes = 64 * 1024;

// What a published package may hold at its top level; everything else stays private.
constexpr std::array<const char*, 15> publishedEntries{
    "manifest.json", "Package.swift", "Package.resolved", "README.md", "LICENSE",      "Sources", "Examples", "Tests",
    "Documentation", "Resources",     "Assets",           "Data",      "Localization", "Models",  "Vendor",
};

// symlink_status makes a symbolic link count as present even when its target is missing; an error
// in the check counts as absent.
bool itemExists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// Deletes the work folder when it goes out of scope, whether makeSourceArchive returns or throws.
struct WorkFolderRemoval {
    fs::path folder;
    ~WorkFolderRemoval() { ORVRegistryShelfWorkFolder::remove(folder); }
};

} // namespace

std::string ORVRegistryShelfModel::makeSourceArchive(const fs::path& packageURL)
{
    // A path ending in a separator, such as "Lib/", normalizes to one with an empty filename, so
    // its parent "Lib" is used and the staging folder gets the package's name.
    const fs::path package = packageURL.lexically_normal().has_filename() ? packageURL.lexically_normal()
                                                                          : packageURL.lexically_normal().parent_path();
    const fs::path workFolder =
        ORVRegistryShelfWorkFolder::create(BasicTemporaryFolder::privateFolder(), "orv-publish-");
    // Declared right after the folder is created, so every later throw still removes it.
    const WorkFolderRemoval removal{workFolder};
    const fs::path staging = workFolder / package.filename();
    const fs::path archive = workFolder / "library.zip";
    BasicFileOperations::createFolder(staging);
    // Only the listed top-level entries are copied into staging; everything else in the package
    // stays out of the archive.
    for (const char* entry : publishedEntries) {
        if (itemExists(package / entry)) BasicFileOperations::copyItem(package / entry, staging / entry);
    }
    // Checked on the staging copy, so both files must exist at the package's top level.
    if (!itemExists(staging / "manifest.json") || !itemExists(staging / "Package.swift")) {
        throw ORVRegistryShelfError::make(ORVRegistryShelfError::Case::packageFilesMissing);
    }
    // The archive keeps the staging folder as its top entry, so it unpacks into a folder named
    // after the package.
    ORVRegistryShelfArchive::createKeepingParent(staging, archive);
    // The size is checked again after reading, and anything over 50 MiB is refused with
    // archiveTooLarge.
    std::string bytes = BasicBoundedFileReader::read(archive, maximumArchiveBytes);
    if (bytes.size() > maximumArchiveBytes) {
        throw ORVRegistryShelfError::make(ORVRegistryShelfError::Case::archiveTooLarge);
    }
    return bytes;
}

void ORVRegistryShelfModel::importPublisherToken(const fs::path& tokenFile)
{
    try {
        // Bounded by maximumTokenFileBytes, and any error from the reader or the store lands in
        // the catch below.
        const std::string bytes = BasicBoundedFileReader::readAll(tokenFile, maximumTokenFileBytes);
        // Bytes that are not UTF-8 cannot form a token; the store reports the format.
        if (inputs_.publisherTokens.save) inputs_.publisherTokens.save(BasicUnicode::replacingInvalidUTF8(bytes));
        // Success is judged by loading the token back rather than by the save call; with no save
        // callback, the result depends only on what the store already held.
        const bool stored = tokenIsStored();
        update([&](ORVRegistryShelfState& state) {
            state.publisherTokenConfigured = stored;
            if (stored) {
                state.statusMessage =
                    BasicPlatformWording::adapted("Publisher token saved and verified in macOS Keychain.");
                state.errorMessage.clear();
            }
        });
        // A token that did not read back leaves the flag false and asks the user to import it
        // again.
        if (!stored) {
            update([](ORVRegistryShelfState& state) {
                state.errorMessage = BasicPlatformWording::adapted(
                    "The token was written to Keychain, but the saved value did not match. Try importing it again.");
            });
        }
    } catch (const std::exception& error) {
        // The store is read again after a failure too, since an earlier token may still be in
        // place.
        const bool stored = tokenIsStored();
        update([&](ORVRegistryShelfState& state) {
            state.publisherTokenConfigured = stored;
            state.errorMessage = error.what();
        });
    }
}

void ORVRegistryShelfModel::publishCurrentPackage()
{
    // Nothing happens when the workshop has no package open.
    if (!inputs_.currentPackageURL) return;
    // The library is saved first so that the archive holds what the user sees; a failed save stops
    // the publish.
    if (inputs_.saveCurrentPackageIfNeeded && !inputs_.saveCurrentPackageIfNeeded()) {
        update([](ORVRegistryShelfState& state) { state.errorMessage = "Save your library code before publishing."; });
        return;
    }
    // Only checks that a token is present; performConfirmedPublish loads it again.
    if (tokenIsStored()) {
        update([](ORVRegistryShelfState& state) { state.showingPublishConfirmation = true; });
    } else {
        update([](ORVRegistryShelfState& state) {
            state.errorMessage = BasicPlatformWording::adapted("Import your private .publisher-token file first. ORV "
                                                               "stores it in macOS Keychain; it is never embedded in "
                                                               "the app.");
        });
    }
}

void ORVRegistryShelfModel::cancelPublish()
{
    update([](ORVRegistryShelfState& state) { state.showingPublishConfirmation = false; });
}

void ORVRegistryShelfModel::performConfirmedPublish()
{
    // The confirmation is closed before any check, so every path out of here leaves it hidden.
    update([](ORVRegistryShelfState& state) { state.showingPublishConfirmation = false; });
    if (!inputs_.currentPackageURL) return;
    // Loaded again at publish time, since the token may have been removed after the confirmation
    // was shown.
    const auto token = inputs_.publisherTokens.load ? inputs_.publisherTokens.load() : std::nullopt;
    if (!token) {
        update([](ORVRegistryShelfState& state) {
            state.errorMessage = BasicPlatformWording::adapted(
                "The publisher token is no longer available in Keychain. Import it again.");
        });
        return;
    }
    update([](ORVRegistryShelfState& state) {
        state.isPublishing = true;
        state.errorMessage.clear();
        state.statusMessage = "Preparing source-only library archive…";
    });
    // Copied so that the deferred call below keeps its own path.
    const fs::path package = *inputs_.currentPackageURL;
    // One failure path for the archive step and the upload: it shows the message and ends
    // publishing.
    const auto fail = [this](const std::string& message) {
        update([&](ORVRegistryShelfState& state) {
            state.errorMessage = message;
            state.isPublishing = false;
        });
    };
    // A turn of the event loop first, so the footer shows the preparation while the archive is built.
    QTimer::singleShot(0, this, [this, package, token = *token, fail] {
        std::string manifest;
        std::string archive;
        try {
            // The manifest and the archive are prepared on the GUI thread, and the manifest is
            // read first, so a missing manifest fails before any archiving.
            manifest = BasicFileOperations::readText(package / "manifest.json");
            archive = makeSourceArchive(package);
        } catch (const std::exception& error) {
            fail(error.what());
            return;
        }
        update([](ORVRegistryShelfState& state) { state.statusMessage = "Publishing to the ORV Library Shelf…"; });
        // Only the upload runs on a worker thread, and it takes the manifest, archive and token
        // with it.
        runInBackground<ORVRegistryPublishResult>(
            [client = inputs_.client, manifest = std::move(manifest), archive = std::move(archive), token] {
                return client.publishPackage(manifest, archive, token);
            },
            [this](ORVRegistryPublishResult result) {
                update([&](ORVRegistryShelfState& state) {
                    state.statusMessage =
                        "Published " + result.namespaceName + " " + result.version + " · " + result.package + ".";
                    state.isPublishing = false;
                });
                // The list is reloaded, and the published slug is selected with its details loaded
                // only if it appears on the first page.
                refreshPackages([this, slug = result.package] {
                    const auto listed = std::find_if(state_.packages.begin(), state_.packages.end(),
                                                     [&](const auto& item) { return item.slug == slug; });
                    if (listed == state_.packages.end()) return;
                    const auto summary = *listed;
                    update([&](ORVRegistryShelfState& state) { state.selectedPackage = summary; });
                    loadDetails(summary);
                });
            },
            fail);
    });
}
