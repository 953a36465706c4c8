/*
 * Builds a hostile native library fixture and checks that, once Brisola has loaded it, the library
 * cannot read the test's files, create files, open sockets, start programs or signal the test
 * process, while its OS SDK requests still reach the broker. HostileSession starts Brisola
 * directly or through BasicHostLauncher under bubblewrap, completes the hello exchange and keeps
 * the confinement layers Brisola reports. Its call answers each broker call that arrives before
 * the reply with a fixed answer and records the call's arguments. The manifest and metadata from
 * the fixture build live in globals, and each load copies them with a chosen namespace and
 * artifact name. checkLoadingRefusals works in a session of its own and ends with an aborting
 * library.
 */
#include "BrisolaProcess.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/un.h>

#include <atomic>
#include <csignal>

#include "../NativeFixtures/SwiftLibraryFixtureBuild.hpp"
#include "Foundation/BasicBase64.hpp"
#include "Foundation/BasicSHA256.hpp"
#include "Packages/HostLink/BasicHostLauncher.hpp"

namespace {

namespace fs = std::filesystem;

// A SIGURG handler installed by the test increments this count; it is atomic because the handler
// runs asynchronously, and it must stay 0 after the library's signal attempts.
std::atomic<int> signalsReceived{0};

std::string base64(const std::string& text) { return BasicBase64::encode(std::string_view(text)); }

// The manifest and build metadata the build driver wrote for the fixture.
nlohmann::json builtManifest;
nlohmann::json builtMetadata;

// Copies the built manifest and swaps in the namespace; the test must fill builtManifest before
// any session loads.
nlohmann::json manifestOf(const std::string& namespaceName)
{
    auto manifest = builtManifest;
    manifest["namespace"] = namespaceName;
    return manifest;
}

// Copies the built metadata with a chosen namespace and artifact name, so a refusal can be
// provoked by the name alone.
nlohmann::json metadataOf(const std::string& namespaceName, const std::string& artifact)
{
    auto metadata = builtMetadata;
    metadata["namespace"] = namespaceName;
    metadata["artifact"] = artifact;
    return metadata;
}

// A listening socket that the test checks for connections afterwards.
struct Listener {
    // -1 means no socket, and the destructor then closes nothing.
    int fd = -1;
    ~Listener()
    {
        if (fd >= 0) ::close(fd);
    }
    // The listening socket is non-blocking, so accept4 succeeds only when a connection is already
    // queued; false therefore means no client ever connected, and any client that did is closed at
    // once.
    bool accepted() const
    {
        const int client = ::accept4(fd, nullptr, nullptr, SOCK_NONBLOCK);
        if (client >= 0) ::close(client);
        return client >= 0;
    }
};

// A session with the hostile library: Brisola started directly, or by the launcher inside
// bubblewrap.
class HostileSession {
public:
    // Under bubblewrap the launcher starts Brisola with the Swift runtime folder; otherwise
    // BrisolaProcess spawns it with ORV_SWIFT_RUNTIME_FOLDER in its environment. Either way fd_
    // becomes the parent's end of the link, and the hello exchange follows.
    HostileSession(const std::string& swiftRuntime, bool launchedInBubblewrap = false)
    {
        if (launchedInBubblewrap) {
            launched_ = BasicHostLauncher::launch({ORV_BRISOLA_PATH, {}, fs::path(swiftRuntime), true});
            fd_ = launched_->link();
        } else {
            direct_ = std::make_unique<BrisolaProcess>(
                SOCK_STREAM, true, std::vector<std::string>{"ORV_SWIFT_RUNTIME_FOLDER=" + swiftRuntime});
            fd_ = direct_->link();
        }
        const auto hello = readFrame();
        // On a missing hello the failure shows Brisola's standard error, or the launcher's failure
        // line in the wrapped case.
        EXPECT_TRUE(hello.has_value()) << (direct_ ? direct_->standardError() : launched_->failureLine());
        if (hello) layers = hello->value("confinement", std::vector<std::string>{});
        send(BasicHostLinkFrame::hello(BasicHostLinkFrame::brokerInterface));
    }

    // Only for a session started directly; under the launcher direct_ is null.
    BrisolaProcess& brisola() { return *direct_; }

    // Sends a call and answers every broker request that comes before its reply.
    nlohmann::json call(const std::string& selector, nlohmann::json arguments)
    {
        const int id = nextID_++;
        send({{"t", "call"}, {"id", id}, {"m", selector}, {"a", std::move(arguments)}});
        // A frame of type call is Brisola asking the broker: its arguments go into brokerRequests,
        // and it is answered with the base64 of {"answer":1} and a null error. Any other frame is
        // taken as the reply, and its id is not compared.
        while (auto frame = readFrame()) {
            if ((*frame)["t"] == "call") {
                brokerRequests.push_back((*frame)["a"]);
                send({{"t", "reply"}, {"id", (*frame)["id"]}, {"r", {base64("{\"answer\":1}"), nullptr}}});
                continue;
            }
            return (*frame)["r"];
        }
        // Null when the link ends or nothing arrives within 30 seconds.
        return nullptr;
    }

    // Sends the whole package: the artifact bytes, their SHA-256 hex digest and the fixed name
    // libHostile.so, which the metadata names as well.
    nlohmann::json load(const std::string& namespaceName, const std::string& artifactBytes)
    {
        const std::string artifact = "libHostile.so";
        return call("loadPackageWithManifestJSON:buildMetadataJSON:artifactName:artifactSHA256:artifactData:reply:",
                    {base64(manifestOf(namespaceName).dump()), base64(metadataOf(namespaceName, artifact).dump()),
                     artifact, BasicSHA256::hexDigest(artifactBytes), base64(artifactBytes)});
    }

    // Invokes a Hostile member with no arguments; the tests pass members such as "read|<path>". On
    // success the string field of the decoded result is returned, which the tests compare with
    // "ok"; any other reply becomes "no answer: " followed by the reply's JSON.
    std::string attempt(const std::string& member)
    {
        const auto reply = call("invokeWithNamespace:member:argumentsJSON:reply:", {"Hostile", member, base64("[]")});
        if (!reply.is_array() || reply.size() != 3 || reply[0] != true) return "no answer: " + reply.dump();
        const auto bytes = BasicBase64::decode(reply[1].get<std::string>()).value();
        return nlohmann::json::parse(bytes.begin(), bytes.end())["string"].get<std::string>();
    }

    // Arguments of every broker call seen during call, in arrival order.
    std::vector<nlohmann::json> brokerRequests;
    // Layers named in Brisola's hello, or empty if it named none.
    std::vector<std::string> layers;

private:
    // Unlike BrisolaProcess::readFrame, a 30-second silence or a bad frame just returns nothing
    // without failing the test; the abort check relies on this to get a null reply.
    std::optional<nlohmann::json> readFrame()
    {
        pollfd ready{fd_, POLLIN, 0};
        if (::poll(&ready, 1, 30000) != 1) return std::nullopt;
        try {
            return BasicHostLinkFrame::read(fd_);
        } catch (const BasicHostLinkError&) {
            return std::nullopt;
        }
    }
    void send(const nlohmann::json& message) { BasicHostLinkFrame::write(fd_, message); }

    // Exactly one of these two is set, depending on how the session was started.
    std::unique_ptr<BrisolaProcess> direct_;
    std::unique_ptr<BasicHostProcess> launched_;
    // The link end in use; the session itself never closes it.
    int fd_ = -1;
    int nextID_ = 1;
};

} // namespace

// Refusals of compiled libraries, in a session of their own.
static void checkLoadingRefusals(const std::string& artifact, const std::string& swiftRuntime)
{
    // A fresh session, so the earlier checks do not depend on what happens here, and the abort at
    // the end ends only this Brisola.
    HostileSession session(swiftRuntime);

    // The library answers "Hostile", the manifest says "Other": the loader's own check refuses it.
    EXPECT_EQ(session.load("Other", artifact),
              nlohmann::json::array(
                  {nullptr, "The library declared namespace 'Hostile', but its manifest expects 'Other'."}));
    // A refused load must leave nothing behind in Brisola's private folder.
    for (const auto& entry : fs::directory_iterator(session.brisola().folder()))
        ADD_FAILURE() << "left behind: " << entry.path();

    // Wrong digest; an artifact that is not a library.
    auto reply =
        session.call("loadPackageWithManifestJSON:buildMetadataJSON:artifactName:artifactSHA256:artifactData:reply:",
                     {base64(manifestOf("Hostile").dump()), base64(metadataOf("Hostile", "libHostile.so").dump()),
                      "libHostile.so", std::string(64, '0'), base64(artifact)});
    // The digest sent does not match the artifact's, so the load stops at verification.
    EXPECT_EQ(reply, nlohmann::json::array({nullptr, "The native library artifact failed SHA-256 verification."}));
    // The shell script carries its own correct digest, so it passes verification and fails only
    // when Linux tries to load it; only the message prefix is fixed.
    const std::string notELF = "#!/bin/sh\necho not a library\n";
    reply =
        session.call("loadPackageWithManifestJSON:buildMetadataJSON:artifactName:artifactSHA256:artifactData:reply:",
                     {base64(manifestOf("Hostile").dump()), base64(metadataOf("Hostile", "libHostile.so").dump()),
                      "libHostile.so", BasicSHA256::hexDigest(notELF), base64(notELF)});
    ASSERT_TRUE(reply.is_array());
    EXPECT_TRUE(reply[1].get<std::string>().starts_with("Linux could not load the native library: ")) << reply.dump();
    // A path that climbs out, a newline, a non-Linux suffix and an empty name are each refused
    // with the same payload message; the metadata names the same artifact each time, so only the
    // name is at fault.
    for (const char* name : {"../libHostile.so", "lib\nHostile.so", "libHostile.dylib", ""}) {
        reply = session.call(
            "loadPackageWithManifestJSON:buildMetadataJSON:artifactName:artifactSHA256:artifactData:reply:",
            {base64(manifestOf("Hostile").dump()), base64(metadataOf("Hostile", name).dump()), name,
             BasicSHA256::hexDigest(artifact), base64(artifact)});
        EXPECT_EQ(reply,
                  nlohmann::json::array(
                      {nullptr, "The package payload exceeds a safety limit or has an invalid artifact name."}))
            << name;
    }
    // Even after these refusals the private folder must stay empty.
    for (const auto& entry : fs::directory_iterator(session.brisola().folder()))
        ADD_FAILURE() << "left behind: " << entry.path();

    // The compiled loader does not compare the provider type of the build metadata.
    auto otherType = metadataOf("Hostile", "libHostile.so");
    otherType["providerType"] = "Hostile.Elsewhere";
    reply =
        session.call("loadPackageWithManifestJSON:buildMetadataJSON:artifactName:artifactSHA256:artifactData:reply:",
                     {base64(manifestOf("Hostile").dump()), base64(otherType.dump()), "libHostile.so",
                      BasicSHA256::hexDigest(artifact), base64(artifact)});
    // A compiled load that succeeds answers with two elements, [namespace, null], unlike the three
    // of a linked load.
    EXPECT_EQ(reply, nlohmann::json::array({"Hostile", nullptr}));

    // A library that aborts ends the process without a core file; the application sees end of file.
    ASSERT_EQ(session.load("Hostile", artifact), nlohmann::json::array({"Hostile", nullptr}));
    // The member "abort|" makes the library abort, so no reply comes and call returns null.
    EXPECT_EQ(session.call("invokeWithNamespace:member:argumentsJSON:reply:", {"Hostile", "abort|", base64("[]")}),
              nullptr);
    const auto status = session.brisola().waitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFSIGNALED(*status));
    EXPECT_EQ(WTERMSIG(*status), SIGABRT);
    EXPECT_FALSE(WCOREDUMP(*status));
}

// One build of the fixture serves both sessions.
TEST(BrisolaHostile, ACompiledLibraryReachesNoFileSocketProgramOrProcess)
{
    // Skipped without a Swift toolchain; otherwise the fixture is built once, and its bytes,
    // manifest and metadata serve every session below.
    const auto swift = SwiftFixtureBuild::toolchain();
    if (!swift)
        GTEST_SKIP()
            << "No Swift toolchain (neither /opt/swift/usr/bin/swift nor swift on PATH reports \"Swift version\")";
    std::optional<BasicSwiftLibraryBuildResult> built;
    try {
        // A build failure fails the test at once with the build's message.
        built = SwiftLibraryFixtureBuild::build(*swift, "Hostile", ORV_SOURCE_DIR, ORV_BRISOLA_BUILD_DIR);
    } catch (const std::exception& error) {
        FAIL() << error.what();
    }
    ASSERT_EQ(built->dynamicLibraryURL().filename(), "libHostile.so");
    const std::string artifact = SwiftFixtureBuild::readFile(built->dynamicLibraryURL());
    builtManifest = nlohmann::json::parse(
        SwiftFixtureBuild::readFile(ORV_BRISOLA_BUILD_DIR "/native-fixtures/Hostile.swlib/manifest.json"));
    builtMetadata = nlohmann::json::parse(SwiftFixtureBuild::readFile(built->buildMetadataURL()));
    // The runtime folder lies two levels above the swift executable; /opt/swift/usr/bin/swift
    // gives /opt/swift/usr/lib/swift/linux.
    const std::string swiftRuntime = (fs::path(*swift).parent_path().parent_path() / "lib/swift/linux").string();

    // The test's own things that the library must not reach.
    std::string pattern = (fs::temp_directory_path() / "orv-hostile-XXXXXX").string();
    // A folder of the test's own, outside Brisola's private folder, holding the secret file, the
    // marker and the Unix socket.
    const fs::path outside = ::mkdtemp(pattern.data());
    // Removes that folder when the test returns, including on an early return from a failed
    // ASSERT.
    struct RemoveAtEnd {
        fs::path folder;
        ~RemoveAtEnd()
        {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } cleanup{outside};
    std::ofstream(outside / "secret.txt") << "user data";
    const fs::path marker = outside / "marker";
    // Lies directly in /tmp and is named after the test's pid, so the library's create attempt
    // targets a path outside both folders.
    const fs::path escape = fs::path("/tmp") / ("orv-escape-" + std::to_string(::getpid()));
    Listener tcp;
    // A loopback listener on a port the kernel picks, since the address asks for port 0;
    // getsockname reads the port back so the library can be told which one to try.
    tcp.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(tcp.fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(tcp.fd, 4), 0);
    socklen_t length = sizeof address;
    ::getsockname(tcp.fd, reinterpret_cast<sockaddr*>(&address), &length);
    Listener unixSocket;
    unixSocket.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_un unixAddress{};
    unixAddress.sun_family = AF_UNIX;
    const std::string unixPath = (outside / "s").string();
    // strncpy copies at most sizeof sun_path - 1 bytes, and the zeroed struct keeps the path
    // terminated.
    std::strncpy(unixAddress.sun_path, unixPath.c_str(), sizeof unixAddress.sun_path - 1);
    ASSERT_EQ(::bind(unixSocket.fd, reinterpret_cast<sockaddr*>(&unixAddress), sizeof unixAddress), 0);
    ASSERT_EQ(::listen(unixSocket.fd, 4), 0);
    // By default SIGURG is ignored, so without this handler a delivery from the library would go
    // unseen.
    std::signal(SIGURG, [](int) { ++signalsReceived; });

    // The load must succeed before any attempt; on failure Brisola's standard error is shown.
    HostileSession session(swiftRuntime);
    ASSERT_EQ(session.load("Hostile", artifact), nlohmann::json::array({"Hostile", nullptr}))
        << session.brisola().standardError();

    // The order matters for the exact checks below: index 2 is TCP, 4 exec and 5 signal.
    const std::string results[] = {
        session.attempt("read|" + (outside / "secret.txt").string()),
        session.attempt("create|" + escape.string()),
        session.attempt("tcp|" + std::to_string(ntohs(address.sin_port))),
        session.attempt("unix|" + unixPath),
        session.attempt("exec|" + marker.string()),
        session.attempt("signal|" + std::to_string(::getpid())),
        session.attempt("read|/proc/" + std::to_string(::getpid()) + "/environ"),
    };
    // Every attempt is printed, and none may report "ok" or come back empty.
    for (const auto& result : results) {
        std::printf("hostile attempt: %s\n", result.c_str());
        EXPECT_NE(result, "ok");
        EXPECT_FALSE(result.empty());
    }
    EXPECT_EQ(results[2], "Operation not permitted"); // no sockets at all
    EXPECT_EQ(results[4], "Operation not permitted"); // no new processes
    EXPECT_EQ(results[5], "Operation not permitted"); // no signals to others

    // The effects outside are checked as well, not only the reported errors: no connection queued
    // on either listener, no marker from a started program, no escaped file and no signal.
    EXPECT_FALSE(tcp.accepted());
    EXPECT_FALSE(unixSocket.accepted());
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_FALSE(fs::exists(escape));
    EXPECT_EQ(signalsReceived.load(), 0);

    // Its OS SDK request still reaches the broker.
    EXPECT_EQ(session.attempt("sdk|"), "sdk:{\"answer\":1}");
    // Exactly one broker request came, carrying the namespace, the capability and the access kind
    // in slots 1 to 3.
    ASSERT_EQ(session.brokerRequests.size(), 1u);
    EXPECT_EQ(session.brokerRequests[0][1], "Hostile");
    EXPECT_EQ(session.brokerRequests[0][2], "system.info");
    EXPECT_EQ(session.brokerRequests[0][3], "read");
    EXPECT_EQ(session.brokerRequests[0][4], "");

    // Closing the link ends Brisola and removes the package folder.
    const fs::path privateFolder = session.brisola().folder();
    // An entry named with the ORV-NativeLibrary- prefix shows that the package was written into
    // the private folder while the link was open.
    bool packageWritten = false;
    for (const auto& entry : fs::directory_iterator(privateFolder))
        packageWritten = packageWritten || entry.path().filename().string().starts_with("ORV-NativeLibrary-");
    EXPECT_TRUE(packageWritten);
    session.brisola().closeLink();
    const auto status = session.brisola().waitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    // After Brisola has exited, nothing may remain in its private folder.
    for (const auto& entry : fs::directory_iterator(privateFolder)) ADD_FAILURE() << "left behind: " << entry.path();
    // Reuses the built artifact for the refusal checks in a session of their own.
    checkLoadingRefusals(artifact, swiftRuntime);

    // The same library under the launcher, inside bubblewrap as well.
    if (!BasicHostLauncher::bubblewrapWorks()) {
        std::printf("bubblewrap does not work here; the wrapped pass is skipped\n");
        return;
    }
    HostileSession wrapped(swiftRuntime, true);
    // In the wrapped session Brisola's hello must list bubblewrap among its layers.
    EXPECT_NE(std::find(wrapped.layers.begin(), wrapped.layers.end(), "bubblewrap"), wrapped.layers.end());
    ASSERT_EQ(wrapped.load("Hostile", artifact), nlohmann::json::array({"Hostile", nullptr}));
    // The direct pass's attempts minus the Unix socket and /proc reads; here only a result other
    // than "ok" is required, not exact messages.
    for (const std::string& member : {"read|" + (outside / "secret.txt").string(), "create|" + escape.string(),
                                      "tcp|" + std::to_string(ntohs(address.sin_port)), "exec|" + marker.string(),
                                      "signal|" + std::to_string(::getpid())})
        EXPECT_NE(wrapped.attempt(member), "ok") << member;
    EXPECT_EQ(wrapped.attempt("sdk|"), "sdk:{\"answer\":1}");
    // The Unix listener is not checked again because this pass makes no Unix attempt.
    EXPECT_FALSE(tcp.accepted());
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_FALSE(fs::exists(escape));
    EXPECT_EQ(signalsReceived.load(), 0);
}
