/*
 * SHA-256 built on the crypto library's digest functions, reached through the BasicCrypto function
 * table. A Hasher owns one digest context from construction to destruction, takes bytes through
 * update and renders the 32-byte result as lower-case hex. hexDigest is the one-shot case, and the
 * digest-text helpers check and compare such hex strings.
 */
#include "Registry/ORVRegistryClient/ORVRegistrySHA256.hpp"

#include "Foundation/BasicCrypto.hpp"

#include <stdexcept>

// The context is freed by this destructor even when the Hasher constructor throws, because state_
// is already a fully constructed member by then.
struct ORVRegistrySHA256::Hasher::State {
    const BasicCryptoFunctions& crypto = BasicCrypto::functions();
    EVP_MD_CTX* context = crypto.MD_CTX_new();
    ~State() { crypto.MD_CTX_free(context); }
};

ORVRegistrySHA256::Hasher::Hasher() : state_(std::make_unique<State>())
{
    if (state_->context == nullptr ||
        state_->crypto.DigestInit_ex(state_->context, state_->crypto.sha256(), nullptr) != 1)
        throw std::runtime_error("The SHA-256 digest could not be started.");
}

ORVRegistrySHA256::Hasher::~Hasher() = default;

void ORVRegistrySHA256::Hasher::update(std::string_view bytes)
{
    // Empty pieces are skipped without calling the digest.
    if (!bytes.empty() && state_->crypto.DigestUpdate(state_->context, bytes.data(), bytes.size()) != 1)
        throw std::runtime_error("The SHA-256 digest could not be computed.");
}

std::string ORVRegistrySHA256::Hasher::finishHex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Any length other than 32 bytes is treated as failure, so all 64 characters of the text get
    // written. Each byte gives its high nibble first: 0xA7 becomes "a7".
    if (state_->crypto.DigestFinal_ex(state_->context, digest, &length) != 1 || length != 32)
        throw std::runtime_error("The SHA-256 digest could not be computed.");
    static constexpr char hex[] = "0123456789abcdef";
    std::string text(64, '0');
    for (unsigned int i = 0; i < length; ++i) {
        text[2 * i] = hex[digest[i] >> 4];
        text[2 * i + 1] = hex[digest[i] & 0x0F];
    }
    return text;
}

std::string ORVRegistrySHA256::hexDigest(std::string_view bytes)
{
    Hasher hasher;
    hasher.update(bytes);
    return hasher.finishHex();
}

bool ORVRegistryDigestText::constantTimeEqual(std::string_view a, std::string_view b)
{
    // Unequal lengths return at once. Only texts of equal length reach the crypto library's
    // comparison, and empty ones are equal without a call.
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    return BasicCrypto::functions().memcmp(a.data(), b.data(), a.size()) == 0;
}

bool ORVRegistryDigestText::isLowerHexDigest(std::string_view text)
{
    // Upper-case hex is rejected, so a digest must already be in lower case to pass.
    if (text.size() != 64) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}
