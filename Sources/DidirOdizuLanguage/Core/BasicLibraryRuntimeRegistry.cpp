/*
 * Keeps library runtime providers keyed by their trimmed, lower-cased namespace and returns them
 * for a namespace as the program wrote it. Each successful registration checks the name, rejects a
 * duplicate that differs only by case, and takes a fresh process-wide identity. Lookup tries the
 * name itself first, then its canonical form from the compatibility table.
 */
#include "Core/BasicLibraryRuntimeRegistry.hpp"

#include <atomic>

#include "Core/BasicCompositeLibraryRuntimeProvider.hpp"
#include "Core/BasicExtensionError.hpp"
#include "Core/BasicLibraryNamespaceCompatibility.hpp"
#include "Foundation/BasicIdentifierRule.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <algorithm>

namespace {

std::string lowered(std::string_view text)
{
    // Non-ASCII text goes through the Unicode lower-casing; pure ASCII only maps A to Z, so
    // "Math_2" becomes "math_2".
    if (!BasicUnicode::isASCII(text)) return BasicUnicode::lowercased(text);
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace

namespace {

std::uint64_t nextRegistryIdentity() noexcept
{
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

BasicLibraryRuntimeRegistry::BasicLibraryRuntimeRegistry() noexcept : identity_(nextRegistryIdentity()) { }

BasicLibraryRuntimeRegistry::BasicLibraryRuntimeRegistry(
    const std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>>& providers)
    : identity_(nextRegistryIdentity())
{
    for (const auto& provider : providers) registerProvider(provider);
}

void BasicLibraryRuntimeRegistry::registerProvider(std::shared_ptr<BasicLibraryRuntimeProvider> provider)
{
    const std::string ns(BasicUnicode::trimmed(provider->namespaceName()));
    if (!BasicIdentifierRule::isIdentifier(ns)) throw BasicExtensionError::invalidNamespace(ns);
    std::string key = lowered(ns);
    // Keys are compared after lower-casing, so registering "Text" after "text" throws; a throw
    // leaves the map and the identity unchanged.
    if (providersByNamespace_.count(key)) throw BasicExtensionError::duplicateNamespace(ns);
    providersByNamespace_.emplace(std::move(key), std::move(provider));
    identity_ = nextRegistryIdentity();
}

std::shared_ptr<BasicLibraryRuntimeProvider> BasicLibraryRuntimeRegistry::provider(std::string_view name) const
{
    auto found = providersByNamespace_.find(lowered(name));
    if (found != providersByNamespace_.end()) return found->second;
    const std::optional<std::string> canonical = BasicLibraryNamespaceCompatibility::canonicalNamespace(name);
    if (!canonical) return nullptr;
    found = providersByNamespace_.find(lowered(*canonical));
    if (found == providersByNamespace_.end()) return nullptr;
    // A composite provider may answer the alias with one of its members; if it offers none, the
    // whole composite is returned.
    if (auto* composite = dynamic_cast<BasicCompositeLibraryRuntimeProvider*>(found->second.get()))
        if (auto member = composite->compatibilityProvider(name)) return member;
    return found->second;
}

std::vector<std::string> BasicLibraryRuntimeRegistry::namespaces() const
{
    std::vector<std::string> keys;
    keys.reserve(providersByNamespace_.size());
    for (const auto& entry : providersByNamespace_) keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
        const int order = BasicUnicode::caseInsensitiveCompare(a, b);
        // Names that compare equal without case fall back to byte order, so the result does not
        // depend on map order.
        return order != 0 ? order < 0 : a < b;
    });
    return keys;
}
