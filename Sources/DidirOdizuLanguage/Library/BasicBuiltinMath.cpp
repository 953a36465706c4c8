// The Math namespace of the built-in library.
#include "Core/BasicBuiltinDispatcher.hpp"
#include "Core/BasicRuntime.hpp"
#include "Library/BasicMathMembers.hpp"

#include <stdexcept>

namespace {

template <double (*Member)(double)> BasicValue unary(BasicRuntime&, const BasicBuiltinCall& call)
{
    return BasicValue::number(Member(call.number(0)));
}

template <double (*Member)(double, double)> BasicValue binary(BasicRuntime&, const BasicBuiltinCall& call)
{
    const double x = call.number(0);
    const double y = call.number(1);
    return BasicValue::number(Member(x, y));
}

template <bool (*Member)(double)> BasicValue test(BasicRuntime&, const BasicBuiltinCall& call)
{
    return BasicValue::boolean(Member(call.number(0)));
}

BasicValue randomNumber(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const auto maximum = BasicMathMembers::randomMaximum(call.number(0));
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
    if (BasicMathMembers::isZeroDivisor(divisor)) throw runtime.runtimeError(BasicMathMembers::zeroDivisorMessage);
    const double dividend = call.number(0);
    return BasicValue::number(BasicMathMembers::remainder(dividend, divisor));
}

} // namespace

void registerMathBuiltins(BasicBuiltinTable& table)
{
    namespace M = BasicMathMembers;
    table.addMember("Math.Abs", unary<M::abs>);
    table.addMember("Math.Floor", unary<M::floor>);
    table.addMember("Math.Ceiling", unary<M::ceiling>);
    table.addMember("Math.Round", unary<M::round>);
    table.addMember("Math.SquareRoot", unary<M::squareRoot>);
    table.addMember("Math.Power", binary<M::power>);
    table.addMember("Math.Max", binary<M::max>);
    table.addMember("Math.Min", binary<M::min>);
    table.addMember("Math.GetRandomNumber", randomNumber);
    table.addMember("Math.Sin", unary<M::sin>);
    table.addMember("Math.Cos", unary<M::cos>);
    table.addMember("Math.Tan", unary<M::tan>);
    table.addMember("Math.ArcSin", unary<M::arcSin>);
    table.addMember("Math.ArcCos", unary<M::arcCos>);
    table.addMember("Math.ArcTan", unary<M::arcTan>);
    table.addMember("Math.Log", unary<M::log>);
    table.addMember("Math.NaturalLog", unary<M::naturalLog>);
    table.addMember("Math.IsEven", test<M::isEven>);
    table.addMember("Math.IsOdd", test<M::isOdd>);
    table.addMember("Math.Remainder", remainder);
    table.addMember("Math.GetDegrees", unary<M::degrees>);
    table.addMember("Math.GetRadians", unary<M::radians>);

    table.addPropertyGetter("Math.Pi", [](BasicRuntime&) { return BasicValue::number(BasicMathMembers::pi); });
    table.addPropertyGetter("Math.E", [](BasicRuntime&) { return BasicValue::number(2.718281828459045); });
}
