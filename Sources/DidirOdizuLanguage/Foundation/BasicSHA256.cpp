/*
 * Computes a SHA-256 digest through the crypto function table and writes it as lower-case
 * hexadecimal text, two digits per digest byte.
 */
#include "Foundation/BasicSHA256.hpp"

#include "Foundation/BasicCrypto.hpp"

#include <memory>
#include <stdexcept>

namespace BasicSHA256 {

std::string hexDigest(const void* bytes, std::size_t count)
{
    const BasicCryptoFunctions& crypto = BasicCrypto::functions();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The unique_ptr frees the context on every path, including the throw below when any EVP step
    // reports failure.
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(crypto.MD_CTX_new(), crypto.MD_CTX_free);
    if (!context || crypto.DigestInit_ex(context.get(), crypto.sha256(), nullptr) != 1 ||
        crypto.DigestUpdate(context.get(), bytes, count) != 1 ||
        crypto.DigestFinal_ex(context.get(), digest, &length) != 1)
        throw std::runtime_error("SHA-256 could not be computed.");
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (unsigned int index = 0; index < length; ++index) {
        text += hex[digest[index] >> 4];
        text += hex[digest[index] & 15];
    }
    return text;
}

} // namespace BasicSHA256
