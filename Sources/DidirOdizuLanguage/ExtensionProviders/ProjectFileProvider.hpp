#pragma once
// PowerFiles: reading, writing, renaming, moving and deleting; failures are thrown only.
#include "Core/BasicLibraryRuntimeProvider.hpp"

#include <filesystem>

class ProjectFileProvider : public BasicLibraryRuntimeProvider {
public:
    explicit ProjectFileProvider(std::filesystem::path workingDirectory)
        : workingDirectory_(std::move(workingDirectory))
    {
    }

    std::string namespaceName() const override { return "PowerFiles"; }
    std::optional<BasicRuntimeValue> invoke(const std::string& member,
                                            const std::vector<BasicRuntimeValue>& arguments) override;

private:
    std::filesystem::path workingDirectory_;
};
