// The Turtle members: trail lines, headings, the triangle shape and its animation times.
#include "Library/BasicLibraryState.hpp"
#include "RuntimeTestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using AddOrUpdate = BasicGraphicsEvent::AddOrUpdateShape;
using Remove = BasicGraphicsEvent::RemoveShape;
using Draw = BasicGraphicsEvent::Draw;

// Collects, in order, only the events holding alternative Case.
template <class Case> std::vector<Case> eventsOf(const RuntimeRun& run)
{
    std::vector<Case> found;
    for (const BasicGraphicsEvent& event : run.graphicsEvents)
        if (const auto* item = std::get_if<Case>(&event.value)) found.push_back(*item);
    return found;
}

// Runs a program that must not fail.
std::unique_ptr<RuntimeRun> runTurtle(std::string_view source)
{
    auto run = std::make_unique<RuntimeRun>();
    run->run(source);
    // A failure is recorded, but the run is still returned so its state can be inspected.
    EXPECT_EQ(run->errorMessage(), "") << source;
    return run;
}

TEST(TurtleTests, AFreshTurtleMovesWithoutDrawingOrShowingAnything)
{
    const auto run = runTurtle("Turtle.Move(100)");
    EXPECT_TRUE(run->graphicsEvents.empty());
    // A fresh turtle with its pen up and hidden starts at (400, 260); heading 0 points along +x,
    // so Move(100) reaches x 500 without sending any event.
    EXPECT_EQ(BasicLibraryState::of(*run->runtime).turtle.x, 500);
    EXPECT_EQ(BasicLibraryState::of(*run->runtime).turtle.y, 260);
    EXPECT_FALSE(BasicLibraryState::of(*run->runtime).turtleShapeID.has_value());
}

TEST(TurtleTests, PenDownDrawsTheTrailInTheCurrentPen)
{
    const auto run = runTurtle("GraphicsWindow.PenColor = \"Red\"\nGraphicsWindow.PenWidth = 3\n"
                               "Turtle.PenDown()\nTurtle.Move(100)\nTurtle.PenUp()\nTurtle.Move(20)");
    const auto draws = eventsOf<Draw>(*run);
    ASSERT_EQ(draws.size(), 1u);
    // The line runs from (400,260) to (500,260) in the window's current pen. The other fields
    // carry the window's brush and font (White, Arial 12).
    BasicGraphicsCommand expected;
    expected.kind = BasicGraphicsCommand::Kind::line;
    expected.x = 400;
    expected.y = 260;
    expected.x2 = 500;
    expected.y2 = 260;
    expected.penColor = "Red";
    expected.brushColor = "White";
    expected.penWidth = 3;
    expected.fontName = "Arial";
    expected.fontSize = 12;
    EXPECT_EQ(draws[0].command, expected);
    // After PenUp, Move(20) still moves the turtle to 520 but draws nothing.
    EXPECT_EQ(BasicLibraryState::of(*run->runtime).turtle.x, 520);
}

TEST(TurtleTests, HeadingsFollowTheScreenClockwiseConvention)
{
    struct Case {
        const char* program;
        double x, y, angle;
    };
    // Positive turns are clockwise on screen, so TurnRight then Move(50) raises y to 310. Angles
    // reduce modulo 360 and keep their sign (450 gives 90, -450 gives -90, 720 gives 0). A
    // negative move goes backwards, text "25" is read as a number, MoveTo keeps the heading, and
    // member names ignore case. None of these send events while the turtle is hidden with its pen
    // up.
    const std::vector<Case> cases = {
        {"Turtle.TurnRight()\nTurtle.Move(50)", 400, 310, 90},
        {"Turtle.TurnLeft()\nTurtle.Move(50)", 400, 210, -90},
        {"Turtle.Turn(450)", 400, 260, 90},
        {"Turtle.TurnLeft(450)", 400, 260, -90},
        {"Turtle.TurnRight(30)\nTurtle.TurnLeft(30)\nTurtle.Move(-10)", 390, 260, 0},
        {"Turtle.Turn(180)\nTurtle.Move(\"25\")", 375, 260, 180},
        {"Turtle.MoveTo(-5, 1000000)", -5, 1e6, 0},
        {"turtle.TURNRIGHT(720)", 400, 260, 0},
    };
    for (const Case& c : cases) {
        const auto run = runTurtle(c.program);
        const BasicTurtleState& turtle = BasicLibraryState::of(*run->runtime).turtle;
        EXPECT_NEAR(turtle.x, c.x, 1e-9) << c.program;
        EXPECT_NEAR(turtle.y, c.y, 1e-9) << c.program;
        EXPECT_EQ(turtle.angle, c.angle) << c.program;
        EXPECT_TRUE(run->graphicsEvents.empty()) << c.program;
    }
}

TEST(TurtleTests, MoveDurationsDependOnSpeedAndAreCapped)
{
    struct Case {
        const char* program;
        double duration;
    };
    // At the default speed, 100 px take 1 s and MoveTo over the 3-4-5 distance of 50 px takes 0.5
    // s. Speed 9 makes 100 px take 1/9 s, and speed 10 is instant. Durations are capped at 8 s,
    // including for an infinite distance.
    const std::vector<Case> cases = {
        {"Turtle.Move(100)", 1},
        {"Turtle.Speed = 10\nTurtle.Move(5000)", 0},
        {"Turtle.Speed = 1\nTurtle.Move(10000)", 8},
        {"Turtle.Speed = 9\nTurtle.Move(100)", 100.0 / 900},
        {"Turtle.Speed = 5\nTurtle.MoveTo(430, 300)", 0.5},
        // A move to a point at infinity animates for the longest time, never NaN seconds.
        {"Turtle.Move(Math.Power(10, 400))", 8},
    };
    for (const Case& c : cases) {
        const auto run = runTurtle(std::string("Turtle.Show()\n") + c.program);
        const auto updates = eventsOf<AddOrUpdate>(*run);
        ASSERT_EQ(updates.size(), 2u) << c.program;
        // The first update comes from Show and is never animated.
        EXPECT_EQ(updates[0].animationDuration, 0) << c.program;
        EXPECT_NEAR(updates[1].animationDuration, c.duration, 1e-12) << c.program;
    }
}

TEST(TurtleTests, TheTriangleIsCentredOnTheTurtleAndPointsAlongTheHeading)
{
    const auto run = runTurtle("Turtle.Show()\nTurtle.Turn(90)\nTurtle.MoveTo(100, 50)");
    const auto updates = eventsOf<AddOrUpdate>(*run);
    // The three updates come from Show, Turn and MoveTo, so a turn also updates a visible turtle.
    ASSERT_EQ(updates.size(), 3u);
    const BasicGraphicsShape& shape = updates[2].shape;
    EXPECT_EQ(shape.id, "Turtle");
    EXPECT_EQ(shape.kind, BasicGraphicsShape::Kind::triangle);
    // The 28 by 28 box is centred on (100, 50), so its corner is at 86, 36. The points are
    // relative to the box centre (14, 14), with the tip 13 away along the heading and the other
    // two 11 away at heading ± 2.45 rad.
    EXPECT_EQ(shape.x, 86);
    EXPECT_EQ(shape.y, 36);
    EXPECT_EQ(shape.width, 28);
    EXPECT_EQ(shape.height, 28);
    ASSERT_EQ(shape.points.size(), 3u);
    EXPECT_NEAR(shape.points[0].x, 14, 1e-12); // the tip points down the window
    EXPECT_NEAR(shape.points[0].y, 27, 1e-12);
    EXPECT_NEAR(shape.points[1].x, 14 + 11 * std::cos(M_PI / 2 + 2.45), 1e-12);
    EXPECT_NEAR(shape.points[2].y, 14 + 11 * std::sin(M_PI / 2 - 2.45), 1e-12);
    EXPECT_EQ(shape.fillColor, "#33C56E");
    EXPECT_EQ(shape.strokeColor, "#155D32");
    EXPECT_EQ(shape.strokeWidth, 1.5);
    // The heading lives in the points, so rotation stays 0.
    EXPECT_EQ(shape.rotation, 0);
    EXPECT_EQ(shape.opacity, 100);
    EXPECT_TRUE(shape.isVisible);
    EXPECT_EQ(shape.spriteIntervalMilliseconds, 100);
    // The same shape is stored in library state under "Turtle".
    EXPECT_EQ(BasicLibraryState::of(*run->runtime).graphicsShapes.at("Turtle"), shape);
}

TEST(TurtleTests, ShowAndHideAddAndRemoveOneShapeKeptInTheOrderOnce)
{
    // Hiding or turning a turtle that was never shown sends nothing and assigns no shape id.
    const auto hiddenOnly = runTurtle("Turtle.Hide()\nTurtle.TurnLeft()");
    EXPECT_TRUE(hiddenOnly->graphicsEvents.empty());
    EXPECT_FALSE(BasicLibraryState::of(*hiddenOnly->runtime).turtleShapeID.has_value());

    const auto run = runTurtle("Turtle.Show()\nTurtle.Hide()\nTurtle.Move(10)\nTurtle.Show()");
    const auto& events = run->graphicsEvents;
    ASSERT_EQ(events.size(), 4u);
    EXPECT_TRUE(std::holds_alternative<AddOrUpdate>(events[0].value));
    EXPECT_EQ(std::get<Remove>(events[1].value).id, "Turtle");
    EXPECT_EQ(std::get<Remove>(events[2].value).id, "Turtle"); // a hidden turtle that moves sends it again
    EXPECT_TRUE(std::holds_alternative<AddOrUpdate>(events[3].value));
    // Show after the hidden move puts the box corner at the new x 410 minus half the width of 14.
    EXPECT_EQ(std::get<AddOrUpdate>(events[3].value).shape.x, 410 - 14);
    // Showing twice keeps "Turtle" in the shape order only once.
    EXPECT_EQ(BasicLibraryState::of(*run->runtime).graphicsShapeOrder, std::vector<std::string>{"Turtle"});
    // Each of the four events counts as one render operation.
    EXPECT_EQ(run->runtime->renderOperationCount, 4);
    EXPECT_TRUE(BasicLibraryState::of(*run->runtime).turtle.visible);
}

TEST(TurtleTests, MoveToTheSamePointStillDrawsAZeroLengthLine)
{
    // MoveTo the current point with the pen down still emits a line whose endpoints are equal.
    const auto run = runTurtle("Turtle.PenDown()\nTurtle.MoveTo(400, 260)");
    const auto draws = eventsOf<Draw>(*run);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].command.x, draws[0].command.x2);
    EXPECT_EQ(draws[0].command.y, draws[0].command.y2);
}

TEST(TurtleTests, AfterClearTheVisibleTurtleIsStoredAgainButNotReordered)
{
    const auto run = runTurtle("Turtle.Show()\nGraphicsWindow.Clear()\nTurtle.Move(10)");
    // Clear empties the shape order. The next move stores the shape again without putting it back
    // in the order, giving two updates: Show and Move.
    EXPECT_TRUE(BasicLibraryState::of(*run->runtime).graphicsShapeOrder.empty());
    EXPECT_EQ(BasicLibraryState::of(*run->runtime).graphicsShapes.count("Turtle"), 1u);
    EXPECT_EQ(eventsOf<AddOrUpdate>(*run).size(), 2u);
}

TEST(TurtleTests, NonFiniteTurnsAndMovesNeverFail)
{
    const auto run = runTurtle("Turtle.Show()\nTurtle.PenDown()\nTurtle.Turn(Math.Power(10, 400))\n"
                               "Turtle.Move(Math.Power(10, 400))\nTurtle.MoveTo(-Math.Power(10, 400), 0)");
    // 10^400 overflows to infinity. Turning by it makes the angle NaN, yet nothing fails and every
    // duration stays within 0..8.
    EXPECT_TRUE(std::isnan(BasicLibraryState::of(*run->runtime).turtle.angle));
    for (const auto& update : eventsOf<AddOrUpdate>(*run)) {
        EXPECT_GE(update.animationDuration, 0);
        EXPECT_LE(update.animationDuration, 8);
    }
}

TEST(TurtleTests, BadArgumentsFailWithTheReaderMessages)
{
    struct Case {
        const char* program;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"Turtle.Move()", "Turtle.Move is missing argument 1."},
        {"Turtle.MoveTo(1)", "Turtle.MoveTo is missing argument 2."},
        {"Turtle.Turn()", "Turtle.Turn is missing argument 1."},
        {"turtle.TURNLEFT(\"x\")", "turtle.TURNLEFT requires a number; received 'x'."},
        {"Turtle.MoveTo(\"a\", 5)", "Turtle.MoveTo requires a number; received 'a'."},
    };
    for (const Case& c : cases) {
        RuntimeRun run;
        run.run(std::string("Turtle.PenDown()\n") + c.program);
        EXPECT_EQ(run.errorMessage(), c.message) << c.program;
        EXPECT_TRUE(run.graphicsEvents.empty()) << c.program;
        // A failing call leaves the turtle's state exactly as it was after PenDown and sends no
        // event. The message repeats the member name as written, as in "turtle.TURNLEFT".
        EXPECT_EQ(BasicLibraryState::of(*run.runtime).turtle, (BasicTurtleState{400, 260, 0, 5, true, false}))
            << c.program;
    }
}

} // namespace
