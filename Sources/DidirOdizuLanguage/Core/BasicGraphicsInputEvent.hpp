/*
 * Models every input the running program can receive as one variant of small value records, built
 * through the static factories and compared memberwise. Receivers switch on the alternative or ask
 * eventName for the program-level name; several alternatives, such as KeyDown and KeyRepeat, share
 * one name, so the distinction survives only in the variant's type.
 */
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

// Input from the graphics window (and the run's timer) to the running program.
// Coordinates are in the drawing area's logical coordinates.
struct BasicGraphicsInputEvent {
    // button is a free-form name passed through from the factory; no set of values is enforced
    // here.
    struct MouseDown {
        double x = 0, y = 0;
        std::string button;
        bool operator==(const MouseDown&) const = default;
    };
    struct MouseUp {
        double x = 0, y = 0;
        std::string button;
        bool operator==(const MouseUp&) const = default;
    };
    struct MouseMove {
        double x = 0, y = 0;
        bool operator==(const MouseMove&) const = default;
    };
    struct MouseEnter {
        double x = 0, y = 0;
        bool operator==(const MouseEnter&) const = default;
    };
    // Reported to the program as "MouseLeave", not by this type's name.
    struct MouseExit {
        double x = 0, y = 0;
        bool operator==(const MouseExit&) const = default;
    };
    struct KeyDown {
        std::string key;
        bool operator==(const KeyDown&) const = default;
    };
    // A held key's auto-repeat; kept apart from KeyDown so receivers can tell them apart, though
    // eventName gives both "KeyDown".
    struct KeyRepeat {
        std::string key;
        bool operator==(const KeyRepeat&) const = default;
    };
    struct KeyUp {
        std::string key;
        bool operator==(const KeyUp&) const = default;
    };
    struct MouseDoubleClick {
        double x = 0, y = 0;
        std::string button;
        bool operator==(const MouseDoubleClick&) const = default;
    };
    struct ScrollWheel {
        // x and y locate the pointer; deltaX and deltaY carry the scroll amounts as given to
        // scrollWheel.
        double x = 0, y = 0, deltaX = 0, deltaY = 0;
        bool operator==(const ScrollWheel&) const = default;
    };
    struct TextInput {
        std::string text;
        bool operator==(const TextInput&) const = default;
    };
    // The modifier keys now held: "Shift", "Control", "Option", "Command".
    struct ModifierFlagsChanged {
        // A std::set holds each modifier once and in sorted order, so equality ignores the order
        // in which keys were pressed.
        std::set<std::string> modifiers;
        bool operator==(const ModifierFlagsChanged&) const = default;
    };
    struct ControllerConnected {
        std::string name;
        bool operator==(const ControllerConnected&) const = default;
    };
    struct ControllerDisconnected {
        std::string name;
        bool operator==(const ControllerDisconnected&) const = default;
    };
    // isPressed chooses between the ControllerButtonDown and ControllerButtonUp names.
    struct ControllerButtonChanged {
        std::string button;
        bool isPressed = false;
        bool operator==(const ControllerButtonChanged&) const = default;
    };
    struct ControllerAxisChanged {
        std::string axis;
        double value = 0;
        bool operator==(const ControllerAxisChanged&) const = default;
    };
    // Carries no data; eventName reports it as "Tick".
    struct TimerTick {
        bool operator==(const TimerTick&) const = default;
    };
    // Carries no data and has an empty event name.
    struct FocusLost {
        bool operator==(const FocusLost&) const = default;
    };

    using Value =
        std::variant<MouseDown, MouseUp, MouseMove, MouseEnter, MouseExit, KeyDown, KeyRepeat, KeyUp, MouseDoubleClick,
                     ScrollWheel, TextInput, ModifierFlagsChanged, ControllerConnected, ControllerDisconnected,
                     ControllerButtonChanged, ControllerAxisChanged, TimerTick, FocusLost>;
    // Default-constructed, the event holds MouseDown at (0, 0) with an empty button, the first
    // alternative.
    Value value;

    // The program's event name for this input ("MouseDown", "Tick", …); empty
    // for input that names no event (modifier changes, focus loss).
    std::string_view eventName() const;

    // Only the MouseMove alternative counts; MouseEnter and MouseExit also carry coordinates but
    // return false.
    bool isMouseMove() const { return std::holds_alternative<MouseMove>(value); }

    // Factories build each alternative in one expression; the strings and the set are taken by
    // value and moved in.
    static BasicGraphicsInputEvent mouseDown(double x, double y, std::string button)
    {
        return {MouseDown{x, y, std::move(button)}};
    }
    static BasicGraphicsInputEvent mouseUp(double x, double y, std::string button)
    {
        return {MouseUp{x, y, std::move(button)}};
    }
    static BasicGraphicsInputEvent mouseMove(double x, double y) { return {MouseMove{x, y}}; }
    static BasicGraphicsInputEvent mouseEnter(double x, double y) { return {MouseEnter{x, y}}; }
    static BasicGraphicsInputEvent mouseExit(double x, double y) { return {MouseExit{x, y}}; }
    static BasicGraphicsInputEvent keyDown(std::string key) { return {KeyDown{std::move(key)}}; }
    static BasicGraphicsInputEvent keyRepeat(std::string key) { return {KeyRepeat{std::move(key)}}; }
    static BasicGraphicsInputEvent keyUp(std::string key) { return {KeyUp{std::move(key)}}; }
    static BasicGraphicsInputEvent mouseDoubleClick(double x, double y, std::string button)
    {
        return {MouseDoubleClick{x, y, std::move(button)}};
    }
    static BasicGraphicsInputEvent scrollWheel(double x, double y, double deltaX, double deltaY)
    {
        return {ScrollWheel{x, y, deltaX, deltaY}};
    }
    static BasicGraphicsInputEvent textInput(std::string text) { return {TextInput{std::move(text)}}; }
    // Passing an empty set records that no modifier is held.
    static BasicGraphicsInputEvent modifierFlagsChanged(std::set<std::string> modifiers)
    {
        return {ModifierFlagsChanged{std::move(modifiers)}};
    }
    static BasicGraphicsInputEvent controllerConnected(std::string name)
    {
        return {ControllerConnected{std::move(name)}};
    }
    static BasicGraphicsInputEvent controllerDisconnected(std::string name)
    {
        return {ControllerDisconnected{std::move(name)}};
    }
    static BasicGraphicsInputEvent controllerButtonChanged(std::string button, bool isPressed)
    {
        return {ControllerButtonChanged{std::move(button), isPressed}};
    }
    static BasicGraphicsInputEvent controllerAxisChanged(std::string axis, double value)
    {
        return {ControllerAxisChanged{std::move(axis), value}};
    }
    // Timer ticks come from the run's timer, not the window, but arrive through the same variant.
    static BasicGraphicsInputEvent timerTick() { return {TimerTick{}}; }
    static BasicGraphicsInputEvent focusLost() { return {FocusLost{}}; }

    // Two events are equal only when they hold the same alternative with equal fields;
    // KeyDown{"A"} and KeyRepeat{"A"} differ.
    bool operator==(const BasicGraphicsInputEvent&) const = default;
};
