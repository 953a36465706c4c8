/*
 * Drives BasicNativeLibraryCapabilityBroker through requestCapability and checks which requests
 * reach the consent handler and what replies come back. A request must pass the identifier,
 * payload-size, bound-namespace and declared-capability checks before the handler sees it, and the
 * handler's reply size is checked afterwards. Requests run one at a time in arrival order, and the
 * log records request fields but no payload bytes. The ask helper turns the broker's reply
 * callback into a blocking call with a 30 s ceiling, and describe flattens each reply to one
 * comparable string.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <mutex>
#include <vector>

#include "Packages/HostLink/BasicNativeLibraryCapabilityBroker.hpp"

namespace {

using Broker = BasicNativeLibraryCapabilityBroker;

// Sends one request and waits (with a generous ceiling) for its reply.
Broker::Reply ask(Broker& broker, const std::string& id, const std::string& namespaceName = "Calc",
                  const std::string& capability = "system.info", std::string payload = "{}")
{
    // Shared so the callback keeps the promise alive if the broker replies after this function has
    // given up and returned.
    auto promise = std::make_shared<std::promise<Broker::Reply>>();
    auto future = promise->get_future();
    broker.requestCapability(id, namespaceName, capability, "read", std::move(payload),
                             [promise](Broker::Reply reply) { promise->set_value(std::move(reply)); });
    if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "no reply";
        // An empty Reply describes as "none".
        return {};
    }
    return future.get();
}

std::string describe(const Broker::Reply& reply)
{
    // An error wins over a response, and an empty response still reads as "ok:".
    return reply.error ? "error:" + *reply.error : reply.response ? "ok:" + *reply.response : "none";
}

} // namespace

TEST(CapabilityBrokerObject, EnvelopeAndIdentityChecksComeBeforeTheHandler)
{
    std::vector<std::string> seen;
    std::mutex lock;
    Broker broker([&](const std::string& id, const std::string& ns, const std::string& capability, const std::string&,
                      const std::string& payload) {
        std::lock_guard guard(lock);
        seen.push_back(id + " " + ns + " " + capability);
        // Returns one byte more than maximumResponseBytes when the payload is "big", and an empty
        // reply otherwise.
        return payload == "big" ? std::string(Broker::maximumResponseBytes + 1, 'x') : std::string();
    });
    // Before bindIdentity no namespace is bound, so even Calc is rejected as a namespace mismatch.
    EXPECT_EQ(describe(ask(broker, "id")),
              "error:[ORVOS:invalid-payload] The requesting library namespace does not match "
              "the library of this connection."); // nothing loaded yet
    // Binds the connection to namespace Calc with system.info as its only declared capability.
    broker.bindIdentity("Calc", {"system.info"});
    const std::string invalidID = "error:The OS capability request has an invalid request identifier.";
    struct Case {
        std::string id, ns, capability, payload, expected;
    };
    // A 64-byte identifier with namespace CALC succeeds, so namespaces match regardless of case;
    // 65 bytes and the empty identifier are refused.
    const std::vector<Case> cases = {
        {std::string(64, 'a'), "CALC", "system.info", "", "ok:"},
        {std::string(65, 'a'), "Calc", "system.info", "", invalidID},
        {"", "Calc", "system.info", "", invalidID},
        {[] {
             std::string t;
             // 22 characters of three bytes each make 66 bytes, so a short identifier in non-ASCII
             // text is refused as well.
             for (int i = 0; i < 22; ++i) t += "\xE2\x82\xAC";
             return t;
         }(),
         "Calc", "system.info", "", invalidID},
        {"p", "Calc", "system.info", std::string(Broker::maximumPayloadBytes + 1, 'x'),
         "error:The OS capability request exceeded the 1 MB payload limit."},
        {"forged", "Other", "system.info", "",
         "error:[ORVOS:invalid-payload] The requesting library namespace does not match the library of this "
         "connection."},
        {"undeclared", "Calc", "files.read", "",
         "error:[ORVOS:capability-not-declared] The extension did not declare the 'files.read' capability in its "
         "manifest."},
        {"big", "Calc", "system.info", "big",
         "error:The OS capability response exceeded the 8 MB response-envelope limit."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(ask(broker, c.id, c.ns, c.capability, c.payload)), c.expected) << c.id.size() << " " << c.ns;
    // Only the two well-formed requests reached the handler, under the bound spelling.
    EXPECT_EQ(seen, (std::vector<std::string>{std::string(64, 'a') + " Calc system.info", "big Calc system.info"}));
}

TEST(CapabilityBrokerObject, WithoutAHandlerEveryRequestIsRefused)
{
    Broker broker(nullptr);
    broker.bindIdentity("Calc", {"system.info"});
    EXPECT_EQ(describe(ask(broker, "id")), "error:The ORV application has no active OS capability consent handler.");
}

TEST(CapabilityBrokerObject, RequestsRunOneAtATimeInArrivalOrder)
{
    std::mutex lock;
    std::condition_variable changed;
    bool release = false;
    int running = 0, most = 0;
    std::vector<std::string> order;
    Broker broker(
        [&](const std::string& id, const std::string&, const std::string&, const std::string&, const std::string&) {
            // Counts the calls in progress and their peak; if the broker ever ran two requests at
            // once, most would exceed 1.
            std::unique_lock guard(lock);
            most = std::max(most, ++running);
            order.push_back(id);
            changed.notify_all();
            // Every call blocks here until the test sets release.
            changed.wait(guard, [&] { return release; });
            --running;
            return id;
        });
    broker.bindIdentity("Calc", {"system.info"});
    std::vector<std::future<Broker::Reply>> replies;
    for (const char* id : {"first", "second", "third"}) {
        auto promise = std::make_shared<std::promise<Broker::Reply>>();
        replies.push_back(promise->get_future());
        // All three requests are queued before any of them is released.
        broker.requestCapability(id, "Calc", "system.info", "read", "",
                                 [promise](Broker::Reply r) { promise->set_value(r); });
    }
    {
        std::unique_lock guard(lock);
        // Waits until the first request is inside the handler, so the other two are already queued
        // behind it when release is set.
        ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(30), [&] { return !order.empty(); }));
        release = true;
        changed.notify_all();
    }
    // ASSERT stops the test on a hang before most and order are read.
    for (auto& reply : replies) ASSERT_EQ(reply.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(most, 1);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
}

TEST(CapabilityBrokerObject, NoPayloadByteIsLogged)
{
    const std::string secret = "PAYLOAD-SECRET-7f3a";
    // Flushing first keeps earlier buffered output out of the captured file.
    fflush(stderr);
    const int saved = ::dup(2);
    char name[] = "/tmp/orv-broker-log-XXXXXX";
    // stderr is redirected into a temporary file for the broker's lifetime; saved keeps the
    // original descriptor for restoring it.
    const int log = ::mkstemp(name);
    ::dup2(log, 2);
    {
        Broker broker([&](const std::string&, const std::string&, const std::string&, const std::string&,
                          const std::string&) -> std::string { throw std::runtime_error("refused"); });
        broker.bindIdentity("Calc", {"system.info"});
        ask(broker, "one", "Calc", "system.info", secret);
        // The second request fails the declared-capability check, so its payload is exercised on a
        // path that never reaches the handler.
        ask(broker, "two", "Calc", "files.read", secret);
    }
    fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::string text(1 << 16, '\0');
    // pread reads from offset 0 whatever the descriptor's current position, which the redirected
    // writes have moved; at most 64 KiB is read.
    text.resize(static_cast<std::size_t>(::pread(log, text.data(), text.size(), 0)));
    ::close(log);
    ::unlink(name);
    EXPECT_NE(
        text.find("OSSDKConsent: Orvanta received OS capability request id=one namespace=Calc capability=system.info "
                  "operation=read"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("Orvanta capability request failed id=one: refused"), std::string::npos) << text;
    // The payload never appears anywhere in the log, neither in the request line nor in the
    // failure line.
    EXPECT_EQ(text.find(secret), std::string::npos);
}
