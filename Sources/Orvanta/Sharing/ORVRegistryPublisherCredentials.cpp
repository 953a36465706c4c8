/*
 * Keeps the publisher token in the Secret Service keyring through libsecret's blocking calls,
 * under one schema whose service and account attributes pick out a single item. Save normalizes
 * the token, stores it, then calls load to read it back; load itself returns only normalized
 * tokens, so any difference after the round trip counts as a failure.
 */
#include "Sharing/ORVRegistryPublisherCredentials.hpp"

#include "Foundation/BasicPlatformWording.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Registry/ORVRegistryPublisherTokenFormat/ORVRegistryPublisherTokenFormat.hpp"

#include <libsecret/secret.h>

namespace {

using Credentials = ORVRegistryPublisherCredentials;

const SecretSchema* tokenSchema()
{
    // Built once on first use; the entry with a null name ends the attribute list that libsecret
    // reads.
    static const SecretSchema schema = [] {
        SecretSchema made{};
        made.name = "io.orvanta.orvanta.PublisherToken";
        made.flags = SECRET_SCHEMA_NONE;
        made.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        made.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        made.attributes[2] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
        return made;
    }();
    return &schema;
}

// The attributes are copied into std::string so that c_str() gives libsecret null-terminated text,
// which a string_view does not guarantee.
const std::string serviceText(Credentials::service);
const std::string accountText(Credentials::account);

std::string describe(Credentials::CredentialError::Case errorCase, std::int32_t status)
{
    using Case = Credentials::CredentialError::Case;
    switch (errorCase) {
    case Case::keychain:
        return BasicPlatformWording::adapted("macOS Keychain couldn't save the publisher token (") +
            std::to_string(status) + ").";
    case Case::invalidFormat:
        return "That file doesn't look like an ORV Registry publisher token. Select the .publisher-token file "
               "created by " +
            std::string(Credentials::deploymentToolName) + ". The token should be exactly 64 hexadecimal characters.";
    case Case::verificationFailed:
        return BasicPlatformWording::adapted(
            "The token was written to Keychain, but the saved value did not match. Try importing it again.");
    }
    return {};
}

} // namespace

Credentials::CredentialError::CredentialError(Case errorCase, std::int32_t status)
    : case_(errorCase), status_(status), description_(describe(errorCase, status))
{
}

std::optional<std::string> ORVRegistryPublisherCredentials::load()
{
    GError* error = nullptr;
    gchar* stored = secret_password_lookup_sync(tokenSchema(), nullptr, &error, "service", serviceText.c_str(),
                                                "account", accountText.c_str(), nullptr);
    // A lookup error is discarded, so a failed lookup and a missing item both end up as nullopt.
    if (error) g_error_free(error);
    if (!stored) return std::nullopt;
    const std::string text(stored);
    // The text is copied out first because the returned buffer has to be released with
    // secret_password_free.
    secret_password_free(stored);
    if (!BasicUnicode::isValidUTF8(text)) return std::nullopt;
    return ORVRegistryPublisherTokenFormat::normalize(text);
}

void ORVRegistryPublisherCredentials::save(std::string_view text)
{
    const std::optional<std::string> token = ORVRegistryPublisherTokenFormat::normalize(text);
    if (!token) throw CredentialError(CredentialError::Case::invalidFormat);
    // Storing replaces the item with the same attributes, or adds it when there is none.
    GError* error = nullptr;
    const gboolean stored = secret_password_store_sync(
        tokenSchema(), SECRET_COLLECTION_DEFAULT, "ORV Library Registry publisher token", token->c_str(), nullptr,
        &error, "service", serviceText.c_str(), "account", accountText.c_str(), nullptr);
    if (!stored) {
        // The GError code becomes the status shown in the message; -1 marks a failed store that
        // reported no error.
        const std::int32_t status = error ? error->code : -1;
        if (error) g_error_free(error);
        throw CredentialError(CredentialError::Case::keychain, status);
    }
    if (error) g_error_free(error);
    // Reads the item back and compares it with the normalized token; a missing or unreadable
    // read-back also compares unequal and fails.
    if (load() != token) throw CredentialError(CredentialError::Case::verificationFailed);
}
