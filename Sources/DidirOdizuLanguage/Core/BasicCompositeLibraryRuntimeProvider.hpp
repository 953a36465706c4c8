#pragma once
// Several providers under one namespace, asked in list order. May itself be nested.
#include "Core/BasicLibraryRuntimeProvider.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class BasicCompositeLibraryRuntimeProvider : public BasicLibraryRuntimeProvider,
                                             public std::enable_shared_from_this<BasicCompositeLibraryRuntimeProvider> {
public:
    BasicCompositeLibraryRuntimeProvider(std::string ns,
                                         std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>> providers);

    std::string namespaceName() const override { return namespace_; }
    const std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>>& providers() const { return providers_; }

    // The first result that is not nothing; the first error is thrown at once.
    std::optional<BasicRuntimeValue> invoke(const std::string& member,
                                            const std::vector<BasicRuntimeValue>& arguments) override;
    std::optional<BasicRuntimeValue> value(const std::string& property) override;
    // True at the first provider that handles the write.
    bool setValue(const BasicRuntimeValue& newValue, const std::string& property) override;

    // This composite when its own namespace matches `name` ignoring case; otherwise the first
    // member (searching nested composites depth first) whose namespace matches; else nullptr.
    std::shared_ptr<BasicLibraryRuntimeProvider> compatibilityProvider(std::string_view name);

private:
    std::string namespace_;
    std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>> providers_;
};
