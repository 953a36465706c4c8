/*
 * Turns MML text into a 16-bit mono PCM WAV byte buffer. splitUppercased upper-cases the source
 * and splits it into user-perceived characters, taking a plain ASCII path or otherwise using ICU
 * character breaks. Parser walks those characters, keeping the tempo, octave, default length and
 * running total duration, and emits one NoteEvent per note or rest. render parses the text,
 * reserves a zeroed header area, synthesizes each note's samples with noteSample, and finally
 * copies in the header that wavHeader builds for the number of sample bytes actually written.
 * Errors are thrown as MMLError values made by the named factories.
 */
#include "Library/BasicMMLSynthesizer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <numbers>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace BasicMMLSynthesizer {

// MARK: - Errors

MMLError::MMLError(Kind kind, std::string message, std::int64_t number, std::string character)
    : std::runtime_error(std::move(message)), kind_(kind), number_(number), character_(std::move(character))
{
}

// Each factory keeps the offending number or character in the error alongside its text. The ranges
// in these messages are fixed text, separate from the parser's checks, so both must change
// together.
MMLError MMLError::invalidTempo(std::int64_t number)
{
    return MMLError(Kind::invalidTempo, "MML tempo must be from 32 to 255; received " + std::to_string(number) + ".",
                    number, {});
}

MMLError MMLError::invalidOctave(std::int64_t number)
{
    return MMLError(Kind::invalidOctave, "MML octave must be from 0 to 8; received " + std::to_string(number) + ".",
                    number, {});
}

MMLError MMLError::invalidLength(std::int64_t number)
{
    return MMLError(Kind::invalidLength,
                    "MML note length must be from 1 to 64; received " + std::to_string(number) + ".", number, {});
}

MMLError MMLError::unexpected(std::string character)
{
    std::string message = "Unexpected MML command '" + character + "'.";
    return MMLError(Kind::unexpected, std::move(message), 0, std::move(character));
}

MMLError MMLError::empty() { return MMLError(Kind::empty, "Sound.PlayMusic received an empty MML sequence.", 0, {}); }

MMLError MMLError::tooLong()
{
    return MMLError(Kind::tooLong, "MML sequence exceeds the 45-second safety limit.", 0, {});
}

namespace {

// MARK: - Characters

// The upper-cased text split into user-perceived characters.
struct CharacterList {
    std::string text;
    std::vector<std::size_t> boundaries; // start of each character, then text.size()

    // boundaries always ends with text.size(), so count() is one less than its size, and at(i)
    // spans boundaries[i] to boundaries[i + 1]; ASCII text that is empty gives {0} and a count of
    // 0.
    std::size_t count() const { return boundaries.size() - 1; }
    std::string_view at(std::size_t index) const
    {
        return std::string_view(text).substr(boundaries[index], boundaries[index + 1] - boundaries[index]);
    }
    char32_t firstCodePoint(std::size_t index) const
    {
        std::string_view character = at(index);
        int32_t offset = 0;
        UChar32 codePoint = 0;
        U8_NEXT(reinterpret_cast<const uint8_t*>(character.data()), offset, static_cast<int32_t>(character.size()),
                codePoint);
        // Malformed UTF-8 makes U8_NEXT give a negative code point, which is reported as U+FFFD.
        return codePoint < 0 ? 0xFFFD : static_cast<char32_t>(codePoint);
    }
    // The character as a single ASCII byte, or 0 when it is anything else.
    char ascii(std::size_t index) const
    {
        std::string_view character = at(index);
        // Multi-byte characters, including a letter joined with a combining accent, give 0; the
        // parser then throws unexpected for them unless their first code point is white space.
        if (character.size() != 1 || static_cast<unsigned char>(character[0]) >= 0x80) return 0;
        return character[0];
    }
};

bool isASCII(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

CharacterList splitUppercased(std::string_view source)
{
    CharacterList list;
    // Pure ASCII skips ICU: letters are upper-cased by hand and every byte is one character.
    if (isASCII(source)) {
        list.text.assign(source);
        for (char& c : list.text) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        // A CR LF pair is one character; both halves are white space, so treating them
        // as two characters changes nothing.
        list.boundaries.resize(list.text.size() + 1);
        for (std::size_t i = 0; i <= list.text.size(); ++i) list.boundaries[i] = i;
        return list;
    }
    icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(source.data(), static_cast<int32_t>(source.size())));
    // Upper-casing in the root locale can change the byte length (for example, "ß" becomes "SS"),
    // so boundaries are computed on the upper-cased text and not on the source.
    unicode.toUpper(icu::Locale::getRoot());
    unicode.toUTF8String(list.text);

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    UText* utext = utext_openUTF8(nullptr, list.text.data(), static_cast<int64_t>(list.text.size()), &status);
    if (U_FAILURE(status) || !breaks) {
        utext_close(utext);
        // Without break data every code point is a character of its own.
        for (std::size_t i = 0; i < list.text.size(); ++i) {
            // A byte whose top two bits are not 10 starts a UTF-8 code point, so each such byte
            // opens a character.
            if ((static_cast<unsigned char>(list.text[i]) & 0xC0) != 0x80) list.boundaries.push_back(i);
        }
        list.boundaries.push_back(list.text.size());
        return list;
    }
    breaks->setText(utext, status);
    // first() yields 0. The check after the loop adds the text's end if the iterator did not
    // report it last.
    for (int32_t position = breaks->first(); position != icu::BreakIterator::DONE; position = breaks->next()) {
        list.boundaries.push_back(static_cast<std::size_t>(position));
    }
    utext_close(utext);
    if (list.boundaries.empty() || list.boundaries.back() != list.text.size()) {
        list.boundaries.push_back(list.text.size());
    }
    return list;
}

bool isWhitespace(char32_t codePoint) { return u_isUWhiteSpace(static_cast<UChar32>(codePoint)); }

// Any Unicode numeric type counts, not only ASCII digits, so readNumber consumes a run such as
// "½"; from_chars then rejects it and the default is used.
bool isNumeric(char32_t codePoint)
{
    return u_getIntPropertyValue(static_cast<UChar32>(codePoint), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// MARK: - Parser

constexpr int semitoneOf(char letter)
{
    // Gives the semitone within the octave, with C as 0. With key = 12 * (octave + 1) + semitone,
    // O4 A gives 12 * 5 + 9 = 69; the rest 'P' takes the default 0, which is never used.
    switch (letter) {
    case 'C': return 0;
    case 'D': return 2;
    case 'E': return 4;
    case 'F': return 5;
    case 'G': return 7;
    case 'A': return 9;
    case 'B': return 11;
    default: return 0;
    }
}

class Parser {
public:
    explicit Parser(std::string_view source) : characters_(splitUppercased(source)) { }

    std::vector<NoteEvent> run()
    {
        std::vector<NoteEvent> events;
        while (index_ < characters_.count()) {
            char command = characters_.ascii(index_);
            // Commas, semicolons and any white-space character separate commands and are skipped.
            if (command == ',' || command == ';' || isWhitespace(characters_.firstCodePoint(index_))) {
                ++index_;
                continue;
            }
            switch (command) {
            case 'T': {
                ++index_;
                // A bare T with no digits keeps the current tempo, because readNumber returns the
                // default passed in; "T300" throws invalidTempo(300).
                std::int64_t value = readNumber(tempo_);
                if (value < 32 || value > 255) throw MMLError::invalidTempo(value);
                tempo_ = value;
                break;
            }
            case 'O': {
                ++index_;
                std::int64_t value = readNumber(octave_);
                if (value < 0 || value > 8) throw MMLError::invalidOctave(value);
                octave_ = value;
                break;
            }
            case 'L': {
                ++index_;
                std::int64_t value = readNumber(defaultLength_);
                if (value < 1 || value > 64) throw MMLError::invalidLength(value);
                defaultLength_ = value;
                break;
            }
            case '>':
                ++index_;
                // > and < move one octave and stop at 8 and 0 without an error, unlike an
                // out-of-range O.
                octave_ = std::min<std::int64_t>(octave_ + 1, 8);
                break;
            case '<':
                ++index_;
                octave_ = std::max<std::int64_t>(octave_ - 1, 0);
                break;
            case 'A':
            case 'B':
            case 'C':
            case 'D':
            case 'E':
            case 'F':
            case 'G':
            case 'P':
                ++index_;
                events.push_back(readNote(command));
                break;
            // Any other character, such as "X" or "H", throws unexpected carrying the whole
            // user-perceived character.
            default: throw MMLError::unexpected(std::string(characters_.at(index_)));
            }
        }
        return events;
    }

private:
    // The longest run of numeric characters is consumed; a run that is empty or not a
    // decimal integer fitting 64 bits gives the default.
    std::int64_t readNumber(std::int64_t defaultValue)
    {
        std::size_t start = index_;
        while (index_ < characters_.count() && isNumeric(characters_.firstCodePoint(index_))) ++index_;
        if (index_ == start) return defaultValue;
        std::string_view run =
            std::string_view(characters_.text)
                .substr(characters_.boundaries[start], characters_.boundaries[index_] - characters_.boundaries[start]);
        std::int64_t value = 0;
        auto [end, error] = std::from_chars(run.data(), run.data() + run.size(), value);
        // A run too long for 64 bits, such as twenty 9s, makes from_chars overflow, and the
        // default is used instead of an error.
        if (error != std::errc() || end != run.data() + run.size()) return defaultValue;
        return value;
    }

    // Returns 0 at the end of the text, so no accidental or dot is found there.
    char peek() const { return index_ < characters_.count() ? characters_.ascii(index_) : 0; }

    NoteEvent readNote(char letter)
    {
        const bool isRest = letter == 'P';
        int semitone = semitoneOf(letter);
        if (!isRest) {
            char accidental = peek();
            // '#' and '+' raise the note a semitone and '-' lowers it. B# gives 12 and C- gives
            // -1, which the key formula carries into the neighbouring octave; for example, O4 B#
            // sounds as O5 C.
            if (accidental == '#' || accidental == '+') {
                semitone += 1;
                ++index_;
            } else if (accidental == '-') {
                semitone -= 1;
                ++index_;
            }
        }
        std::int64_t length = readNumber(defaultLength_);
        // A whole note lasts 240 / tempo seconds. For example, T120 with length 4 gives 2 / 4 =
        // 0.5 s, a dot makes it 0.75 s, and a written length of 0 (as in "C0") plays a whole note.
        double wholeNote = 240.0 / static_cast<double>(tempo_);
        double duration = length >= 1 ? wholeNote / static_cast<double>(length) : wholeNote;
        if (peek() == '.') {
            ++index_;
            duration *= 1.5;
        }
        // The limit is checked before each note is added, so the first note that would pass
        // maximumSeconds throws tooLong and nothing is rendered.
        if (totalDuration_ + duration > maximumSeconds) throw MMLError::tooLong();
        totalDuration_ += duration;

        NoteEvent event;
        event.duration = duration;
        // Rests leave frequency empty, which render turns into silence.
        if (!isRest) {
            std::int64_t key = 12 * (octave_ + 1) + semitone;
            // Equal temperament around key 69 at 440 Hz; for example, O4 C gives key 60, about
            // 261.63 Hz.
            event.frequency = 440.0 * std::pow(2.0, static_cast<double>(key - 69) / 12.0);
        }
        return event;
    }

    CharacterList characters_;
    std::size_t index_ = 0;
    std::int64_t tempo_ = 120;
    std::int64_t octave_ = 4;
    std::int64_t defaultLength_ = 4;
    double totalDuration_ = 0;
};

// MARK: - Rendering

void appendLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size)
{
    // Writes the low byte first; size picks how many bytes of the value are written, 2 or 4 here.
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void appendText(std::vector<std::uint8_t>& bytes, std::string_view text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
}

std::int16_t noteSample(double frequency, std::size_t k, std::size_t sampleCount)
{
    const double position = static_cast<double>(k);
    // The envelope is the lesser of a fade-in that reaches 1 after 176.4 samples and a fade-out
    // toward the note's last sample, so notes shorter than these ramps never reach full volume.
    const double rise = std::min(position / 176.4, 1.0); // 8 ms
    const double fall = static_cast<double>(sampleCount - k) / 551.25; // 25 ms
    const double envelope = std::min(rise, fall);
    // The amplitude is at most 0.42 of full scale, so a sample at full envelope peaks near 32767 ×
    // 0.42 ≈ 13762.
    double value =
        std::sin(2.0 * std::numbers::pi * frequency * position / static_cast<double>(sampleRate)) * envelope * 0.42;
    value = std::clamp(value, -1.0, 1.0);
    return static_cast<std::int16_t>(std::round(32767.0 * value));
}

} // namespace

std::vector<NoteEvent> parse(std::string_view text) { return Parser(text).run(); }

std::vector<std::uint8_t> wavHeader(std::uint32_t payloadBytes)
{
    std::vector<std::uint8_t> header;
    header.reserve(headerSize);
    appendText(header, "RIFF");
    // The RIFF size counts everything after its own field: "WAVE" (4 bytes), the format chunk (8 +
    // 16) and the data chunk header (8), which is 36, plus the payload.
    appendLittleEndian(header, payloadBytes + 36, 4);
    appendText(header, "WAVE");
    appendText(header, "fmt ");
    appendLittleEndian(header, 16, 4);
    appendLittleEndian(header, 1, 2); // PCM
    appendLittleEndian(header, 1, 2); // channels
    appendLittleEndian(header, sampleRate, 4);
    // The byte rate and block alignment follow from one channel of 16-bit samples, that is, 2
    // bytes per frame.
    appendLittleEndian(header, sampleRate * 2, 4); // bytes per second
    appendLittleEndian(header, 2, 2); // bytes per sample frame
    appendLittleEndian(header, 16, 2); // bits per sample
    appendText(header, "data");
    appendLittleEndian(header, payloadBytes, 4);
    return header;
}

std::vector<std::uint8_t> render(std::string_view text)
{
    const std::vector<NoteEvent> events = parse(text);
    // Text made only of separators yields no events and is an error, as is a sequence whose total
    // duration is not positive.
    if (events.empty()) throw MMLError::empty();

    double total = 0;
    for (const NoteEvent& event : events) total += event.duration;
    total = std::min(total, maximumSeconds);
    if (!(total > 0)) throw MMLError::empty();

    std::vector<std::uint8_t> bytes;
    // Space for all samples is reserved up front. The header area is zero-filled now and
    // overwritten at the end, once the written count is known.
    bytes.reserve(static_cast<std::size_t>(total * sampleRate) * 2 + headerSize);
    bytes.resize(headerSize);

    std::size_t written = 0;
    for (const NoteEvent& event : events) {
        // maximumSamples caps the output: the note that reaches it is shortened to fit, and the
        // remaining notes are skipped.
        if (written >= maximumSamples) break;
        // Durations are positive and at most 45 s here, so the conversion cannot overflow.
        std::size_t sampleCount = static_cast<std::size_t>(event.duration * sampleRate);
        sampleCount = std::min(sampleCount, maximumSamples - written);
        // A note too short to last one sample is dropped; the music goes on.
        if (sampleCount < 1) continue;
        for (std::size_t k = 0; k < sampleCount; ++k) {
            // A rest writes zero-valued samples for its whole length.
            std::int16_t sample = event.frequency ? noteSample(*event.frequency, k, sampleCount) : 0;
            // Each sample is stored as a little-endian two's-complement 16-bit value.
            auto bits = static_cast<std::uint16_t>(sample);
            bytes.push_back(static_cast<std::uint8_t>(bits & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(bits >> 8));
        }
        written += sampleCount;
    }

    // Each mono sample takes two bytes, so the payload is written * 2 bytes.
    std::vector<std::uint8_t> header = wavHeader(static_cast<std::uint32_t>(written * 2));
    // The header overwrites the zeroed placeholder at the start of the buffer, so headerSize must
    // equal the number of bytes wavHeader produces.
    std::copy(header.begin(), header.end(), bytes.begin());
    return bytes;
}

} // namespace BasicMMLSynthesizer
