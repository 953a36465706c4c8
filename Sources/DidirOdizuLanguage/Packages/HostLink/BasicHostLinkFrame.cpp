/*
 * Encodes and decodes the link's frames and builds and checks the hello that opens the link.
 * `read` takes a 4-byte big-endian length through `readExactly`, checks it against the limit
 * before allocating, then parses one JSON object. `encode` dumps the message compactly and puts
 * the length in front, and `write` sends the whole frame, continuing after short sends. `hello`
 * and `isHello` are the two sides of the handshake: a type, an interface name and version 1.
 */
#include "Packages/HostLink/BasicHostLinkFrame.hpp"

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <unistd.h>

namespace BasicHostLinkFrame {

namespace {

// Reads exactly `count` bytes; false at end of file before the first byte.
bool readExactly(int fd, char* buffer, std::size_t count)
{
    // A short read continues from where it stopped and EINTR is retried. End of file before any
    // byte is a clean end (false), while end of file after some bytes throws as a truncated frame.
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(fd, buffer + done, count - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw BasicHostLinkError(std::string("The host link could not be read: ") + std::strerror(errno));
        if (got == 0) {
            if (done == 0) return false;
            throw BasicHostLinkError("The host link ended inside a frame.");
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace

// dump throws for strings that are not valid UTF-8, and that is turned into BasicHostLinkError.
// The prefix is big-endian, so 300 bytes give 00 00 01 2C. The 80 MiB limit fits in 32 bits, so
// the cast keeps every length it lets through.
std::string encode(const nlohmann::json& message)
{
    std::string text;
    try {
        text = message.dump();
    } catch (const nlohmann::json::exception& error) {
        throw BasicHostLinkError(std::string("The message cannot be written as JSON: ") + error.what());
    }
    if (text.size() > maximumFrameBytes) throw BasicHostLinkError("The message exceeds the host link's frame limit.");
    const auto length = static_cast<std::uint32_t>(text.size());
    std::string frame(4, '\0');
    frame[0] = static_cast<char>(length >> 24);
    frame[1] = static_cast<char>(length >> 16);
    frame[2] = static_cast<char>(length >> 8);
    frame[3] = static_cast<char>(length);
    return frame + text;
}

// The length is checked before the buffer is allocated, so a large prefix never allocates. A zero
// length yields empty text, which the parse rejects as not valid JSON.
std::optional<nlohmann::json> read(int fd)
{
    unsigned char prefix[4];
    if (!readExactly(fd, reinterpret_cast<char*>(prefix), 4)) return std::nullopt;
    const std::uint32_t length = (std::uint32_t(prefix[0]) << 24) | (std::uint32_t(prefix[1]) << 16) |
        (std::uint32_t(prefix[2]) << 8) | std::uint32_t(prefix[3]);
    if (length > maximumFrameBytes) throw BasicHostLinkError("A host link frame exceeds the frame limit.");
    std::string text(length, '\0');
    if (length > 0 && !readExactly(fd, text.data(), length))
        throw BasicHostLinkError("The host link ended inside a frame.");
    nlohmann::json message;
    try {
        // Exceptions are on and comments are not accepted, so any text that is not strict JSON
        // throws.
        message = nlohmann::json::parse(text, nullptr, true, false);
    } catch (const nlohmann::json::exception&) {
        throw BasicHostLinkError("A host link frame is not valid JSON.");
    }
    if (!message.is_object()) throw BasicHostLinkError("A host link frame is not a JSON object.");
    return message;
}

// MSG_NOSIGNAL turns a closed peer into an EPIPE error rather than SIGPIPE. ENOTSOCK, meaning the
// descriptor is not a socket such as a pipe, falls back to plain write. A partial send or write
// continues from `done`.
void write(int fd, const nlohmann::json& message)
{
    const std::string frame = encode(message);
    std::size_t done = 0;
    while (done < frame.size()) {
        const ssize_t sent = ::send(fd, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && errno == ENOTSOCK) {
            const ssize_t written = ::write(fd, frame.data() + done, frame.size() - done);
            if (written < 0 && errno == EINTR) continue;
            if (written < 0)
                throw BasicHostLinkError(std::string("The host link could not be written: ") + std::strerror(errno));
            done += static_cast<std::size_t>(written);
            continue;
        }
        if (sent < 0)
            throw BasicHostLinkError(std::string("The host link could not be written: ") + std::strerror(errno));
        done += static_cast<std::size_t>(sent);
    }
}

// The "confinement" key is added only when layers are given, so the application's hello carries
// none.
nlohmann::json hello(std::string_view interfaceName, const std::vector<std::string>& confinement)
{
    nlohmann::json message = {{"t", "hello"}, {"interface", interfaceName}, {"version", interfaceVersion}};
    if (!confinement.empty()) message["confinement"] = confinement;
    return message;
}

// Every field must be present and of its type: the version must be the integer 1, so "1" as a
// string fails, and the interface name must match exactly, case included.
bool isHello(const nlohmann::json& message, std::string_view interfaceName)
{
    const auto type = message.find("t");
    const auto name = message.find("interface");
    const auto version = message.find("version");
    return type != message.end() && *type == "hello" && name != message.end() && name->is_string() &&
        name->get_ref<const std::string&>() == interfaceName && version != message.end() &&
        version->is_number_integer() && *version == interfaceVersion;
}

} // namespace BasicHostLinkFrame
