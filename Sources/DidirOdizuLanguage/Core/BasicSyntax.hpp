/*
 * Expressions and statements share one shape. The base holds a const `kind` set by its protected
 * constructor, and each final struct has a `staticKind` that `as<T>()` asserts against and
 * `asIf<T>()` tests. Copying is deleted, so nodes move only through their owning unique_ptrs.
 * Statements also get a process-wide serial at construction, and expressions carry a `depth` that
 * defaults to a leaf.
 */
#pragma once
// The syntax tree of one source unit.
//
// Nodes are plain structs with public fields. A node's `kind` tells which derived struct it is,
// so evaluation dispatches with one switch and a static_cast (`as<T>()`). Children are owned
// through std::unique_ptr. Every node keeps the position of its first token; every statement
// in a statement list is "located": its `location` is that of the statement's first token.
// Names keep their written text, the lower-cased text and an interned id (BasicName).
// The interpreter may append `mutable` cache fields (slots, resolved targets) to the structs.
#include "Foundation/BasicName.hpp"
#include "Foundation/BasicSourceLocation.hpp"

#include <atomic>
#include <cassert>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Declared ahead so the pointer and list aliases below can name them before their definitions.
struct BasicExpression;
struct BasicStatement;
// Caches of the interpreter (defined in BasicRuntimeCaches.hpp), filled on first evaluation.
struct BasicCallCache;
// Held through shared_ptr in `mutable` fields, so a cache can be filled while the tree is reached
// through const references.
struct BasicMemberCache;
using BasicExpressionPointer = std::unique_ptr<BasicExpression>;
using BasicStatementPointer = std::unique_ptr<BasicStatement>;
using BasicStatementList = std::vector<BasicStatementPointer>;

// ---------------------------------------------------------------------------------------------
// Expressions

enum class BasicExpressionKind : unsigned char {
    // Each value pairs with exactly one final expression struct's staticKind.
    number,
    string,
    boolean,
    variable,
    member,
    index,
    call,
    unary,
    binary
};

// Matches the unary operatorText values "-", "+" and "Not" in that order.
enum class BasicUnaryOperator : unsigned char { negate, plus, logicalNot };

enum class BasicBinaryOperator : unsigned char {
    // `=` and `==` get separate values, as do `%` and Mod, so the tree keeps which one was
    // written.
    logicalOr, // Or
    logicalAnd, // And
    equal, // =
    doubleEqual, // ==
    notEqual, // <>
    less, // <
    greater, // >
    lessEqual, // <=
    greaterEqual, // >=
    add, // +
    subtract, // -
    multiply, // *
    divide, // /
    remainder, // %
    mod, // Mod
    power, // ^
};

struct BasicExpression {
    // Const, so a node's kind cannot change after construction and the casts in as<T>() stay
    // valid.
    const BasicExpressionKind kind;
    BasicSourceLocation location; // first token of the expression
    // The constructors here leave this at 1 even for nodes that take children.
    std::uint32_t depth = 1; // height of the tree below and including this node

    // Virtual, so deleting through BasicExpressionPointer destroys the derived struct with its
    // children and strings.
    virtual ~BasicExpression() = default;
    BasicExpression(const BasicExpression&) = delete;
    BasicExpression& operator=(const BasicExpression&) = delete;

    // The kind is checked only by assert, so with NDEBUG a wrong T becomes an unchecked
    // static_cast. Use asIf when the kind is not known.
    template <class T> T& as()
    {
        assert(kind == T::staticKind);
        return static_cast<T&>(*this);
    }
    template <class T> const T& as() const
    {
        assert(kind == T::staticKind);
        return static_cast<const T&>(*this);
    }
    // Returns nullptr for any other kind instead of asserting.
    template <class T> const T* asIf() const { return kind == T::staticKind ? static_cast<const T*>(this) : nullptr; }
    template <class T> T* asIf() { return kind == T::staticKind ? static_cast<T*>(this) : nullptr; }

protected:
    // Protected, so a bare base node cannot be made; only the final structs pass their own
    // staticKind.
    BasicExpression(BasicExpressionKind kind_, BasicSourceLocation location_)
        : kind(kind_), location(std::move(location_))
    {
    }
};

struct BasicNumberExpression final : BasicExpression {
    static constexpr BasicExpressionKind staticKind = BasicExpressionKind::number;
    BasicNumberExpression(BasicSourceLocation location_, double value_)
        : BasicExpression(staticKind, std::move(location_)), value(value_)
    {
    }
    // Literals are stored as double, whatever their written form.
    double value;
};

struct BasicStringExpression final : BasicExpression {
    static constexpr BasicExpressionKind staticKind = BasicExpressionKind::string;
    BasicStringExpression(BasicSourceLocation location_, std::string value_)
        : BasicExpression(staticKind, std::move(location_)), value(std::move(value_))
    {
    }
    // The literal's text, stored as a std::string.
    std::string value;
};

struct BasicBooleanExpression final : BasicExpression {
    static constexpr BasicExpressionKind staticKind = BasicExpressionKind::boolean;
    BasicBooleanExpression(BasicSourceLocation location_, bool value_)
        : BasicExpression(staticKind, std::move(location_)), value(value_)
    {
    }
    bool value;
};

struct BasicVariableExpression final : BasicExpression {
    static constexpr BasicExpressionKind staticKind = BasicExpressionKind::variable;
    BasicVariableExpression(BasicSourceLocation location_, BasicName name_)
        : BasicExpression(staticKind, std::move(location_)), name(std::move(name_))
    {
    }
    // Written text, lower-cased text and interned id together.
    BasicName name;
};

// base.member, for example GraphicsWindow.Width.
struct BasicMemberExpression final : BasicExpression {
    static constexpr BasicExpressionKind staticKind = BasicExpressionKind::member;
    BasicMemberExpression(BasicSourceLocation location_, BasicExpressionPointer base_, BasicName member_)
        : BasicExpression(staticKind, std::move(location_)), base(std::move(base_)), member(std::move(member_))
    {
    }
    // Any expression, including another member or index expression, as in a.b.c.
    BasicExpressionPointer base;
    BasicName member;
    // Empty until first evaluation. Being shared, it survives copies of the pointer held
    // elsewhere.
    mutable std::shared_ptr<BasicMemberCache> runtimeCache; // interpreter cache
};

// base[index]
struct BasicIndexExpression final : BasicExpression {
    static constexpr BasicExpressionKind staticKind = BasicExpressionKind::index;
    BasicIndexExpression(BasicSourceLocation location_, BasicExpressionPointer base_, BasicExpressionPointer index_)
        : BasicExpression(staticKind, std::move(location_)), base(std::move(base_)), index(std::move(index_))
    {
    }
    BasicExpressionPointer base;
    // Both operands are owned by this node.
    BasicExpressionPointer index;
};

// callee(arguments...)
struct BasicCallExpression final : BasicExpression {
    static constexpr BasicExpressionKind staticKind = BasicExpressionKind::call;
    BasicCallExpression(BasicSourceLocation location_, BasicExpressionPointer callee_,
                        std::vector<BasicExpressionPointer> arguments_)
        : BasicExpression(staticKind, std::move(location_)), callee(std::move(callee_)),
          arguments(std::move(arguments_))
    {
    }
    BasicExpressionPointer callee;
    // One owned pointer per argument; empty for a call with no arguments.
    std::vector<BasicExpressionPointer> arguments;
    // Filled on first evaluation, like the member cache.
    mutable std::shared_ptr<BasicCallCache> runtimeCache; // interpreter cache
};

struct BasicUnaryExpression final : BasicExpression {
    static constexpr BasicExpressionKind staticKind = BasicExpressionKind::unary;
    BasicUnaryExpression(BasicSourceLocation location_, BasicUnaryOperator op_, std::string operatorText_,
                         BasicExpressionPointer operand_)
        : BasicExpression(staticKind, std::move(location_)), op(op_), operatorText(std::move(operatorText_)),
          operand(std::move(operand_))
    {
    }
    BasicUnaryOperator op;
    std::string operatorText; // "-", "+" or "Not"
    BasicExpressionPointer operand;
};

struct BasicBinaryExpression final : BasicExpression {
    static constexpr BasicExpressionKind staticKind = BasicExpressionKind::binary;
    BasicBinaryExpression(BasicSourceLocation location_, BasicBinaryOperator op_, std::string operatorText_,
                          BasicExpressionPointer left_, BasicExpressionPointer right_)
        : BasicExpression(staticKind, std::move(location_)), op(op_), operatorText(std::move(operatorText_)),
          left(std::move(left_)), right(std::move(right_))
    {
    }
    BasicBinaryOperator op;
    std::string operatorText; // exactly as written: And, AND and and all occur
    BasicExpressionPointer left;
    BasicExpressionPointer right;
};

// ---------------------------------------------------------------------------------------------
// Statements

enum class BasicStatementKind : unsigned char {
    assignment,
    expression,
    conditional,
    forLoop,
    whileLoop,
    subroutine,
    exportValue,
    module,
    importLibrary,
    returnValue,
};

// A number no other statement of the process gets.
inline std::uint64_t basicStatementSerial() noexcept
{
    // fetch_add returns the old value, so serials start at 1. Relaxed ordering is enough because
    // only uniqueness matters, not ordering with other memory.
    static std::atomic<std::uint64_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed) + 1;
}

struct BasicStatement {
    // Const for the same reason as the expression kind: as<T>() relies on it.
    const BasicStatementKind kind;
    BasicSourceLocation location; // first token of the statement
    // Tells this statement from one that later occupies its memory (compiled code is cached
    // by the address of its statement list).
    const std::uint64_t serial = basicStatementSerial();

    // Virtual, so a BasicStatementPointer deletes the whole derived statement and its bodies.
    virtual ~BasicStatement() = default;
    BasicStatement(const BasicStatement&) = delete;
    BasicStatement& operator=(const BasicStatement&) = delete;

    // As with expressions, the kind is checked only by assert.
    template <class T> T& as()
    {
        assert(kind == T::staticKind);
        return static_cast<T&>(*this);
    }
    template <class T> const T& as() const
    {
        assert(kind == T::staticKind);
        return static_cast<const T&>(*this);
    }
    template <class T> const T* asIf() const { return kind == T::staticKind ? static_cast<const T*>(this) : nullptr; }
    template <class T> T* asIf() { return kind == T::staticKind ? static_cast<T*>(this) : nullptr; }

protected:
    // Protected; only the final statement structs set the kind.
    BasicStatement(BasicStatementKind kind_, BasicSourceLocation location_)
        : kind(kind_), location(std::move(location_))
    {
    }
};

// target = value; the target ends in a variable through member and index bases.
struct BasicAssignmentStatement final : BasicStatement {
    static constexpr BasicStatementKind staticKind = BasicStatementKind::assignment;
    BasicAssignmentStatement(BasicSourceLocation location_, BasicExpressionPointer target_,
                             BasicExpressionPointer value_)
        : BasicStatement(staticKind, std::move(location_)), target(std::move(target_)), value(std::move(value_))
    {
    }
    // Assigning to a member is handled by BasicRuntime::assignMember, which may treat the right
    // side as an event handler name.
    BasicExpressionPointer target;
    BasicExpressionPointer value;
};

struct BasicExpressionStatement final : BasicStatement {
    static constexpr BasicStatementKind staticKind = BasicStatementKind::expression;
    BasicExpressionStatement(BasicSourceLocation location_, BasicExpressionPointer expression_)
        : BasicStatement(staticKind, std::move(location_)), expression(std::move(expression_))
    {
    }
    BasicExpressionPointer expression;
};

struct BasicConditionalBranch {
    // The condition that selects this branch's body.
    BasicExpressionPointer condition;
    BasicStatementList body;
};

// If / ElseIf... / Else / EndIf
struct BasicConditionalStatement final : BasicStatement {
    static constexpr BasicStatementKind staticKind = BasicStatementKind::conditional;
    BasicConditionalStatement(BasicSourceLocation location_, std::vector<BasicConditionalBranch> branches_,
                              std::optional<BasicStatementList> elseBody_)
        : BasicStatement(staticKind, std::move(location_)), branches(std::move(branches_)),
          elseBody(std::move(elseBody_))
    {
    }
    std::vector<BasicConditionalBranch> branches;
    // Empty when there is no Else; registerSubroutines checks for this before walking it.
    std::optional<BasicStatementList> elseBody;
};

struct BasicForLoopStatement final : BasicStatement {
    static constexpr BasicStatementKind staticKind = BasicStatementKind::forLoop;
    BasicForLoopStatement(BasicSourceLocation location_, BasicName variable_, BasicExpressionPointer start_,
                          BasicExpressionPointer end_, BasicExpressionPointer step_, BasicStatementList body_)
        : BasicStatement(staticKind, std::move(location_)), variable(std::move(variable_)), start(std::move(start_)),
          end(std::move(end_)), step(std::move(step_)), body(std::move(body_))
    {
    }
    // The counter variable, kept with its written text, lower-cased text and id.
    BasicName variable;
    BasicExpressionPointer start;
    BasicExpressionPointer end;
    BasicExpressionPointer step; // null without Step
    // registerSubroutines looks inside loop bodies too, so a Sub declared here is registered.
    BasicStatementList body;
};

struct BasicWhileLoopStatement final : BasicStatement {
    static constexpr BasicStatementKind staticKind = BasicStatementKind::whileLoop;
    BasicWhileLoopStatement(BasicSourceLocation location_, BasicExpressionPointer condition_, BasicStatementList body_)
        : BasicStatement(staticKind, std::move(location_)), condition(std::move(condition_)), body(std::move(body_))
    {
    }
    BasicExpressionPointer condition;
    // Walked for Sub declarations just like the For body.
    BasicStatementList body;
};

struct BasicSubroutineStatement final : BasicStatement {
    static constexpr BasicStatementKind staticKind = BasicStatementKind::subroutine;
    BasicSubroutineStatement(BasicSourceLocation location_, BasicName name_, std::vector<BasicName> parameters_,
                             BasicStatementList body_, bool exported_)
        : BasicStatement(staticKind, std::move(location_)), name(std::move(name_)), parameters(std::move(parameters_)),
          body(std::move(body_)), exported(exported_)
    {
    }
    BasicName name;
    // Each parameter's id, or its interned lower-cased text, fills the registered entry's
    // parameterIds.
    std::vector<BasicName> parameters;
    BasicStatementList body;
    // Selects the "namespace.name" key over "namespace.$name" when the Sub is inside a module.
    bool exported;
};

// Export Name = value
struct BasicExportValueStatement final : BasicStatement {
    static constexpr BasicStatementKind staticKind = BasicStatementKind::exportValue;
    BasicExportValueStatement(BasicSourceLocation location_, BasicName name_, BasicExpressionPointer value_)
        : BasicStatement(staticKind, std::move(location_)), name(std::move(name_)), value(std::move(value_))
    {
    }
    // Also forms the lower-cased export key "namespace.name" in exportValue.
    BasicName name;
    BasicExpressionPointer value;
};

// An imported unit's statements under its namespace; made only by import expansion.
struct BasicModuleStatement final : BasicStatement {
    static constexpr BasicStatementKind staticKind = BasicStatementKind::module;
    BasicModuleStatement(BasicSourceLocation location_, std::string namespaceName_, BasicStatementList body_)
        : BasicStatement(staticKind, std::move(location_)), namespaceName(std::move(namespaceName_)),
          body(std::move(body_))
    {
    }
    // The namespace that enterModule activates and registerSubroutines uses for every Sub in the
    // body.
    std::string namespaceName;
    // Statements of the imported unit, walked recursively under this namespace.
    BasicStatementList body;
};

// Import "name" or Import Name; `name` is untrimmed, line and column are the name token's.
struct BasicImportLibraryStatement final : BasicStatement {
    static constexpr BasicStatementKind staticKind = BasicStatementKind::importLibrary;
    BasicImportLibraryStatement(BasicSourceLocation location_, std::string name_, int line_, int column_)
        : BasicStatement(staticKind, std::move(location_)), name(std::move(name_)), line(line_), column(column_)
    {
    }
    std::string name;
    // Kept apart from `location`, which is the statement's first token, not the name's.
    int line;
    int column;
};

struct BasicReturnStatement final : BasicStatement {
    static constexpr BasicStatementKind staticKind = BasicStatementKind::returnValue;
    // A null value is allowed; see the field.
    BasicReturnStatement(BasicSourceLocation location_, BasicExpressionPointer value_)
        : BasicStatement(staticKind, std::move(location_)), value(std::move(value_))
    {
    }
    BasicExpressionPointer value; // null for Return without a value
};
