/*
 * Declares the decoded gamepad report that BasicGIPGamepadReport::decode fills from one message,
 * and the exception type for each way a message can be rejected.
 */
#pragma once
// The gamepad input message (type 0x20, 18 bytes): named buttons and scaled axes.
#include "GameController/BasicGameControllerSnapshot.hpp"
#include "GameController/GIP/BasicGIPBytes.hpp"

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

class BasicGIPGamepadReportError : public std::runtime_error {
public:
    // One kind per check in decode, in the order decode performs them.
    enum class Kind {
        truncatedHeader,
        unsupportedMessageType,
        unsupportedFlags,
        unsupportedPayloadLength,
        truncatedPayload,
        unexpectedTrailingBytes
    };

    static BasicGIPGamepadReportError truncatedHeader();
    static BasicGIPGamepadReportError unsupportedMessageType(std::uint8_t type);
    static BasicGIPGamepadReportError unsupportedFlags(std::uint8_t flags);
    static BasicGIPGamepadReportError unsupportedPayloadLength(std::int64_t length);
    static BasicGIPGamepadReportError truncatedPayload(std::int64_t expected, std::int64_t actual);
    static BasicGIPGamepadReportError unexpectedTrailingBytes(std::int64_t count);

    Kind kind() const noexcept { return kind_; }
    // The offending value: the type, flags, length field or trailing-byte count, or the expected
    // payload length for truncatedPayload; 0 for truncatedHeader.
    std::int64_t first() const noexcept { return first_; }
    // The payload bytes actually present for truncatedPayload, otherwise 0.
    std::int64_t second() const noexcept { return second_; }

    friend bool operator==(const BasicGIPGamepadReportError& a, const BasicGIPGamepadReportError& b)
    {
        // Equality ignores the what() text.
        return a.kind_ == b.kind_ && a.first_ == b.first_ && a.second_ == b.second_;
    }

private:
    BasicGIPGamepadReportError(Kind kind, const std::string& description, std::int64_t first, std::int64_t second);
    Kind kind_;
    std::int64_t first_ = 0;
    std::int64_t second_ = 0;
};

struct BasicGIPGamepadReport {
    // Copied from byte 2; the adapter uses it to count lost reports.
    std::uint8_t sequence = 0;
    // Keyed by button name such as "A" or "DPadUp"; true means pressed.
    std::map<std::string, bool> buttons;
    // Triggers range from 0 to 1, sticks from -1 to 1.
    double leftTrigger = 0;
    double rightTrigger = 0;
    double leftStickX = 0;
    double leftStickY = 0;
    double rightStickX = 0;
    double rightStickY = 0;

    // One whole normalized message, header included. Throws BasicGIPGamepadReportError.
    static BasicGIPGamepadReport decode(const BasicGIPBytes& message);

    BasicGameControllerSnapshot controllerSnapshot(const std::string& name, const std::string& identifier) const;

    friend bool operator==(const BasicGIPGamepadReport&, const BasicGIPGamepadReport&) = default;
};
