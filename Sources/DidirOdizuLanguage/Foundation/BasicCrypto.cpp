/*
 * Resolves the seven libcrypto functions the language uses into one table, opening the library by
 * name on the first request and keeping the table in a function-local static for every later call.
 */
#include "Foundation/BasicCrypto.hpp"

namespace {

BasicCryptoFunctions load()
{
    const BasicSharedLibrary library("libcrypto.so.3", "cryptography library");
    BasicCryptoFunctions f{};
    library.resolve("EVP_MD_CTX_new", f.MD_CTX_new);
    library.resolve("EVP_MD_CTX_free", f.MD_CTX_free);
    library.resolve("EVP_sha256", f.sha256);
    library.resolve("EVP_DigestInit_ex", f.DigestInit_ex);
    library.resolve("EVP_DigestUpdate", f.DigestUpdate);
    library.resolve("EVP_DigestFinal_ex", f.DigestFinal_ex);
    library.resolve("CRYPTO_memcmp", f.memcmp);
    return f;
}

} // namespace

const BasicCryptoFunctions& BasicCrypto::functions()
{
    // A throwing initialiser leaves the static unset, so the next call tries again.
    static const BasicCryptoFunctions loaded = load();
    // C++ serialises the initialisation of a function-local static, so concurrent first calls run
    // at most one load at a time.
    return loaded;
}
