// Input from the graphics window: the run's input state and the program's event handlers.
#include "Core/BasicRuntime.hpp"

#include "Foundation/BasicUnicode.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace {

template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

// The display name of an event key, as diagnostics and the debugger show it.
std::string eventDisplayName(const std::string& key)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 18> names{{
        {"tick", "Timer.Tick"},
        {"mousedown", "MouseDown"},
        {"mouseup", "MouseUp"},
        {"mousemove", "MouseMove"},
        {"mouseenter", "MouseEnter"},
        {"mouseleave", "MouseLeave"},
        {"keydown", "KeyDown"},
        {"keyup", "KeyUp"},
        {"mousedoubleclick", "MouseDoubleClick"},
        {"mousewheel", "MouseWheel"},
        {"textinput", "TextInput"},
        {"controllerconnected", "GameController.ControllerConnected"},
        {"controllerdisconnected", "GameController.ControllerDisconnected"},
        {"controllerbuttondown", "GameController.ControllerButtonDown"},
        {"controllerbuttonup", "GameController.ControllerButtonUp"},
        {"controlleraxischanged", "GameController.ControllerAxisChanged"},
        {"buttonclicked", "Controls.ButtonClicked"},
        {"texttyped", "Controls.TextTyped"},
    }};
    for (const auto& [eventKey, display] : names)
        if (eventKey == key) return std::string(display);
    return "GraphicsWindow." + key;
}

// The flag of a mouse button, or nullptr for buttons without one.
bool* buttonFlag(BasicRuntime& runtime, const std::string& button)
{
    const std::string name = BasicUnicode::lowercased(button);
    if (name == "left") return &runtime.graphicsLeftButtonDown;
    if (name == "right") return &runtime.graphicsRightButtonDown;
    if (name == "middle") return &runtime.graphicsMiddleButtonDown;
    if (name == "x1" || name == "back") return &runtime.graphicsX1ButtonDown;
    if (name == "x2" || name == "forward") return &runtime.graphicsX2ButtonDown;
    return nullptr;
}

bool isLeftButton(const std::string& button) { return BasicUnicode::lowercased(button) == "left"; }

} // namespace

void BasicRuntime::handleGraphicsInput(const BasicGraphicsInputEvent& event)
{
    using E = BasicGraphicsInputEvent;
    if (activeExecutionDispatchDepth == 0) beginDispatch();
    activeExecutionDispatchDepth += 1;
    struct DepthRestore {
        BasicRuntime& runtime;
        ~DepthRestore()
        {
            runtime.activeExecutionDispatchDepth = std::max<std::int64_t>(runtime.activeExecutionDispatchDepth - 1, 0);
        }
    } restore{*this};

    auto moveMouse = [this](double x, double y) {
        graphicsMouseX = x;
        graphicsMouseY = y;
    };
    std::string followUp;
    std::visit(
        Overloaded{
            [&](const E::MouseDown& e) {
                moveMouse(e.x, e.y);
                graphicsLastMouseButton = e.button;
                if (bool* flag = buttonFlag(*this, e.button)) *flag = true;
                if (!isLeftButton(e.button)) return;
                const std::optional<std::string> control = controlAt(e.x, e.y);
                if (!control) return;
                const auto record = controls.find(*control);
                if (record != controls.end() && record->second.kind == BasicControlRecord::Kind::button) {
                    lastClickedButton = *control;
                    followUp = "buttonclicked";
                } else {
                    focusedTextBox = *control;
                }
            },
            [&](const E::MouseUp& e) {
                moveMouse(e.x, e.y);
                graphicsLastMouseButton = e.button;
                if (bool* flag = buttonFlag(*this, e.button)) *flag = false;
            },
            [&](const E::MouseMove& e) { moveMouse(e.x, e.y); },
            [&](const E::MouseEnter& e) { moveMouse(e.x, e.y); },
            [&](const E::MouseExit& e) { moveMouse(e.x, e.y); },
            [&](const E::KeyDown& e) {
                graphicsLastKey = e.key;
                graphicsKeysDown.insert(BasicUnicode::lowercased(e.key));
                graphicsKeyRepeat = false;
            },
            [&](const E::KeyRepeat& e) {
                graphicsLastKey = e.key;
                graphicsKeysDown.insert(BasicUnicode::lowercased(e.key));
                graphicsKeyRepeat = true;
            },
            [&](const E::KeyUp& e) {
                graphicsLastKey = e.key;
                graphicsKeysDown.erase(BasicUnicode::lowercased(e.key));
                graphicsKeyRepeat = false;
            },
            [&](const E::MouseDoubleClick& e) {
                moveMouse(e.x, e.y);
                graphicsLastMouseButton = e.button;
            },
            [&](const E::ScrollWheel& e) {
                moveMouse(e.x, e.y);
                graphicsMouseWheelDeltaX = e.deltaX;
                graphicsMouseWheelDeltaY = e.deltaY;
            },
            [&](const E::TextInput& e) {
                graphicsLastText = e.text;
                if (focusedTextBox.empty()) return;
                const auto record = controls.find(focusedTextBox);
                if (record == controls.end()) return;
                record->second.text += e.text;
                if (const auto shape = graphicsShapes.find(focusedTextBox); shape != graphicsShapes.end()) {
                    shape->second.text = record->second.text;
                    emitGraphics(BasicGraphicsEvent::addOrUpdateShape(shape->second, 0));
                }
                lastTypedTextBox = focusedTextBox;
                followUp = "texttyped";
            },
            [&](const E::ModifierFlagsChanged& e) {
                graphicsModifiersDown.clear();
                for (const std::string& modifier : e.modifiers)
                    graphicsModifiersDown.insert(BasicUnicode::lowercased(modifier));
            },
            [&](const E::ControllerConnected&) {},
            [&](const E::ControllerDisconnected&) {},
            [&](const E::ControllerButtonChanged&) {},
            [&](const E::ControllerAxisChanged&) {},
            [&](const E::TimerTick&) {},
            [&](const E::FocusLost&) {
                graphicsKeysDown.clear();
                graphicsModifiersDown.clear();
                graphicsKeyRepeat = false;
                graphicsLeftButtonDown = false;
                graphicsRightButtonDown = false;
                graphicsMiddleButtonDown = false;
                graphicsX1ButtonDown = false;
                graphicsX2ButtonDown = false;
            },
        },
        event.value);

    if (programEnded || (cancellation && cancellation->isCancelled())) return;
    dispatchRegisteredEvent(BasicUnicode::lowercased(event.eventName()));
    if (!followUp.empty()) dispatchRegisteredEvent(followUp);
}

void BasicRuntime::dispatchRegisteredEvent(std::string_view eventKey)
{
    if (eventKey.empty()) return;
    const auto registration = graphicsEventHandlers.find(std::string(eventKey));
    if (registration == graphicsEventHandlers.end()) return;
    const std::string key = registration->first;
    const std::string name = registration->second;

    const auto found = subroutines.find(BasicUnicode::lowercased(name));
    if (found == subroutines.end()) throw runtimeError("Event handler '" + name + "' is not a declared Sub.");
    // A copy: the handler may declare Subs of its own while it runs.
    const BasicSubroutine handler = found->second;
    if (!handler.parameters.empty())
        throw runtimeError("Event handler '" + name + "' must not declare parameters.");
    if (callDepth >= subroutineDepthLimit) {
        throw runtimeError("Maximum graphics event-handler call depth (" + std::to_string(subroutineDepthLimit) +
                               ") exceeded. Event execution was stopped to protect the runtime from stack exhaustion.",
                           eventDispatchDepth > 0 ? BasicExecutionLimitClassification::recursiveEventDispatch
                                                  : BasicExecutionLimitClassification::deepSubroutineCalls);
    }

    // Everything below is put back whether the handler succeeds or fails.
    struct Restore {
        BasicRuntime& runtime;
        std::optional<std::string> eventType;
        std::int64_t callDepthLimit;
        std::optional<std::string> moduleNamespace;
        ~Restore()
        {
            runtime.callDepth -= 1;
            if (!runtime.callStack.empty()) runtime.callStack.pop_back();
            if (!runtime.callStackLocations.empty()) runtime.callStackLocations.pop_back();
            runtime.activeEventType = std::move(eventType);
            runtime.eventDispatchDepth -= 1;
            runtime.activeCallDepthLimit = callDepthLimit;
            runtime.activeModuleNamespace = std::move(moduleNamespace);
        }
    };
    std::string displayName = eventDisplayName(key);
    std::string callStackEntry = "EventHandler(" + name + ")";
    callStack.reserve(callStack.size() + 1);
    callStackLocations.reserve(callStackLocations.size() + 1);
    Restore restore{*this, activeEventType, activeCallDepthLimit, activeModuleNamespace};
    activeEventType = std::move(displayName);
    eventDispatchDepth += 1;
    activeCallDepthLimit = std::min(subroutineDepthLimit, activeCallDepthLimit);
    callDepth += 1;
    callStack.push_back(std::move(callStackEntry));
    callStackLocations.push_back(handler.declarationLocation);
    activeModuleNamespace = handler.moduleNamespace;

    if (handler.body) executeStatements(*handler.body);
}

std::optional<std::string> BasicRuntime::controlAt(double x, double y) const
{
    for (auto id = graphicsShapeOrder.rbegin(); id != graphicsShapeOrder.rend(); ++id) {
        if (controls.find(*id) == controls.end()) continue;
        const auto shape = graphicsShapes.find(*id);
        if (shape == graphicsShapes.end()) continue;
        const BasicGraphicsShape& s = shape->second;
        if (s.isVisible && s.x <= x && x <= s.x + s.width && s.y <= y && y <= s.y + s.height) return *id;
    }
    return std::nullopt;
}
