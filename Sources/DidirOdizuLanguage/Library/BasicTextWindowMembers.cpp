// The TextWindow members: console output, input lines, pauses, showing, hiding and clearing.
#include "Core/BasicBuiltinDispatcher.hpp"
#include "Core/BasicRuntime.hpp"
#include "Foundation/BasicNumberText.hpp"
#include "Foundation/BasicUnicode.hpp"

namespace {

BasicValue readLine(BasicRuntime& runtime, const std::string& prompt)
{
    // When readInput returns nothing, the result is empty text.
    return BasicValue::text(runtime.readInput(prompt).value_or(std::string()));
}

// The line read here is discarded; only the wait matters.
void pause(BasicRuntime& runtime) { runtime.readInput("Press Enter to continue..."); }

} // namespace

void registerTextWindowBuiltins(BasicBuiltinTable& table)
{
    table.addMember("TextWindow.WriteLine", [](BasicRuntime& runtime, const BasicBuiltinCall& call) {
        // stringOrEmpty makes a call with no argument write an empty line. The only difference
        // from Write is the true flag.
        runtime.appendOutput(call.stringOrEmpty(0), true);
        return BasicValue();
    });
    table.addMember("TextWindow.Write", [](BasicRuntime& runtime, const BasicBuiltinCall& call) {
        runtime.appendOutput(call.stringOrEmpty(0), false);
        return BasicValue();
    });
    table.addMember("TextWindow.Clear", [](BasicRuntime& runtime, const BasicBuiltinCall&) {
        // The stored output and cursor are reset before any events are sent. The configure event
        // follows the clear, so the window receives the cursor at 0, 0 after clearing.
        runtime.output.clear();
        runtime.textWindowConfiguration.cursorLeft = 0;
        runtime.textWindowConfiguration.cursorTop = 0;
        runtime.emitTextWindow(BasicTextWindowEvent::clear());
        runtime.emitTextWindow(BasicTextWindowEvent::configure(runtime.textWindowConfiguration, true));
        return BasicValue();
    });
    table.addMember("TextWindow.Show", [](BasicRuntime& runtime, const BasicBuiltinCall&) {
        // PauseIfVisible reads this flag, so Hide makes later PauseIfVisible calls return at once.
        runtime.textWindowVisible = true;
        runtime.emitTextWindow(BasicTextWindowEvent::show());
        return BasicValue();
    });
    table.addMember("TextWindow.Hide", [](BasicRuntime& runtime, const BasicBuiltinCall&) {
        runtime.textWindowVisible = false;
        runtime.emitTextWindow(BasicTextWindowEvent::hide());
        return BasicValue();
    });
    table.addMember("TextWindow.ReadKey", [](BasicRuntime& runtime, const BasicBuiltinCall&) {
        // A whole line is read, and only its first grapheme cluster is returned. Example: "héllo"
        // gives "h". An empty line, or no input, gives empty text.
        const std::string line = runtime.readInput("").value_or(std::string());
        if (line.empty()) return BasicValue::text("");
        return BasicValue::text(std::string_view(line).substr(0, BasicUnicode::graphemeLength(line, 0)));
    });
    table.addMember("TextWindow.Pause", [](BasicRuntime& runtime, const BasicBuiltinCall&) {
        pause(runtime);
        return BasicValue();
    });
    table.addMember("TextWindow.PauseWithoutMessage", [](BasicRuntime& runtime, const BasicBuiltinCall&) {
        runtime.readInput("");
        return BasicValue();
    });
    table.addMember("TextWindow.PauseIfVisible", [](BasicRuntime& runtime, const BasicBuiltinCall&) {
        if (runtime.textWindowVisible) pause(runtime);
        return BasicValue();
    });
    // Always reports true and reads no arguments.
    table.addMember("TextWindow.VerifyAccess",
                    [](BasicRuntime&, const BasicBuiltinCall&) { return BasicValue::boolean(true); });
    // Read and ReadLine behave identically: both prompt with the optional first argument.
    table.addMember("TextWindow.Read", [](BasicRuntime& runtime, const BasicBuiltinCall& call) {
        return readLine(runtime, call.stringOrEmpty(0));
    });
    table.addMember("TextWindow.ReadLine", [](BasicRuntime& runtime, const BasicBuiltinCall& call) {
        return readLine(runtime, call.stringOrEmpty(0));
    });
    table.addMember("TextWindow.ReadNumber", [](BasicRuntime& runtime, const BasicBuiltinCall& call) {
        const std::optional<std::string> line = runtime.readInput(call.stringOrEmpty(0));
        std::optional<double> number;
        // Surrounding whitespace is trimmed before parsing, so " 42 " gives 42. No input, or text
        // that is not a number, throws.
        if (line) number = BasicNumberText::parse(BasicUnicode::trimmed(*line));
        if (!number) throw runtime.runtimeError("TextWindow.ReadNumber expected a numeric response.");
        return BasicValue::number(*number);
    });
    // A block-scope declaration; the properties are registered after all members.
    void registerTextWindowProperties(BasicBuiltinTable & table);
    registerTextWindowProperties(table);
}
