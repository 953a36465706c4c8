// Timer, Program, File, Desktop, OperatingSystem, Turtle and Shapes animation properties.
#include "Core/BasicBuiltinDispatcher.hpp"
#include "Core/BasicPropertyValues.hpp"
#include "Core/BasicRuntime.hpp"
#include "Core/BasicRuntimeTimerDriver.hpp"
#include "Foundation/BasicUserDirectories.hpp"
#include "Library/BasicLibraryState.hpp"
#include "Library/BasicSmallObjectBuiltins.hpp"
#include "Library/BasicTurtleMotion.hpp"

namespace {

using BasicPropertyValues::clamped;
using BasicPropertyValues::numberOr;

// Short names for the two setter stages used by the registrations below.
constexpr auto beforeProviders = BasicBuiltinSetterStage::beforeProviders;
constexpr auto afterProviders = BasicBuiltinSetterStage::afterProviders;

BasicValue number(double value) { return BasicValue::number(value); }

// The path of a folder without a trailing separator ("/" stays "/").
std::string folderPath(const std::filesystem::path& folder)
{
    // Only '/' is stripped. For example, "/Users/a/" becomes "/Users/a", and "///" becomes "/"
    // because the loop stops at one character.
    std::string text = folder.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

void setTimerInterval(BasicRuntime& r, const BasicValue& v)
{
    // A value without a number falls back to 1000 ms before the range check.
    const double interval = numberOr(v, 1000);
    // The condition is written as a negated range, so a NaN interval fails both comparisons and is
    // rejected. A plain pair of < and > tests would let NaN through.
    if (!(interval >= 10 && interval <= 100000000))
        throw r.runtimeError("Timer.Interval must be between 10 and 100000000 milliseconds.");
    r.timerIntervalMilliseconds = interval;
    // With no timer driver, the interval is only stored. With a driver, the timer is enabled only
    // when it is not paused and a "tick" handler is registered.
    if (r.timerDriver) r.timerDriver->configure(interval, !r.timerPaused && r.graphicsEventHandlers.count("tick") > 0);
}

// Every shape with a sprite sheet of two or more frames takes the new interval and is sent again.
void setAnimationInterval(BasicRuntime& r, const BasicValue& v)
{
    // Values above 10000 are cut to 10000, and negative values become 0. fmin returns its other
    // argument when one is NaN, so a NaN interval ends up as 10000.
    double interval = std::fmin(numberOr(v, 100), 10000);
    if (interval < 0) interval = 0;
    BasicLibraryState::of(r).graphicsAnimationIntervalMilliseconds = interval;
    // Walks graphicsShapeOrder so that update events go out in shape order. An id that is absent
    // from graphicsShapes is skipped.
    for (const std::string& id : BasicLibraryState::of(r).graphicsShapeOrder) {
        const auto found = BasicLibraryState::of(r).graphicsShapes.find(id);
        if (found == BasicLibraryState::of(r).graphicsShapes.end()) continue;
        BasicGraphicsShape& shape = found->second;
        // The frame count is multiplied as doubles. A 1×1 sheet is skipped, while a 2×1 sheet
        // takes the new interval and is sent again.
        if (static_cast<double>(shape.spriteColumns) * static_cast<double>(shape.spriteRows) < 2) continue;
        shape.spriteIntervalMilliseconds = interval;
        r.emitGraphics(BasicGraphicsEvent::addOrUpdateShape(shape, 0));
    }
}

void registerTimerProgramAndSystem(BasicBuiltinTable& table)
{
    table.addPropertyGetter("Timer.Interval", [](BasicRuntime& r) { return number(r.timerIntervalMilliseconds); });
    // A rejected interval throws, and it does so before timerIntervalMilliseconds changes.
    table.addPropertySetter("Timer.Interval", setTimerInterval, beforeProviders);

    table.addPropertyGetter("Program.ArgumentCount",
                            [](BasicRuntime& r) { return number(static_cast<double>(r.programArguments.size())); });
    // Program.Directory reports the working directory without a trailing separator.
    table.addPropertyGetter("Program.Directory",
                            [](BasicRuntime& r) { return BasicValue::text(folderPath(r.workingDirectory)); });
    table.addPropertyGetter("File.LastError",
                            [](BasicRuntime& r) { return BasicValue::text(BasicLibraryState::of(r).fileLastError); });
    // File.LastError can be written by the program, so it can be cleared or set between file
    // calls.
    table.addPropertySetter(
        "File.LastError",
        [](BasicRuntime& r, const BasicValue& v) { BasicLibraryState::of(r).fileLastError = v.stringValue(); },
        beforeProviders);
    table.addPropertyGetter("Desktop.Width",
                            [](BasicRuntime& r) { return number(BasicLibraryState::of(r).desktopWidth); });
    table.addPropertyGetter("Desktop.Height",
                            [](BasicRuntime& r) { return number(BasicLibraryState::of(r).desktopHeight); });
    // Ignores the runtime and asks BasicUserDirectories for the documents folder each time it is
    // read.
    table.addPropertyGetter("OperatingSystem.Personal", [](BasicRuntime&) {
        return BasicValue::text(folderPath(BasicUserDirectories::documentsDirectory()));
    });
}

void registerTurtle(BasicBuiltinTable& table)
{
    table.addPropertyGetter("Turtle.X", [](BasicRuntime& r) { return number(BasicLibraryState::of(r).turtle.x); });
    table.addPropertySetter(
        "Turtle.X",
        [](BasicRuntime& r, const BasicValue& v) {
            // Setting X moves the turtle to (new x, current y) through basicTurtleMoveTo rather
            // than writing the field directly. A value without a number keeps the current x, so
            // the call becomes a move to the spot it is already on.
            basicTurtleMoveTo(r, numberOr(v, BasicLibraryState::of(r).turtle.x), BasicLibraryState::of(r).turtle.y);
        },
        beforeProviders);
    table.addPropertyGetter("Turtle.Y", [](BasicRuntime& r) { return number(BasicLibraryState::of(r).turtle.y); });
    table.addPropertySetter(
        "Turtle.Y",
        [](BasicRuntime& r, const BasicValue& v) {
            basicTurtleMoveTo(r, BasicLibraryState::of(r).turtle.x, numberOr(v, BasicLibraryState::of(r).turtle.y));
        },
        beforeProviders);
    table.addPropertyGetter("Turtle.Angle",
                            [](BasicRuntime& r) { return number(BasicLibraryState::of(r).turtle.angle); });
    table.addPropertySetter(
        "Turtle.Angle",
        [](BasicRuntime& r, const BasicValue& v) {
            // A value without a number leaves the angle unchanged. Setting the angle does not move
            // or redraw the turtle here.
            if (const auto angle = v.numberValue()) BasicLibraryState::of(r).turtle.angle = *angle;
        },
        beforeProviders);
    table.addPropertyGetter("Turtle.Speed",
                            [](BasicRuntime& r) { return number(BasicLibraryState::of(r).turtle.speed); });
    table.addPropertySetter(
        "Turtle.Speed",
        [](BasicRuntime& r, const BasicValue& v) {
            // Speed falls back to 5 and is bounded to 1 through 10.
            BasicLibraryState::of(r).turtle.speed = clamped(numberOr(v, 5), 1, 10);
        },
        beforeProviders);
    // IsPenDown and IsVisible have getters only.
    table.addPropertyGetter("Turtle.IsPenDown", [](BasicRuntime& r) {
        return BasicValue::boolean(BasicLibraryState::of(r).turtle.penDown);
    });
    table.addPropertyGetter("Turtle.IsVisible", [](BasicRuntime& r) {
        return BasicValue::boolean(BasicLibraryState::of(r).turtle.visible);
    });
}

void registerAnimationInterval(BasicBuiltinTable& table)
{
    // Shapes and LDShapes share one stored interval and one setter, so writing either name changes
    // what both read.
    for (const char* name : {"Shapes.AnimationInterval", "LDShapes.AnimationInterval"}) {
        table.addPropertyGetter(name, [](BasicRuntime& r) {
            return number(BasicLibraryState::of(r).graphicsAnimationIntervalMilliseconds);
        });
        table.addPropertySetter(name, setAnimationInterval, afterProviders);
    }
}

} // namespace

// Registers the Timer/Program/system group, the Turtle group and the animation interval group,
// each into the same table.
void registerRunPropertyBuiltins(BasicBuiltinTable& table)
{
    registerTimerProgramAndSystem(table);
    registerTurtle(table);
    registerAnimationInterval(table);
}
