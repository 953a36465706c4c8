/*
 * Implements the MathHelpers provider. invoke lower-cases the member name, reads finite numbers
 * from the arguments and returns a number value, or none for a member it does not know. A bad
 * argument throws std::runtime_error naming its 1-based position.
 */
#include "LinkedExtensions/MathHelpers/MathHelpersProvider.hpp"

#include <cmath>
#include <stdexcept>

#include "Foundation/BasicUnicode.hpp"

namespace {

// Argument `position` (from 0) as a finite number.
double number(const std::vector<BasicRuntimeValue>& arguments, std::size_t position)
{
    // A missing argument, a non-number, NaN and infinity all throw; position 1 is reported as
    // "argument 2".
    if (position < arguments.size())
        if (const auto value = arguments[position].numberValue(); value && std::isfinite(*value)) return *value;
    throw std::runtime_error("Expected a number for argument " + std::to_string(position + 1) + ".");
}

} // namespace

std::optional<BasicRuntimeValue> MathHelpersProvider::invoke(const std::string& member,
                                                             const std::vector<BasicRuntimeValue>& arguments)
{
    const std::string name = BasicUnicode::lowercased(member);
    if (name == "add" || name == "subtract" || name == "multiply") {
        const double a = number(arguments, 0);
        const double b = number(arguments, 1);
        // For example, subtract with 7 and 2 gives 5, and multiply with 7 and 2 gives 14.
        return BasicRuntimeValue::number(name == "add" ? a + b : name == "subtract" ? a - b : a * b);
    }
    if (name == "divide") {
        // The divisor is read first, so divide with no arguments reports argument 2.
        const double divisor = number(arguments, 1);
        // Negative zero also compares equal to 0 and is rejected.
        if (divisor == 0) throw std::runtime_error("Divide cannot use zero as its divisor.");
        return BasicRuntimeValue::number(number(arguments, 0) / divisor);
    }
    if (name == "square") {
        const double a = number(arguments, 0);
        return BasicRuntimeValue::number(a * a);
    }
    // None tells the caller that the member is not served here.
    return std::nullopt;
}
