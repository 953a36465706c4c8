#pragma once
// The application's session with the Brisola process of one native library: the process, the
// link, and the capability broker answering the process's requests. Every request holds the
// session's recursive lock for its whole wait, so a library's calls run one after another. A
// request that times out ends the process (the socket is shut down, then SIGKILL and reaping),
// and every later request fails at once.
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Core/BasicRuntimeValue.hpp"
#include "Packages/HostLink/BasicNativeLibraryCapabilityBroker.hpp"

class BasicHostLink;
class BasicHostProcess;

class BasicSwiftLibraryXPCSession {
public:
    static constexpr std::chrono::milliseconds requestTimeout = std::chrono::seconds(210);
    static constexpr std::chrono::milliseconds helloTimeout = std::chrono::seconds(10);
    static constexpr std::size_t maximumRPCBytes = 8388608;

    struct Options {
        // The Brisola executable; empty: resolved from the service name (hostExecutable()).
        std::filesystem::path executable;
        std::chrono::milliseconds requestTimeout = BasicSwiftLibraryXPCSession::requestTimeout;
        std::chrono::milliseconds helloTimeout = BasicSwiftLibraryXPCSession::helloTimeout;
        bool allowBubblewrap = true;
        std::vector<std::filesystem::path> readOnlyFolders;
        // Absent: defaultSwiftRuntimeFolder().
        std::optional<std::filesystem::path> swiftRuntimeFolder;
    };

    // The Swift runtime compiled libraries load from (lib/swift/linux of the toolchain found at
    // /opt/swift/usr/bin or on PATH); Brisola may read it.
    static std::optional<std::filesystem::path> defaultSwiftRuntimeFolder();

    // Starts Brisola and exchanges the hellos. Throws BasicSwiftLibraryRuntimeError
    // (brokerUnavailable) when it cannot start or does not greet with the expected interface.
    BasicSwiftLibraryXPCSession(const Options& options, BasicNativeLibraryCapabilityHandler capabilityHandler);
    ~BasicSwiftLibraryXPCSession();
    BasicSwiftLibraryXPCSession(const BasicSwiftLibraryXPCSession&) = delete;
    BasicSwiftLibraryXPCSession& operator=(const BasicSwiftLibraryXPCSession&) = delete;

    // (linked, namespace).
    std::pair<bool, std::optional<std::string>> loadLinkedPackage(const std::string& manifestJSON,
                                                                  const std::string& buildMetadataJSON);
    // The namespace Brisola now serves.
    std::string loadPackage(const std::string& manifestJSON, const std::string& buildMetadataJSON,
                            const std::string& artifactName, const std::string& artifactSHA256,
                            const std::string& artifactData);
    std::optional<BasicRuntimeValue> invoke(const std::string& namespaceName, const std::string& member,
                                            const std::vector<BasicRuntimeValue>& arguments);
    std::optional<BasicRuntimeValue> getProperty(const std::string& namespaceName, const std::string& property);
    bool setProperty(const std::string& namespaceName, const std::string& property, const BasicRuntimeValue& value);

    // The identity capability requests are answered under (after a load).
    void bindIdentity(const std::string& namespaceName, const std::set<std::string>& declaredCapabilities);

    // One message and its reply list ("r"). Throws brokerUnavailable, brokerTimeout.
    nlohmann::json request(std::chrono::milliseconds timeout, const std::string& selector, nlohmann::json arguments);

    pid_t hostProcessID() const;
    // The wait of later requests (210 s unless changed).
    void setRequestTimeout(std::chrono::milliseconds timeout);

    // The Brisola executable for a service name: in an exported application the helper under
    // Contents/XPCServices whose bundle identifier matches, otherwise (the IDE's own name) the
    // Brisola beside `executableFolder` or in its ../libexec/orvanta; none for any other name.
    static std::optional<std::filesystem::path> hostExecutable(const std::string& serviceName,
                                                               const std::filesystem::path& executableFolder);
    // ORVBrisolaServiceName of the info JSON when it is text, else the IDE's own service name.
    static std::string serviceName(const nlohmann::json& info);
    static constexpr const char* defaultServiceName = "io.orvanta.orvanta.Brisola";

private:
    void dispatch();
    void end();

    Options options_;
    std::recursive_mutex lock_;
    std::unique_ptr<BasicHostProcess> process_;
    std::unique_ptr<BasicHostLink> link_;
    std::unique_ptr<BasicNativeLibraryCapabilityBroker> broker_;
    std::thread dispatcher_;
    bool invalid_ = false;
};
