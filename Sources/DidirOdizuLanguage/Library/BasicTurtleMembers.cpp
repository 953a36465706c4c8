// The Turtle members: moving, turning, the pen and the turtle's visibility.
#include "Core/BasicBuiltinDispatcher.hpp"
#include "Core/BasicRuntime.hpp"
#include "Library/BasicLibraryState.hpp"
#include "Library/BasicTurtleMotion.hpp"

#include <cmath>

namespace {

// fmod keeps the sign of the heading: turning left from 0 by 90 gives -90.
void turnBy(BasicRuntime& runtime, double degrees)
{
    // Adding and wrapping in one step keeps the heading within (-360, 360): a heading of 350
    // turned by 20 gives 370, stored as 10.
    BasicLibraryState::of(runtime).turtle.angle =
        std::fmod(BasicLibraryState::of(runtime).turtle.angle + degrees, 360.0);
    // A turn redraws the shape with no animation; when the turtle is hidden this only sends a
    // removal, if a shape was ever sent.
    basicUpdateTurtleShape(runtime, 0);
}

// TurnLeft and TurnRight turn by 90 only when called without any argument.
double optionalAngle(const BasicBuiltinCall& call) { return call.count() == 0 ? 90.0 : call.number(0); }

// The first argument is the distance along the current heading. Like every member here, it returns
// an empty value.
BasicValue move(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    basicTurtleMove(runtime, call.number(0));
    return BasicValue();
}

// Arguments 0 and 1 are the target's absolute x and y, not offsets from the current position.
BasicValue moveTo(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const double x = call.number(0);
    const double y = call.number(1);
    basicTurtleMoveTo(runtime, x, y);
    return BasicValue();
}

BasicValue turn(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    turnBy(runtime, call.number(0));
    return BasicValue();
}

BasicValue turnLeft(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    // With the heading's 90 pointing down the window, a positive turn is clockwise on screen, so
    // negating the angle turns the other way.
    turnBy(runtime, -optionalAngle(call));
    return BasicValue();
}

BasicValue turnRight(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    turnBy(runtime, optionalAngle(call));
    return BasicValue();
}

// Only the flag changes and nothing is drawn yet; the next move reads it to decide whether to
// leave a trail.
BasicValue penDown(BasicRuntime& runtime, const BasicBuiltinCall&)
{
    BasicLibraryState::of(runtime).turtle.penDown = true;
    return BasicValue();
}

BasicValue penUp(BasicRuntime& runtime, const BasicBuiltinCall&)
{
    BasicLibraryState::of(runtime).turtle.penDown = false;
    return BasicValue();
}

BasicValue hide(BasicRuntime& runtime, const BasicBuiltinCall&)
{
    // With visible false, the shape update sends only a removal of the existing shape.
    BasicLibraryState::of(runtime).turtle.visible = false;
    basicUpdateTurtleShape(runtime, 0);
    return BasicValue();
}

BasicValue show(BasicRuntime& runtime, const BasicBuiltinCall&)
{
    BasicLibraryState::of(runtime).turtle.visible = true;
    basicUpdateTurtleShape(runtime, 0);
    return BasicValue();
}

} // namespace

// Each script-facing name, with its "Turtle." prefix, maps to one of the handlers above.
void registerTurtleBuiltins(BasicBuiltinTable& table)
{
    table.addMember("Turtle.Move", move);
    table.addMember("Turtle.MoveTo", moveTo);
    table.addMember("Turtle.Turn", turn);
    table.addMember("Turtle.TurnLeft", turnLeft);
    table.addMember("Turtle.TurnRight", turnRight);
    table.addMember("Turtle.PenDown", penDown);
    table.addMember("Turtle.PenUp", penUp);
    table.addMember("Turtle.Hide", hide);
    table.addMember("Turtle.Show", show);
}
