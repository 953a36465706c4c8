// Input from the graphics window: the run's input state and the program's event handlers.
#include "Core/BasicRuntime.hpp"

#include "Core/BasicBuiltinDispatcher.hpp"
#include "Core/BasicMemoryCeiling.hpp"
#include "Foundation/BasicOverloaded.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// The display name of an event key, as diagnostics and the debugger show it.
std::string eventDisplayName(const std::string& key)
{
    // Keys are the lower-cased event names used as handler-registration keys; the lookup is a
    // linear, exact, case-sensitive scan.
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
    // Any other key keeps its spelling behind the GraphicsWindow prefix, e.g. "keypress" shows as
    // "GraphicsWindow.keypress".
    return "GraphicsWindow." + key;
}

// The flag of a mouse button, or nullptr for buttons without one.
bool* buttonFlag(BasicRuntime& runtime, const std::string& button)
{
    // Button names match case-insensitively, so "Left" and "LEFT" both give the left flag; "back"
    // and "forward" are synonyms for the two extra buttons.
    const std::string name = BasicUnicode::lowercased(button);
    if (name == "left") return &runtime.graphicsLeftButtonDown;
    if (name == "right") return &runtime.graphicsRightButtonDown;
    if (name == "middle") return &runtime.graphicsMiddleButtonDown;
    if (name == "x1" || name == "back") return &runtime.graphicsX1ButtonDown;
    if (name == "x2" || name == "forward") return &runtime.graphicsX2ButtonDown;
    // An unknown button name is still recorded as the last button by the callers, but it sets no
    // down flag.
    return nullptr;
}

} // namespace

void BasicRuntime::handleGraphicsInput(const BasicGraphicsInputEvent& event)
{
    using E = BasicGraphicsInputEvent;
    // beginDispatch runs only when no dispatch is active, so a re-entrant call made while a
    // handler runs shares the outer dispatch.
    if (activeExecutionDispatchDepth == 0) beginDispatch();
    activeExecutionDispatchDepth += 1;
    // The guard lowers the depth on every exit, including exceptions thrown by handlers, and
    // clamps it at 0 so this decrement never makes it negative.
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
    // The runtime's input state is updated before any hook or handler runs, so handlers below
    // already see the new mouse position, keys and buttons.
    std::visit(Overloaded{
                   [&](const E::MouseDown& e) {
                       moveMouse(e.x, e.y);
                       graphicsLastMouseButton = e.button;
                       if (bool* flag = buttonFlag(*this, e.button)) *flag = true;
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
                       // Keys held down are stored lower-cased, while the last key keeps the
                       // spelling it arrived with. Inserting a key already in the set changes
                       // nothing, so a repeat only sets the repeat flag.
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
                   [&](const E::TextInput& e) { graphicsLastText = e.text; },
                   [&](const E::ModifierFlagsChanged& e) {
                       // The modifier set is replaced from each event rather than toggled, so it
                       // holds exactly the modifiers the latest event reported.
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
                       // Losing focus releases every key, modifier and button so that none stays
                       // reported as held. Mouse position, last key, last button and last text are
                       // kept.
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

    // Library objects react to the event in their own state (Controls: clicks, focus, typing).
    std::string followUp;
    // Every hook sees the event. When several hooks return a follow-up event key, the last
    // non-empty one wins.
    for (const BasicInputHook hook : BasicBuiltinTable::shared().inputHooks())
        if (std::string next = hook(*this, event); !next.empty()) followUp = std::move(next);

    // Input state and hooks are updated even after the program ended or was cancelled, but no
    // handler runs then.
    if (programEnded || (cancellation && cancellation->isCancelled())) return;
    try {
        // The event's own handler runs before the follow-up handler, so an exception from the
        // first means the second never runs.
        dispatchRegisteredEvent(BasicUnicode::lowercased(event.eventName()));
        if (!followUp.empty()) dispatchRegisteredEvent(followUp);
    } catch (const std::bad_alloc&) {
        throw runtimeError(BasicMemoryCeiling::exhaustedMessage);
    }
}

void BasicRuntime::dispatchRegisteredEvent(std::string_view eventKey)
{
    // Empty keys and events without a registered handler are ignored without error.
    if (eventKey.empty()) return;
    const auto registration = graphicsEventHandlers.find(std::string(eventKey));
    if (registration == graphicsEventHandlers.end()) return;
    // Key and handler name are copied so they stay valid even if the registration map changes
    // while the handler runs.
    const std::string key = registration->first;
    const std::string name = registration->second;

    // Subs are looked up by their lower-cased name, while the error message shows the name as it
    // was registered.
    const auto found = subroutines.find(BasicUnicode::lowercased(name));
    if (found == subroutines.end()) throw runtimeError("Event handler '" + name + "' is not a declared Sub.");
    // A copy: the handler may declare Subs of its own while it runs.
    const BasicSubroutine handler = found->second;
    if (!handler.parameters.empty()) throw runtimeError("Event handler '" + name + "' must not declare parameters.");
    // The check uses the overall subroutine limit. The classification separates recursion through
    // nested event dispatch from a deep chain of ordinary calls.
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
        // Each pop is guarded, so an empty stack is left as it is. The saved event type, call
        // limit and module namespace are put back so that a nested handler leaves no trace in its
        // caller.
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
    // The strings are built and the stacks reserved before Restore exists. An allocation failure
    // here therefore throws before any state has changed, and the later push_back calls cannot
    // reallocate.
    std::string displayName = eventDisplayName(key);
    std::string callStackEntry = "EventHandler(" + name + ")";
    writePendingCalls();
    callStack.reserve(callStack.size() + 1);
    callStackLocations.reserve(callStackLocations.size() + 1);
    Restore restore{*this, activeEventType, activeCallDepthLimit, activeModuleNamespace};
    activeEventType = std::move(displayName);
    eventDispatchDepth += 1;
    // The active limit can only shrink here; for example, with a subroutine limit of 100 and an
    // active limit of 50, the handler keeps 50.
    activeCallDepthLimit = std::min(subroutineDepthLimit, activeCallDepthLimit);
    callDepth += 1;
    callStack.push_back(std::move(callStackEntry));
    callStackLocations.push_back(handler.declarationLocation);
    // The body runs in the namespace of the module that declared the Sub.
    activeModuleNamespace = handler.moduleNamespace;

    // A Sub without a body still counts as a call: its stack entry is pushed and then popped by
    // Restore.
    if (handler.body) executeStatements(*handler.body);
}
