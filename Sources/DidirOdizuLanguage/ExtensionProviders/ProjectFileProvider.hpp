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
    // The member names, lower-cased.
    static std::vector<std::string> memberNames();

    const std::filesystem::path& workingDirectory() const noexcept { return workingDirectory_; }
    // The argument at `index` as a path, relative ones below the working directory.
    std::filesystem::path path(const std::vector<BasicRuntimeValue>& arguments, std::size_t index,
                               const std::string& member) const;

private:
    std::filesystem::path workingDirectory_;
};
