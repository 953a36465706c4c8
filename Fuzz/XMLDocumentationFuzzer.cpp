// Imports arbitrary bytes as a .NET XML documentation file, with and without a library name, as
// the dictionary workspace does. Only BasicXMLDocumentationError may be thrown.
#include "EditorServices/BasicXMLDocumentationImporter.hpp"
#include "FuzzSupport.hpp"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto file = FuzzSupport::writeFile("Fuzz.xml", FuzzSupport::text(data, size));
    for (const std::optional<std::string>& library :
         {std::optional<std::string>(), std::optional<std::string>("Fuzz")}) {
        try {
            const auto manifest = BasicXMLDocumentationImporter::importFile(file, library);
            if (manifest.entries.empty()) std::abort();
        } catch (const BasicXMLDocumentationError&) {
        }
    }
    return 0;
}
