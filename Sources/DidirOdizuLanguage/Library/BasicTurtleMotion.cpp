// The turtle's moves and its triangle shape, shared by the Turtle members and properties.
#include "Library/BasicTurtleMotion.hpp"

#include "Core/BasicRuntime.hpp"
#include "Library/BasicLibraryState.hpp"

#include <algorithm>
#include <cmath>

namespace {

// Multiply degrees by pi/180 to get the radians that std::cos and std::sin expect.
constexpr double degreesToRadians = 3.141592653589793 / 180;

// The shape is a 28-by-28 box centred on the turtle, with points relative to the box's top-left
// corner, so (14, 14) is the centre. The nose lies 13 units along the heading, and the back
// corners lie 11 units out at 2.45 radians either side of it. At heading 0 the nose is (27, 14).
BasicGraphicsShape turtleShape(const BasicTurtleState& turtle, const std::string& id)
{
    const double r = turtle.angle * degreesToRadians;
    BasicGraphicsShape shape;
    shape.id = id;
    shape.kind = BasicGraphicsShape::Kind::triangle;
    shape.x = turtle.x - 14;
    shape.y = turtle.y - 14;
    shape.width = 28;
    shape.height = 28;
    shape.points = {
        {14 + 13 * std::cos(r), 14 + 13 * std::sin(r)},
        {14 + 11 * std::cos(r + 2.45), 14 + 11 * std::sin(r + 2.45)},
        {14 + 11 * std::cos(r - 2.45), 14 + 11 * std::sin(r - 2.45)},
    };
    shape.fillColor = "#33C56E";
    shape.strokeColor = "#155D32";
    shape.strokeWidth = 1.5;
    shape.fontName = "Arial";
    shape.fontSize = 12;
    shape.spriteIntervalMilliseconds = 100;
    return shape;
}

} // namespace

// Converts the heading into an absolute target and hands it to basicTurtleMoveTo. At heading 90,
// moving 50 from (400, 260) targets about (400, 310), and a negative distance goes backward.
void basicTurtleMove(BasicRuntime& runtime, double distance)
{
    const BasicTurtleState& turtle = BasicLibraryState::of(runtime).turtle;
    const double r = turtle.angle * degreesToRadians;
    basicTurtleMoveTo(runtime, turtle.x + distance * std::cos(r), turtle.y + distance * std::sin(r));
}

void basicTurtleMoveTo(BasicRuntime& runtime, double x, double y)
{
    BasicLibraryState& state = BasicLibraryState::of(runtime);
    BasicTurtleState& turtle = state.turtle;
    // The distance is taken before the position changes, because it sets the animation's duration.
    const double distance = std::hypot(x - turtle.x, y - turtle.y);
    // The trail runs from the old position to the new one and uses the pen colour, brush colour
    // and width in effect at this call.
    if (turtle.penDown) {
        BasicGraphicsCommand trail;
        trail.kind = BasicGraphicsCommand::Kind::line;
        trail.x = turtle.x;
        trail.y = turtle.y;
        trail.x2 = x;
        trail.y2 = y;
        trail.penColor = state.penColor;
        trail.brushColor = state.brushColor;
        trail.penWidth = state.penWidth;
        trail.fontName = "Arial";
        trail.fontSize = 12;
        runtime.emitGraphics(BasicGraphicsEvent::draw(std::move(trail)));
    }
    // The position is updated whether or not the pen is down.
    turtle.x = x;
    turtle.y = y;
    // A move to a point that is not finite animates for the longest time instead of NaN seconds.
    double duration = 0;
    // Speed 10 or more moves instantly. At speed 5, a distance of 100 takes 100 * 5 / 500 = 1
    // second. At speed 1 it would take 100 * 9 / 100 = 9 seconds, capped at 8. Speeds below 1
    // still divide by 100.
    if (!(turtle.speed >= 10))
        duration = std::fmin(distance * (10 - turtle.speed) / std::max(turtle.speed * 100, 100.0), 8.0);
    basicUpdateTurtleShape(runtime, duration);
}

void basicUpdateTurtleShape(BasicRuntime& runtime, double animationDuration)
{
    BasicLibraryState& state = BasicLibraryState::of(runtime);
    const BasicTurtleState& turtle = state.turtle;
    std::optional<std::string>& turtleShapeID = state.turtleShapeID;
    // A hidden turtle keeps its shape ID, so a later Show reuses the same shape.
    if (!turtle.visible) {
        if (turtleShapeID) runtime.emitGraphics(BasicGraphicsEvent::removeShape(*turtleShapeID));
        return;
    }
    // The first visible update names the shape "Turtle" and appends it once to the drawing order.
    if (!turtleShapeID) {
        turtleShapeID = "Turtle";
        state.graphicsShapeOrder.push_back("Turtle");
    }
    BasicGraphicsShape shape = turtleShape(turtle, *turtleShapeID);
    // The shape is recorded in the library state before the event is sent, so the state's shapes
    // match what the view was told.
    state.graphicsShapes[*turtleShapeID] = shape;
    runtime.emitGraphics(BasicGraphicsEvent::addOrUpdateShape(std::move(shape), animationDuration));
}
