// Statement execution: the per-statement gate, each kind of statement and the Sub registry.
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

void BasicRuntime::registerSubroutines(const BasicStatementList& statements,
                                       const std::optional<std::string>& moduleNamespace)
{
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
                entry.parameterIds.push_back(parameter.id ? parameter.id
                                                          : BasicNameTable::intern(parameter.lowercased));
            }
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
    const double elapsed = now - dispatchStartedAtUptime - dispatchExcludedWaitSeconds;
    if (executionTimeout <= std::max(elapsed, 0.0))
        throw executionLimitError(BasicExecutionLimitKind::wallClockTimeout);
}

void BasicRuntime::runDebuggerGate()
{
    bool mustEnd = false;
    {
        const BasicWaitMeter meter(dispatchExcludedWaitSeconds);
        auto build = [this] { return debugDetails(); };
        mustEnd = debugSession->beforeStatement(currentSourceLocation(), callStack.size() + pendingCallCount(),
                                                executedStatements, build);
    }
    if (mustEnd) cancellation->cancel();
}

namespace {

inline const BasicStatement& statementOf(const BasicStatementPointer& pointer) { return *pointer; }
inline const BasicStatement& statementOf(const BasicStatement* pointer) { return *pointer; }

} // namespace

bool BasicRuntime::passGate(const BasicStatement& statement)
{
    if (cancellation->isCancelled() || programEnded) return false;
    currentLocation_ = &statement.location;
    if (statementsInCurrentDispatch >= statementLimit)
        throw executionLimitError(BasicExecutionLimitKind::statementBudget);
    if (clockDue_ || executedStatements >= clockAt_) readClockForGate();
    if (BasicDebugSession* const session = debugSession.get()) {
        if (!session->passesQuietly(statement.location, executedStatements)) {
            runDebuggerGate();
            if (cancellation->isCancelled()) return false;
        }
        executedStatements += 1;
        statementsInCurrentDispatch += 1;
        // An attached debugger keeps the attention word raised, so that every statement comes here.
        cancellation->requestAttention();
        return true;
    }
    executedStatements += 1;
    statementsInCurrentDispatch += 1;
    // The fast path may run until the budget or the next clock reading is due.
    gateLimit_ = std::min(statementLimit, statementsInCurrentDispatch + (clockAt_ - executedStatements));
    cancellation->clearAttentionRequest();
    return true;
}

template <class Statements> BasicFlow BasicRuntime::runStatementSequence(const Statements& statements)
{
    if (statements.empty()) return BasicFlow::normal();
    checkNativeStack();
    for (const auto& element : statements) {
        const BasicStatement& statement = statementOf(element);
        if (!passGate(statement)) return BasicFlow::normal();
        BasicFlow flow = executeStatement(statement);
        // A statement that called into the library may have taken long: the clock is read
        // right after it instead of at the next countdown.
        if (clockDue_) [[unlikely]]
            readClockForGate();
        if (flow.isReturned()) return flow;
    }
    return BasicFlow::normal();
}

void BasicRuntime::readClockForGate()
{
    clockDue_ = false;
    clockAt_ = executedStatements + statementsPerClockReading;
    checkWallClock(systemUptime());
}

BasicFlow BasicRuntime::executeStatement(const BasicStatement& statement)
{
    currentLocation_ = &statement.location;
    switch (statement.kind) {
    case BasicStatementKind::assignment: return executeAssignment(statement.as<BasicAssignmentStatement>());
    case BasicStatementKind::expression: return executeExpressionStatement(statement.as<BasicExpressionStatement>());
    case BasicStatementKind::conditional: return executeConditional(statement.as<BasicConditionalStatement>());
    case BasicStatementKind::forLoop: return executeForLoop(statement.as<BasicForLoopStatement>());
    case BasicStatementKind::whileLoop: return executeWhileLoop(statement.as<BasicWhileLoopStatement>());
    case BasicStatementKind::subroutine:
    case BasicStatementKind::importLibrary: return BasicFlow::normal();
    case BasicStatementKind::exportValue: return executeExportValue(statement.as<BasicExportValueStatement>());
    case BasicStatementKind::module: return executeModule(statement.as<BasicModuleStatement>());
    case BasicStatementKind::returnValue: {
        const auto& returnStatement = statement.as<BasicReturnStatement>();
        if (!returnStatement.value) return BasicFlow::returned(BasicValue());
        return BasicFlow::returned(evaluate(*returnStatement.value));
    }
    }
    return BasicFlow::normal();
}

void BasicRuntime::registerEventHandler(const std::string& eventKey, std::string handlerName)
{
    if (activeModuleNamespace) handlerName = *activeModuleNamespace + ".$" + handlerName;
    graphicsEventHandlers[eventKey] = std::move(handlerName);
    if (eventKey == "tick" && timerDriver) timerDriver->configure(timerIntervalMilliseconds, !timerPaused);
}

BasicFlow BasicRuntime::executeAssignment(const BasicAssignmentStatement& statement)
{
    const BasicExpression& target = *statement.target;
    if (target.kind == BasicExpressionKind::variable) {
        // The common case, kept free of the member machinery.
        const auto& variable = target.as<BasicVariableExpression>();
        const std::uint32_t id = variable.name.id ? variable.name.id : BasicNameTable::intern(variable.name.lowercased);
        if (assignSelfAddition(id, *statement.value)) return BasicFlow::normal();
        BasicValue value = evaluate(*statement.value);
        storeVariable(id, std::move(value));
        return BasicFlow::normal();
    }
    if (target.kind == BasicExpressionKind::member) {
        const BasicMemberCache& cache = basicMemberCache(target.as<BasicMemberExpression>());
        if (cache.eventKey) {
            const BasicExpression& valueExpression = *statement.value;
            if (valueExpression.kind == BasicExpressionKind::variable) {
                registerEventHandler(*cache.eventKey, valueExpression.as<BasicVariableExpression>().name.written);
                return BasicFlow::normal();
            }
            BasicValue value = evaluate(valueExpression);
            if (value.isText()) {
                registerEventHandler(*cache.eventKey, std::string(value.textPayload()));
                return BasicFlow::normal();
            }
            writeMember(cache, value);
            return BasicFlow::normal();
        }
    }
    assign(target, evaluate(*statement.value));
    return BasicFlow::normal();
}

bool BasicRuntime::assignSelfAddition(std::uint32_t id, const BasicExpression& value)
{
    // s = s + a + b ... with s holding a text: once the left side is a text every further "+"
    // concatenates, so the operands are evaluated in their order and appended to s's own buffer,
    // which grows in place instead of being copied for every statement. The variable's own
    // reference is dropped only after every operand was evaluated, so the result is the same.
    if (activeModuleNamespace) return false;
    constexpr std::size_t maximumOperands = 16;
    const BasicExpression* operands[maximumOperands];
    std::size_t count = 0;
    const BasicExpression* current = &value;
    while (const auto* binary = current->asIf<BasicBinaryExpression>()) {
        if (binary->op != BasicBinaryOperator::add || count == maximumOperands) return false;
        operands[count++] = binary->right.get();
        current = binary->left.get();
    }
    if (count == 0) return false;
    const auto* left = current->asIf<BasicVariableExpression>();
    if (!left) return false;
    const std::uint32_t leftId = left->name.id ? left->name.id : BasicNameTable::intern(left->name.lowercased);
    if (leftId != id) return false;
    const BasicValue* stored = findVariable(id);
    if (!stored) return false;
    if (stored->isNumber() && count == 1) {
        // x = x + e on a number: the sum when e gives a number, else the general rule.
        const double before = stored->numberPayload();
        BasicValue right = evaluate(*operands[0]);
        if (right.isNumber()) {
            storeVariable(id, BasicValue::number(before + right.numberPayload()));
        } else {
            storeVariable(id, applyBinary(BasicBinaryOperator::add, "+", BasicValue::number(before), right));
        }
        return true;
    }
    if (!stored->isText()) return false;
    BasicValue text = *stored;
    BasicValue values[maximumOperands];
    for (std::size_t index = 0; index < count; ++index) values[index] = evaluate(*operands[count - 1 - index]);
    if (const BasicValue* again = findVariable(id)) *const_cast<BasicValue*>(again) = BasicValue();
    for (std::size_t index = 0; index < count; ++index) text.appendTextForm(values[index]);
    storeVariable(id, std::move(text));
    return true;
}

BasicFlow BasicRuntime::executeExpressionStatement(const BasicExpressionStatement& statement)
{
    const BasicExpression& expression = *statement.expression;
    if (expression.kind == BasicExpressionKind::variable) {
        const auto& variable = expression.as<BasicVariableExpression>();
        const std::string& name = variable.name.lowercased;
        bool isSub = false;
        if (activeModuleNamespace) {
            const std::string ns = lowercasedKey(*activeModuleNamespace);
            isSub = subroutines.find(ns + ".$" + name) != subroutines.end() ||
                subroutines.find(ns + "." + name) != subroutines.end() || subroutines.find(name) != subroutines.end();
        } else {
            isSub = subroutines.find(name) != subroutines.end();
        }
        if (isSub) {
            invoke(variable.name.written, std::span<const BasicValue>());
            return BasicFlow::normal();
        }
    }
    evaluate(expression);
    return BasicFlow::normal();
}

BasicFlow BasicRuntime::executeConditional(const BasicConditionalStatement& statement)
{
    for (const BasicConditionalBranch& branch : statement.branches) {
        if (evaluate(*branch.condition).truthy()) return runStatementSequence(branch.body);
    }
    if (statement.elseBody) return runStatementSequence(*statement.elseBody);
    return BasicFlow::normal();
}

namespace {

struct LoopFrameGuard {
    std::vector<BasicLoopDiagnosticFrame>& frames;
    ~LoopFrameGuard()
    {
        if (!frames.empty()) frames.pop_back();
    }
};

} // namespace

BasicFlow BasicRuntime::executeForLoop(const BasicForLoopStatement& statement)
{
    const double start = requireNumber(evaluate(*statement.start), "For start");
    const double end = requireNumber(evaluate(*statement.end), "For end");
    double step = 1;
    if (statement.step) step = requireNumber(evaluate(*statement.step), "For step");
    if (step == 0) throw runtimeError("For loop Step cannot be zero.");

    pushLoopFrame("For");
    LoopFrameGuard guard{loopFrames};
    const std::size_t frameIndex = loopFrames.size() - 1;
    if (cancellation->isCancelled()) return BasicFlow::normal();
    const std::uint32_t id =
        statement.variable.id ? statement.variable.id : BasicNameTable::intern(statement.variable.lowercased);
    for (double counter = start;;) {
        if (programEnded) return BasicFlow::normal();
        if (step > 0 ? !(counter <= end) : !(counter >= end)) return BasicFlow::normal();
        loopFrames[frameIndex].iterations += 1;
        totalLoopIterations += 1;
        storeVariable(id, BasicValue::number(counter));
        BasicFlow flow = runStatementSequence(statement.body);
        if (flow.isReturned()) return flow;
        if (statementLimit < loopFrames[frameIndex].iterations)
            throw executionLimitError(BasicExecutionLimitKind::statementBudget);
        counter += step;
        if (cancellation->isCancelled()) return BasicFlow::normal();
    }
}

BasicFlow BasicRuntime::executeWhileLoop(const BasicWhileLoopStatement& statement)
{
    pushLoopFrame("While");
    LoopFrameGuard guard{loopFrames};
    const std::size_t frameIndex = loopFrames.size() - 1;
    if (cancellation->isCancelled()) return BasicFlow::normal();
    for (;;) {
        if (programEnded) return BasicFlow::normal();
        if (!evaluate(*statement.condition).truthy()) return BasicFlow::normal();
        loopFrames[frameIndex].iterations += 1;
        totalLoopIterations += 1;
        BasicFlow flow = runStatementSequence(statement.body);
        if (flow.isReturned()) return flow;
        if (statementLimit < loopFrames[frameIndex].iterations)
            throw executionLimitError(BasicExecutionLimitKind::statementBudget);
        if (cancellation->isCancelled()) return BasicFlow::normal();
    }
}

BasicFlow BasicRuntime::executeExportValue(const BasicExportValueStatement& statement)
{
    if (!activeModuleNamespace) throw runtimeError("Export declarations are only valid inside an imported .sb module.");
    BasicValue value = evaluate(*statement.value);
    const std::string key = lowercasedKey(*activeModuleNamespace) + "." + statement.name.lowercased;
    exportedModuleValues.insert(key);
    properties[key] = value;
    setVariable(statement.name.written, std::move(value));
    return BasicFlow::normal();
}

BasicFlow BasicRuntime::executeModule(const BasicModuleStatement& statement)
{
    std::optional<std::string> remembered = std::move(activeModuleNamespace);
    activeModuleNamespace = statement.namespaceName;
    struct Restore {
        BasicRuntime& runtime;
        std::optional<std::string>& remembered;
        ~Restore() { runtime.activeModuleNamespace = std::move(remembered); }
    } restore{*this, remembered};
    // The module's top-level statements without its Subs, which were registered beforehand.
    std::vector<const BasicStatement*> statements;
    statements.reserve(statement.body.size());
    for (const BasicStatementPointer& pointer : statement.body)
        if (pointer->kind != BasicStatementKind::subroutine) statements.push_back(pointer.get());
    runStatementSequence(statements);
    return BasicFlow::normal();
}
