/*
 * Reads reply bytes into a JSON document and writes record values as compact JSON text, the
 * out-of-line half of the record codecs. Reader walks the text with one cursor, recursing through
 * read, readObject and readArray with a depth counter, and scans strings eight bytes at a time
 * until a byte needs handling. The writers append to a caller's string and throw
 * ORVOSEncodingError on text that is not valid UTF-8 or numbers that are not finite. The decoding
 * helpers turn a bad value into ORVOSDecodingError, naming the path of the value.
 */
#include "Capabilities/ORVOSWire.hpp"

#include <chrono>
#include <cstring>

#include "Foundation/BasicBase64.hpp"
#include "Foundation/BasicUnicode.hpp"

ORVOSTimePoint ORVOSTimePoint::now()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    // Converts the system clock to fractional seconds since 1970 and shifts it to the 2001
    // reference date, so a moment 978307200 seconds after 1970 gives 0.
    return {std::chrono::duration<double>(sinceEpoch).count() - referenceDateOffset};
}

namespace ORVOSWire {

namespace {

constexpr std::uint64_t ones = 0x0101010101010101ULL;
constexpr std::uint64_t highs = 0x8080808080808080ULL;

// True when one of the eight bytes is '"', '\\', a control character or not ASCII: the bytes a
// string scan has to look at one by one.
inline bool needsAttention(std::uint64_t word)
{
    // The classic zero-byte test: a byte is zero exactly when subtracting one borrows into its
    // high bit while the byte itself had that bit clear. XOR with a repeated character turns
    // matches of that character into zero bytes.
    const auto hasZero = [](std::uint64_t value) { return (value - ones) & ~value & highs; };
    // The third term flags any byte below 0x20 by the same borrow trick, and the last term flags
    // any byte with its high bit set. A false alarm only sends the scan to the byte-by-byte loop,
    // which decides exactly.
    return hasZero(word ^ (ones * '"')) | hasZero(word ^ (ones * '\\')) | ((word - ones * 0x20) & ~word & highs) |
        (word & highs);
}

// A JSON reader that builds the document, faster than the general one on long strings (Base64
// payloads) and bounded in depth, so it never recurses deeper than maximumDepth.
class Reader {
public:
    explicit Reader(std::string_view text) : cursor_(text.data()), end_(text.data() + text.size()) { }

    JSON document()
    {
        // Depth starts at zero, so the outermost object or array is level 1 and up to maximumDepth
        // levels are accepted.
        JSON value = read(0);
        skipWhitespace();
        // Only trailing white space may follow the value; "{} x" fails here.
        if (cursor_ != end_) fail("Unexpected text after the JSON value.");
        return value;
    }

private:
    [[noreturn]] void fail(const std::string& what) const
    {
        throw ORVOSDecodingError("The reply is not valid JSON: " + what);
    }

    void skipWhitespace()
    {
        while (cursor_ != end_ && (*cursor_ == ' ' || *cursor_ == '\n' || *cursor_ == '\r' || *cursor_ == '\t'))
            ++cursor_;
    }

    bool consume(char expected)
    {
        skipWhitespace();
        if (cursor_ != end_ && *cursor_ == expected) {
            ++cursor_;
            return true;
        }
        return false;
    }

    void expectLiteral(std::string_view literal)
    {
        // The length check comes first so memcmp never reads past the end; a text ending in "tru"
        // fails instead of overrunning.
        if (static_cast<std::size_t>(end_ - cursor_) < literal.size() ||
            std::memcmp(cursor_, literal.data(), literal.size()) != 0)
            fail("Unexpected character.");
        cursor_ += literal.size();
    }

    JSON read(int depth)
    {
        skipWhitespace();
        if (cursor_ == end_) fail("Unexpected end of the text.");
        switch (*cursor_) {
        // Only containers raise the depth; scalars are read at the depth of their container.
        case '{': return readObject(depth + 1);
        case '[': return readArray(depth + 1);
        case '"': return readString();
        case 't': expectLiteral("true"); return true;
        case 'f': expectLiteral("false"); return false;
        case 'n': expectLiteral("null"); return nullptr;
        // Any other character, including stray ones like '}' or 'x', goes to readNumber, which
        // fails when no number character is present.
        default: return readNumber();
        }
    }

    void enter(int depth) const
    {
        if (depth > maximumDepth)
            throw ORVOSDecodingError("The reply is nested more than " + std::to_string(maximumDepth) + " levels deep.");
    }

    JSON readObject(int depth)
    {
        enter(depth);
        // Steps over the '{' that read already saw.
        ++cursor_;
        JSON object = JSON::object();
        // An empty object is accepted only right after the opening brace, so "{,}" and a trailing
        // comma as in "{\"a\":1,}" fail at the key check.
        if (consume('}')) return object;
        do {
            skipWhitespace();
            if (cursor_ == end_ || *cursor_ != '"') fail("Expected a key.");
            std::string key = readString();
            if (!consume(':')) fail("Expected ':'.");
            // A repeated key keeps its first place in the ordered object and takes the last value
            // read for it.
            object[std::move(key)] = read(depth);
        } while (consume(','));
        if (!consume('}')) fail("Expected ',' or '}'.");
        return object;
    }

    JSON readArray(int depth)
    {
        enter(depth);
        ++cursor_;
        JSON array = JSON::array();
        if (consume(']')) return array;
        do {
            array.push_back(read(depth));
        } while (consume(','));
        if (!consume(']')) fail("Expected ',' or ']'.");
        return array;
    }

    unsigned readHex4()
    {
        if (end_ - cursor_ < 4) fail("Short \\u escape.");
        unsigned value = 0;
        for (int index = 0; index < 4; ++index) {
            const char c = *cursor_++;
            // Each hex digit shifts the value by four bits, so "00e9" gives 0xE9.
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= unsigned(c - 'A' + 10);
            else
                fail("Bad \\u escape.");
        }
        return value;
    }

    std::string readString()
    {
        ++cursor_; // the opening quote
        std::string text;
        bool sawNonASCII = false;
        while (true) {
            const char* run = cursor_;
            // The fast loop copies nothing; it only advances while whole eight-byte words hold no
            // quote, backslash, control or non-ASCII byte, and the run is appended once below.
            while (end_ - cursor_ >= 8) {
                std::uint64_t word;
                std::memcpy(&word, cursor_, 8);
                if (needsAttention(word)) break;
                cursor_ += 8;
            }
            while (cursor_ != end_) {
                const auto c = static_cast<unsigned char>(*cursor_);
                if (c == '"' || c == '\\' || c < 0x20) break;
                // Every non-ASCII byte passes through this loop, because the fast loop stops on
                // any high bit, so this flag sees every such byte.
                sawNonASCII |= c >= 0x80;
                ++cursor_;
            }
            // Appends the plain run gathered by both loops before handling the byte that stopped
            // them.
            text.append(run, static_cast<std::size_t>(cursor_ - run));
            if (cursor_ == end_) fail("Unterminated string.");
            const char c = *cursor_++;
            if (c == '"') break;
            // A raw byte below 0x20 inside a string is rejected; only the escaped forms are
            // allowed.
            if (c != '\\') fail("Control character in a string.");
            if (cursor_ == end_) fail("Unterminated escape.");
            switch (*cursor_++) {
            case '"': text += '"'; break;
            case '\\': text += '\\'; break;
            case '/': text += '/'; break;
            case 'b': text += '\b'; break;
            case 'f': text += '\f'; break;
            case 'n': text += '\n'; break;
            case 'r': text += '\r'; break;
            case 't': text += '\t'; break;
            case 'u': {
                char32_t codePoint = readHex4();
                if (codePoint >= 0xDC00 && codePoint <= 0xDFFF) fail("Lone low surrogate.");
                if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
                    if (end_ - cursor_ < 2 || cursor_[0] != '\\' || cursor_[1] != 'u') fail("Lone high surrogate.");
                    cursor_ += 2;
                    const char32_t low = readHex4();
                    if (low < 0xDC00 || low > 0xDFFF) fail("Bad surrogate pair.");
                    codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
                }
                BasicUnicode::appendUTF8(text, codePoint);
                break;
            }
            default: fail("Unknown escape.");
            }
        }
        // Escapes are appended as UTF-8 and are valid by construction, so the full check runs only
        // when raw non-ASCII bytes were copied.
        if (sawNonASCII && !BasicUnicode::isValidUTF8(text)) fail("A string is not valid UTF-8.");
        return text;
    }

    JSON readNumber()
    {
        const char* start = cursor_;
        // Gathers the widest run of characters that can occur in a number, leaving the exact
        // grammar to the general parser; "-" alone or "1.2.3" is gathered and then rejected there.
        while (cursor_ != end_ &&
               ((*cursor_ >= '0' && *cursor_ <= '9') || *cursor_ == '-' || *cursor_ == '+' || *cursor_ == '.' ||
                *cursor_ == 'e' || *cursor_ == 'E'))
            ++cursor_;
        if (cursor_ == start) fail("Unexpected character.");
        try {
            // The general reader settles the grammar, the integer ranges and overflow ("1e400").
            return JSON::parse(std::string_view(start, static_cast<std::size_t>(cursor_ - start)));
        } catch (const nlohmann::json::exception& error) {
            // Rewraps the general parser's error as a decoding error so callers see one error
            // type.
            fail(error.what());
        }
    }

    const char* cursor_;
    const char* end_;
};

} // namespace

void fail(const std::string& path, const std::string& what)
{
    // An empty path means the top-level value; path "items[2]" with "a string" gives: The value of
    // "items[2]" must be a string.
    throw ORVOSDecodingError("The value of \"" + (path.empty() ? std::string("the record") : path) + "\" must be " +
                             what + ".");
}

void writeString(std::string& out, std::string_view text)
{
    // The UTF-8 check runs before anything is appended, so a failure leaves out unchanged.
    if (!BasicUnicode::isValidUTF8(text)) throw ORVOSEncodingError("A text that is not valid UTF-8 cannot be encoded.");
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    std::size_t run = 0;
    for (std::size_t index = 0; index < text.size(); ++index) {
        const auto c = static_cast<unsigned char>(text[index]);
        // Bytes at or above 0x20, non-ASCII bytes included, are copied unescaped as part of the
        // current run.
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text.data() + run, index - run);
        run = index + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    out.append(text.data() + run, text.size() - run);
    out += '"';
}

void writeInteger(std::string& out, std::int64_t value) { out += std::to_string(value); }

void writeNumber(std::string& out, double value)
{
    if (!std::isfinite(value)) throw ORVOSEncodingError("A number that is not finite cannot be encoded.");
    // Below 2^53 every whole double converts to int64 exactly, so 30.0 is written as "30"; larger
    // whole values such as 1e20 take the general path.
    if (std::trunc(value) == value && std::fabs(value) < 9007199254740992.0)
        return writeInteger(out, static_cast<std::int64_t>(value));
    out += JSON(value).dump(); // the shortest text that reads back as the same number
}

void writeBase64(std::string& out, const ORVOSBytes& bytes)
{
    out += '"';
    BasicBase64::appendEncoded(out, bytes.data(), bytes.size());
    out += '"';
}

ORVOSBytes base64Decode(const std::string& text, const std::string& path)
{
    auto bytes = BasicBase64::decode(text);
    if (!bytes) fail(path, "valid Base64");
    return std::move(*bytes);
}

std::int64_t decodeInteger(const JSON& value, const std::string& path, std::int64_t minimum, std::int64_t maximum)
{
    // The general parser stores non-negative integers as unsigned, so only the upper bound applies
    // here; 3000000000 read for an int32 fails.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(maximum)) fail(path, "an integer in range");
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number < minimum || number > maximum) fail(path, "an integer in range");
        return number;
    }
    if (value.is_number_float()) {
        // A whole number written with a fraction or exponent ("2.0", "1e3") is still an integer.
        const double number = value.get<double>();
        if (std::trunc(number) != number || number < static_cast<double>(minimum) ||
            number >= -static_cast<double>(INT64_MIN) || number > static_cast<double>(maximum))
            fail(path, "an integer");
        // "1e3" reaches here as a whole double and returns 1000.
        return static_cast<std::int64_t>(number);
    }
    fail(path, "an integer");
}

JSON parse(std::string_view bytes) { return Reader(bytes).document(); }

} // namespace ORVOSWire
