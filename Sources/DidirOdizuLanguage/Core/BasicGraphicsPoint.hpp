/*
 * A two-coordinate point that compares equal when both coordinates match.
 */
#pragma once

struct BasicGraphicsPoint {
    double x = 0;
    double y = 0;

    bool operator==(const BasicGraphicsPoint&) const = default;
};
