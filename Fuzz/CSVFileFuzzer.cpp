// Reads arbitrary bytes as a CSV file and as a file of lines through the LDFile members.
#include "ExtensionProviders/CSVFileCompatibilityProvider.hpp"
#include "ExtensionProviders/FileProviderError.hpp"
#include "ExtensionProviders/NativeExtensionError.hpp"
#include "Foundation/BasicPlatformError.hpp"
#include "FuzzSupport.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Each input overwrites table.csv in the per-process folder.
    const auto file = FuzzSupport::writeFile("table.csv", FuzzSupport::text(data, size));
    CSVFileCompatibilityProvider provider(FuzzSupport::temporaryFolder());
    const auto path = BasicRuntimeValue::string(file.string());
    // The try sits inside the loop, so a member that throws does not stop the rest; exceptions of
    // other types escape and count as failures.
    for (const char* member : {"ReadCSV", "ReadCSVTransposed", "ReadToArray", "Length"}) {
        try {
            (void)provider.invoke(member, {path});
        } catch (const BasicPlatformError&) {
        } catch (const FileProviderError&) {
        } catch (const NativeExtensionError&) {
        }
    }
    return 0;
}
