// Image shapes and sprite sheets: Shapes.AddImage and Shapes.AddAnimatedImage.
#include "Core/BasicBuiltinDispatcher.hpp"
#include "Core/BasicRuntime.hpp"
#include "Library/BasicImageMetadata.hpp"
#include "Library/BasicImageResolution.hpp"
#include "Library/BasicLibraryState.hpp"
#include "Library/BasicShapeRegistry.hpp"

#include <cmath>
#include <system_error>

namespace {

using Kind = BasicGraphicsShape::Kind;
namespace Registry = BasicShapeRegistry;

// The given size, else the picture's capped at 2048 (64 when unknown); never below 1.
double imageExtent(std::optional<double> given, std::optional<double> pixels)
{
    // Example: with no given width and a 3000-pixel-wide picture, fmin gives 2048. A given 0.5, a
    // negative value or NaN all fail the `extent > 1` test and become 1, because NaN compares
    // false.
    const double extent = given ? *given : (pixels ? std::fmin(*pixels, 2048) : 64);
    return extent > 1 ? extent : 1;
}

// Width and height are read only when they are passed. A missing one falls back to the picture's
// own size inside addImageShape. The new shape's identifier is returned as text.
BasicValue addImage(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const std::string name = call.string(0);
    std::optional<double> width;
    std::optional<double> height;
    if (call.count() >= 2) width = call.number(1);
    if (call.count() >= 3) height = call.number(2);
    return BasicValue::text(Registry::addImageShape(runtime, name, width, height));
}

// NaN fails both range comparisons, so it is rejected. A value like 2.5 fails the trunc test.
// Example: 8 passes, 65 and 0 do not.
bool isSpriteCount(double count) { return count >= 1 && count <= 64 && std::trunc(count) == count; }

BasicValue addAnimatedImage(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const std::string name = call.string(0);
    // The repeat flag is optional and defaults to repeating. Columns and rows are still read from
    // argument positions 2 and 3.
    const bool repeats = call.count() >= 2 ? call.boolean(1) : true;
    const double columns = call.number(2);
    const double rows = call.number(3);
    if (!isSpriteCount(columns) || !isSpriteCount(rows))
        throw runtime.runtimeError("Shapes.AddAnimatedImage expects countX and countY as whole numbers from 1 to 64.");
    // The shape is created before the sheet size is checked. A missing file is therefore reported
    // with the Shapes.AddImage message.
    const std::string id = Registry::addImageShape(runtime, name, std::nullopt, std::nullopt);
    const std::optional<BasicImagePixelSize> size = BasicImageMetadata::pixelSize(resolvedImageURL(runtime, name));
    // Every frame must be at least one pixel wide and high. Example: a 256×64 sheet with 8 columns
    // and 2 rows gives 32×32 frames. An unreadable size, or more columns than pixels, throws.
    if (!size || columns > size->width || rows > size->height)
        throw runtime.runtimeError("Shapes.AddAnimatedImage could not read the sprite-sheet dimensions.");
    // The frame size replaces the whole-picture size. The sprite starts at frame 1, unpaused, with
    // the library's current animation interval. normalizeSpriteFields runs only after every sprite
    // field has been set.
    Registry::updateShape(runtime, id, 0, [&](BasicGraphicsShape& shape) {
        shape.width = size->width / columns;
        shape.height = size->height / rows;
        shape.spriteColumns = static_cast<std::int64_t>(columns);
        shape.spriteRows = static_cast<std::int64_t>(rows);
        shape.spriteFrame = 1;
        shape.spriteRepeats = repeats;
        shape.spritePaused = false;
        shape.spriteIntervalMilliseconds = BasicLibraryState::of(runtime).graphicsAnimationIntervalMilliseconds;
        shape.normalizeSpriteFields();
    });
    return BasicValue::text(id);
}

} // namespace

// The error_code overload makes a filesystem failure count as "not found" instead of throwing a
// filesystem exception. When the picture's size can't be read, each extent defaults to 64. The
// shape has a transparent fill and stroke, and no stroke width.
std::string BasicShapeRegistry::addImageShape(BasicRuntime& runtime, const std::string& name,
                                              std::optional<double> width, std::optional<double> height)
{
    const std::filesystem::path file = resolvedImageURL(runtime, name);
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        throw runtime.runtimeError("Shapes.AddImage could not find '" + name + "'.");
    const std::optional<BasicImagePixelSize> size = BasicImageMetadata::pixelSize(file);
    BasicGraphicsShape shape = newShapeRecord(takeIdentifier(runtime, "Shape"), Kind::image);
    shape.width = imageExtent(width, size ? std::optional<double>(size->width) : std::nullopt);
    shape.height = imageExtent(height, size ? std::optional<double>(size->height) : std::nullopt);
    shape.imagePath = file.string();
    shape.fillColor = "Transparent";
    shape.strokeColor = "Transparent";
    shape.strokeWidth = 0;
    shape.fontName = "Arial";
    shape.fontSize = 12;
    return createNamedShape(runtime, std::move(shape));
}

void registerShapesImageBuiltins(BasicBuiltinTable& table)
{
    table.addMember("Shapes.AddImage", addImage);
    table.addMember("Shapes.AddAnimatedImage", addAnimatedImage);
    // The LDShapes name is an alias that runs the same function as Shapes.AddAnimatedImage.
    table.addMember("LDShapes.AddAnimatedImage", addAnimatedImage);
}
