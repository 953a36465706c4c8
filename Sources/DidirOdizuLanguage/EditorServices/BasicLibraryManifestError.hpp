#pragma once
// A completion dictionary that decoded but is not acceptable.
#include <cstdint>
#include <stdexcept>
#include <string>

class BasicLibraryManifestError : public std::runtime_error {
public:
    enum class Kind { unsupportedFormat, invalidManifest };

    // "Unsupported Didir Odizu library format version <n>."
    static BasicLibraryManifestError unsupportedFormat(std::int64_t formatVersion);
    // The message itself.
    static BasicLibraryManifestError invalidManifest(const std::string& message);

    Kind kind() const { return kind_; }
    // The payload of unsupportedFormat (0 for invalidManifest).
    std::int64_t formatVersion() const { return formatVersion_; }
    std::string errorDescription() const { return what(); }

private:
    BasicLibraryManifestError(Kind kind, std::int64_t formatVersion, const std::string& description);

    Kind kind_;
    std::int64_t formatVersion_ = 0;
};
