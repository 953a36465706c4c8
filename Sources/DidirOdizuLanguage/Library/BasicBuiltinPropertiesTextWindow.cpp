// The TextWindow properties: reads through the table; writes go by the core's TextWindow rule
// (BasicRuntime::writeTextWindowProperty).
#include "Core/BasicBuiltinDispatcher.hpp"
#include "Core/BasicRuntime.hpp"

// Registers only getters, each reading one field of textWindowConfiguration. Writes to these names
// are not added to the table. The cursor positions are converted to double because a BasicValue
// number is a double.
void registerTextWindowProperties(BasicBuiltinTable& table)
{
    table.addPropertyGetter("TextWindow.Top", [](BasicRuntime& runtime) {
        return BasicValue::number(runtime.textWindowConfiguration.top);
    });
    table.addPropertyGetter("TextWindow.Left", [](BasicRuntime& runtime) {
        return BasicValue::number(runtime.textWindowConfiguration.left);
    });
    table.addPropertyGetter("TextWindow.Title", [](BasicRuntime& runtime) {
        return BasicValue::text(runtime.textWindowConfiguration.title);
    });
    table.addPropertyGetter("TextWindow.CursorLeft", [](BasicRuntime& runtime) {
        return BasicValue::number(static_cast<double>(runtime.textWindowConfiguration.cursorLeft));
    });
    table.addPropertyGetter("TextWindow.CursorTop", [](BasicRuntime& runtime) {
        return BasicValue::number(static_cast<double>(runtime.textWindowConfiguration.cursorTop));
    });
    table.addPropertyGetter("TextWindow.ForegroundColor", [](BasicRuntime& runtime) {
        return BasicValue::text(runtime.textWindowConfiguration.foregroundColor);
    });
    table.addPropertyGetter("TextWindow.BackgroundColor", [](BasicRuntime& runtime) {
        return BasicValue::text(runtime.textWindowConfiguration.backgroundColor);
    });
}
