// Variables through the frames, array elements and members: their reads and writes.
#include "Core/BasicRuntime.hpp"

#include "Core/BasicBuiltinDispatcher.hpp"
#include "Core/BasicRuntimeCaches.hpp"
#include "Foundation/BasicNameTable.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <algorithm>

namespace {

// Uses the name's stored id when it is nonzero; otherwise interns the lowercased text, so a name
// without a stored id still maps to the id that its lowercased spelling interns to.
inline std::uint32_t nameId(const BasicName& name)
{
    return name.id ? name.id : BasicNameTable::intern(name.lowercased);
}

// The deepest nesting of arrays inside `value` (0 for a value that is no array). Stored arrays
// never exceed the runtime's limit, so the recursion is bounded.
int arrayDepth(const BasicValue& value, int limit)
{
    if (!value.isArray()) return 0;
    int deepest = 0;
    value.arrayPayload().forEach([&](const BasicValueArrayKey&, const BasicValue& element) {
        // Once the depth found so far reaches limit, the remaining elements are not searched,
        // because checkArrayNesting only needs to see that the limit is passed. For example, an
        // array holding an array of numbers gives 1 for the inner array and 2 for the outer one.
        if (element.isArray() && deepest < limit) deepest = std::max(deepest, arrayDepth(element, limit));
    });
    return deepest + 1;
}

} // namespace

// ---- variables -------------------------------------------------------------------------

std::uint32_t BasicRuntime::moduleVariableId(std::uint32_t id) const
{
    // Gives each module its own global id for a name by interning "$module.<lowercased
    // namespace>.<name text>", so module variables share globals_ with plain globals without
    // colliding. For example, namespace "Shapes" and name count give "$module.shapes.count".
    // activeModuleNamespace must be set, because it is dereferenced.
    return BasicNameTable::intern("$module." + BasicUnicode::lowercased(*activeModuleNamespace) + "." +
                                  BasicNameTable::text(id));
}

BasicValue* BasicRuntime::parameterSlot(std::uint32_t id) const
{
    // A frame count of 1 means no subroutine call is active, so there are no parameters. Otherwise
    // only the innermost frame is searched, and the position in parameterIds selects the matching
    // entry of frame.parameters.
    if (frameCount_ == 1) return nullptr;
    const CallFrame& frame = callFrames_.back();
    const std::vector<std::uint32_t>& ids = frame.subroutine->parameterIds;
    for (std::size_t index = 0; index < ids.size(); ++index)
        if (ids[index] == id) return &frame.parameters[index];
    return nullptr;
}

const BasicValue* BasicRuntime::findVariableSlow(std::uint32_t id) const
{
    // The lookup order is a parameter of the current call, then the module-qualified global, then
    // the plain global. Unset slots count as absent, and ids beyond globals_ are absent, so
    // nullptr means the variable was never written.
    if (const BasicValue* parameter = parameterSlot(id)) return parameter;
    if (activeModuleNamespace) {
        const std::uint32_t moduleId = moduleVariableId(id);
        if (moduleId < globals_.size() && !globals_[moduleId].isUnset()) return &globals_[moduleId];
    }
    if (id < globals_.size() && !globals_[id].isUnset()) return &globals_[id];
    return nullptr;
}

BasicValue* BasicRuntime::globalSlotFor(std::uint32_t id)
{
    // Grows globals_ to cover id. An unset slot becomes a default value, and its id is appended to
    // setGlobalIds_ at that moment.
    ensureGlobals(id);
    BasicValue& slot = globals_[id];
    if (slot.isUnset()) {
        slot = BasicValue();
        setGlobalIds_.push_back(id);
    }
    return &slot;
}

void BasicRuntime::storeVariableSlow(std::uint32_t id, BasicValue value)
{
    if (BasicValue* parameter = parameterSlot(id)) {
        *parameter = std::move(value);
        return;
    }
    // Inside a module, writes never reach the plain global of the same name. They go to the
    // module-qualified slot.
    if (activeModuleNamespace) {
        const std::string name = BasicNameTable::text(id);
        const std::string exportKey = BasicUnicode::lowercased(*activeModuleNamespace) + "." + name;
        // An exported variable is also copied into properties under "<namespace>.<name>", so
        // member reads see it. The copy has to come before the move on the next line.
        if (exportedModuleValues.count(exportKey)) properties[exportKey] = value;
        *globalSlotFor(moduleVariableId(id)) = std::move(value);
        return;
    }
    *globalSlotFor(id) = std::move(value);
}

std::optional<BasicValue> BasicRuntime::getVariable(std::string_view name) const
{
    const BasicValue* value = findVariable(BasicNameTable::internName(name));
    if (!value) return std::nullopt;
    // Returns a copy; a variable that was never set gives nullopt rather than a default value.
    return *value;
}

void BasicRuntime::setVariable(std::string_view name, BasicValue value)
{
    storeVariable(BasicNameTable::internName(name), std::move(value));
}

// ---- array elements ------------------------------------------------------------------

void BasicRuntime::checkArrayNesting(const BasicValue& stored, std::size_t levelsAbove) const
{
    // levelsAbove is the number of arrays the value will sit inside. The first test rejects a
    // levelsAbove that is already too deep before it is cast to int. For example, a value whose
    // depth equals the limit, stored one level down, totals limit + 1 and throws.
    if (levelsAbove > static_cast<std::size_t>(maximumArrayNestingDepth) ||
        arrayDepth(stored, maximumArrayNestingDepth) + static_cast<int>(levelsAbove) > maximumArrayNestingDepth)
        throw runtimeError("Arrays cannot be nested more than " + std::to_string(maximumArrayNestingDepth) +
                           " levels deep.");
}

// Returns a reference that callers change in place. Each such change must be followed by
// afterVariableUpdate(id) so that exported module values stay in step.
BasicValue& BasicRuntime::variableSlotForUpdate(std::uint32_t id)
{
    if (BasicValue* parameter = parameterSlot(id)) return *parameter;
    if (activeModuleNamespace) {
        const std::uint32_t moduleId = moduleVariableId(id);
        // Computed before globalSlotFor, because that call turns an unset slot into a set default
        // value.
        const bool moduleSet = moduleId < globals_.size() && !globals_[moduleId].isUnset();
        BasicValue* slot = globalSlotFor(moduleId);
        // A module's first write starts from what a read would give: the global of that name.
        if (!moduleSet && id < globals_.size() && !globals_[id].isUnset()) *slot = globals_[id];
        return *slot;
    }
    return *globalSlotFor(id);
}

void BasicRuntime::afterVariableUpdate(std::uint32_t id)
{
    // Parameters live in the call frame and are never exported. Outside a module there is no
    // export key, so there is nothing to mirror.
    if (!activeModuleNamespace) return;
    if (parameterSlot(id)) return;
    const std::string exportKey = BasicUnicode::lowercased(*activeModuleNamespace) + "." + BasicNameTable::text(id);
    if (exportedModuleValues.count(exportKey)) properties[exportKey] = globals_[moduleVariableId(id)];
}

bool BasicRuntime::evaluateInPlaceArrayCall(const BasicCallExpression& call, std::string_view lowercasedName,
                                            std::span<BasicValue> arguments)
{
    // The first argument expression is taken to be a plain variable. arguments[1] is the index
    // and, for setvalue, arguments[2] is the value; every other name takes the remove branch.
    const std::uint32_t id = nameId(call.arguments.front()->as<BasicVariableExpression>().name);
    // Drop the evaluated copy of the array so that the variable's array is changed in place.
    arguments[0] = BasicValue();
    if (lowercasedName == "array.setvalue") {
        // The nesting check runs before the slot is fetched, so a rejected value neither creates
        // nor changes the variable.
        checkArrayNesting(arguments[2], 1);
        BasicValue& slot = variableSlotForUpdate(id);
        slot.makeMutableArray().slot(arguments[1]) = arguments[2];
    } else {
        BasicValue& slot = variableSlotForUpdate(id);
        slot.makeMutableArray().remove(arguments[1]);
    }
    afterVariableUpdate(id);
    return true;
}

// ---- members ---------------------------------------------------------------------------

BasicValue BasicRuntime::readMember(std::string_view qualifiedName)
{
    BasicMemberCache cache;
    // A one-off cache: the written spelling is kept for extension lookup, and the lowercased one
    // is used for the built-in table and properties.
    cache.writtenName = std::string(qualifiedName);
    cache.lowercasedName = BasicUnicode::lowercased(qualifiedName);
    cache.property = BasicBuiltinTable::shared().property(cache.lowercasedName);
    return readMember(cache);
}

BasicValue BasicRuntime::readMember(const BasicMemberCache& member)
{
    // The order is a built-in getter, then an extension provider, then the stored properties. A
    // member found nowhere reads as a default value.
    if (member.property && member.property->getter) return member.property->getter(*this);
    if (!extensionRegistry.empty()) {
        if (auto parts = extensionMember(member.writtenName)) {
            if (auto provider = extensionRegistry.provider(parts->first)) {
                std::optional<BasicRuntimeValue> value;
                // Language errors pass through unchanged; any other standard exception becomes a
                // runtime error with the same message.
                try {
                    value = provider->value(parts->second);
                } catch (const BasicLanguageError&) {
                    throw;
                } catch (const std::exception& error) {
                    throw runtimeError(error.what());
                }
                // A provider that returns no value falls through to the stored properties.
                if (value) {
                    try {
                        return BasicValue(*value);
                    } catch (const BasicValueNestingError& error) {
                        throw runtimeError(error.what());
                    }
                }
            }
        }
    }
    auto stored = properties.find(member.lowercasedName);
    return stored == properties.end() ? BasicValue() : stored->second;
}

void BasicRuntime::writeMember(std::string_view qualifiedName, const BasicValue& value)
{
    BasicMemberCache cache;
    cache.writtenName = std::string(qualifiedName);
    cache.lowercasedName = BasicUnicode::lowercased(qualifiedName);
    cache.property = BasicBuiltinTable::shared().property(cache.lowercasedName);
    writeMember(cache, value);
}

void BasicRuntime::writeMember(const BasicMemberCache& member, const BasicValue& value)
{
    // Every write is stored first, so a later read falls back to the last value written even when
    // a setter or provider also handles it.
    properties[member.lowercasedName] = value;
    constexpr std::string_view textWindowPrefix = "textwindow.";
    if (member.lowercasedName.starts_with(textWindowPrefix)) {
        const std::string_view name = std::string_view(member.lowercasedName).substr(textWindowPrefix.size());
        writeTextWindowProperty(name, value);
        // For example, "TextWindow.CursorLeft" gives the name cursorleft, so the configure event
        // is flagged as a cursor move. Text-window members stop here and reach no setter or
        // provider.
        emitTextWindow(
            BasicTextWindowEvent::configure(textWindowConfiguration, name == "cursorleft" || name == "cursortop"));
        return;
    }
    const BasicBuiltinProperty* property = member.property;
    if (property && property->setter && property->stage == BasicBuiltinSetterStage::beforeProviders) {
        property->setter(*this, value);
        return;
    }
    if (!extensionRegistry.empty()) {
        if (auto parts = extensionMember(member.writtenName)) {
            if (auto provider = extensionRegistry.provider(parts->first)) {
                bool handled = false;
                try {
                    handled = provider->setValue(value.toRuntimeValue(), parts->second);
                } catch (const BasicLanguageError&) {
                    throw;
                } catch (const std::exception& error) {
                    throw runtimeError(error.what());
                }
                // A provider that handles the write ends it; otherwise a setter of the
                // afterProviders stage runs.
                if (handled) return;
            }
        }
    }
    if (property && property->setter && property->stage == BasicBuiltinSetterStage::afterProviders)
        property->setter(*this, value);
}
