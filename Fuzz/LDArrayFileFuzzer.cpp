// Loads arbitrary bytes as a saved LDArray file through LDArray.Load, as a program does.
#include "ExtensionProviders/ArrayCompatibilityProvider.hpp"
#include "ExtensionProviders/NativeExtensionError.hpp"
#include "FuzzSupport.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::writeFile("array.json", FuzzSupport::text(data, size));
    ArrayCompatibilityProvider provider(FuzzSupport::temporaryFolder());
    const auto identifier = provider.invoke("Create", {BasicRuntimeValue::number(0)});
    try {
        (void)provider.invoke("Load", {*identifier, BasicRuntimeValue::string("array.json")});
        (void)provider.invoke("CopyToSBArray", {*identifier});
    } catch (const NativeExtensionError&) {
    }
    return 0;
}
