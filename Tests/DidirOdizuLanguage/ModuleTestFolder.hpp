#pragma once
// A temporary folder tree for tests of modules and source-library packages, removed afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "Packages/BasicSourceLibraryManifest.hpp"

class ModuleTestFolder {
public:
    ModuleTestFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orv-modules-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        // The tree is compared with resolved paths, so the root must not hide a link itself.
        root_ = std::filesystem::canonical(pattern);
    }
    ~ModuleTestFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ModuleTestFolder(const ModuleTestFolder&) = delete;
    ModuleTestFolder& operator=(const ModuleTestFolder&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path operator/(const std::string& relative) const { return root_ / relative; }

    // Writes a file (creating its folders) and returns its path.
    std::filesystem::path write(const std::string& relative, const std::string& bytes) const
    {
        const std::filesystem::path path = root_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out << bytes;
        return path;
    }

    std::filesystem::path folder(const std::string& relative) const
    {
        const std::filesystem::path path = root_ / relative;
        std::filesystem::create_directories(path);
        return path;
    }

    // A symbolic link at `relative` pointing to `target`.
    std::filesystem::path link(const std::string& relative, const std::filesystem::path& target) const
    {
        const std::filesystem::path path = root_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::filesystem::create_symlink(target, path);
        return path;
    }

    // A .sblib package folder with its manifest and entry source (Sources/Library.sb).
    std::filesystem::path package(const std::string& relative, const std::string& name,
                                  const std::string& namespaceName, const std::string& source,
                                  bool enabled = true) const
    {
        BasicSourceLibraryManifest manifest;
        manifest.formatVersion = 1;
        manifest.name = name;
        manifest.version = "1.0.0";
        manifest.namespaceName = namespaceName;
        manifest.entry = "Sources/Library.sb";
        manifest.enabled = enabled;
        write(relative + "/manifest.json", manifest.encode());
        write(relative + "/Sources/Library.sb", source);
        return root_ / relative;
    }

private:
    std::filesystem::path root_;
};
