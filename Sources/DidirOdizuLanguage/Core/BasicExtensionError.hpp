#pragma once
// Errors of provider registration and of executable extension manifests.
#include <cstdint>
#include <stdexcept>
#include <string>

class BasicExtensionError : public std::runtime_error {
public:
    enum class Kind { invalidNamespace, duplicateNamespace, unsupportedManifestVersion, invalidManifest };

    static BasicExtensionError invalidNamespace(const std::string& ns);
    static BasicExtensionError duplicateNamespace(const std::string& ns);
    static BasicExtensionError unsupportedManifestVersion(std::int64_t version);
    static BasicExtensionError invalidManifest(const std::string& message);

    Kind kind() const noexcept { return kind_; }
    // The namespace or message of the error (empty for unsupportedManifestVersion).
    const std::string& payload() const noexcept { return payload_; }
    std::int64_t version() const noexcept { return version_; }

private:
    BasicExtensionError(Kind kind, std::string message, std::string payload, std::int64_t version);
    Kind kind_;
    std::string payload_;
    std::int64_t version_ = 0;
};
