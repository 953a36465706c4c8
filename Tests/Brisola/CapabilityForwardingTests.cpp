/*
 * Checks the path a library's OS capability request takes from Brisola to the application's
 * consent broker and back. LinkPair joins a Brisola link and a scripted application link over one
 * socket pair, and a responder thread records every request's arguments and answers it. The tests
 * drive BrisolaCapabilityForwarder directly, through the SDK's request handler, and through
 * BrisolaHost, checking reply decoding, time-outs, local refusals and what reaches stderr. The
 * last test checks that end of file on a BasicHostLink fails every pending and later call.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include <sys/utsname.h>

#include "BrisolaCapabilityForwarder.hpp"
#include "BrisolaHost.hpp"
#include "Foundation/BasicBase64.hpp"
#include "ORVOSCapabilityError.hpp"
#include "ORVOSSystemFacades.hpp"

namespace {

using namespace std::chrono_literals;

// Both ends of a link in this process: Brisola's, and a scripted application answering every
// broker request with `answer(arguments)` (none: stay silent).
class LinkPair {
public:
    // Turns a request's arguments into the reply's results, or into nothing so the request is
    // never answered. It must be set before the first request is forwarded, because the responder
    // thread calls it for every message.
    std::function<std::optional<nlohmann::json>(const nlohmann::json&)> answer;
    // Each request's "a" arguments, in arrival order. The responder appends under lock_ before
    // replying, so once a forward call has returned its request is already here.
    std::vector<nlohmann::json> received;

    // The responder loop runs until nextMessage returns empty, so the thread outlives the
    // constructor and is ended only by the destructor.
    LinkPair()
    {
        int ends[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        brisola = std::make_unique<BasicHostLink>(ends[0]);
        application = std::make_unique<BasicHostLink>(ends[1]);
        responder_ = std::thread([this] {
            while (auto message = application->nextMessage()) {
                {
                    std::lock_guard guard(lock_);
                    received.push_back((*message)["a"]);
                }
                if (auto results = answer((*message)["a"])) application->reply((*message)["id"], std::move(*results));
            }
        });
    }

    // The Brisola end is destroyed and the application end shut down before the join, so the
    // responder's nextMessage returns empty and the join can finish instead of blocking.
    ~LinkPair()
    {
        brisola.reset();
        application->shutdown();
        responder_.join();
    }

    std::size_t receivedCount()
    {
        std::lock_guard guard(lock_);
        return received.size();
    }

    std::unique_ptr<BasicHostLink> brisola;
    std::unique_ptr<BasicHostLink> application;

private:
    std::mutex lock_;
    std::thread responder_;
};

// Returns the exception's text, or "(no failure)" when the body returns normally, so a test can
// compare failures as plain strings.
std::string failureOf(const std::function<void()>& body)
{
    try {
        body();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no failure)";
}

// Captures what this process writes to stderr while it lives.
class StandardErrorCapture {
public:
    // stderr is flushed before descriptor 2 is swapped, so text buffered earlier goes to the real
    // stderr and not into the capture. The file name carries the process id.
    StandardErrorCapture()
    {
        std::fflush(stderr);
        saved_ = ::dup(2);
        path_ = std::filesystem::temp_directory_path() / ("orv-forward-stderr-" + std::to_string(::getpid()));
        const int file = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(file, 2);
        ::close(file);
    }
    ~StandardErrorCapture()
    {
        restore();
        std::filesystem::remove(path_);
    }
    // Restores descriptor 2 before reading, which flushes stderr so everything written so far is
    // in the file. Anything written afterwards goes to the real stderr.
    std::string text()
    {
        restore();
        std::ifstream in(path_);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

private:
    void restore()
    {
        // A negative saved_ marks that stderr is already restored, so text() followed by the
        // destructor restores only once.
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }
    int saved_ = -1;
    std::filesystem::path path_;
};

// The capabilities the library counts as declaring; the tests use "devices.camera" as the
// undeclared one.
const std::set<std::string> declared = {"system.info", "notifications.local"};

} // namespace

TEST(CapabilityForwarding, AnswersOfTheApplication)
{
    // Each row's results are the application's reply: base64 bytes or null, then an error text or
    // null.
    struct Row {
        const char* name;
        nlohmann::json results;
        std::string expected; // reply text, or the failure
    };
    // An error text wins even when bytes are present, empty bytes are a valid empty reply, and
    // only a null for both is reported as an empty response.
    const Row rows[] = {
        {"bytes and an error text", nlohmann::json::array({BasicBase64::encode(std::string_view("{}")), "No way."}),
         "fail:No way."},
        {"empty bytes", nlohmann::json::array({"", nullptr}), "ok:"},
        {"bytes", nlohmann::json::array({BasicBase64::encode(std::string_view("{\"a\":1}")), nullptr}), "ok:{\"a\":1}"},
        {"neither", nlohmann::json::array({nullptr, nullptr}), "fail:The consent broker returned an empty response."},
    };
    for (const auto& row : rows) {
        // Each row gets a new pair and forwarder, so no reply or request carries over from one row
        // to the next.
        LinkPair pair;
        pair.answer = [&](const nlohmann::json&) { return row.results; };
        BrisolaCapabilityForwarder forwarder(*pair.brisola, 5s);
        std::string outcome;
        try {
            const auto bytes = forwarder.forward("Tools", declared, "system.info", "read", {});
            outcome = "ok:" + std::string(bytes.begin(), bytes.end());
        } catch (const std::exception& error) {
            outcome = std::string("fail:") + error.what();
        }
        EXPECT_EQ(outcome, row.expected) << row.name;
    }
}

TEST(CapabilityForwarding, SilenceTimesOutAndALateReplyChangesNothing)
{
    LinkPair pair;
    std::atomic<int> calls{0};
    // The responder handles one message at a time. The first request sleeps 400 ms, longer than
    // the 200 ms wait, and its late reply is written before the second request is even read.
    pair.answer = [&](const nlohmann::json&) -> std::optional<nlohmann::json> {
        if (calls++ == 0) {
            std::this_thread::sleep_for(400ms); // answers after the waiting call gave up
            return nlohmann::json::array({BasicBase64::encode(std::string_view("late")), nullptr});
        }
        return nlohmann::json::array({BasicBase64::encode(std::string_view("second")), nullptr});
    };
    BrisolaCapabilityForwarder forwarder(*pair.brisola, 200ms);
    const std::string text = failureOf([&] { forwarder.forward("Tools", declared, "system.info", "read", {}); });
    // The failure names a fixed 180 seconds and an upper-case version-4 UUID as the request id,
    // whatever wait the forwarder was built with.
    EXPECT_TRUE(
        std::regex_match(text,
                         std::regex("The Orvanta consent broker did not reply within 180 seconds \\(request id: "
                                    "[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\)\\. Check "
                                    "the Linux Console logs for "
                                    "subsystem io\\.orvanta\\.orvanta, category OSSDKConsent\\.")))
        << text;
    // A new forwarder on the same link must get "second". The late "late" reply arrives first,
    // under the id that timed out, and must not be matched to the new request.
    BrisolaCapabilityForwarder patient(*pair.brisola, 5s);
    const auto bytes = patient.forward("Tools", declared, "system.info", "read", {});
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "second");
}

TEST(CapabilityForwarding, RefusalsNeverReachTheApplication)
{
    LinkPair pair;
    pair.answer = [](const nlohmann::json&) { return nlohmann::json::array({"", nullptr}); };
    BrisolaCapabilityForwarder forwarder(*pair.brisola, 5s);
    // An undeclared capability, an unsupported operation and a payload one byte over 1048576 are
    // each refused before anything is sent.
    EXPECT_EQ(failureOf([&] { forwarder.forward("Tools", declared, "devices.camera", "list", {}); }),
              "The library did not declare the OS capability 'devices.camera'.");
    EXPECT_EQ(failureOf([&] { forwarder.forward("Tools", declared, "system.info", "write", {}); }),
              "The OS capability operation 'system.info/write' is not supported by this SDK version.");
    EXPECT_EQ(failureOf([&] { forwarder.forward("Tools", declared, "system.info", "read", ORVOSBytes(1048577, 'x')); }),
              "The native library IPC payload exceeded the configured size limit.");
    // Exactly 1048576 bytes is allowed, and it is the only request the application records.
    forwarder.forward("Tools", declared, "system.info", "read", ORVOSBytes(1048576, 'x'));
    EXPECT_EQ(pair.receivedCount(), 1u);
}

TEST(CapabilityForwarding, TheSDKSeesTheApplicationsAnswersAndNoPayloadIsLogged)
{
    LinkPair pair;
    // The third argument is the capability. Notifications fail with a bracketed error code in the
    // text, and everything else gets a system-info record.
    pair.answer = [](const nlohmann::json& arguments) -> std::optional<nlohmann::json> {
        if (arguments[2] == "notifications.local")
            return nlohmann::json::array({nullptr, "[ORVOS:user-cancelled] Closed."});
        return nlohmann::json::array(
            {BasicBase64::encode(std::string_view(
                 R"({"operatingSystem":"Linux","operatingSystemVersion":"6.1.0","architecture":"x86_64","orvantaVersion":"1.0.0"})")),
             nullptr});
    };
    BrisolaCapabilityForwarder forwarder(*pair.brisola, 5s);
    StandardErrorCapture capture;
    // Runs the SDK calls with the forwarder's handler for "Tools", so ORVOSSystem and
    // ORVOSNotifications requests travel over the link.
    ORVOSCapabilityRuntime::withRequestHandler(forwarder.handlerFor("Tools", declared), declared, [] {
        EXPECT_EQ(ORVOSSystem::info().operatingSystem, "Linux");
        try {
            ORVOSNotifications::schedule("secret-title-7d1f", "b", 30);
            ADD_FAILURE() << "no error";
        } catch (const ORVOSCapabilityError& error) {
            // The "[ORVOS:user-cancelled]" prefix becomes the userCancelled code, and only
            // "Closed." is kept as the message.
            EXPECT_EQ(error, ORVOSCapabilityError::remoteFailure(ORVOSCapabilityErrorCode::userCancelled, "Closed."));
        }
    });
    const std::string log = capture.text();
    ASSERT_EQ(pair.receivedCount(), 2u);
    // Arguments 1 to 4 are namespace, capability, operation and base64 payload; the first argument
    // is not checked here. An empty payload is sent as "".
    EXPECT_EQ(pair.received[0][1], "Tools");
    EXPECT_EQ(pair.received[0][2], "system.info");
    EXPECT_EQ(pair.received[0][3], "read");
    EXPECT_EQ(pair.received[0][4], "");
    // The notification payload is the SDK's JSON encoding of title, body and delay, in that key
    // order.
    EXPECT_EQ(BasicBase64::decode(pair.received[1][4].get<std::string>()).value(),
              ORVOSBytes(std::string_view(R"({"title":"secret-title-7d1f","body":"b","delaySeconds":30})").begin(),
                         std::string_view(R"({"title":"secret-title-7d1f","body":"b","delaySeconds":30})").end()));
    EXPECT_NE(log.find("io.orvanta.orvanta OSSDKConsent: Host forwarding OS capability request id="), std::string::npos)
        << log;
    // The forwarding line is logged, but the payload's title text must not appear in it.
    EXPECT_EQ(log.find("secret-title-7d1f"), std::string::npos) << log;
    EXPECT_EQ(log.find("c2VjcmV0"), std::string::npos) << log;
}

TEST(CapabilityForwarding, SystemMembersReachTheBrokerThroughTheHost)
{
    LinkPair pair;
    pair.answer = [](const nlohmann::json&) {
        return nlohmann::json::array(
            {BasicBase64::encode(std::string_view(R"({"text":"ok","identifier":"n1","scheduled":true})")), nullptr});
    };
    // The folder is named by process id and is not removed by this test.
    const auto folder = std::filesystem::temp_directory_path() / ("orv-system-host-" + std::to_string(::getpid()));
    BrisolaHost host(*pair.brisola, folder, 5s);
    utsname names{};
    ::uname(&names);
    // Builds the shared manifest and metadata fields; update adds the extra keys and overwrites
    // any with the same name.
    const auto fields = [](nlohmann::json extra) {
        nlohmann::json record = {{"formatVersion", 1},
                                 {"name", "System"},
                                 {"version", "1.0.0"},
                                 {"namespace", "System"},
                                 {"product", "System"},
                                 {"providerType", "System.Provider"},
                                 {"minimumOrvantaVersion", "0.8.0"},
                                 {"minimumSDKVersion", "1.0.0"}};
        record.update(extra);
        return record.dump();
    };
    // The architecture comes from uname, so the metadata matches the machine running the test.
    const auto linked = host.loadLinkedPackage(fields({{"summary", "."}, {"capabilities", {"notifications.local"}}}),
                                               fields({{"configuration", "release"},
                                                       {"artifact", "libSystem.so"},
                                                       {"platform", "Linux"},
                                                       {"architecture", names.machine},
                                                       {"swiftVersion", "6"},
                                                       {"requestedCapabilities", {"notifications.local"}},
                                                       {"dependencies", nlohmann::json::array()},
                                                       {"builtAt", "2026-03-01T09:30:00Z"}}));
    // A linked load replies [success, namespace, error].
    ASSERT_EQ(linked, nlohmann::json::array({true, "System", nullptr})) << linked.dump();

    // Every argument arrives as a string, and the "30" reaches the payload as the number 30.
    const auto scheduled = host.invoke(
        "System", "ScheduleNotification",
        R"([{"kind":"string","string":"t"},{"kind":"string","string":"b"},{"kind":"string","string":"30"}])");
    EXPECT_EQ(scheduled[0], true) << scheduled.dump();
    ASSERT_EQ(pair.receivedCount(), 1u);
    EXPECT_EQ(pair.received[0][1], "System");
    EXPECT_EQ(pair.received[0][2], "notifications.local");
    EXPECT_EQ(pair.received[0][3], "schedule");
    const auto payload = BasicBase64::decode(pair.received[0][4].get<std::string>()).value();
    EXPECT_EQ(std::string(payload.begin(), payload.end()), R"({"title":"t","body":"b","delaySeconds":30})");

    // A plain http URL is refused inside the host, so the application's count stays at 1.
    const auto refused = host.invoke("System", "HTTPSGet", R"([{"kind":"string","string":"http://example.org"}])");
    EXPECT_EQ(refused,
              nlohmann::json::array(
                  {false, nullptr, "System.HTTPSGet requires an https:// URL without embedded credentials."}));
    EXPECT_EQ(pair.receivedCount(), 1u);
}

TEST(HostLink, EndOfFileFailsEveryPendingCall)
{
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    BasicHostLink link(ends[0]);
    std::thread closer([&] {
        std::this_thread::sleep_for(100ms);
        ::close(ends[1]);
    });
    // The call is blocked when the peer closes after 100 ms, and it must fail then with
    // BasicHostLinkError instead of waiting out its 30 s.
    EXPECT_THROW(link.call("resetWithReply:", nlohmann::json::array(), 30s), BasicHostLinkError);
    closer.join();
    // After end of file, nextMessage is empty and a new call fails at once.
    EXPECT_FALSE(link.nextMessage().has_value());
    EXPECT_THROW(link.call("resetWithReply:", nlohmann::json::array(), 30s), BasicHostLinkError);
}
