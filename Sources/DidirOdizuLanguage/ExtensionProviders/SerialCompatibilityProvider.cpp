/*
 * Implements the serial members over raw POSIX descriptors. OpenPort checks the path and stores a
 * shared Port in handles_ under lock_, keyed by the path string. Write and Read look the Port up
 * by the same string, and ClosePort removes it. Read copies the shared_ptr out and releases the
 * lock before waiting, so other calls and a ClosePort can proceed while it polls, and the
 * descriptor stays open until that read ends. AvailablePorts only lists device paths and uses no
 * handle.
 */
#include "ExtensionProviders/SerialCompatibilityProvider.hpp"

#include "Core/BasicArgumentReaders.hpp"
#include "ExtensionProviders/HardwareLibraryError.hpp"
#include "ExtensionProviders/NativeExtensionSupport.hpp"
#include "Foundation/BasicFileLocations.hpp"
#include "Foundation/BasicPlatformWording.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// How long a waiting read sleeps before it looks at the run's Stop flag again.
constexpr int readSliceMilliseconds = 50;

bool writeEverything(int fd, const std::string& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        // The descriptor is non-blocking, so a full output buffer shows up as EAGAIN rather than
        // as a stall.
        const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (count > 0) {
            written += static_cast<std::size_t>(count);
        } else if (count < 0 && errno == EAGAIN) {
            pollfd ready{fd, POLLOUT, 0};
            // Each stall waits at most one second for room; a timeout or poll error gives up,
            // possibly after part of the text was sent.
            if (::poll(&ready, 1, 1000) <= 0) return false;
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else {
            // A zero-byte write or any other error ends the write as failed.
            return false;
        }
    }
    return true;
}

} // namespace

struct SerialCompatibilityProvider::Port {
    // Owns the descriptor: the destructor closes it, and copying is deleted so it is closed only
    // once.
    explicit Port(int descriptor) : fd(descriptor) { }
    ~Port() { ::close(fd); }
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;
    int fd;
};

SerialCompatibilityProvider::SerialCompatibilityProvider(std::shared_ptr<const BasicExecutionCancellation> cancellation,
                                                         Roots roots)
    : cancellation_(std::move(cancellation)), roots_(std::move(roots))
{
}

SerialCompatibilityProvider::~SerialCompatibilityProvider() = default;

const BasicProviderMembers<SerialCompatibilityProvider>& SerialCompatibilityProvider::members()
{
    using Provider = SerialCompatibilityProvider;
    // Adapters from the table's handler signature to the member functions; only Write and
    // WriteLine use the member name, for their error text.
    const auto availablePorts = [](Provider& p, auto&, auto&) { return p.availablePorts(); };
    const auto openPort = [](Provider& p, auto&, const auto& arguments) { return p.openPort(arguments); };
    const auto write = [](Provider& p, const auto& member, const auto& arguments) {
        return p.write(member, arguments, false);
    };
    const auto writeLine = [](Provider& p, const auto& member, const auto& arguments) {
        return p.write(member, arguments, true);
    };
    const auto read = [](Provider& p, auto&, const auto& arguments) { return p.read(arguments); };
    const auto close = [](Provider& p, auto&, const auto& arguments) { return p.close(arguments); };
    // Several names share one handler: AvailablePorts and GetAvailablePorts, Read and
    // ReadAvailable, ClosePort and Close.
    static const BasicProviderMembers<Provider> rows = {
        {"AvailablePorts", availablePorts},
        {"GetAvailablePorts", availablePorts},
        {"OpenPort", openPort},
        {"Write", write},
        {"WriteLine", writeLine},
        {"Read", read},
        {"ReadAvailable", read},
        {"ClosePort", close},
        {"Close", close},
    };
    return rows;
}

std::optional<BasicRuntimeValue> SerialCompatibilityProvider::invoke(const std::string& member,
                                                                     const std::vector<BasicRuntimeValue>& arguments)
{
    return basicAnswerMember(members(), *this, member, arguments);
}

std::vector<std::string> SerialCompatibilityProvider::memberNames() { return members().names(); }

BasicRuntimeValue SerialCompatibilityProvider::availablePorts() const
{
    std::vector<std::string> names;
    std::error_code error;
    // An error opening or advancing the directory stops the scan and keeps the names found so far.
    for (fs::directory_iterator entry(roots_.sysTTYRoot, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        std::error_code ignored;
        // A tty entry counts only if the kernel shows a backing device for it and a node of the
        // same name exists under deviceRoot.
        if (fs::exists(entry->path() / "device", ignored) && fs::exists(roots_.deviceRoot / name, ignored))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    BasicRuntimeValue::Array listing;
    // Keys run from "1" in sorted name order: ttyS0 and ttyUSB0 give "1" = /dev/ttyS0 and "2" =
    // /dev/ttyUSB0, since 'S' sorts before 'U'.
    for (std::size_t i = 0; i < names.size(); ++i)
        listing.emplace(std::to_string(i + 1), BasicRuntimeValue::string((roots_.deviceRoot / names[i]).string()));
    return BasicRuntimeValue::array(std::move(listing));
}

BasicRuntimeValue SerialCompatibilityProvider::openPort(const std::vector<BasicRuntimeValue>& arguments)
{
    const std::string path = optionalString(arguments, 0);
    // The path must stay under /dev once "." and ".." are taken out.
    const fs::path standardized = basicStandardizedPath(path);
    // Both tests are needed: "/dev/../etc/x" starts with "/dev/" but standardizes to a path
    // outside it.
    if (!path.starts_with("/dev/") || !basicIsSameOrAncestor("/dev", standardized))
        throw HardwareLibraryError::permission(std::string(BasicPlatformWording::serialOpenPortMessage));

    std::lock_guard guard(lock_);
    // Handles are keyed by the path text, so opening the same string again succeeds without a
    // second descriptor, while a differently spelled path to the same device opens another.
    if (handles_.contains(path)) return BasicRuntimeValue::string("SUCCESS");
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return BasicRuntimeValue::string("FAILED");
    // Wrapping the descriptor first means each FAILED return below closes it when port goes out of
    // scope.
    auto port = std::make_shared<Port>(fd);
    // Only terminals whose real location is under /dev: no disks, no /dev/null, no links out.
    char real[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), real, sizeof real - 1);
    // readlink does not terminate the buffer, so the returned length bounds the string.
    if (length <= 0 || !std::string(real, static_cast<std::size_t>(length)).starts_with("/dev/") || !::isatty(fd))
        return BasicRuntimeValue::string("FAILED");
    handles_.emplace(path, std::move(port));
    return BasicRuntimeValue::string("SUCCESS");
}

BasicRuntimeValue SerialCompatibilityProvider::write(const std::string& member,
                                                     const std::vector<BasicRuntimeValue>& arguments, bool newline)
{
    // Too few arguments is an error, while an unknown port is only a false result.
    if (arguments.size() < 2)
        throw HardwareLibraryError::permission("Serial." + member + " expects a port path and text.");
    std::string bytes = arguments[1].stringValue();
    // WriteLine appends a single line feed, with no carriage return.
    if (newline) bytes += '\n';
    std::lock_guard guard(lock_);
    const auto found = handles_.find(arguments[0].stringValue());
    if (found == handles_.end()) return BasicRuntimeValue::boolean(false);
    // The lock stays held for the whole write, so writes are serialized and a ClosePort waits for
    // them.
    return BasicRuntimeValue::boolean(writeEverything(found->second->fd, bytes));
}

BasicRuntimeValue SerialCompatibilityProvider::read(const std::vector<BasicRuntimeValue>& arguments)
{
    std::shared_ptr<Port> port;
    {
        std::lock_guard guard(lock_);
        const auto found = handles_.find(optionalString(arguments, 0));
        if (found == handles_.end()) return BasicRuntimeValue::string("");
        port = found->second;
    }
    char buffer[readChunkBytes];
    // Each pass waits at most readSliceMilliseconds, so a Stop is noticed within about 50 ms;
    // without a cancellation object the loop runs until data, hang-up or an error arrives.
    while (!(cancellation_ && cancellation_->isCancelled())) {
        pollfd ready{port->fd, POLLIN, 0};
        const int status = ::poll(&ready, 1, readSliceMilliseconds);
        if (status < 0 && errno != EINTR) break;
        // A timeout or an interrupted poll just starts another slice.
        if (status <= 0) continue;
        if (!(ready.revents & POLLIN)) break; // hung up or failed: no data will come
        const ssize_t count = ::read(port->fd, buffer, sizeof buffer);
        if (count < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (count <= 0) break;
        // Returns as soon as one read yields bytes, at most readChunkBytes of them, with invalid
        // UTF-8 replaced; a Stop, hang-up, end of file or error falls through to the empty string.
        return BasicRuntimeValue::string(
            BasicUnicode::replacingInvalidUTF8(std::string_view(buffer, static_cast<std::size_t>(count))));
    }
    return BasicRuntimeValue::string("");
}

BasicRuntimeValue SerialCompatibilityProvider::close(const std::vector<BasicRuntimeValue>& arguments)
{
    std::shared_ptr<Port> port;
    {
        std::lock_guard guard(lock_);
        const auto found = handles_.find(optionalString(arguments, 0));
        if (found == handles_.end()) return BasicRuntimeValue::boolean(false);
        // Moving the pointer out and erasing it under the lock means later calls no longer find
        // the port, while the descriptor itself is closed only after the lock is released.
        port = std::move(found->second);
        handles_.erase(found);
    }
    return BasicRuntimeValue::boolean(true); // the descriptor closes when the last reader lets go
}
