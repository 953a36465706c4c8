#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "Core/BasicGraphicsCommand.hpp"
#include "Core/BasicGraphicsConfiguration.hpp"
#include "Core/BasicGraphicsShape.hpp"

// One change the running program asks of its graphics window. Receivers switch
// on the case: std::visit(…, event.value) or std::get_if<BasicGraphicsEvent::Draw>(&event.value).
struct BasicGraphicsEvent {
    // The window's complete settings after a change.
    struct Configure {
        BasicGraphicsConfiguration configuration;
        bool operator==(const Configure&) const = default;
    };
    // Add the shape or replace the one with the same id; a positive duration
    // (seconds) animates from the current state to this one.
    struct AddOrUpdateShape {
        BasicGraphicsShape shape;
        double animationDuration = 0;
        bool operator==(const AddOrUpdateShape&) const = default;
    };
    struct RemoveShape {
        std::string id;
        bool operator==(const RemoveShape&) const = default;
    };
    struct Draw {
        BasicGraphicsCommand command;
        bool operator==(const Draw&) const = default;
    };
    // Modal: the graphics handler returns only after the user dismissed it.
    struct ShowMessage {
        std::string text;
        std::string title;
        bool operator==(const ShowMessage&) const = default;
    };
    struct VisibilityChanged {
        bool isVisible = true;
        bool operator==(const VisibilityChanged&) const = default;
    };
    struct CursorVisibilityChanged {
        bool isVisible = true;
        bool operator==(const CursorVisibilityChanged&) const = default;
    };
    struct SetDesktopWallpaper {
        std::string path;
        bool operator==(const SetDesktopWallpaper&) const = default;
    };
    // "Pause"/"Stop" (any case) act on the sound playing from `path`; otherwise a
    // non-empty `path` plays that file and without one `name` picks a system sound.
    struct PlaySound {
        std::string name;
        std::optional<std::string> path;
        bool wait = false;
        bool operator==(const PlaySound&) const = default;
    };
    // 0 to 1.
    struct SetSoundVolume {
        double volume = 1;
        bool operator==(const SetSoundVolume&) const = default;
    };
    struct Clear {
        bool operator==(const Clear&) const = default;
    };

    using Value = std::variant<Configure, AddOrUpdateShape, RemoveShape, Draw, ShowMessage, VisibilityChanged,
                               CursorVisibilityChanged, SetDesktopWallpaper, PlaySound, SetSoundVolume, Clear>;
    Value value;

    static BasicGraphicsEvent configure(BasicGraphicsConfiguration configuration)
    {
        return {Configure{std::move(configuration)}};
    }
    static BasicGraphicsEvent addOrUpdateShape(BasicGraphicsShape shape, double animationDuration)
    {
        return {AddOrUpdateShape{std::move(shape), animationDuration}};
    }
    static BasicGraphicsEvent removeShape(std::string id) { return {RemoveShape{std::move(id)}}; }
    static BasicGraphicsEvent draw(BasicGraphicsCommand command) { return {Draw{std::move(command)}}; }
    static BasicGraphicsEvent showMessage(std::string text, std::string title)
    {
        return {ShowMessage{std::move(text), std::move(title)}};
    }
    static BasicGraphicsEvent visibilityChanged(bool isVisible) { return {VisibilityChanged{isVisible}}; }
    static BasicGraphicsEvent cursorVisibilityChanged(bool isVisible) { return {CursorVisibilityChanged{isVisible}}; }
    static BasicGraphicsEvent setDesktopWallpaper(std::string path) { return {SetDesktopWallpaper{std::move(path)}}; }
    static BasicGraphicsEvent playSound(std::string name, std::optional<std::string> path, bool wait)
    {
        return {PlaySound{std::move(name), std::move(path), wait}};
    }
    static BasicGraphicsEvent setSoundVolume(double volume) { return {SetSoundVolume{volume}}; }
    static BasicGraphicsEvent clear() { return {Clear{}}; }

    bool operator==(const BasicGraphicsEvent&) const = default;
};
