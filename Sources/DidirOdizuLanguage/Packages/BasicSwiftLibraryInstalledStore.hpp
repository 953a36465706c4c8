#pragma once
// The native libraries installed for Orvanta: one "<id>.swlib" folder per package in the store
// folder and the list of enabled ids in "enabled-libraries.json". The store caches nothing;
// every operation reads the disk anew, so any number of stores on one folder agree. The enabled
// list is read, changed and written under an flock of the store folder.
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "EditorServices/BasicLibraryEntry.hpp"
#include "Packages/BasicSwiftLibraryBuildResult.hpp"
#include "Packages/BasicSwiftLibraryInstalledRecord.hpp"
#include "Packages/BasicSwiftLibraryParseResult.hpp"
#include "Packages/HostLink/BasicSwiftLibraryXPCBroker.hpp"

class BasicSwiftLibraryInstalledStore {
public:
    static constexpr const char* enabledFileName = "enabled-libraries.json";
    // The enabled list is a short array of ids; a larger file reads as empty.
    static constexpr std::uintmax_t maximumEnabledListBytes = 1024 * 1024;

    // Absent: $XDG_DATA_HOME/Orvanta/NativeLibraries. Creates nothing on disk.
    explicit BasicSwiftLibraryInstalledStore(std::optional<std::filesystem::path> directoryURL = std::nullopt);

    const std::filesystem::path& directoryURL() const { return directoryURL_; }
    std::filesystem::path enabledURL() const { return directoryURL_ / enabledFileName; }

    // How the providers of a run reach Brisola (the executable and the request time-out).
    void setLinkOptions(BasicSwiftLibraryXPCBroker::Options options) { linkOptions_ = std::move(options); }
    const BasicSwiftLibraryXPCBroker::Options& linkOptions() const { return linkOptions_; }

    // The move of a staged install into place (a rename unless replaced, as tests do to make it fail).
    using MoveOperation = std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)>;
    void setMoveOperation(MoveOperation move) { move_ = std::move(move); }

    // Sorted by name (localized, case-insensitive, stable); never fails.
    std::vector<BasicSwiftLibraryInstalledRecord> installedLibraries() const;
    // Enabling drops every other installed id of the same namespace. Throws file errors.
    void setEnabled(bool enabled, const std::string& packageID) const;
    // Not enabled; removes other installs of the same namespace and version. Throws.
    std::filesystem::path install(const std::filesystem::path& packageURL,
                                  const BasicSwiftLibraryBuildResult& buildResult) const;
    // Written from the parse result; an older install of the same id is moved aside and
    // restored when the new one cannot be moved into place. Throws.
    std::filesystem::path installHostLinkedPackage(const std::filesystem::path& packageURL,
                                                   const BasicSwiftLibraryParseResult& parsed, bool enable) const;
    // The first-party System package from the application's resources. Throws.
    std::filesystem::path
    installBundledHostLinkedPackageIfNeeded(const std::filesystem::path& resourcePackageURL) const;

    struct IntelliSenseEntries {
        std::vector<BasicLibraryEntry> entries;
        std::vector<std::string> failures;
    };
    IntelliSenseEntries loadEnabledIntelliSenseEntries() const;

    // The providers of one run (absent namespaces: every enabled package). Never fails.
    BasicSwiftLibraryXPCBroker::LoadResult
    loadEnabledProviders(const std::optional<std::set<std::string>>& referencedNamespaces,
                         BasicNativeLibraryCapabilityHandler capabilityHandler) const;

    // The creation (birth) date of the package folder in seconds, or the distant past.
    static double installationDate(const BasicSwiftLibraryInstalledRecord& record);

    // Helpers shared by the install operations.
    std::set<std::string> readEnabledList() const;
    static std::filesystem::path manifestLocation(const std::filesystem::path& packageOrManifest);
    // The host-linked build metadata of a manifest, encoded.
    static std::string hostLinkedBuildMetadata(const BasicSwiftLibraryManifest& manifest);

private:
    std::filesystem::path directoryURL_;
    void moveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to) const;

    BasicSwiftLibraryXPCBroker::Options linkOptions_;
    MoveOperation move_;
};
