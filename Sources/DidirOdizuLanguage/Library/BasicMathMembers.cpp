/*
 * Implements the Math members as thin wrappers over <cmath>, plus parity tests, NaN-aware max and
 * min, and a random draw. Random numbers come from getrandom, which fills one 64-bit word byte by
 * byte. uniformBelow from the header reduces that word to 0..bound-1, and randomNumber shifts the
 * result up by one. randomNumber converts its maximum without checking it, so callers first pass
 * the value through randomMaximum and stop when it answers nothing.
 */
#include "Library/BasicMathMembers.hpp"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <sys/random.h>

namespace BasicMathMembers {

double abs(double x) { return std::fabs(x); }
double floor(double x) { return std::floor(x); }
double ceiling(double x) { return std::ceil(x); }
double round(double x) { return std::round(x); }
double squareRoot(double x) { return std::sqrt(x); }
double power(double base, double exponent) { return std::pow(base, exponent); }

double max(double x, double y)
{
    // If either argument is NaN, x comes back unchanged: max(NaN, 3) is NaN and max(3, NaN) is 3.
    // On a tie, max returns y and min returns x, which can be seen only with signed zeros.
    if (std::isnan(x) || std::isnan(y)) return x;
    return x <= y ? y : x;
}

double min(double x, double y)
{
    if (std::isnan(x) || std::isnan(y)) return x;
    return y < x ? y : x;
}

double sin(double angle) { return std::sin(angle); }
double cos(double angle) { return std::cos(angle); }
double tan(double angle) { return std::tan(angle); }
double arcSin(double x) { return std::asin(x); }
double arcCos(double x) { return std::acos(x); }
double arcTan(double x) { return std::atan(x); }
double log(double x) { return std::log10(x); }
double naturalLog(double x) { return std::log(x); }

namespace {
// This is 2^63 as a double, the first value above the int64 range. -2^63 itself fits in int64, so
// the lower test rejects only values below it.
constexpr double twoTo63 = 9223372036854775808.0;

std::optional<std::int64_t> wholePart(double x)
{
    if (!std::isfinite(x)) return std::nullopt;
    const double whole = std::trunc(x);
    if (whole < -twoTo63 || whole >= twoTo63) return std::nullopt;
    return static_cast<std::int64_t>(whole);
}
} // namespace

bool isEven(double x)
{
    const auto whole = wholePart(x);
    // Converting to unsigned before masking reads the low bit of the two's complement form, so
    // negative numbers work too: -3 tests odd and -4 tests even.
    return whole && (static_cast<std::uint64_t>(*whole) & 1u) == 0;
}

bool isOdd(double x)
{
    const auto whole = wholePart(x);
    return whole && (static_cast<std::uint64_t>(*whole) & 1u) == 1;
}

bool isZeroDivisor(double divisor) { return divisor == 0.0; }
double remainder(double dividend, double divisor) { return std::fmod(dividend, divisor); }

double degrees(double radiansValue) { return (radiansValue * 180.0) / pi; }
double radians(double degreesValue) { return (degreesValue * pi) / 180.0; }

std::optional<std::int64_t> randomMaximum(double maximum)
{
    // NaN, infinities, values below 1 and values at or above 2^63 are rejected. Accepted values
    // are truncated: 2.7 gives 2 and 1.5 gives 1, while 0.5 is refused.
    if (!std::isfinite(maximum) || maximum < 1.0 || maximum >= twoTo63) return std::nullopt;
    return static_cast<std::int64_t>(std::trunc(maximum));
}

std::uint64_t systemRandomWord()
{
    std::uint64_t word = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&word);
    std::size_t filled = 0;
    while (filled < sizeof word) {
        // getrandom may return fewer bytes than were asked for, so each pass fills from where the
        // last one stopped. An EINTR failure is retried, and any other failure throws with the
        // system's text.
        const ssize_t got = ::getrandom(bytes + filled, sizeof word - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("The system random source failed: ") + std::strerror(errno));
        }
        filled += static_cast<std::size_t>(got);
    }
    return word;
}

std::int64_t randomNumber(std::int64_t maximum)
{
    const auto bound = static_cast<std::uint64_t>(maximum);
    // With maximum 6, uniformBelow gives 0..5 and the +1 makes it 1..6.
    return static_cast<std::int64_t>(uniformBelow(bound, systemRandomWord) + 1);
}

} // namespace BasicMathMembers
