// The Array namespace of the built-in library. SetValue and RemoveValue on a plain variable are
// handled by call evaluation before the dispatcher; RemoveValue in any other shape is unknown here.
#include "Core/BasicBuiltinDispatcher.hpp"
#include "Core/BasicRuntime.hpp"
#include "Library/BasicArrayMembers.hpp"

namespace {

BasicValue isArray(BasicRuntime&, const BasicBuiltinCall& call)
{
    // Each handler wraps the pure function's result in the value kind its member returns; the
    // runtime argument is unused.
    return BasicValue::boolean(BasicArrayMembers::isArray(call.arguments));
}

BasicValue containsValue(BasicRuntime&, const BasicBuiltinCall& call)
{
    return BasicValue::boolean(BasicArrayMembers::containsValue(call.arguments));
}

BasicValue containsIndex(BasicRuntime&, const BasicBuiltinCall& call)
{
    return BasicValue::boolean(BasicArrayMembers::containsIndex(call.arguments));
}

BasicValue itemCount(BasicRuntime&, const BasicBuiltinCall& call)
{
    // A non-array or a missing argument gives the count 0.
    return BasicValue::number(BasicArrayMembers::itemCount(call.arguments));
}

BasicValue allIndices(BasicRuntime&, const BasicBuiltinCall& call)
{
    return BasicArrayMembers::allIndices(call.arguments);
}

// Serves both GetValue and GetValueAtIndex; a missing index gives null.
BasicValue value(BasicRuntime&, const BasicBuiltinCall& call) { return BasicArrayMembers::value(call.arguments); }

BasicValue indexOfValue(BasicRuntime&, const BasicBuiltinCall& call)
{
    return BasicValue::text(BasicArrayMembers::indexOfValue(call.arguments));
}

// Always throws a runtime error with the fixed message. SetValue calls that call evaluation
// handles itself never reach this handler.
BasicValue setValue(BasicRuntime& runtime, const BasicBuiltinCall&)
{
    throw runtime.runtimeError(BasicArrayMembers::setValueMessage);
}

} // namespace

// Registers the members under their full dotted names. Two names share the value handler.
void registerArrayBuiltins(BasicBuiltinTable& table)
{
    table.addMember("Array.IsArray", isArray);
    table.addMember("Array.ContainsValue", containsValue);
    table.addMember("Array.ContainsIndex", containsIndex);
    table.addMember("Array.GetItemCount", itemCount);
    table.addMember("Array.GetAllIndices", allIndices);
    table.addMember("Array.GetValue", value);
    table.addMember("Array.GetValueAtIndex", value);
    table.addMember("Array.GetIndexOfValue", indexOfValue);
    table.addMember("Array.SetValue", setValue);
}
