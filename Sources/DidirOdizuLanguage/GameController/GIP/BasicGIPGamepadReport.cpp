/*
 * Validates one normalized gamepad input message and decodes it into the sequence byte, fourteen
 * button bits from the first two payload bytes, two triggers scaled against 1023 and four signed
 * stick axes, all read little-endian. decode checks header size, type, flags, the length field and
 * the exact size in that order, throwing a typed BasicGIPGamepadReportError at the first failure.
 * controllerSnapshot then maps the report to named buttons and axes, deriving two D-pad axes from
 * its four direction buttons.
 */
#include "GameController/GIP/BasicGIPGamepadReport.hpp"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::uint8_t gamepadMessageType = 0x20;
// The header is type, flags, sequence and a one-byte length; 14 fits in one LEB128 byte, so the
// payload starts at offset 4.
constexpr std::size_t headerLength = 4;
constexpr std::size_t payloadLength = 14;
constexpr std::size_t messageLength = headerLength + payloadLength;

std::string hexByte(std::uint8_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(value));
    return text;
}

struct ButtonBit {
    std::size_t offset;
    std::uint8_t mask;
    const char* name;
};

// Offsets are into the whole message, so 4 and 5 are the first two payload bytes; within each byte
// the bits run from 0x80 down.
constexpr ButtonBit buttonBits[] = {
    {4, 0x80, "Y"},           {4, 0x40, "X"},          {4, 0x20, "B"},          {4, 0x10, "A"},
    {4, 0x08, "View"},        {4, 0x04, "Menu"},       {5, 0x80, "RightStick"}, {5, 0x40, "LeftStick"},
    {5, 0x20, "RightBumper"}, {5, 0x10, "LeftBumper"}, {5, 0x08, "DPadRight"},  {5, 0x04, "DPadLeft"},
    {5, 0x02, "DPadDown"},    {5, 0x01, "DPadUp"},
};

std::uint16_t unsignedAt(const BasicGIPBytes& bytes, std::size_t offset)
{
    // Little-endian: bytes 0x34 0x12 give 0x1234.
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

// Scales against 1023 and caps at 1.0, so 512 gives about 0.5 and any raw value above 1023 gives
// 1.0.
double trigger(std::uint16_t raw) { return std::min(static_cast<double>(raw) / 1023.0, 1.0); }

double stick(const BasicGIPBytes& bytes, std::size_t offset)
{
    const auto raw = static_cast<std::int16_t>(unsignedAt(bytes, offset));
    // Separate divisors make both extremes exact: -32768 maps to -1.0 and 32767 to 1.0; the clamp
    // is a guard on the result.
    const double scaled = raw < 0 ? raw / 32768.0 : raw / 32767.0;
    return std::clamp(scaled, -1.0, 1.0);
}

} // namespace

BasicGIPGamepadReportError::BasicGIPGamepadReportError(Kind kind, const std::string& description, std::int64_t first,
                                                       std::int64_t second)
    : std::runtime_error(description), kind_(kind), first_(first), second_(second)
{
}

BasicGIPGamepadReportError BasicGIPGamepadReportError::truncatedHeader()
{
    return {Kind::truncatedHeader, "GIP frame is shorter than its four-byte header.", 0, 0};
}

BasicGIPGamepadReportError BasicGIPGamepadReportError::unsupportedMessageType(std::uint8_t type)
{
    return {Kind::unsupportedMessageType,
            "Unsupported GIP message type " + hexByte(type) + "; expected gamepad input 0x20.", type, 0};
}

BasicGIPGamepadReportError BasicGIPGamepadReportError::unsupportedFlags(std::uint8_t flags)
{
    return {Kind::unsupportedFlags, "Unsupported GIP flags " + hexByte(flags) + "; only flags 0x00 are supported.",
            flags, 0};
}

BasicGIPGamepadReportError BasicGIPGamepadReportError::unsupportedPayloadLength(std::int64_t length)
{
    return {Kind::unsupportedPayloadLength,
            "Unsupported GIP payload length " + std::to_string(length) + "; expected exactly 14 bytes.", length, 0};
}

BasicGIPGamepadReportError BasicGIPGamepadReportError::truncatedPayload(std::int64_t expected, std::int64_t actual)
{
    return {Kind::truncatedPayload,
            "GIP frame declares " + std::to_string(expected) + " bytes but contains " + std::to_string(actual) + ".",
            expected, actual};
}

BasicGIPGamepadReportError BasicGIPGamepadReportError::unexpectedTrailingBytes(std::int64_t count)
{
    return {Kind::unexpectedTrailingBytes,
            "GIP gamepad input report contains " + std::to_string(count) +
                " unexpected trailing byte(s). Split coalesced frames before decoding.",
            count, 0};
}

BasicGIPGamepadReport BasicGIPGamepadReport::decode(const BasicGIPBytes& message)
{
    if (message.size() < headerLength) throw BasicGIPGamepadReportError::truncatedHeader();
    if (message[0] != gamepadMessageType) throw BasicGIPGamepadReportError::unsupportedMessageType(message[0]);
    if (message[1] != 0x00) throw BasicGIPGamepadReportError::unsupportedFlags(message[1]);
    // Index 3 holds the whole length field because a 14-byte length takes one byte; any other
    // value is rejected before the size is checked.
    if (message[3] != payloadLength) throw BasicGIPGamepadReportError::unsupportedPayloadLength(message[3]);
    if (message.size() < messageLength) {
        // actual is the number of payload bytes present after the 4-byte header, e.g. 10 for a
        // 14-byte message.
        throw BasicGIPGamepadReportError::truncatedPayload(payloadLength,
                                                           static_cast<std::int64_t>(message.size() - headerLength));
    }
    if (message.size() > messageLength) {
        throw BasicGIPGamepadReportError::unexpectedTrailingBytes(
            static_cast<std::int64_t>(message.size() - messageLength));
    }

    BasicGIPGamepadReport report;
    report.sequence = message[2];
    // Every button in the table gets an entry, pressed or not, so the map always holds all 14
    // names.
    for (const ButtonBit& bit : buttonBits) report.buttons[bit.name] = (message[bit.offset] & bit.mask) != 0;
    // Triggers sit at offsets 6 and 8 and sticks at 10, 12, 14 and 16, two bytes each.
    report.leftTrigger = trigger(unsignedAt(message, 6));
    report.rightTrigger = trigger(unsignedAt(message, 8));
    report.leftStickX = stick(message, 10);
    report.leftStickY = stick(message, 12);
    report.rightStickX = stick(message, 14);
    report.rightStickY = stick(message, 16);
    return report;
}

BasicGameControllerSnapshot BasicGIPGamepadReport::controllerSnapshot(const std::string& name,
                                                                      const std::string& identifier) const
{
    // A missing name counts as released.
    auto pressed = [this](const char* button) {
        auto found = buttons.find(button);
        return found != buttons.end() && found->second ? 1.0 : 0.0;
    };
    std::map<std::string, double> axes{
        {"LeftTrigger", leftTrigger},
        {"RightTrigger", rightTrigger},
        {"LeftStickX", leftStickX},
        {"LeftStickY", leftStickY},
        {"RightStickX", rightStickX},
        {"RightStickY", rightStickY},
        {"DPadX", pressed("DPadRight") - pressed("DPadLeft")},
        {"DPadY", pressed("DPadUp") - pressed("DPadDown")},
    };
    // The button map is passed on unchanged next to the eight axes.
    return BasicGameControllerSnapshot(identifier, true, name, buttons, std::move(axes));
}
