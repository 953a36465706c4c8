/*
 * Checks BasicHostLinkFrame's wire format: a 4-byte big-endian length followed by a JSON object,
 * read and written over a socket pair. The tests cover encoding, a round trip, clean end of file,
 * broken frames and matching the hello message's interface and version.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include "Packages/HostLink/BasicHostLinkFrame.hpp"

namespace {

// Owns both ends and closes those not already set to -1, so a test that closes an end itself must
// set it to -1.
struct SocketPair {
    int ends[2] = {-1, -1};
    SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0); }
    ~SocketPair()
    {
        for (int end : ends)
            if (end >= 0) ::close(end);
    }
};

} // namespace

TEST(HostLinkFrame, LengthPrefixIsBigEndian)
{
    const std::string frame = BasicHostLinkFrame::encode({{"t", "reply"}, {"id", 1}, {"r", nullptr}});
    // nlohmann::json keeps object keys in sorted order, so the body is 29 bytes and the prefix is
    // 0x1D.
    const std::string body = R"({"id":1,"r":null,"t":"reply"})";
    ASSERT_EQ(frame.size(), 4 + body.size());
    EXPECT_EQ(frame.substr(0, 4), std::string("\0\0\0\x1D", 4));
    EXPECT_EQ(frame.substr(4), body);
}

TEST(HostLinkFrame, RoundTripAndEndOfFile)
{
    SocketPair pair;
    const nlohmann::json call = {{"t", "call"}, {"id", 3}, {"m", "resetWithReply:"}, {"a", nlohmann::json::array()}};
    BasicHostLinkFrame::write(pair.ends[0], call);
    EXPECT_EQ(BasicHostLinkFrame::read(pair.ends[1]), call);
    ::close(pair.ends[0]);
    pair.ends[0] = -1;
    // End of file before any byte of a frame is a clean end and returns empty instead of throwing.
    EXPECT_FALSE(BasicHostLinkFrame::read(pair.ends[1]).has_value());
}

TEST(HostLinkFrame, BrokenFramesThrow)
{
    // The cases are a length far beyond the bytes that follow, a length of 3 with a 2-byte body,
    // an array instead of an object, malformed JSON, and a length prefix cut short at 2 bytes.
    const std::string cases[] = {std::string("\x05\0\0\x01", 4), std::string("\0\0\0\x03{}", 6),
                                 std::string("\0\0\0\x02[]", 6), std::string("\0\0\0\x02{]", 6),
                                 std::string("\0\0", 2)};
    for (const auto& bytes : cases) {
        SocketPair pair;
        ASSERT_EQ(::write(pair.ends[0], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(pair.ends[0]);
        pair.ends[0] = -1;
        EXPECT_THROW(BasicHostLinkFrame::read(pair.ends[1]), BasicHostLinkError);
    }
}

TEST(HostLinkFrame, Hello)
{
    // The host interface is "ORVBrisolaProtocol"; the extra argument is a list of feature names.
    const auto hello = BasicHostLinkFrame::hello(BasicHostLinkFrame::hostInterface, {"seccomp"});
    EXPECT_TRUE(BasicHostLinkFrame::isHello(hello, "ORVBrisolaProtocol"));
    EXPECT_FALSE(BasicHostLinkFrame::isHello(hello, BasicHostLinkFrame::brokerInterface));
    auto wrongVersion = hello;
    // A hello with any version but the expected one is refused, as is an empty object.
    wrongVersion["version"] = 2;
    EXPECT_FALSE(BasicHostLinkFrame::isHello(wrongVersion, BasicHostLinkFrame::hostInterface));
    EXPECT_FALSE(BasicHostLinkFrame::isHello(nlohmann::json::object(), BasicHostLinkFrame::hostInterface));
}
