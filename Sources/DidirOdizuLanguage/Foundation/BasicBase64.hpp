#pragma once
// Standard Base64 (RFC 4648 section 4): the "+/" alphabet, "=" padding, no line breaks.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace BasicBase64 {

// Appends the encoding of `count` bytes to `out`.
void appendEncoded(std::string& out, const std::uint8_t* bytes, std::size_t count);
std::string encode(const std::uint8_t* bytes, std::size_t count);
inline std::string encode(std::string_view bytes)
{
    return encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}
inline std::string encode(const std::vector<std::uint8_t>& bytes) { return encode(bytes.data(), bytes.size()); }

// Strict decoding: the length is a multiple of four, padding only at the end, no white space,
// and the bits that padding leaves over are zero. Anything else gives no value.
std::optional<std::vector<std::uint8_t>> decode(std::string_view text);

} // namespace BasicBase64
