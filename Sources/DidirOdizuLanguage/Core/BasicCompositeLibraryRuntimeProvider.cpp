/*
 * Forwards library calls, property reads and property writes to a list of member providers, trying
 * each in order and stopping at the first that answers. compatibilityProvider resolves a namespace
 * name to this composite or to one of its members. It recurses into nested composites, so a single
 * namespace stays reachable inside a combined one.
 */
#include "Core/BasicCompositeLibraryRuntimeProvider.hpp"

#include "Core/BasicLibraryNamespaceCompatibility.hpp"

BasicCompositeLibraryRuntimeProvider::BasicCompositeLibraryRuntimeProvider(
    std::string ns, std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>> providers)
    : namespace_(std::move(ns)), providers_(std::move(providers))
{
}

std::optional<BasicRuntimeValue>
BasicCompositeLibraryRuntimeProvider::invoke(const std::string& member, const std::vector<BasicRuntimeValue>& arguments)
{
    // An empty optional from a member means not handled and moves on. No taker, or an empty list,
    // gives nullopt, which lets an enclosing composite try its next member.
    for (const auto& provider : providers_)
        if (auto result = provider->invoke(member, arguments)) return result;
    return std::nullopt;
}

std::optional<BasicRuntimeValue> BasicCompositeLibraryRuntimeProvider::value(const std::string& property)
{
    for (const auto& provider : providers_)
        if (auto result = provider->value(property)) return result;
    return std::nullopt;
}

bool BasicCompositeLibraryRuntimeProvider::setValue(const BasicRuntimeValue& newValue, const std::string& property)
{
    for (const auto& provider : providers_)
        if (provider->setValue(newValue, property)) return true;
    return false;
}

std::shared_ptr<BasicLibraryRuntimeProvider>
BasicCompositeLibraryRuntimeProvider::compatibilityProvider(std::string_view name)
{
    using BasicLibraryNamespaceCompatibility::equalIgnoringCase;
    if (equalIgnoringCase(namespace_, name)) {
        // weak_from_this locks only when this object is already owned by a shared_ptr. Otherwise
        // the aliasing constructor with an empty owner yields a pointer that keeps nothing alive,
        // so it must not be used after this composite is destroyed.
        if (auto self = weak_from_this().lock()) return self;
        // Not owned by a shared pointer: hand out a non-owning pointer to this composite.
        return std::shared_ptr<BasicLibraryRuntimeProvider>(std::shared_ptr<void>(), this);
    }
    // Each member's own namespace is tested before searching inside it, so a nested composite
    // whose name matches is returned whole rather than one of its members.
    for (const auto& provider : providers_) {
        if (equalIgnoringCase(provider->namespaceName(), name)) return provider;
        if (auto* composite = dynamic_cast<BasicCompositeLibraryRuntimeProvider*>(provider.get()))
            if (auto found = composite->compatibilityProvider(name)) return found;
    }
    return nullptr;
}
