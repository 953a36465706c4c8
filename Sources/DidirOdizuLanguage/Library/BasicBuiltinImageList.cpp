// ImageList: loads images under names that the drawing members accept, and reports their sizes.
#include "Core/BasicBuiltinDispatcher.hpp"
#include "Core/BasicRuntime.hpp"
#include "Library/BasicFilePaths.hpp"
#include "Library/BasicImageMetadata.hpp"
#include "Library/BasicImageResolution.hpp"
#include "Library/BasicLibraryState.hpp"

#include <system_error>

namespace {

BasicValue loadImage(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    std::string name = call.string(0);
    // A name that does not resolve to an existing file ends the dispatch with a runtime error.
    const std::filesystem::path file = resolvedImageURL(runtime, name);
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        throw runtime.runtimeError("ImageList.LoadImage could not find '" + name + "'.");
    std::string path = file.string();
    BasicLibraryState::of(runtime).imagePaths[std::move(name)] = file;
    // The image is registered under the given name and under its resolved path text.
    BasicLibraryState::of(runtime).imagePaths[path] = file;
    BasicLibraryState::of(runtime)
        .imagePaths["Image" + std::to_string(BasicLibraryState::of(runtime).imagePaths.size() + 1)] = file;
    return BasicValue::text(std::move(path));
}

// Echoes its first argument, or empty text when none is given.
BasicValue getImagePath(BasicRuntime&, const BasicBuiltinCall& call) { return BasicValue::text(call.stringOrEmpty(0)); }

// Only loaded names and local paths: a web address that was never loaded is not downloaded here.
BasicValue dimension(BasicRuntime& runtime, const BasicBuiltinCall& call, bool width)
{
    const std::string name = call.string(0);
    const auto loaded = BasicLibraryState::of(runtime).imagePaths.find(name);
    // A loaded name is looked up first; otherwise the argument is resolved as a file path.
    const std::filesystem::path file =
        loaded != BasicLibraryState::of(runtime).imagePaths.end() ? loaded->second : resolvedFileURL(runtime, name);
    const std::optional<BasicImagePixelSize> size = BasicImageMetadata::pixelSize(file);
    // Unreadable or unsupported image files end the dispatch with a runtime error.
    if (!size) throw runtime.runtimeError("ImageList could not read dimensions for '" + name + "'.");
    return BasicValue::number(width ? size->width : size->height);
}

BasicValue getWidthOfImage(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    return dimension(runtime, call, true);
}

BasicValue getHeightOfImage(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    return dimension(runtime, call, false);
}

} // namespace

void registerImageListBuiltins(BasicBuiltinTable& table)
{
    // Registers the members under their full dotted names.
    table.addMember("ImageList.LoadImage", loadImage);
    table.addMember("ImageList.GetImagePath", getImagePath);
    table.addMember("ImageList.GetWidthOfImage", getWidthOfImage);
    table.addMember("ImageList.GetHeightOfImage", getHeightOfImage);
}
