/*
 * Runs the host side of one connection. Each message the stream decoder completes is checked for a
 * consistent length. A well-formed hello is recorded and answered with a power-on command, and
 * each gamepad input report becomes a snapshot event. Events come out in stream order, and other
 * message types are ignored. The command sequence counter is the only value the host advances on
 * its own.
 */
#include "GameController/GIP/BasicGIPHostSession.hpp"

#include "GameController/GIP/BasicGIPFramingError.hpp"
#include "GameController/GIP/BasicGIPGamepadReport.hpp"

#include <algorithm>

namespace {

constexpr std::int64_t minimumBufferedBytes = 64;
constexpr std::uint8_t helloMessageType = 0x02;
constexpr std::uint8_t helloFlags = 0x20;
constexpr std::size_t helloPayloadLength = 28;
constexpr std::uint8_t gamepadMessageType = 0x20;
constexpr std::uint8_t powerOnMessageType = 0x05;

std::uint16_t unsignedAt(const BasicGIPBytes& bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

BasicGIPDeviceHello parseHello(const BasicGIPBytes& message)
{
    // The payload starts after the 4-byte header: identifier bytes 4 to 11, vendor at 12, product
    // at 14 and firmware at 16, 18 and 20.
    constexpr std::size_t payload = 4;
    BasicGIPDeviceHello hello;
    std::copy_n(message.begin() + payload, hello.deviceIdentifier.size(), hello.deviceIdentifier.begin());
    hello.vendorID = unsignedAt(message, payload + 8);
    hello.productID = unsignedAt(message, payload + 10);
    hello.firmwareVersion = {unsignedAt(message, payload + 12), unsignedAt(message, payload + 14),
                             unsignedAt(message, payload + 16)};
    return hello;
}

} // namespace

BasicGIPHostSessionEvent BasicGIPHostSessionEvent::deviceHello(BasicGIPDeviceHello hello) { return {std::move(hello)}; }

BasicGIPHostSessionEvent BasicGIPHostSessionEvent::send(BasicGIPBytes bytes) { return {std::move(bytes)}; }

BasicGIPHostSessionEvent BasicGIPHostSessionEvent::controllerSnapshot(BasicGameControllerSnapshot snapshot)
{
    return {std::move(snapshot)};
}

BasicGIPHostSession::BasicGIPHostSession(std::string identifier, std::string name, std::int64_t maximumBufferedBytes)
    : decoder_(std::max(maximumBufferedBytes, minimumBufferedBytes)), identifier_(std::move(identifier)),
      name_(std::move(name))
{
}

void BasicGIPHostSession::reset()
{
    decoder_.reset();
    nextCommandSequence_ = 1;
    hello_.reset();
    isActive_ = false;
}

std::vector<BasicGIPHostSessionEvent> BasicGIPHostSession::append(const BasicGIPBytes& chunk)
{
    std::vector<BasicGIPHostSessionEvent> events;
    for (const BasicGIPBytes& message : decoder_.append(chunk)) {
        if (message.size() < 4) {
            throw BasicGIPFramingError::invalidFragment("Normalized message is shorter than its header.");
        }
        // Compares with the single byte at index 3, which matches only when the payload is under
        // 128 bytes; a longer normalized message fails here.
        if (message.size() != static_cast<std::size_t>(message[3]) + 4) {
            throw BasicGIPFramingError::invalidFragment(
                "Normalized message length does not match its payload-length field.");
        }
        const std::uint8_t type = message[0];
        if (type == helloMessageType) {
            // A hello with other flags or another length is skipped without an event.
            if (message[1] != helloFlags || message[3] != helloPayloadLength) continue;
            hello_ = parseHello(message);
            events.push_back(BasicGIPHostSessionEvent::deviceHello(*hello_));
            const std::uint8_t sequence = nextCommandSequence_;
            // Power-on command: type 0x05, flags 0x20, the host's sequence, length 1 and a single
            // 0x00 payload byte, emitted right after the hello event.
            events.push_back(BasicGIPHostSessionEvent::send({powerOnMessageType, 0x20, sequence, 0x01, 0x00}));
            // Wraps 255 to 1 and never issues 0.
            nextCommandSequence_ = (sequence == 255 || sequence == 0) ? 1 : static_cast<std::uint8_t>(sequence + 1);
        } else if (type == gamepadMessageType) {
            const BasicGIPGamepadReport report = BasicGIPGamepadReport::decode(message);
            // Set by the first gamepad report and cleared only by reset().
            isActive_ = true;
            events.push_back(
                BasicGIPHostSessionEvent::controllerSnapshot(report.controllerSnapshot(name_, identifier_)));
        }
    }
    return events;
}
