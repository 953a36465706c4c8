/*
 * Exercises the capability runtime through its public calls. A handler and a set of declared
 * capabilities are bound for a body; names are normalised; the payload limit and the declared set
 * are enforced; handler errors are mapped; bindings nest and pass to async workers. The metrics
 * are process-wide and other tests add to them, so tests compare snapshots taken before and after.
 * RecordingHandler plays the host in most tests, while inline lambdas block, gather or echo to
 * expose concurrency and thread isolation.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "ORVOSCapabilityError.hpp"
#include "ORVOSRuntimeMetrics.hpp"
#include "RecordingHandler.hpp"

namespace {

// Takes a snapshot of the single process-wide metrics store.
ORVOSRuntimeMetricsSnapshot metrics() { return ORVOSRuntimeMetrics::shared().snapshot(); }

// Returns the error that the request throws. If the request returns normally, the test is marked
// failed and an empty host failure is returned so callers can still compare.
ORVOSCapabilityError requestError(std::string_view capability, std::string_view operation,
                                  const ORVOSBytes& payload = {})
{
    try {
        ORVOSCapabilityRuntime::request(capability, operation, payload);
    } catch (const ORVOSCapabilityError& error) {
        return error;
    }
    ADD_FAILURE() << "the request did not fail";
    return ORVOSCapabilityError::hostFailure("");
}

} // namespace

TEST(CapabilityRuntime, WithoutBindingFailsUncounted)
{
    const auto before = metrics();
    // With no binding the request is refused before it is counted, so attempts stay the same.
    EXPECT_EQ(requestError("system.info", "read"), ORVOSCapabilityError::noActiveHostContext());
    EXPECT_FALSE(ORVOSCapabilityRuntime::activeDeclaredCapabilities().has_value());
    EXPECT_EQ(metrics().attempts, before.attempts);
    // requestAsync does not throw at the call; it delivers the same refusal through the future.
    auto future = ORVOSCapabilityRuntime::requestAsync("system.info", "read", {});
    EXPECT_THROW(future.get(), ORVOSCapabilityError);
    EXPECT_EQ(metrics().attempts, before.attempts);
}

TEST(CapabilityRuntime, NormalisesAndPassesRepliesUnchanged)
{
    RecordingHandler recorder;
    // The length argument keeps all five bytes, including the leading NUL, which a plain literal
    // constructor would stop at.
    recorder.reply = std::string("\0\x01raw", 5);
    const auto before = metrics();
    const ORVOSBytes reply =
        recorder.bound([] { return ORVOSCapabilityRuntime::request("  SYSTEM.Info\n", " READ ", bytesOf("p")); });
    EXPECT_EQ(std::string(reply.begin(), reply.end()), recorder.reply);
    ASSERT_EQ(recorder.requests().size(), 1u);
    EXPECT_EQ(recorder.requests()[0].capability, "system.info");
    EXPECT_EQ(recorder.requests()[0].operation, "read");
    EXPECT_EQ(recorder.requests()[0].payload, "p");
    const auto after = metrics();
    EXPECT_EQ(after.attempts, before.attempts + 1);
    EXPECT_EQ(after.successes, before.successes + 1);
    EXPECT_EQ(after.lastCapability, "system.info");
    EXPECT_EQ(after.lastOperation, "read");
    EXPECT_EQ(after.lastOutcome, "succeeded");
    EXPECT_TRUE(after.lastOperationAt.has_value());

    recorder.reply.clear();
    // An empty reply comes back as empty bytes rather than as an error.
    EXPECT_TRUE(recorder.bound([] { return ORVOSCapabilityRuntime::request("system.info", "read", {}); }).empty());
}

TEST(CapabilityRuntime, PayloadLimitAndAuthorisationOrder)
{
    RecordingHandler recorder;
    recorder.reply = "{}";
    const ORVOSBytes exact(ORVOSCapabilityRuntime::payloadLimit, 'a');
    const ORVOSBytes over(ORVOSCapabilityRuntime::payloadLimit + 1, 'a');
    // A payload of exactly payloadLimit bytes is still delivered.
    recorder.bound([&] { ORVOSCapabilityRuntime::request("clipboard.text", "write", exact); });
    EXPECT_EQ(recorder.requests().size(), 1u);

    auto before = metrics();
    // One byte over the limit is refused before the handler runs, yet it is still counted as a
    // failed attempt.
    const auto tooLarge = recorder.bound([&] { return requestError("clipboard.text", "write", over); });
    EXPECT_EQ(tooLarge,
              ORVOSCapabilityError::remoteFailure(ORVOSCapabilityErrorCode::payloadTooLarge,
                                                  "The capability request exceeds the 1 MiB SDK payload limit."));
    EXPECT_EQ(recorder.requests().size(), 1u);
    EXPECT_EQ(metrics().failures, before.failures + 1);

    before = metrics();
    // With only system.info declared, the oversized payload yields notDeclared instead of
    // payloadTooLarge. This shows the declaration check runs before the size check.
    const auto undeclared = ORVOSCapabilityRuntime::withRequestHandler(
        recorder.handler(), {"system.info"}, [&] { return requestError("clipboard.text", "write", over); });
    EXPECT_EQ(undeclared, ORVOSCapabilityError::notDeclared("clipboard.text"));
    EXPECT_EQ(recorder.requests().size(), 1u);
    EXPECT_EQ(metrics().attempts, before.attempts + 1);
    EXPECT_EQ(metrics().failures, before.failures + 1);
    EXPECT_EQ(metrics().lastOutcome, "failed");
}

TEST(CapabilityRuntime, HandlerFailuresAreNormalisedOnce)
{
    RecordingHandler recorder;
    // A description of the form "[ORVOS:code] message" is parsed into a remote failure carrying
    // that code and the text after the bracket.
    recorder.failure = "[ORVOS:user-cancelled] Closed.";
    auto error = recorder.bound([] { return requestError("files.user-selected", "read-text"); });
    EXPECT_EQ(error, ORVOSCapabilityError::remoteFailure(ORVOSCapabilityErrorCode::userCancelled, "Closed."));
    EXPECT_FALSE(error.isRetryable());

    // An unterminated prefix is not parsed, and the whole description becomes a host failure.
    recorder.failure = "[ORVOS:";
    error = recorder.bound([] { return requestError("files.user-selected", "read-text"); });
    EXPECT_EQ(error, ORVOSCapabilityError::hostFailure("[ORVOS:"));

    // A handler that throws the SDK's own error keeps it as it is.
    auto typed = [](const std::string&, const std::string&, const ORVOSBytes&) -> ORVOSBytes {
        throw ORVOSCapabilityError::denied("devices.camera");
    };
    error = ORVOSCapabilityRuntime::withRequestHandler(typed, {"devices.camera"},
                                                       [] { return requestError("devices.camera", "list"); });
    EXPECT_EQ(error, ORVOSCapabilityError::denied("devices.camera"));
}

TEST(CapabilityRuntime, NestedBindingsRestoreTheOuterOneAfterAThrow)
{
    RecordingHandler outer;
    RecordingHandler inner;
    // The inner declaration "Audio.System " is normalised to "audio.system". After the inner body
    // throws, the outer handler and declared set are in force again, which the request on the
    // outer recorder shows.
    ORVOSCapabilityRuntime::withRequestHandler(outer.handler(), {"system.info"}, [&] {
        EXPECT_THROW(ORVOSCapabilityRuntime::withRequestHandler(
                         inner.handler(), {"Audio.System "},
                         [&] {
                             EXPECT_EQ(ORVOSCapabilityRuntime::activeDeclaredCapabilities(),
                                       std::set<std::string>{"audio.system"});
                             ORVOSCapabilityRuntime::request("audio.system", "beep", {});
                             throw std::runtime_error("body failed");
                         }),
                     std::runtime_error);
        EXPECT_EQ(ORVOSCapabilityRuntime::activeDeclaredCapabilities(), std::set<std::string>{"system.info"});
        ORVOSCapabilityRuntime::request("system.info", "read", {});
    });
    // Once the outermost body returns, nothing is bound on this thread.
    EXPECT_FALSE(ORVOSCapabilityRuntime::activeDeclaredCapabilities().has_value());
    EXPECT_EQ(inner.requests().size(), 1u);
    EXPECT_EQ(outer.requests().size(), 1u);
}

TEST(CapabilityRuntime, TaskBindingWinsAndTravelsToTheWorker)
{
    RecordingHandler threadRecorder;
    RecordingHandler taskRecorder;
    taskRecorder.reply = "async";
    // An async binding made inside a thread binding takes precedence. requestAsync carries it to
    // the worker that runs the handler, so the thread recorder receives nothing.
    ORVOSCapabilityRuntime::withRequestHandler(threadRecorder.handler(), {"system.info"}, [&] {
        ORVOSCapabilityRuntime::withAsyncRequestHandler(taskRecorder.handler(), {"system.power"}, [&] {
            EXPECT_EQ(ORVOSCapabilityRuntime::activeDeclaredCapabilities(), std::set<std::string>{"system.power"});
            auto reply = ORVOSCapabilityRuntime::requestAsync("system.power", "read", {});
            const auto bytes = reply.get();
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "async");
        });
    });
    EXPECT_EQ(taskRecorder.requests().size(), 1u);
    EXPECT_TRUE(threadRecorder.requests().empty());
}

TEST(CapabilityRuntime, ConcurrentThreadsNeverShareABindingAndEveryRecordCounts)
{
    constexpr int threads = 8;
    constexpr int perThread = 1000;
    const auto before = metrics();
    std::vector<std::thread> workers;
    std::atomic<int> mismatches{0};
    for (int index = 0; index < threads; ++index) {
        workers.emplace_back([&, index] {
            const std::string mine = "t" + std::to_string(index);
            // Each thread binds its own handler, which checks that every payload carries that
            // thread's tag. A mismatch would mean a request had reached another thread's binding.
            auto handler = [&, mine](const std::string&, const std::string&, const ORVOSBytes& payload) {
                if (std::string(payload.begin(), payload.end()) != mine) ++mismatches;
                return payload;
            };
            ORVOSCapabilityRuntime::withRequestHandler(handler, {"system.info"}, [&] {
                for (int request = 0; request < perThread; ++request) {
                    try {
                        // Every other request is refused by the catalogue.
                        ORVOSCapabilityRuntime::request("system.info", request % 2 ? "read" : "write", bytesOf(mine));
                    } catch (const ORVOSCapabilityError&) {
                    }
                }
            });
        });
    }
    for (auto& worker : workers) worker.join();
    const auto after = metrics();
    EXPECT_EQ(mismatches.load(), 0);
    // 8 threads × 1000 requests gives 8000 attempts, split 4000 successes and 4000 failures.
    // Refused writes are counted as attempts too.
    EXPECT_EQ(after.attempts - before.attempts, threads * perThread);
    EXPECT_EQ(after.successes - before.successes, threads * perThread / 2);
    EXPECT_EQ(after.failures - before.failures, threads * perThread / 2);
    // Checks the running totals, not only the share added by this test.
    EXPECT_EQ(after.attempts, after.successes + after.failures);
}

TEST(RuntimeMetrics, RemembersWholeCharactersAndNeverNegativeDurations)
{
    // 127 letters, then a family emoji (a ZWJ sequence of 7 code points) as character 128, then more.
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
    // 127 letters, the sequence, then 72 more make 200 characters. The stored name keeps 128
    // characters and does not split the sequence's code points.
    std::string capability(127, 'c');
    capability += family;
    for (int index = 0; index < 72; ++index) capability += 'x';
    // The start time is now, so the recorded duration is close to zero.
    ORVOSRuntimeMetrics::shared().record(capability, "op", ORVOSRuntimeOutcome::failed, ORVOSTimePoint::now());
    auto snapshot = metrics();
    EXPECT_EQ(snapshot.lastCapability, std::string(127, 'c') + family);

    const double total = snapshot.totalDurationMilliseconds;
    ORVOSTimePoint future = ORVOSTimePoint::now();
    // A start one hour in the future gives a negative elapsed time. It must be recorded as zero
    // and leave the total unchanged, while the outcome is still updated.
    future.secondsSinceReferenceDate += 3600;
    ORVOSRuntimeMetrics::shared().record("a", "b", ORVOSRuntimeOutcome::succeeded, future);
    snapshot = metrics();
    EXPECT_EQ(snapshot.lastDurationMilliseconds, 0);
    EXPECT_EQ(snapshot.totalDurationMilliseconds, total);
    EXPECT_EQ(snapshot.lastOutcome, "succeeded");
}

TEST(CapabilityRuntime, AsynchronousRequestsRunSideBySideAndAnUnreadFutureBlocksNobody)
{
    using namespace std::chrono_literals;
    std::mutex lock;
    std::condition_variable changed;

    // Eight requests are all inside the handler at once: none waits behind another's answer.
    constexpr int requests = 8;
    int inside = 0;
    // Each call counts itself in and waits up to 60 s for all eight to be inside. If requests ran
    // one after another, the first would time out and reply "alone".
    const auto gathering = [&](const std::string&, const std::string&, const ORVOSBytes&) {
        std::unique_lock guard(lock);
        ++inside;
        changed.notify_all();
        return changed.wait_for(guard, 60s, [&] { return inside >= requests; }) ? bytesOf("together")
                                                                                : bytesOf("alone");
    };
    std::vector<std::future<ORVOSBytes>> replies;
    // The futures outlive the binding body and are read only after the body has returned.
    ORVOSCapabilityRuntime::withAsyncRequestHandler(gathering, {"system.info"}, [&] {
        for (int index = 0; index < requests; ++index)
            replies.push_back(ORVOSCapabilityRuntime::requestAsync("system.info", "read", {}));
    });
    for (auto& reply : replies) {
        const auto bytes = reply.get();
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "together");
    }

    // The future of a request still in the handler is dropped; only then is the handler let go.
    bool started = false, released = false, timedOut = false, finished = false;
    const auto waiting = [&](const std::string&, const std::string&, const ORVOSBytes&) {
        std::unique_lock guard(lock);
        started = true;
        changed.notify_all();
        timedOut = !changed.wait_for(guard, 60s, [&] { return released; });
        finished = true;
        changed.notify_all();
        return bytesOf("late");
    };
    ORVOSCapabilityRuntime::withAsyncRequestHandler(waiting, {"system.info"}, [&] {
        // The future is destroyed at the end of the body while the handler still waits. If
        // dropping it or leaving the binding waited for the handler, this would hang until the 60
        // s timeout, and timedOut would be set.
        auto dropped = ORVOSCapabilityRuntime::requestAsync("system.info", "read", {});
        std::unique_lock guard(lock);
        // ASSERT_TRUE inside the lambda returns only from the body, not from the test.
        ASSERT_TRUE(changed.wait_for(guard, 60s, [&] { return started; }));
    });
    std::unique_lock guard(lock);
    released = true;
    changed.notify_all();
    // Waiting for finished keeps the captured locals alive until the handler, still running on its
    // worker, is done with them.
    ASSERT_TRUE(changed.wait_for(guard, 60s, [&] { return finished; }));
    EXPECT_FALSE(timedOut);
}
