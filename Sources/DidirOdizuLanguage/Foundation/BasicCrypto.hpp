#pragma once
// OpenSSL's libcrypto, opened on the first digest instead of being linked: a plain run does not
// load it. Every libcrypto call in the language library goes through this table.
#include "Foundation/BasicSharedLibrary.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>

// Each member is the function of that name without its EVP_ or CRYPTO_ prefix.
struct BasicCryptoFunctions {
    decltype(&EVP_MD_CTX_new) MD_CTX_new;
    decltype(&EVP_MD_CTX_free) MD_CTX_free;
    decltype(&EVP_sha256) sha256;
    decltype(&EVP_DigestInit_ex) DigestInit_ex;
    decltype(&EVP_DigestUpdate) DigestUpdate;
    decltype(&EVP_DigestFinal_ex) DigestFinal_ex;
    decltype(&CRYPTO_memcmp) memcmp;
};

namespace BasicCrypto {

// The library, opened by the first call. Throws BasicSharedLibraryError ("The cryptography
// library could not be loaded: …"); a later call tries again.
const BasicCryptoFunctions& functions();

} // namespace BasicCrypto
