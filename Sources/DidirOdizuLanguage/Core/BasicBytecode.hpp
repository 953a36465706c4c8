#pragma once
// The register code a statement list is compiled to once per run (Core/BasicBytecodeCompiler)
// and that the engine runs (Core/BasicRuntimeMachine.cpp).
//
// An operand names a value: a register of the running code (temporary or parameter), a slot of
// the global frame or a constant. Its kind sits in the low two bits, its index from bit 4 on, so
// that with the kind cleared it is the byte offset of the 16-byte value.
#include "Core/BasicSyntax.hpp"
#include "Core/BasicValue.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

struct BasicCode;
struct BasicSubroutine;

namespace BasicOperand {
enum Kind : std::uint32_t { temporary = 0, global = 1, constant = 2, parameter = 3 };
constexpr std::uint32_t none = 0xFFFFFFFFu; // no destination: the result is dropped
constexpr std::uint32_t make(Kind kind, std::uint32_t index) { return (index << 4) | kind; }
constexpr Kind kind(std::uint32_t operand) { return static_cast<Kind>(operand & 3); }
constexpr std::uint32_t index(std::uint32_t operand) { return operand >> 4; }
constexpr std::uint32_t offset(std::uint32_t operand) { return operand & ~3u; }
static_assert(sizeof(BasicValue) == 16);
} // namespace BasicOperand

// An arithmetic op for operands of known kinds, so that the engine reaches them without decoding
// the kinds: the letters name the destination, the left and the right operand, R a register
// (temporary or parameter), G a global slot, K a number held in the instruction (its constant
// stays in `c` for the slow path). The order is that of BasicBytecodeShape::index.
#define BASIC_ARITHMETIC_SHAPES(X, name)                                                                               \
    X(name##RRR)                                                                                                       \
    X(name##RRG)                                                                                                       \
    X(name##RRK)                                                                                                       \
    X(name##RGR) X(name##RGG) X(name##RGK) X(name##GRR) X(name##GRG) X(name##GRK) X(name##GGR) X(name##GGG) X(name##GGK)

// A compare-and-branch op with a number held in place, for a left operand of known kind.
#define BASIC_COMPARE_SHAPES(X, name) X(name##ConstantR) X(name##ConstantG)

// One list per opcode, in the order of the dispatch table. A jump target is written as its
// distance from the jumping instruction.
#define BASIC_OPCODES(X)                                                                                               \
    X(statement) /* the per-statement gate; node: the statement */                                                     \
    X(clockCheck) /* reads the clock when a call made it due */                                                        \
    X(move) /* a = b */                                                                                                \
    X(loadVariable) /* a = the variable b (interned id) through the frames */                                          \
    X(storeVariable) /* the variable a (interned id) = b, through the frames */                                        \
    X(add) /* a = b + c; node: the binary expression (also for the ops below) */                                       \
    X(subtract)                                                                                                        \
    X(multiply)                                                                                                        \
    X(divide)                                                                                                          \
    X(modulo)                                                                                                          \
    X(addConstant) /* a = b + number, c the number's constant (also for the ops below) */                              \
    X(subtractConstant)                                                                                                \
    X(multiplyConstant)                                                                                                \
    X(divideConstant)                                                                                                  \
    X(moduloConstant)                                                                                                  \
    BASIC_ARITHMETIC_SHAPES(X, add) /* the same ops on registers, globals and numbers held in place (see below) */     \
    BASIC_ARITHMETIC_SHAPES(X, subtract)                                                                               \
    BASIC_ARITHMETIC_SHAPES(X, multiply)                                                                               \
    BASIC_ARITHMETIC_SHAPES(X, divide)                                                                                 \
    BASIC_ARITHMETIC_SHAPES(X, modulo)                                                                                 \
    X(addToGlobal) /* a = a + c, a a global and c a temporary (x = x + ...) */                                         \
    X(addConstantToGlobal) /* a = a + number, a a global (x = x + 1) */                                                \
    X(binary) /* a = b op c for the other operators */                                                                 \
    X(jumpUnlessLess) /* jump to a unless b < c (and the other fused compare-and-branch ops) */                        \
    X(jumpUnlessGreater)                                                                                               \
    X(jumpUnlessLessEqual)                                                                                             \
    X(jumpUnlessGreaterEqual)                                                                                          \
    X(jumpUnlessEqual)                                                                                                 \
    X(jumpUnlessNotEqual)                                                                                              \
    X(jumpUnlessLessConstant) /* jump to a unless b < number, c the number's constant (also below) */                  \
    X(jumpUnlessGreaterConstant)                                                                                       \
    X(jumpUnlessLessEqualConstant)                                                                                     \
    X(jumpUnlessGreaterEqualConstant)                                                                                  \
    X(jumpUnlessEqualConstant)                                                                                         \
    X(jumpUnlessNotEqualConstant)                                                                                      \
    BASIC_COMPARE_SHAPES(X, jumpUnlessLess) /* the same with b a register (R) or a global (G) */                       \
    BASIC_COMPARE_SHAPES(X, jumpUnlessGreater)                                                                         \
    BASIC_COMPARE_SHAPES(X, jumpUnlessLessEqual)                                                                       \
    BASIC_COMPARE_SHAPES(X, jumpUnlessGreaterEqual)                                                                    \
    BASIC_COMPARE_SHAPES(X, jumpUnlessEqual)                                                                           \
    BASIC_COMPARE_SHAPES(X, jumpUnlessNotEqual)                                                                        \
    X(jumpUnlessTrue) /* jump to a unless b is true */                                                                 \
    X(jumpIfTrue) /* jump to a if b is true */                                                                         \
    X(jump) /* jump to a */                                                                                            \
    X(truth) /* a = the truth of b as a boolean */                                                                     \
    X(negate) /* a = -b; node: the unary expression */                                                                 \
    X(plus) /* a = +b */                                                                                               \
    X(logicalNot) /* a = Not b */                                                                                      \
    X(index) /* a = b[c] */                                                                                            \
    X(member) /* a = the member read; node: the member expression */                                                   \
    X(call) /* a = the call with `count` arguments from temporary b on; node: the call expression */                   \
    X(callSubroutine) /* the same for a name that is no built-in; c: its call site (BasicCode::callSites) */           \
    X(setIndex) /* variable c [keys from temporary b, `count` of them] = temporary a; node: the target */              \
    X(appendToSelf) /* jump to a unless b holds a text, else temporary c = b (s = s + ... appended in place) */        \
    X(appendTexts) /* a = temporary b with the text forms of the `count` temporaries after it appended */              \
    X(setMember) /* the member target of the assignment in node = b (none: registers the handler named) */             \
    X(requireModule) /* an Export outside a module is an error; node: the Export statement */                          \
    X(exportValue) /* exports b under the name of the Export statement in node */                                      \
    X(enterModule) /* runs what follows in the namespace of the module statement in node */                            \
    X(leaveModule) /* back to the namespace and loops of before the module */                                          \
    X(jumpUnlessSubroutine) /* jump to a unless the variable expression in node names a Sub */                         \
    X(fail) /* a runtime error with the text constant b as its message */                                              \
    X(forNumber) /* requires a number in temporary a; node: the For statement, count: which bound */                   \
    X(forPrepare) /* temporaries a, a+1, a+2: counter, end, step; variable c (flags 1: an id); leave to b */           \
    X(forLoop) /* the next iteration of the For loop of forPrepare a, or leave to b */                                 \
    X(forLoopUp) /* the same with a step written as a positive number and c a slot */                                  \
    X(forLoopStatement) /* forLoop, then the gate of the body's first statement (node), past which it jumps */         \
    X(forLoopUpStatement) /* the same for forLoopUp */                                                                 \
    X(whilePrepare) /* enters a While loop; leave to a */                                                              \
    X(loopIteration) /* counts an iteration of the innermost loop */                                                   \
    X(loopIterationStatement) /* the same, then the gate of the next statement (node), which it skips */               \
    X(whileBack) /* back edge to a of a While loop, or leave to b */                                                   \
    X(loopEnd) /* leaves the innermost loop */                                                                         \
    X(returnValue) /* returns b (none: nothing) from the code; flags 1: reads the clock first when due */              \
    X(returnLocal) /* the same for b no global; flags 2: no loop of the code is open, 4: b a constant */               \
    X(end) /* the end of the code */

enum class BasicOpcode : std::uint8_t {
#define BASIC_OPCODE_ENUM(name) name,
    BASIC_OPCODES(BASIC_OPCODE_ENUM)
#undef BASIC_OPCODE_ENUM
};

namespace BasicBytecodeShape {
enum Letter : int { R = 0, G = 1, K = 2 };
// The position of a shape after the first (RRR) of its op; the destination is never K.
constexpr int index(Letter destination, Letter left, Letter right) { return destination * 6 + left * 3 + right; }
} // namespace BasicBytecodeShape

struct BasicInstruction {
    BasicOpcode op;
    std::uint8_t flags = 0; // see the opcode
    std::uint16_t count = 0;
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    std::uint32_t c = 0;
    const void* node = nullptr; // the syntax node the instruction came from
    double number = 0; // a constant right operand held in place (the ...Constant opcodes)
};

// The Sub a callSubroutine instruction reaches, bound on its first run for the run's table of
// Subs (`generation`); `unbound` is the table for which the engine cannot make the call itself.
struct BasicCallSite {
    std::uint64_t generation = 0;
    std::uint64_t unbound = 0;
    const BasicSubroutine* subroutine = nullptr;
    const BasicCode* code = nullptr; // the Sub's
    std::string_view name; // as written, for the call stack
};

// The compiled form of one statement list.
struct BasicCode {
    // What the list held when compiled: its size and the serial of its first statement.
    std::size_t statementCount = 0;
    std::uint64_t firstSerial = 0;
    std::vector<BasicInstruction> instructions;
    std::vector<BasicValue> constants;
    std::uint32_t registerCount = 0; // parameters first, then temporaries
    std::uint32_t highestGlobal = 0; // the highest global slot the code names directly
    std::vector<BasicExpressionPointer> calls; // calls the code makes that are not written as calls
    mutable std::vector<BasicCallSite> callSites; // bound by the engine as it runs
};
