/*
 * Answers MathPlus members in two groups. IsNumber and ToNumber read their first argument as text.
 * Every other member reads it as a number and applies a formula taken from a name table.
 * Trigonometry here works in radians, with GetDegrees and GetRadians to convert. Pi is the only
 * property. randomNumber draws from std::random_device on every call, so its results cannot be
 * reproduced by seeding.
 */
#include "ExtensionProviders/MathSupplementProvider.hpp"

#include "Core/BasicArgumentReaders.hpp"
#include "Core/BasicProviderMembers.hpp"
#include "ExtensionProviders/NativeExtensionSupport.hpp"
#include "Foundation/BasicMemberTable.hpp"

#include <cmath>
#include <cstdint>
#include <random>

namespace {

constexpr double pi = 3.141592653589793;

using Unary = double (*)(double);
using Binary = double (*)(double, double);

using Test = bool (*)(double);

// A member's formula: of its first argument, or of its first two; or a test of the first.
struct Formula {
    // Each row sets one pointer. invoke checks test first, then unary, and otherwise calls binary
    // with a second numeric argument.
    Unary unary = nullptr;
    Binary binary = nullptr;
    Test test = nullptr;
};

const BasicMemberTable<Formula>& members()
{
    // Sign of NaN gives 0, because NaN is neither below nor above zero. Max and Min use fmax and
    // fmin, which return the other argument when one is NaN.
    static const BasicMemberTable<Formula> table = {
        {"Abs", {[](double x) { return std::fabs(x); }}},
        {"ACos", {[](double x) { return std::acos(x); }}},
        {"ASin", {[](double x) { return std::asin(x); }}},
        {"ATan", {[](double x) { return std::atan(x); }}},
        {"Ceiling", {[](double x) { return std::ceil(x); }}},
        {"Cos", {[](double x) { return std::cos(x); }}},
        {"Cosh", {[](double x) { return std::cosh(x); }}},
        {"Floor", {[](double x) { return std::floor(x); }}},
        {"GetDegrees", {[](double x) { return x * 180 / pi; }}},
        {"GetRadians", {[](double x) { return x * pi / 180; }}},
        {"Log", {[](double x) { return std::log10(x); }}},
        {"NaturalLog", {[](double x) { return std::log(x); }}},
        {"Round", {[](double x) { return std::round(x); }}},
        {"Sign", {[](double x) { return x < 0 ? -1.0 : (x > 0 ? 1.0 : 0.0); }}},
        {"Sin", {[](double x) { return std::sin(x); }}},
        {"Sinh", {[](double x) { return std::sinh(x); }}},
        {"Tan", {[](double x) { return std::tan(x); }}},
        {"Tanh", {[](double x) { return std::tanh(x); }}},
        {"SquareRoot", {[](double x) { return std::sqrt(x); }}},
        {"ATan2", {nullptr, [](double x, double y) { return std::atan2(x, y); }}},
        {"GetRandomNumber", {nullptr, [](double x, double y) { return MathSupplementProvider::randomNumber(x, y); }}},
        {"Max", {nullptr, [](double x, double y) { return std::fmax(x, y); }}},
        {"Min", {nullptr, [](double x, double y) { return std::fmin(x, y); }}},
        {"Power", {nullptr, [](double x, double y) { return std::pow(x, y); }}},
        {"Remainder", {nullptr, [](double x, double y) { return std::fmod(x, y); }}},
        {"RoundWithDecimals",
         {nullptr,
          [](double x, double y) {
              // With x 3.14159 and y 2, scale is 100, round(314.159) is 314 and the result is
              // 3.14. With y -1 on 1234, scale is 0.1 and the result is 1230.
              const double scale = std::pow(10.0, y);
              return std::round(x * scale) / scale;
          }}},
        {"IsNumberNegative", {nullptr, nullptr, [](double x) { return x < 0; }}},
    };
    return table;
}

using Arguments = std::vector<BasicRuntimeValue>;

// The number the first argument's text reads as, if any.
std::optional<double> number(const Arguments& arguments)
{
    // The argument is taken as text and then parsed, so both "12" and 12 count as numbers.
    return BasicRuntimeValue::string(optionalString(arguments, 0)).numberValue();
}

// The members that read their first argument as text rather than as a number.
const BasicProviderMembers<MathSupplementProvider>& textMembers()
{
    static const BasicProviderMembers<MathSupplementProvider> rows = {
        {"IsNumber",
         [](auto&, auto&, const Arguments& arguments) {
             return BasicRuntimeValue::boolean(number(arguments).has_value());
         }},
        {"ToNumber",
         [](auto&, auto&, const Arguments& arguments) {
             // Text that does not parse as a number converts to 0.
             return BasicRuntimeValue::number(number(arguments).value_or(0));
         }},
    };
    return rows;
}

const BasicProviderProperties<MathSupplementProvider>& properties()
{
    // The null second entry gives Pi no setter.
    static const BasicProviderProperties<MathSupplementProvider> rows = {
        {"Pi", {[](auto&) { return BasicRuntimeValue::number(pi); }, nullptr}},
    };
    return rows;
}

} // namespace

double MathSupplementProvider::randomNumber(double x, double y)
{
    // fmin and fmax put the bounds in order, so (10, 1) draws from 1 ... 10.
    const double low = std::fmin(x, y);
    const double high = std::fmax(x, y);
    constexpr std::uint64_t steps = std::uint64_t(1) << 53;
    std::random_device device;
    // Each 64-bit draw joins two random_device results, the first shifted left by 32. The mask
    // keeps the low 54 bits, and values above 2^53 are redrawn. About half of all draws are
    // therefore accepted, and each of the 2^53 + 1 outcomes is equally likely.
    const std::uint64_t bits = (std::uint64_t(device()) << 32) | device();
    // Uniform over 0 ... 2^53 inclusive: rejection keeps it unbiased.
    std::uint64_t k = bits & ((steps << 1) - 1);
    while (k > steps) k = ((std::uint64_t(device()) << 32) | device()) & ((steps << 1) - 1);
    // k equal to 2^53 returns the upper bound exactly, which is how `high` is included. Every
    // other k gives a fraction in [0, 1).
    if (k == steps) return high;
    const double fraction = static_cast<double>(k) / static_cast<double>(steps);
    // Bounds 1 and 3 with k = 2^52 give a fraction of 0.5 and a result of 2.
    const double result = low + (high - low) * fraction;
    // With bounds -1e308 and 1e308, the difference 2e308 overflows to infinity. The weighted form
    // low*(1-fraction) + high*fraction keeps each term finite.
    if (!std::isfinite(result)) // bounds too far apart for their difference to be finite
        return low * (1 - fraction) + high * fraction;
    return result;
}

std::optional<BasicRuntimeValue> MathSupplementProvider::invoke(const std::string& member,
                                                                const std::vector<BasicRuntimeValue>& arguments)
{
    const std::string lower = lowercasedMember(member);
    // Text members are checked first, so IsNumber and ToNumber never read argument 0 as a number
    // and receive a non-numeric argument intact.
    if (const auto* row = textMembers().find(lower)) return (*row)(*this, member, arguments);
    // Every other name, answered or not, reads its first argument as a number first.
    const double x = argNumber(arguments, 0, member);
    const Formula* formula = members().find(lower);
    if (!formula) return std::nullopt;
    if (formula->test) return BasicRuntimeValue::boolean(formula->test(x));
    if (formula->unary) return BasicRuntimeValue::number(formula->unary(x));
    // Only binary rows read a second argument. Any argument beyond the first is never read by a
    // unary or test member.
    return BasicRuntimeValue::number(formula->binary(x, argNumber(arguments, 1, member)));
}

std::optional<BasicRuntimeValue> MathSupplementProvider::value(const std::string& property)
{
    return basicReadProperty(properties(), *this, property);
}

std::vector<std::string> MathSupplementProvider::memberNames()
{
    // Formula names come first, followed by the two text members.
    std::vector<std::string> names = members().names();
    const std::vector<std::string> more = textMembers().names();
    names.insert(names.end(), more.begin(), more.end());
    return names;
}
