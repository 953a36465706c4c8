/*
 * Builds the user-facing text of a registry error once, at construction, from its case, status and
 * two payload strings. Each factory fills only the payload slots its case uses and leaves the rest
 * empty or zero.
 */
#include "Registry/ORVRegistryClient/ORVRegistryError.hpp"

#include "Foundation/BasicPlatformWording.hpp"

namespace {

// Each case reads only its own slots. For server, status 404 with first "not_found" and second "No
// such package" gives "Registry error (404, not_found): No such package".
std::string describe(ORVRegistryError::Case errorCase, long status, const std::string& first, const std::string& second)
{
    using Case = ORVRegistryError::Case;
    switch (errorCase) {
    case Case::network: return "Couldn't reach the ORV Library Registry. " + first;
    case Case::server: return "Registry error (" + std::to_string(status) + ", " + first + "): " + second;
    case Case::invalidPayload: return "The Registry response could not be read. " + first;
    case Case::checksumMismatch:
        return "Download integrity check failed. Expected " + first + ", received " + second + ".";
    case Case::invalidResponse: return "The Registry returned an invalid HTTP response.";
    case Case::missingChecksum: return "The Registry response did not include a valid SHA-256 checksum.";
    case Case::invalidShareCode: return "Enter a valid six-character share code.";
    case Case::invalidSourceEncoding: return "The shared program wasn't valid UTF-8 BASIC source.";
    case Case::wrongShareFormat: return "This share code contains a legacy single-file program, not a project archive.";
    case Case::emptySource: return "There is no BASIC source to upload.";
    case Case::emptyArchive: return "The library archive is empty.";
    case Case::publisherTokenRequired: return "A publisher token is required to publish a library.";
    case Case::publisherTokenRejected:
        return "The Registry rejected the publisher token in " + std::string(BasicPlatformWording::secretStore) +
            ". Re-import the .publisher-token file from your ORV Library Registry deployment folder.";
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

} // namespace

// description_ is built from case_, status_, first_ and second_ after they have been moved in.
// This works only because description_ is declared after them, since members are initialised in
// declaration order.
ORVRegistryError::ORVRegistryError(Case errorCase, long status, std::string first, std::string second)
    : case_(errorCase), status_(status), first_(std::move(first)), second_(std::move(second)),
      description_(describe(case_, status_, first_, second_))
{
}

// Status 0 marks every case that did not come from an HTTP answer.
ORVRegistryError ORVRegistryError::network(std::string text) { return {Case::network, 0, std::move(text), {}}; }

ORVRegistryError ORVRegistryError::server(long status, std::string code, std::string message)
{
    return {Case::server, status, std::move(code), std::move(message)};
}

ORVRegistryError ORVRegistryError::invalidPayload(std::string text)
{
    return {Case::invalidPayload, 0, std::move(text), {}};
}

ORVRegistryError ORVRegistryError::checksumMismatch(std::string expected, std::string actual)
{
    return {Case::checksumMismatch, 0, std::move(expected), std::move(actual)};
}

ORVRegistryError ORVRegistryError::simple(Case errorCase) { return {errorCase, 0, {}, {}}; }

std::string ORVRegistryError::errorDescription() const { return description_; }
