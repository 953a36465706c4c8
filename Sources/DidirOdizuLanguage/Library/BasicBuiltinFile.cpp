// The File namespace of the built-in library. Members that change the disk answer "SUCCESS" or
// "FAILED" and keep the failure's description in File.LastError; reading members stop the
// dispatch with a runtime error instead.
#include "Core/BasicBuiltinDispatcher.hpp"
#include "Core/BasicRuntime.hpp"
#include "Core/BasicValueArray.hpp"
#include "Foundation/BasicFileLocations.hpp"
#include "Foundation/BasicFileOperations.hpp"
#include "Foundation/BasicPlatformError.hpp"
#include "Foundation/BasicTemporaryFolder.hpp"
#include "Foundation/BasicUUID.hpp"
#include "Library/BasicFileLines.hpp"
#include "Library/BasicFilePaths.hpp"
#include "Library/BasicLibraryState.hpp"

#include <cstdlib>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
namespace ops = BasicFileOperations;

namespace {

// Wraps a path's native string as a text value.
BasicValue pathText(const fs::path& path) { return BasicValue::text(path.string()); }

fs::path pathArgument(BasicRuntime& runtime, const BasicBuiltinCall& call, std::size_t index)
{
    // Each path argument is resolved through resolvedFileURL against the runtime before use.
    return resolvedFileURL(runtime, call.string(index));
}

// The program's own folder, its parents, the home folder and "/" are never removed or replaced.
void refuseProtected(const BasicRuntime& runtime, const fs::path& path)
{
    // Throws BasicPlatformError, which reporting catches, so a protected target gives "FAILED"
    // with the reason in File.LastError.
    if (std::optional<std::string> reason = basicProtectedLocationReason(runtime.workingDirectory, path))
        throw BasicPlatformError(*reason);
}

// Runs a write-type operation: "SUCCESS" and an empty File.LastError, or "FAILED" and the
// description of the failure.
template <class Operation> BasicValue reporting(BasicRuntime& runtime, Operation&& operation)
{
    // Only BasicPlatformError and bad_alloc become "FAILED"; any other exception type leaves this
    // function unhandled.
    try {
        operation();
        BasicLibraryState::of(runtime).fileLastError.clear();
        return BasicValue::text("SUCCESS");
    } catch (const BasicPlatformError& failure) {
        BasicLibraryState::of(runtime).fileLastError = failure.what();
    } catch (const std::bad_alloc&) {
        BasicLibraryState::of(runtime).fileLastError = "There is not enough memory to complete the file operation.";
    }
    return BasicValue::text("FAILED");
}

BasicValue readContents(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const fs::path path = pathArgument(runtime, call, 0);
    try {
        return BasicValue::text(ops::readText(path));
    } catch (const BasicPlatformError& failure) {
        // Unlike the writing members, a read failure becomes a runtime error prefixed with the
        // member name, and File.LastError is left unchanged.
        throw runtime.runtimeError(std::string("File.ReadContents failed: ") + failure.what());
    }
}

BasicValue writeContents(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const fs::path path = pathArgument(runtime, call, 0);
    // A missing contents argument writes an empty file.
    const std::string contents = call.stringOrEmpty(1);
    return reporting(runtime, [&] {
        refuseProtected(runtime, path);
        ops::createParentFolders(path);
        ops::writeAtomically(path, contents);
    });
}

BasicValue appendContents(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const fs::path path = pathArgument(runtime, call, 0);
    const std::string contents = call.stringOrEmpty(1);
    return reporting(runtime, [&] {
        refuseProtected(runtime, path);
        ops::createParentFolders(path);
        std::error_code error;
        // An exists check that fails is treated as "absent", so the file is then written whole
        // instead of appended to.
        if (fs::exists(path, error))
            ops::appendToFile(path, contents);
        else
            ops::writeAtomically(path, contents);
    });
}

BasicValue exists(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    std::error_code error;
    // Any error while checking counts as false.
    return BasicValue::boolean(fs::exists(pathArgument(runtime, call, 0), error));
}

// Serves both DeleteFile and DeleteDirectory, with the same protection check.
BasicValue deleteItem(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const fs::path path = pathArgument(runtime, call, 0);
    return reporting(runtime, [&] {
        refuseProtected(runtime, path);
        ops::removeItem(path);
    });
}

BasicValue createDirectory(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const fs::path path = pathArgument(runtime, call, 0);
    // Folder creation skips the protection check.
    return reporting(runtime, [&] { ops::createFolder(path); });
}

BasicValue copyFile(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const fs::path source = pathArgument(runtime, call, 0);
    const fs::path destination = pathArgument(runtime, call, 1);
    return reporting(runtime, [&] {
        // Only the destination is checked against protected locations; any readable source may be
        // copied.
        refuseProtected(runtime, destination);
        ops::copyItem(source, destination);
    });
}

BasicValue getFileName(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const fs::path path = pathArgument(runtime, call, 0);
    // The root path has an empty filename, so the root itself is returned: "/" gives "/".
    if (path == path.root_path()) return pathText(path);
    return pathText(path.filename());
}

BasicValue getParentDirectory(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const fs::path path = pathArgument(runtime, call, 0);
    // "/a/b.txt" gives "/a". The root, and paths without a parent, are returned unchanged.
    if (path == path.root_path() || !path.has_parent_path()) return pathText(path);
    return pathText(path.parent_path());
}

BasicValue getExtension(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const std::string extension = pathArgument(runtime, call, 0).extension().string();
    // extension() includes the dot, which is dropped: "archive.tar.gz" gives "gz" and "README"
    // gives "".
    return BasicValue::text(extension.empty() ? extension : extension.substr(1));
}

BasicValue getSize(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const fs::path path = pathArgument(runtime, call, 0);
    struct stat info { };
    // lstat reports a symbolic link's own size rather than its target's. Any failure, such as a
    // missing file, gives 0.
    if (::lstat(path.c_str(), &info) != 0) return BasicValue::number(0);
    return BasicValue::number(static_cast<double>(info.st_size));
}

BasicValue listing(BasicRuntime& runtime, const BasicBuiltinCall& call, bool folders)
{
    const fs::path folder = pathArgument(runtime, call, 0);
    std::vector<fs::path> entries;
    try {
        entries = ops::listFolder(folder, folders);
    } catch (const BasicPlatformError& failure) {
        throw runtime.runtimeError(std::string(call.name) + " failed: " + failure.what());
    }
    BasicValueArray result;
    for (std::size_t i = 0; i < entries.size(); ++i)
        result.setInteger(static_cast<std::int64_t>(i + 1), pathText(entries[i]));
    return BasicValue::array(std::move(result));
}

BasicValue getFiles(BasicRuntime& runtime, const BasicBuiltinCall& call) { return listing(runtime, call, false); }
BasicValue getDirectories(BasicRuntime& runtime, const BasicBuiltinCall& call) { return listing(runtime, call, true); }

BasicValue readLine(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const fs::path path = pathArgument(runtime, call, 0);
    const std::int64_t line = basicFileLineNumber(call, 1);
    try {
        return BasicValue::text(basicLineOfText(ops::readText(path), line));
    } catch (const BasicPlatformError& failure) {
        // Unlike ReadContents, a failed read gives empty text and sets File.LastError. A
        // successful read does not clear an earlier error.
        BasicLibraryState::of(runtime).fileLastError = failure.what();
        return BasicValue::text("");
    }
}

BasicValue changeLine(BasicRuntime& runtime, const BasicBuiltinCall& call, BasicFileLineChange change)
{
    const fs::path path = pathArgument(runtime, call, 0);
    const std::int64_t line = basicFileLineNumber(call, 1);
    const std::string contents = call.string(2);
    return reporting(runtime, [&] {
        refuseProtected(runtime, path);
        ops::createParentFolders(path);
        std::string text;
        bool readable = true;
        try {
            text = ops::readText(path);
        } catch (const BasicPlatformError&) {
            readable = false; // missing or unreadable files count as having no lines
        }
        // Missing or unreadable files are passed as a null text, and the whole file is rewritten
        // atomically.
        ops::writeAtomically(path, basicTextWithLineChanged(path, readable ? &text : nullptr, line, contents, change));
    });
}

BasicValue writeLine(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    return changeLine(runtime, call, BasicFileLineChange::replace);
}

BasicValue insertLine(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    return changeLine(runtime, call, BasicFileLineChange::insert);
}

BasicValue getSettingsFilePath(BasicRuntime& runtime, const BasicBuiltinCall&)
{
    // Names the file after the base folder: "/home/u/Game" gives "/home/u/Game/Game.settings". At
    // the root, or with an empty name, the fixed default name is used.
    const fs::path folder = basicBaseFolder(runtime.workingDirectory);
    std::string name = folder == folder.root_path() ? std::string() : folder.filename().string();
    if (name.empty()) name = "DidirOdizu";
    return pathText(folder / (name + ".settings"));
}

BasicValue getTemporaryFilePath(BasicRuntime&, const BasicBuiltinCall&)
{
    fs::path folder;
    try {
        // If the private temporary folder cannot be obtained, its path is computed from
        // XDG_RUNTIME_DIR and the effective user id without creating it.
        folder = BasicTemporaryFolder::privateFolder();
    } catch (const BasicPlatformError&) {
        folder = BasicTemporaryFolder::privateFolderPath(std::getenv("XDG_RUNTIME_DIR"), ::geteuid());
    }
    const fs::path path = folder / ("ORV-" + BasicUUID::randomText() + ".tmp");
    // O_EXCL with O_NOFOLLOW creates a new empty file, with owner-only permissions, only when
    // nothing exists at the path. The path is returned whether or not creation succeeded.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd); // a failure to create the file is not reported
    return pathText(path);
}

} // namespace

void registerFileBuiltins(BasicBuiltinTable& table)
{
    // Registers the members under their full dotted names.
    table.addMember("File.ReadContents", readContents);
    table.addMember("File.WriteContents", writeContents);
    table.addMember("File.AppendContents", appendContents);
    table.addMember("File.Exists", exists);
    table.addMember("File.DeleteFile", deleteItem);
    table.addMember("File.DeleteDirectory", deleteItem);
    table.addMember("File.CreateDirectory", createDirectory);
    table.addMember("File.CopyFile", copyFile);
    table.addMember("File.GetFileName", getFileName);
    table.addMember("File.GetParentDirectory", getParentDirectory);
    table.addMember("File.GetExtension", getExtension);
    table.addMember("File.GetSize", getSize);
    table.addMember("File.GetFiles", getFiles);
    table.addMember("File.GetDirectories", getDirectories);
    table.addMember("File.ReadLine", readLine);
    table.addMember("File.WriteLine", writeLine);
    table.addMember("File.InsertLine", insertLine);
    table.addMember("File.GetSettingsFilePath", getSettingsFilePath);
    table.addMember("File.GetTemporaryFilePath", getTemporaryFilePath);
}
