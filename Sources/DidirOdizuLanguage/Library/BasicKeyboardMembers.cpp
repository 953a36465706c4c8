// Keyboard.IsKeyDown.
#include "Core/BasicBuiltinDispatcher.hpp"
#include "Core/BasicRuntime.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Library/BasicSmallObjectBuiltins.hpp"

namespace {

BasicValue isKeyDown(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    // The name is lowercased before the lookup, so "Left", "left" and "LEFT" all look up the same
    // entry in graphicsKeysDown.
    const std::string key = BasicUnicode::lowercased(call.string(0));
    return BasicValue::boolean(runtime.graphicsKeysDown.count(key) > 0);
}

} // namespace

void registerKeyboardBuiltins(BasicBuiltinTable& table) { table.addMember("Keyboard.IsKeyDown", isKeyDown); }
