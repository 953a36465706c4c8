#pragma once
// The client of the package registry server. Immutable; every operation is one blocking HTTP
// exchange, safe to run from several threads at once, failing with ORVRegistryError.
#include "Foundation/BasicHTTPTransfer.hpp"
#include "Registry/ORVRegistryClient/ORVRegistryError.hpp"
#include "Registry/ORVRegistryClient/ORVRegistryWireRecords.hpp"

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

class ORVRegistryClient {
public:
    // Downloads larger than this fail with invalidPayload.
    static constexpr std::uint64_t defaultMaximumDownloadBytes = 52'428'800;
    static constexpr std::string_view shareCodeAlphabet = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";

    // `baseURL` is an origin without a path: https, or http on the loopback interface.
    ORVRegistryClient(std::string baseURL, std::shared_ptr<const BasicHTTPSession> session);

    // The registry's origin, fixed when the library is built.
    static const std::string& productionBaseURL();
    // The process-wide session (60 s idle time-out, system certificates).
    static std::shared_ptr<const BasicHTTPSession> sharedSession();

    const std::string& baseURL() const { return baseURL_; }
    std::uint64_t maximumDownloadBytes = defaultMaximumDownloadBytes;

    // Packages.
    ORVRegistryPackagePage listPackages(std::string_view query, std::int64_t limit, std::int64_t offset) const;
    ORVRegistryPackageDetailsResponse packageDetails(std::string_view slug) const;
    ORVRegistryVerifiedDownload downloadPackage(std::string_view slug, std::string_view version) const;
    // The same download streamed into a new hidden file in `spoolFolder` and hashed on the way;
    // the result's `spoolFile` names it (removed again on any failure).
    ORVRegistryVerifiedDownload downloadPackage(std::string_view slug, std::string_view version,
                                                const std::filesystem::path& spoolFolder) const;
    ORVRegistryPublishResult publishPackage(std::string_view manifestJSON, std::string_view archive,
                                            std::string_view publisherToken) const;

    // Shares.
    static std::string sanitizeShareCodeInput(std::string_view text);
    ORVRegistryShareUpload uploadProject(std::string_view archive, std::string_view title) const;
    ORVRegistryShareUpload uploadBasic(std::string_view source, std::string_view title) const;
    ORVRegistryProjectDownload downloadProject(std::string_view code) const;
    ORVRegistrySharedProgram downloadBasic(std::string_view code) const;

    // The base URL followed by each segment percent-encoded as one path segment.
    std::string endpoint(std::initializer_list<std::string_view> segments) const;

private:
    // Answers are capped at 16 MiB, downloads at maximumDownloadBytes.
    BasicHTTPResponse send(BasicHTTPRequest request, bool isDownload = false) const;
    static void validate(const BasicHTTPResponse& response);
    // The checked digest of a download, given the one computed over its body.
    static std::string verifiedChecksum(const BasicHTTPResponse& response, const std::string& computed);
    BasicHTTPResponse download(const std::string& url, const char* accept) const;

    std::string baseURL_;
    std::shared_ptr<const BasicHTTPSession> session_;
};

namespace ORVRegistryClientText {

// The file name a Content-Disposition header suggests (its last path component), if any.
std::optional<std::string> suggestedFilename(std::string_view contentDisposition);
// A share title: control and format characters removed, first 100 scalars, trimmed, or `fallback`.
std::string cleanedTitle(std::string_view title, std::string_view fallback);
// Every occurrence of `piece` removed.
std::string removingAll(std::string text, std::string_view piece);

} // namespace ORVRegistryClientText
