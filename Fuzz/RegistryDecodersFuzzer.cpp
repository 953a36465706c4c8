// Feeds arbitrary bytes to every registry answer decoder, the store's index reader and the
// text rules the client applies to server headers: each either decodes or fails cleanly.
#include "Registry/ORVRegistryClient/ORVRegistryClient.hpp"
#include "Registry/ORVRegistryPackageStore/ORVRegistrySemanticVersion.hpp"
#include "Registry/ORVRegistryPackageStore/ORVRegistryStoreRecords.hpp"
#include "Registry/ORVRegistryPublisherTokenFormat/ORVRegistryPublisherTokenFormat.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// An ORVRegistryError of any case other than invalidPayload aborts; exceptions of other types
// escape and are reported as crashes.
template <typename Decode> void decodeOrFail(Decode decode)
{
    try {
        decode();
    } catch (const ORVRegistryError& error) {
        if (error.errorCase() != ORVRegistryError::Case::invalidPayload) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Each decoder receives the whole input on its own.
    decodeOrFail([&] { ORVRegistryPackagePage::decode(bytes); });
    decodeOrFail([&] { ORVRegistryPackageDetailsResponse::decode(bytes); });
    decodeOrFail([&] { ORVRegistryShareUpload::decode(bytes); });
    decodeOrFail([&] { ORVRegistryPublishResult::decode(bytes); });
    (void)ORVRegistryStoreRecords::decodeIndex(bytes);
    (void)ORVRegistryClientText::suggestedFilename(bytes);
    (void)ORVRegistryClient::sanitizeShareCodeInput(bytes);
    (void)ORVRegistryPublisherTokenFormat::normalize(bytes);
    // Splits the input in two: 7 bytes give a 3-byte left version and a 4-byte right version.
    const std::size_t half = size / 2;
    const int order = ORVRegistrySemanticVersion::compare(bytes.substr(0, half), bytes.substr(half));
    // compare must answer exactly -1, 0 or 1.
    if (order < -1 || order > 1) std::abort();
    (void)ORVRegistryRequirement::satisfies(bytes.substr(0, half), bytes.substr(half));
    return 0;
}
