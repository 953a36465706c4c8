// Mouse.HideCursor and Mouse.ShowCursor: the pointer over the graphics window.
#include "Core/BasicBuiltinDispatcher.hpp"
#include "Core/BasicRuntime.hpp"
#include "Library/BasicLibraryState.hpp"

namespace {

// The flag is stored in the library state first, and then a cursorVisibilityChanged event carrying
// the same value is emitted to the graphics side.
void setCursorVisible(BasicRuntime& runtime, bool visible)
{
    BasicLibraryState::of(runtime).mouseCursorVisible = visible;
    runtime.emitGraphics(BasicGraphicsEvent::cursorVisibilityChanged(visible));
}

BasicValue hideCursor(BasicRuntime& runtime, const BasicBuiltinCall&)
{
    setCursorVisible(runtime, false);
    return BasicValue();
}

BasicValue showCursor(BasicRuntime& runtime, const BasicBuiltinCall&)
{
    setCursorVisible(runtime, true);
    return BasicValue();
}

} // namespace

// Neither member reads an argument, and both return an empty value. Each call emits the event,
// even when the visibility is already the requested one.
void registerMouseBuiltins(BasicBuiltinTable& table)
{
    table.addMember("Mouse.HideCursor", hideCursor);
    table.addMember("Mouse.ShowCursor", showCursor);
}
