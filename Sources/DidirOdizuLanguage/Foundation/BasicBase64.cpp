#include "Foundation/BasicBase64.hpp"

#include <array>

namespace BasicBase64 {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> makeDecodeTable()
{
    std::array<std::int8_t, 256> table{};
    for (auto& entry : table)
        entry = -1;
    for (int index = 0; index < 64; ++index)
        table[static_cast<unsigned char>(alphabet[index])] = static_cast<std::int8_t>(index);
    return table;
}

constexpr auto decodeTable = makeDecodeTable();

} // namespace

std::string encode(const std::uint8_t* bytes, std::size_t count)
{
    std::string out;
    out.resize((count + 2) / 3 * 4);
    char* cursor = out.data();
    std::size_t index = 0;
    for (; index + 3 <= count; index += 3) {
        const std::uint32_t block = (std::uint32_t(bytes[index]) << 16) | (std::uint32_t(bytes[index + 1]) << 8) | bytes[index + 2];
        *cursor++ = alphabet[(block >> 18) & 63];
        *cursor++ = alphabet[(block >> 12) & 63];
        *cursor++ = alphabet[(block >> 6) & 63];
        *cursor++ = alphabet[block & 63];
    }
    const std::size_t rest = count - index;
    if (rest > 0) {
        std::uint32_t block = std::uint32_t(bytes[index]) << 16;
        if (rest == 2)
            block |= std::uint32_t(bytes[index + 1]) << 8;
        *cursor++ = alphabet[(block >> 18) & 63];
        *cursor++ = alphabet[(block >> 12) & 63];
        *cursor++ = rest == 2 ? alphabet[(block >> 6) & 63] : '=';
        *cursor++ = '=';
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t index = 0; index < text.size(); index += 4) {
        const bool last = index + 4 == text.size();
        int values[4];
        int padding = 0;
        for (int offset = 0; offset < 4; ++offset) {
            const char character = text[index + offset];
            if (character == '=' && last && offset >= 2) {
                values[offset] = 0;
                ++padding;
                continue;
            }
            if (padding > 0)
                return std::nullopt; // a symbol after padding
            const int value = decodeTable[static_cast<unsigned char>(character)];
            if (value < 0)
                return std::nullopt;
            values[offset] = value;
        }
        const std::uint32_t block = (std::uint32_t(values[0]) << 18) | (std::uint32_t(values[1]) << 12)
            | (std::uint32_t(values[2]) << 6) | std::uint32_t(values[3]);
        out.push_back(static_cast<std::uint8_t>(block >> 16));
        if (padding == 2) {
            if ((block & 0xFFFF) != 0)
                return std::nullopt;
            break;
        }
        out.push_back(static_cast<std::uint8_t>(block >> 8));
        if (padding == 1) {
            if ((block & 0xFF) != 0)
                return std::nullopt;
            break;
        }
        out.push_back(static_cast<std::uint8_t>(block));
    }
    return out;
}

} // namespace BasicBase64
