#pragma once
// Network ("Network") and PowerNetwork: page fetches, downloads, pings, an availability probe
// and uploads, each one blocking request with its own time limit.
#include "Core/BasicExecutionCancellation.hpp"
#include "Core/BasicLibraryRuntimeProvider.hpp"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

struct NetworkTimeouts {
    std::chrono::milliseconds page{15000};
    std::chrono::milliseconds download{30000};
    std::chrono::milliseconds ping{5000};
    std::chrono::milliseconds availability{4000};
    std::chrono::milliseconds upload{30000};
};

struct NetworkProviderSettings {
    std::filesystem::path workingDirectory;
    std::shared_ptr<const BasicExecutionCancellation> cancellation;
    NetworkTimeouts timeouts;
    // The public address IsAvailable probes.
    std::string availabilityURL = "https://www.debian.org/";
    // Pages and upload replies are held in memory; downloads stream to disk.
    std::size_t maximumPageBytes = 64u * 1024u * 1024u;
    std::size_t maximumDownloadBytes = std::size_t(1) * 1024u * 1024u * 1024u;
};

// What both providers hold: the run's settings.
class BasicNetworkProviderBase : public BasicLibraryRuntimeProvider {
public:
    explicit BasicNetworkProviderBase(NetworkProviderSettings settings) : settings_(std::move(settings)) { }
    const NetworkProviderSettings& settings() const noexcept { return settings_; }

private:
    NetworkProviderSettings settings_;
};

class BasicNetworkProvider : public BasicNetworkProviderBase {
public:
    using BasicNetworkProviderBase::BasicNetworkProviderBase;
    std::string namespaceName() const override { return "Network"; }
    std::optional<BasicRuntimeValue> invoke(const std::string& member,
                                            const std::vector<BasicRuntimeValue>& arguments) override;
    // The member names, lower-cased.
    static std::vector<std::string> memberNames();
};

class NetworkCompatibilityProvider : public BasicNetworkProviderBase {
public:
    using BasicNetworkProviderBase::BasicNetworkProviderBase;
    std::string namespaceName() const override { return "PowerNetwork"; }
    std::optional<BasicRuntimeValue> invoke(const std::string& member,
                                            const std::vector<BasicRuntimeValue>& arguments) override;
    // The member names, lower-cased.
    static std::vector<std::string> memberNames();
};
