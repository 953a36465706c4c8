// GameWindow and GameControls in whole runs, watching the graphics events they send.
#include "ExtensionProviderTestSupport.hpp"

#include "Core/BasicExtensionError.hpp"
#include "Core/BasicGraphicsEvent.hpp"
#include "ExtensionProviders/GameWindowProviders.hpp"

#include <gtest/gtest.h>

namespace {

// Keeps every graphics event a run sends, in order, together with the run's result.
struct Recorded {
    std::vector<BasicGraphicsEvent> events;
    ExtensionRunResult run;

    // Keeps only the shape add-or-update events, so a Move or SetText appears as an extra entry
    // after the shape it changes.
    std::vector<BasicGraphicsShape> shapes() const
    {
        std::vector<BasicGraphicsShape> found;
        for (const auto& event : events)
            if (const auto* added = std::get_if<BasicGraphicsEvent::AddOrUpdateShape>(&event.value))
                found.push_back(added->shape);
        return found;
    }
};

Recorded runRecording(const std::string& source)
{
    Recorded recorded;
    // The event sink captures recorded by reference and appends each event as it is sent.
    auto providers = BasicNativeLibraryProviders::make(
        std::filesystem::temp_directory_path(),
        [&](const BasicGraphicsEvent& event) { recorded.events.push_back(event); }, nullptr, {});
    recorded.run = runWithProviders(source, std::move(providers));
    return recorded;
}

} // namespace

TEST(GameWindowProviders, PropertiesTakeOnlyUsableValuesAndSendTheWholeConfiguration)
{
    // Widths of 0, -5 and "abc" are ignored, so the width stays 720. A negative Top is accepted.
    // CanResize ignores case ("YES") but not a leading space (" yes"), and 2 counts as true.
    // Property names ignore case.
    const auto recorded = runRecording(R"(
GameWindow.Width = 0
GameWindow.Width = -5
GameWindow.Width = "abc"
GameWindow.Top = -10
TextWindow.WriteLine(GameWindow.Width + " " + GameWindow.Top + " " + GameWindow.Title)
GameWindow.CanResize = "YES"
TextWindow.WriteLine(GameWindow.CanResize)
GameWindow.CanResize = " yes"
TextWindow.WriteLine(GameWindow.CanResize)
GameWindow.canresize = 2
TextWindow.WriteLine(GameWindow.CanResize + " " + GameWindow.Show()))");
    EXPECT_EQ(recorded.run.error, "");
    EXPECT_EQ(recorded.run.output, "720 -10 GameWindow\nTrue\nFalse\nTrue True\n");
    std::vector<BasicGraphicsConfiguration> sent;
    for (const auto& event : recorded.events)
        if (const auto* configure = std::get_if<BasicGraphicsEvent::Configure>(&event.value))
            sent.push_back(configure->configuration);
    // Ignored writes send nothing, and each write that is taken sends the whole configuration, so
    // the first event also carries width 720.
    ASSERT_EQ(sent.size(), 4u); // top, and the three canresize writes
    EXPECT_EQ(sent[0].top, -10);
    EXPECT_EQ(sent[0].width, 720);
    EXPECT_TRUE(sent[1].canResize);
    EXPECT_FALSE(sent[2].canResize);
}

TEST(GameWindowProviders, ControlsDrawIdentifiersAndShapes)
{
    // Move uses up number 2, so the ellipse is GameControl3. The eleven shapes are: rectangle, its
    // move to x 5, ellipse, line, progress bar, slider, button, two texts, polygon, and the
    // SetText update. Remove sends no shape.
    const auto recorded = runRecording(R"(
r = GameControls.AddRectangle(10, 20, 30, 40)
TextWindow.WriteLine(r + " " + GameControls.Move(r, 5, 5) + " " + GameControls.AddEllipse(1, 1, 1, 1))
l = GameControls.AddLine(100, 50, 20, 80)
p = GameControls.AddProgressBar(-3, 0, 0, 10, 10)
q = GameControls.AddSlider(150, 0, 0, 10, 10)
b = GameControls.AddButton("OK", 1, 2)
t = GameControls.AddText("Hi", 0, 0)
u = GameControls.AddText("twelve chars", 0, 0)
pts[10]["X"] = 5
pts[10]["Y"] = 6
pts[2]["X"] = 1
pts[2]["Y"] = 2
pts[1]["X"] = 0
pts[1]["Y"] = 0
pts[3]["Y"] = 9
g = GameControls.AddPolygon(pts, 100, 200)
GameControls.Remove(r)
TextWindow.WriteLine(GameControls.SetText(r, "again") + " " + GameControls.Move("nope", 1, 1)))");
    EXPECT_EQ(recorded.run.error, "");
    EXPECT_EQ(recorded.run.output, "GameControl1 True GameControl3\nTrue False\n");
    const auto shapes = recorded.shapes();
    ASSERT_EQ(shapes.size(), 11u);
    EXPECT_EQ(shapes[1].id, "GameControl1");
    EXPECT_EQ(shapes[1].x, 5);
    // A line is stored as its bounding box, with points relative to it: x from 20 to 100, y from
    // 50 to 80, so the box is 80 by 30 and (100, 50) becomes (80, 0).
    const auto& line = shapes[3];
    EXPECT_EQ(line.kind, BasicGraphicsShape::Kind::line);
    EXPECT_EQ((std::vector<double>{line.x, line.y, line.width, line.height, line.strokeWidth}),
              (std::vector<double>{20, 50, 80, 30, 2}));
    EXPECT_EQ(line.points, (std::vector<BasicGraphicsPoint>{{80, 0}, {0, 30}}));
    // Progress -3 is clamped to 0% and slider 150 to 100%.
    EXPECT_EQ(shapes[4].text, "0%");
    EXPECT_EQ(shapes[5].text, "100%");
    EXPECT_EQ((std::vector<double>{shapes[6].width, shapes[6].height}), (std::vector<double>{120, 30}));
    // "Hi" gets width 80, while "twelve chars" is wider at 108.
    EXPECT_EQ(shapes[7].width, 80);
    EXPECT_EQ(shapes[8].width, 108);
    // The points are taken in index order 1, 2, 10. pts[3] has no X and is skipped, and the three
    // points left make a triangle whose box, 5 by 6, is placed at (100, 200).
    const auto& polygon = shapes[9];
    EXPECT_EQ(polygon.kind, BasicGraphicsShape::Kind::triangle);
    EXPECT_EQ((std::vector<double>{polygon.x, polygon.y, polygon.width, polygon.height}),
              (std::vector<double>{100, 200, 5, 6}));
    EXPECT_EQ(polygon.points, (std::vector<BasicGraphicsPoint>{{0, 0}, {1, 2}, {5, 6}}));
    // SetText on the removed id still answers True and sends the shape again under GameControl1.
    EXPECT_EQ(shapes[10].text, "again");
    EXPECT_EQ(shapes[10].id, "GameControl1");
}

TEST(GameWindowProviders, ArgumentFailuresNameTheMemberAndSendNothing)
{
    const struct {
        std::string call;
        std::string error;
    } cases[] = {
        {"GameControls.addRectangle(1, 2, 3)", "GameControls.addRectangle expects x, y, width and height."},
        {"GameControls.AddLine(1, 2, 3)", "GameControls.AddLine expects x1, y1, x2 and y2."},
        {"GameControls.AddTriangle(1, 2, 3, 4, 5, \"x\")",
         "GameControls.AddTriangle expects a numeric argument at position 6."},
        {"GameControls.AddPolygon(1, 2, 3)", "GameControls.AddPolygon expects a point array, x and y."},
        {"GameControls.AddSlider(1, 2, 3, 4)", "GameControls.AddSlider expects value, x, y, width and height."},
        {"GameControls.AddCheckBox(\"a\", 1)", "GameControls.AddCheckBox expects text, x and y."},
        {"GameControls.AddText(\"a\", 1)", "GameControls.AddText expects text, x and y."},
        {"GameControls.AddEllipse(1, 2, 3, Math.SquareRoot(-1))",
         "GameControls.AddEllipse expects a numeric argument at position 4."},
        {"GameControls.Move(\"GameControl1\", 2)", ""},
    };
    for (const auto& entry : cases) {
        const auto recorded = runRecording("x = " + entry.call);
        if (entry.error.empty())
            EXPECT_FALSE(recorded.run.error.empty()) << entry.call; // reported as an unknown member
        else
            EXPECT_EQ(recorded.run.error, entry.error) << entry.call;
        // No failing call may send any shape.
        EXPECT_TRUE(recorded.shapes().empty()) << entry.call;
    }
}

// Every call takes the next shape number, whether it adds a shape, changes one or answers
// nothing; Move with fewer than three arguments is not answered at all.
TEST(GameWindowProviders, EveryControlsCallUsesUpOneShapeNumber)
{
    // Without an event sink, the provider still answers and still counts shape numbers.
    GameControlsProvider controls(nullptr);
    const auto call = [&](const std::string& member, std::vector<BasicRuntimeValue> arguments) {
        return controls.invoke(member, arguments);
    };
    const auto number = [](double value) { return BasicRuntimeValue::number(value); };
    const auto text = [](const std::string& value) { return BasicRuntimeValue::string(value); };

    // Numbers traced: AddText 1, short Move 2, NoSuchMember 3, REMOVE 4, SetText 5, move 6, so
    // addbutton gets 7. The failing AddLine uses up 8, so AddEllipse gets 9.
    EXPECT_EQ(call("AddText", {text("a"), number(0), number(0)})->stringValue(), "GameControl1");
    EXPECT_FALSE(call("Move", {text("GameControl1"), number(2)}).has_value());
    EXPECT_FALSE(call("NoSuchMember", {}).has_value());
    // Remove and SetText without their arguments answer False, but still use up numbers 4 and 5.
    EXPECT_EQ(call("REMOVE", {})->stringValue(), "False");
    EXPECT_EQ(call("SetText", {text("GameControl1")})->stringValue(), "False");
    EXPECT_EQ(call("move", {text("GameControl1"), number(1), number(1)})->stringValue(), "True");
    EXPECT_EQ(call("addbutton", {text("b"), number(0), number(0)})->stringValue(), "GameControl7");
    EXPECT_THROW(call("AddLine", {number(1)}), BasicExtensionError);
    EXPECT_EQ(call("AddEllipse", {number(1), number(1), number(1), number(1)})->stringValue(), "GameControl9");
}
