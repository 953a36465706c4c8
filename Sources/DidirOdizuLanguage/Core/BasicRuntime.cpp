/*
 * Implements the run-state record's dispatch bookkeeping, error building and debugger views.
 * execute starts a dispatch, registers the Subs and runs the statements, while a scope guard
 * lowers the dispatch depth and refreshes the debugger snapshot on every exit. Limit and nesting
 * errors go through runtimeError, which copies diagnosticContext (innermost loop, call stack,
 * counters, elapsed time less excluded waits) into the error. Waits on input and providers are
 * metered into dispatchExcludedWaitSeconds so they do not count against the timeout. The debugger
 * views first write the pending Sub calls into callStack, then read the set globals, Sub
 * parameters and stored properties.
 */
#include "Core/BasicRuntime.hpp"

#include "Core/BasicBytecode.hpp"
#include "Core/BasicDebugSession.hpp"
#include "Core/BasicDebugSnapshot.hpp"
#include "Core/BasicLibraryRuntimeBoundedExternalWaitProvider.hpp"
#include "Core/BasicMemoryCeiling.hpp"
#include "Core/BasicProviderInterruption.hpp"
#include "Core/BasicToken.hpp"
#include "Foundation/BasicNameTable.hpp"
#include "Foundation/BasicNumberText.hpp"
#include "Foundation/BasicWaitMeter.hpp"

#include <algorithm>
#include <atomic>
#include <pthread.h>
#include <time.h>

namespace {

// Room kept free on the thread's stack below the deepest interpreter frame. Library members
// and ICU need some of it after the last check.
constexpr std::size_t stackReserveBytes = 512 * 1024;

// Computed once per thread as the stack's low address plus the reserve; checkNativeStack compares
// downward against it. Null when the attributes cannot be read or the stack is no larger than the
// reserve, and then no stack check is made.
const char* lowestUsableStackAddress()
{
    thread_local const char* limit = [] {
        pthread_attr_t attributes;
        void* stackAddress = nullptr;
        std::size_t stackSize = 0;
        const char* result = nullptr;
        // pthread_getattr_np is a GNU extension; the attributes are destroyed only when it
        // succeeded.
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
            if (pthread_attr_getstack(&attributes, &stackAddress, &stackSize) == 0 && stackSize > stackReserveBytes)
                result = static_cast<const char*>(stackAddress) + stackReserveBytes;
            pthread_attr_destroy(&attributes);
        }
        return result;
    }();
    return limit;
}

} // namespace

std::uint64_t BasicRuntime::nextSubroutineGeneration() noexcept
{
    // Unique in the process, so a call node's cached Sub is never taken for the Sub of another
    // record that happens to live at the same address.
    static std::atomic<std::uint64_t> generations{0};
    // fetch_add returns the old value, so the first generation handed out is 1. Relaxed order is
    // enough because only uniqueness is needed.
    return generations.fetch_add(1, std::memory_order_relaxed) + 1;
}

// currentLocation_ points at this record's own initialLocation_, so a copy would point into the
// original; copying is deleted.
BasicRuntime::BasicRuntime()
    : cancellation(std::make_shared<BasicExecutionCancellation>()), initialLocation_{BasicSourceName("Main.sb"), 1, 1},
      currentLocation_(&initialLocation_)
{
    // Diagnostics taken before the first beginDispatch measure from construction.
    dispatchStartedAtUptime = systemUptime();
    subroutineGeneration_ = nextSubroutineGeneration();
}

BasicRuntime::~BasicRuntime() = default;

double BasicRuntime::systemUptime() noexcept { return BasicUptimeClock::seconds(); }

void BasicRuntime::setCurrentSourceLocation(const BasicSourceLocation& location)
{
    initialLocation_ = location;
    // Points the current location back at the stored copy, dropping any location it pointed at
    // elsewhere.
    currentLocation_ = &initialLocation_;
}

void BasicRuntime::beginDispatch()
{
    executionDispatchSequence += 1;
    statementsInCurrentDispatch = 0;
    dispatchStartedAtUptime = systemUptime();
    dispatchExcludedWaitSeconds = 0;
    observedReentrantRendering = false;
    // -1 forces the gate's slow path on the next statement, so it picks up the fresh budget and
    // clock.
    gateLimit_ = -1;
}

void BasicRuntime::execute(const BasicStatementList& statements)
{
    beginDispatch();
    activeExecutionDispatchDepth += 1;
    // The guard runs on a normal return and on a thrown error alike; the depth never goes below 0.
    struct DispatchEnd {
        BasicRuntime& runtime;
        ~DispatchEnd()
        {
            runtime.activeExecutionDispatchDepth = std::max<std::int64_t>(runtime.activeExecutionDispatchDepth - 1, 0);
            runtime.refreshDebugSnapshot();
        }
    } end{*this};
    // Subs are registered before any statement runs, so a call placed above its Sub's declaration
    // still finds it.
    registerSubroutines(statements);
    try {
        executeStatements(statements);
    } catch (const std::bad_alloc&) {
        throw runtimeError(BasicMemoryCeiling::exhaustedMessage);
    }
}

void BasicRuntime::refreshDebugSnapshot() noexcept
{
    // What the debugger shows after the run stops is where the program ended.
    if (!debugSession) return;
    try {
        // The builder is handed over rather than called, so the session decides whether details
        // are built.
        auto build = [this] { return debugDetails(); };
        debugSession->refreshSnapshot(build);
    } catch (...) {
        // Only the debugger's view is left behind; the run's own result is not affected.
    }
}

BasicExecutionDiagnosticContext
BasicRuntime::diagnosticContext(std::optional<BasicExecutionLimitClassification> classification) const
{
    BasicExecutionDiagnosticContext context;
    const BasicLoopDiagnosticFrame* loop = loopFrames.empty() ? nullptr : &loopFrames.back();
    // Writing the pending calls changes how the call stack is kept, not what it is.
    const_cast<BasicRuntime*>(this)->writePendingCalls();
    if (!callStack.empty()) context.currentSubroutine = callStack.back();
    context.callStack = callStack;
    context.callStackLocations = callStackLocations;
    context.eventType = activeEventType;
    if (loop) {
        context.loopKind = loop->kind;
        context.loopSourceLocation = loop->sourceLocation;
        context.loopIterationCount = loop->iterations;
    }
    context.totalLoopIterations = totalLoopIterations;
    context.eventDispatchDepth = eventDispatchDepth;
    context.invocationDepth = invocationDepth;
    context.subroutineDepth = callDepth;
    context.dispatchNumber = executionDispatchSequence;
    context.executionBudget = statementLimit;
    context.dispatchTimeoutSeconds = executionTimeout;
    // Waits are excluded and the result never goes negative: started at 100.0, now 103.5, waited
    // 2.0 gives 1.5 seconds.
    context.dispatchElapsedSeconds =
        std::max(0.0, systemUptime() - dispatchStartedAtUptime - dispatchExcludedWaitSeconds);
    context.statementsExecuted = statementsInCurrentDispatch;
    context.totalStatementsExecuted = executedStatements;
    context.renderOperations = renderOperationCount;
    // Render operations since the innermost loop began; 0 outside any loop.
    context.renderOperationsInActiveLoop = loop ? renderOperationCount - loop->renderOperationsAtStart : 0;
    context.classification = classification;
    return context;
}

BasicLanguageError BasicRuntime::runtimeError(std::string message,
                                              std::optional<BasicExecutionLimitClassification> classification,
                                              std::optional<BasicExecutionLimitKind> reachedLimit) const
{
    BasicExecutionDiagnosticContext context = diagnosticContext(classification);
    // Set only when given, otherwise the context keeps its default.
    if (reachedLimit) context.reachedLimit = reachedLimit;
    // The error is placed at an end-of-input token at the current source location.
    return BasicLanguageError(std::move(message), BasicToken::eofAt(currentSourceLocation()), std::move(context));
}

namespace {

// The shortest text that reads back as the same double, always with a fractional part.
std::string secondsText(double seconds)
{
    std::string text = BasicNumberText::format(seconds);
    // 5 becomes "5.0" while "2.5" stays; text with an exponent or "nan"/"inf" contains e or n and
    // gets no suffix.
    if (text.find_first_of(".en") == std::string::npos) text += ".0";
    return text;
}

} // namespace

BasicLanguageError BasicRuntime::executionLimitError(BasicExecutionLimitKind limitKind)
{
    using Classification = BasicExecutionLimitClassification;
    const BasicLoopDiagnosticFrame* loop = loopFrames.empty() ? nullptr : &loopFrames.back();
    Classification classification;
    // The first matching case wins: a While loop that drew shapes is classed as excessive
    // rendering, not as a possible infinite loop.
    if (observedReentrantRendering || graphicsCallbackDepth > 1)
        classification = Classification::reentrantRendering;
    else if (activeEventType && eventDispatchDepth > 1)
        classification = Classification::recursiveEventDispatch;
    else if (loop && renderOperationCount - loop->renderOperationsAtStart > 0)
        classification = Classification::excessiveRenderingWork;
    else if (loop && loop->kind == "While")
        classification = Classification::possibleInfiniteLoop;
    else if (callDepth >= subroutineDepthLimit - 1 || invocationDepth >= maximumInvocationDepth - 1)
        classification = Classification::deepSubroutineCalls;
    else
        classification = limitKind == BasicExecutionLimitKind::wallClockTimeout
            ? Classification::executionTimeout
            : Classification::executionBudgetExhausted;

    std::string message;
    if (limitKind == BasicExecutionLimitKind::wallClockTimeout) {
        message = "Execution timeout reached: the current top-level dispatch exceeded its wall-clock safety limit of " +
            secondsText(executionTimeout) +
            " seconds. This dispatch was stopped; later top-level events receive a fresh timeout and statement "
            "budget. Increase the timeout in Orvanta Settings only when the workload is expected to take longer.";
    } else {
        message =
            "Execution limit reached: the current top-level dispatch exceeded its statement budget. This dispatch "
            "was stopped; each later top-level event receives a fresh statement budget and wall-clock timeout. "
            "Cumulative session telemetry is not used as a termination limit. Classifications are diagnostic "
            "heuristics, not proof that code is infinite.";
    }
    return runtimeError(std::move(message), classification, limitKind);
}

BasicLanguageError BasicRuntime::nestingError() const
{
    return runtimeError("The program nests expressions, blocks or calls too deeply. Execution was stopped to "
                        "protect the runtime from stack exhaustion.");
}

void BasicRuntime::checkNativeStack() const
{
    const char* limit = lowestUsableStackAddress();
    // The current frame's address lies below the limit when too little stack is left.
    if (limit && static_cast<const char*>(__builtin_frame_address(0)) < limit) throw nestingError();
}

std::optional<std::string> BasicRuntime::readInput(const std::string& prompt)
{
    std::optional<std::string> line;
    // The meter spans the whole provider call; with no provider nothing is read and the result is
    // empty.
    const BasicWaitMeter meter(dispatchExcludedWaitSeconds);
    if (inputProvider) line = inputProvider(prompt);
    return line;
}

std::optional<BasicRuntimeValue> BasicRuntime::invokeProvider(BasicLibraryRuntimeProvider& provider,
                                                              const std::string& member,
                                                              const std::vector<BasicRuntimeValue>& arguments)
{
    // Asks the gate to read the clock right after this statement.
    clockReadingDue();
    // Work the provider gives up on because the time ran out ends the dispatch after the statement.
    const BasicProviderInterruption::Scope scope(
        cancellation.get(), dispatchStartedAtUptime + dispatchExcludedWaitSeconds + executionTimeout);
    return BasicLibraryRuntimeBoundedExternalWaitProvider::invokeMeasuringWait(provider, member, arguments,
                                                                               dispatchExcludedWaitSeconds);
}

void BasicRuntime::pushLoopFrame(const char* kind)
{
    // Starts at 0 iterations and records the current render count, so later differences give the
    // loop's own rendering.
    loopFrames.push_back(BasicLoopDiagnosticFrame{kind, currentSourceLocation(), 0, renderOperationCount});
}

std::optional<std::string> BasicRuntime::debugLoopDescription() const
{
    if (loopFrames.empty()) return std::nullopt;
    const BasicLoopDiagnosticFrame& loop = loopFrames.back();
    return loop.kind + " loop \xC2\xB7 iteration " + std::to_string(loop.iterations);
}

std::map<std::string, std::string> BasicRuntime::debugVariableSnapshot() const
{
    std::map<std::string, std::string> snapshot;
    auto display = [](const BasicValue& value) {
        std::string text = value.stringValue();
        // Empty text is shown as "(empty)" so the variable still appears with a visible value.
        return text.empty() ? std::string("(empty)") : text;
    };
    for (std::uint32_t id : setGlobalIds_) snapshot[BasicNameTable::text(id)] = display(globals_[id]);
    // Frame numbers start at 1; frame n is callFrames_[n - 1], and parameters pair with
    // parameterIds by index.
    for (std::size_t frame = 1; frame < frameCount_; ++frame) {
        const CallFrame& call = callFrames_[frame - 1];
        const std::vector<std::uint32_t>& ids = call.subroutine->parameterIds;
        for (std::size_t index = 0; index < ids.size(); ++index)
            snapshot["Local " + std::to_string(frame) + " \xC2\xB7 " + BasicNameTable::text(ids[index])] =
                display(call.parameters[index]);
    }
    // Stored properties are listed under a "Property" prefix so they do not clash with variable
    // names.
    for (const auto& [key, value] : properties) snapshot["Property \xC2\xB7 " + key] = display(value);
    return snapshot;
}

BasicDebugSnapshotDetails BasicRuntime::debugDetails() const
{
    // Writes pending calls first, so the snapshot's call stack includes every running Sub.
    const_cast<BasicRuntime*>(this)->writePendingCalls();
    return BasicDebugSnapshotDetails{debugVariableSnapshot(), callStack, debugLoopDescription()};
}

std::map<std::string, BasicValue> BasicRuntime::frameVariables(std::size_t frame) const
{
    std::map<std::string, BasicValue> variables;
    // Frame 0 gives only globals that were ever set; a frame number at or above frameCount_ gives
    // an empty map.
    if (frame == 0) {
        for (std::uint32_t id : setGlobalIds_) variables[BasicNameTable::text(id)] = globals_[id];
    } else if (frame < frameCount_) {
        const CallFrame& call = callFrames_[frame - 1];
        const std::vector<std::uint32_t>& ids = call.subroutine->parameterIds;
        for (std::size_t index = 0; index < ids.size(); ++index)
            variables[BasicNameTable::text(ids[index])] = call.parameters[index];
    }
    return variables;
}
