/*
 * Checks how the real Brisola starts and ends: the confinement it reports and applies before its
 * first frame, its refusal of a link that is not a socket or of a shared folder, and its exit with
 * status 1 on malformed or unexpected traffic.
 */
#include "BrisolaProcess.hpp"

#include <sys/syscall.h>

namespace {

// The hello a test sends back once Brisola's own hello has arrived.
const nlohmann::json brokerHello = BasicHostLinkFrame::hello(BasicHostLinkFrame::brokerInterface);

} // namespace

TEST(BrisolaProcess, ConfinesItselfBeforeItsFirstMessageAndEndsWithTheLink)
{
    BrisolaProcess brisola;
    const auto hello = brisola.readFrame();
    ASSERT_TRUE(hello.has_value()) << brisola.standardError();
    EXPECT_TRUE(BasicHostLinkFrame::isHello(*hello, BasicHostLinkFrame::hostInterface)) << hello->dump();
    const auto layers = hello->value("confinement", std::vector<std::string>{});
    EXPECT_NE(std::find(layers.begin(), layers.end(), "seccomp"), layers.end()) << hello->dump();
    EXPECT_NE(std::find(layers.begin(), layers.end(), "no-new-privileges"), layers.end());
    // Asks the kernel for its Landlock ABI version; only when one is reported must the hello name
    // landlock-<version>.
    const long landlockABI =
        ::syscall(SYS_landlock_create_ruleset, nullptr, 0, 1 /* LANDLOCK_CREATE_RULESET_VERSION */);
    if (landlockABI > 0) {
        EXPECT_NE(std::find(layers.begin(), layers.end(), "landlock-" + std::to_string(landlockABI)), layers.end())
            << hello->dump();
    }

    // The kernel's view of the process from /proc: Seccomp 2 is filter mode, and both capability
    // sets are empty.
    EXPECT_EQ(brisola.statusField("NoNewPrivs"), "1");
    EXPECT_EQ(brisola.statusField("Seccomp"), "2");
    EXPECT_EQ(brisola.statusField("CapEff"), "0000000000000000");
    EXPECT_EQ(brisola.statusField("CapBnd"), "0000000000000000");

    brisola.send(brokerHello);
    brisola.send({{"t", "call"}, {"id", 7}, {"m", "resetWithReply:"}, {"a", nlohmann::json::array()}});
    const auto reply = brisola.readFrame();
    ASSERT_TRUE(reply.has_value());
    // The reply echoes the call's id 7 and carries an empty result.
    EXPECT_EQ(*reply, (nlohmann::json{{"t", "reply"}, {"id", 7}, {"r", nlohmann::json::array()}}));

    brisola.closeLink();
    const auto status = brisola.waitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

TEST(BrisolaProcess, RefusesALinkThatIsNotAConnectedUnixSocket)
{
    // -1 hands Brisola a pipe end as descriptor 3 instead of a socket.
    BrisolaProcess brisola(-1);
    const auto status = brisola.waitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_EQ(brisola.standardError(), "Brisola refused to start: descriptor 3 is not a stream socket.\n");
}

TEST(BrisolaProcess, RefusesAFolderOthersCanEnter)
{
    BrisolaProcess brisola(SOCK_STREAM, false);
    const auto status = brisola.waitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_EQ(brisola.standardError(), "Brisola refused to start: TMPDIR is not a private folder of this user.\n");
}

TEST(BrisolaProcess, BrokenLinksEndTheSession)
{
    struct Row {
        const char* name;
        std::string bytes; // sent after the hello exchange (or instead of the application's hello)
        bool sendHello;
    };
    const auto frame = [](const nlohmann::json& message) { return BasicHostLinkFrame::encode(message); };
    // Each row gets its own Brisola; only the wrong hello row sends its bytes in place of the
    // broker hello.
    const Row rows[] = {
        {"wrong hello", frame(BasicHostLinkFrame::hello("SomethingElse")), false},
        {"unknown selector",
         frame({{"t", "call"}, {"id", 1}, {"m", "formatDiskWithReply:"}, {"a", nlohmann::json::array()}}), true},
        {"not JSON", std::string("\0\0\0\x05hello", 9), true},
        {"not an object", frame(nlohmann::json::array({1, 2})), true},
        {"over the limit", std::string("\x05\0\0\x01", 4), true},
        {"truncated", std::string("\0\0\0\x40{\"t\":", 9), true},
    };
    for (const auto& row : rows) {
        BrisolaProcess brisola;
        ASSERT_TRUE(brisola.readFrame().has_value()) << row.name;
        if (row.sendHello) brisola.send(brokerHello);
        ASSERT_EQ(::send(brisola.link(), row.bytes.data(), row.bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(row.bytes.size()));
        // The truncated row stops mid-frame; shutting down the write side lets Brisola see end of
        // file instead of waiting for the rest.
        if (std::string(row.name) == "truncated") ::shutdown(brisola.link(), SHUT_WR);
        EXPECT_FALSE(brisola.readFrame().has_value()) << row.name; // the link is closed
        const auto status = brisola.waitForExit();
        ASSERT_TRUE(status.has_value()) << row.name;
        // Every broken link ends Brisola with status 1, and its log must not repeat the name of
        // the unknown selector.
        EXPECT_EQ(WEXITSTATUS(*status), 1) << row.name << ": " << brisola.standardError();
        EXPECT_EQ(brisola.standardError().find("formatDisk"), std::string::npos); // no payload in the log
    }
}
