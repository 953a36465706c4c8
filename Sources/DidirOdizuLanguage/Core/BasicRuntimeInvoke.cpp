// Calls: built-in members, then the program's Subs, then the providers.
#include "Core/BasicRuntime.hpp"

#include "Core/BasicBuiltinDispatcher.hpp"
#include "Core/BasicRuntimeCaches.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <vector>

namespace {

// Raises the referenced depth for its scope and lowers it on every exit, exceptions included.
struct InvocationDepthGuard {
    std::int64_t& depth;
    explicit InvocationDepthGuard(std::int64_t& depth_) : depth(depth_) { depth += 1; }
    ~InvocationDepthGuard() { depth -= 1; }
};

} // namespace

// Classed as recursive event dispatch when more than one event dispatch is nested, otherwise as
// deep subroutine calls.
BasicLanguageError BasicRuntime::depthError(std::string message) const
{
    return runtimeError(std::move(message),
                        eventDispatchDepth > 1 ? BasicExecutionLimitClassification::recursiveEventDispatch
                                               : BasicExecutionLimitClassification::deepSubroutineCalls);
}

BasicLanguageError BasicRuntime::unknownMethodError(std::string_view name) const
{
    return runtimeError("Unknown method '" + std::string(name) +
                        "'. The library may not be implemented yet or its extension provider did not handle it.");
}

// Tries built-ins, then program Subs, then providers, and throws the unknown-method error when
// none answers. The depth check comes before the guard, so a call at the limit throws without
// raising the depth.
BasicValue BasicRuntime::invokeCached(BasicCallCache& cache, std::span<const BasicValue> arguments)
{
    if (invocationDepth >= maximumInvocationDepth)
        throw depthError("Maximum nested runtime invocation depth (" + std::to_string(maximumInvocationDepth) +
                         ") exceeded. The call was stopped before exhausting the thread stack.");
    InvocationDepthGuard guard(invocationDepth);
    if (cache.builtin) return invokeBuiltin(*cache.builtin, cache.writtenName, arguments);
    if (const BasicSubroutine* subroutine = resolveSubroutine(cache))
        return callSubroutine(*subroutine, cache.writtenName, arguments);
    if (std::optional<BasicValue> result = invokeProviderMember(cache, arguments)) return std::move(*result);
    throw unknownMethodError(cache.writtenName);
}

// Inside a module namespace the lookup is repeated each time, since the namespace changes which
// key matches. Otherwise the cached result, a miss included, stands while the runtime, generation
// and Sub count are unchanged, so adding a Sub forces a new lookup.
const BasicSubroutine* BasicRuntime::resolveSubroutine(BasicCallCache& cache)
{
    if (activeModuleNamespace) return findSubroutine(cache.lowercasedName);
    if (cache.runtime != this || cache.generation != subroutineGeneration_ ||
        cache.subroutineCount != subroutines.size()) {
        cache.subroutine = findSubroutine(cache.lowercasedName);
        cache.runtime = this;
        cache.generation = subroutineGeneration_;
        cache.subroutineCount = subroutines.size();
    }
    return cache.subroutine;
}

// The cache is local, so every call by name resolves the built-in, Sub and provider anew.
BasicValue BasicRuntime::invoke(std::string_view name, std::span<const BasicValue> arguments)
{
    BasicCallCache cache;
    cache.writtenName = std::string(name);
    cache.lowercasedName = BasicUnicode::lowercased(name);
    cache.builtin = BasicBuiltinTable::shared().member(cache.lowercasedName);
    return invokeCached(cache, arguments);
}

BasicValue BasicRuntime::invokeBuiltin(const BasicBuiltinMember& builtin, std::string_view name,
                                       std::span<const BasicValue> arguments)
{
    clockReadingDue();
    // Language errors pass through unchanged; any other std::exception from the handler becomes a
    // runtime error carrying its message.
    try {
        return builtin.handler(*this, BasicBuiltinCall{*this, name, arguments});
    } catch (const BasicLanguageError&) {
        throw;
    } catch (const std::exception& error) {
        // A library failure is reported at the statement that called the member.
        throw runtimeError(error.what());
    }
}

// Inside a module, a name without a dot tries "ns.$name", then "ns.name", then the bare name:
// namespace Geo and name area try geo.$area, geo.area, area. Dotted names go straight to the
// table.
const BasicSubroutine* BasicRuntime::findSubroutine(std::string_view lowercasedName) const
{
    if (activeModuleNamespace && lowercasedName.find('.') == std::string_view::npos) {
        const std::string ns = BasicUnicode::lowercased(*activeModuleNamespace);
        for (const std::string& key :
             {ns + ".$" + std::string(lowercasedName), ns + "." + std::string(lowercasedName)}) {
            auto found = subroutines.find(key);
            if (found != subroutines.end()) return &found->second;
        }
    }
    auto found = subroutines.find(lowercasedName);
    return found == subroutines.end() ? nullptr : &found->second;
}

// Resolution is redone only when the registry's identity changes. A name without a usable dot, or
// an object with no provider, leaves provider null, and that miss is kept too. A provider that
// returns nothing gives nullopt, which the callers turn into the unknown-method error.
std::optional<BasicValue> BasicRuntime::invokeProviderMember(BasicCallCache& cache,
                                                             std::span<const BasicValue> arguments)
{
    if (extensionRegistry.empty()) return std::nullopt;
    if (cache.providerRegistry != extensionRegistry.identity()) {
        cache.provider = nullptr;
        cache.providerMember.clear();
        if (auto parts = extensionMember(cache.writtenName)) {
            cache.provider = extensionRegistry.provider(parts->first).get();
            cache.providerMember = std::move(parts->second);
        }
        cache.providerRegistry = extensionRegistry.identity();
    }
    if (!cache.provider) return std::nullopt;
    try {
        std::vector<BasicRuntimeValue> converted;
        converted.reserve(arguments.size());
        for (const BasicValue& argument : arguments) converted.push_back(argument.toRuntimeValue());
        std::optional<BasicRuntimeValue> result = invokeProvider(*cache.provider, cache.providerMember, converted);
        if (!result) return std::nullopt;
        return BasicValue(*result);
    } catch (const BasicLanguageError&) {
        throw;
    } catch (const std::exception& error) {
        throw runtimeError(error.what());
    }
}
