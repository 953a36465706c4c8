#pragma once
// The providers of one run, found by namespace (case-insensitively, then through the alias table).
// Built before the run starts and not changed afterwards.
#include "Core/BasicLibraryRuntimeProvider.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class BasicLibraryRuntimeRegistry {
public:
    BasicLibraryRuntimeRegistry() noexcept;
    // Registers the providers in order; throws the first BasicExtensionError.
    explicit BasicLibraryRuntimeRegistry(const std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>>& providers);

    // Stores the provider under its trimmed, lower-cased namespace. Throws
    // BasicExtensionError invalidNamespace / duplicateNamespace.
    void registerProvider(std::shared_ptr<BasicLibraryRuntimeProvider> provider);

    // The provider of a namespace as the program wrote it, or nullptr.
    std::shared_ptr<BasicLibraryRuntimeProvider> provider(std::string_view name) const;

    // The registered keys, in the localized case-insensitive order.
    std::vector<std::string> namespaces() const;

    bool empty() const noexcept { return providersByNamespace_.empty(); }
    // A number unique to this set of providers in the process (changes when one is added), so
    // call sites can keep the provider they resolved.
    std::uint64_t identity() const noexcept { return identity_; }
    const std::map<std::string, std::shared_ptr<BasicLibraryRuntimeProvider>, std::less<>>& providersByNamespace() const
    {
        return providersByNamespace_;
    }

private:
    std::map<std::string, std::shared_ptr<BasicLibraryRuntimeProvider>, std::less<>> providersByNamespace_;
    std::uint64_t identity_;
};
