#include "ExtensionProviders/MathSupplementProvider.hpp"

#include "ExtensionProviders/NativeExtensionSupport.hpp"

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <random>

namespace {

constexpr double pi = 3.141592653589793;

using Unary = double (*)(double);

const std::map<std::string, Unary, std::less<>>& unaryMembers()
{
    static const std::map<std::string, Unary, std::less<>> members = {
        {"abs", [](double x) { return std::fabs(x); }},
        {"acos", [](double x) { return std::acos(x); }},
        {"asin", [](double x) { return std::asin(x); }},
        {"atan", [](double x) { return std::atan(x); }},
        {"ceiling", [](double x) { return std::ceil(x); }},
        {"cos", [](double x) { return std::cos(x); }},
        {"cosh", [](double x) { return std::cosh(x); }},
        {"floor", [](double x) { return std::floor(x); }},
        {"getdegrees", [](double x) { return x * 180 / pi; }},
        {"getradians", [](double x) { return x * pi / 180; }},
        {"log", [](double x) { return std::log10(x); }},
        {"naturallog", [](double x) { return std::log(x); }},
        {"round", [](double x) { return std::round(x); }},
        {"sign", [](double x) { return x < 0 ? -1.0 : (x > 0 ? 1.0 : 0.0); }},
        {"sin", [](double x) { return std::sin(x); }},
        {"sinh", [](double x) { return std::sinh(x); }},
        {"tan", [](double x) { return std::tan(x); }},
        {"tanh", [](double x) { return std::tanh(x); }},
        {"squareroot", [](double x) { return std::sqrt(x); }},
    };
    return members;
}

using Binary = double (*)(double, double);

const std::map<std::string, Binary, std::less<>>& binaryMembers()
{
    static const std::map<std::string, Binary, std::less<>> members = {
        {"atan2", [](double x, double y) { return std::atan2(x, y); }},
        {"getrandomnumber", [](double x, double y) { return MathSupplementProvider::randomNumber(x, y); }},
        {"max", [](double x, double y) { return std::fmax(x, y); }},
        {"min", [](double x, double y) { return std::fmin(x, y); }},
        {"power", [](double x, double y) { return std::pow(x, y); }},
        {"remainder", [](double x, double y) { return std::fmod(x, y); }},
        {"roundwithdecimals",
         [](double x, double y) {
             const double scale = std::pow(10.0, y);
             return std::round(x * scale) / scale;
         }},
    };
    return members;
}

} // namespace

double MathSupplementProvider::randomNumber(double x, double y)
{
    const double low = std::fmin(x, y);
    const double high = std::fmax(x, y);
    constexpr std::uint64_t steps = std::uint64_t(1) << 53;
    std::random_device device;
    const std::uint64_t bits = (std::uint64_t(device()) << 32) | device();
    // Uniform over 0 ... 2^53 inclusive: rejection keeps it unbiased.
    std::uint64_t k = bits & ((steps << 1) - 1);
    while (k > steps) k = ((std::uint64_t(device()) << 32) | device()) & ((steps << 1) - 1);
    if (k == steps) return high;
    const double fraction = static_cast<double>(k) / static_cast<double>(steps);
    const double result = low + (high - low) * fraction;
    if (!std::isfinite(result)) // bounds too far apart for their difference to be finite
        return low * (1 - fraction) + high * fraction;
    return result;
}

std::optional<BasicRuntimeValue> MathSupplementProvider::invoke(const std::string& member,
                                                                const std::vector<BasicRuntimeValue>& arguments)
{
    const std::string lower = lowercasedMember(member);
    if (lower == "isnumber" || lower == "tonumber") {
        const std::string text = arguments.empty() ? std::string() : arguments.front().stringValue();
        const auto number = BasicRuntimeValue::string(text).numberValue();
        if (lower == "isnumber") return BasicRuntimeValue::boolean(number.has_value());
        return BasicRuntimeValue::number(number.value_or(0));
    }
    const double x = argNumber(arguments, 0, member);
    if (const auto found = unaryMembers().find(lower); found != unaryMembers().end())
        return BasicRuntimeValue::number(found->second(x));
    if (lower == "isnumbernegative") return BasicRuntimeValue::boolean(x < 0);
    if (const auto found = binaryMembers().find(lower); found != binaryMembers().end())
        return BasicRuntimeValue::number(found->second(x, argNumber(arguments, 1, member)));
    return std::nullopt;
}

std::optional<BasicRuntimeValue> MathSupplementProvider::value(const std::string& property)
{
    if (lowercasedMember(property) == "pi") return BasicRuntimeValue::number(pi);
    return std::nullopt;
}
