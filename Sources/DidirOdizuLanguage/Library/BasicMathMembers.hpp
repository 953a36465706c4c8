#pragma once
// The Math members as pure functions over already-read numbers.
#include <cstdint>
#include <optional>

namespace BasicMathMembers {

inline constexpr double pi = 3.141592653589793;

inline constexpr const char* randomMaximumMessage = "Math.GetRandomNumber expects a positive whole-number maximum.";
inline constexpr const char* zeroDivisorMessage = "Math.Remainder divisor cannot be zero.";

double abs(double x);
double floor(double x);
double ceiling(double x);
double round(double x); // halves away from zero
double squareRoot(double x);
double power(double base, double exponent);
double max(double x, double y); // ties and NaN comparisons keep the documented argument
double min(double x, double y);
double sin(double angle);
double cos(double angle);
double tan(double angle);
double arcSin(double x);
double arcCos(double x);
double arcTan(double x);
double log(double x); // base 10
double naturalLog(double x);
// False when the whole part of x is not a finite signed 64-bit integer.
bool isEven(double x);
bool isOdd(double x);
// Precondition: divisor is not zero (see isZeroDivisor).
double remainder(double dividend, double divisor);
bool isZeroDivisor(double divisor);
double degrees(double radians);
double radians(double degrees);

// The whole-number maximum of GetRandomNumber, or nothing when the value is not acceptable.
std::optional<std::int64_t> randomMaximum(double maximum);
// A uniform draw from 1...maximum (maximum >= 1) using the operating system's random source.
std::int64_t randomNumber(std::int64_t maximum);
// A uniform draw from 0..<bound (bound >= 1) without modulo bias, from the given source of
// uniform 64-bit words.
template <typename Source> std::uint64_t uniformBelow(std::uint64_t bound, Source&& nextWord)
{
    // Reject the low words that would make some results more likely than others.
    const std::uint64_t threshold = (0 - bound) % bound;
    for (;;) {
        const std::uint64_t word = nextWord();
        if (word >= threshold) return word % bound;
    }
}
// One uniform 64-bit word from getrandom(2).
std::uint64_t systemRandomWord();

} // namespace BasicMathMembers
