#pragma once
// Renders music written in Music Macro Language (MML) to a 16-bit mono WAV file.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace BasicMMLSynthesizer {

inline constexpr std::uint32_t sampleRate = 22050;
inline constexpr double maximumSeconds = 45.0;
inline constexpr std::size_t maximumSamples = 992250; // 45 seconds
inline constexpr std::size_t headerSize = 44;

// A failure to read an MML text; what() is the message shown to the program.
class MMLError : public std::runtime_error {
public:
    enum class Kind { invalidTempo, invalidOctave, invalidLength, unexpected, empty, tooLong };

    static MMLError invalidTempo(std::int64_t number);
    static MMLError invalidOctave(std::int64_t number);
    static MMLError invalidLength(std::int64_t number);
    static MMLError unexpected(std::string character);
    static MMLError empty();
    static MMLError tooLong();

    Kind kind() const { return kind_; }
    // The number read, for the three range failures.
    std::int64_t number() const { return number_; }
    // The offending character (upper-cased), for `unexpected`.
    const std::string& character() const { return character_; }

private:
    MMLError(Kind kind, std::string message, std::int64_t number, std::string character);
    Kind kind_;
    std::int64_t number_;
    std::string character_;
};

// One note (with a frequency) or rest (without) of a parsed text.
struct NoteEvent {
    std::optional<double> frequency; // hertz
    double duration = 0; // seconds
};

// Turns an MML text into the bytes of a WAV file (44-byte header, 22,050 Hz, mono, 16-bit).
// Throws MMLError.
std::vector<std::uint8_t> render(std::string_view text);

// The steps of render, public so that they can be checked on their own.
std::vector<NoteEvent> parse(std::string_view text);
std::vector<std::uint8_t> wavHeader(std::uint32_t payloadBytes);

} // namespace BasicMMLSynthesizer
