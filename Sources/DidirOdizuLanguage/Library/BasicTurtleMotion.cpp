// The turtle's moves and its triangle shape, shared by the Turtle members and properties.
#include "Core/BasicRuntime.hpp"

#include <algorithm>
#include <cmath>

namespace {

constexpr double degreesToRadians = 3.141592653589793 / 180;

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

void BasicRuntime::turtleMove(double distance)
{
    const double r = turtle.angle * degreesToRadians;
    turtleMoveTo(turtle.x + distance * std::cos(r), turtle.y + distance * std::sin(r));
}

void BasicRuntime::turtleMoveTo(double x, double y)
{
    const double distance = std::hypot(x - turtle.x, y - turtle.y);
    if (turtle.penDown) {
        BasicGraphicsCommand trail;
        trail.kind = BasicGraphicsCommand::Kind::line;
        trail.x = turtle.x;
        trail.y = turtle.y;
        trail.x2 = x;
        trail.y2 = y;
        trail.penColor = penColor;
        trail.brushColor = brushColor;
        trail.penWidth = penWidth;
        trail.fontName = "Arial";
        trail.fontSize = 12;
        emitGraphics(BasicGraphicsEvent::draw(std::move(trail)));
    }
    turtle.x = x;
    turtle.y = y;
    // A move to a point that is not finite animates for the longest time instead of NaN seconds.
    double duration = 0;
    if (!(turtle.speed >= 10))
        duration = std::fmin(distance * (10 - turtle.speed) / std::max(turtle.speed * 100, 100.0), 8.0);
    updateTurtleShape(duration);
}

void BasicRuntime::updateTurtleShape(double animationDuration)
{
    if (!turtle.visible) {
        if (turtleShapeID) emitGraphics(BasicGraphicsEvent::removeShape(*turtleShapeID));
        return;
    }
    if (!turtleShapeID) {
        turtleShapeID = "Turtle";
        graphicsShapeOrder.push_back("Turtle");
    }
    BasicGraphicsShape shape = turtleShape(turtle, *turtleShapeID);
    graphicsShapes[*turtleShapeID] = shape;
    emitGraphics(BasicGraphicsEvent::addOrUpdateShape(std::move(shape), animationDuration));
}
