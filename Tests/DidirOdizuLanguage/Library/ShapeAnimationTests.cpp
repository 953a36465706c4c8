// The Shapes members that change existing shapes: one updateShape, one event per change.
#include "Library/BasicLibraryState.hpp"
#include "Library/BasicShapeRegistry.hpp"
#include "RuntimeTestSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Kind = BasicGraphicsShape::Kind;
using Update = BasicGraphicsEvent::AddOrUpdateShape;

// Creation and later changes travel as the same AddOrUpdateShape alternative, so these events also
// include any shape added in the same run; ShapeRun::after clears the log first for that reason.
std::vector<Update> updates(const RuntimeRun& run)
{
    std::vector<Update> events;
    for (const BasicGraphicsEvent& event : run.graphicsEvents)
        if (const auto* update = std::get_if<Update>(&event.value)) events.push_back(*update);
    return events;
}

// Runs `setup`, forgets its events, then runs `source` (which must not fail).
struct ShapeRun {
    RuntimeRun run;
    explicit ShapeRun(std::string_view setup) { run.run(setup); }
    // Returns a reference into the registry map, which a later run may change; at() throws if no
    // shape has that identifier.
    const BasicGraphicsShape& after(std::string_view source, const std::string& id = "Shape1")
    {
        // Clearing here leaves only the events from `source`, which is what lets the tests count
        // one event per change.
        run.graphicsEvents.clear();
        run.run(source);
        EXPECT_EQ(run.errorMessage(), "") << source;
        return BasicLibraryState::of(*run.runtime).graphicsShapes.at(id);
    }
};

// Animate reports its duration in seconds, so 1500 ms becomes 1.5. A negative, missing or NaN
// duration becomes 0, and Move ignores a fourth argument. In every case GetLeft and GetTop already
// read the target, because the record is stored at its end point.
TEST(ShapeAnimationTests, MoveAndAnimateSendOneEventWithTheirDuration)
{
    struct Case {
        const char* call;
        double duration;
    };
    const std::vector<Case> cases = {
        {"Shapes.Animate(s, 300, 180, 1500)", 1.5}, {"Shapes.Animate(s, 300, 180, -20)", 0},
        {"Shapes.Animate(s, 300, 180)", 0},         {"Shapes.Animate(s, 300, 180, Math.SquareRoot(-1))", 0},
        {"Shapes.Move(s, 300, 180, 5000)", 0},
    };
    for (const Case& c : cases) {
        ShapeRun shape("s = Shapes.AddRectangle(10, 10)");
        shape.after(std::string(c.call) + "\nTextWindow.WriteLine(Shapes.GetLeft(s) + \",\" + Shapes.GetTop(s))");
        EXPECT_EQ(shape.run.runtime->output, "300,180\n") << c.call;
        const auto events = updates(shape.run);
        ASSERT_EQ(events.size(), 1u) << c.call;
        EXPECT_EQ(events[0].animationDuration, c.duration) << c.call;
        // The event carries a full copy of the shape, equal to the record now in the registry.
        EXPECT_EQ(events[0].shape, BasicLibraryState::of(*shape.run.runtime).graphicsShapes.at("Shape1")) << c.call;
    }
}

// Opacity is kept in 0..100 with NaN becoming 100, font size in 1..256, and outline thickness in
// 0..100. Rotation and position are stored as given, so 725 is not wrapped and -4 is kept.
TEST(ShapeAnimationTests, ClampedSettersStoreTheirLimits)
{
    struct Case {
        const char* call;
        // A pointer to member lets one loop check a different double field for each call.
        double BasicGraphicsShape::*field;
        double expected;
    };
    const std::vector<Case> cases = {
        {"Shapes.SetOpacity(s, 150)", &BasicGraphicsShape::opacity, 100},
        {"Shapes.SetOpacity(s, -5)", &BasicGraphicsShape::opacity, 0},
        {"Shapes.SetOpacity(s, Math.SquareRoot(-1))", &BasicGraphicsShape::opacity, 100},
        {"Shapes.SetFontSize(s, 0.5)", &BasicGraphicsShape::fontSize, 1},
        {"Shapes.SetFontSize(s, 1000)", &BasicGraphicsShape::fontSize, 256},
        {"Shapes.SetFontSize(s, 17.5)", &BasicGraphicsShape::fontSize, 17.5},
        {"Shapes.SetOutlineThickness(s, 250)", &BasicGraphicsShape::strokeWidth, 100},
        {"Shapes.SetOutlineThickness(s, -1)", &BasicGraphicsShape::strokeWidth, 0},
        {"Shapes.Rotate(s, 725)", &BasicGraphicsShape::rotation, 725},
        {"Shapes.SetLeft(s, -4)", &BasicGraphicsShape::x, -4},
        {"Shapes.SetTop(s, 9)", &BasicGraphicsShape::y, 9},
    };
    for (const Case& c : cases) {
        ShapeRun shape("s = Shapes.AddRectangle(10, 10)");
        EXPECT_EQ(shape.after(c.call).*c.field, c.expected) << c.call;
        // Each setter sends exactly one update event, whether or not the value was clamped.
        EXPECT_EQ(updates(shape.run).size(), 1u) << c.call;
    }
}

// SetSize scales the polygon points by new over old size. For width 40 to 80 and height 20 to 10,
// the scale is 2 by 0.5, so (40,0) becomes (80,0) and (0,20) becomes (0,10). The font is left at
// 12 for shapes that are not text.
TEST(ShapeAnimationTests, SetSizeScalesPointsAndTextFonts)
{
    ShapeRun triangle("t = Shapes.AddTriangle(0, 0, 40, 0, 0, 20)");
    const BasicGraphicsShape& scaled = triangle.after("Shapes.SetSize(t, 80, 10)");
    EXPECT_EQ(scaled.points, (std::vector<BasicGraphicsPoint>{{0, 0}, {80, 0}, {0, 10}}));
    EXPECT_EQ(scaled.fontSize, 12);

    // A width of -10 is stored as 0 and every x collapses to 0. The height goes from 10 to 5, so
    // (0,10) becomes (0,5).
    const BasicGraphicsShape& collapsed = triangle.after("LDShapes.Resize(t, -10, 5)");
    EXPECT_EQ(collapsed.width, 0);
    EXPECT_EQ(collapsed.height, 5);
    EXPECT_EQ(collapsed.points, (std::vector<BasicGraphicsPoint>{{0, 0}, {0, 0}, {0, 5}}));
    // From a width of 0 the scale is 1: the collapsed points stay collapsed.
    EXPECT_EQ(triangle.after("Shapes.Resize(t, 80, 5)").points,
              (std::vector<BasicGraphicsPoint>{{0, 0}, {0, 0}, {0, 5}}));

    ShapeRun text("t = Shapes.AddText(\"abcdefghijklmn\")");
    ASSERT_DOUBLE_EQ(BasicLibraryState::of(*text.run.runtime).graphicsShapes.at("Shape1").height, 18);
    const double width = BasicLibraryState::of(*text.run.runtime).graphicsShapes.at("Shape1").width;
    // Doubling both sides of a text shape (the width, and the height from 18 to 36) doubles its
    // font from 12 to 24.
    EXPECT_DOUBLE_EQ(text.after("LDShapes.SetSize(t, " + std::to_string(2 * width) + ", 36)").fontSize, 24);
    EXPECT_EQ(text.after("Shapes.SetSize(t, -1, 36)").fontSize, 0); // a negative product counts as 0

    ShapeRun rectangle("r = Shapes.AddRectangle(100, 20)");
    EXPECT_EQ(rectangle.after("Shapes.SetSize(r, 200, 40)").fontSize, 12);
}

// The factors are checked before the shape is looked up, so the missing shape with factor 30
// reports the factor error. The accepted range 0.1..20 includes both ends.
TEST(ShapeAnimationTests, ZoomChecksItsFactorsAndScalesEveryKind)
{
    struct Case {
        const char* call;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"Shapes.Zoom(r, 0.05, 1)", false},
        {"Shapes.Zoom(r, 1, 21)", false},
        {"Shapes.Zoom(r, Math.Power(10, 400), 1)", false},
        {"Shapes.Zoom(r, 1, Math.SquareRoot(-1))", false},
        {"Shapes.Zoom(\"missing\", 1, 30)", false},
        {"Shapes.Zoom(r, 0.1, 20)", true},
    };
    for (const Case& c : cases) {
        RuntimeRun run;
        run.run(std::string("r = Shapes.AddRectangle(10, 10)\n") + c.call);
        EXPECT_EQ(run.errorMessage(), c.accepted ? "" : "Shapes.Zoom scale factors must be between 0.1 and 20.")
            << c.call;
        // Events are not cleared between creation and zoom, so the AddRectangle event makes the
        // count 1 on failure and 2 on success.
        EXPECT_EQ(updates(run).size(), c.accepted ? 2u : 1u) << c.call;
    }

    ShapeRun line("l = Shapes.AddLine(0, 0, 10, 5)");
    // Zoom compounds on the current record. Two 2x2 zooms take the 10x5 line to 40x20 and the font
    // from 12 to 48.
    line.after("Shapes.Zoom(l, 2, 2)");
    const BasicGraphicsShape& zoomed = line.after("Shapes.Zoom(l, 2, 2)");
    EXPECT_EQ(zoomed.width, 40);
    EXPECT_EQ(zoomed.height, 20);
    EXPECT_EQ(zoomed.fontSize, 48);
    EXPECT_EQ(zoomed.points, (std::vector<BasicGraphicsPoint>{{0, 0}, {40, 20}}));
}

TEST(ShapeAnimationTests, ColourTextAndFontSettersChangeOnlyTheirFields)
{
    ShapeRun shapes(R"(
r = Shapes.AddRectangle(10, 10)
l = Shapes.AddLine(0, 0, 10, 10)
t = Shapes.AddText("x")
)");
    // The colour string is stored verbatim, spaces included. A rectangle takes it as both fill and
    // stroke; a line or text only changes stroke and keeps a Transparent fill.
    shapes.after("Shapes.SetColor(r, \" red \")\nShapes.SetColor(l, \"Blue\")\nShapes.SetColor(t, \"Green\")");
    const auto& registry = BasicLibraryState::of(*shapes.run.runtime).graphicsShapes;
    EXPECT_EQ(registry.at("Shape1").fillColor, " red ");
    EXPECT_EQ(registry.at("Shape1").strokeColor, " red ");
    EXPECT_EQ(registry.at("Shape2").fillColor, "Transparent");
    EXPECT_EQ(registry.at("Shape2").strokeColor, "Blue");
    EXPECT_EQ(registry.at("Shape3").fillColor, "Transparent");
    EXPECT_EQ(registry.at("Shape3").strokeColor, "Green");

    const BasicGraphicsShape& rectangle = shapes.after(R"(
Shapes.SetFillColor(r, "Pink")
Shapes.SetOutlineColor(r, "#123456")
Shapes.SetFontName(r, "Mono")
Shapes.SetText(r, "caption")
)");
    EXPECT_EQ(rectangle.fillColor, "Pink");
    EXPECT_EQ(rectangle.strokeColor, "#123456");
    EXPECT_EQ(rectangle.fontName, "Mono");
    EXPECT_EQ(rectangle.text, "caption");
    // Four setter calls give four update events, one per change.
    EXPECT_EQ(updates(shapes.run).size(), 4u);
}

// The setup first sets both flags to 1, so each false result shows a real change. The test treats
// words such as Yes, ON and true as true in any case and with spaces trimmed, and any non-zero
// number as true. A missing argument, 0, "no" and the string "2" all count as false.
TEST(ShapeAnimationTests, BoldAndItalicFollowTheTruthRule)
{
    struct Case {
        const char* value;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"", false},     {", \"Yes\"", true}, {", \" ON \"", true}, {", 1", true},      {", \"tRUE\"", true},
        {", 2.5", true}, {", 0", false},      {", \"no\"", false},  {", \"2\"", false},
    };
    for (const Case& c : cases) {
        ShapeRun shape("s = Shapes.AddText(\"x\")\nShapes.SetFontBold(s, 1)\nShapes.SetFontItalic(s, 1)");
        const std::string bold = std::string("Shapes.SetFontBold(s") + c.value + ")";
        const std::string italic = std::string("Shapes.SetFontItalic(s") + c.value + ")";
        EXPECT_EQ(shape.after(bold).fontBold, c.expected) << bold;
        EXPECT_EQ(shape.after(italic).fontItalic, c.expected) << italic;
    }
}

// Layers truncate toward zero, so 2.7 gives 2 and -2.7 gives -2. 10^19 lies above the int64
// maximum of about 9.22e18 and is rejected. The number is checked before the shape, so "none" with
// 10^400 gets the whole-number error, and only "none" with 1 gets the unknown-shape error.
TEST(ShapeAnimationTests, LayersFromNumbersAreCheckedAndTruncated)
{
    struct Case {
        const char* call;
        const char* message;
        std::int64_t layer;
    };
    const std::vector<Case> cases = {
        {"Shapes.SetZIndex(s, 2.7)", "", 2},
        {"Shapes.ZIndex(s, -2.7)", "", -2},
        {"LDShapes.ZIndex(s, 9000000000000000)", "", 9000000000000000},
        {"Shapes.SetZIndex(s, \"top\")", "Shapes.SetZIndex requires a number; received 'top'.", 0},
        {"Shapes.SetZIndex(\"none\", Math.Power(10, 400))", "Shapes.SetZIndex expects a whole-number z-index.", 0},
        {"Shapes.ZIndex(s, Math.Power(10, 400))", "Shapes.ZIndex expects a whole-number z-index.", 0},
        {"LDShapes.ZIndex(s, Math.SquareRoot(-1))", "Shapes.ZIndex expects a whole-number z-index.", 0},
        {"Shapes.SetZIndex(s, 10000000000000000000)", "Shapes.SetZIndex expects a whole-number z-index.", 0},
        {"Shapes.SetZIndex(\"none\", 1)", "Shapes: unknown shape 'none'.", 0},
    };
    for (const Case& c : cases) {
        ShapeRun shape("s = Shapes.AddRectangle(10, 10)");
        shape.run.graphicsEvents.clear();
        shape.run.run(c.call);
        EXPECT_EQ(shape.run.errorMessage(), c.message) << c.call;
        EXPECT_EQ(BasicLibraryState::of(*shape.run.runtime).graphicsShapes.at("Shape1").zIndex, c.layer) << c.call;
        // On any failure the layer stays 0 and no event is sent.
        EXPECT_EQ(updates(shape.run).size(), std::string(c.message).empty() ? 1u : 0u) << c.call;
    }
}

// BringToFront takes one above the highest layer and counts the shape itself: b is 5 and a is 0,
// so a gets 6, and then max(6,5)+1 = 7. SendToBack goes the other way, so b at 5 with a at 7 gets
// 4. A lone shape at 0 goes to -1 and then back to 0.
TEST(ShapeAnimationTests, BringToFrontAndSendToBackPassEveryLayer)
{
    ShapeRun shapes("a = Shapes.AddRectangle(10, 10)\nb = Shapes.AddRectangle(10, 10)\nShapes.SetZIndex(b, 5)");
    EXPECT_EQ(shapes.after("Shapes.BringToFront(a)").zIndex, 6);
    EXPECT_EQ(shapes.after("Shapes.BringToFront(a)").zIndex, 7);
    EXPECT_EQ(shapes.after("Shapes.SendToBack(\"Rectangle2\")", "Shape2").zIndex, 4);

    ShapeRun lone("a = Shapes.AddRectangle(10, 10)");
    EXPECT_EQ(lone.after("Shapes.SendToBack(a)").zIndex, -1);
    EXPECT_EQ(lone.after("Shapes.BringToFront(a)").zIndex, 0);

    // At the ends of the 64-bit range the layer stays where it is.
    ShapeRun full("a = Shapes.AddRectangle(10, 10)");
    BasicLibraryState::of(*full.run.runtime).graphicsShapes.at("Shape1").zIndex =
        std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(full.after("Shapes.BringToFront(a)").zIndex, std::numeric_limits<std::int64_t>::max());
    BasicLibraryState::of(*full.run.runtime).graphicsShapes.at("Shape1").zIndex =
        std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(full.after("Shapes.SendToBack(a)").zIndex, std::numeric_limits<std::int64_t>::min());
}

TEST(ShapeAnimationTests, AnimationSetShowsTheFrameAndKeepsRunningOrPaused)
{
    // Returned through a pointer so that the ShapeRun is neither copied nor moved. Shape1 gets a
    // 4x2 grid, which gives frames 1..8, while Shape2 keeps the default single frame.
    auto sheetRun = [](bool paused) {
        auto shape = std::make_unique<ShapeRun>("s = Shapes.AddRectangle(10, 10)\nr = Shapes.AddRectangle(10, 10)");
        BasicGraphicsShape& sheet = BasicLibraryState::of(*shape->run.runtime).graphicsShapes.at("Shape1");
        sheet.spriteColumns = 4;
        sheet.spriteRows = 2;
        sheet.spritePaused = paused;
        return shape;
    };

    auto running = sheetRun(false);
    running->after("LDShapes.AnimationSet(s, 3)");
    auto events = updates(running->run);
    // A running sheet sends two events: the frame shown paused, then the same frame running again.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].shape.spriteFrame, 3);
    EXPECT_TRUE(events[0].shape.spritePaused);
    EXPECT_EQ(events[1].shape.spriteFrame, 3);
    EXPECT_FALSE(events[1].shape.spritePaused);

    auto paused = sheetRun(true);
    EXPECT_EQ(paused->after("Shapes.AnimationSet(s, 8)").spriteFrame, 8);
    events = updates(paused->run);
    // A paused sheet sends one event and stays paused.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].shape.spritePaused);

    struct Case {
        const char* call;
        const char* message;
    };
    // A frame must be a whole number from 1 to columns times rows. That is 1..8 for Shape1 and
    // 1..1 for a shape with no grid.
    const std::vector<Case> failures = {
        {"Shapes.AnimationSet(s, 9)", "Shapes.AnimationSet frame must be between 1 and 8."},
        {"Shapes.AnimationSet(s, 0)", "Shapes.AnimationSet frame must be between 1 and 8."},
        {"Shapes.AnimationSet(s, 2.5)", "Shapes.AnimationSet frame must be between 1 and 8."},
        {"Shapes.AnimationSet(s, Math.SquareRoot(-1))", "Shapes.AnimationSet frame must be between 1 and 8."},
        {"Shapes.AnimationSet(r, 2)", "Shapes.AnimationSet frame must be between 1 and 1."},
        {"Shapes.AnimationSet(\"none\", 99)", "Shapes: unknown shape 'none'."},
        {"Shapes.AnimationSet(s)", "Shapes.AnimationSet is missing argument 2."},
    };
    for (const Case& c : failures) {
        auto shape = sheetRun(false);
        shape->run.graphicsEvents.clear();
        shape->run.run(c.call);
        EXPECT_EQ(shape->run.errorMessage(), c.message) << c.call;
        EXPECT_TRUE(updates(shape->run).empty()) << c.call;
        // No failed call changes the stored frame from its default of 1 or sends an event.
        EXPECT_EQ(BasicLibraryState::of(*shape->run.runtime).graphicsShapes.at("Shape1").spriteFrame, 1) << c.call;
    }

    auto plain = sheetRun(false);
    EXPECT_EQ(plain->after("Shapes.AnimationSet(r, 1)", "Shape2").spriteFrame, 1);
}

TEST(ShapeAnimationTests, PauseResumeVisibilityAndCentre)
{
    ShapeRun shape("s = Shapes.AddRectangle(40, 20)");
    EXPECT_TRUE(shape.after("Shapes.AnimationPause(s)").spritePaused);
    EXPECT_FALSE(shape.after("LDShapes.AnimationResume(s)").spritePaused);
    EXPECT_TRUE(shape.after("LDShapes.AnimationPause(s)").spritePaused);
    EXPECT_FALSE(shape.after("Shapes.HideShape(s)").isVisible);
    EXPECT_TRUE(shape.after("Shapes.ShowShape(s)").isVisible);
    // Each spelling places the shape's middle at the point. For a 40x20 rectangle at (100,50), x =
    // 100 - 40/2 = 80 and y = 50 - 20/2 = 40.
    for (const char* member : {"Shapes.Centre", "Shapes.Center", "LDShapes.Centre", "LDShapes.Center"}) {
        const BasicGraphicsShape& centred = shape.after(std::string(member) + "(s, 100, 50)");
        EXPECT_EQ(centred.x, 80) << member;
        EXPECT_EQ(centred.y, 40) << member;
    }
}

// Each member rejects an unknown shape with the same message, and leaves both the event log and
// the existing shape untouched.
TEST(ShapeAnimationTests, UnknownShapesChangeNothingAndSendNothing)
{
    for (const char* call : {"Shapes.HideShape(\"Nothing1\")", "Shapes.Move(\"Nothing1\", 1, 2)",
                             "Shapes.SetColor(\"Nothing1\", \"Red\")", "Shapes.BringToFront(\"Nothing1\")",
                             "LDShapes.SetSize(\"Nothing1\", 3, 4)", "Shapes.AnimationResume(\"Nothing1\")"}) {
        ShapeRun shape("s = Shapes.AddRectangle(40, 20)");
        const BasicGraphicsShape before = BasicLibraryState::of(*shape.run.runtime).graphicsShapes.at("Shape1");
        shape.run.graphicsEvents.clear();
        shape.run.run(call);
        EXPECT_EQ(shape.run.errorMessage(), "Shapes: unknown shape 'Nothing1'.") << call;
        EXPECT_TRUE(shape.run.graphicsEvents.empty()) << call;
        EXPECT_EQ(BasicLibraryState::of(*shape.run.runtime).graphicsShapes.at("Shape1"), before) << call;
    }
    // Arguments are read before the shape is looked up.
    RuntimeRun run;
    run.run("Shapes.Move(\"Nothing1\", \"left\", 2)");
    // The argument error wins over the unknown shape, which shows the arguments are converted
    // first.
    EXPECT_EQ(run.errorMessage(), "Shapes.Move requires a number; received 'left'.");
}

// The mutator changes x and then throws. The stored x stays 0 and no event is sent, so updateShape
// only commits a change after the mutator returns.
TEST(ShapeAnimationTests, AFailingUpdateStoresNothing)
{
    RuntimeRun run;
    BasicRuntime& runtime = *run.runtime;
    const std::string id = BasicShapeRegistry::addShape(runtime, Kind::rectangle, 10, 10);
    run.graphicsEvents.clear();
    EXPECT_THROW(BasicShapeRegistry::updateShape(runtime, id, 0,
                                                 [&](BasicGraphicsShape& shape) {
                                                     shape.x = 99;
                                                     throw runtime.runtimeError("stop");
                                                 }),
                 BasicLanguageError);
    EXPECT_EQ(BasicLibraryState::of(runtime).graphicsShapes.at(id).x, 0);
    EXPECT_TRUE(run.graphicsEvents.empty());
}

} // namespace
