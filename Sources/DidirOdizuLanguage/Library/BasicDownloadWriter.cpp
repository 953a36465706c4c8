/*
 * Makes sure the target's folder exists, using the current folder for a bare file name, and then
 * hands the bytes to the atomic writer. A folder failure is thrown as a platform error carrying
 * the system error code.
 */
#include "Library/BasicDownloadWriter.hpp"

#include "Foundation/BasicFileWriting.hpp"
#include "Foundation/BasicPlatformError.hpp"

#include <system_error>

void BasicDownloadWriter::writeReplacing(const std::filesystem::path& path, std::string_view bytes)
{
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw BasicPlatformError("Could not create the folder " + BasicFileWriting::quoted(folder), error.value());

    BasicFileWriting::writeAtomically(path, bytes);
}
