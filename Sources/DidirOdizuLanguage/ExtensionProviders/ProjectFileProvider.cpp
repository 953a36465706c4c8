/*
 * Carries out the file members on paths resolved against the provider's working directory. invoke
 * looks the member up in a table built once, and each handler reads its path arguments through
 * ProjectFileProvider::path. The file work then runs inside attempt, so platform and filesystem
 * errors reach the program as NativeExtensionError messages that name the member. Handlers that
 * change the disk return the empty string on success, and FileExists reports a failed status
 * lookup as false rather than as an error.
 */
#include "ExtensionProviders/ProjectFileProvider.hpp"

#include "Core/BasicArgumentReaders.hpp"
#include "Core/BasicProviderMembers.hpp"
#include "Core/NativeExtensionError.hpp"
#include "ExtensionProviders/FileProviderOperations.hpp"
#include "ExtensionProviders/NativeExtensionSupport.hpp"
#include "Foundation/BasicFileOperations.hpp"
#include "Foundation/BasicPlatformError.hpp"

#include <functional>
#include <utility>

namespace fs = std::filesystem;
namespace ops = BasicFileOperations;

namespace {

// Runs the operation; its failure becomes "<prefix> failed: <description>".
BasicRuntimeValue attempt(const std::string& prefix, const std::function<BasicRuntimeValue()>& work)
{
    // Only BasicPlatformError and filesystem_error are rewritten; any other exception passes
    // through unchanged. Example: a filesystem error whose code message is "No such file or
    // directory" during Files.Read becomes "Files.Read failed: No such file or directory."
    try {
        return work();
    } catch (const BasicPlatformError& error) {
        throw NativeExtensionError::operation(prefix + " failed: " + error.what());
    } catch (const std::filesystem::filesystem_error& error) {
        throw NativeExtensionError::operation(prefix + " failed: " + error.code().message() + ".");
    }
}

// The result of every handler that only changes the file system.
const BasicRuntimeValue done = BasicRuntimeValue::string("");

using Provider = const ProjectFileProvider;
using Arguments = std::vector<BasicRuntimeValue>;

BasicRuntimeValue fileExists(Provider& provider, const std::string& member, const Arguments& arguments)
{
    std::error_code ignored;
    // status is given an error_code, so an unreadable path or a dangling link yields false instead
    // of throwing.
    return BasicRuntimeValue::boolean(fs::exists(fs::status(provider.path(arguments, 0, member), ignored)));
}

BasicRuntimeValue read(Provider& provider, const std::string& member, const Arguments& arguments)
{
    const fs::path file = provider.path(arguments, 0, member);
    return attempt("Files.Read", [&] { return BasicRuntimeValue::string(ops::readText(file)); });
}

BasicRuntimeValue write(Provider& provider, const std::string& member, const Arguments& arguments)
{
    const fs::path file = provider.path(arguments, 0, member);
    const std::string text = argString(arguments, 1, member);
    return attempt("Files.Write", [&] {
        // The replace check runs before any parent folder is created, so a refused target leaves
        // no new folders behind.
        FileProviderOperations::requireReplaceable(provider.workingDirectory(), file);
        ops::createParentFolders(file);
        ops::writeAtomically(file, text);
        return done;
    });
}

BasicRuntimeValue renameFile(Provider& provider, const std::string& member, const Arguments& arguments)
{
    const fs::path file = provider.path(arguments, 0, member);
    const std::string newName = argString(arguments, 1, member);
    // A name containing a slash is a project path from the working directory, and a bare name
    // stays in the file's own folder. Example: for file docs/a.txt, "b.txt" becomes docs/b.txt,
    // while "out/b.txt" becomes <working directory>/out/b.txt.
    const fs::path destination = newName.find('/') != std::string::npos
        ? projectURL(newName, provider.workingDirectory())
        : projectURL(newName, file.parent_path());
    return attempt("Files.RenameFile", [&] {
        FileProviderOperations::requireReplaceable(provider.workingDirectory(), file);
        FileProviderOperations::renameWithoutReplacing(file, destination);
        return done;
    });
}

BasicRuntimeValue relocate(Provider& provider, const std::string& member, const Arguments& arguments)
{
    const fs::path source = provider.path(arguments, 0, member);
    const fs::path destination = provider.path(arguments, 1, member);
    return attempt("Files.ReLocate", [&] {
        FileProviderOperations::transfer(provider.workingDirectory(), source, destination, true);
        return done;
    });
}

BasicRuntimeValue remove(Provider& provider, const std::string& member, const Arguments& arguments)
{
    const fs::path target = provider.path(arguments, 0, member);
    // The prefix uses the member name as the handler receives it, so DeleteFile and
    // DeleteDirectory share this handler yet each failure names its own member.
    return attempt("Files." + member, [&] {
        FileProviderOperations::remove(provider.workingDirectory(), target);
        return done;
    });
}

BasicRuntimeValue createDirectory(Provider& provider, const std::string& member, const Arguments& arguments)
{
    const fs::path folder = provider.path(arguments, 0, member);
    return attempt("Files.CreateDirectory", [&] {
        ops::createFolder(folder);
        return done;
    });
}

const BasicProviderMembers<Provider>& members()
{
    // Built once on first use; DeleteFile and DeleteDirectory map to the same handler.
    static const BasicProviderMembers<Provider> rows = {
        {"FileExists", fileExists},
        {"Read", read},
        {"Write", write},
        {"RenameFile", renameFile},
        {"ReLocate", relocate},
        {"DeleteFile", remove},
        {"DeleteDirectory", remove},
        {"CreateDirectory", createDirectory},
    };
    return rows;
}

} // namespace

fs::path ProjectFileProvider::path(const std::vector<BasicRuntimeValue>& arguments, std::size_t index,
                                   const std::string& member) const
{
    // argString throws when the argument is missing, so a handler that reads a path fails before
    // it touches the disk.
    return projectURL(argString(arguments, index, member), workingDirectory_);
}

std::optional<BasicRuntimeValue> ProjectFileProvider::invoke(const std::string& member,
                                                             const std::vector<BasicRuntimeValue>& arguments)
{
    // as_const hands the handlers a const provider, which the const Provider alias requires.
    return basicAnswerMember(members(), std::as_const(*this), member, arguments);
}

std::vector<std::string> ProjectFileProvider::memberNames() { return members().names(); }
