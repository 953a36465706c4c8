#pragma once
// FilePlus: whole-file and line access, copying, moving, deleting and folder listings. Every
// failure is thrown as "Files.<member> failed: <description>" and its description kept in the
// settings as FilePlus.LastError, which outlives the run.
#include "Core/BasicLibraryRuntimeProvider.hpp"

#include <filesystem>
#include <string_view>

class FileOperationsCompatibilityProvider : public BasicLibraryRuntimeProvider {
public:
    static constexpr std::string_view lastErrorKey = "Orvanta.FilePlus.LastError";

    explicit FileOperationsCompatibilityProvider(std::filesystem::path workingDirectory)
        : workingDirectory_(std::move(workingDirectory))
    {
    }

    std::string namespaceName() const override { return "FilePlus"; }
    std::optional<BasicRuntimeValue> invoke(const std::string& member,
                                            const std::vector<BasicRuntimeValue>& arguments) override;
    std::optional<BasicRuntimeValue> value(const std::string& property) override;
    // The member names, lower-cased.
    static std::vector<std::string> memberNames();

    const std::filesystem::path& workingDirectory() const noexcept { return workingDirectory_; }
    // The argument at `index` as a path, relative ones below the working directory.
    std::filesystem::path path(const std::vector<BasicRuntimeValue>& arguments, std::size_t index,
                               const std::string& member) const;

private:
    std::filesystem::path workingDirectory_;
};
