#include "ExtensionProviders/FileOperationsCompatibilityProvider.hpp"

#include "Core/BasicArgumentReaders.hpp"
#include "Core/NativeExtensionError.hpp"
#include "ExtensionProviders/FileProviderOperations.hpp"
#include "ExtensionProviders/NativeExtensionSupport.hpp"
#include "Foundation/BasicFileOperations.hpp"
#include "Foundation/BasicFileWriting.hpp"
#include "Foundation/BasicPlatformError.hpp"
#include "Foundation/BasicSettingsStore.hpp"
#include "Foundation/BasicTemporaryFolder.hpp"
#include "Foundation/BasicUUID.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Library/BasicFileLines.hpp"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;
namespace ops = BasicFileOperations;

namespace {

const BasicRuntimeValue yes = BasicRuntimeValue::boolean(true);

// Sorted by name in the standard order (runs of digits by value), numbered from 1.
BasicRuntimeValue listing(std::vector<fs::path> paths)
{
    std::stable_sort(paths.begin(), paths.end(), [](const fs::path& a, const fs::path& b) {
        return BasicUnicode::standardCompare(a.filename().string(), b.filename().string()) < 0;
    });
    BasicRuntimeValue::Array array;
    for (std::size_t i = 0; i < paths.size(); ++i)
        array.emplace(std::to_string(i + 1), BasicRuntimeValue::string(paths[i].string()));
    return BasicRuntimeValue::array(std::move(array));
}

std::vector<fs::path> allEntries(const fs::path& folder)
{
    std::vector<fs::path> entries = ops::listFolder(folder, true);
    const std::vector<fs::path> files = ops::listFolder(folder, false);
    entries.insert(entries.end(), files.begin(), files.end());
    return entries;
}

std::int64_t lineNumber(double value) { return std::max<std::int64_t>(1, truncatedInteger(value)); }

fs::path newTemporaryFile()
{
    const fs::path path = BasicTemporaryFolder::privateFolder() / ("DidirOdizu-" + BasicUUID::randomText() + ".tmp");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw BasicPlatformError("Could not create the file " + BasicFileWriting::quoted(path), errno);
    ::close(fd);
    return path;
}

} // namespace

std::optional<BasicRuntimeValue> FileOperationsCompatibilityProvider::value(const std::string& property)
{
    if (lowercasedMember(property) != "lasterror") return std::nullopt;
    return BasicRuntimeValue::string(BasicSettingsStore::readString(lastErrorKey, ""));
}

std::optional<BasicRuntimeValue>
FileOperationsCompatibilityProvider::invoke(const std::string& member, const std::vector<BasicRuntimeValue>& arguments)
{
    const std::string lower = lowercasedMember(member);
    try {
        return perform(lower, member, arguments);
    } catch (const std::exception& error) {
        const std::string description = error.what();
        try {
            BasicSettingsStore::write(lastErrorKey, description);
        } catch (...) {
            // The failure itself is still reported below.
        }
        throw NativeExtensionError::operation("Files." + member + " failed: " + description);
    }
}

std::optional<BasicRuntimeValue>
FileOperationsCompatibilityProvider::perform(const std::string& lower, const std::string& member,
                                             const std::vector<BasicRuntimeValue>& arguments)
{
    const auto path = [&](std::size_t index) {
        return projectURL(argString(arguments, index, member), workingDirectory_);
    };

    if (lower == "appendcontents") {
        const fs::path file = path(0);
        const std::string text = argString(arguments, 1, member);
        ops::createParentFolders(file);
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd < 0) throw BasicPlatformError("Could not open the file " + BasicFileWriting::quoted(file), errno);
        ::close(fd);
        ops::appendToFile(file, text);
        return yes;
    }
    if (lower == "readcontents") return BasicRuntimeValue::string(ops::readText(path(0)));
    if (lower == "writecontents") {
        const std::string text = argString(arguments, 1, member);
        const fs::path file = path(0);
        FileProviderOperations::requireReplaceable(workingDirectory_, file);
        ops::writeAtomically(file, text);
        return yes;
    }
    if (lower == "fileexists" || lower == "directoryexists") {
        std::error_code ignored;
        const fs::file_status status = fs::status(path(0), ignored);
        return BasicRuntimeValue::boolean(lower == "fileexists" ? fs::exists(status) : fs::is_directory(status));
    }
    if (lower == "copyfile" || lower == "movefile") {
        const fs::path source = path(0);
        FileProviderOperations::transfer(workingDirectory_, source, path(1), lower == "movefile");
        return yes;
    }
    if (lower == "deletefile" || lower == "deletedirectory") {
        FileProviderOperations::remove(workingDirectory_, path(0));
        return yes;
    }
    if (lower == "createdirectory") {
        ops::createFolder(path(0));
        return yes;
    }
    if (lower == "getfileextension") {
        const std::string extension = path(0).extension().string();
        return BasicRuntimeValue::string(extension.empty() ? extension : extension.substr(1));
    }
    if (lower == "getfilename") return BasicRuntimeValue::string(path(0).filename().string());
    if (lower == "getparentdirectory") return BasicRuntimeValue::string(path(0).parent_path().string());
    if (lower == "gettemporaryfilepath") return BasicRuntimeValue::string(newTemporaryFile().string());
    if (lower == "getnumberoflines")
        return BasicRuntimeValue::number(static_cast<double>(ops::splitLines(ops::readText(path(0))).size()));
    if (lower == "readline") {
        const std::string text = ops::readText(path(0));
        return BasicRuntimeValue::string(basicLineOfText(text, lineNumber(argNumber(arguments, 1, member))));
    }
    if (lower == "writeline" || lower == "insertline") {
        const fs::path file = path(0);
        const std::string text = ops::readText(file);
        const std::int64_t line = lineNumber(argNumber(arguments, 1, member));
        const std::string contents = argString(arguments, 2, member);
        const auto change = lower == "writeline" ? BasicFileLineChange::replace : BasicFileLineChange::insert;
        ops::writeAtomically(file, basicTextWithLineChanged(file, &text, line, contents, change));
        return yes;
    }
    if (lower == "getfiles") return listing(ops::listFolder(path(0), false));
    if (lower == "getdirectories") return listing(ops::listFolder(path(0), true));
    if (lower == "getallfiles") return listing(allEntries(path(0)));
    return std::nullopt;
}
