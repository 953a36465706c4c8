#pragma once
// One blocking HTTP request of the network providers over libcurl: http and https only (also
// for redirects), a whole-request time limit, a cap on the reply, and the run's Stop ending it.
// A reply body goes to memory or streams into a file.
#include "Core/BasicExecutionCancellation.hpp"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

struct BasicNetworkRequest {
    std::string method = "GET"; // GET, HEAD or PUT
    std::string url;
    std::chrono::milliseconds timeout{15000};
    std::size_t maximumReplyBytes = 64u * 1024u * 1024u;
    // PUT: the file sent as the body.
    std::optional<std::filesystem::path> uploadFile;
    // When set, the reply body is written here instead of being kept.
    std::FILE* replyFile = nullptr;
};

struct BasicNetworkResponse {
    long status = 0; // 0 when the reply was not HTTP
    bool isHTTP = false;
    std::string body;
};

namespace BasicNetworkRequests {

// Throws PlatformLibraryError: "The network request timed out." when the time limit passed,
// "The network request was stopped." on Stop, else the transfer's own description.
BasicNetworkResponse perform(const BasicNetworkRequest& request,
                             const std::shared_ptr<const BasicExecutionCancellation>& cancellation);

// Whether the text is an absolute http or https URL with a host (scheme ignoring case).
bool isWebURLWithHost(const std::string& text);

} // namespace BasicNetworkRequests
