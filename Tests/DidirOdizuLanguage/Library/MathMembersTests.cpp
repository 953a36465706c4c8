/*
 * Checks the numeric members of BasicMathMembers by calling them straight from case tables of
 * function pointers, so no program runs. Results go through sameDouble, because several cases
 * depend on NaN or on the sign of zero. Further tests cover the whole-part rule of isEven and
 * isOdd and the checked range of randomMaximum. They also cover the spread of randomNumber and the
 * rejection step of uniformBelow, which is fed a scripted run of words so its draws can be
 * counted.
 */
#include "Library/BasicMathMembers.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// NaN never equals itself, so two NaNs count as the same here. For other values 0.0 == -0.0 holds,
// so signbit is compared as well, which makes Abs(-0) fail if it returns -0.
bool sameDouble(double a, double b)
{
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

struct UnaryCase {
    const char* name;
    double (*member)(double);
    double argument;
    double expected;
};

TEST(MathMembersTests, UnaryMembersFollowTheirRoundingAndDomainRules)
{
    namespace M = BasicMathMembers;
    // Round goes half away from zero, so 2.5 gives 3 and -2.5 gives -3. The 0.49999999999999994
    // case must give 0: adding 0.5 to it rounds to exactly 1.0 in double, so a floor of x plus a
    // half would give 1. Inputs outside the domain give NaN, and a logarithm of zero gives -inf.
    const UnaryCase cases[] = {
        {"Abs(-0)", M::abs, -0.0, 0.0},
        {"Abs(-3)", M::abs, -3, 3},
        {"Round(0.5)", M::round, 0.5, 1},
        {"Round(-0.5)", M::round, -0.5, -1},
        {"Round(1.5)", M::round, 1.5, 2},
        {"Round(2.5)", M::round, 2.5, 3},
        {"Round(-2.5)", M::round, -2.5, -3},
        {"Round(0.49999999999999994)", M::round, 0.49999999999999994, 0},
        {"Floor(-1.5)", M::floor, -1.5, -2},
        {"Ceiling(-1.5)", M::ceiling, -1.5, -1},
        {"SquareRoot(-4)", M::squareRoot, -4, nan},
        {"SquareRoot(9)", M::squareRoot, 9, 3},
        {"ArcSin(2)", M::arcSin, 2, nan},
        {"ArcCos(-1.5)", M::arcCos, -1.5, nan},
        {"Log(100)", M::log, 100, 2},
        {"Log(0)", M::log, 0, -inf},
        {"Log(-1)", M::log, -1, nan},
        {"NaturalLog(0)", M::naturalLog, 0, -inf},
        {"NaturalLog(-1)", M::naturalLog, -1, nan},
        {"GetDegrees(pi)", M::degrees, M::pi, 180},
        {"GetRadians(180)", M::radians, 180, M::pi},
        {"Round(NaN)", M::round, nan, nan},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(sameDouble(c.member(c.argument), c.expected)) << c.name << " gave " << c.member(c.argument);
}

TEST(MathMembersTests, DegreesAndRadiansMultiplyBeforeDividing)
{
    // 1 radian in degrees differs in the last bit between the two orders of operation.
    EXPECT_EQ(BasicMathMembers::degrees(1.0), (1.0 * 180.0) / BasicMathMembers::pi);
    EXPECT_EQ(BasicMathMembers::radians(1.0), (1.0 * BasicMathMembers::pi) / 180.0);
}

struct BinaryCase {
    const char* name;
    double (*member)(double, double);
    double x, y, expected;
};

TEST(MathMembersTests, MaxMinPowerAndRemainderKeepTheirTieAndSignRules)
{
    namespace M = BasicMathMembers;
    // Ties show which argument comes back: Max returns the second and Min the first, and only the
    // sign of zero makes this visible. With a NaN, both return the first argument, so a NaN in
    // front wins and a NaN behind is ignored. Remainder takes the sign of the dividend: -7 by 3
    // gives -1, and 7 by -3 gives 1.
    const BinaryCase cases[] = {
        {"Max(3,3)", M::max, 3, 3, 3},
        {"Max(-0,0) is the second", M::max, -0.0, 0.0, 0.0},
        {"Max(0,-0) is the second", M::max, 0.0, -0.0, -0.0},
        {"Min(0,-0) is the first", M::min, 0.0, -0.0, 0.0},
        {"Min(-0,0) is the first", M::min, -0.0, 0.0, -0.0},
        {"Max(NaN,1)", M::max, nan, 1, nan},
        {"Max(1,NaN)", M::max, 1, nan, 1},
        {"Min(NaN,1)", M::min, nan, 1, nan},
        {"Min(1,NaN)", M::min, 1, nan, 1},
        {"Max(1,2)", M::max, 1, 2, 2},
        {"Min(1,2)", M::min, 1, 2, 1},
        {"Power(0,-1)", M::power, 0, -1, inf},
        {"Power(2,10)", M::power, 2, 10, 1024},
        {"Remainder(-7,3)", M::remainder, -7, 3, -1},
        {"Remainder(7,-3)", M::remainder, 7, -3, 1},
        {"Remainder(7.5,2)", M::remainder, 7.5, 2, 1.5},
        {"Remainder(-5,3)", M::remainder, -5, 3, -2},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(sameDouble(c.member(c.x, c.y), c.expected)) << c.name << " gave " << c.member(c.x, c.y);
    // Only an exact zero of either sign counts; NaN and a tiny nonzero value do not.
    EXPECT_TRUE(M::isZeroDivisor(0.0));
    EXPECT_TRUE(M::isZeroDivisor(-0.0));
    EXPECT_FALSE(M::isZeroDivisor(nan));
    EXPECT_FALSE(M::isZeroDivisor(1e-300));
}

TEST(MathMembersTests, EvenAndOddTestTheWholePart)
{
    struct Case {
        double x;
        bool even;
        bool odd;
    };
    // The whole part is the value truncated toward zero, so 2.9 tests 2 and -3.5 tests -3. -2^63
    // still fits a signed 64-bit integer and is even. +2^63 and anything larger do not fit, so
    // both members give false.
    const Case cases[] = {
        {2.9, true, false},
        {-1, false, true},
        {0, true, false},
        {-3.5, false, true},
        {-4, true, false},
        {-9223372036854775808.0, true, false},
        {9007199254740993.0, true, false}, // rounds to an even double
        // Not a finite 64-bit whole part: neither even nor odd.
        {nan, false, false},
        {inf, false, false},
        {-inf, false, false},
        {9223372036854775808.0, false, false},
        {1e300, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BasicMathMembers::isEven(c.x), c.even) << c.x;
        EXPECT_EQ(BasicMathMembers::isOdd(c.x), c.odd) << c.x;
    }
}

TEST(MathMembersTests, RandomMaximumAcceptsOnlyPositiveWholeRange)
{
    struct Case {
        double maximum;
        std::optional<std::int64_t> expected;
    };
    // The maximum is truncated, so 1.9 and 5.9 lose their fractions. A whole part below 1, NaN, an
    // infinity, or a value of 2^63 or more gives no value. 9223372036854774784 is 2^63 minus 1024,
    // the largest double below 2^63, and it is accepted as it stands.
    const Case cases[] = {
        {1, 1},
        {1.9, 1},
        {5.9, 5},
        {9223372036854774784.0, 9223372036854774784},
        {0.5, std::nullopt},
        {0, std::nullopt},
        {-3, std::nullopt},
        {nan, std::nullopt},
        {inf, std::nullopt},
        {-inf, std::nullopt},
        {9223372036854775808.0, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(BasicMathMembers::randomMaximum(c.maximum), c.expected) << c.maximum;
}

TEST(MathMembersTests, RandomNumberStaysInRangeAndReachesEveryValue)
{
    // A maximum of 1 leaves only one possible result. 400 draws from three values must reach all
    // of them, and the draws at the int64 maximum minus one check that the range holds near the
    // top.
    EXPECT_EQ(BasicMathMembers::randomNumber(1), 1);
    std::set<std::int64_t> seen;
    for (int i = 0; i < 400; ++i) {
        const auto n = BasicMathMembers::randomNumber(3);
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 3);
        seen.insert(n);
    }
    EXPECT_EQ(seen.size(), 3u);
    const std::int64_t largest = std::numeric_limits<std::int64_t>::max() - 1;
    for (int i = 0; i < 50; ++i) {
        const auto n = BasicMathMembers::randomNumber(largest);
        ASSERT_GE(n, 1);
        ASSERT_LE(n, largest);
    }
}

TEST(MathMembersTests, UniformDrawRejectsTheBiasedLowWords)
{
    // With bound 3, 2^64 mod 3 == 1, so the single word 0 must be rejected, not folded to 0.
    std::array<std::uint64_t, 2> words{0, 4};
    std::size_t next = 0;
    // The lambda hands out the array words in order, and next counts how many were taken, so the
    // test can see the rejected draw.
    const auto value = BasicMathMembers::uniformBelow(3, [&] { return words[next++]; });
    EXPECT_EQ(next, 2u);
    EXPECT_EQ(value, 1u);
    // A power of two bound never rejects.
    next = 0;
    EXPECT_EQ(BasicMathMembers::uniformBelow(4, [&] { return words[next++]; }), 0u);
    EXPECT_EQ(next, 1u);
    // The largest bound rejects only the word 0.
    const std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
    // With the bound 2^64 minus 1, the word top - 1 is below the bound and is not the rejected
    // zero, so one draw returns it unchanged.
    std::array<std::uint64_t, 1> high{top - 1};
    next = 0;
    EXPECT_EQ(BasicMathMembers::uniformBelow(top, [&] { return high[next++]; }), top - 1);
}

} // namespace
