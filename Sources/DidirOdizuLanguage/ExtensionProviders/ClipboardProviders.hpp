#pragma once
// PowerClipboard and Clipboard: the desktop clipboard through the installed service. Without
// one the clipboard reads as empty and refuses text.
#include "Core/BasicLibraryRuntimeProvider.hpp"

class ClipboardCompatibilityProvider : public BasicLibraryRuntimeProvider {
public:
    std::string namespaceName() const override { return "PowerClipboard"; }
    std::optional<BasicRuntimeValue> invoke(const std::string& member,
                                            const std::vector<BasicRuntimeValue>& arguments) override;
    // The member names, lower-cased.
    static std::vector<std::string> memberNames();
};

class GenericClipboardProvider : public BasicLibraryRuntimeProvider {
public:
    std::string namespaceName() const override { return "Clipboard"; }
    std::optional<BasicRuntimeValue> invoke(const std::string& member,
                                            const std::vector<BasicRuntimeValue>& arguments) override;
    // The member names, lower-cased.
    static std::vector<std::string> memberNames();
};
