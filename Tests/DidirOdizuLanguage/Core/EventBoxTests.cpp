/*
 * Tests a box that holds graphics input events while a program starts up and then delivers them,
 * in order, on one worker thread to the program's handler. Consecutive mouse moves are merged, and
 * a full queue of 2,048 events drops the oldest move, or failing that the oldest event. A failing
 * handler is reported once and pauses delivery and the timer until resumed. Ending the program or
 * cancelling stops delivery and the keep-alive wait. Each fixture builds a box and an event
 * session that share one timer driver and one cancellation flag.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Core/BasicExecutionCancellation.hpp"
#include "Core/BasicGraphicsInputEvent.hpp"
#include "Core/BasicLanguageError.hpp"
#include "Core/BasicRuntimeBox.hpp"
#include "Core/BasicRuntimeEventSession.hpp"
#include "Core/BasicRuntimeTimerDriver.hpp"

using namespace std::chrono_literals;
using Event = BasicGraphicsInputEvent;

namespace {

// This text is appended to every failure report, as the expected reports below show.
constexpr const char* pausedText = "\nEvents are paused. Choose Resume Events to continue, or Stop and Run to restart.";

// Reads the calling thread's stack size through the glibc-specific pthread_getattr_np. It gives 0
// when the attributes cannot be read, which then fails the 64 MiB check.
std::size_t currentStackSize()
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
    std::size_t size = 0;
    pthread_attr_getstacksize(&attributes, &size);
    pthread_attr_destroy(&attributes);
    return size;
}

// Stands in for the run-state record: records the events it is handed and acts
// on a few key names: "block" waits until released, "end" ends the program,
// "fail-language" and "fail-other" throw.
class FakeProgram {
public:
    // Both callbacks capture this, so a FakeProgram must outlive any box built from its program().
    BasicRuntimeBoxProgram program()
    {
        return {[this](const Event& event) { handle(event); }, [this] { return ended.load(); }};
    }

    // Gives false when fewer than count events arrived within the timeout.
    bool waitForDelivered(std::size_t count, std::chrono::milliseconds timeout = 5s)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return delivered_.size() >= count; });
    }
    bool waitUntilBlocked()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 5s, [&] { return blocked_; });
    }
    // Once set, released_ stays true, so a later "block" key no longer waits.
    void release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    std::vector<Event> delivered()
    {
        std::lock_guard lock(mutex_);
        return delivered_;
    }
    std::vector<std::thread::id> threads()
    {
        std::lock_guard lock(mutex_);
        return threads_;
    }
    // Stays SIZE_MAX until the first event is handled.
    std::size_t smallestStack()
    {
        std::lock_guard lock(mutex_);
        return smallestStack_;
    }

    std::atomic<bool> ended{false};

private:
    // The event, thread and stack size are recorded before the key is acted on, so a failing or
    // ending key still counts as delivered.
    void handle(const Event& event)
    {
        std::unique_lock lock(mutex_);
        delivered_.push_back(event);
        threads_.push_back(std::this_thread::get_id());
        smallestStack_ = std::min(smallestStack_, currentStackSize());
        changed_.notify_all();
        const auto* key = std::get_if<Event::KeyDown>(&event.value);
        if (!key) return;
        if (key->key == "block") {
            blocked_ = true;
            changed_.notify_all();
            // The wait releases the mutex while blocked, so the test thread can still read what
            // was delivered and call release.
            changed_.wait(lock, [&] { return released_; });
        } else if (key->key == "end") {
            ended = true;
        } else if (key->key == "fail-language") {
            // The token's location shows up in the report as "Error at Main.sb:3:5:".
            throw BasicLanguageError("Event handler 'OnKey' is not a declared Sub.",
                                     BasicToken::eofAt(BasicSourceLocation{"Main.sb", 3, 5}));
        } else if (key->key == "fail-other") {
            throw std::runtime_error("The disk is full.");
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> delivered_;
    std::vector<std::thread::id> threads_;
    std::size_t smallestStack_ = SIZE_MAX;
    bool blocked_ = false;
    bool released_ = false;
};

class EventBoxTests : public ::testing::Test {
protected:
    // By default each test gets a box whose failures are collected in reports.
    void SetUp() override { makeBox(true); }

    void makeBox(bool withErrorHandler)
    {
        BasicRuntimeBox::ErrorHandler onError;
        if (withErrorHandler) {
            onError = [this](const std::string& report) {
                std::lock_guard lock(reportsMutex);
                reports.push_back(report);
                reportsChanged.notify_all();
            };
        }
        // The same handler goes to both the box and the session.
        box = BasicRuntimeBox::make(fake.program(), timer, onError, cancellation);
        session = BasicRuntimeBox::makeEventSession(box, onError);
    }

    void TearDown() override
    {
        // Releasing first lets a handler stuck on "block" return. Otherwise waitForDrainsToFinish
        // would wait on a blocked worker.
        fake.release();
        box->markProgramEnded();
        box->waitForDrainsToFinish();
    }

    bool waitForReports(std::size_t count)
    {
        std::unique_lock lock(reportsMutex);
        return reportsChanged.wait_for(lock, 5s, [&] { return reports.size() >= count; });
    }
    std::vector<std::string> reportsSoFar()
    {
        std::lock_guard lock(reportsMutex);
        return reports;
    }

    FakeProgram fake;
    std::shared_ptr<BasicRuntimeTimerDriver> timer = std::make_shared<BasicRuntimeTimerDriver>();
    std::shared_ptr<BasicExecutionCancellation> cancellation = std::make_shared<BasicExecutionCancellation>();
    std::shared_ptr<BasicRuntimeBox> box;
    std::shared_ptr<BasicRuntimeEventSession> session;
    std::mutex reportsMutex;
    std::condition_variable reportsChanged;
    std::vector<std::string> reports;
};

TEST_F(EventBoxTests, EventsSentDuringStartupAreDeliveredOnlyAfterItInSendingOrder)
{
    // The two moves in a row merge into the later one, so five sends leave four pending events and
    // nothing is delivered before finishStartup.
    session->send(Event::mouseDown(1, 2, "left"));
    session->send(Event::mouseMove(3, 4));
    session->send(Event::mouseMove(5, 6));
    session->send(Event::keyDown("a"));
    session->send(Event::timerTick());
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(fake.delivered().empty());
    EXPECT_EQ(box->pendingEvents().size(), 4u);

    box->finishStartup(false);
    ASSERT_TRUE(fake.waitForDelivered(4));
    EXPECT_EQ(fake.delivered(),
              (std::vector<Event>{Event::mouseDown(1, 2, "left"), Event::mouseMove(5, 6), Event::keyDown("a"),
                                  Event::timerTick()}));
    // One worker thread, not the sender's, with the large stack.
    const auto threads = fake.threads();
    for (const auto& thread : threads) {
        EXPECT_EQ(thread, threads.front());
        EXPECT_NE(thread, std::this_thread::get_id());
    }
    // 64 MiB is the least stack size the worker thread must have.
    EXPECT_GE(fake.smallestStack(), 64u * 1024u * 1024u);
}

TEST_F(EventBoxTests, WorkerWaitsForMoreInputBeforeItEnds)
{
    box->finishStartup(false);
    session->send(Event::keyDown("a"));
    ASSERT_TRUE(fake.waitForDelivered(1));
    // The pause is shorter than the worker's idle wait, so "b" reaches the same thread.
    std::this_thread::sleep_for(60ms);
    session->send(Event::keyDown("b"));
    ASSERT_TRUE(fake.waitForDelivered(2));
    const auto delivered = std::chrono::steady_clock::now();
    const auto threads = fake.threads();
    EXPECT_EQ(threads[0], threads[1]); // the idle worker was woken, no new thread

    // The worker stays idle at least 200 ms after its last event before it ends, and ends within 2
    // s.
    box->waitForDrainsToFinish();
    const auto idle = std::chrono::steady_clock::now() - delivered;
    EXPECT_GE(idle, 200ms);
    EXPECT_LT(idle, 2s);
}

TEST_F(EventBoxTests, ThousandsOfMouseMovesWhileTheWorkerIsBusyLeaveOnlyTheLast)
{
    box->finishStartup(false);
    session->send(Event::keyDown("block"));
    ASSERT_TRUE(fake.waitUntilBlocked());
    // While the worker is blocked, the 3,000 moves each merge into the last pending one, leaving
    // only (2999, -2999).
    for (int index = 0; index < 3000; ++index) session->send(Event::mouseMove(index, -index));
    EXPECT_EQ(box->pendingEvents(), (std::vector<Event>{Event::mouseMove(2999, -2999)}));
    fake.release();
    ASSERT_TRUE(fake.waitForDelivered(2));
    EXPECT_EQ(fake.delivered(), (std::vector<Event>{Event::keyDown("block"), Event::mouseMove(2999, -2999)}));
}

TEST_F(EventBoxTests, OnlyADirectlyPrecedingMouseMoveIsReplaced)
{
    // A move merges only into a move that is the last pending event. A key in between, or a
    // mouseEnter, breaks the run.
    session->send(Event::mouseMove(1, 1));
    session->send(Event::keyDown("a"));
    session->send(Event::mouseMove(2, 2));
    EXPECT_EQ(box->pendingEvents(),
              (std::vector<Event>{Event::mouseMove(1, 1), Event::keyDown("a"), Event::mouseMove(2, 2)}));
    session->send(Event::mouseMove(3, 3));
    session->send(Event::mouseEnter(4, 4));
    EXPECT_EQ(box->pendingEvents(),
              (std::vector<Event>{Event::mouseMove(1, 1), Event::keyDown("a"), Event::mouseMove(3, 3),
                                  Event::mouseEnter(4, 4)}));
}

TEST_F(EventBoxTests, AFullQueueDropsTheOldestMouseMoveElseTheOldestEvent)
{
    struct Case {
        const char* name;
        // droppedIndex is the position that must be dropped, with SIZE_MAX meaning nothing is
        // dropped.
        std::vector<std::size_t> moveIndexes; // positions of mouse moves among 2,048 pending events
        Event incoming;
        std::size_t droppedIndex;
    };
    const std::vector<Case> cases = {
        {"only keys: the oldest key goes", {}, Event::keyDown("new"), 0},
        {"the oldest mouse move goes", {5, 100}, Event::keyDown("new"), 5},
        {"an incoming move after a key is appended", {}, Event::mouseMove(-1, -1), 0},
        {"a move merged into the last one does not drop", {2047}, Event::mouseMove(-1, -1), SIZE_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeProgram idle;
        // This box has no error handler and is never started, so dispatch only queues.
        // finishStartup(true) at the end discards the queue.
        auto fullBox = BasicRuntimeBox::make(idle.program(), timer, nullptr, cancellation);
        std::vector<Event> expected;
        for (std::size_t index = 0; index < BasicRuntimeBox::maximumPendingGraphicsEvents; ++index) {
            const bool move = std::find(c.moveIndexes.begin(), c.moveIndexes.end(), index) != c.moveIndexes.end();
            Event event = move ? Event::mouseMove(index, index) : Event::keyDown("k" + std::to_string(index));
            fullBox->dispatch(event);
            if (index != c.droppedIndex) expected.push_back(event);
        }
        ASSERT_EQ(fullBox->pendingEvents().size(), 2048u);
        fullBox->dispatch(c.incoming);
        if (c.droppedIndex == SIZE_MAX) {
            // The incoming move takes the place of the last pending move.
            expected.back() = c.incoming;
        } else {
            expected.push_back(c.incoming);
        }
        EXPECT_EQ(fullBox->pendingEvents(), expected);
        fullBox->finishStartup(true);
    }
}

TEST_F(EventBoxTests, AFailingHandlerIsReportedOncePausesEventsAndResumes)
{
    struct Case {
        const char* key;
        std::string report;
    };
    const std::vector<Case> cases = {
        {"fail-language",
         std::string("Error in GraphicsWindow event handler:\nError at Main.sb:3:5: Event handler 'OnKey' is not a "
                     "declared Sub.") +
             pausedText},
        {"fail-other", std::string("GraphicsWindow event error: The disk is full.") + pausedText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        FakeProgram program;
        std::vector<std::string> received;
        std::mutex receivedMutex;
        auto failingBox = BasicRuntimeBox::make(
            program.program(), timer,
            [&](const std::string& report) {
                std::lock_guard lock(receivedMutex);
                received.push_back(report);
            },
            cancellation);
        // The session has no handler of its own, yet the report still arrives through the box's
        // handler.
        auto failingSession = BasicRuntimeBox::makeEventSession(failingBox, nullptr);
        // The timer is active, so the test can see it suspended after the failure and armed again
        // after resume.
        timer->configure(60'000, true);

        failingSession->send(Event::keyDown(c.key));
        failingSession->send(Event::keyDown("queued-behind"));
        failingBox->finishStartup(false);
        // Polls for at most 500 × 5 ms, that is 2.5 s.
        for (int wait = 0; wait < 500 && !failingSession->isPausedAfterFailure(); ++wait)
            std::this_thread::sleep_for(5ms);
        ASSERT_TRUE(failingSession->isPausedAfterFailure());
        EXPECT_TRUE(timer->suspendedAfterFailure());
        EXPECT_FALSE(timer->isArmed());

        failingSession->send(Event::keyDown("while-paused"));
        // While paused, sent events are not queued, and "queued-behind" was discarded as well.
        EXPECT_TRUE(failingBox->pendingEvents().empty());
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(program.delivered(), (std::vector<Event>{Event::keyDown(c.key)}));
        {
            std::lock_guard lock(receivedMutex);
            EXPECT_EQ(received, (std::vector<std::string>{c.report}));
        }

        // Resuming lifts the pause and re-arms the timer, but it does not deliver the events
        // dropped during the pause.
        failingSession->resumeAfterFailure();
        EXPECT_FALSE(failingSession->isPausedAfterFailure());
        EXPECT_FALSE(timer->suspendedAfterFailure());
        EXPECT_TRUE(timer->isArmed());
        failingSession->send(Event::keyDown("after-resume"));
        ASSERT_TRUE(program.waitForDelivered(2));
        EXPECT_EQ(program.delivered(), (std::vector<Event>{Event::keyDown(c.key), Event::keyDown("after-resume")}));
        {
            std::lock_guard lock(receivedMutex);
            EXPECT_EQ(received.size(), 1u);
        }
        failingBox->markProgramEnded();
        failingBox->waitForDrainsToFinish();
        // The timer is shared with the fixture, so it is stopped before the next case.
        timer->stop();
    }
}

TEST_F(EventBoxTests, WithoutAnErrorHandlerAFailurePausesSilently)
{
    // Replaces the fixture's box with one that has no error handler.
    makeBox(false);
    session->send(Event::keyDown("fail-other"));
    box->finishStartup(false);
    for (int wait = 0; wait < 500 && !session->isPausedAfterFailure(); ++wait) std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(session->isPausedAfterFailure());
    EXPECT_TRUE(reportsSoFar().empty());
}

TEST_F(EventBoxTests, AHandlerThatEndsTheProgramEndsDelivery)
{
    // The handler for "end" marks the program ended, so "dropped" is never delivered and "late" is
    // not even queued.
    session->send(Event::keyDown("end"));
    session->send(Event::keyDown("dropped"));
    box->finishStartup(false);
    EXPECT_TRUE(box->waitForProgramEndedSignal(5000ms));
    EXPECT_TRUE(box->isProgramEnded());
    session->send(Event::keyDown("late"));
    EXPECT_TRUE(box->pendingEvents().empty());
    box->waitForDrainsToFinish();
    EXPECT_EQ(fake.delivered(), (std::vector<Event>{Event::keyDown("end")}));
}

TEST_F(EventBoxTests, FinishingStartupWithTheProgramEndedDropsEverything)
{
    timer->configure(60'000, true);
    session->send(Event::keyDown("a"));
    // Startup finishes with the program already ended, so the pending "a" is dropped and the timer
    // is no longer configured.
    box->finishStartup(true);
    // The signal is already set, so a zero wait succeeds.
    EXPECT_TRUE(box->waitForProgramEndedSignal(0ms));
    EXPECT_TRUE(box->pendingEvents().empty());
    EXPECT_FALSE(timer->configuredActive());
    EXPECT_FALSE(timer->isArmed());
    session->send(Event::keyDown("b"));
    box->waitForDrainsToFinish();
    EXPECT_TRUE(fake.delivered().empty());
}

TEST_F(EventBoxTests, CancellationStopsDelivery)
{
    // Cancelled while a handler runs: nothing queued behind it is delivered, and the timer stops.
    timer->configure(60'000, true);
    box->finishStartup(false);
    session->send(Event::keyDown("block"));
    ASSERT_TRUE(fake.waitUntilBlocked());
    // Both "queued" and "after-cancel" are dropped once the cancel arrives during the blocked
    // handler.
    session->send(Event::keyDown("queued"));
    cancellation->cancel();
    session->send(Event::keyDown("after-cancel"));
    fake.release();
    box->waitForDrainsToFinish();
    EXPECT_EQ(fake.delivered(), (std::vector<Event>{Event::keyDown("block")}));
    EXPECT_FALSE(timer->configuredActive());

    // A flag cancelled during startup ends the program when startup finishes.
    auto cancelled = std::make_shared<BasicExecutionCancellation>();
    FakeProgram other;
    // This box has no timer and no error handler. A cancel made before finishStartup marks the
    // program ended there.
    auto otherBox = BasicRuntimeBox::make(other.program(), nullptr, nullptr, cancelled);
    otherBox->dispatch(Event::keyDown("a"));
    cancelled->cancel();
    otherBox->finishStartup(false);
    EXPECT_TRUE(otherBox->isProgramEnded());
    otherBox->waitForDrainsToFinish();
    EXPECT_TRUE(other.delivered().empty());
}

TEST_F(EventBoxTests, ResumingAfterTheProgramEndedDoesNothing)
{
    box->finishStartup(false);
    session->send(Event::keyDown("fail-language"));
    ASSERT_TRUE(waitForReports(1));
    for (int wait = 0; wait < 500 && !session->isPausedAfterFailure(); ++wait) std::this_thread::sleep_for(5ms);
    // Once the program has ended, resuming does not lift the pause, and "a" is not delivered.
    box->markProgramEnded();
    session->resumeAfterFailure();
    EXPECT_TRUE(session->isPausedAfterFailure());
    session->send(Event::keyDown("a"));
    box->waitForDrainsToFinish();
    EXPECT_EQ(fake.delivered().size(), 1u);
}

TEST_F(EventBoxTests, KeepAliveEndsPromptlyOnCancellationOrProgramEnd)
{
    struct Case {
        const char* name;
        bool byCancellation;
    };
    // Each case is copied by value. One ends through the cancellation flag, the other through an
    // "end" key delivered to the handler.
    for (const Case c : {Case{"cancellation", true}, Case{"Program.End in a handler", false}}) {
        SCOPED_TRACE(c.name);
        FakeProgram program;
        auto flag = std::make_shared<BasicExecutionCancellation>();
        auto liveBox = BasicRuntimeBox::make(program.program(), nullptr, nullptr, flag);
        auto liveSession = BasicRuntimeBox::makeEventSession(liveBox, nullptr);
        liveBox->finishStartup(false);
        liveSession->send(Event::keyDown("a"));
        ASSERT_TRUE(program.waitForDelivered(1));

        std::atomic<bool> returned{false};
        // Written on the helper thread and read only after join, which orders the two.
        std::chrono::steady_clock::time_point returnedAt;
        std::thread run([&] {
            liveBox->keepAliveUntilProgramEnds();
            returnedAt = std::chrono::steady_clock::now();
            returned = true;
        });
        // After 100 ms with neither trigger, the keep-alive call must still be blocked.
        std::this_thread::sleep_for(100ms);
        EXPECT_FALSE(returned);
        const auto endedAt = std::chrono::steady_clock::now();
        if (c.byCancellation) {
            flag->cancel();
        } else {
            liveSession->send(Event::keyDown("end"));
        }
        run.join();
        EXPECT_LT(returnedAt - endedAt, 500ms);
        liveSession->send(Event::keyDown("after"));
        std::this_thread::sleep_for(20ms);
        // With a cancel only "a" was delivered. With an end, "end" was delivered too, and "after"
        // is not delivered in either case.
        EXPECT_EQ(program.delivered().size(), c.byCancellation ? 1u : 2u);
    }
}

} // namespace
