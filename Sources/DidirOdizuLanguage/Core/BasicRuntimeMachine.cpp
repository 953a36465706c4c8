// The engine: runs compiled register code. Sub calls made by the code are register windows
// on the value stack, without native recursion; built-ins that call back into the program,
// event handlers and calls by name from native code (invoke) enter a nested run.
#include "Core/BasicRuntime.hpp"

#include "Core/BasicBytecode.hpp"
#include "Core/BasicBytecodeCompiler.hpp"
#include "Core/BasicModulo.hpp"
#include "Core/BasicRuntimeCaches.hpp"
#include "Foundation/BasicNameTable.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

namespace Operand = BasicOperand;

// A new chunk holds this many registers, or the window's size when that is larger.
constexpr std::size_t stackChunkSize = 4096;
// The value stack of a run holds at most this many registers (512 KB): 64 Sub calls deep, each
// with 512 registers. Code that needs more (tall expressions in deep recursion) stops with the
// nesting error.
constexpr std::size_t maximumStackRegisters = 32 * 1024;

// The shared null that readable returns for an unset slot.
const BasicValue nullValue;

// The value an operand names, given the bases of the operand kinds.
[[gnu::always_inline]] inline BasicValue& operandValue(BasicValue* const* bases, std::uint32_t operand)
{
    // An operand carries a kind, which picks one of the bases, and a byte offset from that base;
    // registers, constants and globals all resolve this way.
    return *reinterpret_cast<BasicValue*>(reinterpret_cast<char*>(bases[Operand::kind(operand)]) +
                                          Operand::offset(operand));
}

// A variable slot read as a value: never set reads as null.
inline const BasicValue& readable(const BasicValue& value) { return value.isUnset() ? nullValue : value; }

// The size of the loop frames in bytes, kept by a call so that a return compares without a division.
inline std::uint32_t loopFrameBytes(const std::vector<BasicLoopDiagnosticFrame>& frames) noexcept
{
    return static_cast<std::uint32_t>(reinterpret_cast<const char*>(std::to_address(frames.end())) -
                                      reinterpret_cast<const char*>(std::to_address(frames.begin())));
}

// Leaves the loops opened since the size was `bytes`.
inline void restoreLoopFrames(std::vector<BasicLoopDiagnosticFrame>& frames, std::uint32_t bytes)
{
    // With 3 frames recorded as bytes and 5 open now, the vector is cut back to 3; equal sizes
    // skip the resize.
    if (loopFrameBytes(frames) != bytes) [[unlikely]]
        frames.resize(bytes / sizeof(BasicLoopDiagnosticFrame));
}

// Same guard as in the invoke code: it raises invocationDepth for its scope and lowers it on every
// exit.
struct InvocationDepthGuard {
    std::int64_t& depth;
    explicit InvocationDepthGuard(std::int64_t& depth_) : depth(depth_) { depth += 1; }
    ~InvocationDepthGuard() { depth -= 1; }
};

} // namespace

// Caches compiled code per statement list and per direct flag; direct code resolves names itself
// and indirect code through the frames. The compiler gets a callback that checks the native stack.
const BasicCode& BasicRuntime::compiledCode(const BasicStatementList& statements,
                                            std::span<const std::uint32_t> parameters, bool direct)
{
    std::unique_ptr<BasicCode>& slot = compiled_[direct ? 1 : 0][&statements];
    // A list whose statements changed since (a new program in the same vector) is compiled anew.
    const std::uint64_t firstSerial = statements.empty() ? 0 : statements.front()->serial;
    // The cache is keyed by the list's address, so a vector reused for another program is caught
    // by its size or its first statement's serial: same length but a new first statement
    // recompiles.
    if (!slot || slot->statementCount != statements.size() || slot->firstSerial != firstSerial)
        slot = BasicBytecodeCompiler::compile(statements, parameters, direct, [this] { checkNativeStack(); });
    // Runs on every use, so the global slots always cover the highest global the code names.
    ensureGlobals(slot->highestGlobal);
    return *slot;
}

const BasicCode& BasicRuntime::subroutineCode(const BasicSubroutine& subroutine)
{
    // Compiled once per Sub and kept in it; only Subs outside modules get direct code.
    if (!subroutine.code)
        subroutine.code = &compiledCode(*subroutine.body, subroutine.parameterIds, !subroutine.moduleNamespace);
    return *subroutine.code;
}

void BasicRuntime::ensureGlobals(std::uint32_t highest)
{
    // Grows to the larger of highest + 1 and double the size: 8 slots and highest 8 give 16, and
    // highest 40 gives 41. New slots are unset, and the global base is refreshed since the storage
    // may move.
    if (highest < globals_.size()) return;
    globals_.resize(std::max<std::size_t>(highest + 1, globals_.size() * 2), BasicValue::unset());
    bases_[Operand::global] = globals_.data();
}

// Records a global the first time it is set, for every store that finds the slot unset.
void BasicRuntime::markGlobalSet(std::uint32_t id) { setGlobalIds_.push_back(id); }

[[gnu::always_inline]] inline void BasicRuntime::useStackChunk(std::size_t chunk) noexcept
{
    stackChunk_ = chunk;
    // stackEnd_ is one past the last register of the chunk now in use.
    stackEnd_ = stackChunks_[chunk].values.get() + stackChunks_[chunk].size;
}

[[gnu::always_inline]] inline BasicValue* BasicRuntime::stackWindow(BasicValue* from, std::size_t count)
{
    // A window that fits in the current chunk is used where it stands, so a call's argument
    // registers become the callee's first registers without copying.
    if (from && from + count <= stackEnd_) return from;
    // The next chunk, made or replaced when too small; the registers below never move.
    const std::size_t next = stackChunks_.empty() ? 0 : stackChunk_ + 1;
    std::size_t below = 0;
    for (std::size_t chunk = 0; chunk < next; ++chunk) below += stackChunks_[chunk].size;
    // The registers of all chunks up to the current one plus the new chunk may not pass
    // maximumStackRegisters. Seven 4096-register chunks plus one more reach exactly 32768 and
    // pass; with eight full chunks below, the next request throws. The first chunk is never
    // checked.
    if (next > 0 && below + std::max(stackChunkSize, count) > maximumStackRegisters) throw nestingError();
    // A missing chunk is appended, and one too small for count is replaced. Chunks are separate
    // allocations, so registers in lower chunks never move, and only chunks above the current one
    // are replaced.
    if (next == stackChunks_.size() || stackChunks_[next].size < count) {
        const std::size_t size = std::max(stackChunkSize, count);
        StackChunk chunk{std::make_unique<BasicValue[]>(size), size};
        if (next == stackChunks_.size())
            stackChunks_.push_back(std::move(chunk));
        else
            stackChunks_[next] = std::move(chunk);
    }
    // Callers restore the previous chunk themselves when the window is done.
    useStackChunk(next);
    return stackChunks_[next].values.get();
}

[[gnu::always_inline]] inline void BasicRuntime::enterSubroutine(CallFrame frame, std::size_t count)
{
    const BasicSubroutine& subroutine = *frame.subroutine;
    const std::string_view name = *frame.name;
    // Depth and argument count are checked before any state changes, so a throw here leaves no
    // frame to undo.
    if (callDepth >= activeCallDepthLimit) [[unlikely]]
        throw depthError("Maximum subroutine call depth (" + std::to_string(activeCallDepthLimit) +
                         ") exceeded. Execution was stopped to protect the runtime from stack exhaustion.");
    if (count != subroutine.parameters.size()) [[unlikely]]
        throw runtimeError("Subroutine '" + std::string(name) + "' expects " +
                           std::to_string(subroutine.parameters.size()) + " argument(s), received " +
                           std::to_string(count) + ".");
    callDepth += 1;
    // The namespace switches when either the caller runs in a module or the Sub belongs to one, so
    // a plain Sub called from a module does not run in the caller's namespace. The old value is
    // saved for leaveSubroutine.
    const bool switchNamespace = activeModuleNamespace || subroutine.moduleNamespace;
    frame.switchedNamespace = switchNamespace;
    callFrames_.push_back(frame);
    frameCount_ += 1;
    if (switchNamespace) [[unlikely]] {
        savedNamespaces_.push_back(std::move(activeModuleNamespace));
        activeModuleNamespace = subroutine.moduleNamespace;
    }
}

// Copies the frames not yet written into callStack and callStackLocations; writtenCalls_ counts
// those already copied, so each frame's name is built once, when this runs.
void BasicRuntime::writePendingCalls()
{
    for (; writtenCalls_ < callFrames_.size(); ++writtenCalls_) {
        const CallFrame& call = callFrames_[writtenCalls_];
        const std::string_view name = *call.name;
        // A module Sub called by a bare name is listed with its namespace: area in Geo is written
        // as Geo.area.
        if (call.subroutine->moduleNamespace && name.find('.') == std::string_view::npos)
            callStack.push_back(*call.subroutine->moduleNamespace + "." + std::string(name));
        else
            callStack.emplace_back(name);
        callStackLocations.push_back(call.subroutine->declarationLocation);
    }
}

[[gnu::always_inline]] inline void BasicRuntime::leaveSubroutine()
{
    const CallFrame& top = callFrames_.back();
    BasicValue* const parameters = top.parameters;
    const std::uint32_t registerCount = top.registerCount;
    const bool switchedNamespace = top.switchedNamespace;
    // frameCount_ is one more than callFrames_.size(), without a division.
    if (writtenCalls_ + 1 == frameCount_) [[unlikely]] {
        writtenCalls_ -= 1;
        if (!callStack.empty()) callStack.pop_back();
        if (!callStackLocations.empty()) callStackLocations.pop_back();
    }
    callFrames_.pop_back();
    frameCount_ -= 1;
    callDepth -= 1;
    // Restores the caller's namespace saved by enterSubroutine.
    if (switchedNamespace) [[unlikely]] {
        activeModuleNamespace = std::move(savedNamespaces_.back());
        savedNamespaces_.pop_back();
    }
    // The registers of the Sub are emptied: nothing it held outlives the call.
    for (std::uint32_t index = 0; index < registerCount; ++index) parameters[index].clear();
}

// Runs a Sub from native code. It takes a register window at stackTop_, copies the arguments in,
// pushes the frame, runs the code in a nested run and pops the frame on return or throw.
// RestoreStack puts stackTop_ and the chunk back on every exit.
BasicValue BasicRuntime::callSubroutine(const BasicSubroutine& subroutine, std::string_view name,
                                        std::span<const BasicValue> arguments)
{
    const BasicCode& code = subroutineCode(subroutine);
    BasicValue* const savedTop = stackTop_;
    const std::size_t savedChunk = stackChunk_;
    // The window holds at least the arguments even when the code needs fewer registers, since they
    // are copied in before the count is checked: 2 registers and 5 arguments give 5.
    BasicValue* window = stackWindow(stackTop_, std::max<std::size_t>(code.registerCount, arguments.size()));
    struct RestoreStack {
        BasicRuntime& runtime;
        BasicValue* top;
        std::size_t chunk;
        ~RestoreStack()
        {
            runtime.stackTop_ = top;
            runtime.useStackChunk(chunk);
        }
    } restoreStack{*this, savedTop, savedChunk};
    for (std::size_t index = 0; index < arguments.size(); ++index) window[index] = arguments[index];
    try {
        enterSubroutine(
            CallFrame{
                &subroutine, window, &name, {}, {}, {}, std::max<std::uint32_t>(code.registerCount, arguments.size())},
            arguments.size());
    } catch (...) {
        // A rejected call (depth or argument count) releases the copied arguments before the error
        // leaves.
        for (std::size_t index = 0; index < arguments.size(); ++index) window[index] = BasicValue();
        throw;
    }
    BasicFlow flow;
    try {
        // The frame is already pushed, so the run's frameCountBase includes it and the Sub's own
        // returns end the run instead of popping it.
        flow = runCode(code, window);
    } catch (...) {
        leaveSubroutine();
        throw;
    }
    leaveSubroutine();
    // A Sub that ends without returning a value gives null.
    return flow.isReturned() ? std::move(flow.value) : BasicValue();
}

BasicFlow BasicRuntime::executeStatements(const BasicStatementList& statements)
{
    // Names resolve in the code itself only where the frames cannot change their meaning.
    const bool direct = frameCount_ == 1 && !activeModuleNamespace;
    const BasicCode& code = compiledCode(statements, {}, direct);
    BasicValue* const savedTop = stackTop_;
    const std::size_t savedChunk = stackChunk_;
    BasicValue* window = stackWindow(stackTop_, code.registerCount);
    struct Restore {
        BasicRuntime& runtime;
        BasicValue* window;
        std::uint32_t count;
        BasicValue* top;
        std::size_t chunk;
        ~Restore()
        {
            // Every exit empties the window and gives the stack position and chunk back.
            for (std::uint32_t index = 0; index < count; ++index) window[index] = BasicValue();
            runtime.stackTop_ = top;
            runtime.useStackChunk(chunk);
        }
    } restore{*this, window, code.registerCount, savedTop, savedChunk};
    return runCode(code, window);
}

// Pops a frame pushed by op_call or op_callSubroutine, putting loop frames, depth, chunk and stack
// top back to the caller's. The frame is copied first because leaveSubroutine pops the element.
[[gnu::always_inline]] inline BasicRuntime::CallFrame BasicRuntime::returnFromMachineFrame()
{
    const CallFrame frame = callFrames_.back();
    restoreLoopFrames(loopFrames, frame.loopFrameBytes);
    leaveSubroutine();
    invocationDepth -= 1;
    useStackChunk(frame.callerChunk);
    stackTop_ = frame.callerRegisters + frame.callerCode->registerCount;
    return frame;
}

bool BasicRuntime::bindCallSite(BasicCallSite& bound, const BasicInstruction& instruction)
{
    // Gives up at once in a module, or when binding already failed for this generation, so a
    // failed site costs one lookup per generation. Only Subs outside modules whose parameter count
    // matches the instruction's are bound.
    if (activeModuleNamespace || bound.unbound == subroutineGeneration_) return false;
    BasicCallCache& cache = basicCallCache(*static_cast<const BasicCallExpression*>(instruction.node));
    const BasicSubroutine* subroutine = resolveSubroutine(cache);
    // Recorded before the checks so that a failure is remembered too.
    bound.unbound = subroutineGeneration_;
    if (!subroutine || subroutine->moduleNamespace || subroutine->parameters.size() != instruction.count) return false;
    bound.code = &subroutineCode(*subroutine);
    bound.subroutine = subroutine;
    bound.generation = subroutineGeneration_;
    return true;
}

// Pops this run's frames above frameBase after an exception, each with its loop frames, depth and
// chunk.
void BasicRuntime::unwindMachine(std::size_t frameBase)
{
    while (callFrames_.size() > frameBase) returnFromMachineFrame();
}

// Walks the keys, turning each level into a mutable array, and moves value into the last key. For
// a[1][2] = v with count 2, a becomes an array, its element 1 an array, and element 2 is set.
// count must be at least 1.
void BasicRuntime::storeElement(std::uint32_t id, const BasicExpression& target, BasicValue* keys, std::size_t count,
                                BasicValue& value)
{
    (void)target;
    checkArrayNesting(value, count);
    BasicValue& slot = variableSlotForUpdate(id);
    BasicValueArray* level = &slot.makeMutableArray();
    for (std::size_t position = 0; position + 1 < count; ++position)
        level = &level->slot(keys[position]).makeMutableArray();
    level->slot(keys[count - 1]) = std::move(value);
    afterVariableUpdate(id);
}

BasicValue BasicRuntime::binarySlow(const BasicInstruction& instruction, const BasicValue& left,
                                    const BasicValue& right)
{
    const auto& binary = *static_cast<const BasicBinaryExpression*>(instruction.node);
    // Unset operands read as null before the operator is applied.
    return applyBinary(binary.op, binary.operatorText, readable(left), readable(right));
}

bool BasicRuntime::compareSlow(const BasicInstruction& instruction, const BasicValue& left, const BasicValue& right)
{
    // Comparisons off the fast path take the truth of the full operator result.
    return binarySlow(instruction, left, right).truthy();
}

// Runs one dispatch loop over compiled instructions. Sub calls push a frame and switch code,
// registers and bases in place, and returns pop that frame. The loop ends when a return or end at
// the run's own base gives the result.
BasicFlow BasicRuntime::runCode(const BasicCode& entryCode, BasicValue* entryRegisters)
{
    // Label addresses indexed by opcode, for the computed gotos of DISPATCH.
    static const void* const labels[] = {
#define BASIC_OPCODE_LABEL(name) &&op_##name,
        BASIC_OPCODES(BASIC_OPCODE_LABEL)
#undef BASIC_OPCODE_LABEL
    };
    // Runs nest natively only through built-ins that call back and nested dispatches.
    checkNativeStack();
    // The calls above this one are the ones this run makes itself: a call from native code
    // leaves its frame before it returns or throws.
    const std::size_t frameBase = callFrames_.size();
    // A return with frameCount_ at this value belongs to the run itself and ends it rather than
    // popping an outer run's frame.
    const std::size_t frameCountBase = frameCount_;
    const BasicCode* code = &entryCode;
    BasicValue* registers = entryRegisters;
    const BasicInstruction* ip = code->instructions.data();
    BasicValue* const savedTop = stackTop_;
    const std::size_t loopBase = loopFrames.size();
    const std::size_t moduleBase = moduleFrames_.size();
    // The bases are saved because built-ins that call back run nested and point the bases at their
    // own registers.
    BasicValue* const savedRegisters = bases_[Operand::temporary];
    const BasicValue* const savedConstants = bases_[Operand::constant];
    stackTop_ = registers + code->registerCount;
    bases_[Operand::temporary] = bases_[Operand::parameter] = registers;
    bases_[Operand::constant] = const_cast<BasicValue*>(code->constants.data());
    bases_[Operand::global] = globals_.data();
    gateLimit_ = -1;
    // Program.End and a due clock reading lower gateLimit_; only a cancel comes from outside.
    const BasicExecutionCancellation* const cancel = cancellation.get();
    BasicFlow result;

    auto at = [this](std::uint32_t operand) __attribute__((always_inline))->BasicValue&
    {
        return operandValue(bases_, operand);
    };
    // Stores into a register or a global slot (only global slots are ever unset: a slot set
    // for the first time is recorded).
    auto put = [this](std::uint32_t operand, BasicValue value) __attribute__((always_inline))
    {
        BasicValue& slot = operandValue(bases_, operand);
        if (slot.isUnset()) [[unlikely]]
            markGlobalSet(Operand::index(operand));
        slot = std::move(value);
    };
    auto putNumber = [this](std::uint32_t operand, double number) __attribute__((always_inline))
    {
        // replaceByNumber's true result is taken, like put's isUnset test, as a first set of a
        // global.
        if (operandValue(bases_, operand).replaceByNumber(number)) [[unlikely]]
            markGlobalSet(Operand::index(operand));
    };
    // A temporary operand is emptied once used, so that it holds no text or array a later
    // in-place change would have to copy.
    auto drop = [this](std::uint32_t operand) __attribute__((always_inline))
    {
        if (Operand::kind(operand) == Operand::temporary) operandValue(bases_, operand) = BasicValue();
    };
    // The caller's slot that receives a Sub's result, `destination`: a global or one of the
    // caller's registers.
    auto callerSlot = [this](const CallFrame& frame, std::uint32_t destination) __attribute__((always_inline))
                          ->BasicValue&
    {
        // Resolved against the caller's registers, since bases_ still point at the Sub's window
        // when it returns.
        BasicValue* const base =
            Operand::kind(destination) == Operand::global ? globals_.data() : frame.callerRegisters;
        return *reinterpret_cast<BasicValue*>(reinterpret_cast<char*>(base) + Operand::offset(destination));
    };
    auto useFrame = [this](BasicValue * frameRegisters, const BasicCode* frameCode) __attribute__((always_inline))
    {
        // The global base is left alone; it is the same for every frame.
        bases_[Operand::temporary] = bases_[Operand::parameter] = frameRegisters;
        bases_[Operand::constant] = const_cast<BasicValue*>(frameCode->constants.data());
    };

// DISPATCH jumps to the current instruction's label, NEXT to the following one, and JUMP to an
// index in the current code's instructions.
#define DISPATCH() goto* labels[static_cast<unsigned>(ip->op)]
#define NEXT()                                                                                                         \
    do {                                                                                                               \
        ++ip;                                                                                                          \
        DISPATCH();                                                                                                    \
    } while (0)
#define JUMP(target)                                                                                                   \
    do {                                                                                                               \
        ip = code->instructions.data() + (target);                                                                     \
        DISPATCH();                                                                                                    \
    } while (0)

    try {
        DISPATCH();

    op_statement : {
        const auto& statement = *static_cast<const BasicStatement*>(ip->node);
        // Once the dispatch's statements reach gateLimit_ or a cancel arrives, passGate decides,
        // and a false answer stops the run quietly; otherwise the statement's location and
        // counters are updated here.
        if (statementsInCurrentDispatch >= gateLimit_ || cancel->isCancelled()) [[unlikely]] {
            if (!passGate(statement)) goto quietStop;
        } else {
            currentLocation_ = &statement.location;
            executedStatements += 1;
            statementsInCurrentDispatch += 1;
        }
        NEXT();
    }
    op_clockCheck:
        if (clockDue_) [[unlikely]]
            readClockForGate();
        NEXT();
    op_move : {
        const BasicValue& source = at(ip->b);
        // A plain source is copied in place, and replaceByPlain's true result marks a first set of
        // a global. Other sources are copied through readable, so an unset one is stored as null.
        if (source.isPlain()) [[likely]] {
            if (at(ip->a).replaceByPlain(source)) [[unlikely]]
                markGlobalSet(Operand::index(ip->a));
            NEXT();
        }
        put(ip->a, readable(source));
        NEXT();
    }
    op_loadVariable : {
        // A variable that findVariable does not find is loaded as null.
        const BasicValue* value = findVariable(ip->b);
        put(ip->a, value ? *value : BasicValue());
        NEXT();
    }
    op_storeVariable : {
        // The source register is moved from, leaving it empty.
        BasicValue value = std::move(at(ip->b));
        storeVariable(ip->a, std::move(value));
        NEXT();
    }

// When both operands are numbers the fast path runs. An expression that yields false, as for a
// zero divisor, falls to binarySlowPath, where applyBinary throws: 6 / 0 gives "Division by
// zero.". A text operand also goes there, so "a" + 1 concatenates.
#define ARITHMETIC(name, expression)                                                                                   \
    op_##name:                                                                                                         \
    {                                                                                                                  \
        const BasicValue& left = at(ip->b);                                                                            \
        const BasicValue& right = at(ip->c);                                                                           \
        if (left.isNumber() && right.isNumber()) [[likely]] {                                                          \
            const double x = left.numberPayload();                                                                     \
            const double y = right.numberPayload();                                                                    \
            (void)x;                                                                                                   \
            (void)y;                                                                                                   \
            if (expression) {                                                                                          \
                NEXT();                                                                                                \
            }                                                                                                          \
        }                                                                                                              \
        goto binarySlowPath;                                                                                           \
    }
        // The Constant forms take their right side from ip->number. The ConstantTemporary forms
        // read a temporary and write target at raw byte offsets, with no first-set check.
        ARITHMETIC(add, (putNumber(ip->a, x + y), true))
        ARITHMETIC(subtract, (putNumber(ip->a, x - y), true))
        ARITHMETIC(multiply, (putNumber(ip->a, x * y), true))
        ARITHMETIC(divide, (y != 0 && (putNumber(ip->a, x / y), true)))
        ARITHMETIC(modulo, (y != 0 && (putNumber(ip->a, basicModulo(x, y)), true)))
#undef ARITHMETIC

#define ARITHMETIC_CONSTANT(name, expression)                                                                          \
    op_##name##Constant:                                                                                               \
    {                                                                                                                  \
        const BasicValue& left = at(ip->b);                                                                            \
        if (left.isNumber()) [[likely]] {                                                                              \
            const double x = left.numberPayload();                                                                     \
            const double y = ip->number;                                                                               \
            (void)y;                                                                                                   \
            if (expression) {                                                                                          \
                NEXT();                                                                                                \
            }                                                                                                          \
        }                                                                                                              \
        goto binarySlowPath;                                                                                           \
    }
        ARITHMETIC_CONSTANT(add, (putNumber(ip->a, x + y), true))
        ARITHMETIC_CONSTANT(subtract, (putNumber(ip->a, x - y), true))
        ARITHMETIC_CONSTANT(multiply, (putNumber(ip->a, x * y), true))
        ARITHMETIC_CONSTANT(divide, (y != 0 && (putNumber(ip->a, x / y), true)))
        ARITHMETIC_CONSTANT(modulo, (y != 0 && (putNumber(ip->a, basicModulo(x, y)), true)))
#undef ARITHMETIC_CONSTANT

        // Registers (temporaries and parameters) are never unset.
#define ARITHMETIC_CONSTANT_TEMPORARY(name, expression)                                                                \
    op_##name##ConstantTemporary:                                                                                      \
    {                                                                                                                  \
        char* const base = reinterpret_cast<char*>(bases_[Operand::temporary]);                                        \
        const BasicValue& left = *reinterpret_cast<const BasicValue*>(base + Operand::offset(ip->b));                  \
        if (left.isNumber()) [[likely]] {                                                                              \
            const double x = left.numberPayload();                                                                     \
            const double y = ip->number;                                                                               \
            BasicValue& target = *reinterpret_cast<BasicValue*>(base + ip->a);                                         \
            if (expression) {                                                                                          \
                NEXT();                                                                                                \
            }                                                                                                          \
        }                                                                                                              \
        goto binarySlowPath;                                                                                           \
    }
        ARITHMETIC_CONSTANT_TEMPORARY(add, (target.replaceByNumber(x + y), true))
        ARITHMETIC_CONSTANT_TEMPORARY(subtract, (target.replaceByNumber(x - y), true))
        ARITHMETIC_CONSTANT_TEMPORARY(multiply, (target.replaceByNumber(x * y), true))
        ARITHMETIC_CONSTANT_TEMPORARY(modulo, (y != 0 && (target.replaceByNumber(basicModulo(x, y)), true)))
#undef ARITHMETIC_CONSTANT_TEMPORARY
    op_addToGlobal : {
        // ip->a is a global operand but ip->c is a raw byte offset into the temporaries.
        BasicValue& target =
            *reinterpret_cast<BasicValue*>(reinterpret_cast<char*>(bases_[Operand::global]) + Operand::offset(ip->a));
        const BasicValue& right =
            *reinterpret_cast<const BasicValue*>(reinterpret_cast<char*>(bases_[Operand::temporary]) + ip->c);
        // A global holding a number is updated in place; an unset global is not a number, so its
        // first set goes through binarySlowPath, whose put records it.
        if (target.isNumber() && right.isNumber()) [[likely]] {
            target.setNumberPayload(target.numberPayload() + right.numberPayload());
            NEXT();
        }
        goto binarySlowPath;
    }
    op_addConstantToGlobal : {
        BasicValue& target =
            *reinterpret_cast<BasicValue*>(reinterpret_cast<char*>(bases_[Operand::global]) + Operand::offset(ip->a));
        if (target.isNumber()) [[likely]] {
            target.setNumberPayload(target.numberPayload() + ip->number);
            NEXT();
        }
        goto binarySlowPath;
    }
    op_binary:
    binarySlowPath : {
        // The result is computed before drop empties the operands it reads.
        BasicValue value = binarySlow(*ip, at(ip->b), at(ip->c));
        drop(ip->b);
        drop(ip->c);
        put(ip->a, std::move(value));
        NEXT();
    }

// Jump-unless tests: the fast path computes the condition and jumps to ip->a when it fails.
// Ordering tests use only == and <, so NaN follows those formulas: jumpUnlessGreaterEqual holds,
// since !(NaN < y) is true. Equality tests send NaN to compareSlow.
#define COMPARE(name, test, needsOrdinaryNumbers)                                                                      \
    op_##name:                                                                                                         \
    {                                                                                                                  \
        const BasicValue& left = at(ip->b);                                                                            \
        const BasicValue& right = at(ip->c);                                                                           \
        bool holds;                                                                                                    \
        if (left.isNumber() && right.isNumber() &&                                                                     \
            (!(needsOrdinaryNumbers) || (!std::isnan(left.numberPayload()) && !std::isnan(right.numberPayload()))))    \
            [[likely]] {                                                                                               \
            const double x = left.numberPayload();                                                                     \
            const double y = right.numberPayload();                                                                    \
            holds = (test);                                                                                            \
        } else {                                                                                                       \
            holds = compareSlow(*ip, left, right);                                                                     \
            drop(ip->b);                                                                                               \
            drop(ip->c);                                                                                               \
        }                                                                                                              \
        if (!holds) JUMP(ip->a);                                                                                       \
        NEXT();                                                                                                        \
    }
        // jumpUnlessLess with 3 and 5 holds and continues; with 5 and 3 it jumps to ip->a.
        COMPARE(jumpUnlessLess, x < y, false)
        COMPARE(jumpUnlessGreater, !(x == y) && !(x < y), false)
        COMPARE(jumpUnlessLessEqual, x == y || x < y, false)
        COMPARE(jumpUnlessGreaterEqual, !(x < y), false)
        COMPARE(jumpUnlessEqual, x == y, true)
        COMPARE(jumpUnlessNotEqual, x != y, true)
#undef COMPARE

        // The constant is never NaN.
#define COMPARE_CONSTANT(name, test, needsOrdinaryNumbers)                                                             \
    op_##name##Constant:                                                                                               \
    {                                                                                                                  \
        const BasicValue& left = at(ip->b);                                                                            \
        bool holds;                                                                                                    \
        if (left.isNumber() && (!(needsOrdinaryNumbers) || !std::isnan(left.numberPayload()))) [[likely]] {            \
            const double x = left.numberPayload();                                                                     \
            const double y = ip->number;                                                                               \
            holds = (test);                                                                                            \
        } else {                                                                                                       \
            holds = compareSlow(*ip, left, at(ip->c));                                                                 \
            drop(ip->b);                                                                                               \
        }                                                                                                              \
        if (!holds) JUMP(ip->a);                                                                                       \
        NEXT();                                                                                                        \
    }
        COMPARE_CONSTANT(jumpUnlessLess, x < y, false)
        COMPARE_CONSTANT(jumpUnlessGreater, !(x == y) && !(x < y), false)
        COMPARE_CONSTANT(jumpUnlessLessEqual, x == y || x < y, false)
        COMPARE_CONSTANT(jumpUnlessGreaterEqual, !(x < y), false)
        COMPARE_CONSTANT(jumpUnlessEqual, x == y, true)
        COMPARE_CONSTANT(jumpUnlessNotEqual, x != y, true)
#undef COMPARE_CONSTANT

    op_jumpUnlessTrue : {
        const BasicValue& value = at(ip->b);
        // A boolean is read directly; anything else by truthiness, with unset as null.
        const bool holds = value.isBoolean() ? value.booleanPayload() : readable(value).truthy();
        drop(ip->b);
        if (!holds) JUMP(ip->a);
        NEXT();
    }
    op_jumpIfTrue : {
        const BasicValue& value = at(ip->b);
        const bool holds = value.isBoolean() ? value.booleanPayload() : readable(value).truthy();
        drop(ip->b);
        if (holds) JUMP(ip->a);
        NEXT();
    }
    op_jump:
        JUMP(ip->a);
    op_truth : {
        const bool holds = readable(at(ip->b)).truthy();
        drop(ip->b);
        put(ip->a, BasicValue::boolean(holds));
        NEXT();
    }
    op_negate : {
        const BasicValue& value = at(ip->b);
        // A non-number goes through requireNumber, so True negates to -1 and null throws naming
        // "Unary minus".
        const double number = value.isNumber() ? value.numberPayload() : requireNumber(readable(value), "Unary minus");
        drop(ip->b);
        putNumber(ip->a, -number);
        NEXT();
    }
    op_plus : {
        const BasicValue& value = at(ip->b);
        const double number = value.isNumber() ? value.numberPayload() : requireNumber(readable(value), "Unary plus");
        drop(ip->b);
        putNumber(ip->a, number);
        NEXT();
    }
    op_logicalNot : {
        const bool holds = readable(at(ip->b)).truthy();
        drop(ip->b);
        put(ip->a, BasicValue::boolean(!holds));
        NEXT();
    }
    op_index : {
        // The container and key are read with unset as null; a missing element gives null.
        const BasicValue* element = readable(at(ip->b)).element(readable(at(ip->c)));
        BasicValue value = element ? *element : BasicValue();
        drop(ip->b);
        drop(ip->c);
        put(ip->a, std::move(value));
        NEXT();
    }
    op_member:
        // Read through the member cache made on the node's first evaluation.
        put(ip->a, readMember(basicMemberCache(*static_cast<const BasicMemberExpression*>(ip->node))));
        NEXT();

    // The general call path, also taken by op_callSubroutine when its fast checks fail.
    op_call : {
        const auto& call = *static_cast<const BasicCallExpression*>(ip->node);
        BasicCallCache& cache = basicCallCache(call);
        // The arguments are count consecutive registers starting at index ip->b.
        BasicValue* arguments = registers + Operand::index(ip->b);
        const std::size_t count = ip->count;
        const std::span<BasicValue> span(arguments, count);
        BasicValue value;
        // Array.SetValue or Array.RemoveValue on a variable changes the array in place; value
        // stays null.
        if (cache.inPlaceArrayCall != BasicCallCache::InPlaceArrayCall::none) {
            evaluateInPlaceArrayCall(call, cache.lowercasedName, span);
        } else {
            // Checked once here for all three kinds of callee, so a call at the limit throws
            // before resolving anything.
            if (invocationDepth >= maximumInvocationDepth)
                throw depthError("Maximum nested runtime invocation depth (" + std::to_string(maximumInvocationDepth) +
                                 ") exceeded. The call was stopped before exhausting the thread stack.");
            // Built-ins come first, then Subs (the cache test inline, resolveSubroutine on a miss
            // or in a module), then providers.
            if (cache.builtin) {
                InvocationDepthGuard guard(invocationDepth);
                value = invokeBuiltin(*cache.builtin, cache.writtenName, span);
            } else if (const BasicSubroutine* subroutine = !activeModuleNamespace && cache.runtime == this &&
                               cache.generation == subroutineGeneration_ && cache.subroutineCount == subroutines.size()
                           ? cache.subroutine
                           : resolveSubroutine(cache)) {
                // A register window: the arguments become the Sub's first registers. Only names
                // that are no built-in reach a Sub: the instruction is a callSubroutine.
                const BasicCode& callee = subroutineCode(*subroutine);
                const std::size_t callerChunk = stackChunk_;
                // The window starts at the argument registers when the callee's registers fit the
                // chunk. Otherwise it opens at the start of the next chunk, and the arguments are
                // moved there below.
                BasicValue* window = stackWindow(arguments, std::max<std::size_t>(callee.registerCount, count));
                // Raised by hand rather than by a guard because the frame outlives this block; the
                // return that pops it lowers the depth.
                invocationDepth += 1;
                try {
                    // returnTo is the next instruction, so returnTo[-1] is this call, whose ip->a
                    // the return reads as the destination.
                    CallFrame frame{subroutine,
                                    window,
                                    &code->callSites[ip->c].name,
                                    code,
                                    ip + 1,
                                    registers,
                                    std::max<std::uint32_t>(callee.registerCount, count),
                                    loopFrameBytes(loopFrames),
                                    static_cast<std::uint16_t>(callerChunk)};
                    // Tells op_returnLocal to go back to the caller's chunk.
                    frame.newChunk = window != arguments;
                    enterSubroutine(frame, count);
                } catch (...) {
                    // A rejected call undoes the depth and returns to the caller's chunk.
                    invocationDepth -= 1;
                    useStackChunk(callerChunk);
                    throw;
                }
                // In a new chunk the arguments move over.
                if (window != arguments)
                    for (std::size_t index = 0; index < count; ++index) window[index] = std::move(arguments[index]);
                // The callee runs in this same loop, with no native recursion.
                code = &callee;
                registers = window;
                stackTop_ = registers + code->registerCount;
                useFrame(registers, code);
                ip = code->instructions.data();
                DISPATCH();
            } else {
                InvocationDepthGuard guard(invocationDepth);
                // Providers come last; a provider miss is an unknown method.
                std::optional<BasicValue> provided = invokeProviderMember(cache, span);
                if (!provided) throw unknownMethodError(cache.writtenName);
                value = std::move(*provided);
            }
        }
        // Argument registers are emptied after a native call so they keep no text or arrays.
        for (std::size_t index = 0; index < count; ++index) arguments[index] = BasicValue();
        // Locals are not destroyed when the dispatch jumps away: a dropped result is released here.
        if (ip->a != Operand::none)
            put(ip->a, std::move(value));
        else
            value.clear();
        NEXT();
    }

    op_callSubroutine : {
        // A Sub outside modules called from outside modules with the right number of arguments
        // whose registers fit the chunk: everything else goes through op_call, which checks and
        // reports in the order of a call.
        if (invocationDepth >= maximumInvocationDepth || callDepth >= activeCallDepthLimit) [[unlikely]]
            goto op_call;
        // The call site remembers its Sub and code for one generation of the Sub table.
        BasicCallSite& site = code->callSites[ip->c];
        // A changed generation rebinds; inside a module bindCallSite always refuses, so the call
        // goes through op_call.
        if (site.generation != subroutineGeneration_ || activeModuleNamespace) [[unlikely]] {
            if (!bindCallSite(site, *ip)) goto op_call;
        }
        const BasicCode* const callee = site.code;
        BasicValue* const window = registers + Operand::index(ip->b);
        // No chunk switch here: a window that would pass the chunk's end goes through op_call,
        // which takes a new chunk.
        if (window + callee->registerCount > stackEnd_) [[unlikely]]
            goto op_call;
        // No arity or namespace work is needed, because bindCallSite only binds non-module Subs
        // with the right argument count and no namespace is active. The arguments already sit in
        // the window.
        callFrames_.push_back(CallFrame{site.subroutine, window, &site.name, code, ip + 1, registers,
                                        callee->registerCount, loopFrameBytes(loopFrames),
                                        static_cast<std::uint16_t>(stackChunk_)});
        // These are the same counters enterSubroutine and op_call raise, so the returns undo them
        // alike.
        frameCount_ += 1;
        callDepth += 1;
        invocationDepth += 1;
        code = callee;
        registers = window;
        stackTop_ = window + callee->registerCount;
        useFrame(registers, code);
        ip = code->instructions.data();
        DISPATCH();
    }

    op_setIndex : {
        // Keys are ip->count consecutive registers from index ip->b; they and the value are
        // emptied after the store.
        BasicValue* keys = registers + Operand::index(ip->b);
        BasicValue& value = at(ip->a);
        storeElement(ip->c, *static_cast<const BasicExpression*>(ip->node), keys, ip->count, value);
        for (std::size_t index = 0; index < ip->count; ++index) keys[index] = BasicValue();
        value = BasicValue();
        NEXT();
    }
    // Continues only when the value at ip->b is text, copying it into ip->c; otherwise it jumps to
    // ip->a.
    op_appendToSelf : {
        const BasicValue& stored = at(ip->b);
        if (!stored.isText()) JUMP(ip->a);
        at(ip->c) = stored;
        NEXT();
    }
    op_appendTexts : {
        BasicValue& text = at(ip->b);
        BasicValue* const operands = &text + 1;
        // The variable lets go of its text first, so that the buffer grows in place.
        BasicValue& stored = at(ip->a);
        // An unset global is left unset so that put still records its first set.
        if (!stored.isUnset()) stored = BasicValue();
        // With count 2, the two operand registers after text are appended in order and emptied.
        for (std::size_t index = 0; index < ip->count; ++index) {
            text.appendTextForm(operands[index]);
            operands[index] = BasicValue();
        }
        put(ip->a, std::move(text));
        text = BasicValue();
        NEXT();
    }
    op_setMember : {
        const auto& statement = *static_cast<const BasicAssignmentStatement*>(ip->node);
        // An absent operand passes no value to assignMember.
        if (ip->b == Operand::none) {
            assignMember(statement, nullptr);
        } else {
            assignMember(statement, &readable(at(ip->b)));
            drop(ip->b);
        }
        NEXT();
    }
    op_requireModule:
        if (!activeModuleNamespace)
            throw runtimeError("Export declarations are only valid inside an imported .sb module.");
        NEXT();
    op_exportValue:
        exportValue(*static_cast<const BasicExportValueStatement*>(ip->node), readable(at(ip->b)));
        drop(ip->b);
        NEXT();
    op_enterModule:
        enterModule(*static_cast<const BasicModuleStatement*>(ip->node));
        NEXT();
    op_leaveModule:
        leaveModule();
        NEXT();
    op_jumpUnlessSubroutine:
        // Jumps to ip->a when no Sub of that name is found, with the module lookup order of
        // findSubroutine.
        if (!findSubroutine(static_cast<const BasicVariableExpression*>(ip->node)->name.lowercased)) JUMP(ip->a);
        NEXT();
    op_fail:
        throw runtimeError(std::string(at(ip->b).textPayload()));

    op_forNumber : {
        static constexpr std::string_view names[] = {"For start", "For end", "For step"};
        BasicValue& value = at(ip->a);
        // ip->count, from 0 to 2, names the part in the error: an unset end reports "For end".
        if (!value.isNumber()) value.assignNumber(requireNumber(readable(value), names[ip->count]));
        NEXT();
    }
    // The loop frame is pushed before the first test, so it exists even when the loop is skipped.
    op_forPrepare : {
        const BasicValue* loop = &at(ip->a);
        // loop holds the counter, end and step in three consecutive registers.
        const double step = loop[2].numberPayload();
        if (step == 0) throw runtimeError("For loop Step cannot be zero.");
        pushLoopFrame("For");
        const double counter = loop[0].numberPayload();
        const double end = loop[1].numberPayload();
        // The loop is skipped when cancelled, when programEnded is set, or when the start is
        // already past the end in the step's direction. For i = 5 To 1 with step 1 tests 5 <= 1
        // and jumps to ip->b.
        if (cancel->isCancelled() || programEnded || (step > 0 ? !(counter <= end) : !(counter >= end))) JUMP(ip->b);
        loopFrames.back().iterations += 1;
        totalLoopIterations += 1;
        // A set flag stores the loop variable through storeVariable; otherwise it is written
        // straight into its operand.
        if (ip->flags)
            storeVariable(ip->c, BasicValue::number(counter));
        else
            putNumber(ip->c, counter);
        NEXT();
    }
    // Adds the step to the counter register in place, then tests it against the end in the step's
    // direction.
    op_forLoop : {
        BasicValue* loop = &at(ip->a);
        BasicLoopDiagnosticFrame& frame = loopFrames.back();
        // Stops once one loop's iterations pass statementLimit.
        if (statementLimit < frame.iterations) throw executionLimitError(BasicExecutionLimitKind::statementBudget);
        const double counter = loop[0].numberPayload() + loop[2].numberPayload();
        loop[0].setNumberPayload(counter); // the counter register only ever holds a number
        const double end = loop[1].numberPayload();
        // With counter 1, step 2 and end 5, the body runs for 1, 3 and 5; 7 fails 7 <= 5 and falls
        // through past the loop.
        if (cancel->isCancelled() || programEnded ||
            (loop[2].numberPayload() > 0 ? !(counter <= end) : !(counter >= end)))
            NEXT();
        frame.iterations += 1;
        totalLoopIterations += 1;
        if (ip->flags)
            storeVariable(ip->c, BasicValue::number(counter));
        else
            putNumber(ip->c, counter);
        JUMP(ip->b);
    }
    // The upward form tests only counter <= end and always writes the counter directly, reading
    // the loop registers at the raw byte offset ip->a.
    op_forLoopUp : {
        BasicValue* loop = reinterpret_cast<BasicValue*>(reinterpret_cast<char*>(bases_[Operand::temporary]) + ip->a);
        BasicLoopDiagnosticFrame& frame = loopFrames.back();
        if (statementLimit < frame.iterations) throw executionLimitError(BasicExecutionLimitKind::statementBudget);
        const double counter = loop[0].numberPayload() + loop[2].numberPayload();
        loop[0].setNumberPayload(counter);
        if (cancel->isCancelled() || programEnded || !(counter <= loop[1].numberPayload())) NEXT();
        frame.iterations += 1;
        totalLoopIterations += 1;
        putNumber(ip->c, counter);
        JUMP(ip->b);
    }
    op_whilePrepare:
        pushLoopFrame("While");
        // A cancelled or ended program skips the loop by jumping to ip->a.
        if (cancel->isCancelled() || programEnded) JUMP(ip->a);
        NEXT();
    op_loopIteration:
        loopFrames.back().iterations += 1;
        totalLoopIterations += 1;
        NEXT();
    op_whileBack:
        // Checks the iteration budget, leaves to ip->b on cancel or end, and otherwise jumps back
        // to ip->a.
        if (statementLimit < loopFrames.back().iterations)
            throw executionLimitError(BasicExecutionLimitKind::statementBudget);
        if (cancel->isCancelled() || programEnded) JUMP(ip->b);
        JUMP(ip->a);
    op_loopEnd:
        loopFrames.pop_back();
        NEXT();

    op_returnValue:
        if (ip->flags && clockDue_) [[unlikely]]
            readClockForGate();
        // At the run's own base the value leaves as the run's result; deeper, it is written into
        // the caller's destination.
        if (frameCount_ == frameCountBase) {
        returnFromRun:
            BasicValue returned;
            if (ip->b != Operand::none) {
                BasicValue& value = at(ip->b);
                // Temporaries are moved; variables are copied, with unset read as null.
                if (Operand::kind(ip->b) == Operand::temporary)
                    returned = std::move(value);
                else
                    returned = readable(value);
            }
            result = BasicFlow::returned(std::move(returned));
            goto finish;
        }
        // A return with no value makes the caller's destination null.
        if (ip->b == Operand::none) goto leaveFrame;
        {
            // The value goes straight into the caller's destination, which lies below the Sub's registers.
            const CallFrame& top = callFrames_.back();
            // returnTo[-1] is the call instruction; its ip->a is where the result goes, and it is
            // none when the result is dropped.
            const std::uint32_t destination = top.returnTo[-1].a;
            if (destination != Operand::none) {
                BasicValue& value = at(ip->b);
                BasicValue& slot = callerSlot(top, destination);
                if (Operand::kind(ip->b) == Operand::temporary) {
                    if (slot.isUnset()) [[unlikely]]
                        markGlobalSet(Operand::index(destination));
                    slot = std::move(value);
                } else {
                    BasicValue copy = readable(value);
                    if (slot.isUnset()) [[unlikely]]
                        markGlobalSet(Operand::index(destination));
                    slot = std::move(copy);
                }
            }
        }
        goto popFrame;
    op_returnLocal : {
        // In flags, bit 1 asks for a clock read when due, bit 2 skips restoring loop frames, and
        // bit 4 copies the value instead of moving it.
        if (ip->flags & 1 && clockDue_) [[unlikely]]
            readClockForGate();
        if (frameCount_ == frameCountBase) [[unlikely]]
            goto returnFromRun;
        const CallFrame& top = callFrames_.back();
        if (!(ip->flags & 2)) restoreLoopFrames(loopFrames, top.loopFrameBytes);
        // The value goes straight into the caller's destination, which lies below the Sub's registers.
        // A register of the Sub is emptied as it leaves: its value moves.
        BasicValue& value = at(ip->b);
        const std::uint32_t destination = top.returnTo[-1].a;
        if (destination != Operand::none) {
            BasicValue& slot = callerSlot(top, destination);
            // A number replaces the slot's content in place; a true result from replaceByNumber
            // marks a first set of a global.
            if (value.isNumber()) [[likely]] {
                if (slot.replaceByNumber(value.numberPayload())) [[unlikely]]
                    markGlobalSet(Operand::index(destination));
            } else {
                if (slot.isUnset()) [[unlikely]]
                    markGlobalSet(Operand::index(destination));
                if (ip->flags & 4)
                    slot = value;
                else
                    slot = std::move(value);
            }
        }
        code = top.callerCode;
        ip = top.returnTo;
        // The full leaveSubroutine runs when the frame switched namespace, opened a new chunk or
        // has its callStack entry written. Otherwise the inline pop below does the same work
        // without those cases.
        if (top.switchedNamespace || top.newChunk || writtenCalls_ + 1 == frameCount_) [[unlikely]] {
            registers = top.callerRegisters;
            const bool newChunk = top.newChunk;
            const std::uint32_t callerChunk = top.callerChunk;
            leaveSubroutine();
            invocationDepth -= 1;
            if (newChunk) useStackChunk(callerChunk);
        } else {
            // leaveSubroutine for a frame of this run that did not switch the namespace.
            for (BasicValue *slot = top.parameters, *end = slot + top.registerCount; slot != end; ++slot) slot->clear();
            registers = top.callerRegisters;
            callFrames_.pop_back();
            frameCount_ -= 1;
            callDepth -= 1;
            invocationDepth -= 1;
        }
        // Stack top and bases follow the caller's code and registers again.
        stackTop_ = registers + code->registerCount;
        useFrame(registers, code);
        DISPATCH();
    }
    // At the run's base the run ends with no returned value.
    op_end:
        // The end of a Sub gives back nothing.
        if (frameCount_ == frameCountBase) goto finish;
        goto leaveFrame;
    quietStop:
        // Cancel or Program.End: the run ends; a Sub in it gives back nothing to its caller,
        // whose statement ends at its next gate.
        if (frameCount_ == frameCountBase) goto finish;
        goto leaveFrame;
    leaveFrame : {
        // Nothing given back: the caller's destination becomes null.
        const CallFrame& top = callFrames_.back();
        const std::uint32_t destination = top.returnTo[-1].a;
        if (destination != Operand::none) {
            BasicValue& slot = callerSlot(top, destination);
            if (slot.isUnset()) [[unlikely]]
                markGlobalSet(Operand::index(destination));
            slot.clear();
        }
    }
    popFrame : {
        // returnFromMachineFrame without copying the frame.
        const CallFrame& top = callFrames_.back();
        code = top.callerCode;
        ip = top.returnTo;
        registers = top.callerRegisters;
        const std::uint32_t callerChunk = top.callerChunk;
        restoreLoopFrames(loopFrames, top.loopFrameBytes);
        leaveSubroutine();
        invocationDepth -= 1;
        // The chunk is switched only when the Sub ran in another chunk.
        if (callerChunk != stackChunk_) [[unlikely]]
            useStackChunk(callerChunk);
        stackTop_ = registers + code->registerCount;
        useFrame(registers, code);
        DISPATCH();
    }

    finish:;
    } catch (...) {
        // On any exception, this run's frames, entered modules and loop frames are undone, and the
        // saved stack top and bases are restored before rethrowing. Frames below frameBase, such
        // as callSubroutine's, are left to their owners.
        unwindMachine(frameBase);
        leaveModules(moduleBase);
        loopFrames.resize(loopBase);
        stackTop_ = savedTop;
        bases_[Operand::temporary] = bases_[Operand::parameter] = savedRegisters;
        bases_[Operand::constant] = const_cast<BasicValue*>(savedConstants);
        throw;
    }
#undef DISPATCH
#undef NEXT
#undef JUMP
    // A normal exit restores the same state; the run's frames are already popped by its returns.
    leaveModules(moduleBase);
    loopFrames.resize(loopBase);
    stackTop_ = savedTop;
    bases_[Operand::temporary] = bases_[Operand::parameter] = savedRegisters;
    bases_[Operand::constant] = const_cast<BasicValue*>(savedConstants);
    return result;
}
