#pragma once
// The publisher token, kept as one item in the desktop's keyring (Secret Service): never in a
// settings file. Plain blocking calls, made on the GUI thread.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

struct ORVRegistryPublisherCredentials {
    ORVRegistryPublisherCredentials() = delete;

    // The keyring item's attributes.
    static constexpr std::string_view service = "io.orvanta.orvanta.orv-library-registry.publisher.v2";
    static constexpr std::string_view account = "publisher-token";
    // What writes ".publisher-token" files, as messages name it.
    static constexpr std::string_view deploymentToolName = "the ORV Registry deployment tool";

    class CredentialError : public std::exception {
    public:
        enum class Case { keychain, invalidFormat, verificationFailed };
        CredentialError(Case errorCase, std::int32_t status = 0);
        Case errorCase() const noexcept { return case_; }
        std::int32_t status() const noexcept { return status_; }
        const char* what() const noexcept override { return description_.c_str(); }

    private:
        Case case_;
        std::int32_t status_;
        std::string description_;
    };

    // The stored token, normalized; nothing when there is none or it cannot be read, or when the
    // stored value is no token (the item is left as it is).
    static std::optional<std::string> load();

    // Normalizes `text`, stores it (replacing the stored token) and reads it back. Throws
    // CredentialError: invalidFormat before anything is written, keychain with the keyring's
    // error code, verificationFailed when the read-back differs.
    static void save(std::string_view text);
};
