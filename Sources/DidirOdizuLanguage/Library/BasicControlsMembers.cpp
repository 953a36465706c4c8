// The Controls members: buttons and text boxes kept as retained shapes with a control record.
#include "Library/BasicControlsMembers.hpp"

#include "Core/BasicBuiltinDispatcher.hpp"
#include "Core/BasicGraphicsInputEvent.hpp"
#include "Core/BasicRuntime.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Library/BasicLibraryState.hpp"
#include "Library/BasicShapeRegistry.hpp"

#include <algorithm>

namespace {

using ControlKind = BasicControlRecord::Kind;
using ShapeKind = BasicGraphicsShape::Kind;

// The default size, shape kind and fill colour of a new control of one kind.
struct ControlLook {
    ShapeKind shapeKind;
    double width;
    double height;
    const char* fillColor;
};

ControlLook lookOf(ControlKind kind)
{
    switch (kind) {
    case ControlKind::button: return {ShapeKind::button, 110, 28, "#DCEBFA"};
    case ControlKind::textBox: return {ShapeKind::textBox, 220, 28, "#FFFFFF"};
    case ControlKind::multilineTextBox: return {ShapeKind::multilineTextBox, 220, 90, "#FFFFFF"};
    }
    // Reached only for a Kind value outside the three enumerators; it falls back to a button's
    // look.
    return {ShapeKind::button, 110, 28, "#DCEBFA"};
}

// Builds and stores the shape under a fresh identifier taken with the "Control" prefix, then
// records the control under the same id. It returns that id as text.
BasicValue addControl(BasicRuntime& runtime, ControlKind kind, const std::string& caption, double left, double top)
{
    const ControlLook look = lookOf(kind);
    BasicGraphicsShape shape =
        BasicShapeRegistry::newShapeRecord(BasicShapeRegistry::takeIdentifier(runtime, "Control"), look.shapeKind);
    shape.x = left;
    shape.y = top;
    shape.width = look.width;
    shape.height = look.height;
    shape.text = caption;
    shape.fillColor = look.fillColor;
    shape.strokeColor = "#61758A";
    shape.strokeWidth = 1;
    shape.fontName = runtime.graphicsConfiguration.fontName;
    shape.fontSize = 12;
    BasicShapeRegistry::storeNewShape(runtime, shape);
    // The record is keyed by the shape id, so the text members and the input hook find both the
    // record and the shape with one identifier.
    BasicLibraryState::of(runtime).controls[shape.id] = BasicControlRecord{kind, caption, shape.id};
    return BasicValue::text(shape.id);
}

BasicValue addButton(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    // The arguments are read as caption, left and top.
    const std::string caption = call.string(0);
    const double left = call.number(1);
    const double top = call.number(2);
    return addControl(runtime, ControlKind::button, caption, left, top);
}

BasicValue addTextBox(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const double left = call.number(0);
    const double top = call.number(1);
    // Text boxes start with an empty text.
    return addControl(runtime, ControlKind::textBox, "", left, top);
}

BasicValue addMultiLineTextBox(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const double left = call.number(0);
    const double top = call.number(1);
    return addControl(runtime, ControlKind::multilineTextBox, "", left, top);
}

// GetButtonCaption and GetTextBoxText: the text of any control kind, empty for an unknown one.
BasicValue getText(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    // An unknown id reads as the empty text.
    const auto record = BasicLibraryState::of(runtime).controls.find(call.string(0));
    return BasicValue::text(record == BasicLibraryState::of(runtime).controls.end() ? std::string()
                                                                                    : record->second.text);
}

// SetButtonCaption and SetTextBoxText. The record keeps the new text even when its shape is gone
// and the shape update fails.
BasicValue setText(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const std::string id = call.string(0);
    std::string text = call.string(1);
    const auto record = BasicLibraryState::of(runtime).controls.find(id);
    // For an id with no control record nothing changes, not even a shape that has this id.
    if (record == BasicLibraryState::of(runtime).controls.end()) return BasicValue();
    // The record receives a copy, so the text can then be moved into the shape.
    record->second.text = text;
    const std::string shapeID = record->second.shapeID;
    BasicShapeRegistry::updateShape(runtime, shapeID, 0,
                                    [&text](BasicGraphicsShape& shape) { shape.text = std::move(text); });
    return BasicValue();
}

BasicValue setVisible(BasicRuntime& runtime, const BasicBuiltinCall& call, bool visible)
{
    // The id goes straight to the shape registry without checking the controls, so this also works
    // on any other shape id.
    BasicShapeRegistry::updateShape(runtime, call.string(0), 0,
                                    [visible](BasicGraphicsShape& shape) { shape.isVisible = visible; });
    return BasicValue();
}

BasicValue hideControl(BasicRuntime& runtime, const BasicBuiltinCall& call) { return setVisible(runtime, call, false); }
BasicValue showControl(BasicRuntime& runtime, const BasicBuiltinCall& call) { return setVisible(runtime, call, true); }

BasicValue move(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const std::string id = call.string(0);
    const double x = call.number(1);
    const double y = call.number(2);
    // Like visibility, moving and resizing act on whatever shape has the id.
    BasicShapeRegistry::updateShape(runtime, id, 0, [x, y](BasicGraphicsShape& shape) {
        shape.x = x;
        shape.y = y;
    });
    return BasicValue();
}

BasicValue setSize(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const std::string id = call.string(0);
    const double width = call.number(1);
    const double height = call.number(2);
    BasicShapeRegistry::updateShape(runtime, id, 0, [width, height](BasicGraphicsShape& shape) {
        shape.width = width;
        shape.height = height;
    });
    return BasicValue();
}

// Removes the record and the shape under the identifier as given; the window is told in any case.
// The last clicked, last typed and focused identifiers stay as they are.
BasicValue remove(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const std::string id = call.string(0);
    // Erasing an id that is absent does nothing, so removing twice is harmless.
    BasicLibraryState::of(runtime).controls.erase(id);
    BasicLibraryState::of(runtime).graphicsShapes.erase(id);
    std::erase(BasicLibraryState::of(runtime).graphicsShapeOrder, id);
    // The removal event is sent even when nothing was stored under the id.
    runtime.emitGraphics(BasicGraphicsEvent::removeShape(id));
    return BasicValue();
}

} // namespace

// Walks the shape order from the end, so the shape stacked last wins. Shapes without a control
// record are skipped. The bounds are inclusive: a button at (10,20) sized 110×28 contains (120,48)
// but not (121,48).
std::optional<std::string> basicControlAt(const BasicRuntime& runtime, double x, double y)
{
    const BasicLibraryState& state = BasicLibraryState::of(runtime);
    for (auto id = state.graphicsShapeOrder.rbegin(); id != state.graphicsShapeOrder.rend(); ++id) {
        if (state.controls.find(*id) == state.controls.end()) continue;
        const auto shape = state.graphicsShapes.find(*id);
        if (shape == state.graphicsShapes.end()) continue;
        const BasicGraphicsShape& s = shape->second;
        if (s.isVisible && s.x <= x && x <= s.x + s.width && s.y <= y && y <= s.y + s.height) return *id;
    }
    return std::nullopt;
}

namespace {

// A left click on a button clicks it, on a text box focuses it; typing goes to the focused box.
std::string controlsInputHook(BasicRuntime& runtime, const BasicGraphicsInputEvent& event)
{
    using E = BasicGraphicsInputEvent;
    if (const auto* down = std::get_if<E::MouseDown>(&event.value)) {
        // Only left presses count, and the button name is compared in lowercase.
        if (BasicUnicode::lowercased(down->button) != "left") return {};
        BasicLibraryState& state = BasicLibraryState::of(runtime);
        const std::optional<std::string> control = basicControlAt(runtime, down->x, down->y);
        // A press that misses every control leaves the focus as it was.
        if (!control) return {};
        const auto record = state.controls.find(*control);
        if (record != state.controls.end() && record->second.kind == ControlKind::button) {
            state.lastClickedButton = *control;
            return "buttonclicked";
        }
        // A press on a text box of either kind focuses it. A button press leaves the focus
        // unchanged.
        state.focusedTextBox = *control;
        return {};
    }
    // Typed text is appended to the focused box's record and then copied to its shape, and the
    // window is updated.
    if (const auto* input = std::get_if<E::TextInput>(&event.value)) {
        BasicLibraryState& state = BasicLibraryState::of(runtime);
        if (state.focusedTextBox.empty()) return {};
        const auto record = state.controls.find(state.focusedTextBox);
        // The focus can still name a removed control, because remove leaves it set; typing is then
        // ignored.
        if (record == state.controls.end()) return {};
        record->second.text += input->text;
        if (const auto shape = state.graphicsShapes.find(state.focusedTextBox); shape != state.graphicsShapes.end()) {
            shape->second.text = record->second.text;
            runtime.emitGraphics(BasicGraphicsEvent::addOrUpdateShape(shape->second, 0));
        }
        state.lastTypedTextBox = state.focusedTextBox;
        return "texttyped";
    }
    return {};
}

} // namespace

// Both getters share one handler and both setters share another, so the caption members also work
// on text boxes and the text members on buttons.
void registerControlsBuiltins(BasicBuiltinTable& table)
{
    table.addInputHook(controlsInputHook);
    table.addMember("Controls.AddButton", addButton);
    table.addMember("Controls.AddTextBox", addTextBox);
    table.addMember("Controls.AddMultiLineTextBox", addMultiLineTextBox);
    table.addMember("Controls.GetButtonCaption", getText);
    table.addMember("Controls.GetTextBoxText", getText);
    table.addMember("Controls.SetButtonCaption", setText);
    table.addMember("Controls.SetTextBoxText", setText);
    table.addMember("Controls.HideControl", hideControl);
    table.addMember("Controls.ShowControl", showControl);
    table.addMember("Controls.Move", move);
    table.addMember("Controls.SetSize", setSize);
    table.addMember("Controls.Remove", remove);
}
