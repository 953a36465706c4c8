#pragma once
// The turtle's moves, shared by the Turtle members and properties.
class BasicRuntime;

// Moves the turtle by a distance along its heading (negative: backward).
void basicTurtleMove(BasicRuntime& runtime, double distance);
// Moves the turtle to a point, drawing the trail when the pen is down, and updates its shape.
void basicTurtleMoveTo(BasicRuntime& runtime, double x, double y);
// Sends the turtle's current look (or its removal when hidden); duration in seconds.
void basicUpdateTurtleShape(BasicRuntime& runtime, double animationDuration);
