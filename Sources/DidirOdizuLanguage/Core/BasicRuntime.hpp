#pragma once
// The run-state record of one run: counters and limits, variables and subroutines, the call
// stack and loop frames, the output channels, the input state, the providers and the debugger
// gate; the classic library keeps its own state in an opaque part (Library/BasicLibraryState.hpp).
// Internal to the core and the library. One thread uses it at a time.
//
// The statement lists given to execute(), registerSubroutines() and executeStatements() are
// referenced, not copied: they must outlive the record (subroutine bodies and source locations
// point into them).
#if defined(ORV_LANGUAGE_HOST) && !defined(ORV_LANGUAGE_INTERNALS)
#error "BasicRuntime is internal to the language library: hosts use Interpreter/BasicInterpreter.hpp"
#endif

#include "Core/BasicBuiltinArguments.hpp"
#include "Core/BasicExecutionCancellation.hpp"
#include "Core/BasicExecutionDefaults.hpp"
#include "Core/BasicExecutionDiagnosticContext.hpp"
#include "Core/BasicFlow.hpp"
#include "Core/BasicGraphicsConfiguration.hpp"
#include "Core/BasicGraphicsEvent.hpp"
#include "Core/BasicGraphicsInputEvent.hpp"
#include "Core/BasicGraphicsShape.hpp"
#include "Core/BasicLanguageError.hpp"
#include "Core/BasicLibraryRuntimeRegistry.hpp"
#include "Core/BasicSyntax.hpp"
#include "Core/BasicTextWindowConfiguration.hpp"
#include "Core/BasicTextWindowEvent.hpp"
#include "Core/BasicValue.hpp"
#include "Foundation/BasicSourceLocation.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class BasicDebugSession;
struct BasicCallSite;
struct BasicCode;
struct BasicInstruction;
class BasicLibraryRuntimeProvider;
class BasicRuntimeTimerDriver;
struct BasicBuiltinMember;
struct BasicMemberCache;
struct BasicCallCache;
struct BasicDebugSnapshotDetails;

// Hash of text keys that also finds std::string_view without building a std::string.
struct BasicTextKeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>()(text); }
};
template <class Value>
using BasicTextKeyMap = std::unordered_map<std::string, Value, BasicTextKeyHash, std::equal_to<>>;

// One running loop, for the limit diagnostics and the debugger.
struct BasicLoopDiagnosticFrame {
    std::string kind; // "For" or "While"
    BasicSourceLocation sourceLocation;
    std::int64_t iterations = 0;
    std::int64_t renderOperationsAtStart = 0;
};

// A declared Sub.
struct BasicSubroutine {
    mutable const BasicCode* code = nullptr; // compiled on first call
    std::vector<std::string> parameters; // as written
    std::vector<std::uint32_t> parameterIds; // interned lower-cased parameter names
    const BasicStatementList* body = nullptr; // points into the syntax tree
    std::optional<std::string> moduleNamespace;
    BasicSourceLocation declarationLocation;
};

// Base of the state the library keeps per run; the record owns it without knowing its type.
struct BasicRuntimeLibraryState {
    virtual ~BasicRuntimeLibraryState() = default;
};

class BasicRuntime {
public:
    // A record with the initial values of a run: default limits, a fresh cancellation flag,
    // "Main.sb" line 1 column 1 as the current location, uptime now as the dispatch start.
    BasicRuntime();
    ~BasicRuntime();
    BasicRuntime(const BasicRuntime&) = delete;
    BasicRuntime& operator=(const BasicRuntime&) = delete;

    // The most runtime invocations that may be nested.
    static constexpr std::int64_t maximumInvocationDepth = 64;
    // Arrays may hold arrays this many levels deep; a deeper store is a runtime error.
    static constexpr int maximumArrayNestingDepth = 256;

    // ---- fields of the record (in the order of the run-state table) --------------------
    std::string output;
    std::int64_t executedStatements = 0;
    std::int64_t statementsInCurrentDispatch = 0;
    double executionTimeout = BasicExecutionDefaults::dispatchTimeoutSeconds;
    double dispatchStartedAtUptime = 0;
    double dispatchExcludedWaitSeconds = 0;
    std::int64_t activeExecutionDispatchDepth = 0;
    std::int64_t executionDispatchSequence = 0;
    std::int64_t statementLimit = BasicExecutionDefaults::statementBudget;
    // variables: see getVariable / setVariable / variableFrames below.
    BasicTextKeyMap<BasicValue> properties; // lower-cased qualified name → value
    BasicTextKeyMap<BasicSubroutine> subroutines; // lower-cased key → Sub; filled by registerSubroutines
    std::optional<std::string> activeModuleNamespace;
    std::set<std::string> exportedModuleValues;
    std::int64_t subroutineDepthLimit = BasicExecutionDefaults::subroutineDepthLimit;
    std::int64_t activeCallDepthLimit = BasicExecutionDefaults::subroutineDepthLimit;
    std::int64_t callDepth = 0;
    std::int64_t invocationDepth = 0;
    // currentSourceLocation: see currentSourceLocation() / setCurrentSourceLocation().
    // The call stack as shown: Sub calls of the engine are written in only when something reads
    // it (see writePendingCalls); pendingCallCount() tells how many are not yet.
    std::vector<std::string> callStack;
    std::vector<BasicSourceLocation> callStackLocations;
    std::optional<std::string> activeEventType;
    std::int64_t eventDispatchDepth = 0;
    std::vector<BasicLoopDiagnosticFrame> loopFrames;
    std::int64_t totalLoopIterations = 0;
    std::int64_t renderOperationCount = 0;
    std::int64_t graphicsCallbackDepth = 0;
    bool observedReentrantRendering = false;
    std::function<std::optional<std::string>(const std::string& prompt)> inputProvider;
    std::function<void(const BasicTextWindowEvent&)> textWindowHandler;
    std::function<void(const BasicGraphicsEvent&)> graphicsWindowHandler;
    BasicGraphicsConfiguration graphicsConfiguration;
    std::map<std::string, std::string> graphicsEventHandlers; // event key → handler Sub name
    double graphicsMouseX = 0;
    double graphicsMouseY = 0;
    std::string graphicsLastKey;
    bool graphicsLeftButtonDown = false;
    bool graphicsRightButtonDown = false;
    bool graphicsMiddleButtonDown = false;
    bool graphicsX1ButtonDown = false;
    bool graphicsX2ButtonDown = false;
    std::string graphicsLastMouseButton;
    double graphicsMouseWheelDeltaX = 0;
    double graphicsMouseWheelDeltaY = 0;
    bool graphicsKeyRepeat = false;
    std::set<std::string> graphicsKeysDown;
    std::set<std::string> graphicsModifiersDown;
    std::string graphicsLastText;
    std::vector<std::string> programArguments;
    double timerIntervalMilliseconds = 1000;
    bool timerPaused = false;
    bool textWindowVisible = false;
    bool graphicsWindowVisible = false;
    bool programEnded = false;
    // Program.End: the gate stops the run quietly before the next statement.
    void endProgram() noexcept
    {
        programEnded = true;
        gateLimit_ = -1;
    }
    BasicLibraryRuntimeRegistry extensionRegistry;
    std::filesystem::path workingDirectory;
    std::shared_ptr<BasicExecutionCancellation> cancellation;
    std::function<void(double seconds)> programDelayHandler;
    std::shared_ptr<BasicRuntimeTimerDriver> timerDriver;
    std::shared_ptr<BasicDebugSession> debugSession;
    BasicTextWindowConfiguration textWindowConfiguration;
    // The state of the library objects (shapes, turtle, controls, stacks, File.LastError,
    // images, pixels, desktop); Library/BasicLibraryState.hpp defines and makes it.
    mutable std::unique_ptr<BasicRuntimeLibraryState> libraryState;

    // ---- the uptime clock of the run ---------------------------------------------------
    // Seconds of system uptime (a monotonic clock); cheap enough to read per statement.
    static double systemUptime() noexcept;

    // ---- dispatches and statements -----------------------------------------------------
    // Runs a statement list as one top-level dispatch of the main program: starts a dispatch,
    // registers the list's Subs, executes it. Throws the first error unchanged.
    void execute(const BasicStatementList& statements);
    // Starts a new dispatch: a fresh statement budget and wall-clock timer.
    void beginDispatch();
    // Brings the debugger's latest snapshot up to date at the end of a dispatch (no debugger: nothing).
    void refreshDebugSnapshot() noexcept;
    void registerSubroutines(const BasicStatementList& statements,
                             const std::optional<std::string>& moduleNamespace = std::nullopt);
    BasicFlow executeStatements(const BasicStatementList& statements);
    BasicLanguageError executionLimitError(BasicExecutionLimitKind limitKind);
    // Hands the prompt to the input provider; the wait is not counted against the time limit.
    std::optional<std::string> readInput(const std::string& prompt);
    // Calls a provider; the time of a marked bounded wait is not counted against the time limit.
    std::optional<BasicRuntimeValue> invokeProvider(BasicLibraryRuntimeProvider& provider, const std::string& member,
                                                    const std::vector<BasicRuntimeValue>& arguments);
    // Display name → display text of every variable and stored property, as the debugger shows them.
    std::map<std::string, std::string> debugVariableSnapshot() const;
    // "<kind> loop · iteration <n>" of the innermost loop, or nothing.
    std::optional<std::string> debugLoopDescription() const;
    static std::string qualifiedName(const BasicExpression& expression);

    const BasicSourceLocation& currentSourceLocation() const noexcept { return *currentLocation_; }
    void setCurrentSourceLocation(const BasicSourceLocation& location);

    // ---- variables and operators ---------------------------------------------------------
    // The value of a variable through the frames, or nothing when it was never set.
    std::optional<BasicValue> getVariable(std::string_view name) const;
    void setVariable(std::string_view name, BasicValue value);
    BasicValue evaluateBinary(std::string_view operatorText, const BasicValue& left, const BasicValue& right);
    static int compare(const BasicValue& left, const BasicValue& right);
    double requireNumber(const BasicValue& value, std::string_view name);
    BasicLanguageError runtimeError(std::string message,
                                    std::optional<BasicExecutionLimitClassification> classification = std::nullopt,
                                    std::optional<BasicExecutionLimitKind> reachedLimit = std::nullopt) const;
    static std::optional<std::pair<std::string, std::string>> extensionMember(std::string_view qualifiedName);
    // Writes the Sub calls not yet in callStack / callStackLocations into them.
    void writePendingCalls();
    std::size_t pendingCallCount() const noexcept { return callFrames_.size() - writtenCalls_; }
    BasicExecutionDiagnosticContext
    diagnosticContext(std::optional<BasicExecutionLimitClassification> classification = std::nullopt) const;

    // Member reads and writes (built-in properties, providers, stored properties).
    BasicValue readMember(std::string_view qualifiedName);
    void writeMember(std::string_view qualifiedName, const BasicValue& value);
    // The event key of an event property ("mousedown" for GraphicsWindow.MouseDown), or nothing.
    static std::optional<std::string> graphicsEventName(std::string_view qualifiedName);

    // Variable frames: frame 0 is the global frame; every Sub call pushes one.
    std::size_t variableFrameCount() const noexcept { return frameCount_; }
    // The variables of one frame (lower-cased name → value), for tests and tools.
    std::map<std::string, BasicValue> frameVariables(std::size_t frame) const;

    // ---- calls ----------------------------------------------------------------------------
    // Built-in members, then the program's Subs, then the providers; the name as written.
    BasicValue invoke(std::string_view name, std::span<const BasicValue> arguments);
    BasicValue invoke(std::string_view name, std::initializer_list<BasicValue> arguments)
    {
        return invoke(name, std::span<const BasicValue>(arguments.begin(), arguments.size()));
    }

    // ---- input handling ---------------------------------------------------------------------
    // Applies one input event to the input state and runs its handler (and a follow-up handler)
    // as a dispatch of its own. Throws the handler's error after restoring the call state.
    void handleGraphicsInput(const BasicGraphicsInputEvent& event);
    // Runs the handler registered under a lower-case event key, if any.
    void dispatchRegisteredEvent(std::string_view eventKey);

    // ---- shared operations of the built-in library ----------------------------------------
    void appendOutput(std::string_view text, bool newline);
    std::string stringArgument(std::span<const BasicValue> arguments, std::size_t index, std::string_view name);
    double argumentNumber(std::span<const BasicValue> arguments, std::size_t index, std::string_view name);
    std::vector<double> numericArguments(std::span<const BasicValue> arguments, std::size_t count,
                                         std::string_view name);
    static bool booleanValue(const BasicValue& value);
    void emitGraphics(const BasicGraphicsEvent& event);
    void emitGraphicsConfiguration();
    void emitTextWindow(const BasicTextWindowEvent& event);

private:
    // One Sub call: the Sub, its registers on the engine's value stack (parameters first) and
    // the name it was called by (for the call stack). A call the engine made itself also records
    // where its caller goes on.
    struct CallFrame {
        const BasicSubroutine* subroutine;
        BasicValue* parameters;
        const std::string_view* name; // of the call site, or of the native caller
        const BasicCode* callerCode = nullptr;
        const BasicInstruction* returnTo = nullptr; // after the call, whose operand `a` receives the result
        BasicValue* callerRegisters = nullptr;
        std::uint32_t registerCount; // of the Sub's code, emptied when it returns
        std::uint32_t loopFrameBytes = 0; // the size of the caller's loop frames
        std::uint16_t callerChunk = 0; // the value-stack chunk of the caller's registers
        std::uint8_t switchedNamespace : 1 = 0; // the caller's module namespace is on savedNamespaces_
        std::uint8_t newChunk : 1 = 0; // the Sub's registers start a chunk above callerChunk
    };
    static_assert(sizeof(CallFrame) == 64);

    // Variables by interned id. Fast paths for the global frame outside modules; everything else goes the slow way.
    const BasicValue* findVariable(std::uint32_t id) const
    {
        if (frameCount_ == 1 && !activeModuleNamespace) [[likely]]
            return id < globals_.size() && !globals_[id].isUnset() ? &globals_[id] : nullptr;
        return findVariableSlow(id);
    }
    void storeVariable(std::uint32_t id, BasicValue value)
    {
        if (frameCount_ == 1 && !activeModuleNamespace && id < globals_.size() && !globals_[id].isUnset()) [[likely]] {
            globals_[id] = std::move(value);
            return;
        }
        storeVariableSlow(id, std::move(value));
    }
    const BasicValue* findVariableSlow(std::uint32_t id) const;
    BasicValue* parameterSlot(std::uint32_t id) const; // in the frame of the running Sub
    void storeVariableSlow(std::uint32_t id, BasicValue value);
    BasicValue* globalSlotFor(std::uint32_t id);
    std::uint32_t moduleVariableId(std::uint32_t id) const;

    BasicValue applyBinary(BasicBinaryOperator op, std::string_view operatorText, const BasicValue& left,
                           const BasicValue& right);
    bool evaluateInPlaceArrayCall(const BasicCallExpression& call, std::string_view lowercasedName,
                                  std::span<BasicValue> arguments);
    BasicValue& variableSlotForUpdate(std::uint32_t id);
    void afterVariableUpdate(std::uint32_t id);
    BasicValue invokeCached(BasicCallCache& cache, std::span<const BasicValue> arguments);

    // The per-statement gate: false for a quiet stop (cancel or Program.End); throws at a limit.
    bool passGate(const BasicStatement& statement);
    void readClockForGate();
    // The wall clock is read before every this many statements, and right after a statement
    // that called a built-in member or a provider.
    static constexpr std::int64_t statementsPerClockReading = 1024;
    void clockReadingDue() noexcept
    {
        clockDue_ = true;
        gateLimit_ = -1;
    }
    void registerEventHandler(const std::string& eventKey, std::string handlerName);
    // A member target = value (null: the handler named by the assignment's variable is registered).
    void assignMember(const BasicAssignmentStatement& statement, const BasicValue* value);
    // Export Name = value inside a module.
    void exportValue(const BasicExportValueStatement& statement, BasicValue value);
    // A module's top-level statements run in its namespace; leaving puts back the namespace
    // and leaves the module's loops.
    void enterModule(const BasicModuleStatement& statement);
    void leaveModule();
    void leaveModules(std::size_t count); // down to `count` modules entered
    void checkWallClock(double now);
    void runDebuggerGate();
    void pushLoopFrame(const char* kind);

    BasicValue invokeBuiltin(const BasicBuiltinMember& builtin, std::string_view name,
                             std::span<const BasicValue> arguments);
    const BasicSubroutine* findSubroutine(std::string_view lowercasedName) const;
    const BasicSubroutine* resolveSubroutine(BasicCallCache& cache);
    BasicValue callSubroutine(const BasicSubroutine& subroutine, std::string_view name,
                              std::span<const BasicValue> arguments);

    // ---- the engine (Core/BasicRuntimeMachine.cpp) ---------------------------------------
    const BasicCode& compiledCode(const BasicStatementList& statements, std::span<const std::uint32_t> parameters,
                                  bool direct);
    const BasicCode& subroutineCode(const BasicSubroutine& subroutine);
    // Runs code whose registers start at `registers` (parameters filled in).
    BasicFlow runCode(const BasicCode& code, BasicValue* registers);
    // A window of `count` registers at `from`, or at the start of the next chunk of the value
    // stack when the current one is full (then current).
    BasicValue* stackWindow(BasicValue* from, std::size_t count);
    void useStackChunk(std::size_t chunk) noexcept;
    // The checks and bookkeeping of a Sub call.
    // `frame` names the Sub, its registers (arguments first) and, for a call the engine made,
    // where the caller goes on; `count` is the number of arguments.
    void enterSubroutine(CallFrame frame, std::size_t count);
    void leaveSubroutine();
    void unwindMachine(std::size_t frameBase);
    // Binds a call site to the Sub its name reaches now; false when the engine cannot call it
    // directly (no Sub, a module's Sub or namespace, another number of arguments).
    bool bindCallSite(BasicCallSite& site, const BasicInstruction& instruction);
    // Leaves the Sub of the innermost call the engine made; returns its frame (where the caller
    // goes on).
    CallFrame returnFromMachineFrame();
    void markGlobalSet(std::uint32_t id);
    void ensureGlobals(std::uint32_t highest);
    void storeElement(std::uint32_t id, const BasicExpression& target, BasicValue* keys, std::size_t count,
                      BasicValue& value);
    BasicValue binarySlow(const BasicInstruction& instruction, const BasicValue& left, const BasicValue& right);
    bool compareSlow(const BasicInstruction& instruction, const BasicValue& left, const BasicValue& right);
    std::optional<BasicValue> invokeProviderMember(BasicCallCache& cache, std::span<const BasicValue> arguments);
    BasicLanguageError unknownMethodError(std::string_view name) const;
    BasicLanguageError depthError(std::string message) const;
    void checkNativeStack() const;
    BasicLanguageError nestingError() const;
    void checkArrayNesting(const BasicValue& stored, std::size_t levelsAbove) const;
    BasicValue readMember(const BasicMemberCache& member);
    void writeMember(const BasicMemberCache& member, const BasicValue& value);
    void writeTextWindowProperty(std::string_view rest, const BasicValue& value);
    BasicDebugSnapshotDetails debugDetails() const;

    std::vector<BasicValue> globals_; // indexed by interned name id; never set: BasicValue::unset()
    std::vector<std::uint32_t> setGlobalIds_; // ids whose slot was ever set, in order
    std::vector<CallFrame> callFrames_; // the frames above the global frame, innermost last
    std::size_t writtenCalls_ = 0; // the first frames that are written into callStack
    std::vector<std::optional<std::string>> savedNamespaces_; // of callers, when a call switched it
    struct ModuleFrame {
        std::optional<std::string> outerNamespace;
        std::size_t loopFrameCount;
    };
    std::vector<ModuleFrame> moduleFrames_; // the modules whose top-level statements are running
    std::size_t frameCount_ = 1;
    BasicSourceLocation initialLocation_;
    const BasicSourceLocation* currentLocation_;
    std::uint64_t subroutineGeneration_ = 0;
    // The gate's fast path runs while statementsInCurrentDispatch stays below gateLimit_ and
    // nothing asks for attention; the slow path redoes every check in order.
    std::int64_t gateLimit_ = -1;
    std::int64_t clockAt_ = 0; // executedStatements at which the gate reads the clock again
    bool clockDue_ = false; // a call asked for a clock reading right after its statement
    std::unordered_map<const BasicStatementList*, std::unique_ptr<BasicCode>> compiled_[2]; // [direct]
    struct StackChunk {
        std::unique_ptr<BasicValue[]> values;
        std::size_t size;
    };
    std::vector<StackChunk> stackChunks_; // the value stack; chunks never move
    std::size_t stackChunk_ = 0; // the chunk stackTop_ is in
    BasicValue* stackTop_ = nullptr; // the first free register of the value stack
    BasicValue* stackEnd_ = nullptr; // the end of its current chunk
    // Where operands of each kind (BasicOperand) point: registers, globals, constants, registers.
    BasicValue* bases_[4] = {};
    static std::uint64_t nextSubroutineGeneration() noexcept;
};
