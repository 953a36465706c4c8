#pragma once

// The turtle of a run. Angle 0 points right, 90 down the window.
struct BasicTurtleState {
    double x = 400;
    double y = 260;
    double angle = 0; // degrees
    double speed = 5; // 1 (slowest) to 10 (instant)
    bool penDown = false;
    bool visible = false;

    bool operator==(const BasicTurtleState&) const = default;
};
