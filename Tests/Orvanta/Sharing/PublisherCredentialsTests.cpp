// The publisher token in the keyring: libsecret's file keyring in the tests' private folder, or a
// Secret Service on the private session bus that the CTest entry OrvantaTests.PublisherKeyring
// starts; never a developer's keyring.
#include "Sharing/SharingTestSupport.hpp"

#include "Sharing/ORVRegistryPublisherCredentials.hpp"

#include <libsecret/secret.h>

using Credentials = ORVRegistryPublisherCredentials;
using SharingTesting::failure;

namespace {

// 64 hexadecimal characters in both cases, the format save accepts.
const std::string token = "0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789ABCDEF";
const std::string invalidFormatText =
    "That file doesn't look like an ORV Registry publisher token. Select the .publisher-token file created by the ORV "
    "Registry deployment tool. The token should be exactly 64 hexadecimal characters.";

// Set by the CTest entry that starts the private session bus; without it the keyring tests skip,
// so a developer's keyring is never used.
bool onPrivateSessionBus() { return std::getenv("ORV_PRIVATE_SESSION_BUS") != nullptr; }

// The file keyring counts only when SECRET_BACKEND is exactly "file" and a file path is given as
// well.
bool onFileKeyring()
{
    const char* backend = std::getenv("SECRET_BACKEND");
    return backend && std::string(backend) == "file" && std::getenv("SECRET_FILE_TEST_PATH");
}

// True only when a Secret Service object came back; any error is freed and the service reference
// released, so the probe leaves nothing open.
bool secretServiceReachable()
{
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (error) g_error_free(error);
    if (!service) return false;
    g_object_unref(service);
    return true;
}

// Stores a raw value under the token's attributes, bypassing the format check.
void storeRaw(const std::string& value)
{
    // The schema and the service and account attributes match those the credentials code stores
    // under, which is why load finds this raw item in the test below; the entry of nulls ends the
    // attribute list.
    static const SecretSchema schema = {"io.orvanta.orvanta.PublisherToken",
                                        SECRET_SCHEMA_NONE,
                                        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    // Stores in the default collection under the label "raw"; on failure the assertion returns
    // from this void function and fails the test.
    ASSERT_TRUE(secret_password_store_sync(&schema, SECRET_COLLECTION_DEFAULT, "raw", value.c_str(), nullptr, nullptr,
                                           "service", std::string(Credentials::service).c_str(), "account",
                                           std::string(Credentials::account).c_str(), nullptr));
}

} // namespace

TEST(PublisherCredentials, RefusesTextsThatAreNoTokenBeforeTouchingTheKeyring)
{
    // 63 characters, 65 characters, 64 with a non-hexadecimal 'g', empty, blank, and a space in
    // the middle: each must be refused with invalidFormat before the keyring is reached.
    for (const std::string& text : {token.substr(1), token + "a", token.substr(1) + "g", std::string(),
                                    std::string(" \n"), token.substr(0, 32) + " " + token.substr(32)}) {
        SCOPED_TRACE(text);
        try {
            Credentials::save(text);
            ADD_FAILURE() << "saved";
        } catch (const Credentials::CredentialError& error) {
            EXPECT_EQ(error.errorCase(), Credentials::CredentialError::Case::invalidFormat);
            EXPECT_EQ(std::string(error.what()), invalidFormatText);
        }
    }
}

TEST(PublisherCredentials, MessagesNameThisDesktopsKeyring)
{
    using Case = Credentials::CredentialError::Case;
    // The message combines the case with the status number, and the verification message names the
    // keyring.
    EXPECT_EQ(std::string(Credentials::CredentialError(Case::keychain, -25293).what()),
              "Linux keyring couldn't save the publisher token (-25293).");
    EXPECT_EQ(std::string(Credentials::CredentialError(Case::verificationFailed).what()),
              "The token was written to keyring, but the saved value did not match. Try importing it again.");
}

TEST(PublisherCredentialsKeyring, WithoutASecretServiceNothingLoadsAndSavingFails)
{
    // Runs only on the private bus with no service answering: load then gives nothing and save
    // fails with keychain, its status number shown in the message.
    if (!onPrivateSessionBus()) GTEST_SKIP() << "needs the private session bus of OrvantaTests.PublisherKeyring";
    if (secretServiceReachable()) GTEST_SKIP() << "a Secret Service answers on the private bus";
    EXPECT_EQ(Credentials::load(), std::nullopt);
    try {
        Credentials::save(token);
        ADD_FAILURE() << "saved";
    } catch (const Credentials::CredentialError& error) {
        EXPECT_EQ(error.errorCase(), Credentials::CredentialError::Case::keychain);
        EXPECT_EQ(std::string(error.what()),
                  "Linux keyring couldn't save the publisher token (" + std::to_string(error.status()) + ").");
    }
}

TEST(PublisherCredentialsKeyring, SavesTheNormalizedTokenAndReadsItBack)
{
    if (!onFileKeyring() && !(onPrivateSessionBus() && secretServiceReachable()))
        GTEST_SKIP() << "neither the file keyring of the tests nor a Secret Service on a private session bus";
    // The three leading bytes and the trailing newline are stripped before storing, so load
    // returns the bare 64-character token.
    Credentials::save("\xEF\xBB\xBF" + token + "\n");
    EXPECT_EQ(Credentials::load(), token);
    // The same token again replaces the item.
    Credentials::save(token);
    EXPECT_EQ(Credentials::load(), token);
    // A stored value that is no token reads as none and stays until the next save.
    storeRaw("not a token");
    EXPECT_EQ(Credentials::load(), std::nullopt);
    Credentials::save(token);
    EXPECT_EQ(Credentials::load(), token);
}
