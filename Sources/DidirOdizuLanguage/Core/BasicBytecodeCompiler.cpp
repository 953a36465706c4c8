/*
 * Compiles a statement list into register code in one forward pass. Compiler walks the statements,
 * and into() evaluates each expression into a destination operand chosen by its caller;
 * temporaries come from a counter that is reset to a saved mark afterwards, so registerCount ends
 * up as the peak in use. Forward jumps are emitted with an empty target and filled in by land()
 * once the target index is known. In direct mode, names become parameter registers or global slots
 * by interned id; otherwise loadVariable and storeVariable resolve them at run time. checkStack is
 * called before recursing into statement lists and tall expressions, and clockCheck follows
 * constructs that may have called code.
 */
#include "Core/BasicBytecodeCompiler.hpp"

#include "Core/BasicRuntimeCaches.hpp"
#include "Foundation/BasicNameTable.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Op = BasicOpcode;
namespace Operand = BasicOperand;

// A non-zero id on the name is used as it stands; zero means the name still has to be interned
// from its lower-cased text.
std::uint32_t nameId(const BasicName& name) { return name.id ? name.id : BasicNameTable::intern(name.lowercased); }

// Only calls, binary, unary and index expressions are looked into; every other kind, member reads
// included, counts as call-free. The result decides whether operands are copied early and whether
// a clockCheck is emitted.
bool containsCall(const BasicExpression& expression)
{
    switch (expression.kind) {
    case BasicExpressionKind::call: return true;
    case BasicExpressionKind::binary: {
        const auto& binary = expression.as<BasicBinaryExpression>();
        return containsCall(*binary.left) || containsCall(*binary.right);
    }
    case BasicExpressionKind::unary: return containsCall(*expression.as<BasicUnaryExpression>().operand);
    case BasicExpressionKind::index: {
        const auto& index = expression.as<BasicIndexExpression>();
        return containsCall(*index.base) || containsCall(*index.index);
    }
    default: return false;
    }
}

// The fused compare-and-branch of a comparison operator, or nothing.
bool branchOpcode(BasicBinaryOperator op, Op& opcode)
{
    switch (op) {
    case BasicBinaryOperator::less: opcode = Op::jumpUnlessLess; return true;
    case BasicBinaryOperator::greater: opcode = Op::jumpUnlessGreater; return true;
    case BasicBinaryOperator::lessEqual: opcode = Op::jumpUnlessLessEqual; return true;
    case BasicBinaryOperator::greaterEqual: opcode = Op::jumpUnlessGreaterEqual; return true;
    case BasicBinaryOperator::equal:
    case BasicBinaryOperator::doubleEqual: opcode = Op::jumpUnlessEqual; return true;
    case BasicBinaryOperator::notEqual: opcode = Op::jumpUnlessNotEqual; return true;
    default: return false;
    }
}

// Remainder and mod both compile to modulo; every other operator goes to the generic binary op,
// which carries the expression as its node.
Op arithmeticOpcode(BasicBinaryOperator op)
{
    switch (op) {
    case BasicBinaryOperator::add: return Op::add;
    case BasicBinaryOperator::subtract: return Op::subtract;
    case BasicBinaryOperator::multiply: return Op::multiply;
    case BasicBinaryOperator::divide: return Op::divide;
    case BasicBinaryOperator::remainder:
    case BasicBinaryOperator::mod: return Op::modulo;
    default: return Op::binary;
    }
}

// The form of an arithmetic or compare-and-branch opcode whose right operand is a number held in
// the instruction, or nothing.
bool constantOpcode(Op op, Op& opcode)
{
    switch (op) {
    case Op::add: opcode = Op::addConstant; return true;
    case Op::subtract: opcode = Op::subtractConstant; return true;
    case Op::multiply: opcode = Op::multiplyConstant; return true;
    case Op::divide: opcode = Op::divideConstant; return true;
    case Op::modulo: opcode = Op::moduloConstant; return true;
    case Op::jumpUnlessLess: opcode = Op::jumpUnlessLessConstant; return true;
    case Op::jumpUnlessGreater: opcode = Op::jumpUnlessGreaterConstant; return true;
    case Op::jumpUnlessLessEqual: opcode = Op::jumpUnlessLessEqualConstant; return true;
    case Op::jumpUnlessGreaterEqual: opcode = Op::jumpUnlessGreaterEqualConstant; return true;
    case Op::jumpUnlessEqual: opcode = Op::jumpUnlessEqualConstant; return true;
    case Op::jumpUnlessNotEqual: opcode = Op::jumpUnlessNotEqualConstant; return true;
    default: return false;
    }
}

// The form of a constant arithmetic opcode whose result is a temporary and whose left operand is
// a register, or nothing: the engine then reaches both without decoding their kinds.
bool temporaryOpcode(Op op, Op& opcode)
{
    switch (op) {
    case Op::addConstant: opcode = Op::addConstantTemporary; return true;
    case Op::subtractConstant: opcode = Op::subtractConstantTemporary; return true;
    case Op::multiplyConstant: opcode = Op::multiplyConstantTemporary; return true;
    case Op::moduloConstant: opcode = Op::moduloConstantTemporary; return true;
    default: return false;
    }
}

class Compiler {
public:
    // The parameters occupy the first registers, so with two parameters the first temporary has
    // index 2, and registerCount already covers them when the code uses no temporaries.
    Compiler(BasicCode& code, std::span<const std::uint32_t> parameters, bool direct,
             BasicFunctionRef<void()> checkStack)
        : code_(code), parameters_(parameters), direct_(direct), checkStack_(checkStack),
          nextTemporary_(static_cast<std::uint32_t>(parameters.size()))
    {
        code_.registerCount = nextTemporary_;
    }

    void statements(const BasicStatementList& list)
    {
        // The stack is checked once per non-empty list, before recursing, so each nested body
        // checks again.
        if (!list.empty()) checkStack_();
        for (const BasicStatementPointer& pointer : list) statement(*pointer);
    }

    // The closing end instruction is always appended, even for an empty list.
    void finish() { emit({Op::end}); }

private:
    using Fixups = std::vector<std::uint32_t>; // instructions whose `a` is a jump target to fill in

    BasicCode& code_;
    std::span<const std::uint32_t> parameters_;
    // Whether names are turned into register and slot operands now (true) or looked up by id when
    // the code runs (false); module bodies switch it off.
    bool direct_;
    BasicFunctionRef<void()> checkStack_;
    // The index of the next free temporary; resetting it to a saved mark lets later expressions
    // reuse the registers of finished ones.
    std::uint32_t nextTemporary_;
    Fixups* moduleReturns_ = nullptr; // a Return at a module's top level leaves only the module
    std::uint32_t openLoops_ = 0; // loops around the statement being compiled

    std::uint32_t here() const { return static_cast<std::uint32_t>(code_.instructions.size()); }
    // The returned index is the handle that fixups and later patches (for example `prepare`,
    // `back`) use to reach the instruction.
    std::uint32_t emit(BasicInstruction instruction)
    {
        code_.instructions.push_back(instruction);
        return here() - 1;
    }
    void land(const Fixups& fixups)
    {
        // Sets each recorded jump's `a` to the index of the instruction emitted next, that is the
        // absolute position where control should land.
        for (std::uint32_t at : fixups) code_.instructions[at].a = here();
    }

    std::uint32_t temporary()
    {
        const std::uint32_t index = nextTemporary_++;
        // Only the high-water mark is kept: for example, one parameter plus an expression that
        // needs three temporaries at once gives a registerCount of 4.
        code_.registerCount = std::max(code_.registerCount, nextTemporary_);
        return Operand::make(Operand::temporary, index);
    }
    std::uint32_t constant(BasicValue value)
    {
        // Every literal gets a fresh entry; equal constants are not merged.
        code_.constants.push_back(std::move(value));
        return Operand::make(Operand::constant, static_cast<std::uint32_t>(code_.constants.size() - 1));
    }

    // The operand of a name when the code resolves names itself.
    std::uint32_t variable(std::uint32_t id)
    {
        // A parameter shadows a global with the same id; for example, with parameters [7, 9], id 9
        // gives make(parameter, 1) = (1 << 4) | 3 = 19.
        for (std::size_t index = 0; index < parameters_.size(); ++index)
            if (parameters_[index] == id) return Operand::make(Operand::parameter, static_cast<std::uint32_t>(index));
        // A global's slot is its interned id itself, so id 12 gives (12 << 4) | 1 = 193, and
        // highestGlobal records the largest id named.
        code_.highestGlobal = std::max(code_.highestGlobal, id);
        return Operand::make(Operand::global, id);
    }

    // Where the value of `expression` can be read: a constant, a variable or a new temporary.
    std::uint32_t operand(const BasicExpression& expression)
    {
        // Literals and, in direct mode, variables are read in place with no instruction; only the
        // remaining kinds cost a temporary and an evaluation.
        switch (expression.kind) {
        case BasicExpressionKind::number:
            return constant(BasicValue::number(expression.as<BasicNumberExpression>().value));
        case BasicExpressionKind::string:
            return constant(BasicValue::text(expression.as<BasicStringExpression>().value));
        case BasicExpressionKind::boolean:
            return constant(BasicValue::boolean(expression.as<BasicBooleanExpression>().value));
        case BasicExpressionKind::variable:
            if (direct_) return variable(nameId(expression.as<BasicVariableExpression>().name));
            break;
        default: break;
        }
        // The temporary lies above the caller's mark, so it stays valid only until the caller
        // resets nextTemporary_.
        const std::uint32_t result = temporary();
        into(expression, result);
        return result;
    }

    // An operand read after `later` is evaluated: a variable is copied first when `later` may call
    // code that changes it (operands are evaluated from left to right).
    std::uint32_t operandBefore(const BasicExpression& expression, const BasicExpression& later)
    {
        const std::uint32_t result = operand(expression);
        const auto kind = Operand::kind(result);
        // Only global and parameter operands are copied. For example, in a + F(), `a` is moved
        // into a temporary before F runs, so the addition sees its earlier value.
        if ((kind == Operand::global || kind == Operand::parameter) && containsCall(later)) {
            const std::uint32_t copy = temporary();
            emit({Op::move, 0, 0, copy, result});
            return copy;
        }
        return result;
    }

    void into(const BasicExpression& expression, std::uint32_t destination)
    {
        // Only a tall subtree can recurse deep enough to matter.
        if (expression.depth > 32) checkStack_();
        // Temporaries used inside this expression are released at the end; the destination belongs
        // to the caller and is not affected.
        const std::uint32_t mark = nextTemporary_;
        switch (expression.kind) {
        case BasicExpressionKind::number:
        case BasicExpressionKind::string:
        case BasicExpressionKind::boolean: emit({Op::move, 0, 0, destination, operand(expression)}); break;
        case BasicExpressionKind::variable:
            if (direct_)
                emit({Op::move, 0, 0, destination, operand(expression)});
            else
                emit({Op::loadVariable, 0, 0, destination, nameId(expression.as<BasicVariableExpression>().name)});
            break;
        case BasicExpressionKind::member: emit({Op::member, 0, 0, destination, 0, 0, &expression}); break;
        case BasicExpressionKind::index: {
            const auto& index = expression.as<BasicIndexExpression>();
            // The key first, then the base.
            const std::uint32_t key = operandBefore(*index.index, *index.base);
            const std::uint32_t base = operand(*index.base);
            emit({Op::index, 0, 0, destination, base, key, &expression});
            break;
        }
        case BasicExpressionKind::call: call(expression.as<BasicCallExpression>(), destination); break;
        case BasicExpressionKind::unary: {
            const auto& unary = expression.as<BasicUnaryExpression>();
            const std::uint32_t value = operand(*unary.operand);
            // Any operator other than negate and plus compiles to logicalNot.
            Op op = Op::logicalNot;
            if (unary.op == BasicUnaryOperator::negate) op = Op::negate;
            if (unary.op == BasicUnaryOperator::plus) op = Op::plus;
            emit({op, 0, 0, destination, value, 0, &expression});
            break;
        }
        case BasicExpressionKind::binary: binary(expression.as<BasicBinaryExpression>(), destination); break;
        }
        nextTemporary_ = mark;
    }

    void binary(const BasicBinaryExpression& binary, std::uint32_t destination)
    {
        if (binary.op == BasicBinaryOperator::logicalAnd || binary.op == BasicBinaryOperator::logicalOr) {
            // The right side only when the left does not decide; the result is a boolean.
            const bool isAnd = binary.op == BasicBinaryOperator::logicalAnd;
            const std::uint32_t left = operand(*binary.left);
            const std::uint32_t decided = emit({isAnd ? Op::jumpUnlessTrue : Op::jumpIfTrue, 0, 0, 0, left});
            const std::uint32_t right = operand(*binary.right);
            emit({Op::truth, 0, 0, destination, right});
            const std::uint32_t done = emit({Op::jump});
            land({decided});
            emit({Op::move, 0, 0, destination, constant(BasicValue::boolean(!isAnd))});
            land({done});
            return;
        }
        const std::uint32_t left = operandBefore(*binary.left, *binary.right);
        const std::uint32_t right = operand(*binary.right);
        Op op = arithmeticOpcode(binary.op);
        // This covers x = x + y * 2 in direct mode: the destination is the global x and the right
        // side lands in a temporary. With x = x + F(), operandBefore copies x, so the left side no
        // longer equals the destination.
        if (op == Op::add && left == destination && Operand::kind(left) == Operand::global &&
            Operand::kind(right) == Operand::temporary)
            op = Op::addToGlobal;
        // A literal number on the right turns the op into its constant form, which holds the
        // number in place.
        emit(withNumber({op, 0, 0, destination, left, right, &binary}, *binary.right));
    }

    // The instruction in its constant form when its right operand is a number written in the code
    // (the constant stays in `c` for the slow path).
    static BasicInstruction withNumber(BasicInstruction instruction, const BasicExpression& right)
    {
        const auto* literal = right.asIf<BasicNumberExpression>();
        Op op;
        // A NaN literal, or an op without a constant form, leaves the instruction as built.
        if (literal && !std::isnan(literal->value) && constantOpcode(instruction.op, op)) {
            instruction.op = op;
            instruction.number = literal->value;
            const bool inRegister = Operand::kind(instruction.b) == Operand::temporary ||
                Operand::kind(instruction.b) == Operand::parameter;
            if (Operand::kind(instruction.a) == Operand::temporary && inRegister && temporaryOpcode(instruction.op, op))
                instruction.op = op;
            else if (instruction.op == Op::addConstant && instruction.a == instruction.b &&
                     Operand::kind(instruction.a) == Operand::global)
                instruction.op = Op::addConstantToGlobal;
        }
        return instruction;
    }

    void call(const BasicCallExpression& call, std::uint32_t destination)
    {
        // Argument temporaries are reserved in one contiguous block before any argument is
        // evaluated, so nested evaluations use registers above them and the call can find its
        // arguments at `first`, `first` + 1, and so on.
        const std::uint32_t mark = nextTemporary_;
        const std::uint32_t first = nextTemporary_;
        std::vector<std::uint32_t> arguments;
        for (std::size_t index = 0; index < call.arguments.size(); ++index) arguments.push_back(temporary());
        for (std::size_t index = 0; index < call.arguments.size(); ++index)
            into(*call.arguments[index], arguments[index]);
        // Built-ins come first whatever the run's Subs are; any other name may reach a Sub.
        const BasicCallCache& cache = basicCallCache(call);
        // Built-ins and in-place array calls are fixed at compile time; any other name gets a
        // callSite entry that starts unbound (generation 0) and holds the name as written.
        if (cache.builtin || cache.inPlaceArrayCall != BasicCallCache::InPlaceArrayCall::none) {
            emit({Op::call, 0, static_cast<std::uint16_t>(call.arguments.size()), destination,
                  Operand::make(Operand::temporary, first), 0, &call});
        } else {
            emit({Op::callSubroutine, 0, static_cast<std::uint16_t>(call.arguments.size()), destination,
                  Operand::make(Operand::temporary, first), static_cast<std::uint32_t>(code_.callSites.size()), &call});
            code_.callSites.push_back(BasicCallSite{0, 0, nullptr, nullptr, cache.writtenName});
        }
        // Only the destination stays live; the argument registers can be reused right after the
        // call.
        nextTemporary_ = mark;
    }

    // Jumps (fixups added to `whenFalse`) unless `condition` is true.
    void jumpUnless(const BasicExpression& condition, Fixups& whenFalse)
    {
        if (condition.depth > 32) checkStack_();
        const std::uint32_t mark = nextTemporary_;
        // Conditions compile straight to branches, without building a boolean first.
        if (const auto* binary = condition.asIf<BasicBinaryExpression>()) {
            Op op;
            if (binary->op == BasicBinaryOperator::logicalAnd) {
                // With And, both sides jump to the same false target, so each is tested only if
                // the one before it held.
                jumpUnless(*binary->left, whenFalse);
                jumpUnless(*binary->right, whenFalse);
                return;
            }
            if (binary->op == BasicBinaryOperator::logicalOr) {
                // With Or, a true left side jumps past the right side's test, straight into the
                // guarded code; only the right side's test can reach `whenFalse`.
                const std::uint32_t left = operand(*binary->left);
                const std::uint32_t decided = emit({Op::jumpIfTrue, 0, 0, 0, left});
                nextTemporary_ = mark;
                jumpUnless(*binary->right, whenFalse);
                land({decided});
                return;
            }
            if (branchOpcode(binary->op, op)) {
                const std::uint32_t left = operandBefore(*binary->left, *binary->right);
                const std::uint32_t right = operand(*binary->right);
                // The fused branch takes its target from the `a` of the pushed fixup, which stays
                // 0 until the caller lands it.
                whenFalse.push_back(emit(withNumber({op, 0, 0, 0, left, right, binary}, *binary->right)));
                nextTemporary_ = mark;
                return;
            }
        }
        // Any other condition is evaluated into an operand and then tested for truth.
        whenFalse.push_back(emit({Op::jumpUnlessTrue, 0, 0, 0, operand(condition)}));
        nextTemporary_ = mark;
    }

    void statement(const BasicStatement& statement)
    {
        // Every statement begins with a gate instruction that points at its node.
        emit({Op::statement, 0, 0, 0, 0, 0, &statement});
        switch (statement.kind) {
        case BasicStatementKind::assignment: assignment(statement.as<BasicAssignmentStatement>()); break;
        case BasicStatementKind::expression: {
            const BasicExpression& expression = *statement.as<BasicExpressionStatement>().expression;
            if (expression.kind == BasicExpressionKind::call) {
                // The call's result is dropped (destination none), and the clock is checked
                // afterwards.
                call(expression.as<BasicCallExpression>(), Operand::none);
                emit({Op::clockCheck});
            } else if (const auto* name = expression.asIf<BasicVariableExpression>()) {
                // A Sub named without parentheses is called; whether the name is one is known when it runs.
                auto made = std::make_unique<BasicCallExpression>(
                    name->location, std::make_unique<BasicVariableExpression>(name->location, name->name),
                    std::vector<BasicExpressionPointer>());
                // The synthetic call expression is owned by code_.calls, so the node pointer the
                // instruction keeps stays valid as long as the code does.
                const auto& called = *made;
                code_.calls.push_back(std::move(made));
                // When the name is not a Sub at run time, the call is skipped and the statement
                // does nothing.
                const std::uint32_t notSub = emit({Op::jumpUnlessSubroutine, 0, 0, 0, 0, 0, name});
                call(called, Operand::none);
                land({notSub});
                emit({Op::clockCheck});
            } else {
                // Any other expression is evaluated for its effects into a scratch temporary that
                // is then freed.
                const std::uint32_t mark = nextTemporary_;
                into(expression, temporary());
                nextTemporary_ = mark;
                if (containsCall(expression)) emit({Op::clockCheck});
            }
            break;
        }
        case BasicStatementKind::conditional: conditional(statement.as<BasicConditionalStatement>()); break;
        case BasicStatementKind::forLoop:
            openLoops_ += 1;
            forLoop(statement.as<BasicForLoopStatement>());
            openLoops_ -= 1;
            break;
        case BasicStatementKind::whileLoop:
            openLoops_ += 1;
            whileLoop(statement.as<BasicWhileLoopStatement>());
            openLoops_ -= 1;
            break;
        case BasicStatementKind::subroutine:
        // Sub and import statements produce only their gate.
        case BasicStatementKind::importLibrary: break;
        case BasicStatementKind::exportValue: exportValue(statement.as<BasicExportValueStatement>()); break;
        case BasicStatementKind::module: module(statement.as<BasicModuleStatement>()); break;
        case BasicStatementKind::returnValue: {
            const auto& returned = statement.as<BasicReturnStatement>();
            if (moduleReturns_) {
                // The value is still evaluated; the program goes on after the module.
                if (returned.value) {
                    const std::uint32_t mark = nextTemporary_;
                    into(*returned.value, temporary());
                    nextTemporary_ = mark;
                    if (containsCall(*returned.value)) emit({Op::clockCheck});
                }
                // The jump lands after the module's body, at its leaveModule.
                moduleReturns_->push_back(emit({Op::jump}));
                break;
            }
            if (!returned.value) {
                emit({Op::returnValue, 0, 0, 0, Operand::none});
                break;
            }
            const std::uint32_t mark = nextTemporary_;
            const std::uint32_t value = operand(*returned.value);
            // The clock reading a call may have made due comes first (flag 1).
            std::uint8_t flags = containsCall(*returned.value) ? 1 : 0;
            if (Operand::kind(value) != Operand::global) {
                if (openLoops_ == 0) flags |= 2;
                if (Operand::kind(value) == Operand::constant) flags |= 4;
                emit({Op::returnLocal, flags, 0, 0, value});
            } else {
                emit({Op::returnValue, flags, 0, 0, value});
            }
            nextTemporary_ = mark;
            break;
        }
        }
    }

    void exportValue(const BasicExportValueStatement& statement)
    {
        // The module check comes before the value is evaluated, so an Export outside a module
        // fails without running its expression.
        emit({Op::requireModule, 0, 0, 0, 0, 0, &statement});
        const std::uint32_t mark = nextTemporary_;
        const std::uint32_t value = temporary();
        into(*statement.value, value);
        emit({Op::exportValue, 0, 0, 0, value, 0, &statement});
        nextTemporary_ = mark;
        emit({Op::clockCheck});
    }

    // A module's top-level statements without its Subs (registered beforehand), with names
    // looked up through the module's namespace.
    void module(const BasicModuleStatement& statement)
    {
        emit({Op::enterModule, 0, 0, 0, 0, 0, &statement});
        // The direct mode and the outer return list are saved and then restored, so nested modules
        // and the statements after this one compile as before.
        const bool direct = direct_;
        Fixups* const outerReturns = moduleReturns_;
        Fixups returns;
        direct_ = false;
        moduleReturns_ = &returns;
        if (!statement.body.empty()) checkStack_();
        // Subs are skipped here because they were registered beforehand; Return statements in this
        // body collect into `returns`.
        for (const BasicStatementPointer& pointer : statement.body)
            if (pointer->kind != BasicStatementKind::subroutine) this->statement(*pointer);
        // Returns land on the leaveModule, so leaving early still restores the outer namespace.
        land(returns);
        direct_ = direct;
        moduleReturns_ = outerReturns;
        emit({Op::leaveModule});
        emit({Op::clockCheck});
    }

    // The right operands of s = s + a + b ... (up to 16), first evaluated first; none for
    // another form.
    static std::vector<const BasicExpression*> appendedOperands(const BasicAssignmentStatement& statement,
                                                                std::uint32_t id)
    {
        std::vector<const BasicExpression*> operands;
        const BasicExpression* current = statement.value.get();
        // s = s + a + b parses as (s + a) + b; walking down the left side collects b and then a,
        // and the reverse gives a, b. Any other operator, more than 16 operands, or a leftmost
        // term that is not the same variable yields nothing.
        while (const auto* binary = current->asIf<BasicBinaryExpression>()) {
            if (binary->op != BasicBinaryOperator::add || operands.size() == 16) return {};
            operands.push_back(binary->right.get());
            current = binary->left.get();
        }
        const auto* left = current->asIf<BasicVariableExpression>();
        // For s = s alone the loop never runs, so the empty list sends the statement down the
        // general path.
        if (!left || nameId(left->name) != id) return {};
        std::reverse(operands.begin(), operands.end());
        return operands;
    }

    // s = s + a + b ... with s holding a text: once the left side is a text every further "+"
    // concatenates, so the operands are evaluated in their order and appended to a copy of s taken
    // first, whose buffer grows in place once s lets go of it. Otherwise `general` runs.
    void appendToSelf(std::uint32_t destination, const std::vector<const BasicExpression*>& operands,
                      const BasicExpression& value)
    {
        const std::uint32_t mark = nextTemporary_;
        const std::uint32_t text = temporary();
        // appendToSelf jumps to the general path unless the destination holds a text; when it
        // does, it copies the text into `text`, the operands are evaluated into the registers that
        // follow, and appendTexts writes the result back.
        const std::uint32_t general = emit({Op::appendToSelf, 0, 0, 0, destination, text});
        std::vector<std::uint32_t> registers;
        for (std::size_t index = 0; index < operands.size(); ++index) registers.push_back(temporary());
        for (std::size_t index = 0; index < operands.size(); ++index) into(*operands[index], registers[index]);
        emit({Op::appendTexts, 0, static_cast<std::uint16_t>(operands.size()), destination, text});
        const std::uint32_t done = emit({Op::jump});
        nextTemporary_ = mark;
        land({general});
        // The general path evaluates the whole expression as written; only one of the two paths
        // runs.
        into(value, destination);
        land({done});
    }

    // Member targets: stored properties, library properties and event registration.
    void memberAssignment(const BasicAssignmentStatement& statement, const BasicMemberExpression& target)
    {
        // When the target is an event and the value is a bare variable, the handler is named
        // without reading the variable (operand none), and the name is taken from the node.
        if (basicMemberCache(target).eventKey && statement.value->kind == BasicExpressionKind::variable) {
            // The handler's name as written; the variable is not read.
            emit({Op::setMember, 0, 0, 0, Operand::none, 0, &statement});
        } else {
            const std::uint32_t value = temporary();
            into(*statement.value, value);
            emit({Op::setMember, 0, 0, 0, value, 0, &statement});
        }
    }

    // The value is evaluated before the target is found wanting.
    void failingAssignment(const BasicAssignmentStatement& statement, const char* message)
    {
        // The value's side effects still happen before the fail instruction reports the message.
        into(*statement.value, temporary());
        emit({Op::fail, 0, 0, 0, constant(BasicValue::text(message))});
    }

    void assignment(const BasicAssignmentStatement& statement)
    {
        const BasicExpression& target = *statement.target;
        const std::uint32_t mark = nextTemporary_;
        if (const auto* name = target.asIf<BasicVariableExpression>()) {
            const std::uint32_t id = nameId(name->name);
            if (direct_) {
                // In direct mode the value is evaluated straight into the variable's register or
                // slot, with no temporary in between.
                const std::uint32_t destination = variable(id);
                const std::vector<const BasicExpression*> operands = appendedOperands(statement, id);
                if (!operands.empty())
                    appendToSelf(destination, operands, *statement.value);
                else
                    into(*statement.value, destination);
            } else {
                const std::uint32_t value = temporary();
                into(*statement.value, value);
                emit({Op::storeVariable, 0, 0, id, value});
            }
        } else if (const auto* index = target.asIf<BasicIndexExpression>()) {
            std::vector<const BasicExpression*> keys;
            const BasicExpression* current = index;
            // For a[i][j] = v the keys are collected innermost first (j, i) and reversed to i, j;
            // setIndex then gets count 2, `a` the value, `b` the first key's temporary and `c` the
            // root's id.
            while (const auto* level = current->asIf<BasicIndexExpression>()) {
                keys.push_back(level->index.get());
                current = level->base.get();
            }
            const auto* root = current->asIf<BasicVariableExpression>();
            // A root that is not a named variable, such as F()[1] = v, compiles to a failing
            // assignment.
            if (!root) {
                failingAssignment(statement, "Array assignment must ultimately reference a named array.");
                nextTemporary_ = mark;
                return;
            }
            std::reverse(keys.begin(), keys.end());
            // The value first, then the keys from the outermost.
            const std::uint32_t value = temporary();
            into(*statement.value, value);
            const std::uint32_t first = nextTemporary_;
            std::vector<std::uint32_t> registers;
            for (std::size_t position = 0; position < keys.size(); ++position) registers.push_back(temporary());
            for (std::size_t position = 0; position < keys.size(); ++position)
                into(*keys[position], registers[position]);
            emit({Op::setIndex, 0, static_cast<std::uint16_t>(keys.size()), value,
                  Operand::make(Operand::temporary, first), nameId(root->name), &target});
        } else if (const auto* member = target.asIf<BasicMemberExpression>()) {
            memberAssignment(statement, *member);
            nextTemporary_ = mark;
            // A property setter may have called into the library.
            emit({Op::clockCheck});
            return;
        } else {
            failingAssignment(statement, "Invalid assignment target.");
            nextTemporary_ = mark;
            return;
        }
        nextTemporary_ = mark;
        // Otherwise the clock is checked only when the value or the target contains a call.
        if (containsCall(*statement.value) || containsCall(target)) emit({Op::clockCheck});
    }

    void conditional(const BasicConditionalStatement& statement)
    {
        Fixups ends;
        bool calls = false;
        for (std::size_t index = 0; index < statement.branches.size(); ++index) {
            const BasicConditionalBranch& branch = statement.branches[index];
            calls = calls || containsCall(*branch.condition);
            Fixups next;
            // Each branch's false test lands at the next branch's test, or at the Else.
            jumpUnless(*branch.condition, next);
            statements(branch.body);
            // A jump over the remaining branches is needed only when something follows; the last
            // branch of an If without an Else just falls through.
            if (index + 1 < statement.branches.size() || statement.elseBody) ends.push_back(emit({Op::jump}));
            land(next);
        }
        if (statement.elseBody) statements(*statement.elseBody);
        land(ends);
        // One clockCheck after the whole statement covers calls in any of its conditions.
        if (calls) emit({Op::clockCheck});
    }

    void forLoop(const BasicForLoopStatement& statement)
    {
        const std::uint32_t mark = nextTemporary_;
        // The three temporaries are consecutive, matching forPrepare's a, a + 1, a + 2, and they
        // stay reserved through the body so the body's temporaries cannot overwrite them.
        const std::uint32_t counter = temporary();
        const std::uint32_t end = temporary();
        const std::uint32_t step = temporary();
        into(*statement.start, counter);
        // `count` tells forNumber which bound it is checking: 0 the start, 1 the end, 2 the step.
        emit({Op::forNumber, 0, 0, counter, 0, 0, &statement});
        into(*statement.end, end);
        emit({Op::forNumber, 0, 1, end, 0, 0, &statement});
        if (statement.step) {
            into(*statement.step, step);
            emit({Op::forNumber, 0, 2, step, 0, 0, &statement});
        } else {
            emit({Op::move, 0, 0, step, constant(BasicValue::number(1))});
        }
        const std::uint32_t id = nameId(statement.variable);
        // Flag 1 marks `c` as a raw name id, to be resolved at run time, instead of an operand.
        const std::uint8_t byId = direct_ ? 0 : 1;
        const std::uint32_t target = direct_ ? variable(id) : id;
        const std::uint32_t prepare = emit({Op::forPrepare, byId, 0, counter, 0, target, &statement});
        const std::uint32_t body = here();
        statements(statement.body);
        const auto* literalStep = statement.step ? statement.step->asIf<BasicNumberExpression>() : nullptr;
        // Only a missing step or a positive literal counts as counting up; Step -1 or a step held
        // in a variable uses the general forLoop.
        const bool countsUp = !statement.step || (literalStep && literalStep->value > 0);
        emit({direct_ && countsUp ? Op::forLoopUp : Op::forLoop, byId, 0, counter, body, target, &statement});
        // Leaving the loop goes to the loopEnd that follows the back edge.
        code_.instructions[prepare].b = here();
        emit({Op::loopEnd});
        nextTemporary_ = mark;
        const bool calls = containsCall(*statement.start) || containsCall(*statement.end) ||
            (statement.step && containsCall(*statement.step));
        if (calls) emit({Op::clockCheck});
    }

    void whileLoop(const BasicWhileLoopStatement& statement)
    {
        // whilePrepare's `a` and whileBack's `b` are both patched to the loopEnd, which is also
        // where a false test lands.
        const std::uint32_t prepare = emit({Op::whilePrepare});
        const std::uint32_t test = here();
        Fixups leave;
        jumpUnless(*statement.condition, leave);
        emit({Op::loopIteration});
        statements(statement.body);
        const std::uint32_t back = emit({Op::whileBack, 0, 0, test});
        land(leave);
        code_.instructions[prepare].a = here();
        code_.instructions[back].b = here();
        emit({Op::loopEnd});
        // A call in the condition is followed by one clockCheck, placed after the loop has been
        // left.
        if (containsCall(*statement.condition)) emit({Op::clockCheck});
    }
};

} // namespace

std::unique_ptr<BasicCode> BasicBytecodeCompiler::compile(const BasicStatementList& statements,
                                                          std::span<const std::uint32_t> parameters, bool direct,
                                                          BasicFunctionRef<void()> checkStack)
{
    auto code = std::make_unique<BasicCode>();
    // The list's size and first serial are recorded as it stands now; an empty list gives a serial
    // of 0.
    code->statementCount = statements.size();
    code->firstSerial = statements.empty() ? 0 : statements.front()->serial;
    Compiler compiler(*code, parameters, direct, checkStack);
    compiler.statements(statements);
    compiler.finish();
    // The returned code owns its constants, call sites and synthetic calls, but its node pointers
    // refer to the syntax tree passed in.
    return code;
}
