/*
 * Checks the registry's SHA-256. The one-shot hexDigest is tested against known vectors and
 * against Python's hashlib for every length from 0 to 300. The incremental Hasher is fed the same
 * bytes in random pieces, and constantTimeEqual is tested on digest text. The Python script builds
 * the same byte pattern as patternBytes.
 */
#include "Registry/ORVRegistryClient/ORVRegistrySHA256.hpp"
#include "RegistryTestServer.hpp"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace {

// Byte i is (31i + 7) mod 256. That gives 7, 38, 69, and so on, and for i = 9, 286 wraps to 30.
std::string patternBytes(std::size_t length)
{
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 31 + 7) & 0xFF);
    return bytes;
}

} // namespace

TEST(RegistrySHA256, MatchesTheNISTVectors)
{
    struct Case {
        std::string message;
        const char* digest;
    };
    // Covers the empty message, a single block, the 56- and 112-byte messages, and a million bytes
    // spanning many blocks.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqr"
         "stu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& [message, digest] : cases) {
        EXPECT_EQ(ORVRegistrySHA256::hexDigest(message), digest) << message.size();
    }
}

TEST(RegistrySHA256, AgreesWithPythonAtEveryLengthUpTo300FedInRandomPieces)
{
    const std::string script = "import hashlib\n"
                               "for n in range(301):\n"
                               "    print(hashlib.sha256(bytes(((i * 31 + 7) & 255) for i in range(n))).hexdigest())\n";
    std::istringstream lines(RegistryTesting::capture({"python3", "-c", script}));
    std::mt19937 random(17);
    std::string expected;
    // Lengths 0 to 300 include 55, 56 and 64, where SHA-256 padding needs an extra block.
    for (std::size_t length = 0; length <= 300; ++length) {
        ASSERT_TRUE(std::getline(lines, expected)) << "python3 gave no digest for length " << length;
        const std::string bytes = patternBytes(length);
        EXPECT_EQ(ORVRegistrySHA256::hexDigest(bytes), expected) << length;
        ORVRegistrySHA256::Hasher hasher;
        for (std::size_t at = 0; at < length;) {
            // Pieces are 0 to 69 bytes, so empty updates and pieces that cross 64-byte block edges
            // both occur. The fixed seed makes every run repeat the same split.
            const std::size_t piece = std::min<std::size_t>(length - at, random() % 70);
            hasher.update(std::string_view(bytes).substr(at, piece));
            at += piece;
        }
        EXPECT_EQ(hasher.finishHex(), expected) << "pieces, length " << length;
    }
}

TEST(RegistrySHA256, ConstantTimeEqualComparesWholeBytes)
{
    using ORVRegistryDigestText::constantTimeEqual;
    EXPECT_TRUE(constantTimeEqual("", ""));
    // Different lengths are unequal even when one is a prefix of the other.
    EXPECT_FALSE(constantTimeEqual("abc", "abcd"));
    EXPECT_FALSE(constantTimeEqual("", "a"));
    EXPECT_FALSE(constantTimeEqual("abcd", "abce"));
    // Multi-byte UTF-8 is compared byte by byte.
    EXPECT_TRUE(constantTimeEqual("caf\xC3\xA9", "caf\xC3\xA9"));
}
