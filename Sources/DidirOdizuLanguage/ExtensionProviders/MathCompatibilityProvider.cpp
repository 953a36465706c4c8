#include "ExtensionProviders/MathCompatibilityProvider.hpp"

#include "ExtensionProviders/NativeExtensionSupport.hpp"

#include <cmath>

namespace {

constexpr double pi = 3.141592653589793;
constexpr double radiansPerDegree = pi / 180;
constexpr double degreesPerRadian = 180 / pi;

BasicRuntimeValue pair(double first, double second)
{
    return BasicRuntimeValue::array(
        {{"1", BasicRuntimeValue::number(first)}, {"2", BasicRuntimeValue::number(second)}});
}

} // namespace

std::optional<BasicRuntimeValue> MathCompatibilityProvider::invoke(const std::string& member,
                                                                   const std::vector<BasicRuntimeValue>& arguments)
{
    const std::string lower = lowercasedMember(member);
    const double a = argNumber(arguments, 0, member);
    auto number = [](double value) { return BasicRuntimeValue::number(value); };
    if (lower == "sin") return number(std::sin(a * radiansPerDegree));
    if (lower == "cos") return number(std::cos(a * radiansPerDegree));
    if (lower == "tan") return number(std::tan(a * radiansPerDegree));
    if (lower == "arcsin") return number(std::asin(a) * degreesPerRadian);
    if (lower == "arccos") return number(std::acos(a) * degreesPerRadian);
    if (lower == "arctan") return number(std::atan(a) * degreesPerRadian);
    if (lower == "exp") return number(std::exp(a));
    if (lower == "e") return number(2.718281828459045);
    if (lower == "convert2radial") {
        const double y1 = argNumber(arguments, 1, member);
        const double x2 = argNumber(arguments, 2, member);
        const double y2 = argNumber(arguments, 3, member);
        const double dx = x2 - a, dy = y2 - y1;
        return pair(std::hypot(dx, dy), std::atan2(-dy, dx) * degreesPerRadian);
    }
    if (lower == "convert2cartesian") {
        const double y = argNumber(arguments, 1, member);
        const double distance = argNumber(arguments, 2, member);
        const double angle = argNumber(arguments, 3, member) * radiansPerDegree;
        return pair(a + distance * std::cos(angle), y - distance * std::sin(angle));
    }
    if (lower == "rotate") {
        const double cy = argNumber(arguments, 1, member);
        const double x = argNumber(arguments, 2, member);
        const double y = argNumber(arguments, 3, member);
        const double angle = argNumber(arguments, 4, member) * radiansPerDegree;
        const double c = std::cos(angle), s = std::sin(angle);
        return pair(a + (x - a) * c - (y - cy) * s, cy + (x - a) * s + (y - cy) * c);
    }
    return std::nullopt;
}
