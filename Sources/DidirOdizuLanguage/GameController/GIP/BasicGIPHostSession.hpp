#pragma once
// The host side of one wired controller connection: frames raw USB chunks, answers a hello
// with the power-on command and turns gamepad reports into snapshots. Owned by one thread.
#include "GameController/BasicGameControllerSnapshot.hpp"
#include "GameController/GIP/BasicGIPDeviceHello.hpp"
#include "GameController/GIP/BasicGIPMessageStreamDecoder.hpp"

#include <optional>
#include <string>
#include <variant>
#include <vector>

struct BasicGIPHostSessionEvent {
    enum class Kind { deviceHello, send, controllerSnapshot };

    static BasicGIPHostSessionEvent deviceHello(BasicGIPDeviceHello hello);
    static BasicGIPHostSessionEvent send(BasicGIPBytes bytes);
    static BasicGIPHostSessionEvent controllerSnapshot(BasicGameControllerSnapshot snapshot);

    Kind kind() const noexcept { return static_cast<Kind>(payload.index()); }

    std::variant<BasicGIPDeviceHello, BasicGIPBytes, BasicGameControllerSnapshot> payload;

    friend bool operator==(const BasicGIPHostSessionEvent&, const BasicGIPHostSessionEvent&) = default;
};

class BasicGIPHostSession {
public:
    // The decoder's limit is raised to 64 when smaller.
    BasicGIPHostSession(std::string identifier, std::string name, std::int64_t maximumBufferedBytes);

    // Throws BasicGIPFramingError or BasicGIPGamepadReportError; events of a failing call are lost.
    std::vector<BasicGIPHostSessionEvent> append(const BasicGIPBytes& chunk);
    void reset();

    const BasicGIPMessageStreamDecoder& decoder() const noexcept { return decoder_; }
    std::uint8_t nextCommandSequence() const noexcept { return nextCommandSequence_; }
    const std::string& identifier() const noexcept { return identifier_; }
    const std::string& name() const noexcept { return name_; }
    const std::optional<BasicGIPDeviceHello>& hello() const noexcept { return hello_; }
    bool isActive() const noexcept { return isActive_; }

private:
    BasicGIPMessageStreamDecoder decoder_;
    std::uint8_t nextCommandSequence_ = 1;
    std::string identifier_;
    std::string name_;
    std::optional<BasicGIPDeviceHello> hello_;
    bool isActive_ = false;
};
