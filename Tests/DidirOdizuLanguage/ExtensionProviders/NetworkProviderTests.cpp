// Network and PowerNetwork against a loopback server started by the test.
#include "ExtensionProviderTestSupport.hpp"

#include "ExtensionProviders/NetworkProviders.hpp"
#include "ExtensionProviders/PlatformLibraryError.hpp"
#include "LoopbackHTTPServer.hpp"
#include "RuntimeFolderOverride.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace fs = std::filesystem;
using Value = BasicRuntimeValue;

namespace {

// Chooses the reply by path prefix. The "/silent" reply passes true as its last argument, and the
// timeout tests below treat that path as a server that never answers.
LoopbackReply reply(const std::string& target)
{
    if (target.starts_with("/missing")) return LoopbackReply(404, "gone");
    if (target.starts_with("/busy")) return LoopbackReply(503);
    if (target.starts_with("/created")) return LoopbackReply(201);
    if (target.starts_with("/moved")) return LoopbackReply(302);
    if (target.starts_with("/silent")) return LoopbackReply(200, {}, {}, true);
    // The default body holds a valid é followed by an invalid 0xff byte. This checks that
    // downloads keep raw bytes while page text gets them replaced.
    return LoopbackReply(200, "caf\xc3\xa9 \xff");
}

// Returns the PlatformLibraryError message, or a sentinel text when nothing is thrown.
std::string failure(BasicLibraryRuntimeProvider& provider, const std::string& member, std::vector<Value> arguments)
{
    try {
        provider.invoke(member, arguments);
    } catch (const PlatformLibraryError& error) {
        return error.what();
    }
    return "(nothing thrown)";
}

NetworkProviderSettings settingsFor(const fs::path& folder)
{
    NetworkProviderSettings settings;
    settings.workingDirectory = folder;
    // All five timeouts are 1.5 s, so requests to the silent server fail quickly.
    settings.timeouts = {std::chrono::milliseconds(1500), std::chrono::milliseconds(1500),
                         std::chrono::milliseconds(1500), std::chrono::milliseconds(1500),
                         std::chrono::milliseconds(1500)};
    return settings;
}

} // namespace

TEST(NetworkProviders, StatusRulesOfPagesDownloadsPingsAndUploads)
{
    ExtensionTestFolder folder;
    RuntimeFolderOverride runtime(folder.path.string());
    LoopbackHTTPServer server(reply);
    // Relative paths in the program, such as up.txt and deep/er/page.txt, are expected to resolve
    // under folder.path.
    std::ofstream(folder.path / "up.txt") << "payload";
    const auto run = runWithExtensions(
        "TextWindow.WriteLine(Network.Ping(\"" + server.url("/missing") + "\") + \" \" + PowerNetwork.Ping(\"" +
            server.url("/missing") + "\") + \" \" + PowerNetwork.Ping(\"" + server.url("/busy") + "\"))\n" +
            "TextWindow.WriteLine(PowerNetwork.UploadFile(\"up.txt\", \"" + server.url("/created") +
            "\") + \" \" + PowerNetwork.UploadFile(\"up.txt\", \"" + server.url("/moved") + "\"))\n" +
            "TextWindow.WriteLine(PowerNetwork.DownloadFile(\"" + server.url("/page") + "\", \"deep/er/page.txt\"))\n" +
            "PowerNetwork.DownloadFile(\"" + server.url("/missing") + "\", \"nothing.txt\")",
        folder.path);
    // Ping answers True on 404 because the server replied, but PowerNetwork.Ping answers False on
    // 503. UploadFile counts 201 as success and 302 as failure. DownloadFile creates the missing
    // deep/er folders.
    EXPECT_EQ(run.output, "True True False\nTrue False\nTrue\n");
    // A 404 download throws and ends the run, so its destination file never appears.
    EXPECT_EQ(run.error, "Network.DownloadFile received HTTP 404.");
    std::ifstream in(folder.path / "deep" / "er" / "page.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "caf\xc3\xa9 \xff");
    EXPECT_FALSE(fs::exists(folder.path / "nothing.txt"));
    // No partial download is left behind in the private folder.
    for (const auto& entry : fs::recursive_directory_iterator(folder.path))
        EXPECT_FALSE(entry.path().extension() == ".part") << entry.path();

    BasicNetworkProvider network(settingsFor(folder.path));
    // Page text replaces the 0xff byte with U+FFFD, unlike the downloaded file.
    EXPECT_EQ(network.invoke("GetWebPageContents", {Value::string(server.url("/page"))})->stringValue(),
              "caf\xc3\xa9 \xEF\xBF\xBD");
    EXPECT_EQ(failure(network, "getwebpagecontents", {Value::string(server.url("/missing"))}),
              "Network.GetWebPageContents received an unsuccessful HTTP response.");
    // These are refused for a wrong scheme, no scheme, empty text and no host.
    for (const char* bad : {"ftp://example.org/x", "example.org", "", "http://"})
        EXPECT_EQ(failure(network, "GetWebPageContents", {Value::string(bad)}),
                  "Expected a valid http:// or https:// URL.")
            << bad;
    EXPECT_EQ(failure(network, "DownloadFile", {Value::string(server.url("/page"))}),
              "Network.DownloadFile expects a URL and destination path.");
    NetworkCompatibilityProvider power(settingsFor(folder.path));
    EXPECT_EQ(failure(power, "UploadFile", {Value::string("up.txt")}),
              "Network.UploadFile expects a local path and destination URL.");
    EXPECT_EQ(failure(power, "UploadFile", {Value::string("none.txt"), Value::string(server.url("/created"))}),
              "Could not open the file '" + (folder.path / "none.txt").string() + "': No such file or directory.");
    // Ping with no argument or with a non-http URL answers False rather than throwing.
    EXPECT_FALSE(power.invoke("Ping", {})->booleanPayload());
    EXPECT_FALSE(power.invoke("Ping", {Value::string("ftp://127.0.0.1/")})->booleanPayload());
}

TEST(NetworkProviders, SilenceTimesOutAndStopEndsTheRequest)
{
    ExtensionTestFolder folder;
    LoopbackHTTPServer server(reply);
    BasicNetworkProvider network(settingsFor(folder.path));
    // With 1.5 s timeouts, the silent server produces the timeout error, and Ping answers False.
    EXPECT_EQ(failure(network, "GetWebPageContents", {Value::string(server.url("/silent"))}),
              "The network request timed out.");
    EXPECT_FALSE(network.invoke("Ping", {Value::string(server.url("/silent"))})->booleanPayload());

    auto cancellation = std::make_shared<BasicExecutionCancellation>();
    NetworkProviderSettings settings = settingsFor(folder.path);
    // The page timeout is raised to 60 s, so only cancellation can end the request inside the 20 s
    // wait.
    settings.timeouts.page = std::chrono::milliseconds(60000);
    settings.cancellation = cancellation;
    BasicNetworkProvider stoppable(settings);
    auto pending = std::async(std::launch::async, [&] {
        return failure(stoppable, "GetWebPageContents", {Value::string(server.url("/silent"))});
    });
    EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    cancellation->cancel();
    ASSERT_EQ(pending.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    // Cancellation gives its own message, distinct from the timeout message.
    EXPECT_EQ(pending.get(), "The network request was stopped.");
}

TEST(NetworkProviders, RepliesPastTheCapAreRefused)
{
    ExtensionTestFolder folder;
    LoopbackHTTPServer server([](const std::string&) { return LoopbackReply(200, std::string(5000, 'x')); });
    NetworkProviderSettings settings = settingsFor(folder.path);
    // A 5000-byte body against a 1000-byte cap; the error names the cap.
    settings.maximumPageBytes = 1000;
    BasicNetworkProvider network(settings);
    EXPECT_EQ(failure(network, "GetWebPageContents", {Value::string(server.url("/big"))}),
              "The server's reply is larger than 1000 bytes.");
}
