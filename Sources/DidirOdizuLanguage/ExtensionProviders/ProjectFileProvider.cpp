#include "ExtensionProviders/ProjectFileProvider.hpp"

#include "Core/BasicArgumentReaders.hpp"
#include "Core/NativeExtensionError.hpp"
#include "ExtensionProviders/FileProviderOperations.hpp"
#include "ExtensionProviders/NativeExtensionSupport.hpp"
#include "Foundation/BasicFileOperations.hpp"
#include "Foundation/BasicPlatformError.hpp"

#include <functional>

namespace fs = std::filesystem;
namespace ops = BasicFileOperations;

namespace {

// Runs the operation; its failure becomes "<prefix> failed: <description>".
BasicRuntimeValue attempt(const std::string& prefix, const std::function<BasicRuntimeValue()>& work)
{
    try {
        return work();
    } catch (const BasicPlatformError& error) {
        throw NativeExtensionError::operation(prefix + " failed: " + error.what());
    } catch (const std::filesystem::filesystem_error& error) {
        throw NativeExtensionError::operation(prefix + " failed: " + error.code().message() + ".");
    }
}

const BasicRuntimeValue done = BasicRuntimeValue::string("");

} // namespace

std::optional<BasicRuntimeValue> ProjectFileProvider::invoke(const std::string& member,
                                                             const std::vector<BasicRuntimeValue>& arguments)
{
    const std::string lower = lowercasedMember(member);
    const auto path = [&](std::size_t index) {
        return projectURL(argString(arguments, index, member), workingDirectory_);
    };

    if (lower == "fileexists") {
        std::error_code ignored;
        return BasicRuntimeValue::boolean(fs::exists(fs::status(path(0), ignored)));
    }
    if (lower == "read") {
        const fs::path file = path(0);
        return attempt("Files.Read", [&] { return BasicRuntimeValue::string(ops::readText(file)); });
    }
    if (lower == "write") {
        const fs::path file = path(0);
        const std::string text = argString(arguments, 1, member);
        return attempt("Files.Write", [&] {
            FileProviderOperations::requireReplaceable(workingDirectory_, file);
            ops::createParentFolders(file);
            ops::writeAtomically(file, text);
            return done;
        });
    }
    if (lower == "renamefile") {
        const fs::path file = path(0);
        const std::string newName = argString(arguments, 1, member);
        const fs::path destination = newName.find('/') != std::string::npos ? projectURL(newName, workingDirectory_)
                                                                            : projectURL(newName, file.parent_path());
        return attempt("Files.RenameFile", [&] {
            FileProviderOperations::requireReplaceable(workingDirectory_, file);
            FileProviderOperations::renameWithoutReplacing(file, destination);
            return done;
        });
    }
    if (lower == "relocate") {
        const fs::path source = path(0);
        const fs::path destination = path(1);
        return attempt("Files.ReLocate", [&] {
            FileProviderOperations::transfer(workingDirectory_, source, destination, true);
            return done;
        });
    }
    if (lower == "deletefile" || lower == "deletedirectory") {
        const fs::path target = path(0);
        return attempt("Files." + member, [&] {
            FileProviderOperations::remove(workingDirectory_, target);
            return done;
        });
    }
    if (lower == "createdirectory") {
        const fs::path folder = path(0);
        return attempt("Files.CreateDirectory", [&] {
            ops::createFolder(folder);
            return done;
        });
    }
    return std::nullopt;
}
