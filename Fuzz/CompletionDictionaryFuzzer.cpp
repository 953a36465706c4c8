// Loads arbitrary bytes as a completion dictionary file (.sblibrary.json), as the editor does,
// and builds a completion index from what it accepts.
#include "EditorServices/BasicCompletionQuery.hpp"
#include "EditorServices/BasicLibraryManifest.hpp"
#include "EditorServices/BasicLibraryManifestError.hpp"
#include "Foundation/BasicPlatformError.hpp"
#include "FuzzSupport.hpp"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto file = FuzzSupport::writeFile("Fuzz.sblibrary.json", FuzzSupport::text(data, size));
    try {
        const BasicLibraryManifest manifest = BasicIntelliSense::loadManifest(file);
        const BasicCompletionIndex index(manifest.entries);
        (void)manifest.encodedFileText();
    } catch (const BasicPlatformError&) {
    } catch (const BasicLibraryManifestError&) {
    } catch (const nlohmann::json::exception&) {
    }
    return 0;
}
