/*
 * Performs one HTTP or HTTPS request through libcurl functions loaded at run time. The reply goes
 * into memory or a file, and a PUT body can be streamed from a file. Transfer is the shared state
 * that the receive, sendFromFile and progress callbacks read and update while easy_perform runs.
 * perform then turns its flags and the result code into a PlatformLibraryError or a response.
 * isWebURLWithHost accepts only http or https URLs with a non-empty host.
 */
#include "ExtensionProviders/BasicNetworkRequest.hpp"

#include "ExtensionProviders/PlatformLibraryError.hpp"
#include "Foundation/BasicCurl.hpp"
#include "Foundation/BasicFileWriting.hpp"
#include "Foundation/BasicPlatformError.hpp"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A failure to load the libcurl library becomes a request error, so callers handle one error type.
const BasicCurlFunctions& curlLibrary()
{
    try {
        return BasicCurl::functions();
    } catch (const BasicSharedLibraryError& error) {
        throw PlatformLibraryError::request(error.what());
    }
}

// Lives on perform's stack for the whole easy_perform call. The callbacks reach it through
// libcurl's opaque context pointer.
struct Transfer {
    const BasicNetworkRequest& request;
    const BasicExecutionCancellation* cancellation;
    std::string body;
    std::size_t received = 0;
    bool tooLarge = false;
    bool writeFailed = false;
    int uploadFD = -1;
};

std::size_t receive(char* data, std::size_t size, std::size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    const std::size_t bytes = size * count;
    // Every offered byte is counted, including the chunk that crosses the limit, so the check
    // works for memory and file replies alike.
    transfer.received += bytes;
    // Returning fewer bytes than offered makes libcurl fail the transfer; the flag lets perform
    // report the size instead. With a limit of 1000 and chunks of 600, the second chunk brings the
    // total to 1200 and stops the transfer.
    if (transfer.received > transfer.request.maximumReplyBytes) {
        transfer.tooLarge = true;
        return 0;
    }
    if (transfer.request.replyFile) {
        if (std::fwrite(data, 1, bytes, transfer.request.replyFile) != bytes) {
            transfer.writeFailed = true;
            return 0;
        }
        return bytes;
    }
    transfer.body.append(data, bytes);
    return bytes;
}

std::size_t sendFromFile(char* buffer, std::size_t size, std::size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    while (true) {
        // A return of 0 tells libcurl the file has ended. Only EINTR is retried; any other read
        // error aborts the upload.
        const ssize_t got = ::read(transfer.uploadFD, buffer, size * count);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) return CURL_READFUNC_ABORT;
    }
}

int progress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto& transfer = *static_cast<Transfer*>(context);
    // A non-zero return makes libcurl end with CURLE_ABORTED_BY_CALLBACK, which perform reports as
    // stopped. libcurl also calls this during idle periods, so cancellation is noticed even when
    // no data arrives.
    return transfer.cancellation && transfer.cancellation->isCancelled() ? 1 : 0;
}

// Owns the descriptor of the PUT body and accepts only regular files, whose st_size gives libcurl
// an exact upload length.
class UploadFile {
public:
    explicit UploadFile(const std::filesystem::path& path)
    {
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) throw BasicPlatformError("Could not open the file " + BasicFileWriting::quoted(path), errno);
        struct stat info { };
        // The descriptor is closed here because the destructor never runs when a constructor
        // throws.
        if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd_);
            throw BasicPlatformError("Could not read the file " + BasicFileWriting::quoted(path) +
                                     ": it is not a regular file.");
        }
        size_ = info.st_size;
    }
    ~UploadFile() { ::close(fd_); }
    UploadFile(const UploadFile&) = delete;
    UploadFile& operator=(const UploadFile&) = delete;
    int fd() const { return fd_; }
    curl_off_t size() const { return size_; }

private:
    int fd_ = -1;
    curl_off_t size_ = 0;
};

} // namespace

namespace BasicNetworkRequests {

bool isWebURLWithHost(const std::string& text)
{
    const BasicCurlFunctions& curl = curlLibrary();
    CURLU* url = curl.url();
    bool valid = false;
    if (curl.url_set(url, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        if (curl.url_get(url, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl.url_get(url, CURLUPART_HOST, &host, 0) == CURLUE_OK && host && host[0]) {
            const std::string lowered = scheme;
            valid = lowered == "http" || lowered == "https";
        }
        // Both are freed whether or not url_get succeeded; they start as null for that case.
        curl.free(scheme);
        curl.free(host);
    }
    curl.url_cleanup(url);
    return valid;
}

BasicNetworkResponse perform(const BasicNetworkRequest& request,
                             const std::shared_ptr<const BasicExecutionCancellation>& cancellation)
{
    const BasicCurlFunctions& curl = curlLibrary();
    std::unique_ptr<UploadFile> upload;
    // The file is opened before any handle exists, so a missing or non-regular file throws before
    // any network work starts.
    if (request.uploadFile) upload = std::make_unique<UploadFile>(*request.uploadFile);

    Transfer transfer{request, cancellation.get(), {}, 0, false, false, -1};
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl.easy_init(), curl.easy_cleanup);
    if (!handle) throw PlatformLibraryError::request("The network request could not be started.");
    CURL* c = handle.get();
    char errorText[CURL_ERROR_SIZE] = {};
    // An empty "Expect:" header stops libcurl from sending Expect: 100-continue and waiting for
    // the server's answer before an upload.
    curl_slist* headers = curl.slist_append(nullptr, "Expect:");
    curl.easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Restricting redirects as well keeps a redirect from moving the request to any scheme other
    // than http or https.
    curl.easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    // libcurl can refuse a reply whose announced length is already too large; the receive callback
    // catches replies that announce none.
    curl.easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maximumReplyBytes));
    curl.easy_setopt(c, CURLOPT_WRITEFUNCTION, receive);
    curl.easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl.easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl.easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progress);
    curl.easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    curl.easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    curl.easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    if (request.method == "HEAD") {
        curl.easy_setopt(c, CURLOPT_NOBODY, 1L);
    } else if (request.method == "PUT" && upload) {
        transfer.uploadFD = upload->fd();
        curl.easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl.easy_setopt(c, CURLOPT_READFUNCTION, sendFromFile);
        curl.easy_setopt(c, CURLOPT_READDATA, &transfer);
        curl.easy_setopt(c, CURLOPT_INFILESIZE_LARGE, upload->size());
    }
    // Redirects are followed, up to 16 hops, for every method except PUT.
    if (request.method != "PUT") {
        curl.easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
        curl.easy_setopt(c, CURLOPT_MAXREDIRS, 16L);
    }
    const CURLcode result = curl.easy_perform(c);
    // The header list is freed right after the transfer, before any of the throws below.
    curl.slist_free_all(headers);

    // The specific causes are checked before the generic one, so a cancel or size overrun gets its
    // own message rather than libcurl's write-error text.
    if (result == CURLE_OPERATION_TIMEDOUT) throw PlatformLibraryError::request("The network request timed out.");
    if (result == CURLE_ABORTED_BY_CALLBACK) throw PlatformLibraryError::request("The network request was stopped.");
    if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
        throw PlatformLibraryError::request("The server's reply is larger than " +
                                            std::to_string(request.maximumReplyBytes) + " bytes.");
    if (transfer.writeFailed) throw PlatformLibraryError::request("The downloaded data could not be written.");
    if (result != CURLE_OK)
        throw PlatformLibraryError::request(errorText[0] ? std::string(errorText) + "." : curl.easy_strerror(result));

    BasicNetworkResponse response;
    // A status of 0 means no HTTP reply arrived, so isHTTP is false. A HEAD request or a reply
    // written to a file leaves the body empty.
    curl.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    response.isHTTP = response.status != 0;
    response.body = std::move(transfer.body);
    return response;
}

} // namespace BasicNetworkRequests
