// Desktop.SetWallPaper: asks the application for a new desktop wallpaper.
#include "Core/BasicBuiltinDispatcher.hpp"
#include "Core/BasicRuntime.hpp"
#include "Foundation/BasicPlatformError.hpp"
#include "Library/BasicImageResolution.hpp"

namespace {

// The file is resolved like any image name and sent as it is; whether it exists or is an image
// is for the application to find out. A disk failure while caching a downloaded image stops the
// program with the system's description.
BasicValue setWallPaper(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const std::string name = call.string(0);
    std::filesystem::path file;
    try {
        file = resolvedImageURL(runtime, name);
    } catch (const BasicPlatformError& error) {
        throw runtime.runtimeError(error.what());
    }
    runtime.emitGraphics(BasicGraphicsEvent::setDesktopWallpaper(file.string()));
    return BasicValue();
}

} // namespace

void registerDesktopBuiltins(BasicBuiltinTable& table) { table.addMember("Desktop.SetWallPaper", setWallPaper); }
