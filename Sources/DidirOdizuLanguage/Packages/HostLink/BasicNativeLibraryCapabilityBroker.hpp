#pragma once
// The application's answerer of one library session's capability requests. It checks each
// request's envelope where it arrives, then hands it to the run's capability handler on its own
// serial worker ("io.orvanta.orvanta.capability-request-broker"), so the requests of one library
// run one at a time in arrival order. The handler sees the identity of the library this session
// loaded (its namespace and the capabilities its manifest declares), never a name the peer sends.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

// request id, namespace, capability, operation, payload → response bytes; throws to refuse.
using BasicNativeLibraryCapabilityHandler =
    std::function<std::string(const std::string& requestID, const std::string& namespaceName,
                              const std::string& capability, const std::string& operation, const std::string& payload)>;

class BasicNativeLibraryCapabilityBroker {
public:
    static constexpr std::size_t maximumRequestIDBytes = 64;
    static constexpr std::size_t maximumPayloadBytes = 1048576;
    static constexpr std::size_t maximumResponseBytes = 8388608;
    // Requests waiting for the worker beyond this are refused (a flooding peer).
    static constexpr std::size_t maximumQueuedRequests = 256;
    static constexpr const char* queueLabel = "io.orvanta.orvanta.capability-request-broker";

    // Exactly one of the two.
    struct Reply {
        std::optional<std::string> response;
        std::optional<std::string> error;
    };
    using ReplyBlock = std::function<void(Reply)>;

    explicit BasicNativeLibraryCapabilityBroker(BasicNativeLibraryCapabilityHandler handler);
    ~BasicNativeLibraryCapabilityBroker();
    BasicNativeLibraryCapabilityBroker(const BasicNativeLibraryCapabilityBroker&) = delete;
    BasicNativeLibraryCapabilityBroker& operator=(const BasicNativeLibraryCapabilityBroker&) = delete;

    // The library this session loaded; until then every request is refused.
    void bindIdentity(const std::string& namespaceName, const std::set<std::string>& declaredCapabilities);

    // Answers through `reply` exactly once: at once for a refused request, later from the worker.
    void requestCapability(const std::string& requestID, const std::string& namespaceName,
                           const std::string& capability, const std::string& operation, std::string payload,
                           ReplyBlock reply);

private:
    struct Job {
        std::string requestID, namespaceName, capability, operation, payload;
        ReplyBlock reply;
    };
    void work();
    void handle(Job& job);

    BasicNativeLibraryCapabilityHandler handler_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Job> queue_;
    std::optional<std::string> namespace_;
    std::set<std::string> declared_;
    bool stopping_ = false;
    std::thread worker_;
};
