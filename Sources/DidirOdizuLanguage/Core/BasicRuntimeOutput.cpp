// Console output and the graphics and text-window event channels.
#include "Core/BasicRuntime.hpp"

#include "Foundation/BasicNumberText.hpp"

#include <algorithm>

// Marks the text window visible even for empty text and keeps every write in `output`. The handler
// gets the same string, newline included, as a single write event, so `output` and the handler see
// identical text.
void BasicRuntime::appendOutput(std::string_view text, bool newline)
{
    textWindowVisible = true;
    std::string written(text);
    if (newline) written.push_back('\n');
    output += written;
    if (textWindowHandler) textWindowHandler(BasicTextWindowEvent::write(std::move(written)));
}

void BasicRuntime::emitTextWindow(const BasicTextWindowEvent& event)
{
    if (textWindowHandler) textWindowHandler(event);
}

void BasicRuntime::emitGraphics(const BasicGraphicsEvent& event)
{
    // Only these five alternatives count as rendering. Any other event is passed to the handler
    // without touching renderOperationCount or the reentrancy flag.
    const bool render = std::holds_alternative<BasicGraphicsEvent::Configure>(event.value) ||
        std::holds_alternative<BasicGraphicsEvent::AddOrUpdateShape>(event.value) ||
        std::holds_alternative<BasicGraphicsEvent::RemoveShape>(event.value) ||
        std::holds_alternative<BasicGraphicsEvent::Draw>(event.value) ||
        std::holds_alternative<BasicGraphicsEvent::Clear>(event.value);
    if (render) {
        renderOperationCount += 1;
        // A depth above zero means this render was emitted from inside a graphics handler that is
        // still running.
        if (graphicsCallbackDepth > 0) observedReentrantRendering = true;
    }
    graphicsCallbackDepth += 1;
    // The destructor lowers the depth when the function leaves, including when the handler throws,
    // so the depth cannot stay raised.
    struct DepthRestore {
        std::int64_t& depth;
        ~DepthRestore() { depth -= 1; }
    } restore{graphicsCallbackDepth};
    if (graphicsWindowHandler) graphicsWindowHandler(event);
}

void BasicRuntime::emitGraphicsConfiguration() { emitGraphics(BasicGraphicsEvent::configure(graphicsConfiguration)); }

namespace {

// Number form truncated toward zero and floored at 0; non-finite and huge values saturate.
std::int64_t cursorPosition(const BasicValue& value)
{
    // For example, "3.7" gives 3 and −2 gives 0; a value with no number form counts as 0.
    return std::max<std::int64_t>(0, BasicNumberText::saturatingInt64(value.numberValue().value_or(0)));
}

} // namespace

void BasicRuntime::writeTextWindowProperty(std::string_view rest, const BasicValue& value)
{
    // Unknown property names are ignored. `top` and `left` fall back to 20 when the value has no
    // number form, and the cursor properties are never negative.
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
