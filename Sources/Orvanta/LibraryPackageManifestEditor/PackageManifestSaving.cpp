/*
 * Saves a draft in two calls. `write` first reads the current manifest.json, then builds the
 * manifest of the form's kind and writes it atomically. `check` then loads the whole package with
 * the new file and, if loading throws, writes the old bytes back. Only native manifests are
 * validated before writing; source manifests are tested by the load in `check`. The `Write` value
 * carries the paths, the old bytes and the built manifest from the first call to the second.
 */
#include "LibraryPackageManifestEditor/PackageManifestSaving.hpp"

#include "Foundation/BasicBoundedFileReader.hpp"
#include "Foundation/BasicFileWriting.hpp"
#include "Packages/BasicSourceLibraryLoader.hpp"
#include "Packages/BasicSwiftLibraryCompiler.hpp"

#include <algorithm>

namespace {

std::string trimmed(const QString& text) { return text.trimmed().toStdString(); }

QString description(const std::exception& failure) { return QString::fromStdString(failure.what()); }

// Any read failure, such as a missing file or one over the manifest size limit, gives nullopt. In
// that case `check` has nothing to restore and leaves the new file in place.
std::optional<std::string> previousBytes(const std::filesystem::path& file)
{
    try {
        return BasicBoundedFileReader::readAll(file, BasicBoundedFileReader::maximumManifestBytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

BasicSourceLibraryManifest PackageManifestSaving::sourceManifest(const PackageManifestDraft& draft,
                                                                 const BasicSourceLibraryManifest& saved)
{
    BasicSourceLibraryManifest manifest;
    // The format version is carried over from the saved manifest; the draft never edits it.
    manifest.formatVersion = saved.formatVersion;
    manifest.name = trimmed(draft.name);
    manifest.version = trimmed(draft.version);
    manifest.namespaceName = trimmed(draft.namespaceName);
    manifest.entry = trimmed(draft.entry);
    manifest.enabled = draft.sourceEnabled;
    return manifest;
}

BasicSwiftLibraryManifest PackageManifestSaving::nativeManifest(const PackageManifestDraft& draft,
                                                                const BasicSwiftLibraryManifest& saved)
{
    BasicSwiftLibraryManifest manifest;
    manifest.formatVersion = saved.formatVersion;
    manifest.name = trimmed(draft.name);
    manifest.version = trimmed(draft.version);
    manifest.namespaceName = trimmed(draft.namespaceName);
    manifest.product = trimmed(draft.product);
    manifest.providerType = trimmed(draft.providerType);
    manifest.minimumOrvantaVersion = trimmed(draft.minimumOrvantaVersion);
    manifest.minimumSDKVersion = trimmed(draft.minimumSDKVersion);
    // A blank author leaves the optional unset instead of writing an empty string.
    if (std::string author = trimmed(draft.author); !author.empty()) manifest.author = std::move(author);
    manifest.summary = trimmed(draft.summary);
    manifest.capabilities.assign(draft.capabilities.begin(), draft.capabilities.end()); // a set: ascending
    manifest.dependencies = draft.dependencies;
    return manifest;
}

PackageManifestSaving::Write PackageManifestSaving::write(const PackageManifestDraft& draft,
                                                          const PackageManifestEditorInputs& inputs)
{
    Write written;
    written.packageURL = inputs.packageURL;
    written.file = inputs.packageURL / "manifest.json";
    // The old bytes are read before anything is written so that `check` can put them back.
    written.previousBytes = previousBytes(written.file);
    try {
        std::string bytes;
        if (inputs.isSourceLibrary()) {
            written.sourceManifest = sourceManifest(draft, *inputs.sourceManifest);
            bytes = written.sourceManifest->encode();
        } else {
            // A native form without a manifest records a failure and writes nothing.
            if (!inputs.nativeManifest) {
                written.failure = QStringLiteral("The native package manifest is unavailable.");
                return written;
            }
            written.nativeManifest = nativeManifest(draft, *inputs.nativeManifest);
            // Validation throws before encoding, so an invalid native manifest never reaches the
            // disk.
            written.nativeManifest->validate();
            bytes = written.nativeManifest->encode();
        }
        BasicFileWriting::writeAtomically(written.file, bytes);
    } catch (const std::exception& failure) {
        // A throw from building, validating, encoding or writing lands here. The manifest optional
        // may already be set, so callers go by `failure`.
        written.failure = description(failure);
    }
    return written;
}

std::optional<QString> PackageManifestSaving::check(const Write& written)
{
    try {
        // The kind is chosen by which manifest `write` built; if neither is set, the native parser
        // runs.
        if (written.sourceManifest)
            BasicSourceLibraryLoader::source(written.packageURL);
        else
            BasicSwiftLibraryCompiler{}.parse(written.packageURL);
        return std::nullopt;
    } catch (const std::exception& failure) {
        // Restoration failures are swallowed so that the returned text is always the check's own
        // error.
        if (written.previousBytes) {
            try {
                BasicFileWriting::writeAtomically(written.file, *written.previousBytes);
            } catch (const std::exception&) {
                // The check's failure is what the user needs to read.
            }
        }
        return description(failure);
    }
}
