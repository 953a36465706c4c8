// GraphicsWindow, Mouse and Controls properties.
#include "Core/BasicBuiltinDispatcher.hpp"
#include "Core/BasicPropertyValues.hpp"
#include "Core/BasicRuntime.hpp"
#include "Library/BasicLibraryState.hpp"
#include "Library/BasicSmallObjectBuiltins.hpp"

namespace {

using BasicPropertyValues::clamped;
using BasicPropertyValues::numberOr;

// Short wrappers that keep the lambdas below on one line each.
BasicValue text(const std::string& value) { return BasicValue::text(value); }
BasicValue number(double value) { return BasicValue::number(value); }
BasicValue boolean(bool value) { return BasicValue::boolean(value); }

// Window settings: every write sends the whole configuration.
void registerWindowConfiguration(BasicBuiltinTable& table)
{
    // Every GraphicsWindow configuration setter in this group is registered at the afterProviders
    // stage.
    constexpr auto stage = BasicBuiltinSetterStage::afterProviders;
    table.addPropertyGetter("GraphicsWindow.Title",
                            [](BasicRuntime& r) { return text(r.graphicsConfiguration.title); });
    // Each setter writes one field of graphicsConfiguration and then calls
    // emitGraphicsConfiguration, so the whole configuration goes out on every single write.
    // Setting Title and then Width therefore sends two full configurations.
    table.addPropertySetter(
        "GraphicsWindow.Title",
        [](BasicRuntime& r, const BasicValue& v) {
            // Any value is accepted through stringValue; the title is not validated.
            r.graphicsConfiguration.title = v.stringValue();
            r.emitGraphicsConfiguration();
        },
        stage);
    table.addPropertyGetter("GraphicsWindow.Width",
                            [](BasicRuntime& r) { return number(r.graphicsConfiguration.width); });
    table.addPropertySetter(
        "GraphicsWindow.Width",
        [](BasicRuntime& r, const BasicValue& v) {
            // A value with no number falls back to 640, and clamped bounds the stored width to 160
            // through 4096. So 5000 is stored as 4096, and 100 as 160.
            r.graphicsConfiguration.width = clamped(numberOr(v, 640), 160, 4096);
            r.emitGraphicsConfiguration();
        },
        stage);
    table.addPropertyGetter("GraphicsWindow.Height",
                            [](BasicRuntime& r) { return number(r.graphicsConfiguration.height); });
    table.addPropertySetter(
        "GraphicsWindow.Height",
        [](BasicRuntime& r, const BasicValue& v) {
            // Same rule as Width, with a fallback of 480 and bounds of 120 through 4096.
            r.graphicsConfiguration.height = clamped(numberOr(v, 480), 120, 4096);
            r.emitGraphicsConfiguration();
        },
        stage);
    table.addPropertyGetter("GraphicsWindow.Top", [](BasicRuntime& r) { return number(r.graphicsConfiguration.top); });
    table.addPropertySetter(
        "GraphicsWindow.Top",
        [](BasicRuntime& r, const BasicValue& v) {
            // Top and Left are not bounded. Any number is stored as given, and a value without a
            // number becomes 20.
            r.graphicsConfiguration.top = numberOr(v, 20);
            r.emitGraphicsConfiguration();
        },
        stage);
    table.addPropertyGetter("GraphicsWindow.Left",
                            [](BasicRuntime& r) { return number(r.graphicsConfiguration.left); });
    table.addPropertySetter(
        "GraphicsWindow.Left",
        [](BasicRuntime& r, const BasicValue& v) {
            r.graphicsConfiguration.left = numberOr(v, 20);
            r.emitGraphicsConfiguration();
        },
        stage);
    table.addPropertyGetter("GraphicsWindow.CanResize",
                            [](BasicRuntime& r) { return boolean(r.graphicsConfiguration.canResize); });
    table.addPropertySetter(
        "GraphicsWindow.CanResize",
        [](BasicRuntime& r, const BasicValue& v) {
            // Boolean settings go through BasicRuntime::booleanValue, the runtime's own truth
            // rule.
            r.graphicsConfiguration.canResize = BasicRuntime::booleanValue(v);
            r.emitGraphicsConfiguration();
        },
        stage);
    table.addPropertyGetter("GraphicsWindow.BackgroundColor",
                            [](BasicRuntime& r) { return text(r.graphicsConfiguration.backgroundColor); });
    table.addPropertySetter(
        "GraphicsWindow.BackgroundColor",
        [](BasicRuntime& r, const BasicValue& v) {
            // Colours are stored as the given text and sent on; no colour name is checked here.
            r.graphicsConfiguration.backgroundColor = v.stringValue();
            r.emitGraphicsConfiguration();
        },
        stage);
    table.addPropertyGetter("GraphicsWindow.FontName",
                            [](BasicRuntime& r) { return text(r.graphicsConfiguration.fontName); });
    table.addPropertySetter(
        "GraphicsWindow.FontName",
        [](BasicRuntime& r, const BasicValue& v) {
            r.graphicsConfiguration.fontName = v.stringValue();
            r.emitGraphicsConfiguration();
        },
        stage);
    table.addPropertyGetter("GraphicsWindow.FontSize",
                            [](BasicRuntime& r) { return number(r.graphicsConfiguration.fontSize); });
    table.addPropertySetter(
        "GraphicsWindow.FontSize",
        [](BasicRuntime& r, const BasicValue& v) {
            // Font size falls back to 12 and is bounded to 1 through 256.
            r.graphicsConfiguration.fontSize = clamped(numberOr(v, 12), 1, 256);
            r.emitGraphicsConfiguration();
        },
        stage);
    table.addPropertyGetter("GraphicsWindow.FontBold",
                            [](BasicRuntime& r) { return boolean(r.graphicsConfiguration.fontBold); });
    table.addPropertySetter(
        "GraphicsWindow.FontBold",
        [](BasicRuntime& r, const BasicValue& v) {
            r.graphicsConfiguration.fontBold = BasicRuntime::booleanValue(v);
            r.emitGraphicsConfiguration();
        },
        stage);
    table.addPropertyGetter("GraphicsWindow.FontItalic",
                            [](BasicRuntime& r) { return boolean(r.graphicsConfiguration.fontItalic); });
    table.addPropertySetter(
        "GraphicsWindow.FontItalic",
        [](BasicRuntime& r, const BasicValue& v) {
            r.graphicsConfiguration.fontItalic = BasicRuntime::booleanValue(v);
            r.emitGraphicsConfiguration();
        },
        stage);
}

// Pen, brush and pen width: used by the next drawing member; nothing is sent.
void registerDrawingState(BasicBuiltinTable& table)
{
    // These values live in BasicLibraryState rather than graphicsConfiguration, and their setters
    // emit nothing.
    constexpr auto stage = BasicBuiltinSetterStage::afterProviders;
    table.addPropertyGetter("GraphicsWindow.PenColor",
                            [](BasicRuntime& r) { return text(BasicLibraryState::of(r).penColor); });
    table.addPropertySetter(
        "GraphicsWindow.PenColor",
        [](BasicRuntime& r, const BasicValue& v) { BasicLibraryState::of(r).penColor = v.stringValue(); }, stage);
    table.addPropertyGetter("GraphicsWindow.BrushColor",
                            [](BasicRuntime& r) { return text(BasicLibraryState::of(r).brushColor); });
    table.addPropertySetter(
        "GraphicsWindow.BrushColor",
        [](BasicRuntime& r, const BasicValue& v) { BasicLibraryState::of(r).brushColor = v.stringValue(); }, stage);
    table.addPropertyGetter("GraphicsWindow.PenWidth",
                            [](BasicRuntime& r) { return number(BasicLibraryState::of(r).penWidth); });
    table.addPropertySetter(
        "GraphicsWindow.PenWidth",
        [](BasicRuntime& r, const BasicValue& v) {
            // A value without a number becomes 1, and clamped bounds the width to 0.5 through 100.
            BasicLibraryState::of(r).penWidth = clamped(numberOr(v, 1), 0.5, 100);
        },
        stage);
}

// The input state, read-only except the two Mouse positions.
void registerInputState(BasicBuiltinTable& table)
{
    // Registers each getter under both the GraphicsWindow. and Mouse. prefixes. Both names read
    // the same runtime fields, so GraphicsWindow.MouseX and Mouse.MouseX always agree.
    for (const char* object : {"GraphicsWindow.", "Mouse."}) {
        const std::string prefix = object;
        table.addPropertyGetter(prefix + "MouseX", [](BasicRuntime& r) { return number(r.graphicsMouseX); });
        table.addPropertyGetter(prefix + "MouseY", [](BasicRuntime& r) { return number(r.graphicsMouseY); });
        table.addPropertyGetter(prefix + "LastMouseButton",
                                [](BasicRuntime& r) { return text(r.graphicsLastMouseButton); });
        table.addPropertyGetter(prefix + "MouseWheelDeltaX",
                                [](BasicRuntime& r) { return number(r.graphicsMouseWheelDeltaX); });
        table.addPropertyGetter(prefix + "MouseWheelDeltaY",
                                [](BasicRuntime& r) { return number(r.graphicsMouseWheelDeltaY); });
        table.addPropertyGetter(prefix + "IsLeftButtonDown",
                                [](BasicRuntime& r) { return boolean(r.graphicsLeftButtonDown); });
        table.addPropertyGetter(prefix + "IsRightButtonDown",
                                [](BasicRuntime& r) { return boolean(r.graphicsRightButtonDown); });
        table.addPropertyGetter(prefix + "IsMiddleButtonDown",
                                [](BasicRuntime& r) { return boolean(r.graphicsMiddleButtonDown); });
        table.addPropertyGetter(prefix + "IsX1ButtonDown",
                                [](BasicRuntime& r) { return boolean(r.graphicsX1ButtonDown); });
        table.addPropertyGetter(prefix + "IsX2ButtonDown",
                                [](BasicRuntime& r) { return boolean(r.graphicsX2ButtonDown); });
        // IsKeyRepeat is registered under the Mouse. prefix as well, because it sits inside the
        // shared loop.
        table.addPropertyGetter(prefix + "IsKeyRepeat", [](BasicRuntime& r) { return boolean(r.graphicsKeyRepeat); });
    }
    // Writing a Mouse position stores it; nothing moves on the screen.
    constexpr auto stage = BasicBuiltinSetterStage::beforeProviders;
    // Only the Mouse. names get setters. Because the field is shared, a write to Mouse.MouseX also
    // changes what GraphicsWindow.MouseX reads. A value without a number stores 0.
    table.addPropertySetter(
        "Mouse.MouseX", [](BasicRuntime& r, const BasicValue& v) { r.graphicsMouseX = numberOr(v, 0); }, stage);
    table.addPropertySetter(
        "Mouse.MouseY", [](BasicRuntime& r, const BasicValue& v) { r.graphicsMouseY = numberOr(v, 0); }, stage);

    table.addPropertyGetter("GraphicsWindow.LastKey", [](BasicRuntime& r) { return text(r.graphicsLastKey); });
    table.addPropertyGetter("GraphicsWindow.LastText", [](BasicRuntime& r) { return text(r.graphicsLastText); });
    // graphicsModifiersDown is looked up by the lowercase names "shift", "control", "option" and
    // "command"; a present key means the modifier is down.
    table.addPropertyGetter("GraphicsWindow.IsShiftKeyDown",
                            [](BasicRuntime& r) { return boolean(r.graphicsModifiersDown.count("shift") > 0); });
    // Ctrl and Control are two names for the same "control" check.
    for (const char* name : {"GraphicsWindow.IsCtrlKeyDown", "GraphicsWindow.IsControlKeyDown"})
        table.addPropertyGetter(name,
                                [](BasicRuntime& r) { return boolean(r.graphicsModifiersDown.count("control") > 0); });
    // Alt and Option are two names for the same "option" check.
    for (const char* name : {"GraphicsWindow.IsAltKeyDown", "GraphicsWindow.IsOptionKeyDown"})
        table.addPropertyGetter(name,
                                [](BasicRuntime& r) { return boolean(r.graphicsModifiersDown.count("option") > 0); });
    table.addPropertyGetter("GraphicsWindow.IsCommandKeyDown",
                            [](BasicRuntime& r) { return boolean(r.graphicsModifiersDown.count("command") > 0); });

    // The Controls names are read-only and report what the library state last recorded.
    table.addPropertyGetter("Controls.LastClickedButton",
                            [](BasicRuntime& r) { return text(BasicLibraryState::of(r).lastClickedButton); });
    table.addPropertyGetter("Controls.LastTypedTextBox",
                            [](BasicRuntime& r) { return text(BasicLibraryState::of(r).lastTypedTextBox); });
}

} // namespace

// Registers the window configuration, drawing state and input state groups, each into the same
// table.
void registerGraphicsPropertyBuiltins(BasicBuiltinTable& table)
{
    registerWindowConfiguration(table);
    registerDrawingState(table);
    registerInputState(table);
}
