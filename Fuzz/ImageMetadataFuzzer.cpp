// Reads the pixel size of arbitrary bytes saved as an image file: never throws, crashes or
// answers a size outside the accepted range.
#include "FuzzSupport.hpp"
#include "Library/BasicImageMetadata.hpp"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto file = FuzzSupport::writeFile("image", FuzzSupport::text(data, size));
    const auto pixels = BasicImageMetadata::pixelSize(file);
    if (pixels && !(pixels->width > 0 && pixels->height > 0)) std::abort();
    return 0;
}
