// The TextWindow properties: reads through the table, writes by the runtime's TextWindow rule.
#include "Core/BasicBuiltinDispatcher.hpp"
#include "Foundation/BasicNumberText.hpp"
#include "Core/BasicRuntime.hpp"

#include <algorithm>

void registerTextWindowProperties(BasicBuiltinTable& table)
{
    table.addPropertyGetter("TextWindow.Top",
                            [](BasicRuntime& runtime) { return BasicValue::number(runtime.textWindowConfiguration.top); });
    table.addPropertyGetter("TextWindow.Left",
                            [](BasicRuntime& runtime) { return BasicValue::number(runtime.textWindowConfiguration.left); });
    table.addPropertyGetter("TextWindow.Title",
                            [](BasicRuntime& runtime) { return BasicValue::text(runtime.textWindowConfiguration.title); });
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

namespace {

// Number form truncated toward zero and floored at 0; non-finite and huge values saturate.
std::int64_t cursorPosition(const BasicValue& value)
{
    return std::max<std::int64_t>(0, BasicNumberText::saturatingInt64(value.numberValue().value_or(0)));
}

} // namespace

void BasicRuntime::writeTextWindowProperty(std::string_view rest, const BasicValue& value)
{
    BasicTextWindowConfiguration& configuration = textWindowConfiguration;
    if (rest == "top")
        configuration.top = value.numberValue().value_or(20);
    else if (rest == "left")
        configuration.left = value.numberValue().value_or(20);
    else if (rest == "title")
        configuration.title = value.stringValue();
    else if (rest == "cursorleft")
        configuration.cursorLeft = cursorPosition(value);
    else if (rest == "cursortop")
        configuration.cursorTop = cursorPosition(value);
    else if (rest == "foregroundcolor")
        configuration.foregroundColor = value.stringValue();
    else if (rest == "backgroundcolor")
        configuration.backgroundColor = value.stringValue();
}
