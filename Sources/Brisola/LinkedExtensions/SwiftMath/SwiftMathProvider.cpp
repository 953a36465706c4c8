/*
 * Answers the SwiftMath namespace. invoke lowercases the member name, so "SQUARE" and "square"
 * match alike. Each numeric member reads its first argument through argument(), which throws
 * std::runtime_error naming the member when that argument is missing or not numeric; extra
 * arguments are ignored. Names it does not know, in either invoke or value, yield std::nullopt.
 */
#include "LinkedExtensions/SwiftMath/SwiftMathProvider.hpp"

#include <cmath>
#include <stdexcept>

#include "Foundation/BasicUnicode.hpp"

namespace {

double argument(const std::vector<BasicRuntimeValue>& arguments, const char* member)
{
    if (!arguments.empty())
        if (const auto value = arguments[0].numberValue()) return *value;
    throw std::runtime_error(std::string(member) + " expects one numeric argument.");
}

} // namespace

bool SwiftMathProvider::isEven(double value)
{
    if (!std::isfinite(value) || std::trunc(value) != value) return false;
    // Only whole finite values reach this test. fmod(-2, 2) gives -0.0, which compares equal to 0,
    // so negative even numbers pass too, while 3.5 already stopped at the trunc test.
    return std::fmod(value, 2.0) == 0;
}

std::optional<BasicRuntimeValue> SwiftMathProvider::invoke(const std::string& member,
                                                           const std::vector<BasicRuntimeValue>& arguments)
{
    const std::string name = BasicUnicode::lowercased(member);
    if (name == "square") {
        const double x = argument(arguments, "Square");
        return BasicRuntimeValue::number(x * x);
    }
    if (name == "cube") {
        const double x = argument(arguments, "Cube");
        return BasicRuntimeValue::number(x * (x * x));
    }
    if (name == "iseven") return BasicRuntimeValue::boolean(isEven(argument(arguments, "IsEven")));
    if (name == "version") return BasicRuntimeValue::string("1.0.0");
    return std::nullopt;
}

std::optional<BasicRuntimeValue> SwiftMathProvider::value(const std::string& property)
{
    if (BasicUnicode::lowercased(property) == "version") return BasicRuntimeValue::string("1.0.0");
    return std::nullopt;
}
