/*
 * Gives each kind of window or timer input the event name the running program sees. It returns
 * string literals, so the view stays valid after the event is gone.
 */
#include "Core/BasicGraphicsInputEvent.hpp"
#include "Foundation/BasicOverloaded.hpp"

namespace {

} // namespace

std::string_view BasicGraphicsInputEvent::eventName() const
{
    using E = BasicGraphicsInputEvent;
    // std::visit requires every alternative to be handled, so adding an input type without a
    // lambda here fails to compile. Several inputs share or rename a name: KeyRepeat reports as
    // "KeyDown", MouseExit as "MouseLeave", ScrollWheel as "MouseWheel" and TimerTick as "Tick";
    // ModifierFlagsChanged and FocusLost return empty.
    return std::visit(Overloaded{
                          [](const E::MouseDown&) -> std::string_view { return "MouseDown"; },
                          [](const E::MouseUp&) -> std::string_view { return "MouseUp"; },
                          [](const E::MouseMove&) -> std::string_view { return "MouseMove"; },
                          [](const E::MouseEnter&) -> std::string_view { return "MouseEnter"; },
                          [](const E::MouseExit&) -> std::string_view { return "MouseLeave"; },
                          [](const E::KeyDown&) -> std::string_view { return "KeyDown"; },
                          [](const E::KeyRepeat&) -> std::string_view { return "KeyDown"; },
                          [](const E::KeyUp&) -> std::string_view { return "KeyUp"; },
                          [](const E::MouseDoubleClick&) -> std::string_view { return "MouseDoubleClick"; },
                          [](const E::ScrollWheel&) -> std::string_view { return "MouseWheel"; },
                          [](const E::TextInput&) -> std::string_view { return "TextInput"; },
                          [](const E::ModifierFlagsChanged&) -> std::string_view { return ""; },
                          [](const E::ControllerConnected&) -> std::string_view { return "ControllerConnected"; },
                          [](const E::ControllerDisconnected&) -> std::string_view { return "ControllerDisconnected"; },
                          [](const E::ControllerButtonChanged& e) -> std::string_view {
                              // One alternative yields two names, chosen by whether the button
                              // went down.
                              return e.isPressed ? "ControllerButtonDown" : "ControllerButtonUp";
                          },
                          [](const E::ControllerAxisChanged&) -> std::string_view { return "ControllerAxisChanged"; },
                          [](const E::TimerTick&) -> std::string_view { return "Tick"; },
                          [](const E::FocusLost&) -> std::string_view { return ""; },
                      },
                      value);
}
