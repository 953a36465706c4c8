// The Math namespace of the built-in library.
#include "Core/BasicBuiltinDispatcher.hpp"
#include "Core/BasicRuntime.hpp"
#include "Library/BasicMathMembers.hpp"

#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace {

// A member of numbers only: its numeric arguments read in order, its result a number or a truth.
template <auto Member> BasicValue numeric(BasicRuntime&, const BasicBuiltinCall& call)
{
    // A member returning bool gives a truth value; any other result becomes a number.
    const auto result = call.applyToNumbers(Member);
    if constexpr (std::is_same_v<decltype(result), const bool>)
        return BasicValue::boolean(result);
    else
        return BasicValue::number(result);
}

BasicValue randomNumber(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const auto maximum = BasicMathMembers::randomMaximum(call.number(0));
    // An unusable maximum is rejected before any number is drawn. A runtime_error from the
    // generator is rethrown as a runtime error.
    if (!maximum) throw runtime.runtimeError(BasicMathMembers::randomMaximumMessage);
    try {
        return BasicValue::number(static_cast<double>(BasicMathMembers::randomNumber(*maximum)));
    } catch (const std::runtime_error& error) {
        throw runtime.runtimeError(error.what());
    }
}

BasicValue remainder(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    // The divisor is read and tested before the dividend.
    const double divisor = call.number(1);
    // A zero divisor ends the dispatch before the dividend argument is read.
    if (BasicMathMembers::isZeroDivisor(divisor)) throw runtime.runtimeError(BasicMathMembers::zeroDivisorMessage);
    const double dividend = call.number(0);
    return BasicValue::number(BasicMathMembers::remainder(dividend, divisor));
}

} // namespace

void registerMathBuiltins(BasicBuiltinTable& table)
{
    namespace M = BasicMathMembers;
    // Short names are prefixed with "Math." when registered, so "Abs" becomes "Math.Abs".
    static constexpr std::pair<std::string_view, BasicBuiltinMemberHandler> members[] = {
        {"Abs", numeric<M::abs>},
        {"Floor", numeric<M::floor>},
        {"Ceiling", numeric<M::ceiling>},
        {"Round", numeric<M::round>},
        {"SquareRoot", numeric<M::squareRoot>},
        {"Power", numeric<M::power>},
        {"Max", numeric<M::max>},
        {"Min", numeric<M::min>},
        {"GetRandomNumber", randomNumber},
        {"Sin", numeric<M::sin>},
        {"Cos", numeric<M::cos>},
        {"Tan", numeric<M::tan>},
        {"ArcSin", numeric<M::arcSin>},
        {"ArcCos", numeric<M::arcCos>},
        {"ArcTan", numeric<M::arcTan>},
        {"Log", numeric<M::log>},
        {"NaturalLog", numeric<M::naturalLog>},
        {"IsEven", numeric<M::isEven>},
        {"IsOdd", numeric<M::isOdd>},
        {"Remainder", remainder},
        {"GetDegrees", numeric<M::degrees>},
        {"GetRadians", numeric<M::radians>}};
    for (const auto& [name, handler] : members) table.addMember("Math." + std::string(name), handler);

    // Pi and E are property getters only, not callable members.
    table.addPropertyGetter("Math.Pi", [](BasicRuntime&) { return BasicValue::number(BasicMathMembers::pi); });
    table.addPropertyGetter("Math.E", [](BasicRuntime&) { return BasicValue::number(2.718281828459045); });
}
