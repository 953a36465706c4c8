// The operators and the rules the engine's ops call out of line: conversions, comparison and messages.
#include "Core/BasicRuntime.hpp"

#include "Core/BasicModulo.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <cmath>

namespace {

// Pairs an operator's lower-cased spelling with its enum value for evaluateBinary's lookup.
struct OperatorName {
    std::string_view text;
    BasicBinaryOperator op;
};

// Spellings are lower-case because evaluateBinary lower-cases its input first, so "MOD" and "Or"
// match; "%" and "mod" map to separate values that applyBinary handles alike.
constexpr OperatorName operatorNames[] = {
    {"or", BasicBinaryOperator::logicalOr},    {"and", BasicBinaryOperator::logicalAnd},
    {"=", BasicBinaryOperator::equal},         {"==", BasicBinaryOperator::doubleEqual},
    {"<>", BasicBinaryOperator::notEqual},     {"<", BasicBinaryOperator::less},
    {">", BasicBinaryOperator::greater},       {"<=", BasicBinaryOperator::lessEqual},
    {">=", BasicBinaryOperator::greaterEqual}, {"+", BasicBinaryOperator::add},
    {"-", BasicBinaryOperator::subtract},      {"*", BasicBinaryOperator::multiply},
    {"/", BasicBinaryOperator::divide},        {"%", BasicBinaryOperator::remainder},
    {"mod", BasicBinaryOperator::mod},         {"^", BasicBinaryOperator::power},
};

} // namespace

// Scans the table in order for the lower-cased text and applies the first match; text with no
// entry, such as "&", throws with the text as it was written.
BasicValue BasicRuntime::evaluateBinary(std::string_view operatorText, const BasicValue& left, const BasicValue& right)
{
    const std::string lowered = BasicUnicode::lowercased(operatorText);
    for (const OperatorName& name : operatorNames)
        if (name.text == lowered) return applyBinary(name.op, operatorText, left, right);
    throw runtimeError("Unknown operator '" + std::string(operatorText) + "'.");
}

// Both operands arrive evaluated, so And and Or combine truthiness without skipping the right
// side; operatorText appears only in the error after the switch, for an op no case handles.
BasicValue BasicRuntime::applyBinary(BasicBinaryOperator op, std::string_view operatorText, const BasicValue& left,
                                     const BasicValue& right)
{
    (void)operatorText;
    switch (op) {
    case BasicBinaryOperator::add: {
        // Null on both sides gives 0. Null with one other value gives that text unchanged, an
        // array's string form, or the other side as a number, so null + True gives 1.
        if (left.isNull() && right.isNull()) return BasicValue::number(0);
        if (left.isNull() || right.isNull()) {
            const BasicValue& other = left.isNull() ? right : left;
            if (other.isText()) return other;
            if (other.isArray()) return BasicValue::text(other.stringValue());
            return BasicValue::number(requireNumber(other, "Addition"));
        }
        // Any text operand makes addition concatenate the text forms, and this is checked before
        // number conversion, so "2" + 3 concatenates while "2" - 3 goes through requireNumber.
        if (left.isText() || right.isText()) return BasicValue::concatenateTextForms(left, right);
        const double a = requireNumber(left, "Addition");
        return BasicValue::number(a + requireNumber(right, "Addition"));
    }
    case BasicBinaryOperator::subtract: {
        const double a = requireNumber(left, "Subtraction");
        return BasicValue::number(a - requireNumber(right, "Subtraction"));
    }
    case BasicBinaryOperator::multiply: {
        const double a = requireNumber(left, "Multiplication");
        return BasicValue::number(a * requireNumber(right, "Multiplication"));
    }
    case BasicBinaryOperator::divide: {
        // The divisor is converted and tested first, so x / 0 reports division by zero even when x
        // is not a number.
        const double divisor = requireNumber(right, "Division");
        if (divisor == 0) throw runtimeError("Division by zero.");
        return BasicValue::number(requireNumber(left, "Division") / divisor);
    }
    case BasicBinaryOperator::remainder:
    case BasicBinaryOperator::mod: {
        const double divisor = requireNumber(right, "Modulo");
        if (divisor == 0) throw runtimeError("Modulo by zero.");
        return BasicValue::number(basicModulo(requireNumber(left, "Modulo"), divisor));
    }
    case BasicBinaryOperator::power: {
        const double base = requireNumber(left, "Exponentiation");
        return BasicValue::number(std::pow(base, requireNumber(right, "Exponentiation")));
    }
    case BasicBinaryOperator::logicalAnd: return BasicValue::boolean(left.truthy() && right.truthy());
    case BasicBinaryOperator::logicalOr: return BasicValue::boolean(left.truthy() || right.truthy());
    case BasicBinaryOperator::equal:
    case BasicBinaryOperator::doubleEqual: return BasicValue::boolean(BasicValue::operatorEquals(left, right));
    case BasicBinaryOperator::notEqual: return BasicValue::boolean(!BasicValue::operatorEquals(left, right));
    // compare gives -1 for less and 1 for greater; lessEqual is "not 1" and greaterEqual "not -1",
    // so any other result, equality included, satisfies both.
    case BasicBinaryOperator::less: return BasicValue::boolean(compare(left, right) == -1);
    case BasicBinaryOperator::greater: return BasicValue::boolean(compare(left, right) == 1);
    case BasicBinaryOperator::lessEqual: return BasicValue::boolean(compare(left, right) != 1);
    case BasicBinaryOperator::greaterEqual: return BasicValue::boolean(compare(left, right) != -1);
    }
    throw runtimeError("Unknown operator '" + std::string(operatorText) + "'.");
}

int BasicRuntime::compare(const BasicValue& left, const BasicValue& right)
{
    return BasicValue::operatorCompare(left, right);
}

// Numbers pass through, True and False become 1 and 0, and text counts only when numberValue
// yields a number. Null, arrays and other text throw the requiresNumber message naming the
// operation, such as "Subtraction".
double BasicRuntime::requireNumber(const BasicValue& value, std::string_view name)
{
    if (value.isNumber()) return value.numberPayload();
    if (value.isBoolean()) return value.booleanPayload() ? 1 : 0;
    if (value.isText()) {
        if (std::optional<double> number = value.numberValue()) return *number;
    }
    throw runtimeError(BasicBuiltinArgumentMessages::requiresNumber(name, value));
}

// Rebuilds a dotted name from variables and member accesses as written, e.g. Foo.Bar.Baz from a
// member on a member on a variable; any other expression gives "<expression>".
std::string BasicRuntime::qualifiedName(const BasicExpression& expression)
{
    if (const auto* variable = expression.asIf<BasicVariableExpression>()) return variable->name.written;
    if (const auto* member = expression.asIf<BasicMemberExpression>())
        return qualifiedName(*member->base) + "." + member->member.written;
    return "<expression>";
}

// Splits at the first dot, so "Foo.Bar.Baz" gives ("Foo", "Bar.Baz"); no dot, a leading dot or a
// trailing dot gives nullopt.
std::optional<std::pair<std::string, std::string>> BasicRuntime::extensionMember(std::string_view qualifiedName)
{
    const std::size_t dot = qualifiedName.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == qualifiedName.size()) return std::nullopt;
    return std::make_pair(std::string(qualifiedName.substr(0, dot)), std::string(qualifiedName.substr(dot + 1)));
}

// Lower-cases the name, splits at the first dot and returns the lower-cased member only for a
// listed object and member pair: "GraphicsWindow.MouseDown" gives "mousedown", "Timer.Tick" gives
// "tick", and "Timer.MouseDown" gives nullopt.
std::optional<std::string> BasicRuntime::graphicsEventName(std::string_view qualifiedName)
{
    static constexpr std::string_view graphicsWindowEvents[] = {
        "mousedown", "mouseup", "mousemove", "mouseenter",       "mouseleave",
        "keydown",   "keyup",   "textinput", "mousedoubleclick", "mousewheel"};
    static constexpr std::string_view controllerEvents[] = {"controllerconnected", "controllerdisconnected",
                                                            "controllerbuttondown", "controllerbuttonup",
                                                            "controlleraxischanged"};
    static constexpr std::string_view controlsEvents[] = {"buttonclicked", "texttyped"};
    const std::string lowered = BasicUnicode::lowercased(qualifiedName);
    const std::size_t dot = lowered.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == lowered.size()) return std::nullopt;
    const std::string_view object = std::string_view(lowered).substr(0, dot);
    const std::string_view member = std::string_view(lowered).substr(dot + 1);
    auto in = [&](const auto& names) {
        for (std::string_view name : names)
            if (name == member) return true;
        return false;
    };
    if ((object == "graphicswindow" && in(graphicsWindowEvents)) ||
        (object == "gamecontroller" && in(controllerEvents)) || (object == "controls" && in(controlsEvents)) ||
        (object == "timer" && member == "tick"))
        return std::string(member);
    return std::nullopt;
}
