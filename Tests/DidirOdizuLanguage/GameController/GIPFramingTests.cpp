/*
 * Tests the GIP stream decoder, which takes bytes in chunks of any size and returns whole
 * messages. Whole frames come out with the 0x40 flag bit of the second byte cleared and their
 * length rewritten in its shortest form. Fragments are reassembled into one message with no flags.
 * The constructor argument caps the pending bytes plus the totals reserved by open assemblies. A
 * bad fragment throws but is consumed, while a size violation throws and clears everything
 * buffered.
 */
#include "GIPTestBytes.hpp"
#include "GameController/GIP/BasicGIPFramingError.hpp"
#include "GameController/GIP/BasicGIPMessageStreamDecoder.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Messages = std::vector<BasicGIPBytes>;

// Runs the work and returns the framing error it throws. If nothing is thrown it records a
// non-fatal failure and still returns an error, so the caller's checks can run.
BasicGIPFramingError errorOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const BasicGIPFramingError& error) {
        return error;
    }
    ADD_FAILURE() << "no framing error";
    return BasicGIPFramingError::invalidFragment("none");
}

// Each message is bracketed so that message boundaries show in the compared text.
std::string hexAll(const Messages& messages)
{
    std::string text;
    for (const auto& message : messages) text += "[" + gipHex(message) + "]";
    return text;
}

// The texts of the four fragment errors. The decoder appends the type and sequence to the first
// one.
const std::string noInitial = "Received a non-initial fragment without a matching initial fragment";
const std::string invalidTotal = "Initial fragment declares an invalid total message length.";
const std::string beyondTotal = "Fragment offset/length exceeds the declared total message length.";
const std::string conflicting = "Overlapping fragments contain conflicting bytes.";

} // namespace

TEST(GIPFramingTests, WholeFramesAreNormalizedByteExactly)
{
    const BasicGIPBytes payload14 = gipFilled(14, 0x10);
    const BasicGIPBytes payload200 = gipFilled(200, 0x01);
    struct Case {
        const char* label;
        BasicGIPBytes input;
        BasicGIPBytes expected;
    };
    // The length after the type, flags and sequence bytes is stored in 7-bit groups, with the high
    // bit marking that more follow. "C8 01" is 0x48 + 1 × 128 = 200, matching the 200-byte
    // payload. "83 80 00" still means 3, so it is rewritten as "03". A lone 0x40 flag turns 0x65
    // into 0x25.
    const Case cases[] = {
        {"gamepad frame unchanged", gipJoined({gipBytes("20 00 05 0E"), payload14}),
         gipJoined({gipBytes("20 00 05 0E"), payload14})},
        {"low flag bits kept", gipJoined({gipBytes("20 25 05 0E"), payload14}),
         gipJoined({gipBytes("20 25 05 0E"), payload14})},
        {"flags 0x20 kept", gipBytes("02 20 01 02 AA BB"), gipBytes("02 20 01 02 AA BB")},
        {"lone initial bit cleared", gipBytes("07 65 09 01 42"), gipBytes("07 25 09 01 42")},
        {"empty payload", gipBytes("03 00 00 00"), gipBytes("03 00 00 00")},
        {"overlong length shortened", gipBytes("04 00 02 83 80 00 0A 0B 0C"), gipBytes("04 00 02 03 0A 0B 0C")},
        {"two-byte length", gipJoined({gipBytes("21 00 03 C8 01"), payload200}),
         gipJoined({gipBytes("21 00 03 C8 01"), payload200})},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh decoder, and each must leave nothing buffered once its single
        // frame is out.
        BasicGIPMessageStreamDecoder decoder(4096);
        EXPECT_EQ(hexAll(decoder.append(c.input)), hexAll({c.expected})) << c.label;
        EXPECT_EQ(decoder.bufferedByteCount(), 0) << c.label;
    }
}

TEST(GIPFramingTests, AnySplitOfTheStreamGivesTheSameMessages)
{
    const BasicGIPBytes first = gipJoined({gipBytes("20 00 05 0E"), gipFilled(14)});
    const BasicGIPBytes second = gipJoined({gipBytes("07 00 06 81 01"), gipFilled(129)});
    const BasicGIPBytes fragmentA = gipBytes("1E C0 02 02 05 AA BB");
    const BasicGIPBytes fragmentB = gipBytes("1E 80 02 03 02 CC DD EE");
    // The second whole frame sits between the two fragments, so it must come out on its own while
    // the assembly is still open. The reassembled message comes last; "81 01" is 1 + 128 = 129.
    const BasicGIPBytes stream = gipJoined({first, fragmentA, second, fragmentB});
    const Messages expected = {first, gipJoined({gipBytes("07 00 06 81 01"), gipFilled(129)}),
                               gipBytes("1E 00 02 05 AA BB CC DD EE")};

    // Every cut point from 0 to the full length must give the same three messages, and so must one
    // byte per append.
    for (std::size_t split = 0; split <= stream.size(); ++split) {
        BasicGIPMessageStreamDecoder decoder(1024);
        Messages got = decoder.append(BasicGIPBytes(stream.begin(), stream.begin() + split));
        const Messages rest = decoder.append(BasicGIPBytes(stream.begin() + split, stream.end()));
        got.insert(got.end(), rest.begin(), rest.end());
        ASSERT_EQ(hexAll(got), hexAll(expected)) << "split at " << split;
    }
    BasicGIPMessageStreamDecoder byteWise(1024);
    Messages got;
    for (std::uint8_t byte : stream) {
        const Messages out = byteWise.append({byte});
        got.insert(got.end(), out.begin(), out.end());
    }
    EXPECT_EQ(hexAll(got), hexAll(expected));
    EXPECT_EQ(byteWise.bufferedByteCount(), 0);
}

TEST(GIPFramingTests, FragmentsReassembleInAnyOrderWithAgreeingOverlaps)
{
    BasicGIPMessageStreamDecoder decoder(256);
    // An initial fragment carries the declared total (0x0A = 10) ahead of its payload. A
    // continuation carries an offset in its place, so "02 08 08 09" puts 08 and 09 at offsets 8
    // and 9.
    EXPECT_TRUE(decoder.append(gipBytes("31 C0 04 04 0A 00 01 02 03")).empty());
    EXPECT_EQ(decoder.bufferedByteCount(), 10); // the declared total is reserved
    EXPECT_TRUE(decoder.append(gipBytes("31 80 04 02 08 08 09")).empty());
    EXPECT_TRUE(decoder.append(gipBytes("31 80 04 02 02 02 03")).empty()); // repeat, same bytes
    // This fragment fills offsets 3 to 7, the last gap. The message comes out with length 10 and
    // its reservation is released.
    EXPECT_EQ(hexAll(decoder.append(gipBytes("31 80 04 05 03 03 04 05 06 07"))),
              "[31 00 04 0A 00 01 02 03 04 05 06 07 08 09]");
    EXPECT_EQ(decoder.bufferedByteCount(), 0);
    // The empty fragment that closes the transfer is no error and no message.
    EXPECT_TRUE(decoder.append(gipBytes("31 80 04 00 0A")).empty());
    EXPECT_EQ(decoder.bufferedByteCount(), 0);

    // An initial fragment that carries everything comes out at once, flags cleared.
    EXPECT_EQ(hexAll(decoder.append(gipBytes("31 E5 05 02 02 AB CD"))), "[31 00 05 02 AB CD]");
    EXPECT_EQ(decoder.bufferedByteCount(), 0);
}

TEST(GIPFramingTests, BadFragmentsAreConsumedAndTheStreamGoesOn)
{
    struct Case {
        const char* label;
        BasicGIPBytes setup;
        BasicGIPBytes frame;
        std::string text;
    };
    // "total above limit" declares C1 01 = 0x41 + 128 = 193, over the limit of 64. "length beyond
    // total" puts two bytes at offset 3 of a 4-byte total. "conflicting overlap" writes 09 at
    // offset 1, where the initial fragment put 02.
    const Case cases[] = {
        {"continuation first", {}, gipBytes("3A 80 07 01 00 FF"), noInitial + " (type 0x3A, sequence 7)."},
        {"type without leading zero", {}, gipBytes("0B 80 FF 01 00 FF"), noInitial + " (type 0xB, sequence 255)."},
        {"total zero", {}, gipBytes("31 C0 01 00 00"), invalidTotal},
        {"total below payload", {}, gipBytes("31 C0 01 03 02 01 02 03"), invalidTotal},
        {"total above limit", {}, gipBytes("31 C0 01 01 C1 01 01"), invalidTotal},
        {"offset beyond total", gipBytes("31 C0 01 01 04 01"), gipBytes("31 80 01 01 05 09"), beyondTotal},
        {"length beyond total", gipBytes("31 C0 01 01 04 01"), gipBytes("31 80 01 02 03 09 09"), beyondTotal},
        {"conflicting overlap", gipBytes("31 C0 01 02 04 01 02"), gipBytes("31 80 01 02 01 09 03"), conflicting},
    };
    const BasicGIPBytes follower = gipBytes("09 00 01 01 77");
    for (const Case& c : cases) {
        BasicGIPMessageStreamDecoder decoder(64);
        ASSERT_TRUE(decoder.append(c.setup).empty()) << c.label;
        // The bad frame and a good follower arrive in one chunk. The throw ends that append before
        // the follower is returned, so the follower stays buffered.
        const auto error = errorOf([&] { decoder.append(gipJoined({c.frame, follower})); });
        EXPECT_EQ(error, BasicGIPFramingError::invalidFragment(c.text)) << c.label;
        EXPECT_EQ(std::string(error.what()), "Invalid fragmented GIP message: " + c.text) << c.label;
        // The bad frame is gone; the frame behind it is still there.
        EXPECT_EQ(hexAll(decoder.append({})), "[09 00 01 01 77]") << c.label;
    }
}

TEST(GIPFramingTests, ConflictingFragmentLeavesTheAssemblyUntouched)
{
    BasicGIPMessageStreamDecoder decoder(64);
    // The total is 4 bytes: offset 0 now holds 01 and offset 3 holds 04.
    decoder.append(gipBytes("31 C0 01 01 04 01"));
    decoder.append(gipBytes("31 80 01 01 03 04"));
    // Its first byte would be new, its second conflicts: neither is kept.
    EXPECT_EQ(errorOf([&] { decoder.append(gipBytes("31 80 01 02 02 03 FF")); }),
              BasicGIPFramingError::invalidFragment(conflicting));
    // So a later fragment may put a different byte where the refused one would have gone.
    EXPECT_EQ(hexAll(decoder.append(gipBytes("31 80 01 02 01 02 09"))), "[31 00 01 04 01 02 09 04]");
}

TEST(GIPFramingTests, SizeLimitsResetTheDecoder)
{
    BasicGIPMessageStreamDecoder decoder(64);
    decoder.append(gipBytes("31 C0 01 01 0A 01")); // an assembly in progress
    // "01 64" declares 0x64 = 100 payload bytes. With the 4-byte header that is a 104-byte frame
    // that cannot fit in 64, so the error names 104 and everything buffered is dropped.
    const auto tooLarge = errorOf([&] { decoder.append(gipBytes("20 00 01 64")); });
    EXPECT_EQ(tooLarge, BasicGIPFramingError::frameTooLarge(104));
    EXPECT_STREQ(tooLarge.what(), "GIP frame declares implausible length 104.");
    EXPECT_EQ(decoder.bufferedByteCount(), 0);
    // This continuation now finds no initial fragment, so it throws.
    errorOf([&] { decoder.append(gipBytes("31 80 01 01 01 02")); }); // the assembly went too

    // A single 65-byte chunk already exceeds the 64-byte limit.
    const auto exceeded = errorOf([&] { decoder.append(gipFilled(65)); });
    EXPECT_EQ(exceeded, BasicGIPFramingError::bufferExceeded(64));
    EXPECT_STREQ(exceeded.what(), "GIP stream buffer exceeded 64 bytes.");

    // Pending bytes plus reserved totals count against the limit.
    decoder.append(gipBytes("31 C0 02 01 3C 01"));
    // The total 0x3C = 60 is reserved at once even though only one byte has arrived. Five more
    // pending bytes make 65.
    EXPECT_EQ(decoder.bufferedByteCount(), 60);
    EXPECT_EQ(errorOf([&] { decoder.append(gipFilled(5)); }), BasicGIPFramingError::bufferExceeded(64));
    EXPECT_EQ(decoder.bufferedByteCount(), 0);
    // After the reset an ordinary frame decodes again.
    EXPECT_EQ(hexAll(decoder.append(gipBytes("09 00 01 00"))), "[09 00 01 00]");
}

TEST(GIPFramingTests, InitialFragmentsInOneChunkTogetherObeyTheLimit)
{
    // Each total fits the limit on its own; three of them in one chunk would reserve 120 bytes.
    BasicGIPMessageStreamDecoder decoder(64);
    EXPECT_EQ(errorOf([&] { decoder.append(gipBytes("31 C0 01 01 28 AA 32 C0 01 01 28 BB 33 C0 01 01 28 CC")); }),
              BasicGIPFramingError::bufferExceeded(64));
    EXPECT_EQ(decoder.bufferedByteCount(), 0);
    EXPECT_EQ(hexAll(decoder.append(gipBytes("09 00 01 00"))), "[09 00 01 00]");

    // Totals that fit together are kept, and a new initial fragment replacing one of them counts once.
    decoder.append(gipBytes("31 C0 01 01 1E AA 32 C0 01 01 1E BB 31 C0 01 01 1E DD"));
    // At 0x1E = 30 each, types 31 and 32 reserve 60. The second initial fragment for 31 replaces
    // the first rather than adding another 30.
    EXPECT_EQ(decoder.bufferedByteCount(), 60);
}

TEST(GIPFramingTests, UnterminatedLengthFieldWaitsUntilTheLimitTrips)
{
    BasicGIPMessageStreamDecoder decoder(64);
    // Neither chunk completes a frame, so both are held: 10 + 4 = 14 bytes. Then 51 more make 65,
    // which trips the limit, and the reset lets the next frame through.
    EXPECT_TRUE(decoder.append(gipBytes("20 00 01 FF FF FF FF 05 00 00")).empty());
    EXPECT_TRUE(decoder.append(gipBytes("09 00 01 00")).empty());
    EXPECT_EQ(decoder.bufferedByteCount(), 14);
    EXPECT_EQ(errorOf([&] { decoder.append(gipFilled(51)); }), BasicGIPFramingError::bufferExceeded(64));
    EXPECT_EQ(hexAll(decoder.append(gipBytes("09 00 01 00"))), "[09 00 01 00]");
}

TEST(GIPFramingTests, RandomStreamsNeverBreakTheDecoder)
{
    // The fixed seed keeps the streams repeatable. Each of 300 streams gets 40 chunks of 0 to 80
    // bytes, with the limit alternating between 64 and 512.
    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> chunkSize(0, 80);
    for (int stream = 0; stream < 300; ++stream) {
        BasicGIPMessageStreamDecoder decoder(stream % 2 ? 64 : 512);
        for (int chunk = 0; chunk < 40; ++chunk) {
            BasicGIPBytes data(static_cast<std::size_t>(chunkSize(random)));
            for (auto& b : data) {
                // Bias towards header-like bytes so fragments and long lengths turn up often.
                const int roll = byte(random);
                // A quarter of the bytes are 0x80 or 0xC0, another quarter fall between 0 and 7,
                // and the rest are uniform.
                b = static_cast<std::uint8_t>(roll < 64 ? (roll & 1 ? 0x80 : 0xC0)
                                                        : byte(random) % (roll < 128 ? 8 : 256));
            }
            try {
                // Framing errors are allowed here. Every message that does come out must still
                // hold at least the 4-byte header and have both fragment flag bits clear.
                for (const BasicGIPBytes& message : decoder.append(data)) {
                    ASSERT_GE(message.size(), 4u);
                    EXPECT_EQ(message[1] & 0xC0, 0);
                }
            } catch (const BasicGIPFramingError&) {
            }
            ASSERT_GE(decoder.bufferedByteCount(), 0);
        }
    }
}
