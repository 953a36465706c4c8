// Console output and the graphics and text-window event channels.
#include "Core/BasicRuntime.hpp"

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
    const bool render = std::holds_alternative<BasicGraphicsEvent::Configure>(event.value) ||
                        std::holds_alternative<BasicGraphicsEvent::AddOrUpdateShape>(event.value) ||
                        std::holds_alternative<BasicGraphicsEvent::RemoveShape>(event.value) ||
                        std::holds_alternative<BasicGraphicsEvent::Draw>(event.value) ||
                        std::holds_alternative<BasicGraphicsEvent::Clear>(event.value);
    if (render) {
        renderOperationCount += 1;
        if (graphicsCallbackDepth > 0) observedReentrantRendering = true;
    }
    graphicsCallbackDepth += 1;
    struct DepthRestore {
        std::int64_t& depth;
        ~DepthRestore() { depth -= 1; }
    } restore{graphicsCallbackDepth};
    if (graphicsWindowHandler) graphicsWindowHandler(event);
}

void BasicRuntime::emitGraphicsConfiguration()
{
    emitGraphics(BasicGraphicsEvent::configure(graphicsConfiguration));
}
