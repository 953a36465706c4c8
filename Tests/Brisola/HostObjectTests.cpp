/*
 * Checks BrisolaHost's own handling of package loads and calls, on a link whose application end is
 * never read. HostFixture makes a temporary folder and a socket pair and builds the host on the
 * Brisola end. The tests cover the artifact size limit, case-insensitive lookups, the argument
 * count limit, argument errors and reset.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/utsname.h>

#include "BrisolaHost.hpp"
#include "Foundation/BasicSHA256.hpp"

namespace {

namespace fs = std::filesystem;

// A host object on one end of a link whose other end nobody reads (no capability requests here).
struct HostFixture {
    fs::path folder;
    std::unique_ptr<BasicHostLink> brisolaEnd;
    std::unique_ptr<BasicHostLink> applicationEnd;
    // Holds a reference to brisolaEnd, so it is destroyed first in the destructor.
    std::unique_ptr<BrisolaHost> host;

    HostFixture()
    {
        std::string pattern = (fs::temp_directory_path() / "orv-host-object-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        int ends[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        brisolaEnd = std::make_unique<BasicHostLink>(ends[0]);
        applicationEnd = std::make_unique<BasicHostLink>(ends[1]);
        host = std::make_unique<BrisolaHost>(*brisolaEnd, folder);
    }
    ~HostFixture()
    {
        host.reset();
        brisolaEnd.reset();
        applicationEnd.reset();
        fs::remove_all(folder);
    }
};

std::string machine()
{
    utsname names{};
    ::uname(&names);
    return names.machine;
}

std::string manifest(const std::string& namespaceName)
{
    return nlohmann::json{{"formatVersion", 1},
                          {"name", "Sample"},
                          {"version", "1.0.0"},
                          {"namespace", namespaceName},
                          {"product", "Sample"},
                          {"providerType", "Sample.Provider"},
                          {"summary", "."},
                          {"minimumOrvantaVersion", "0.8.0"},
                          {"minimumSDKVersion", "1.0.0"},
                          {"capabilities", {"system.info"}}}
        .dump();
}

std::string metadata(const std::string& namespaceName, const std::string& artifact)
{
    return nlohmann::json{{"formatVersion", 1},
                          {"name", "Sample"},
                          {"version", "1.0.0"},
                          {"namespace", namespaceName},
                          {"product", "Sample"},
                          {"providerType", "Sample.Provider"},
                          {"configuration", "release"},
                          {"artifact", artifact},
                          {"platform", "Linux"},
                          {"architecture", machine()},
                          {"swiftVersion", "6"},
                          {"minimumOrvantaVersion", "0.8.0"},
                          {"minimumSDKVersion", "1.0.0"},
                          {"requestedCapabilities", {"system.info"}},
                          {"dependencies", nlohmann::json::array()},
                          {"builtAt", "2026-03-01T09:30:00Z"}}
        .dump();
}

// Picks the error text from a reply whose last element is a string; any other reply comes back
// whole as JSON text, so a mismatch shows the full reply.
std::string errorOf(const nlohmann::json& reply)
{
    return reply.is_array() && !reply.empty() && reply.back().is_string() ? reply.back().get<std::string>()
                                                                          : reply.dump();
}

} // namespace

TEST(HostObject, ArtifactSizeLimit)
{
    HostFixture fixture;
    const std::string limitText = "The package payload exceeds a safety limit or has an invalid artifact name.";
    // A digest of 64 zeros is wrong for the artifact, so reaching the digest error proves the
    // at-limit size passed.
    const std::string atLimit(BrisolaHost::maximumArtifactBytes, 'x');
    const std::string overLimit(BrisolaHost::maximumArtifactBytes + 1, 'x');
    // At the limit the size passes and the next check (the digest) speaks.
    EXPECT_EQ(errorOf(fixture.host->loadPackage(manifest("Sample"), metadata("Sample", "libSample.so"), "libSample.so",
                                                std::string(64, '0'), atLimit)),
              "The native library artifact failed SHA-256 verification.");
    // One byte over the limit is refused even with a correct digest.
    EXPECT_EQ(errorOf(fixture.host->loadPackage(manifest("Sample"), metadata("Sample", "libSample.so"), "libSample.so",
                                                BasicSHA256::hexDigest(overLimit), overLimit)),
              limitText);
    // An empty artifact gets the same refusal as an oversized one.
    EXPECT_EQ(errorOf(fixture.host->loadPackage(manifest("Sample"), metadata("Sample", "libSample.so"), "libSample.so",
                                                BasicSHA256::hexDigest(""), "")),
              limitText);
    // No failed load may leave a file in the host's folder.
    EXPECT_TRUE(fs::is_empty(fixture.folder));
}

TEST(HostObject, LookupsCallsAndReset)
{
    HostFixture fixture;
    const auto linked =
        fixture.host->loadLinkedPackage(manifest("MathHelpers"), metadata("MathHelpers", "host-linked-placeholder.so"));
    ASSERT_EQ(linked, nlohmann::json::array({true, "MathHelpers", nullptr})) << linked.dump();
    // Namespace lookup ignores case but not surrounding spaces, so "MATHHELPERS" is found and "
    // MathHelpers" is not.
    EXPECT_NE(fixture.host->provider("MATHHELPERS"), nullptr);
    EXPECT_EQ(fixture.host->provider(" MathHelpers"), nullptr);
    EXPECT_EQ(fixture.host->declaredCapabilities("mathhelpers"), std::set<std::string>{"system.info"});
    EXPECT_TRUE(fixture.host->declaredCapabilities("Nothing").empty());

    const std::string two = R"({"kind":"number","number":2})";
    std::string arguments = "[";
    // Builds exactly maximumArguments numbers; one more gives the size-limit failure.
    for (std::size_t index = 0; index < BrisolaHost::maximumArguments; ++index) arguments += (index ? "," : "") + two;
    const auto ok = fixture.host->invoke("MathHelpers", "Add", arguments + "]");
    EXPECT_EQ(ok[0], true) << ok.dump();
    EXPECT_EQ(errorOf(fixture.host->invoke("MathHelpers", "Add", arguments + "," + two + "]")),
              "The native library IPC payload exceeded the configured size limit.");
    // An empty list fails in argument checking, numbered from 1.
    EXPECT_EQ(fixture.host->invoke("MathHelpers", "Add", "[]"),
              nlohmann::json::array({false, nullptr, "Expected a number for argument 1."}));
    EXPECT_EQ(errorOf(fixture.host->invoke("MathHelpers", "Add", "not json")).empty(), false);
    // A property the provider does not handle gives [false, null] with no error text.
    EXPECT_EQ(fixture.host->setProperty("MathHelpers", "x", two), nlohmann::json::array({false, nullptr}));

    fixture.host->reset();
    EXPECT_EQ(fixture.host->provider("MathHelpers"), nullptr);
    // After reset the namespace is unknown: the call is unhandled with no error text.
    EXPECT_EQ(fixture.host->invoke("MathHelpers", "Add", "[]"), nlohmann::json::array({false, nullptr, nullptr}));
}
