// The Controls members: identifiers shared with shapes, the control shapes, texts, updates,
// removal, and the hit test and input handling seen from a program.
#include "Library/BasicControlsMembers.hpp"
#include "Library/BasicLibraryState.hpp"
#include "RuntimeTestSupport.hpp"

#include <gtest/gtest.h>

namespace {

using AddOrUpdate = BasicGraphicsEvent::AddOrUpdateShape;
using Remove = BasicGraphicsEvent::RemoveShape;
using Input = BasicGraphicsInputEvent;

// The run is returned even when it failed: a non-empty error message is recorded as a test
// failure, so the caller's checks still get to run and report.
std::unique_ptr<RuntimeRun> runControls(std::string_view source)
{
    auto run = std::make_unique<RuntimeRun>();
    run->run(source);
    EXPECT_EQ(run->errorMessage(), "") << source;
    return run;
}

TEST(ControlsTests, IdentifiersShareTheShapeCounter)
{
    // Each runProgram call is a fresh runtime, so numbering starts again at 1. Both controls take
    // their numbers from one counter.
    EXPECT_EQ(runProgram("TextWindow.WriteLine(Controls.AddButton(\"OK\", 1, 2))\n"
                         "TextWindow.WriteLine(Controls.AddTextBox(3, 4))"),
              "Control1\nControl2\n");
    // The two shapes take 1 and 2, so the control gets 3 and the next rectangle 4. Controls and
    // shapes draw from the same sequence, each with its own prefix.
    EXPECT_EQ(runProgram("Shapes.AddRectangle(10, 10)\nShapes.AddEllipse(5, 5)\n"
                         "TextWindow.WriteLine(Controls.AddMultiLineTextBox(0, 0))\n"
                         "TextWindow.WriteLine(Shapes.AddRectangle(1, 1))"),
              "Control3\nShape4\n");
}

TEST(ControlsTests, EachKindGetsItsShape)
{
    // FontName is set before the button, and FontSize 30 is set after it. The expected font size
    // of 12 on every control shows that controls take the window's font name but not its font
    // size.
    const auto run = runControls("GraphicsWindow.FontName = \"Courier\"\n"
                                 "Controls.AddButton(\"Go\", 10, 20)\n"
                                 "GraphicsWindow.FontSize = 30\n"
                                 "Controls.AddTextBox(\"5\", 6)\nControls.AddMultiLineTextBox(7, 8)");
    struct Expected {
        const char* id;
        BasicGraphicsShape::Kind kind;
        BasicControlRecord::Kind controlKind;
        double x, y, width, height;
        const char* text;
        const char* fill;
    };
    using SK = BasicGraphicsShape::Kind;
    using CK = BasicControlRecord::Kind;
    // Fixed sizes per kind: buttons 110 × 28, text boxes 220 × 28, multi-line boxes 220 × 90.
    // AddTextBox("5", 6) reads the text "5" as the number 5 for x.
    const std::vector<Expected> expected = {
        {"Control1", SK::button, CK::button, 10, 20, 110, 28, "Go", "#DCEBFA"},
        {"Control2", SK::textBox, CK::textBox, 5, 6, 220, 28, "", "#FFFFFF"},
        {"Control3", SK::multilineTextBox, CK::multilineTextBox, 7, 8, 220, 90, "", "#FFFFFF"},
    };
    std::vector<AddOrUpdate> added;
    // Only the add-or-update events are collected here. The test expects exactly one per control,
    // in creation order.
    for (const auto& event : run->graphicsEvents)
        if (const auto* add = std::get_if<AddOrUpdate>(&event.value)) added.push_back(*add);
    ASSERT_EQ(added.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Expected& e = expected[i];
        const BasicGraphicsShape& shape = added[i].shape;
        EXPECT_EQ(added[i].animationDuration, 0);
        EXPECT_EQ(shape.id, e.id);
        EXPECT_EQ(shape.kind, e.kind);
        EXPECT_EQ(shape.x, e.x);
        EXPECT_EQ(shape.y, e.y);
        EXPECT_EQ(shape.width, e.width);
        EXPECT_EQ(shape.height, e.height);
        EXPECT_EQ(shape.text, e.text);
        EXPECT_EQ(shape.fillColor, e.fill);
        EXPECT_EQ(shape.strokeColor, "#61758A");
        EXPECT_EQ(shape.strokeWidth, 1);
        EXPECT_EQ(shape.fontName, "Courier");
        EXPECT_EQ(shape.fontSize, 12); // not the window's font size
        EXPECT_TRUE(shape.isVisible);
        EXPECT_EQ(shape.opacity, 100);
        EXPECT_EQ(shape.spriteIntervalMilliseconds, 100);
        // The runtime's shape table must hold the same shape that was sent in the event, and the
        // controls table records kind, text and identifier.
        EXPECT_EQ(BasicLibraryState::of(*run->runtime).graphicsShapes.at(e.id), shape);
        EXPECT_EQ(BasicLibraryState::of(*run->runtime).controls.at(e.id),
                  (BasicControlRecord{e.controlKind, e.text, e.id}));
    }
    EXPECT_EQ(BasicLibraryState::of(*run->runtime).graphicsShapeOrder,
              (std::vector<std::string>{"Control1", "Control2", "Control3"}));
    EXPECT_TRUE(BasicLibraryState::of(*run->runtime).legacyShapeIDs.empty());
}

TEST(ControlsTests, TextsAreSharedAcrossKindsAndUnknownIdentifiersAreQuiet)
{
    // The text setters and getters work on either kind: a text box setter renames the button, and
    // a lowercase caption setter fills the text box. Identifiers are looked up exactly, so
    // "Control9" and the wrongly-cased "control1" read as empty, and setting text on "Control9" is
    // ignored without an error.
    const auto run = runControls(R"(b = Controls.AddButton("Old", 0, 0)
t = Controls.AddTextBox(0, 40)
Controls.SetTextBoxText(b, "New")
controls.setbuttoncaption(t, "typed")
TextWindow.WriteLine(Controls.GetButtonCaption(b) + "|" + Controls.GetTextBoxText(t))
TextWindow.WriteLine("[" + Controls.GetTextBoxText("Control9") + "][" + Controls.GetButtonCaption("control1") + "]")
Controls.SetButtonCaption("Control9", "x")
)");
    EXPECT_EQ(run->runtime->output, "New|typed\n[][]\n");
    EXPECT_EQ(BasicLibraryState::of(*run->runtime).graphicsShapes.at("Control1").text, "New");
    EXPECT_EQ(BasicLibraryState::of(*run->runtime).graphicsShapes.at("Control2").text, "typed");
    // Two creations and two text updates; the unknown identifier sends nothing.
    EXPECT_EQ(run->graphicsEvents.size(), 4u);
}

TEST(ControlsTests, ShapeUpdatesWorkOnAnyShapeAndFailOnUnknownOnes)
{
    // Each of the seven statements sends one event, giving the count of seven checked below,
    // including HideControl("rectangle1"). Control members also work on an ordinary rectangle, and
    // ShowControl(r) leaves Shape2 visible at the end.
    const auto run = runControls(R"(b = Controls.AddButton("B", 0, 0)
Controls.Move(b, 30, 40)
Controls.SetSize(b, 50, 60)
Controls.HideControl(b)
r = Shapes.AddRectangle(5, 5)
Controls.HideControl("rectangle1")
Controls.ShowControl(r)
)");
    const BasicGraphicsShape& button = BasicLibraryState::of(*run->runtime).graphicsShapes.at("Control1");
    EXPECT_EQ(button.x, 30);
    EXPECT_EQ(button.y, 40);
    EXPECT_EQ(button.width, 50);
    EXPECT_EQ(button.height, 60);
    EXPECT_FALSE(button.isVisible);
    EXPECT_TRUE(BasicLibraryState::of(*run->runtime).graphicsShapes.at("Shape2").isVisible);
    EXPECT_EQ(run->graphicsEvents.size(), 7u);

    struct Case {
        const char* program;
        const char* message;
    };
    // Shape identifiers are case-sensitive: "control1" is unknown even though Control1 exists.
    // Argument errors name the missing position, counted from 1.
    const std::vector<Case> failures = {
        {"Controls.Move(\"Nope\", 1, 2)", "Shapes: unknown shape 'Nope'."},
        {"Controls.HideControl(\"control1\")", "Shapes: unknown shape 'control1'."},
        {"Controls.Move(\"Control1\", 1)", "Controls.Move is missing argument 3."},
        {"Controls.SetSize(\"Control1\", \"w\", 2)", "Controls.SetSize requires a number; received 'w'."},
        {"Controls.AddButton()", "Controls.AddButton is missing argument 1."},
        {"Controls.AddTextBox(1)", "Controls.AddTextBox is missing argument 2."},
        {"Controls.SetButtonCaption(\"Control1\")", "Controls.SetButtonCaption is missing argument 2."},
    };
    // Each failing statement runs after one successful AddButton. The single event and the
    // unchanged x of 0 show that a failing member sends nothing and changes nothing.
    for (const Case& c : failures) {
        RuntimeRun failing;
        failing.run(std::string("Controls.AddButton(\"B\", 0, 0)\n") + c.program);
        EXPECT_EQ(failing.errorMessage(), c.message) << c.program;
        EXPECT_EQ(failing.graphicsEvents.size(), 1u) << c.program;
        EXPECT_EQ(BasicLibraryState::of(*failing.runtime).graphicsShapes.at("Control1").x, 0) << c.program;
    }
}

TEST(ControlsTests, RemoveForgetsTheControlAndAlwaysTellsTheWindow)
{
    RuntimeRun run;
    // Remove sends a remove event even for the unknown "Control7", giving three events in all.
    // After removal the caption reads as empty, and Move stops the run because the shape is gone.
    // The output therefore holds only the bracketed line.
    run.run(R"(b = Controls.AddButton("B", 0, 0)
Controls.Remove(b)
Controls.Remove("Control7")
TextWindow.WriteLine("[" + Controls.GetButtonCaption(b) + "]")
Controls.Move(b, 1, 1)
)");
    EXPECT_EQ(run.runtime->output, "[]\n");
    EXPECT_EQ(run.errorMessage(), "Shapes: unknown shape 'Control1'.");
    EXPECT_TRUE(BasicLibraryState::of(*run.runtime).controls.empty());
    EXPECT_TRUE(BasicLibraryState::of(*run.runtime).graphicsShapes.empty());
    EXPECT_TRUE(BasicLibraryState::of(*run.runtime).graphicsShapeOrder.empty());
    ASSERT_EQ(run.graphicsEvents.size(), 3u);
    EXPECT_EQ(std::get<Remove>(run.graphicsEvents[1].value).id, "Control1");
    EXPECT_EQ(std::get<Remove>(run.graphicsEvents[2].value).id, "Control7");
}

TEST(ControlsTests, AControlClearedFromTheWindowKeepsItsRecordButIsNoLongerHit)
{
    RuntimeRun run;
    // Clear takes the shape out of the window but keeps the control record. SetButtonCaption
    // updates the record to "After" and only then fails on the missing shape. With no shape left,
    // the hit test finds nothing at a point the button used to cover.
    run.run(R"(b = Controls.AddButton("B", 0, 0)
GraphicsWindow.Clear()
Controls.SetButtonCaption(b, "After")
)");
    EXPECT_EQ(run.errorMessage(), "Shapes: unknown shape 'Control1'.");
    EXPECT_EQ(BasicLibraryState::of(*run.runtime).controls.at("Control1").text, "After");
    EXPECT_FALSE(basicControlAt(*run.runtime, 5, 5).has_value());
}

TEST(ControlsTests, HitTestIncludesEdgesAndPrefersTheLaterVisibleControl)
{
    // The buttons are 110 × 28, so Control1 covers x 10–120 and Control2 covers x 60–170, both at
    // y 20–48. Inside the overlap the later control wins. Edges count as inside: 170 and 48 hit,
    // while 170.5, 48.01 and 9 miss. The rectangle at 500 is not a control and never hits.
    const auto run = runControls(R"(a = Controls.AddButton("A", 10, 20)
b = Controls.AddButton("B", 60, 20)
Shapes.AddRectangle(500, 500)
)");
    BasicRuntime& runtime = *run->runtime;
    struct Case {
        double x, y;
        std::optional<std::string> control;
    };
    const std::vector<Case> cases = {
        {10, 20, "Control1"},      {59.9, 48, "Control1"},     {60, 20, "Control2"},  {170, 48, "Control2"},
        {170.5, 48, std::nullopt}, {120, 48.01, std::nullopt}, {9, 30, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(basicControlAt(runtime, c.x, c.y), c.control) << c.x << "," << c.y;

    // Hiding Control2 lets the point in the overlap fall through to Control1, and showing it again
    // restores the later-wins rule.
    runtime.invoke("Controls.HideControl", {BasicValue::text("Control2")});
    EXPECT_EQ(basicControlAt(runtime, 100, 30), "Control1");
    runtime.invoke("Controls.ShowControl", {BasicValue::text("Control2")});
    EXPECT_EQ(basicControlAt(runtime, 100, 30), "Control2");
    // 1e308 × 10 overflows to infinity, which moves Control2 off every finite point, so the
    // overlap point belongs to Control1 again.
    runtime.invoke("Controls.Move",
                   {BasicValue::text("Control2"), BasicValue::number(1e308 * 10), BasicValue::number(0)});
    EXPECT_EQ(basicControlAt(runtime, 100, 30), "Control1");
}

TEST(ControlsTests, ClicksAndTypingReachTheControlsAProgramAdded)
{
    RuntimeRun run;
    run.run(R"(Sub OnClick
  TextWindow.WriteLine("clicked " + Controls.LastClickedButton)
EndSub
Sub OnTyped
  TextWindow.WriteLine("typed " + Controls.LastTypedTextBox + " " + Controls.GetTextBoxText(Controls.LastTypedTextBox))
EndSub
Controls.ButtonClicked = OnClick
Controls.TextTyped = OnTyped
Controls.AddButton("Go", 0, 0)
box = Controls.AddTextBox(0, 100)
Controls.SetTextBoxText(box, "x")
)");
    ASSERT_EQ(run.errorMessage(), "");
    BasicRuntime& runtime = *run.runtime;
    // A press inside the text box at 0,100 only moves focus and calls no handler. Each text input
    // then appends to the focused box and fires TextTyped once, turning "x" into "xa" and then
    // "xab".
    runtime.handleGraphicsInput(Input::mouseDown(5, 110, "Left")); // the text box: focus only
    runtime.handleGraphicsInput(Input::textInput("a"));
    runtime.handleGraphicsInput(Input::textInput("b"));
    // The button at 0,0 spans 0–110 by 0–28, so 110,28 is its corner and still hits. The button
    // name given in lowercase is accepted, and ButtonClicked runs.
    runtime.handleGraphicsInput(Input::mouseDown(110, 28, "left"));
    EXPECT_EQ(runtime.output, "typed Control2 xa\ntyped Control2 xab\nclicked Control1\n");
    EXPECT_EQ(BasicLibraryState::of(runtime).graphicsShapes.at("Control2").text, "xab");
    EXPECT_EQ(BasicLibraryState::of(runtime).focusedTextBox, "Control2");
}

} // namespace
