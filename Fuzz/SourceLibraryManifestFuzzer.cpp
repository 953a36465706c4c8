// Reads arbitrary bytes as a .sblib package's manifest.json through the package reader, as runs
// and the editor do; what decodes encodes and decodes back to itself.
#include "FuzzSupport.hpp"
#include "Packages/BasicSourceLibraryError.hpp"
#include "Packages/BasicSourceLibraryLoader.hpp"
#include "Packages/BasicSourceLibraryManifest.hpp"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = FuzzSupport::text(data, size);
    if (const auto manifest = BasicSourceLibraryManifest::decode(text)) {
        if (BasicSourceLibraryManifest::decode(manifest->encode()) != manifest) std::abort();
    }
    const auto folder = FuzzSupport::writeFile("Fuzz.sblib/manifest.json", text).parent_path();
    FuzzSupport::writeFile("Fuzz.sblib/Library.sb", "Sub Hello\nEndSub\n");
    try {
        (void)BasicSourceLibraryLoader::source(folder);
    } catch (const BasicSourceLibraryError&) {
    }
    (void)BasicSourceLibraryLoader::loadEnabled(FuzzSupport::temporaryFolder());
    return 0;
}
