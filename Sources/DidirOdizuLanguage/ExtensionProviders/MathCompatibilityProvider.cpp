/*
 * Answers LDMath members from a table of plain function pointers keyed by lower-cased name. invoke
 * reads the first argument as a number before it looks the name up, then hands that number and the
 * full argument list to the row. Angles are in degrees throughout. The polar forms use screen
 * coordinates, where y grows downward, so a positive angle points up the screen. Two-value results
 * are arrays keyed "1" and "2".
 */
#include "ExtensionProviders/MathCompatibilityProvider.hpp"

#include "Core/BasicArgumentReaders.hpp"
#include "ExtensionProviders/NativeExtensionSupport.hpp"
#include "Foundation/BasicMemberTable.hpp"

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

using Arguments = std::vector<BasicRuntimeValue>;
// A member, given its first argument `a` (read as a number before the member name is looked at).
using Member = BasicRuntimeValue (*)(double a, const Arguments& arguments, const std::string& member);

BasicRuntimeValue number(double value) { return BasicRuntimeValue::number(value); }

// Gives the distance and heading from (x1, y1) to (x2, y2). dy is negated because screen y grows
// downward. From (0, 0) to (3, 4): dx is 3, dy is 4, the distance is 5 and atan2(-4, 3) is about
// -53.13 degrees, below the start on screen.
BasicRuntimeValue convertToRadial(double x1, const Arguments& arguments, const std::string& member)
{
    const double y1 = argNumber(arguments, 1, member);
    const double x2 = argNumber(arguments, 2, member);
    const double y2 = argNumber(arguments, 3, member);
    const double dx = x2 - x1, dy = y2 - y1;
    return pair(std::hypot(dx, dy), std::atan2(-dy, dx) * degreesPerRadian);
}

// Inverse of convertToRadial: the point `distance` away at `angle` degrees. Subtracting the sine
// keeps screen orientation. From (0, 0), distance 10 at 90 degrees gives (about 0, -10), straight
// up the screen.
BasicRuntimeValue convertToCartesian(double x, const Arguments& arguments, const std::string& member)
{
    const double y = argNumber(arguments, 1, member);
    const double distance = argNumber(arguments, 2, member);
    const double angle = argNumber(arguments, 3, member) * radiansPerDegree;
    return pair(x + distance * std::cos(angle), y - distance * std::sin(angle));
}

// Rotates (x, y) about (cx, cy) with the standard rotation matrix. Because y grows downward, a
// positive angle turns clockwise on screen: (1, 0) about the origin by 90 degrees becomes (about
// 0, 1).
BasicRuntimeValue rotate(double cx, const Arguments& arguments, const std::string& member)
{
    const double cy = argNumber(arguments, 1, member);
    const double x = argNumber(arguments, 2, member);
    const double y = argNumber(arguments, 3, member);
    const double angle = argNumber(arguments, 4, member) * radiansPerDegree;
    const double c = std::cos(angle), s = std::sin(angle);
    return pair(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c);
}

const BasicMemberTable<Member>& members()
{
    // ArcSin and ArcCos of values outside -1 ... 1 give NaN, as std::asin and std::acos do. E
    // ignores `a`, but invoke has already read argument 0 through argNumber, so E goes through the
    // same first-argument reading as the other members.
    static const BasicMemberTable<Member> table = {
        {"Sin", [](double a, const Arguments&, const std::string&) { return number(std::sin(a * radiansPerDegree)); }},
        {"Cos", [](double a, const Arguments&, const std::string&) { return number(std::cos(a * radiansPerDegree)); }},
        {"Tan", [](double a, const Arguments&, const std::string&) { return number(std::tan(a * radiansPerDegree)); }},
        {"ArcSin",
         [](double a, const Arguments&, const std::string&) { return number(std::asin(a) * degreesPerRadian); }},
        {"ArcCos",
         [](double a, const Arguments&, const std::string&) { return number(std::acos(a) * degreesPerRadian); }},
        {"ArcTan",
         [](double a, const Arguments&, const std::string&) { return number(std::atan(a) * degreesPerRadian); }},
        {"Exp", [](double a, const Arguments&, const std::string&) { return number(std::exp(a)); }},
        {"E", [](double, const Arguments&, const std::string&) { return number(2.718281828459045); }},
        {"Convert2Radial", convertToRadial},
        {"Convert2Cartesian", convertToCartesian},
        {"Rotate", rotate},
    };
    return table;
}

} // namespace

std::optional<BasicRuntimeValue> MathCompatibilityProvider::invoke(const std::string& member,
                                                                   const std::vector<BasicRuntimeValue>& arguments)
{
    // This read happens before the lookup. A name the table lacks therefore still goes through
    // argNumber's handling of argument 0 before nullopt can be returned.
    const double a = argNumber(arguments, 0, member);
    // The lookup uses the lower-cased name. The original spelling is what the rows pass on to
    // argNumber.
    if (const Member* found = members().find(lowercasedMember(member))) return (*found)(a, arguments, member);
    return std::nullopt;
}

std::vector<std::string> MathCompatibilityProvider::memberNames() { return members().names(); }
