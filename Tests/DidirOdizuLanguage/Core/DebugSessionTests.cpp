/*
 * Drives BasicDebugSession from both sides of a debug run. The DebugRun helper plays the runtime
 * thread, calling beforeStatement before each scripted statement. Meanwhile the test thread acts
 * as debugger: it waits for paused snapshots and answers with a step, continue, stop or pause
 * request. The update handler feeds snapshots into a queue guarded by a mutex and condition
 * variable, so every wait is bounded by a five-second timeout instead of hanging. The tests check
 * where pauses land, which lines ran, that the detail builder runs only when a snapshot needs it,
 * and how stopping and finishing mark the final snapshot.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Core/BasicDebugSession.hpp"

using namespace std::chrono_literals;

namespace {

// One scripted statement: its source line and the call depth passed to the gate; depth 0 is the
// main program, 1 a Sub called from it.
struct Statement {
    int line;
    std::size_t depth;
};

// Builds the costly part of a snapshot: a variable "line" holding the statement's line and one
// call stack entry per level of depth. This lets a test tell from a snapshot whose details it
// carries; for example {11, 1} gives line "11" and stack {"Sub0"}.
BasicDebugSnapshotDetails detailsFor(const Statement& statement)
{
    BasicDebugSnapshotDetails details;
    details.variables["line"] = std::to_string(statement.line);
    for (std::size_t level = 0; level < statement.depth; ++level)
        details.callStack.push_back("Sub" + std::to_string(level));
    return details;
}

// Plays the runtime thread of a debug run: calls the gate before every
// statement of a scripted program and records what it executed. The update
// handler's snapshots are collected so that the test, as the debugger side,
// can wait for each pause.
class DebugRun {
public:
    // The handler is installed here, before start, so no snapshot sent by the runtime thread is
    // missed; because it captures this, the destructor must clear it.
    DebugRun(std::shared_ptr<BasicDebugSession> session, std::vector<Statement> program, std::size_t repeatCount = 1)
        : session_(std::move(session)), program_(std::move(program)), repeatCount_(repeatCount)
    {
        session_->setUpdateHandler([this](const BasicDebugSnapshot& snapshot) {
            std::lock_guard lock(mutex_);
            snapshots_.push_back(snapshot);
            changed_.notify_all();
        });
    }

    // stop releases a thread that may be waiting in a paused gate, so join can return. The handler
    // is cleared last because it points into this object.
    ~DebugRun()
    {
        if (thread_.joinable()) {
            session_->stop();
            thread_.join();
        }
        session_->setUpdateHandler(nullptr);
    }

    void start()
    {
        thread_ = std::thread([this] {
            // Runs program_.size() * repeatCount_ statements, cycling through the script. The
            // index is passed as the executed statement count, so the statement at index n reports
            // n statements already run.
            for (std::size_t index = 0; index < program_.size() * repeatCount_; ++index) {
                const Statement statement = program_[index % program_.size()];
                const BasicSourceLocation location{"Main.sb", statement.line, 1};
                const bool end =
                    session_->beforeStatement(location, statement.depth, static_cast<std::int64_t>(index), [&] {
                        ++builderCalls;
                        return detailsFor(statement);
                    });
                // A true answer means the session was stopped: this statement is neither executed
                // nor recorded, and the run ends.
                if (end) {
                    endedByGate = true;
                    break;
                }
                // The line is recorded only after the gate let it pass, so executed_ lists exactly
                // the statements that ran.
                std::lock_guard lock(mutex_);
                executed_.push_back(statement.line);
            }
            // finished_ is set under the lock and waiters are woken, so join can tell a completed
            // run from one still blocked in a pause.
            std::lock_guard lock(mutex_);
            finished_ = true;
            changed_.notify_all();
        });
    }

    // The next snapshot the handler received with isPaused set; fails the test after a timeout.
    std::optional<BasicDebugSnapshot> waitForPause()
    {
        // Queued snapshots that are not paused, such as running updates, are discarded on the way.
        // Each pause found is consumed, so successive calls return successive pauses.
        std::unique_lock lock(mutex_);
        for (;;) {
            while (!snapshots_.empty()) {
                BasicDebugSnapshot snapshot = snapshots_.front();
                snapshots_.pop_front();
                if (snapshot.isPaused) return snapshot;
            }
            // The wait ends as soon as any snapshot arrives and the loop looks again. Five seconds
            // without one fails the test and returns nullopt, which callers take as the signal to
            // stop driving the run.
            if (!changed_.wait_for(lock, 5s, [&] { return !snapshots_.empty(); })) {
                ADD_FAILURE() << "the program did not pause";
                return std::nullopt;
            }
        }
    }

    // Waits for finished_ before joining, so a run stuck in a pause fails the test after five
    // seconds instead of blocking forever. On that failure the thread is left for the destructor
    // to stop and join.
    bool join()
    {
        {
            std::unique_lock lock(mutex_);
            if (!changed_.wait_for(lock, 5s, [&] { return finished_; })) {
                ADD_FAILURE() << "the program did not finish";
                return false;
            }
        }
        thread_.join();
        return true;
    }

    // Returns a copy taken under the lock because the runtime thread may still be appending.
    std::vector<int> executed()
    {
        std::lock_guard lock(mutex_);
        return executed_;
    }

    // Only snapshots not yet consumed by waitForPause remain to be returned.
    std::vector<BasicDebugSnapshot> receivedSnapshots()
    {
        std::lock_guard lock(mutex_);
        return {snapshots_.begin(), snapshots_.end()};
    }

    // Atomic because the runtime thread writes them while the test thread reads them.
    std::atomic<int> builderCalls{0};
    std::atomic<bool> endedByGate{false};

private:
    std::shared_ptr<BasicDebugSession> session_;
    std::vector<Statement> program_;
    std::size_t repeatCount_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Snapshots the handler delivered that waitForPause has not yet taken, oldest first.
    std::deque<BasicDebugSnapshot> snapshots_;
    std::vector<int> executed_;
    bool finished_ = false;
};

// Calls the gate on another thread of a running session; true when it returned
// `false` without pausing. A gate that pauses is released by stopping the session.
bool gatePassesWithoutPausing(BasicDebugSession& session, Statement statement)
{
    // done tells the polling loop the gate returned. answer starts true so that a gate which never
    // returns cannot count as passing.
    std::atomic<bool> done{false};
    std::atomic<bool> answer{true};
    std::thread runtime([&] {
        answer = session.beforeStatement(BasicSourceLocation{"Main.sb", statement.line, 1}, statement.depth, 0,
                                         [&] { return detailsFor(statement); });
        done = true;
    });
    // Polls for at most 400 × 5 ms = 2 s, ending early once the gate has returned or the session
    // reports a pause.
    for (int wait = 0; wait < 400 && !done && !session.isPaused(); ++wait) std::this_thread::sleep_for(5ms);
    // Evaluated before stop, because a gate released by stop answers true and must not count as
    // passing.
    const bool passed = done && !answer;
    // Releases a gate that paused or is still waiting, so the join below can return.
    if (!done) session.stop();
    runtime.join();
    return passed;
}

// Main.sb: lines 1 and 2 in the main program, line 2 calls a Sub with lines 10
// and 11, then lines 3 and 4.
const std::vector<Statement> programWithCall = {{1, 0}, {2, 0}, {10, 1}, {11, 1}, {3, 0}, {4, 0}};

TEST(DebugSessionTests, NewSessionPausesBeforeTheFirstStatementAndRunsOnWhenContinued)
{
    auto session = std::make_shared<BasicDebugSession>();
    EXPECT_TRUE(session->isPaused());
    EXPECT_FALSE(session->snapshot().has_value());
    DebugRun run(session, programWithCall);
    run.start();

    const auto first = run.waitForPause();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->location, (BasicSourceLocation{"Main.sb", 1, 1}));
    // The first pause reports zero because the gate runs before index 0 and the snapshot takes the
    // count passed in.
    EXPECT_EQ(first->executedStatements, 0);
    EXPECT_EQ(first->variables.at("line"), "1");
    EXPECT_FALSE(first->isFinished);
    EXPECT_TRUE(run.executed().empty());

    // After this single continue the remaining five statements run without any further pause, so
    // join succeeds.
    session->continueExecution();
    ASSERT_TRUE(run.join());
    EXPECT_EQ(run.executed(), (std::vector<int>{1, 2, 10, 11, 3, 4}));
    EXPECT_FALSE(run.endedByGate);
    // The costly part of the snapshot is built only where the program stopped.
    EXPECT_EQ(run.builderCalls, 1);

    const auto latest = session->snapshot();
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->location.line, 4);
    // executedStatements is the index given to the last gate, 5, not the six statements that ran.
    EXPECT_EQ(latest->executedStatements, 5);
    EXPECT_FALSE(latest->isPaused);
}

TEST(DebugSessionTests, SteppingAndBreakpointsPauseWhereTheDebuggerExpects)
{
    enum Action { into, over, out, proceed };
    struct Case {
        const char* name;
        std::vector<BasicDebugBreakpoint> breakpoints;
        std::vector<Action> actions;
        std::vector<int> pauses;
    };
    // Each case lists the debugger's answer to each pause and the lines where those pauses must
    // occur. In "step out", into from 1 pauses at 2, into again at 10 inside the Sub, and out
    // skips 11 to pause at 3, the first statement back at depth 0.
    const std::vector<Case> cases = {
        {"step into walks every statement", {}, {into, into, into, proceed}, {1, 2, 10, 11}},
        {"step over runs a called Sub through", {}, {into, over, proceed}, {1, 2, 3}},
        {"step over inside a Sub stays at its level", {}, {into, into, over, over, proceed}, {1, 2, 10, 11, 3}},
        {"step out returns to the caller", {}, {into, into, out, proceed}, {1, 2, 10, 3}},
        {"continue stops at a breakpoint", {{"Main.sb", 11}}, {proceed, proceed}, {1, 11}},
        {"step over stops at a breakpoint inside the Sub", {{"Main.sb", 10}}, {into, over, proceed}, {1, 2, 10}},
        {"a breakpoint in another unit does not match", {{"Other.sb", 11}}, {proceed}, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = std::make_shared<BasicDebugSession>(c.breakpoints);
        DebugRun run(session, programWithCall);
        run.start();
        std::vector<int> pauses;
        for (Action action : c.actions) {
            const auto snapshot = run.waitForPause();
            if (!snapshot) break;
            pauses.push_back(snapshot->location.line);
            switch (action) {
            case into: session->stepInto(); break;
            case over: session->stepOver(); break;
            case out: session->stepOut(); break;
            case proceed: session->continueExecution(); break;
            }
        }
        ASSERT_TRUE(run.join());
        EXPECT_EQ(pauses, c.pauses);
        // Whatever the pauses, every statement still runs exactly once, in order.
        EXPECT_EQ(run.executed(), (std::vector<int>{1, 2, 10, 11, 3, 4}));
    }
}

TEST(DebugSessionTests, BreakpointLinesBelowOneMatchLineOneAndNamesCompareExactly)
{
    struct Case {
        BasicDebugBreakpoint breakpoint;
        std::vector<int> pauses;
    };
    // The first statement pauses in any case (a new session is paused).
    const std::vector<Case> cases = {
        {{"Main.sb", 1}, {5, 0, 1}},
        {{"main.sb", 1}, {5}},
        {{"Main.sb", 0}, {5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.breakpoint.sourceName + ":" + std::to_string(c.breakpoint.line));
        auto session = std::make_shared<BasicDebugSession>(std::vector<BasicDebugBreakpoint>{c.breakpoint});
        DebugRun run(session, {{5, 0}, {0, 0}, {1, 0}});
        run.start();
        std::vector<int> pauses;
        for (std::size_t index = 0; index < c.pauses.size(); ++index) {
            const auto snapshot = run.waitForPause();
            if (!snapshot) break;
            pauses.push_back(snapshot->location.line);
            session->continueExecution();
        }
        ASSERT_TRUE(run.join());
        EXPECT_EQ(pauses, c.pauses);
    }
}

TEST(DebugSessionTests, BreakpointsChangedDuringTheRunApplyFromTheNextStatement)
{
    auto session = std::make_shared<BasicDebugSession>(std::vector<BasicDebugBreakpoint>{{"Main.sb", 3}});
    DebugRun run(session, programWithCall);
    run.start();
    ASSERT_TRUE(run.waitForPause());
    session->setBreakpoint({"Main.sb", 3}, false);
    session->setBreakpoint({"Main.sb", 11}, true);
    session->setBreakpoint({"Main.sb", 11}, true);
    EXPECT_EQ(session->breakpoints(), (std::vector<BasicDebugBreakpoint>{{"Main.sb", 11}}));
    session->continueExecution();
    const auto paused = run.waitForPause();
    ASSERT_TRUE(paused);
    EXPECT_EQ(paused->location.line, 11);
    // The call stack here comes from detailsFor at depth 1, showing the details were built for
    // this pause.
    EXPECT_EQ(paused->callStack, (std::vector<std::string>{"Sub0"}));
    session->continueExecution();
    ASSERT_TRUE(run.join());
}

TEST(DebugSessionTests, StepOutInTheMainProgramChangesNothing)
{
    auto session = std::make_shared<BasicDebugSession>();
    DebugRun run(session, programWithCall);
    run.start();
    ASSERT_TRUE(run.waitForPause());
    session->stepOut();
    // The wait gives a wrongly resumed run time to execute something. stepOut at depth 0 must
    // leave the session paused with nothing run.
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(session->isPaused());
    EXPECT_TRUE(run.executed().empty());
    session->continueExecution();
    ASSERT_TRUE(run.join());
}

TEST(DebugSessionTests, StopWhilePausedEndsTheRunAndMarksTheSnapshot)
{
    auto session = std::make_shared<BasicDebugSession>();
    DebugRun run(session, programWithCall);
    run.start();
    ASSERT_TRUE(run.waitForPause());
    // Stopping releases the paused gate with true, so the runtime loop breaks before statement 1
    // runs.
    session->stop();
    ASSERT_TRUE(run.join());
    EXPECT_TRUE(run.endedByGate);
    EXPECT_TRUE(run.executed().empty());

    auto stopped = session->snapshot();
    ASSERT_TRUE(stopped);
    EXPECT_FALSE(stopped->isPaused);
    EXPECT_TRUE(stopped->isFinished);
    EXPECT_TRUE(stopped->wasStopped);
    EXPECT_FALSE(stopped->didFail);
    const auto received = run.receivedSnapshots();
    ASSERT_FALSE(received.empty());
    // The handler's last snapshot equals the stored one, so the stop was reported through the
    // handler.
    EXPECT_EQ(received.back(), *stopped);

    // Stopped is final.
    EXPECT_FALSE(gatePassesWithoutPausing(*session, {1, 0}));
    // After a stop, continue does not bring back a pause, and finish with its second argument true
    // sets didFail while wasStopped stays set.
    session->continueExecution();
    EXPECT_FALSE(session->isPaused());
    session->finish(false, true);
    stopped = session->snapshot();
    EXPECT_TRUE(stopped->wasStopped);
    EXPECT_TRUE(stopped->didFail);
}

TEST(DebugSessionTests, RequestPauseStopsARunningProgramAtItsNextStatement)
{
    auto session = std::make_shared<BasicDebugSession>();
    // A hundred million repetitions keep the program running well beyond the test, so the pause
    // request arrives mid-run; stop ends it afterwards.
    DebugRun run(session, {{1, 0}, {2, 0}, {3, 0}}, 100'000'000);
    run.start();
    ASSERT_TRUE(run.waitForPause());
    session->continueExecution();
    std::this_thread::sleep_for(10ms);
    session->requestPause();
    const auto paused = run.waitForPause();
    ASSERT_TRUE(paused);
    EXPECT_TRUE(session->isPaused());
    EXPECT_GT(paused->executedStatements, 0);
    const std::size_t executedAtPause = run.executed().size();
    // Once paused, nothing more executes. The paused snapshot's count equals the number of
    // recorded lines, since the statement whose gate paused has not run yet.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(run.executed().size(), executedAtPause);
    EXPECT_EQ(static_cast<std::size_t>(paused->executedStatements), executedAtPause);
    session->stop();
    ASSERT_TRUE(run.join());
    EXPECT_TRUE(run.endedByGate);
}

TEST(DebugSessionTests, OperationsWhoseConditionDoesNotHoldChangeNothing)
{
    // stepInto while running does not make the next statement pause.
    {
        BasicDebugSession session;
        session.continueExecution();
        // Steps take effect only while paused; issued on a running session they leave the next
        // gate passing.
        session.stepInto();
        session.stepOver();
        EXPECT_TRUE(gatePassesWithoutPausing(session, {1, 0}));
    }
    // continueExecution while running clears a pending pause request.
    {
        BasicDebugSession session;
        session.continueExecution();
        session.requestPause();
        session.continueExecution();
        EXPECT_TRUE(gatePassesWithoutPausing(session, {1, 0}));
    }
    // A pause request while running is honoured at the next statement.
    {
        BasicDebugSession session;
        session.continueExecution();
        session.requestPause();
        EXPECT_FALSE(gatePassesWithoutPausing(session, {1, 0}));
    }
}

TEST(DebugSessionTests, UpdateHandlerIsCalledOnlyWithASnapshotAndMayCallBackIntoTheSession)
{
    auto session = std::make_shared<BasicDebugSession>();
    std::atomic<int> calls{0};
    session->setUpdateHandler([&](const BasicDebugSnapshot&) { ++calls; });
    EXPECT_EQ(calls, 0); // no snapshot yet
    session->setBreakpoint({"Main.sb", 2}, true);
    session->stepInto(); // not paused: nothing
    EXPECT_EQ(calls, 0);

    // A handler that resumes the program from the runtime thread itself.
    std::atomic<int> pausesSeen{0};
    // This handler runs on the runtime thread inside beforeStatement and calls continueExecution
    // from there. The test completes only if that call back into the session does not block the
    // gate.
    session->setUpdateHandler([&](const BasicDebugSnapshot& snapshot) {
        if (snapshot.isPaused) {
            ++pausesSeen;
            session->continueExecution();
        }
    });
    std::thread runtime([&] {
        for (int line : {1, 2, 3}) {
            // The count passed is the line number itself. Each gate must answer false, with the
            // paused ones released by the handler.
            EXPECT_FALSE(session->beforeStatement(BasicSourceLocation{"Main.sb", line, 1}, 0, line, [&] {
                return detailsFor({line, 0});
            }));
        }
    });
    runtime.join();
    EXPECT_EQ(pausesSeen, 2); // before line 1 and at the breakpoint on line 2

    calls = 0;
    session->setUpdateHandler([&](const BasicDebugSnapshot& snapshot) {
        ++calls;
        EXPECT_EQ(snapshot.location.line, 3);
    });
    EXPECT_EQ(calls, 1);
    session->finish(false, false);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(session->snapshot()->isFinished);
}

TEST(DebugSessionTests, RefreshBringsTheDetailsOfALazySnapshotUpToDate)
{
    BasicDebugSession session;
    // Continued at once so that none of the gates below pauses.
    session.continueExecution();
    int builds = 0;
    auto gate = [&](int line, std::size_t depth) {
        return session.beforeStatement(BasicSourceLocation{"Main.sb", line, 1}, depth, line, [&] {
            ++builds;
            return detailsFor({line, depth});
        });
    };
    EXPECT_FALSE(gate(1, 0)); // the first snapshot is always built
    EXPECT_FALSE(gate(2, 1));
    EXPECT_FALSE(gate(3, 1));
    EXPECT_EQ(builds, 1);
    auto snapshot = session.snapshot();
    EXPECT_EQ(snapshot->location.line, 3);
    EXPECT_EQ(snapshot->executedStatements, 3);
    EXPECT_EQ(snapshot->variables.at("line"), "1");

    // The first refresh rebuilds the stale details. The second builds nothing, since builds ends
    // at 2, so its {99, 9} details never reach the snapshot.
    session.refreshSnapshot([&] {
        ++builds;
        return detailsFor({3, 1});
    });
    session.refreshSnapshot([&] {
        ++builds;
        return detailsFor({99, 9});
    });
    EXPECT_EQ(builds, 2);
    snapshot = session.snapshot();
    EXPECT_EQ(snapshot->variables.at("line"), "3");
    EXPECT_EQ(snapshot->callStack.size(), 1u);

    // The variant with every part given stores it all on every statement.
    EXPECT_FALSE(session.beforeStatement(BasicSourceLocation{"Main.sb", 7, 2}, {{"x", "5"}}, {"A", "B"},
                                         std::string("While loop · iteration 12"), 41));
    // Comparing the whole snapshot also checks that all four flags stay false after a plain pass
    // through the gate.
    snapshot = session.snapshot();
    EXPECT_EQ(*snapshot,
              (BasicDebugSnapshot{BasicSourceLocation{"Main.sb", 7, 2},
                                  {{"x", "5"}},
                                  {"A", "B"},
                                  std::string("While loop · iteration 12"),
                                  41,
                                  false,
                                  false,
                                  false,
                                  false}));
}

} // namespace

TEST(DebugSessionTests, StatementsThatCannotStopStillMoveTheSnapshotAndLaterStopsAreExact)
{
    BasicDebugSession session({{"Main.sb", 1030}}); // shares a filter bit with line 6
    session.continueExecution();
    const BasicSourceName main("Main.sb");
    const BasicSourceName other("Other.sb");
    int builds = 0;
    auto gate = [&](const BasicSourceName& name, int line) {
        return session.beforeStatement(BasicSourceLocation{name, line, 3}, 0, line * 10, [&] {
            ++builds;
            return detailsFor({line, 0});
        });
    };
    for (int line = 1; line <= 6; ++line) EXPECT_FALSE(gate(main, line));
    EXPECT_EQ(builds, 1);
    auto snapshot = session.snapshot();
    EXPECT_EQ(snapshot->location, (BasicSourceLocation{"Main.sb", 6, 3}));
    EXPECT_EQ(snapshot->executedStatements, 60);
    EXPECT_FALSE(snapshot->isPaused);

    EXPECT_FALSE(gate(other, 2)); // another unit: its name is recorded too
    EXPECT_EQ(session.snapshot()->location, (BasicSourceLocation{"Other.sb", 2, 3}));

    // A breakpoint set while running, and a pause request, each stop the next statement they reach.
    session.setBreakpoint({"Main.sb", 8}, true);
    std::atomic<int> pauses{0};
    // The first pause must be the breakpoint at 8 and the second the requested pause at 9; each is
    // resumed from the runtime thread.
    session.setUpdateHandler([&](const BasicDebugSnapshot& current) {
        if (!current.isPaused) return;
        EXPECT_EQ(current.location.line, pauses == 0 ? 8 : 9);
        ++pauses;
        session.continueExecution();
    });
    std::thread runtime([&] {
        EXPECT_FALSE(gate(main, 7));
        EXPECT_FALSE(gate(main, 8));
        session.requestPause();
        EXPECT_FALSE(gate(main, 9));
        EXPECT_FALSE(gate(main, 10));
    });
    runtime.join();
    EXPECT_EQ(pauses, 2);
    EXPECT_EQ(session.snapshot()->location.line, 10);

    session.refreshSnapshot([&] { return detailsFor({10, 0}); });
    session.stop();
    EXPECT_TRUE(gate(main, 11));
    EXPECT_EQ(session.snapshot()->location.line, 10);
    EXPECT_TRUE(session.snapshot()->wasStopped);
}
