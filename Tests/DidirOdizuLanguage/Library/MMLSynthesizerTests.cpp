/*
 * Tests BasicMMLSynthesizer. parse turns MML text into note events with a duration in seconds and
 * an optional frequency, render turns them into a mono 16-bit 22050 Hz WAV with a 44-byte header,
 * and wavHeader builds that header alone. The tests pin exact output by hash and chosen samples,
 * then check durations and pitches, every error message and kind, the 45-second limit, and
 * survival of huge or odd numbers. A second fixture writes renders to a temporary folder and reads
 * them back with soxi and python3, skipping when a tool is absent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Library/BasicMMLSynthesizer.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace MML = BasicMMLSynthesizer;

// 64-bit FNV-1a over every byte, with the standard offset basis and prime, so a whole render can
// be compared against a recorded value.
std::uint64_t fnv1a(const Bytes& bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (std::uint8_t byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// Sample i starts at byte 44 + 2i and is little-endian. The unsigned value is reinterpreted as
// signed, so bytes FF FF read as -1. at() throws past the end, which fails the test instead of
// reading beyond the buffer.
std::int16_t sampleAt(const Bytes& wav, std::size_t index)
{
    std::size_t at = 44 + 2 * index;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(wav.at(at) | (wav.at(at + 1) << 8)));
}

// Counts the 16-bit samples after the 44-byte header; the size must be at least 44.
std::size_t sampleCount(const Bytes& wav) { return (wav.size() - 44) / 2; }

// Only MMLError is caught, so any other exception escapes and fails the test; "(no error)" marks
// text that rendered.
std::string messageOf(const std::string& text)
{
    try {
        MML::render(text);
    } catch (const MML::MMLError& error) {
        return error.what();
    }
    return "(no error)";
}

// A quarter note at the default tempo lasts 0.5 s, which is 11025 two-byte samples. That gives
// 22050 data bytes, plus the 44-byte header, for 22094.
TEST(MMLSynthesizerTests, HeaderOfOneQuarterNoteIsExact)
{
    const Bytes wav = MML::render("C");
    ASSERT_EQ(wav.size(), 22094u);
    const Bytes expectedHeader = {
        'R',  'I',  'F',  'F',  0x46, 0x56, 0x00, 0x00, // 22050 + 36
        'W',  'A',  'V',  'E',  'f',  'm',  't',  ' ',  0x10, 0x00, 0x00, 0x00, // fmt size 16
        0x01, 0x00, 0x01, 0x00, // PCM, mono
        0x22, 0x56, 0x00, 0x00, // 22050 Hz
        0x44, 0xAC, 0x00, 0x00, // 44100 bytes per second
        0x02, 0x00, 0x10, 0x00, // 2 bytes per frame, 16 bits
        'd',  'a',  't',  'a',  0x22, 0x56, 0x00, 0x00, // 22050 sample bytes
    };
    EXPECT_EQ(Bytes(wav.begin(), wav.begin() + 44), expectedHeader);
    // wavHeader takes the data size in bytes and must match the header that render writes.
    EXPECT_EQ(MML::wavHeader(22050), expectedHeader);
}

// Expected bytes come from an independent reference of the rendering rules (sine at phase 0,
// 8 ms rise, 25 ms fall, 0.42 gain, halves rounded away from zero, lengths truncated).
TEST(MMLSynthesizerTests, FixedInputsRenderToKnownBytes)
{
    struct Sample {
        std::size_t index;
        std::int16_t value;
    };
    struct Case {
        const char* text;
        std::size_t size;
        std::uint64_t hash;
        std::vector<Sample> samples;
    };
    // Lower-case c hashes the same as C, and the rest P4 is silent throughout. In the T200 line
    // each eighth lasts 240/200/8 = 0.15 s, or 3307 samples after truncation, and the dotted one
    // lasts 4961, for 11575 samples in all.
    const Case cases[] = {
        {"C", 22094, 0x6df33feb41f0d141ULL, {{0, 0}, {1, 6}, {2, 23}, {176, 7230}, {1000, -10317}, {11024, -24}}},
        {"c", 22094, 0x6df33feb41f0d141ULL, {}},
        {"A", 22094, 0x219e6767eb385c96ULL, {{1, 10}, {2, 39}, {177, -2746}, {11022, -28}, {11024, -3}}},
        {"P4", 22094, 0x2847040d4d4cffc2ULL, {{0, 0}, {5000, 0}, {11024, 0}}},
        {"T200 O5 L8 C#D-.E", 23194, 0x585416137b627ec7ULL, {{1, 12}, {176, 6244}, {1000, 10674}}},
        {"O0 C64 > B+ < P16", 28984, 0x247a204bfc2a4c6dULL, {{2, 1}, {176, 9364}, {1002, -5981}}},
        // Each eighth note is 5512.5 samples, cut to 5512, and starts again at phase 0.
        {"A8 A8", 22092, 0xdae2231558d630e6ULL, {{5512 + 1, 10}, {5512 + 2, 39}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Bytes wav = MML::render(c.text);
        EXPECT_EQ(wav.size(), c.size);
        EXPECT_EQ(fnv1a(wav), c.hash);
        for (const Sample& sample : c.samples) {
            EXPECT_EQ(sampleAt(wav, sample.index), sample.value) << "sample " << sample.index;
        }
    }
}

// Durations are 240/T seconds divided by the length, and a dot adds half. The 0.5 s default
// quarter fits T = 120, and "T240 C." gives 240/240/4 × 1.5 = 0.375 s. Pitches are equal-tempered
// from A at 440 Hz, and the octave stays clamped to 0 through 8 when > or < would leave that
// range.
TEST(MMLSynthesizerTests, NotesAndRestsHaveTheirDurationAndPitch)
{
    struct Case {
        const char* text;
        double duration;
        std::optional<double> frequency;
    };
    const Case cases[] = {
        {"A", 0.5, 440.0},
        {"C", 0.5, 261.6255653005986},
        {"C0", 2.0, 261.6255653005986}, // length 0 is a whole note
        {"C1", 2.0, 261.6255653005986},
        {"C.", 0.75, 261.6255653005986},
        {"C#", 0.5, 277.1826309768721},
        {"C+", 0.5, 277.1826309768721},
        {"C-", 0.5, 246.94165062806206}, // B of the octave below
        {"B#", 0.5, 523.2511306011972}, // C of the octave above
        {"L8 C", 0.25, 261.6255653005986},
        {"L8 C2", 1.0, 261.6255653005986}, // an explicit length wins over the default
        {"C128", 2.0 / 128, 261.6255653005986}, // note lengths are not limited to 64
        {"T60 C", 1.0, 261.6255653005986},
        {"T240 C.", 0.375, 261.6255653005986},
        {"O0 C", 0.5, 16.351597831287414},
        {"O8 B", 0.5, 7902.132820097988},
        {"O8 > A", 0.5, 7040.0}, // raising at 8 changes nothing
        {"O0 < A", 0.5, 27.5}, // lowering at 0 changes nothing
        {"O4 >> A", 0.5, 1760.0},
        {"P", 0.5, std::nullopt},
        {"P8.", 0.375, std::nullopt},
        {" \t\r\n,;P2", 1.0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<MML::NoteEvent> events = MML::parse(c.text);
        // Every case must give exactly one event; settings such as T, L and O add no event of
        // their own.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_DOUBLE_EQ(events[0].duration, c.duration);
        ASSERT_EQ(events[0].frequency.has_value(), c.frequency.has_value());
        if (c.frequency) {
            EXPECT_NEAR(*events[0].frequency, *c.frequency, 1e-9);
        }
    }
    // The sharp and the plus sign give the same bytes.
    EXPECT_EQ(MML::render("C#"), MML::render("C+"));
    // C flat in the default octave equals B written in octave 3, so the default octave is 4.
    EXPECT_EQ(MML::render("c-"), MML::render("O3 B"));
}

TEST(MMLSynthesizerTests, EveryParseFailureHasItsMessage)
{
    struct Case {
        std::string text;
        std::string message;
    };
    // Letters are upper-cased before they are reported, so "r" shows as 'R' and "v10" as 'V', and
    // a digit or sign with no note before it is itself the unexpected command. Tempo must be 32 to
    // 255, octave 0 to 8 and the L length 1 to 64. The received number is echoed even when it is
    // the largest 64-bit value, while a note's own length such as 128 is not limited. Seven whole
    // notes at T32 last 52.5 s, past the limit.
    const Case cases[] = {
        {"", "Sound.PlayMusic received an empty MML sequence."},
        {"   ,;\n", "Sound.PlayMusic received an empty MML sequence."},
        {"T150 O5 L8", "Sound.PlayMusic received an empty MML sequence."},
        {"R4", "Unexpected MML command 'R'."},
        {"c r", "Unexpected MML command 'R'."},
        {"N", "Unexpected MML command 'N'."},
        {"v10", "Unexpected MML command 'V'."},
        {"4", "Unexpected MML command '4'."},
        {"C4 4", "Unexpected MML command '4'."},
        {"-C", "Unexpected MML command '-'."},
        {"P#", "Unexpected MML command '#'."}, // a rest takes no accidental
        {"C..", "Unexpected MML command '.'."}, // one dot at most
        {"C#-", "Unexpected MML command '-'."},
        {"é", "Unexpected MML command 'É'."}, // reported after upper-casing
        {"C\xCC\x81", "Unexpected MML command 'C\xCC\x81'."}, // C with a combining accent is another character
        {"\xFF", "Unexpected MML command '\xEF\xBF\xBD'."},
        {"T300", "MML tempo must be from 32 to 255; received 300."},
        {"T31", "MML tempo must be from 32 to 255; received 31."},
        {"T256", "MML tempo must be from 32 to 255; received 256."},
        {"T0", "MML tempo must be from 32 to 255; received 0."},
        {"O9", "MML octave must be from 0 to 8; received 9."},
        {"O9223372036854775807", "MML octave must be from 0 to 8; received 9223372036854775807."},
        {"L0", "MML note length must be from 1 to 64; received 0."},
        {"L65", "MML note length must be from 1 to 64; received 65."},
        {"C L0", "MML note length must be from 1 to 64; received 0."},
        {"T32 C1 C1 C1 C1 C1 C1 C1", "MML sequence exceeds the 45-second safety limit."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(messageOf(c.text), c.message) << "text: " << c.text;
    }

    // The error also carries a kind and the offending number or character, and lower-case "t300"
    // is still a tempo error.
    try {
        MML::render("t300");
        FAIL() << "no error";
    } catch (const MML::MMLError& error) {
        EXPECT_EQ(error.kind(), MML::MMLError::Kind::invalidTempo);
        EXPECT_EQ(error.number(), 300);
    }
    try {
        MML::render("r");
        FAIL() << "no error";
    } catch (const MML::MMLError& error) {
        EXPECT_EQ(error.kind(), MML::MMLError::Kind::unexpected);
        EXPECT_EQ(error.character(), "R");
    }
}

TEST(MMLSynthesizerTests, FortyFiveSecondsRenderAndNoMore)
{
    // At tempo 32 a whole note lasts 7.5 s: six of them are exactly 45 s.
    const Bytes wav = MML::render("T32 C1 C1 C1 C1 C1 C1");
    // 45 s at 22050 Hz is 992250 samples, which must equal maximumSamples.
    EXPECT_EQ(sampleCount(wav), MML::maximumSamples);
    EXPECT_EQ(wav.size(), 44u + 2 * 992250u);
    // Even a sixty-fourth rest past 45 s fails, so rests count toward the limit.
    EXPECT_EQ(messageOf("T32 C1 C1 C1 C1 C1 C1 P64"), "MML sequence exceeds the 45-second safety limit.");
    // The limit is checked while parsing, before any later error in the text.
    EXPECT_EQ(messageOf("T32 C1 C1 C1 C1 C1 C1 C1 X"), "MML sequence exceeds the 45-second safety limit.");
    // P0 is a whole rest of 7.5 s at T32, so seven of them reach 52.5 s.
    EXPECT_EQ(messageOf("T32 P0 P0 P0 P0 P0 P0 P0"), "MML sequence exceeds the 45-second safety limit.");
}

TEST(MMLSynthesizerTests, HugeAndOddNumbersNeverBreakTheRender)
{
    struct Case {
        const char* text;
        std::size_t samples;
    };
    // In "C100000 A" the first note lasts 2/100000 s, 0.44 of a sample, and is dropped, leaving
    // the 11025 samples of A. A lone note of length 9223372036854775807 gives an empty data chunk.
    const Case cases[] = {
        // A number that does not fit 64 bits falls back to the default (and stays consumed).
        {"C99999999999999999999", 11025},
        {"T99999999999999999999 C", 11025},
        {"O99999999999999999999 A", 11025},
        {"L99999999999999999999 C", 11025},
        // Numeric characters that are not a decimal integer also give the default.
        {"C\xC2\xBD", 11025}, // C½
        {"C\xD9\xA3", 11025}, // Arabic-Indic three
        {"C\xEF\xBC\x98", 11025}, // full-width eight
        // A note too short for one sample is dropped; the notes after it still sound.
        {"C100000 A", 11025},
        {"C9223372036854775807 A C9223372036854775807", 11025},
        {"C9223372036854775807", 0},
        {"T255 L64 C", 324}, // 240/255/64 s = 324.3 samples
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Bytes wav;
        ASSERT_NO_THROW(wav = MML::render(c.text));
        EXPECT_EQ(sampleCount(wav), c.samples);
        EXPECT_EQ(wav.size(), 44 + 2 * c.samples);
        // The header always describes the data that follows.
        EXPECT_EQ(wav[40] | (wav[41] << 8) | (wav[42] << 16) | (wav[43] << 24), static_cast<int>(2 * c.samples));
    }
    // Samples stay well inside the 16-bit range: the 0.42 gain leaves headroom.
    const Bytes loud = MML::render("O8 B1");
    for (std::size_t i = 0; i < sampleCount(loud); ++i) {
        ASSERT_LE(std::abs(sampleAt(loud, i)), 13763) << i;
    }
}

TEST(MMLSynthesizerTests, LongTextOfTinyNotesStaysBounded)
{
    std::string text;
    // Each of the 200000 notes lasts 2/9999999 s, far below one sample, so all are dropped. The
    // render must finish without throwing and yield no samples.
    for (int i = 0; i < 200000; ++i) text += "C9999999 ";
    Bytes wav;
    ASSERT_NO_THROW(wav = MML::render(text));
    EXPECT_EQ(sampleCount(wav), 0u);
}

// MARK: - Independent readers

struct CommandResult {
    int status = -1;
    std::string output;
};

// Runs the command through the shell with standard error merged in. The status is pclose's wait
// status, 0 on success, and it stays -1 when popen fails.
CommandResult runCommand(const std::string& command)
{
    CommandResult result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) result.output += buffer;
    result.status = ::pclose(pipe);
    return result;
}

// command -v succeeds only when the shell finds the tool, so the file tests skip instead of
// failing where it is missing.
bool toolExists(const std::string& tool) { return runCommand("command -v " + tool).status == 0; }

class MMLSynthesizerFileTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::path(::testing::TempDir()) / "mml-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern ends up holding the new folder's unique
        // name.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    // Removes the folder and everything the test wrote into it.
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Writing the same name again overwrites the file, which the pitch test relies on for
    // note.wav.
    std::string write(const std::string& name, const Bytes& bytes)
    {
        const std::filesystem::path path = folder_ / name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    std::filesystem::path folder_;
};

TEST_F(MMLSynthesizerFileTests, SoxReadsTheFormatAndLength)
{
    if (!toolExists("soxi")) GTEST_SKIP() << "soxi is not installed";
    const std::string path = write("tune.wav", MML::render("T200 O5 L8 C#D-.E"));
    struct Query {
        const char* option;
        const char* answer;
    };
    // The 11575 samples match the length worked out for this text in the fixed-bytes test.
    const Query queries[] = {
        {"-t", "wav\n"}, {"-r", "22050\n"}, {"-c", "1\n"},
        {"-b", "16\n"},  {"-s", "11575\n"}, {"-e", "Signed Integer PCM\n"},
    };
    for (const Query& query : queries) {
        const CommandResult result = runCommand(std::string("soxi ") + query.option + " '" + path + "'");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.output, query.answer) << query.option;
    }
}

// The reader finds upward zero crossings and places each one between two samples by linear
// interpolation. It takes the number of crossings minus one, times the rate, over the span from
// the first crossing to the last, as the frequency. It prints rate, channels, sample width, frames
// and that frequency.
const char* pythonReader = R"PY(
import sys, wave, struct
w = wave.open(sys.argv[1], 'rb')
n = w.getnframes()
data = struct.unpack('<%dh' % n, w.readframes(n))
ups = [i + data[i] / (data[i] - data[i + 1]) for i in range(n - 1) if data[i] < 0 <= data[i + 1]]
freq = (len(ups) - 1) * w.getframerate() / (ups[-1] - ups[0]) if len(ups) > 1 else 0
print(w.getframerate(), w.getnchannels(), w.getsampwidth(), n, '%.3f' % freq)
)PY";

TEST_F(MMLSynthesizerFileTests, PythonReadsTheFileAndHearsThePitch)
{
    if (!toolExists("python3")) GTEST_SKIP() << "python3 is not installed";
    const std::string script = write("reader.py", Bytes(pythonReader, pythonReader + std::strlen(pythonReader)));
    struct Case {
        const char* text;
        std::size_t frames;
        double pitch;
    };
    // Frame counts follow the duration rule: G2 lasts 1 s, or 22050 frames, and E-8. lasts 0.375
    // s, or 8268.75 truncated to 8268.
    const Case cases[] = {
        {"A", 11025, 440.0},
        {"O2 G2", 22050, 97.99885899543733},
        {"O5 C#", 11025, 554.3652619537442},
        {"O7 E-8.", 8268, 2489.0158697766474},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = write("note.wav", MML::render(c.text));
        const CommandResult result = runCommand("python3 '" + script + "' '" + path + "'");
        ASSERT_EQ(result.status, 0) << result.output;
        unsigned rate = 0, channels = 0, width = 0;
        std::size_t frames = 0;
        double frequency = 0;
        ASSERT_EQ(std::sscanf(result.output.c_str(), "%u %u %u %zu %lf", &rate, &channels, &width, &frames, &frequency),
                  5)
            << result.output;
        EXPECT_EQ(rate, 22050u);
        EXPECT_EQ(channels, 1u);
        EXPECT_EQ(width, 2u);
        EXPECT_EQ(frames, c.frames);
        // One percent of the pitch is the tolerance allowed for the zero-crossing estimate.
        EXPECT_NEAR(frequency, c.pitch, c.pitch * 0.01);
    }
}

} // namespace
