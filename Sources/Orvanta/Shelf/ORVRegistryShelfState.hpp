#pragma once
// What the registry shelf is given when the workshop presents it, and everything it holds while
// it is shown. A fresh shelf starts from these values every time.
#include "Registry/ORVRegistryClient/ORVRegistryClient.hpp"
#include "Registry/ORVRegistryPackageStore/ORVRegistryInstalledPackageStore.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The publisher token in the user's keyring: `load` gives it or nothing (never fails), `save`
// stores a token file's text and fails with a description the footer shows.
struct ORVRegistryShelfPublisherTokens {
    std::function<std::optional<std::string>()> load;
    std::function<void(const std::string& text)> save;
};

struct ORVRegistryShelfInputs {
    std::optional<std::filesystem::path> currentPackageURL;
    bool currentPackageIsDirty = false;
    // True when nothing had to be saved or the save succeeded.
    std::function<bool()> saveCurrentPackageIfNeeded;
    std::function<void(const std::filesystem::path&)> onOpenDownloadedPackage;
    ORVRegistryClient client;
    ORVRegistryInstalledPackageStore installedStore;
    ORVRegistryShelfPublisherTokens publisherTokens;
};

struct ORVRegistryShelfState {
    static constexpr const char* initialStatus = "Connect to the ORV Library Shelf to browse published libraries.";

    std::string searchText;
    std::vector<ORVRegistryPackageSummary> packages;
    std::optional<ORVRegistryPackageSummary> selectedPackage;
    std::optional<ORVRegistryPackageDetailsResponse> packageDetails;
    std::string selectedVersion;
    bool isLoading = false;
    bool isLoadingMore = false;
    std::optional<std::int64_t> nextOffset;
    bool isDownloading = false;
    bool isPublishing = false;
    std::string statusMessage = initialStatus;
    std::string errorMessage;
    bool publisherTokenConfigured = false;
    bool showingPublishConfirmation = false;
    std::optional<std::filesystem::path> pendingDownloadedPackageURL;
    bool showingOpenDownloadedPackageConfirmation = false;
    bool installedMode = false;
    std::vector<ORVRegistryInstalledPackageRecord> installedPackages;
    std::vector<ORVRegistryCachedPackageArchive> cachedArchives;
    std::optional<ORVRegistryInstalledPackageRecord> packageToRemove;
    std::vector<ORVRegistryPackageUpdateCandidate> updateCandidates;
    bool isCheckingUpdates = false;
    std::optional<std::string> updatingPackageSlug;

    // Any load, download or publish running: the footer shows its progress indicator.
    bool isBusy() const { return isLoading || isLoadingMore || isDownloading || isPublishing; }
};
