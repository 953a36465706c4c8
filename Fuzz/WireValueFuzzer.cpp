// Decodes arbitrary bytes as a wire value and as an argument list, as both ends of the Brisola
// link do, and turns what decodes into runtime values. A value that decodes encodes again.
#include "FuzzSupport.hpp"
#include "Packages/BasicJSONCodingError.hpp"
#include "Packages/BasicLibraryRPCValue.hpp"

#include <cstdlib>

namespace {

void use(const BasicLibraryRPCValue& value)
{
    try {
        (void)value.runtimeValue();
    } catch (const BasicLibraryRPCError&) {
    }
    if (BasicLibraryRPCValue::decode(value.encode()) != value) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = FuzzSupport::text(data, size);
    try {
        use(BasicLibraryRPCValue::decode(text));
    } catch (const BasicJSONCodingError&) {
    }
    try {
        for (const auto& argument : BasicLibraryRPCValue::decodeArguments(text)) use(argument);
    } catch (const BasicJSONCodingError&) {
    }
    return 0;
}
