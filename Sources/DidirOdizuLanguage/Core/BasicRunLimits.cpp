/*
 * Clamps the limits a run is given into their allowed ranges and settles the desktop size from the
 * caller, the environment or the defaults. Each function stands alone and keeps no state.
 */
#include "Core/BasicRunLimits.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace {

// max(value, 1) where a value that is not a number becomes 1.
double atLeastOne(double value) { return std::isnan(value) ? 1 : std::max(value, 1.0); }

// A whole decimal number from the environment, or the fallback.
double environmentDimension(const char* name, double fallback)
{
    const char* text = std::getenv(name);
    if (!text) return fallback;
    std::string_view digits(text);
    // A single leading plus is dropped, so "+800" reads as 800; a lone "+" is kept and then fails
    // to parse, giving the fallback.
    if (digits.size() > 1 && digits.front() == '+') digits.remove_prefix(1);
    long long value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Trailing text, a number out of range or empty text gives the fallback; "12.5" stops at the
    // dot, so end falls short and the fallback is used.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) return fallback;
    return static_cast<double>(value);
}

} // namespace

std::int64_t BasicRunLimits::clampedStatementLimit(std::int64_t limit)
{
    // A limit of 0 or below becomes 1.
    return std::clamp<std::int64_t>(limit, 1, maximumStatementLimit);
}

double BasicRunLimits::clampedExecutionTimeout(double seconds)
{
    // Handled first because std::clamp compares with <, which lets a NaN pass through unchanged.
    if (std::isnan(seconds)) return minimumExecutionTimeout;
    return std::clamp(seconds, minimumExecutionTimeout, maximumExecutionTimeout);
}

int BasicRunLimits::clampedSubroutineDepth(int depth) { return std::clamp(depth, 1, maximumSubroutineDepth); }

BasicDesktopSize BasicRunLimits::desktopSize(const std::optional<BasicDesktopSize>& given)
{
    // value_or takes its argument by value, so the environment is read even when a size is given.
    BasicDesktopSize size =
        given.value_or(BasicDesktopSize{environmentDimension("ORV_DESKTOP_WIDTH", defaultDesktopWidth),
                                        environmentDimension("ORV_DESKTOP_HEIGHT", defaultDesktopHeight)});
    // Zero, negative or NaN dimensions become 1; "-5" in the environment gives a width of 1.
    return {atLeastOne(size.width), atLeastOne(size.height)};
}
