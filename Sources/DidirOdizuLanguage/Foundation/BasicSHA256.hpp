#pragma once
// SHA-256 (FIPS 180-4) through OpenSSL's EVP interface (Foundation/BasicCrypto).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace BasicSHA256 {

// 64 lower-case hexadecimal digits.
std::string hexDigest(const void* bytes, std::size_t count);
inline std::string hexDigest(std::string_view bytes) { return hexDigest(bytes.data(), bytes.size()); }

} // namespace BasicSHA256
