/*
 * Implements the Network provider and its compatibility counterpart over BasicNetworkRequests.
 * Each member builds a request from the provider's settings (timeouts, byte limits, cancellation,
 * working directory) and judges the response by a status range. Downloads stream into a private
 * temporary file that is moved into place only after a successful response, and removed in every
 * other case. Both tables share download. Network.Ping raises an error on a bad URL, while the
 * compatibility Ping answers false.
 */
#include "ExtensionProviders/NetworkProviders.hpp"

#include "Core/BasicArgumentReaders.hpp"
#include "Core/BasicProviderMembers.hpp"
#include "ExtensionProviders/BasicNetworkRequest.hpp"
#include "ExtensionProviders/NativeExtensionSupport.hpp"
#include "ExtensionProviders/PlatformLibraryError.hpp"
#include "Foundation/BasicFileOperations.hpp"
#include "Foundation/BasicFileWriting.hpp"
#include "Foundation/BasicPlatformError.hpp"
#include "Foundation/BasicTemporaryFolder.hpp"
#include "Foundation/BasicUUID.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <cerrno>
#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string validatedURL(const std::string& text)
{
    // Only web URLs with a host pass. Anything else raises a request error before any request is
    // built.
    if (!BasicNetworkRequests::isWebURLWithHost(text))
        throw PlatformLibraryError::request("Expected a valid http:// or https:// URL.");
    return text;
}

BasicNetworkResponse perform(const NetworkProviderSettings& settings, BasicNetworkRequest request)
{
    // Only a limit still at its default is replaced by the page limit, so a caller that set its
    // own limit keeps it.
    if (request.maximumReplyBytes == BasicNetworkRequest{}.maximumReplyBytes)
        request.maximumReplyBytes = settings.maximumPageBytes;
    return BasicNetworkRequests::perform(request, settings.cancellation);
}

bool successful(const BasicNetworkResponse& response, long first, long last)
{
    // Non-HTTP responses count as successful whatever their status. HTTP responses must fall
    // inside first ... last, both ends included.
    return !response.isHTTP || (response.status >= first && response.status <= last);
}

// A file in the private temporary folder that is removed unless it was moved away.
class DownloadFile {
public:
    DownloadFile()
    {
        path_ = BasicTemporaryFolder::privateFolder() / ("download-" + BasicUUID::randomText() + ".part");
        // O_EXCL and O_NOFOLLOW make the open fail if anything, a link included, already sits at
        // the path. Mode 0600 limits the file to its owner.
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) throw BasicPlatformError("Could not create the file " + BasicFileWriting::quoted(path_), errno);
        file_ = ::fdopen(fd, "wb");
        // If fdopen fails, the descriptor is closed here, since no FILE owns it yet.
        if (!file_) {
            ::close(fd);
            throw BasicPlatformError("Could not create the file " + BasicFileWriting::quoted(path_), errno);
        }
    }
    // Runs on every exit, so a failed download leaves no part file behind. After a successful
    // rename the remove finds nothing, and that error is ignored.
    ~DownloadFile()
    {
        if (file_) std::fclose(file_);
        std::error_code ignored;
        fs::remove(path_, ignored);
    }
    DownloadFile(const DownloadFile&) = delete;
    DownloadFile& operator=(const DownloadFile&) = delete;

    std::FILE* file() const { return file_; }

    // Puts the finished download at `destination`, replacing what is there in one step.
    void moveTo(const fs::path& destination)
    {
        // Flush and fsync run before closing so that write errors surface here. The file is closed
        // even when they fail.
        const bool flushed = std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0;
        std::fclose(file_);
        file_ = nullptr;
        if (!flushed) throw PlatformLibraryError::request("The downloaded data could not be written.");
        BasicFileOperations::createParentFolders(destination);
        if (::rename(path_.c_str(), destination.c_str()) == 0) return;
        // EXDEV is the only rename failure handled by copying; any other raises a platform error
        // carrying errno. After the copy, the destructor deletes the temporary file.
        if (errno != EXDEV)
            throw BasicPlatformError("Could not write the file " + BasicFileWriting::quoted(destination), errno);
        BasicFileOperations::copyItem(path_, destination); // another file system: staged copy, then rename
    }

private:
    fs::path path_;
    std::FILE* file_ = nullptr;
};

BasicRuntimeValue download(const NetworkProviderSettings& settings, const std::vector<BasicRuntimeValue>& arguments)
{
    // Both arguments are checked before the URL is validated or a temporary file is created.
    if (arguments.size() < 2)
        throw PlatformLibraryError::request("Network.DownloadFile expects a URL and destination path.");
    BasicNetworkRequest request;
    request.url = validatedURL(arguments[0].stringValue());
    request.timeout = settings.timeouts.download;
    request.maximumReplyBytes = settings.maximumDownloadBytes;
    // The temporary file exists before the request, so the body streams straight into it.
    DownloadFile body;
    request.replyFile = body.file();
    // Calls BasicNetworkRequests::perform directly, bypassing the local perform, so the download
    // limit set above stays in force.
    const BasicNetworkResponse response = BasicNetworkRequests::perform(request, settings.cancellation);
    // Statuses 200 to 399 pass. On any other status the exception leaves the body's destructor to
    // delete the partial file.
    if (!successful(response, 200, 399))
        throw PlatformLibraryError::request("Network.DownloadFile received HTTP " + std::to_string(response.status) +
                                            ".");
    // The destination is resolved only after a successful response.
    body.moveTo(projectURL(arguments[1].stringValue(), settings.workingDirectory));
    return BasicRuntimeValue::boolean(true);
}

BasicRuntimeValue ping(const NetworkProviderSettings& settings, const std::string& url)
{
    BasicNetworkRequest request;
    // HEAD asks for headers only. Statuses 200 to 499 count as reachable, so a 404 still answers
    // true. Any std::exception answers false.
    request.method = "HEAD";
    request.url = url;
    request.timeout = settings.timeouts.ping;
    try {
        return BasicRuntimeValue::boolean(successful(perform(settings, request), 200, 499));
    } catch (const std::exception&) {
        return BasicRuntimeValue::boolean(false);
    }
}

using Arguments = std::vector<BasicRuntimeValue>;

BasicRuntimeValue getWebPageContents(const BasicNetworkProvider& provider, const std::string&,
                                     const Arguments& arguments)
{
    BasicNetworkRequest request;
    request.url = validatedURL(optionalString(arguments, 0));
    request.timeout = provider.settings().timeouts.page;
    const BasicNetworkResponse response = perform(provider.settings(), request);
    if (!successful(response, 200, 399))
        throw PlatformLibraryError::request("Network.GetWebPageContents received an unsuccessful HTTP response.");
    // Invalid UTF-8 in the body is replaced rather than rejected, so any reply becomes a string.
    return BasicRuntimeValue::string(BasicUnicode::replacingInvalidUTF8(response.body));
}

const BasicProviderMembers<const BasicNetworkProvider>& networkMembers()
{
    using Provider = const BasicNetworkProvider;
    static const BasicProviderMembers<Provider> rows = {
        {"GetWebPageContents", getWebPageContents},
        {"DownloadFile",
         [](Provider& provider, const std::string&, const Arguments& arguments) {
             return download(provider.settings(), arguments);
         }},
        {"Ping",
         [](Provider& provider, const std::string&, const Arguments& arguments) {
             // Unlike the compatibility Ping, an invalid URL here raises the error from
             // validatedURL.
             return ping(provider.settings(), validatedURL(optionalString(arguments, 0)));
         }},
    };
    return rows;
}

BasicRuntimeValue isAvailable(const NetworkCompatibilityProvider& provider, const std::string&, const Arguments&)
{
    BasicNetworkRequest request;
    request.url = provider.settings().availabilityURL;
    request.timeout = provider.settings().timeouts.availability;
    try {
        // Any response counts as available whatever its status; only a thrown exception answers
        // false.
        perform(provider.settings(), request);
        return BasicRuntimeValue::boolean(true);
    } catch (const std::exception&) {
        return BasicRuntimeValue::boolean(false);
    }
}

BasicRuntimeValue pingHost(const NetworkCompatibilityProvider& provider, const std::string&, const Arguments& arguments)
{
    // With no argument the answer is false, not an error.
    if (arguments.empty()) return BasicRuntimeValue::boolean(false);
    std::string target = arguments[0].stringValue();
    if (!target.starts_with("http")) target = "https://" + target;
    // Only an http or https address is ever contacted.
    if (!BasicNetworkRequests::isWebURLWithHost(target)) return BasicRuntimeValue::boolean(false);
    return ping(provider.settings(), target);
}

BasicRuntimeValue uploadFile(const NetworkCompatibilityProvider& provider, const std::string&,
                             const Arguments& arguments)
{
    if (arguments.size() < 2)
        throw PlatformLibraryError::request("Network.UploadFile expects a local path and destination URL.");
    const NetworkProviderSettings& settings = provider.settings();
    BasicNetworkRequest request;
    // The file is sent with PUT, and only statuses 200 to 299 count as success.
    request.method = "PUT";
    request.uploadFile = projectURL(arguments[0].stringValue(), settings.workingDirectory);
    request.url = validatedURL(arguments[1].stringValue());
    request.timeout = settings.timeouts.upload;
    try {
        return BasicRuntimeValue::boolean(successful(perform(settings, request), 200, 299));
    } catch (const BasicPlatformError& error) {
        throw PlatformLibraryError::request(error.what());
    }
}

const BasicProviderMembers<const NetworkCompatibilityProvider>& compatibilityMembers()
{
    using Provider = const NetworkCompatibilityProvider;
    static const BasicProviderMembers<Provider> rows = {
        {"IsAvailable", isAvailable},
        {"Ping", pingHost},
        {"DownloadFile",
         [](Provider& provider, const std::string&, const Arguments& arguments) {
             return download(provider.settings(), arguments);
         }},
        {"UploadFile", uploadFile},
    };
    return rows;
}

} // namespace

std::optional<BasicRuntimeValue> BasicNetworkProvider::invoke(const std::string& member,
                                                              const std::vector<BasicRuntimeValue>& arguments)
{
    // Members take the provider as const, so the as_const view matches the table's provider type.
    return basicAnswerMember(networkMembers(), std::as_const(*this), member, arguments);
}

std::vector<std::string> BasicNetworkProvider::memberNames() { return networkMembers().names(); }

std::optional<BasicRuntimeValue> NetworkCompatibilityProvider::invoke(const std::string& member,
                                                                      const std::vector<BasicRuntimeValue>& arguments)
{
    return basicAnswerMember(compatibilityMembers(), std::as_const(*this), member, arguments);
}

std::vector<std::string> NetworkCompatibilityProvider::memberNames() { return compatibilityMembers().names(); }
