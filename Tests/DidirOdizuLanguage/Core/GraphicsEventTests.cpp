/*
 * Checks the value types that carry graphics and text-window events: how shapes and draw commands
 * are built, the raw names of shape kinds, the names of input events, equality, and default
 * configurations. It also checks how each event is written as a single JSON line, both as exact
 * text and after parsing with nlohmann::ordered_json. The spriteShape helper builds one image
 * shape in which only the sprite arguments vary. Each test can therefore compare the result
 * against fixed known values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Core/BasicGraphicsEvent.hpp"
#include "Core/BasicGraphicsEventJSON.hpp"
#include "Core/BasicGraphicsInputEvent.hpp"
#include "Core/BasicTextWindowConfiguration.hpp"
#include "Core/BasicTextWindowEvent.hpp"

namespace {

BasicGraphicsShape spriteShape(std::int64_t columns, std::int64_t rows, std::int64_t frame, double interval)
{
    // This is the positional constructor. The id, image path, colours and height passed here are
    // the values the tests check afterwards.
    return BasicGraphicsShape("Shape1", BasicGraphicsShape::Kind::image, 1, 2, 3, 4, "", std::string("/tmp/a.png"), {},
                              "Red", "Blue", 2, "Arial", 12, false, false, 0, 100, true, 0, columns, rows, frame, true,
                              false, interval);
}

TEST(GraphicsEventTests, ShapeKindRawValuesAreExactAndCaseSensitive)
{
    using Kind = BasicGraphicsShape::Kind;
    // Raw names are camelCase and must round-trip both ways.
    const std::vector<std::pair<Kind, std::string>> kinds = {
        {Kind::rectangle, "rectangle"}, {Kind::ellipse, "ellipse"},   {Kind::text, "text"},
        {Kind::image, "image"},         {Kind::triangle, "triangle"}, {Kind::line, "line"},
        {Kind::button, "button"},       {Kind::textBox, "textBox"},   {Kind::multilineTextBox, "multilineTextBox"},
    };
    for (const auto& [kind, name] : kinds) {
        EXPECT_EQ(BasicGraphicsShape::kindRawValue(kind), name);
        EXPECT_EQ(BasicGraphicsShape::kindFromRawValue(name), kind) << name;
    }
    // Any change of case, a leading space or empty text gives no kind, so the lookup is exact.
    for (const char* text : {"Rectangle", "textbox", "", " line", "multilinetextbox"}) {
        EXPECT_FALSE(BasicGraphicsShape::kindFromRawValue(text).has_value()) << text;
    }
}

TEST(GraphicsEventTests, ShapeInitialiserNormalisesOnlyTheSpriteFields)
{
    struct Case {
        std::int64_t columns, rows, frame;
        double interval;
        std::int64_t wantColumns, wantRows, wantFrame;
        double wantInterval;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Columns, rows and frame below 1 become 1, and negative or NaN intervals become 0; valid
    // values pass through. In the first row, 0, -3, 0 and -5 become 1, 1, 1 and 0. The int64
    // minimum row shows that clamping does not overflow.
    const std::vector<Case> cases = {
        {0, -3, 0, -5, 1, 1, 1, 0},
        {4, 2, 7, 16.5, 4, 2, 7, 16.5},
        {1, 1, 1, nan, 1, 1, 1, 0},
        {std::numeric_limits<std::int64_t>::min(), 3, -1, -0.0001, 1, 3, 1, 0},
    };
    for (const auto& c : cases) {
        const BasicGraphicsShape shape = spriteShape(c.columns, c.rows, c.frame, c.interval);
        EXPECT_EQ(shape.spriteColumns, c.wantColumns);
        EXPECT_EQ(shape.spriteRows, c.wantRows);
        EXPECT_EQ(shape.spriteFrame, c.wantFrame);
        EXPECT_EQ(shape.spriteIntervalMilliseconds, c.wantInterval);
        // Everything else is kept as given.
        EXPECT_EQ(shape.id, "Shape1");
        EXPECT_EQ(shape.imagePath, std::optional<std::string>("/tmp/a.png"));
        EXPECT_EQ(shape.fillColor, "Red");
        EXPECT_EQ(shape.strokeColor, "Blue");
        EXPECT_EQ(shape.height, 4);
    }
}

TEST(GraphicsEventTests, CommandInitialiserPlacesPointsAndImagePathDespiteTheirParameterOrder)
{
    // The arguments run points, then pen and brush colour, then width and font, with the image
    // path last. The checks confirm each one lands in its own member.
    const BasicGraphicsCommand command(BasicGraphicsCommand::Kind::filledTriangle, 1, 2, 3, 4, 5, 6, "t",
                                       {{1, 2}, {3, 4}, {5, 6}}, "Red", "Green", 2.5, "Arial", 14, true, false,
                                       std::string("/p.png"));
    EXPECT_EQ(command.points, (std::vector<BasicGraphicsPoint>{{1, 2}, {3, 4}, {5, 6}}));
    EXPECT_EQ(command.penColor, "Red");
    EXPECT_EQ(command.brushColor, "Green");
    EXPECT_EQ(command.penWidth, 2.5);
    EXPECT_EQ(command.fontSize, 14);
    EXPECT_TRUE(command.fontBold);
    EXPECT_EQ(command.imagePath, std::optional<std::string>("/p.png"));
    // A default-built command carries no image path.
    EXPECT_FALSE(BasicGraphicsCommand().imagePath.has_value());
}

TEST(GraphicsEventTests, InputEventNames)
{
    using E = BasicGraphicsInputEvent;
    // eventName gives the name the program sees. mouseExit maps to "MouseLeave", and keyRepeat
    // shares "KeyDown" with keyDown. controllerButtonChanged splits into Down or Up by its flag,
    // and modifier and focus events have an empty name.
    const std::vector<std::pair<E, std::string>> cases = {
        {E::mouseDown(1, 2, "left"), "MouseDown"},
        {E::mouseUp(1, 2, "left"), "MouseUp"},
        {E::mouseMove(1, 2), "MouseMove"},
        {E::mouseEnter(1, 2), "MouseEnter"},
        {E::mouseExit(1, 2), "MouseLeave"},
        {E::keyDown("A"), "KeyDown"},
        {E::keyRepeat("A"), "KeyDown"},
        {E::keyUp("A"), "KeyUp"},
        {E::mouseDoubleClick(1, 2, "right"), "MouseDoubleClick"},
        {E::scrollWheel(1, 2, 0, -3), "MouseWheel"},
        {E::textInput("x"), "TextInput"},
        {E::modifierFlagsChanged({"Shift"}), ""},
        {E::controllerConnected("Pad"), "ControllerConnected"},
        {E::controllerDisconnected("Pad"), "ControllerDisconnected"},
        {E::controllerButtonChanged("a", true), "ControllerButtonDown"},
        {E::controllerButtonChanged("a", false), "ControllerButtonUp"},
        {E::controllerAxisChanged("leftX", 0.5), "ControllerAxisChanged"},
        {E::timerTick(), "Tick"},
        {E::focusLost(), ""},
    };
    for (const auto& [event, name] : cases) EXPECT_EQ(event.eventName(), name) << name;
    // Sharing a name does not make events equal: key repeats stay distinct from key presses.
    EXPECT_NE(E::keyDown("A"), E::keyRepeat("A"));
}

// == compares the animation duration, the shape points, and a null versus an empty sound path. It
// also compares the event case itself, even when the payloads match.
TEST(GraphicsEventTests, EqualityCoversEveryPayloadField)
{
    BasicGraphicsShape shape = spriteShape(1, 1, 1, 0);
    EXPECT_EQ(BasicGraphicsEvent::addOrUpdateShape(shape, 0), BasicGraphicsEvent::addOrUpdateShape(shape, 0));
    EXPECT_NE(BasicGraphicsEvent::addOrUpdateShape(shape, 0), BasicGraphicsEvent::addOrUpdateShape(shape, 0.5));
    BasicGraphicsShape moved = shape;
    moved.points.push_back({1, 1});
    EXPECT_NE(BasicGraphicsEvent::addOrUpdateShape(shape, 0), BasicGraphicsEvent::addOrUpdateShape(moved, 0));
    EXPECT_NE(BasicGraphicsEvent::playSound("", std::nullopt, false),
              BasicGraphicsEvent::playSound("", std::string(""), false));
    EXPECT_NE(BasicGraphicsEvent::visibilityChanged(true), BasicGraphicsEvent::cursorVisibilityChanged(true));
}

TEST(GraphicsEventTests, ConfigurationsStartWithTheRunDefaults)
{
    const BasicGraphicsConfiguration graphics;
    BasicGraphicsConfiguration expected;
    expected.title = "GraphicsWindow";
    expected.width = 640;
    expected.height = 480;
    expected.top = 20;
    expected.left = 20;
    expected.canResize = true;
    expected.backgroundColor = "White";
    expected.fontName = "Arial";
    expected.fontSize = 12;
    expected.fontBold = false;
    expected.fontItalic = false;
    EXPECT_EQ(graphics, expected);
    EXPECT_EQ(BasicGraphicsEvent::configure(graphics), BasicGraphicsEvent::configure(expected));

    const BasicTextWindowConfiguration text;
    // Changing cursorTop alone breaks equality, so that member takes part in ==.
    EXPECT_EQ(text, (BasicTextWindowConfiguration{20, 20, "TextWindow", 0, 0, "White", "Black"}));
    BasicTextWindowConfiguration other = text;
    other.cursorTop = 1;
    EXPECT_NE(text, other);
}

TEST(GraphicsEventTests, TextWindowEventsCarryTheirPayload)
{
    const BasicTextWindowEvent line = BasicTextWindowEvent::write("\n");
    // The event's value is a variant, and each factory selects its own alternative.
    ASSERT_TRUE(std::holds_alternative<BasicTextWindowEvent::Write>(line.value));
    EXPECT_EQ(std::get<BasicTextWindowEvent::Write>(line.value).text, "\n");
    BasicTextWindowConfiguration configuration;
    configuration.title = "Hello";
    const BasicTextWindowEvent configure = BasicTextWindowEvent::configure(configuration);
    EXPECT_EQ(std::get<BasicTextWindowEvent::Configure>(configure.value).configuration.title, "Hello");
    EXPECT_TRUE(std::holds_alternative<BasicTextWindowEvent::Hide>(BasicTextWindowEvent::hide().value));
}

TEST(GraphicsEventTests, JSONLinesNameTheCaseAndEveryField)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // "case" comes first and names the event, followed by its fields in a fixed order, which makes
    // an exact text comparison possible. Numbers in commands and configurations are written as
    // doubles (1.0, 640.0). NaN and infinities are written as the strings "NaN" and "-Infinity".
    // An absent optional becomes null, and empty points become [].
    const std::vector<std::pair<BasicGraphicsEvent, std::string>> cases = {
        {BasicGraphicsEvent::clear(), R"({"case":"clear"})"},
        {BasicGraphicsEvent::removeShape("Shape2"), R"({"case":"removeShape","id":"Shape2"})"},
        {BasicGraphicsEvent::showMessage("Hi", "Title"), R"({"case":"showMessage","text":"Hi","title":"Title"})"},
        {BasicGraphicsEvent::visibilityChanged(false), R"({"case":"visibilityChanged","isVisible":false})"},
        {BasicGraphicsEvent::cursorVisibilityChanged(true), R"({"case":"cursorVisibilityChanged","isVisible":true})"},
        {BasicGraphicsEvent::setDesktopWallpaper("~/a.png"), R"({"case":"setDesktopWallpaper","path":"~/a.png"})"},
        {BasicGraphicsEvent::playSound("playchime", std::nullopt, true),
         R"({"case":"playSound","name":"playchime","path":null,"wait":true})"},
        {BasicGraphicsEvent::setSoundVolume(0.25), R"({"case":"setSoundVolume","volume":0.25})"},
        {BasicGraphicsEvent::draw(BasicGraphicsCommand(BasicGraphicsCommand::Kind::line, 1, 2, nan, -inf, 0, 0, "", {},
                                                       "Black", "", 2, "Arial", 12, false, false)),
         R"({"case":"draw","command":{"kind":"line","x":1.0,"y":2.0,"x2":"NaN","y2":"-Infinity","width":0.0,)"
         R"("height":0.0,"text":"","penColor":"Black","brushColor":"","penWidth":2.0,"fontName":"Arial",)"
         R"("fontSize":12.0,"fontBold":false,"fontItalic":false,"imagePath":null,"points":[]}})"},
        {BasicGraphicsEvent::configure(BasicGraphicsConfiguration{}),
         R"({"case":"configure","configuration":{"title":"GraphicsWindow","width":640.0,"height":480.0,)"
         R"("top":20.0,"left":20.0,"canResize":true,"backgroundColor":"White","fontName":"Arial",)"
         R"("fontSize":12.0,"fontBold":false,"fontItalic":false}})"},
    };
    for (const auto& [event, expected] : cases) EXPECT_EQ(BasicGraphicsEventJSON::line(event), expected);
}

TEST(GraphicsEventTests, JSONOfAShapeHoldsEveryFieldAndSurvivesBadText)
{
    BasicGraphicsShape shape = spriteShape(4, 2, 3, 100);
    shape.points = {{0, 0}, {10, 5}};
    shape.text = std::string("bad \xff byte");
    const std::string line = BasicGraphicsEventJSON::line(BasicGraphicsEvent::addOrUpdateShape(shape, 1.5));
    // No newline inside the output keeps each event on exactly one line.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // ordered_json keeps the key order, so begin() really is the first key written.
    const auto parsed = nlohmann::ordered_json::parse(line);
    EXPECT_EQ(parsed.begin().key(), "case");
    EXPECT_EQ(parsed["case"], "addOrUpdateShape");
    EXPECT_EQ(parsed["animationDuration"], 1.5);
    const auto& fields = parsed["shape"];
    // All 26 shape fields are written.
    EXPECT_EQ(fields.size(), 26u);
    EXPECT_EQ(fields["kind"], "image");
    EXPECT_EQ(fields["imagePath"], "/tmp/a.png");
    EXPECT_EQ(fields["points"][1]["x"], 10.0);
    EXPECT_EQ(fields["spriteColumns"], 4);
    EXPECT_EQ(fields["spriteFrame"], 3);
    // The invalid byte comes out as the UTF-8 replacement character instead of making the line
    // fail to build.
    EXPECT_EQ(fields["text"], "bad \xEF\xBF\xBD byte");
}

} // namespace
