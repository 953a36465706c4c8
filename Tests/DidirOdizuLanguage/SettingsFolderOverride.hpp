#pragma once
// Points XDG_CONFIG_HOME (the folder of the settings file) at a fresh temporary folder for one
// scope, removes it and restores the variable afterwards.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

class SettingsFolderOverride {
public:
    SettingsFolderOverride()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orv-settings-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
        if (const char* saved = std::getenv("XDG_CONFIG_HOME")) previous_ = saved;
        ::setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    }
    ~SettingsFolderOverride()
    {
        if (previous_)
            ::setenv("XDG_CONFIG_HOME", previous_->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    SettingsFolderOverride(const SettingsFolderOverride&) = delete;
    SettingsFolderOverride& operator=(const SettingsFolderOverride&) = delete;

    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::optional<std::string> previous_;
};
