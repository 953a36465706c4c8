// Overlap tests, the point test and the shapes under a point, under the Shapes and LDShapes names.
#include "Core/BasicBuiltinDispatcher.hpp"
#include "Library/BasicLibraryState.hpp"
#include "Library/BasicShapeHitTests.hpp"
#include "Library/BasicShapeRegistry.hpp"
#include "RuntimeTestSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Kind = BasicGraphicsShape::Kind;

// Starts from the registry's default record with the ID "S", so visibility, opacity and stroke
// keep their defaults and only the bounding box is set.
BasicGraphicsShape box(Kind kind, double x, double y, double width, double height)
{
    BasicGraphicsShape shape = BasicShapeRegistry::newShapeRecord("S", kind);
    shape.x = x;
    shape.y = y;
    shape.width = width;
    shape.height = height;
    return shape;
}

// Each case gives three answers: box overlap, ellipse-aware overlap and circle overlap. Boxes
// touching along an edge do not overlap, but half a unit in does. Touching ellipses, and two
// zero-size ellipses at one point, count in the ellipse mode. Hidden or fully transparent shapes
// never overlap in the first two modes but still do in the circle test, and a NaN coordinate fails
// all three.
TEST(LDShapesTests, OverlapTestsCompareBoxesEllipsesAndCircles)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto R = Kind::rectangle;
    const auto E = Kind::ellipse;
    struct Case {
        const char* what;
        BasicGraphicsShape a, b;
        bool box, ellipse, circle;
    };
    BasicGraphicsShape hidden = box(R, 0, 0, 100, 100);
    hidden.isVisible = false;
    BasicGraphicsShape clear = box(R, 0, 0, 100, 100);
    clear.opacity = 0;
    // The circle test uses half of each box's diagonal as the radius and counts touching. Two 30
    // by 40 boxes have a radius of 25 each, so centres 50 apart touch and centres 50.1 apart do
    // not. Diagonal boxes sharing a 10 by 10 corner overlap, but the ellipses drawn in them do not
    // reach it.
    const std::vector<Case> cases = {
        {"shared edge", box(R, 0, 0, 100, 100), box(R, 100, 0, 100, 100), false, false, true},
        {"half a unit in", box(R, 0, 0, 100, 100), box(R, 99.5, 0, 100, 100), true, true, true},
        {"hidden", hidden, box(R, 10, 10, 10, 10), false, false, true},
        {"transparent", box(R, 10, 10, 10, 10), clear, false, false, true},
        {"ellipses diagonal", box(E, 0, 0, 100, 100), box(E, 90, 90, 100, 100), true, false, true},
        {"ellipses touching", box(E, 0, 0, 100, 100), box(E, 100, 0, 100, 100), false, true, true},
        {"ellipse corner of box", box(E, 0, 0, 100, 100), box(R, 90, 90, 50, 50), true, false, true},
        {"box corner of ellipse", box(R, 90, 90, 50, 50), box(E, 0, 0, 100, 100), true, false, true},
        {"ellipse side of box", box(E, 0, 0, 100, 100), box(R, 99, 40, 50, 20), true, true, true},
        {"box side of ellipse", box(R, 99, 40, 50, 20), box(E, 0, 0, 100, 100), true, true, true},
        {"circles 50 apart", box(R, 0, 0, 30, 40), box(R, 30, 40, 30, 40), false, false, true},
        {"circles 50.1 apart", box(R, 0, 0, 30, 40), box(R, 50.1, 0, 30, 40), false, false, false},
        {"not a number", box(R, nan, 0, 10, 10), box(E, 0, 0, 10, 10), false, false, false},
        {"degenerate ellipses", box(E, 5, 5, 0, 0), box(E, 5, 5, 0, 0), false, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BasicShapeHitTests::shapesOverlap(c.a, c.b, false), c.box) << c.what;
        EXPECT_EQ(BasicShapeHitTests::shapesOverlap(c.a, c.b, true), c.ellipse) << c.what;
        EXPECT_EQ(BasicShapeHitTests::circlesOverlap(c.a, c.b), c.circle) << c.what;
    }
}

TEST(LDShapesTests, PointTestFollowsTheGeometryOfEachKind)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Points are offsets from x and y, so this triangle's corners sit at (100,100), (140,100) and
    // (100,140). (105,105) is inside, while (135,135), with an offset sum of 70 against 40, is
    // past the hypotenuse.
    BasicGraphicsShape triangle = box(Kind::triangle, 100, 100, 40, 40);
    triangle.points = {{0, 0}, {40, 0}, {0, 40}};
    // This line runs along y = 50 in a box 1 high, so (50,50.5) is on it and (50,52) falls outside
    // the box and misses.
    BasicGraphicsShape line = box(Kind::line, 0, 50, 100, 1);
    line.points = {{0, 0}, {100, 0}};
    line.strokeWidth = 1;
    // For the thick diagonal, (60,45) lies about 10.6 from the line and counts as a hit, while
    // (80,20) lies about 42.4 away and misses.
    BasicGraphicsShape thickLine = box(Kind::line, 0, 0, 100, 100);
    thickLine.points = {{0, 0}, {100, 100}};
    thickLine.strokeWidth = 20;
    BasicGraphicsShape pointLine = box(Kind::line, 0, 0, 10, 10);
    pointLine.points = {{5, 5}, {5, 5}};
    BasicGraphicsShape flatTriangle = box(Kind::triangle, 0, 0, 10, 10);
    flatTriangle.points = {{0, 5}, {10, 5}};
    struct Case {
        const char* what;
        double x, y;
        BasicGraphicsShape shape;
        bool inside;
    };
    // Rectangle and ellipse edges count as inside: (15,15) is the far corner of a 5 by 5 box at
    // (10,10), and 15.01 is past it. (2,2) is inside the ellipse's box but outside the ellipse. A
    // two-point triangle never contains a point, and a zero-length line still hits a point near
    // it.
    const std::vector<Case> cases = {
        {"rectangle corner", 10, 10, box(Kind::rectangle, 10, 10, 5, 5), true},
        {"rectangle far edge", 15, 15, box(Kind::rectangle, 10, 10, 5, 5), true},
        {"rectangle just out", 15.01, 15, box(Kind::rectangle, 10, 10, 5, 5), false},
        {"button", 3, 3, box(Kind::button, 0, 0, 5, 5), true},
        {"ellipse centre", 50, 25, box(Kind::ellipse, 0, 0, 100, 50), true},
        {"ellipse box corner", 2, 2, box(Kind::ellipse, 0, 0, 100, 50), false},
        {"ellipse edge", 100, 25, box(Kind::ellipse, 0, 0, 100, 50), true},
        {"triangle inside", 105, 105, triangle, true},
        {"triangle outside its hypotenuse", 135, 135, triangle, false},
        {"triangle of two points", 5, 5, flatTriangle, false},
        {"on the line", 50, 50.5, line, true},
        {"below the line but outside its box", 50, 52, line, false},
        {"thick line within reach", 60, 45, thickLine, true},
        {"thick line out of reach", 80, 20, thickLine, false},
        {"line of length 0", 6, 7, pointLine, true},
        {"not a number", nan, 5, box(Kind::rectangle, 0, 0, 10, 10), false},
    };
    for (const Case& c : cases) EXPECT_EQ(BasicShapeHitTests::pointIsInside(c.x, c.y, c.shape), c.inside) << c.what;
}

// Calls the overlap members under both namespace names, with shape names in any letter case. After
// Move(b, 90, 90) the boxes share a corner that the ellipses miss, giving True False True. Hiding
// a then turns off both box tests but not the circle test.
TEST(LDShapesTests, OverlapMembersLookUpBothNamesInOrder)
{
    RuntimeRun run;
    run.run(R"(
a = Shapes.AddEllipse(100, 100)
b = Shapes.AddEllipse(100, 100)
Shapes.Move(b, 90, 90)
TextWindow.WriteLine(Shapes.OverlapBox(a, b) + " " + LDShapes.Overlap("ellipse1", "ELLIPSE2") + " " + LDShapes.OverlapCircle(a, b))
Shapes.HideShape(a)
TextWindow.WriteLine(LDShapes.OverlapBox(a, b) + " " + Shapes.Overlap(a, b) + " " + Shapes.OverlapCircle(a, b))
)");
    EXPECT_EQ(run.errorMessage(), "");
    EXPECT_EQ(run.runtime->output, "True False True\nFalse False True\n");
    // Remembered so the final check can show that the failing calls raised no graphics events.
    const std::size_t events = run.graphicsEvents.size();

    struct Case {
        const char* call;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"Shapes.Overlap(\"nope\")", "Shapes: unknown shape 'nope'."},
        {"LDShapes.OverlapBox(\"Ellipse1\")", "LDShapes.OverlapBox is missing argument 2."},
        {"Shapes.OverlapCircle(\"Ellipse1\", \"nope\")", "Shapes: unknown shape 'nope'."},
        {"Shapes.GetAllShapesAt(1)", "Shapes.GetAllShapesAt is missing argument 2."},
        {"LDShapes.GetAllShapesAt(\"x\", 1)", "LDShapes.GetAllShapesAt requires a number; received 'x'."},
    };
    // The same RuntimeRun is reused, so the ellipses made above still exist and only "nope" is
    // unknown.
    for (const Case& c : cases) {
        run.run(c.call);
        EXPECT_EQ(run.errorMessage(), c.message) << c.call;
    }
    EXPECT_EQ(run.graphicsEvents.size(), events);
}

// With no shapes the member answers False. Otherwise names come front first, newest on top, and
// the hidden and the transparent rectangles are left out. At (90,90) the point is past the
// triangle's hypotenuse (offset sum 180) and the ellipse's edge (about 56.6 from its centre
// against a radius of 50), leaving Rectangle1. BringToFront moves Rectangle1 ahead of the others,
// and an empty spot again gives False.
TEST(LDShapesTests, ShapesAtAPointComeFrontFirstByLegacyName)
{
    RuntimeRun run;
    run.run(R"(
TextWindow.WriteLine(Shapes.GetAllShapesAt(5, 5))
a = Shapes.AddRectangle(100, 100)
b = Shapes.AddEllipse(100, 100)
t = Shapes.AddTriangle(0, 0, 100, 0, 0, 100)
h = Shapes.AddRectangle(100, 100)
Shapes.HideShape(h)
o = Shapes.AddRectangle(100, 100)
Shapes.SetOpacity(o, 0)
found = Shapes.GetAllShapesAt(20, 20)
TextWindow.WriteLine(Array.GetItemCount(found) + " " + found[1] + " " + found[2] + " " + found[3])
found = LDShapes.GetAllShapesAt(90, 90)
TextWindow.WriteLine(Array.GetItemCount(found) + " " + found[1])
Shapes.BringToFront(a)
found = Shapes.GetAllShapesAt(20, 20)
TextWindow.WriteLine(found[1] + " " + found[2])
TextWindow.WriteLine(Shapes.GetAllShapesAt(500, 500))
)");
    EXPECT_EQ(run.errorMessage(), "");
    EXPECT_EQ(run.runtime->output,
              "False\n3 Triangle1 Ellipse1 Rectangle1\n1 Rectangle1\nRectangle1 Triangle1\nFalse\n");
}

TEST(LDShapesTests, ShapesWithoutLegacyNamesAreListedByIdentifier)
{
    RuntimeRun run;
    BasicRuntime& runtime = *run.runtime;
    // The registry shape gets the identifier Shape1 and, as the program output shows, the legacy
    // name Rectangle1. The button built from takeIdentifier has only the identifier Control2.
    BasicShapeRegistry::addShape(runtime, Kind::rectangle, 50, 50);
    BasicGraphicsShape button =
        BasicShapeRegistry::newShapeRecord(BasicShapeRegistry::takeIdentifier(runtime, "Control"), Kind::button);
    button.width = 30;
    button.height = 30;
    BasicShapeRegistry::storeNewShape(runtime, button);
    // A record outside the creation order comes after every ordered one.
    BasicGraphicsShape stray = BasicShapeRegistry::newShapeRecord("Stray", Kind::rectangle);
    stray.width = 30;
    stray.height = 30;
    BasicLibraryState::of(runtime).graphicsShapes["Stray"] = stray;
    // shapeIDsAt returns identifiers front first, so the later button comes before Shape1, and the
    // stray record follows both.
    EXPECT_EQ(BasicShapeHitTests::shapeIDsAt(runtime, 10, 10),
              (std::vector<std::string>{"Control2", "Shape1", "Stray"}));
    run.run(
        "found = Shapes.GetAllShapesAt(10, 10)\nTextWindow.WriteLine(found[1] + \" \" + found[2] + \" \" + found[3])");
    // The program's member maps Shape1 to its legacy name Rectangle1 and keeps the identifier for
    // the two shapes without one.
    EXPECT_EQ(run.runtime->output, "Control2 Rectangle1 Stray\n");
}

TEST(LDShapesTests, OnlyTheSharedMembersAreBuiltIn)
{
    // Members are looked up by lower-case "namespace.member" names, and member() gives nullptr for
    // a name that is not in the table.
    const BasicBuiltinTable& table = BasicBuiltinTable::shared();
    for (const char* name :
         {"ldshapes.setsize", "ldshapes.resize", "ldshapes.centre", "ldshapes.center", "ldshapes.width",
          "ldshapes.height", "ldshapes.zindex", "ldshapes.addanimatedimage", "ldshapes.animationcount",
          "ldshapes.animationset", "ldshapes.animationpause", "ldshapes.animationresume", "ldshapes.overlapbox",
          "ldshapes.overlap", "ldshapes.overlapcircle", "ldshapes.getallshapesat"})
        EXPECT_NE(table.member(name), nullptr) << name;
    // Other members of the namespace are left to the program's Subs and the providers.
    for (const char* name : {"ldshapes.move", "ldshapes.getleft", "ldshapes.addrectangle", "ldshapes.remove"})
        EXPECT_EQ(table.member(name), nullptr) << name;
}

} // namespace
