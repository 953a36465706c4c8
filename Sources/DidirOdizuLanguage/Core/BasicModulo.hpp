#pragma once
// x Mod y for y != 0: fmod's result, computed exactly in 64-bit integers when both operands are
// whole numbers within 2^53 (a zero result keeps the dividend's sign, as fmod's does).
#include <cmath>
#include <cstdint>

inline double basicModulo(double x, double y)
{
    constexpr double exactLimit = 9007199254740992.0; // 2^53
    if (std::fabs(x) <= exactLimit && std::fabs(y) <= exactLimit) {
        const auto a = static_cast<std::int64_t>(x);
        const auto b = static_cast<std::int64_t>(y);
        if (static_cast<double>(a) == x && static_cast<double>(b) == y) {
            const std::int64_t r = a % b;
            if (r == 0) return std::signbit(x) ? -0.0 : 0.0;
            return static_cast<double>(r);
        }
    }
    return std::fmod(x, y);
}
