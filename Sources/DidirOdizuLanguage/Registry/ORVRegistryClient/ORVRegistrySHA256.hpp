#pragma once
// SHA-256 as 64 lower-case hexadecimal characters, and the constant-time text comparison that
// checks one digest against another.
#include <memory>
#include <string>
#include <string_view>

namespace ORVRegistrySHA256 {

// The digest of the whole byte sequence.
std::string hexDigest(std::string_view bytes);

// The same digest fed in pieces.
class Hasher {
public:
    Hasher();
    ~Hasher();
    Hasher(const Hasher&) = delete;
    Hasher& operator=(const Hasher&) = delete;

    void update(std::string_view bytes);
    // The digest of everything fed so far; the hasher is spent afterwards.
    std::string finishHex();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace ORVRegistrySHA256

namespace ORVRegistryDigestText {

// True when both texts have the same UTF-8 bytes; equal lengths are compared without stopping early.
bool constantTimeEqual(std::string_view a, std::string_view b);

// True when the text is exactly 64 characters of 0-9 and a-f.
bool isLowerHexDigest(std::string_view text);

} // namespace ORVRegistryDigestText
