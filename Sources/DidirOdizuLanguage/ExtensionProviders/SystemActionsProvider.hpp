#pragma once
// PowerUtility: opens web pages and files with the desktop's opener.
#include "Core/BasicLibraryRuntimeProvider.hpp"

#include <filesystem>

class SystemActionsProvider : public BasicLibraryRuntimeProvider {
public:
    explicit SystemActionsProvider(std::filesystem::path workingDirectory)
        : workingDirectory_(std::move(workingDirectory))
    {
    }

    std::string namespaceName() const override { return "PowerUtility"; }
    std::optional<BasicRuntimeValue> invoke(const std::string& member,
                                            const std::vector<BasicRuntimeValue>& arguments) override;
    // The member names, lower-cased.
    static std::vector<std::string> memberNames();

    const std::filesystem::path& workingDirectory() const noexcept { return workingDirectory_; }

    // Whether `text` is an absolute http or https URL (scheme compared ignoring case).
    static bool isWebURL(const std::string& text);

private:
    std::filesystem::path workingDirectory_;
};
