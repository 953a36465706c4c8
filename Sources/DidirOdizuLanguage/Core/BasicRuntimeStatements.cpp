// The per-statement gate, the Sub registry, and what the engine calls out of line for event
// registration, member assignment, exports and modules.
#include "Core/BasicRuntime.hpp"

#include "Core/BasicDebugSession.hpp"
#include "Core/BasicRuntimeCaches.hpp"
#include "Core/BasicRuntimeTimerDriver.hpp"
#include "Foundation/BasicNameTable.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Foundation/BasicWaitMeter.hpp"

#include <algorithm>

namespace {

std::string lowercasedKey(std::string_view text) { return BasicUnicode::lowercased(text); }

} // namespace

// Walks If, ElseIf and Else bodies, For and While bodies, and modules recursively, registering
// each Sub under a lower-cased key. Inside a module, the key is "namespace.name" for an exported
// Sub and "namespace.$name" otherwise; a non-exported Draw in module Shapes becomes
// "shapes.$draw". A nested module uses only its own namespace, and a later Sub with the same key
// replaces the earlier one.
void BasicRuntime::registerSubroutines(const BasicStatementList& statements,
                                       const std::optional<std::string>& moduleNamespace)
{
    // Every call, the recursive ones included, takes a new generation from
    // nextSubroutineGeneration.
    subroutineGeneration_ = nextSubroutineGeneration();
    for (const BasicStatementPointer& pointer : statements) {
        const BasicStatement& statement = *pointer;
        switch (statement.kind) {
        case BasicStatementKind::conditional: {
            const auto& conditional = statement.as<BasicConditionalStatement>();
            for (const BasicConditionalBranch& branch : conditional.branches)
                registerSubroutines(branch.body, moduleNamespace);
            if (conditional.elseBody) registerSubroutines(*conditional.elseBody, moduleNamespace);
            break;
        }
        case BasicStatementKind::forLoop:
            registerSubroutines(statement.as<BasicForLoopStatement>().body, moduleNamespace);
            break;
        case BasicStatementKind::whileLoop:
            registerSubroutines(statement.as<BasicWhileLoopStatement>().body, moduleNamespace);
            break;
        case BasicStatementKind::module: {
            const auto& module = statement.as<BasicModuleStatement>();
            registerSubroutines(module.body, module.namespaceName);
            break;
        }
        case BasicStatementKind::subroutine: {
            const auto& sub = statement.as<BasicSubroutineStatement>();
            std::string key;
            if (!moduleNamespace)
                key = sub.name.written;
            else
                key = *moduleNamespace + (sub.exported ? "." : ".$") + sub.name.written;
            BasicSubroutine entry;
            entry.parameters.reserve(sub.parameters.size());
            for (const BasicName& parameter : sub.parameters) {
                entry.parameters.push_back(parameter.written);
                // A parameter without an id is interned by its lower-cased text, so parameterIds
                // stays parallel to parameters.
                entry.parameterIds.push_back(parameter.id ? parameter.id
                                                          : BasicNameTable::intern(parameter.lowercased));
            }
            // The entry points into the syntax tree, so the statement list must outlive this
            // registry entry.
            entry.body = &sub.body;
            entry.moduleNamespace = moduleNamespace;
            entry.declarationLocation = statement.location;
            subroutines[lowercasedKey(key)] = std::move(entry);
            break;
        }
        default: break;
        }
    }
}

void BasicRuntime::checkWallClock(double now)
{
    // Waits recorded in dispatchExcludedWaitSeconds are not charged. A negative elapsed time
    // counts as zero, so an executionTimeout of zero or less throws on every check.
    const double elapsed = now - dispatchStartedAtUptime - dispatchExcludedWaitSeconds;
    if (executionTimeout <= std::max(elapsed, 0.0))
        throw executionLimitError(BasicExecutionLimitKind::wallClockTimeout);
}

void BasicRuntime::runDebuggerGate()
{
    bool mustEnd = false;
    {
        // The scope ends before the cancellation below, so the meter covers only the debugger
        // call.
        const BasicWaitMeter meter(dispatchExcludedWaitSeconds);
        auto build = [this] { return debugDetails(); };
        // The details are passed as a callable rather than a value, so the session decides whether
        // to build them. The reported depth adds pending calls to the call stack.
        mustEnd = debugSession->beforeStatement(currentSourceLocation(), callStack.size() + pendingCallCount(),
                                                executedStatements, build);
    }
    // A debugger request to end becomes a cancellation, which passGate checks right after this
    // call.
    if (mustEnd) cancellation->cancel();
}

// Returns false without counting when the run is cancelled or ended. Throws when this dispatch has
// spent its statement budget. Reads the clock when it is due and lets a debug session pause. Only
// then does it count the statement and set how far the fast path may run.
bool BasicRuntime::passGate(const BasicStatement& statement)
{
    if (cancellation->isCancelled() || programEnded) return false;
    // Updated before the limit checks, so it points at this statement even when one of them
    // throws.
    currentLocation_ = &statement.location;
    if (statementsInCurrentDispatch >= statementLimit)
        throw executionLimitError(BasicExecutionLimitKind::statementBudget);
    if (clockDue_ || executedStatements >= clockAt_) readClockForGate();
    if (debugSession && !debugSession->passesQuietly(statement.location, executedStatements)) {
        runDebuggerGate();
        // The debugger may have cancelled the run; the statement is then not counted.
        if (cancellation->isCancelled()) return false;
    }
    executedStatements += 1;
    statementsInCurrentDispatch += 1;
    // The fast path may run until the budget or the next clock reading is due.
    gateLimit_ =
        debugSession ? -1 : std::min(statementLimit, statementsInCurrentDispatch + (clockAt_ - executedStatements));
    return true;
}

void BasicRuntime::readClockForGate()
{
    clockDue_ = false;
    // The next reading comes after statementsPerClockReading more statements. Clearing clockDue_
    // leaves the count as the only trigger until something sets the flag again.
    clockAt_ = executedStatements + statementsPerClockReading;
    checkWallClock(systemUptime());
}

void BasicRuntime::registerEventHandler(const std::string& eventKey, std::string handlerName)
{
    // Inside a module, the handler name takes the same "namespace.$name" form that
    // registerSubroutines gives a non-exported Sub, before lower-casing.
    if (activeModuleNamespace) handlerName = *activeModuleNamespace + ".$" + handlerName;
    graphicsEventHandlers[eventKey] = std::move(handlerName);
    // Setting a tick handler configures the timer with the current interval, active unless the
    // timer is paused.
    if (eventKey == "tick" && timerDriver) timerDriver->configure(timerIntervalMilliseconds, !timerPaused);
}

void BasicRuntime::assignMember(const BasicAssignmentStatement& statement, const BasicValue* value)
{
    const BasicMemberCache& cache = basicMemberCache(statement.target->as<BasicMemberExpression>());
    // A null value means the right side is a bare name to use as the handler. This path
    // dereferences cache.eventKey, so it is only for members that have an event key.
    if (!value) {
        registerEventHandler(*cache.eventKey, statement.value->as<BasicVariableExpression>().name.written);
        return;
    }
    // Text assigned to an event member is the handler name. Any other value, or any member without
    // an event key, goes to writeMember.
    if (cache.eventKey && value->isText()) {
        registerEventHandler(*cache.eventKey, std::string(value->textPayload()));
        return;
    }
    writeMember(cache, *value);
}

void BasicRuntime::exportValue(const BasicExportValueStatement& statement, BasicValue value)
{
    // For example, module "Geo" exporting Pi gives the key "geo.pi". This needs an active module
    // namespace, and the value is also set as a variable under its written name.
    const std::string key = lowercasedKey(*activeModuleNamespace) + "." + statement.name.lowercased;
    exportedModuleValues.insert(key);
    properties[key] = value;
    setVariable(statement.name.written, std::move(value));
}

void BasicRuntime::enterModule(const BasicModuleStatement& statement)
{
    // Saves the outer namespace and the loop depth, so leaveModule can restore both.
    moduleFrames_.push_back(ModuleFrame{std::move(activeModuleNamespace), loopFrames.size()});
    activeModuleNamespace = statement.namespaceName;
}

void BasicRuntime::leaveModule()
{
    // Must pair with an earlier enterModule, because it reads the last frame without checking that
    // one exists.
    ModuleFrame& frame = moduleFrames_.back();
    activeModuleNamespace = std::move(frame.outerNamespace);
    // A Return at the module's top level may leave loops of the module.
    if (loopFrames.size() > frame.loopFrameCount) loopFrames.resize(frame.loopFrameCount);
    moduleFrames_.pop_back();
}

// Leaves frames innermost first until `count` remain; does nothing when there are already `count`
// or fewer.
void BasicRuntime::leaveModules(std::size_t count)
{
    while (moduleFrames_.size() > count) leaveModule();
}
