#pragma once
// PowerAudio: plays sound files and the alert sound through the installed sound service.
#include "Core/BasicLibraryRuntimeProvider.hpp"
#include "Core/BasicProviderMembers.hpp"

#include <filesystem>

class AudioCompatibilityProvider : public BasicLibraryRuntimeProvider {
public:
    explicit AudioCompatibilityProvider(std::filesystem::path workingDirectory)
        : workingDirectory_(std::move(workingDirectory))
    {
    }

    std::string namespaceName() const override { return "PowerAudio"; }
    std::optional<BasicRuntimeValue> invoke(const std::string& member,
                                            const std::vector<BasicRuntimeValue>& arguments) override;
    // The member names, lower-cased.
    static std::vector<std::string> memberNames();

private:
    static const BasicProviderMembers<AudioCompatibilityProvider>& members();
    std::filesystem::path workingDirectory_;
};
