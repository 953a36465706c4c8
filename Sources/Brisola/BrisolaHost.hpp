#pragma once
// The host of one library session: the providers loaded on it, the capabilities each library
// declared, and the methods the application calls over the link. Every call is answered exactly
// once.
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "BrisolaCapabilityForwarder.hpp"
#include "Core/BasicLibraryRuntimeProvider.hpp"
#include "Packages/HostLink/BasicHostLink.hpp"

class BrisolaHost {
public:
    static constexpr std::size_t maximumMetadataBytes = 1000000;
    static constexpr std::size_t maximumRPCBytes = 8388608;
    static constexpr std::size_t maximumArguments = 100000;
    static constexpr std::size_t maximumArtifactBytes = 52428800;

    // Compiled libraries are written beneath `packageRoot` (the session's private folder). The
    // wait for the application's answer to a capability request is set here only.
    BrisolaHost(BasicHostLink& link, std::filesystem::path packageRoot,
                std::chrono::milliseconds capabilityWait = std::chrono::seconds(180));

    // Answers one call message of the application; false for a selector this host does not
    // serve, which ends the session.
    bool serve(const nlohmann::json& call);

    std::shared_ptr<BasicLibraryRuntimeProvider> provider(const std::string& namespaceName);
    std::set<std::string> declaredCapabilities(const std::string& namespaceName);
    // Forgets every provider and deletes the session's package folders.
    void reset();

    // The reply lists of the methods ("r" on the link; bytes as Base64, nothing as null).
    nlohmann::json loadLinkedPackage(const std::string& manifestJSON, const std::string& buildMetadataJSON);
    nlohmann::json loadPackage(const std::string& manifestJSON, const std::string& buildMetadataJSON,
                               const std::string& artifactName, const std::string& artifactSHA256,
                               const std::string& artifactData);
    nlohmann::json invoke(const std::string& namespaceName, const std::string& member,
                          const std::string& argumentsJSON);
    nlohmann::json getProperty(const std::string& namespaceName, const std::string& property);
    nlohmann::json setProperty(const std::string& namespaceName, const std::string& property,
                               const std::string& valueJSON);

private:
    template <class Body> auto bound(const std::string& namespaceName, Body&& body);

    void registerProvider(const std::string& namespaceName, std::shared_ptr<BasicLibraryRuntimeProvider> provider,
                          const std::vector<std::string>& capabilities, const std::string& packageFolder);

    BasicHostLink& link_;
    std::filesystem::path packageRoot_;
    BrisolaCapabilityForwarder forwarder_;
    std::recursive_mutex lock_;
    std::map<std::string, std::shared_ptr<BasicLibraryRuntimeProvider>> providers_;
    std::map<std::string, std::set<std::string>> declaredCapabilitiesByNamespace_;
    std::vector<std::string> temporaryPackages_;
};
