#pragma once
// Points XDG_RUNTIME_DIR (the base of the user's private temporary folder) at a test's own
// folder for one scope and restores it afterwards.
#include <cstdlib>
#include <optional>
#include <string>

class RuntimeFolderOverride {
public:
    explicit RuntimeFolderOverride(const std::string& folder)
    {
        if (const char* saved = std::getenv("XDG_RUNTIME_DIR")) previous_ = saved;
        ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    }
    ~RuntimeFolderOverride()
    {
        if (previous_)
            ::setenv("XDG_RUNTIME_DIR", previous_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }
    RuntimeFolderOverride(const RuntimeFolderOverride&) = delete;
    RuntimeFolderOverride& operator=(const RuntimeFolderOverride&) = delete;

private:
    std::optional<std::string> previous_;
};
