/*
 * Shared setup for the registry client tests: a seeded catalogue, a small base64 decoder for
 * recorded bodies, a certificate made once per run, and the ClientTest fixture. For each test,
 * SetUp writes the catalogue and starts a server, using TLS when the parameter is true. Tests call
 * client() for every operation, and each such client uses the server's session. The helpers
 * capture a thrown ORVRegistryError and read the headers the server recorded.
 */
#pragma once
// A registry test server (plain or TLS) with a small seeded catalogue, and a client of it.
#include "Registry/ORVRegistryClient/ORVRegistryClient.hpp"
#include "RegistryTestServer.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <strings.h>

namespace RegistryTesting {

// Key spellings are mixed on purpose (sizeBytes and size_bytes, displayName and display_name,
// latestVersion and latest_version) so that the client must decode both forms; LEGACY is a basic
// share and PRJ234 a project share.
inline const char* fixtureJSON = R"({
  "publisherToken": "ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12",
  "packages": [
    {"slug": "math", "displayName": "Math Helpers", "namespace": "MathKit", "latestVersion": "1.1.0",
     "versions": [{"version": "1.0.0", "sha256": "x", "sizeBytes": 11, "archiveText": "PK-math-1.0"},
                  {"version": "1.1.0", "sha256": "y", "size_bytes": 11, "archiveText": "PK-math-1.1"}]},
    {"slug": "text", "display_name": "Text Tools", "namespace": "TextKit", "latest_version": "0.2.0", "versions": []}
  ],
  "shares": {
    "LEGACY": {"format": "basic", "bodyText": "TextWindow.WriteLine(1)\n", "filename": "prog.sb"},
    "PRJ234": {"format": "project", "bodyText": "PK-project", "filename": "my.zipcode.zip"}
  }
})";

// Accumulates 6 bits per character and emits a byte whenever 8 are available, skipping padding and
// any other character. For example, "QQ==" gives 16 and 16: twelve bits, one byte 0x41, and four
// leftover bits that are dropped.
inline std::string base64Decoded(const std::string& text)
{
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        int value = -1;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A';
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            value = c - '0' + 52;
        else if (c == '+')
            value = 62;
        else if (c == '/')
            value = 63;
        if (value < 0) continue;
        buffer = (buffer << 6) | static_cast<unsigned>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // Only the low bits of buffer matter: shifting by the leftover count and masking with
            // 0xFF takes the oldest 8 unread bits.
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

// The shared folder with the certificate, made once per test run.
inline const Certificate& testCertificate()
{
    // Function-local statics make the folder and certificate once, from the folder's root; the
    // folder is built first, so it is destroyed after the certificate.
    static ModuleTestFolder folder;
    static const Certificate certificate = makeCertificate(folder.root());
    return certificate;
}

class ClientTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        const auto fixture = folder_.write("fixture.json", fixtureJSON);
        // The parameter chooses TLS with the shared certificate, or plain HTTP through nullptr.
        server_ = std::make_unique<Server>(fixture, GetParam() ? &testCertificate() : nullptr);
        // An empty origin means the server did not start.
        ASSERT_FALSE(server_->origin().empty());
    }

    ORVRegistryClient client() const { return ORVRegistryClient(server_->origin(), server_->session()); }

    // The error an operation fails with (the test fails when it succeeds).
    static ORVRegistryError failure(const std::function<void()>& operation)
    {
        try {
            operation();
        } catch (const ORVRegistryError& error) {
            return error;
        }
        // When nothing throws, the test is marked failed and an invalidResponse error is returned
        // so the caller's checks can still run.
        ADD_FAILURE() << "the operation did not fail";
        return ORVRegistryError::simple(ORVRegistryError::Case::invalidResponse);
    }

    // Lower-cased names of a recorded request's headers.
    static std::set<std::string> headerNames(const nlohmann::json& request)
    {
        std::set<std::string> names;
        // Each recorded header is a [name, value] pair.
        for (const auto& header : request["headers"]) {
            std::string name = header[0];
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            names.insert(name);
        }
        return names;
    }

    static std::string header(const nlohmann::json& request, const std::string& wanted)
    {
        for (const auto& header : request["headers"]) {
            std::string name = header[0];
            // Names compare case-insensitively, and the first match wins.
            if (strcasecmp(name.c_str(), wanted.c_str()) == 0) return header[1];
        }
        return "<absent>";
    }

    ModuleTestFolder folder_;
    std::unique_ptr<Server> server_;
};

} // namespace RegistryTesting
