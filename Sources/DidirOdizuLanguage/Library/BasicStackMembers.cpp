// Named last-in-first-out stacks of values.
#include "Core/BasicBuiltinDispatcher.hpp"
#include "Core/BasicRuntime.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Library/BasicLibraryState.hpp"
#include "Library/BasicSmallObjectBuiltins.hpp"

namespace {

// Calls without a name use this key. Named calls are lowercased, so "Q" and "q" share one stack. A
// program stack named "__default" is the same stack as this one.
constexpr const char* defaultStackName = "__default";

// The stack named by the first argument (any case), or the default stack without arguments.
std::string stackName(const BasicBuiltinCall& call)
{
    if (call.count() == 0) return defaultStackName;
    return BasicUnicode::lowercased(call.arguments[0].stringValue());
}

BasicValue pushValue(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    if (call.count() == 0) throw runtime.runtimeError("Stack.PushValue expects a value.");
    // With one argument, the value goes onto the default stack. With two or more, the first is the
    // name, the second is the value, and any others are ignored. operator[] creates a stack on its
    // first push.
    if (call.count() == 1) {
        BasicLibraryState::of(runtime).stackValues[defaultStackName].push_back(call.arguments[0]);
    } else {
        BasicLibraryState::of(runtime).stackValues[BasicUnicode::lowercased(call.string(0))].push_back(
            call.arguments[1]);
    }
    return BasicValue();
}

BasicValue getCount(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    // find is used instead of operator[], so counting an unknown stack adds no entry and gives 0.
    const auto stack = BasicLibraryState::of(runtime).stackValues.find(stackName(call));
    if (stack == BasicLibraryState::of(runtime).stackValues.end()) return BasicValue::number(0);
    return BasicValue::number(static_cast<double>(stack->second.size()));
}

BasicValue popValue(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const auto stack = BasicLibraryState::of(runtime).stackValues.find(stackName(call));
    // Popping an empty or unknown stack returns empty text instead of an error. A stack emptied by
    // popping stays in the map.
    if (stack == BasicLibraryState::of(runtime).stackValues.end() || stack->second.empty()) return BasicValue::text("");
    BasicValue top = std::move(stack->second.back());
    stack->second.pop_back();
    return top;
}

} // namespace

void registerStackBuiltins(BasicBuiltinTable& table)
{
    table.addMember("Stack.PushValue", pushValue);
    table.addMember("Stack.GetCount", getCount);
    table.addMember("Stack.PopValue", popValue);
}
