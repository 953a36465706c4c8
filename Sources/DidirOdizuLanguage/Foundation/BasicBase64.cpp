/*
 * Encodes and decodes standard Base64 using a 256-entry reverse table built at compile time, in
 * which -1 marks bytes outside the alphabet, '=' included. Encoding grows the output once and
 * writes four symbols per three bytes, padding the tail. Decoding checks the length and runs a
 * fast loop over every quad but the last. The last quad is then handled alone, so its padding and
 * leftover bits are checked strictly.
 */
#include "Foundation/BasicBase64.hpp"

#include <array>

namespace BasicBase64 {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> makeDecodeTable()
{
    std::array<std::int8_t, 256> table{};
    // Starting every entry at -1 lets the decoder reject any byte outside the alphabet, '='
    // included, with one sign test.
    for (auto& entry : table) entry = -1;
    for (int index = 0; index < 64; ++index)
        table[static_cast<unsigned char>(alphabet[index])] = static_cast<std::int8_t>(index);
    return table;
}

constexpr auto decodeTable = makeDecodeTable();

} // namespace

std::string encode(const std::uint8_t* bytes, std::size_t count)
{
    std::string out;
    appendEncoded(out, bytes, count);
    return out;
}

void appendEncoded(std::string& out, const std::uint8_t* bytes, std::size_t count)
{
    const std::size_t start = out.size();
    // The output grows by ceil(count / 3) * 4 in one resize: 4 bytes give 8 symbols.
    out.resize(start + (count + 2) / 3 * 4);
    char* cursor = out.data() + start;
    std::size_t index = 0;
    for (; index + 3 <= count; index += 3) {
        const std::uint32_t block =
            (std::uint32_t(bytes[index]) << 16) | (std::uint32_t(bytes[index + 1]) << 8) | bytes[index + 2];
        *cursor++ = alphabet[(block >> 18) & 63];
        *cursor++ = alphabet[(block >> 12) & 63];
        *cursor++ = alphabet[(block >> 6) & 63];
        *cursor++ = alphabet[block & 63];
    }
    const std::size_t rest = count - index;
    // One leftover byte gives two symbols and "==", and two give three symbols and "="; missing
    // bytes count as zero bits.
    if (rest > 0) {
        std::uint32_t block = std::uint32_t(bytes[index]) << 16;
        if (rest == 2) block |= std::uint32_t(bytes[index + 1]) << 8;
        *cursor++ = alphabet[(block >> 18) & 63];
        *cursor++ = alphabet[(block >> 12) & 63];
        *cursor++ = rest == 2 ? alphabet[(block >> 6) & 63] : '=';
        *cursor++ = '=';
    }
}

std::optional<std::vector<std::uint8_t>> decode(std::string_view text)
{
    // Empty text passes this test and decodes to no bytes.
    if (text.size() % 4 != 0) return std::nullopt;
    // Sized as if there were no padding, then trimmed before the final quad is appended.
    std::vector<std::uint8_t> out(text.size() / 4 * 3);
    std::uint8_t* cursor = out.data();
    const auto* symbols = reinterpret_cast<const unsigned char*>(text.data());
    // Every quad but the last holds no padding: four table lookups, one validity test.
    std::size_t index = 0;
    for (; index + 4 < text.size(); index += 4) {
        const int a = decodeTable[symbols[index]], b = decodeTable[symbols[index + 1]];
        const int c = decodeTable[symbols[index + 2]], d = decodeTable[symbols[index + 3]];
        // The OR of the four values is negative exactly when one of them is -1.
        if ((a | b | c | d) < 0) return std::nullopt;
        const std::uint32_t block =
            (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) | (std::uint32_t(c) << 6) | std::uint32_t(d);
        cursor[0] = static_cast<std::uint8_t>(block >> 16);
        cursor[1] = static_cast<std::uint8_t>(block >> 8);
        cursor[2] = static_cast<std::uint8_t>(block);
        cursor += 3;
    }
    out.resize(static_cast<std::size_t>(cursor - out.data()));
    for (; index < text.size(); index += 4) {
        const bool last = index + 4 == text.size();
        int values[4];
        int padding = 0;
        for (int offset = 0; offset < 4; ++offset) {
            const char character = text[index + offset];
            // '=' is padding only in the last two places of the final quad; anywhere else it fails
            // as an invalid symbol.
            if (character == '=' && last && offset >= 2) {
                values[offset] = 0;
                ++padding;
                continue;
            }
            if (padding > 0) return std::nullopt; // a symbol after padding
            const int value = decodeTable[static_cast<unsigned char>(character)];
            if (value < 0) return std::nullopt;
            values[offset] = value;
        }
        const std::uint32_t block = (std::uint32_t(values[0]) << 18) | (std::uint32_t(values[1]) << 12) |
            (std::uint32_t(values[2]) << 6) | std::uint32_t(values[3]);
        out.push_back(static_cast<std::uint8_t>(block >> 16));
        if (padding == 2) {
            // With two padding symbols only one byte is carried, and the 4 spare bits must be
            // zero: "TQ==" decodes, "TR==" does not.
            if ((block & 0xFFFF) != 0) return std::nullopt;
            break;
        }
        out.push_back(static_cast<std::uint8_t>(block >> 8));
        if (padding == 1) {
            // With one padding symbol the 2 spare bits of the third symbol must be zero.
            if ((block & 0xFF) != 0) return std::nullopt;
            break;
        }
        out.push_back(static_cast<std::uint8_t>(block));
    }
    return out;
}

} // namespace BasicBase64
