// Reads arbitrary bytes as a native package's manifest.json (decoded and validated, dependency
// declarations included, as every reader of packages does) and as its build metadata. What is
// accepted encodes and decodes back to itself.
#include "FuzzSupport.hpp"
#include "Packages/BasicJSONCodingError.hpp"
#include "Packages/BasicSwiftLibraryBuildMetadata.hpp"
#include "Packages/BasicSwiftLibraryError.hpp"
#include "Packages/BasicSwiftLibraryManifest.hpp"

#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = FuzzSupport::text(data, size);
    const auto manifestFile = FuzzSupport::writeFile("Fuzz.swlib/manifest.json", text);
    try {
        const auto manifest = BasicSwiftLibraryManifest::load(manifestFile.parent_path());
        if (BasicSwiftLibraryManifest::decode(manifest.encode()) != manifest) std::abort();
    } catch (const std::filesystem::filesystem_error&) {
    } catch (const BasicJSONCodingError&) {
    } catch (const BasicSwiftLibraryError&) {
    }
    try {
        const auto metadata = BasicSwiftLibraryBuildMetadata::decode(text);
        if (BasicSwiftLibraryBuildMetadata::decode(metadata.encode()) != metadata) std::abort();
    } catch (const BasicJSONCodingError&) {
    }
    return 0;
}
