/*
 * Exercises the GIP gamepad path from raw bytes upward: BasicGIPGamepadReport::decode turns one
 * 18-byte input frame into a sequence number, named buttons, triggers and sticks, and
 * controllerSnapshot turns that result into the generic controller snapshot. BasicGIPHostSession
 * and BasicGIPControllerAdapter both sit on a buffering decoder that append feeds with chunks of
 * any size. The session answers each accepted hello with a send event carrying a command sequence,
 * while the adapter yields snapshots and counts sequence gaps and reordered reports. Helpers build
 * frames from hex text, so each test can change single bytes before pushing corrupted and
 * real-device streams through the same calls.
 */
#include "GIPTestBytes.hpp"
#include "GameController/GIP/BasicGIPControllerAdapter.hpp"
#include "GameController/GIP/BasicGIPFramingError.hpp"
#include "GameController/GIP/BasicGIPGamepadReport.hpp"
#include "GameController/GIP/BasicGIPHostSession.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <variant>
#include <vector>

namespace {

// Sequence 7, payload length 14, A pressed, left trigger 0x03FF, left stick X 0x8000, left stick Y
// 0x7FFF and right stick Y 1, all little-endian; the first test reads each of these fields back.
const char* const exampleReport = "20 00 07 0E 10 00 FF 03 00 00 00 80 FF 7F 00 00 01 00";

// Builds a zero-filled gamepad frame with a valid header; offsets 2, 4 and 5 hold the sequence and
// the two button bytes, which are all the button and sequence tests need to vary.
BasicGIPBytes report(std::uint8_t sequence, std::uint8_t buttons1 = 0, std::uint8_t buttons2 = 0)
{
    BasicGIPBytes bytes = gipBytes("20 00 00 0E 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    bytes[2] = sequence;
    bytes[4] = buttons1;
    bytes[5] = buttons2;
    return bytes;
}

// Hello with vendor 0x1234, product 0xABCD, firmware 5.17.3.
BasicGIPBytes hello(std::uint8_t flags = 0x20, std::size_t payloadLength = 28)
{
    // Bytes past the 18 laid-out fields keep the 0xEE filler, so a 28-byte payload carries ten
    // filler bytes, while a shorter payloadLength cuts the fields off.
    BasicGIPBytes payload(payloadLength, 0xEE);
    // Eight identifier bytes, then vendor, product and the three firmware numbers as 16-bit
    // little-endian values, matching the expected hello in the session test.
    const BasicGIPBytes fields = gipBytes("01 02 03 04 05 06 07 08 34 12 CD AB 05 00 11 00 03 00");
    for (std::size_t i = 0; i < fields.size() && i < payloadLength; ++i) payload[i] = fields[i];
    // Header: hello type, the given flags, sequence 1 and the payload length cast to one byte, so
    // a payloadLength of 256 or more would wrap.
    return gipJoined({BasicGIPBytes{0x02, flags, 0x01, static_cast<std::uint8_t>(payloadLength)}, payload});
}

// Returns the error that decode throws; if decode succeeds, it records a non-fatal failure with
// the frame's hex dump and returns truncatedHeader so the caller's comparisons still run.
BasicGIPGamepadReportError reportErrorOf(const BasicGIPBytes& message)
{
    try {
        BasicGIPGamepadReport::decode(message);
    } catch (const BasicGIPGamepadReportError& error) {
        return error;
    }
    ADD_FAILURE() << "decoded " << gipHex(message);
    return BasicGIPGamepadReportError::truncatedHeader();
}

} // namespace

TEST(GIPGamepadTests, DecodesButtonsTriggersAndSticks)
{
    const auto decoded = BasicGIPGamepadReport::decode(gipBytes(exampleReport));
    EXPECT_EQ(decoded.sequence, 7);
    // The decoded map holds all 14 names, pressed or not, which lets at() look up released buttons
    // without throwing.
    EXPECT_EQ(decoded.buttons.size(), 14u);
    EXPECT_TRUE(decoded.buttons.at("A"));
    for (const char* released : {"B", "X", "Y", "View", "Menu", "DPadUp", "LeftBumper", "RightStick"}) {
        EXPECT_FALSE(decoded.buttons.at(released)) << released;
    }
    // Traced from exampleReport: trigger 1023 reads as 1.0, stick 0x8000 (-32768) as -1.0, 0x7FFF
    // as 1.0 and 1 as 1/32767, so these expectations fix the scale and the clamp of both kinds of
    // axis.
    EXPECT_EQ(decoded.leftTrigger, 1.0);
    EXPECT_EQ(decoded.rightTrigger, 0.0);
    EXPECT_EQ(decoded.leftStickX, -1.0);
    EXPECT_EQ(decoded.leftStickY, 1.0);
    EXPECT_EQ(decoded.rightStickX, 0.0);
    EXPECT_EQ(decoded.rightStickY, 1.0 / 32767.0);

    // A trigger value above 1023 is expected to clamp to 1.0 rather than exceed it.
    BasicGIPBytes capped = gipBytes(exampleReport);
    capped[8] = 0xD0; // right trigger 2000
    capped[9] = 0x07;
    EXPECT_EQ(BasicGIPGamepadReport::decode(capped).rightTrigger, 1.0);
}

TEST(GIPGamepadTests, EveryButtonBitHasItsName)
{
    // Each frame sets exactly one bit, and the inner loop demands that only the matching name
    // reads pressed, which catches both a wrong mapping and a bit that lights two buttons.
    const std::pair<const char*, BasicGIPBytes> bits[] = {
        {"Y", report(1, 0x80)},
        {"X", report(1, 0x40)},
        {"B", report(1, 0x20)},
        {"A", report(1, 0x10)},
        {"View", report(1, 0x08)},
        {"Menu", report(1, 0x04)},
        {"RightStick", report(1, 0, 0x80)},
        {"LeftStick", report(1, 0, 0x40)},
        {"RightBumper", report(1, 0, 0x20)},
        {"LeftBumper", report(1, 0, 0x10)},
        {"DPadRight", report(1, 0, 0x08)},
        {"DPadLeft", report(1, 0, 0x04)},
        {"DPadDown", report(1, 0, 0x02)},
        {"DPadUp", report(1, 0, 0x01)},
    };
    for (const auto& [name, message] : bits) {
        const auto decoded = BasicGIPGamepadReport::decode(message);
        for (const auto& [button, pressed] : decoded.buttons) EXPECT_EQ(pressed, button == name) << name;
    }
    // The two low bits of the first buttons byte are not buttons.
    for (const auto& entry : BasicGIPGamepadReport::decode(report(1, 0x03)).buttons) EXPECT_FALSE(entry.second);
}

TEST(GIPGamepadTests, SnapshotCarriesDPadAxes)
{
    struct Case {
        std::uint8_t buttons2;
        double dpadX, dpadY;
    };
    // Opposite D-pad bits cancel: 0x0C sets both right and left and gives DPadX 0, while 0x09
    // combines right and up into (1, 1).
    const Case cases[] = {{0x08, 1, 0}, {0x0C, 0, 0}, {0x04, -1, 0}, {0x01, 0, 1}, {0x02, 0, -1}, {0x09, 1, 1}};
    for (const Case& c : cases) {
        const auto snapshot =
            BasicGIPGamepadReport::decode(report(3, 0, c.buttons2)).controllerSnapshot("Pad", "gip-usb-00140000");
        EXPECT_EQ(snapshot.axes.at("DPadX"), c.dpadX) << int(c.buttons2);
        EXPECT_EQ(snapshot.axes.at("DPadY"), c.dpadY) << int(c.buttons2);
        EXPECT_TRUE(snapshot.isConnected);
        EXPECT_EQ(snapshot.identifier, "gip-usb-00140000");
        EXPECT_EQ(snapshot.name, "Pad");
        // Eight axes are expected, DPadX and DPadY among them.
        EXPECT_EQ(snapshot.axes.size(), 8u);
        EXPECT_EQ(snapshot.buttons.size(), 14u);
    }
}

TEST(GIPGamepadTests, MalformedReportsAreRefusedInOrder)
{
    BasicGIPBytes wrongFlags = gipBytes(exampleReport);
    wrongFlags[1] = 0x10;
    BasicGIPBytes wrongLength = gipBytes(exampleReport);
    wrongLength[3] = 0x0D;
    BasicGIPBytes wrongType = gipBytes(exampleReport);
    wrongType[0] = 0x0A;
    wrongType[1] = 0x10; // the type is checked first
    // Dropping the final byte leaves 13 payload bytes against a declared 14, which is the
    // truncatedPayload(14, 13) case.
    BasicGIPBytes short17 = gipBytes(exampleReport);
    short17.pop_back();
    // One extra zero byte after a complete frame is refused as trailing data rather than read as
    // the start of another frame.
    BasicGIPBytes long19 = gipBytes(exampleReport);
    long19.push_back(0);

    struct Case {
        BasicGIPBytes message;
        BasicGIPGamepadReportError expected;
        std::string description;
    };
    // Each case breaks one rule in a frame that is otherwise valid; the four-byte header check
    // comes first, so even an empty frame gives truncatedHeader.
    const Case cases[] = {
        {gipBytes("20 00 07"), BasicGIPGamepadReportError::truncatedHeader(),
         "GIP frame is shorter than its four-byte header."},
        {{}, BasicGIPGamepadReportError::truncatedHeader(), "GIP frame is shorter than its four-byte header."},
        {wrongType, BasicGIPGamepadReportError::unsupportedMessageType(0x0A),
         "Unsupported GIP message type 0x0A; expected gamepad input 0x20."},
        {wrongFlags, BasicGIPGamepadReportError::unsupportedFlags(0x10),
         "Unsupported GIP flags 0x10; only flags 0x00 are supported."},
        {wrongLength, BasicGIPGamepadReportError::unsupportedPayloadLength(13),
         "Unsupported GIP payload length 13; expected exactly 14 bytes."},
        {short17, BasicGIPGamepadReportError::truncatedPayload(14, 13), "GIP frame declares 14 bytes but contains 13."},
        {long19, BasicGIPGamepadReportError::unexpectedTrailingBytes(1),
         "GIP gamepad input report contains 1 unexpected trailing byte(s). Split coalesced frames before decoding."},
    };
    for (const Case& c : cases) {
        const auto error = reportErrorOf(c.message);
        EXPECT_EQ(error, c.expected) << c.description;
        // The message text is part of the contract, so what() is compared word for word as well as
        // the error value.
        EXPECT_EQ(std::string(error.what()), c.description);
    }
}

TEST(GIPGamepadTests, HostSessionAnswersHelloAndReportsSnapshots)
{
    // Buffer limits below 64, including negative ones, are raised to 64 by both the session and
    // the adapter.
    EXPECT_EQ(BasicGIPHostSession("id", "name", 10).decoder().maximumBufferedBytes(), 64);
    EXPECT_EQ(BasicGIPControllerAdapter("id", "name", -1).decoder().maximumBufferedBytes(), 64);
    BasicGIPHostSession session("gip-usb-00140000", "Wired Controller", 256);
    EXPECT_FALSE(session.isActive());

    // One hello yields two events in order: the parsed hello, then the reply to send, whose third
    // byte is command sequence 1.
    const auto events = session.append(hello());
    ASSERT_EQ(events.size(), 2u);
    BasicGIPDeviceHello expected;
    expected.deviceIdentifier = {1, 2, 3, 4, 5, 6, 7, 8};
    expected.vendorID = 0x1234;
    expected.productID = 0xABCD;
    expected.firmwareVersion = {5, 17, 3};
    EXPECT_EQ(events[0], BasicGIPHostSessionEvent::deviceHello(expected));
    EXPECT_EQ(events[1], BasicGIPHostSessionEvent::send(gipBytes("05 20 01 01 00")));
    EXPECT_EQ(session.hello(), expected);

    // A repeated hello, a report split across chunks, and messages of other kinds.
    const BasicGIPBytes stream = gipJoined({hello(), gipBytes("03 20 01 01 00"), hello(0x00), gipBytes(exampleReport)});
    // Cutting five bytes off the end leaves the report's tail for the second append, so the
    // decoder must hold the partial frame across calls.
    auto more = session.append(BasicGIPBytes(stream.begin(), stream.end() - 5));
    const auto rest = session.append(BasicGIPBytes(stream.end() - 5, stream.end()));
    more.insert(more.end(), rest.begin(), rest.end());
    // The flags-0x00 hello and the type-0x03 message give no events, so the three events are the
    // flags-0x20 hello, its reply with sequence 2, and the report's snapshot.
    ASSERT_EQ(more.size(), 3u);
    EXPECT_EQ(more[1], BasicGIPHostSessionEvent::send(gipBytes("05 20 02 01 00")));
    EXPECT_EQ(
        more[2],
        BasicGIPHostSessionEvent::controllerSnapshot(BasicGIPGamepadReport::decode(gipBytes(exampleReport))
                                                         .controllerSnapshot("Wired Controller", "gip-usb-00140000")));
    EXPECT_EQ(more[2].kind(), BasicGIPHostSessionEvent::Kind::controllerSnapshot);
    EXPECT_TRUE(session.isActive());

    // A hello with a 27-byte payload produces no events at all.
    EXPECT_TRUE(session.append(hello(0x20, 27)).empty());
    session.reset();
    EXPECT_FALSE(session.isActive());
    EXPECT_FALSE(session.hello().has_value());
    // reset also rewinds the command sequence, so the next reply carries 1 again.
    EXPECT_EQ(session.nextCommandSequence(), 1);
}

TEST(GIPGamepadTests, CommandSequenceWrapsFrom255To1)
{
    BasicGIPHostSession session("id", "name", 4096);
    // 255 hellos use sequences 1 through 255; the counter then wraps to 1 and skips 0.
    for (int i = 0; i < 255; ++i) session.append(hello());
    EXPECT_EQ(session.nextCommandSequence(), 1);
    const auto events = session.append(hello());
    EXPECT_EQ(events.back(), BasicGIPHostSessionEvent::send(gipBytes("05 20 01 01 00")));
}

TEST(GIPGamepadTests, HostSessionErrorsDropTheEventsOfThatCall)
{
    BasicGIPBytes badReport = gipBytes(exampleReport);
    badReport[1] = 0x10;
    BasicGIPHostSession session("id", "name", 256);
    try {
        // Both frames arrive in one call, so the hello is handled before the bad report throws,
        // and the exception discards the event list of the whole call.
        session.append(gipJoined({hello(), badReport}));
        FAIL() << "no error";
    } catch (const BasicGIPGamepadReportError& error) {
        EXPECT_EQ(error, BasicGIPGamepadReportError::unsupportedFlags(0x10));
    }
    // The hello was taken even though its answer was lost.
    EXPECT_TRUE(session.hello().has_value());
    // The counter has moved past 1 because the first hello's reply used it before the throw.
    EXPECT_EQ(session.nextCommandSequence(), 2);

    // A report whose payload is not 14 bytes long shows up as a wrong payload length.
    BasicGIPBytes longReport = gipBytes(exampleReport);
    // Length 15 with 15 payload bytes is a well-framed message, so the error comes from the report
    // decoder and not from framing.
    longReport[3] = 0x0F;
    longReport.push_back(0);
    EXPECT_THROW(session.append(longReport), BasicGIPGamepadReportError);

    // A payload of 128 bytes or more cannot be a single-byte length field.
    const BasicGIPBytes big = gipJoined({gipBytes("02 20 01 80 01"), gipFilled(128)});
    try {
        session.append(big);
        FAIL() << "no error";
    } catch (const BasicGIPFramingError& error) {
        EXPECT_EQ(error,
                  BasicGIPFramingError::invalidFragment(
                      "Normalized message length does not match its payload-length field."));
    }
}

TEST(GIPGamepadTests, AdapterCountsGapsAndReorderedReports)
{
    struct Case {
        std::vector<int> sequences;
        std::int64_t gaps, outOfOrder;
    };
    // Sequences run from 1 to 255 and wrap past 0. 255 then 1 is seamless, while 255 then 0, or a
    // repeat, counts as out of order. From 200 to 2, the missing 201..255 and 1 make 56 gaps. A
    // forward step of up to 128 counts as gaps, so 1 to 129 misses 127, while 1 to 130 is taken as
    // a step back.
    const Case cases[] = {
        {{5, 6, 9}, 2, 0},  {{5, 6, 9, 3}, 2, 1}, {{255, 1}, 0, 0},   {{255, 3}, 2, 0}, {{255, 0}, 0, 1},
        {{254, 255}, 0, 0}, {{10, 10}, 0, 1},     {{1, 129}, 127, 0}, {{1, 130}, 0, 1}, {{200, 2}, 56, 0},
    };
    for (const Case& c : cases) {
        BasicGIPControllerAdapter adapter("gip-usb-00000001", "Pad", 1024);
        BasicGIPBytes chunk;
        for (int s : c.sequences) {
            const BasicGIPBytes message = report(static_cast<std::uint8_t>(s), 0x10);
            chunk.insert(chunk.end(), message.begin(), message.end());
        }
        chunk = gipJoined({chunk, hello()}); // other message types are skipped
        const auto snapshots = adapter.append(chunk);
        ASSERT_EQ(snapshots.size(), c.sequences.size());
        // Every report presses A (0x10), so the last snapshot must show it.
        EXPECT_TRUE(snapshots.back().isButtonDown("A"));
        EXPECT_EQ(adapter.detectedSequenceGaps(), c.gaps) << c.sequences.back();
        EXPECT_EQ(adapter.detectedOutOfOrderReports(), c.outOfOrder) << c.sequences.back();
        EXPECT_EQ(adapter.lastSequence(), c.sequences.back());
        adapter.reset();
        EXPECT_EQ(adapter.detectedSequenceGaps(), 0);
        EXPECT_FALSE(adapter.lastSequence().has_value());
    }
}

TEST(GIPGamepadTests, RandomInputNeverBreaksSessionOrAdapter)
{
    // A fixed seed keeps the corrupted streams the same from run to run.
    std::mt19937 random(1213);
    std::uniform_int_distribution<int> byte(0, 255);
    const BasicGIPBytes valid = gipJoined({hello(), gipBytes(exampleReport)});
    int failures = 0;
    for (int round = 0; round < 400; ++round) {
        BasicGIPHostSession session("id", "name", 128);
        BasicGIPControllerAdapter adapter("id", "name", 128);
        BasicGIPBytes data = valid;
        // round % 6 gives 0 to 5 changed bytes, so every sixth round feeds the valid stream
        // unchanged.
        for (int flips = round % 6; flips > 0; --flips) {
            data[static_cast<std::size_t>(byte(random)) % data.size()] = static_cast<std::uint8_t>(byte(random));
        }
        // Steps of 1 to 20 bytes against 20-byte chunks make consecutive chunks overlap, so the
        // decoders also see repeated bytes.
        for (std::size_t at = 0; at < data.size(); at += 1 + static_cast<std::size_t>(byte(random) % 20)) {
            const BasicGIPBytes chunk(data.begin() + at, data.begin() + std::min(data.size(), at + 20));
            // Only the two documented failures may come out, and the buffer stays within its limit.
            try {
                session.append(chunk);
            } catch (const BasicGIPFramingError&) {
                ++failures;
            } catch (const BasicGIPGamepadReportError&) {
                ++failures;
            }
            try {
                adapter.append(chunk);
            } catch (const BasicGIPFramingError&) {
            } catch (const BasicGIPGamepadReportError&) {
            }
            ASSERT_LE(session.decoder().bufferedByteCount(), session.decoder().maximumBufferedBytes());
            ASSERT_LE(adapter.decoder().bufferedByteCount(), adapter.decoder().maximumBufferedBytes());
        }
        // Whatever came before, a reset session and adapter read a clean stream again.
        session.reset();
        const auto events = session.append(valid);
        // Three events: the hello, its reply and the report's snapshot; the adapter yields only
        // the snapshot.
        ASSERT_EQ(events.size(), 3u) << "round " << round;
        EXPECT_EQ(events[0].kind(), BasicGIPHostSessionEvent::Kind::deviceHello);
        EXPECT_EQ(events[2].kind(), BasicGIPHostSessionEvent::Kind::controllerSnapshot);
        adapter.reset();
        EXPECT_EQ(adapter.append(valid).size(), 1u) << "round " << round;
    }
    // The corrupted rounds did reach the error paths.
    EXPECT_GT(failures, 0);
}

TEST(GIPGamepadTests, HelloOfARealPadReadsItsPublishedLayout)
{
    BasicGIPHostSession session("gip-usb-01100000", "GIP USB Controller (045e:02d1)", 16384);
    // Payload length 0x1C is 28 bytes; vendor 045E, product 02D1 and firmware words 1, 1 and
    // 0x0117 (279) sit at the same offsets as in the hello() helper.
    const auto events = session.append(gipBytes("02 20 01 1C 7E ED 8B 11 0F A8 00 00 5E 04 D1 02 01 00 01 00 17 01 "
                                                "02 00 01 00 01 00 01 00 01 00"));
    ASSERT_EQ(events.size(), 2u);
    // std::get throws std::bad_variant_access if the first event does not hold a hello.
    const auto hello = std::get<BasicGIPDeviceHello>(events[0].payload);
    EXPECT_EQ(hello.vendorID, 0x045e);
    EXPECT_EQ(hello.productID, 0x02d1);
    EXPECT_EQ(hello.firmwareVersion, (BasicGIPFirmwareVersion{1, 1, 279}));
}
