/*
 * Implements the FilePlus members: whole-file reads and writes, single-line reads and edits,
 * copies, moves, deletes and sorted folder listings. `invoke` lower-cases the member name and
 * looks it up in a static table of functions. Each row resolves its path arguments through
 * `path()` against the working directory, does its file work and answers true or a value. Any
 * exception is caught in `invoke`, its description is stored in the settings under `lastErrorKey`,
 * and the error is rethrown with the member named. The read-only LastError property reads that
 * stored text back.
 */
#include "ExtensionProviders/FileOperationsCompatibilityProvider.hpp"

#include "Core/BasicArgumentReaders.hpp"
#include "Core/BasicProviderMembers.hpp"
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
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;
namespace ops = BasicFileOperations;

namespace {

// Shared answer for members whose only result is success; failures throw instead.
const BasicRuntimeValue yes = BasicRuntimeValue::boolean(true);

// Sorted by name in the standard order (runs of digits by value), numbered from 1.
BasicRuntimeValue listing(std::vector<fs::path> paths)
{
    // Only the last path component is compared, so in GetAllFiles the folders and files end up
    // interleaved by name. The stable sort keeps names that compare equal in the order
    // `listFolder` gave them.
    std::stable_sort(paths.begin(), paths.end(), [](const fs::path& a, const fs::path& b) {
        return BasicUnicode::standardCompare(a.filename().string(), b.filename().string()) < 0;
    });
    BasicRuntimeValue::Array array;
    for (std::size_t i = 0; i < paths.size(); ++i)
        array.emplace(std::to_string(i + 1), BasicRuntimeValue::string(paths[i].string()));
    return BasicRuntimeValue::array(std::move(array));
}

// Folders come first and files after, but `listing` re-sorts them, so this order does not reach
// the caller.
std::vector<fs::path> allEntries(const fs::path& folder)
{
    std::vector<fs::path> entries = ops::listFolder(folder, true);
    const std::vector<fs::path> files = ops::listFolder(folder, false);
    entries.insert(entries.end(), files.begin(), files.end());
    return entries;
}

// Any line number below 1 becomes 1, so 0 and -3 both address the first line.
std::int64_t lineNumber(double value) { return std::max<std::int64_t>(1, truncatedInteger(value)); }

fs::path newTemporaryFile()
{
    // A random UUID in the name makes clashes unlikely, and `O_EXCL` below turns any clash into an
    // error.
    const fs::path path = BasicTemporaryFolder::privateFolder() / ("DidirOdizu-" + BasicUUID::randomText() + ".tmp");
    // `O_EXCL` fails if the name already exists, and `O_NOFOLLOW` refuses a symbolic link as the
    // last component. Mode 0600 limits access to the owner. The file is created empty and closed,
    // so the returned path names a file that exists.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw BasicPlatformError("Could not create the file " + BasicFileWriting::quoted(path), errno);
    ::close(fd);
    return path;
}

using Provider = const FileOperationsCompatibilityProvider;
using Arguments = std::vector<BasicRuntimeValue>;

BasicRuntimeValue appendContents(Provider& provider, const std::string& member, const Arguments& arguments)
{
    // The path is read before the text, so a bad path argument is reported first.
    const fs::path file = provider.path(arguments, 0, member);
    const std::string text = argString(arguments, 1, member);
    ops::createParentFolders(file);
    // This open only creates the file if it is missing and checks that it can be written.
    // `O_NONBLOCK` makes a write-only open of a FIFO with no reader fail instead of waiting.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) throw BasicPlatformError("Could not open the file " + BasicFileWriting::quoted(file), errno);
    ::close(fd);
    ops::appendToFile(file, text);
    return yes;
}

BasicRuntimeValue writeContents(Provider& provider, const std::string& member, const Arguments& arguments)
{
    // Unlike AppendContents, the text is read first, so a missing text argument is reported before
    // a bad path.
    const std::string text = argString(arguments, 1, member);
    const fs::path file = provider.path(arguments, 0, member);
    // Protected locations are refused before anything is written.
    FileProviderOperations::requireReplaceable(provider.workingDirectory(), file);
    ops::writeAtomically(file, text);
    return yes;
}

// `Test` chooses what counts as present. The error code is ignored, and any failed status has a
// type that `fs::exists` treats as false. Because `fs::status` follows links, a dangling link
// answers false.
template <bool (*Test)(const fs::file_status&)>
BasicRuntimeValue exists(Provider& provider, const std::string& member, const Arguments& arguments)
{
    std::error_code ignored;
    return BasicRuntimeValue::boolean(Test(fs::status(provider.path(arguments, 0, member), ignored)));
}
bool isAnything(const fs::file_status& status) { return fs::exists(status); }
bool isFolder(const fs::file_status& status) { return fs::is_directory(status); }

template <bool Move>
BasicRuntimeValue transfer(Provider& provider, const std::string& member, const Arguments& arguments)
{
    // The source is resolved before the destination, so its argument error comes first.
    const fs::path source = provider.path(arguments, 0, member);
    FileProviderOperations::transfer(provider.workingDirectory(), source, provider.path(arguments, 1, member), Move);
    return yes;
}

BasicRuntimeValue remove(Provider& provider, const std::string& member, const Arguments& arguments)
{
    FileProviderOperations::remove(provider.workingDirectory(), provider.path(arguments, 0, member));
    return yes;
}

BasicRuntimeValue createDirectory(Provider& provider, const std::string& member, const Arguments& arguments)
{
    ops::createFolder(provider.path(arguments, 0, member));
    return yes;
}

BasicRuntimeValue fileExtension(Provider& provider, const std::string& member, const Arguments& arguments)
{
    // `extension()` keeps the leading dot, which `substr(1)` drops. For example, "archive.tar.gz"
    // gives ".gz" and then "gz"; a name without an extension gives "".
    const std::string extension = provider.path(arguments, 0, member).extension().string();
    return BasicRuntimeValue::string(extension.empty() ? extension : extension.substr(1));
}

BasicRuntimeValue readLine(Provider& provider, const std::string& member, const Arguments& arguments)
{
    // The whole file is read, and `basicLineOfText` picks out the requested line.
    const std::string text = ops::readText(provider.path(arguments, 0, member));
    return BasicRuntimeValue::string(basicLineOfText(text, lineNumber(argNumber(arguments, 1, member))));
}

// `Change` selects whether the new contents replace the line or are inserted at it. In both cases
// the whole file is read and written back.
template <BasicFileLineChange Change>
BasicRuntimeValue changeLine(Provider& provider, const std::string& member, const Arguments& arguments)
{
    const fs::path file = provider.path(arguments, 0, member);
    const std::string text = ops::readText(file);
    const std::int64_t line = lineNumber(argNumber(arguments, 1, member));
    const std::string contents = argString(arguments, 2, member);
    ops::writeAtomically(file, basicTextWithLineChanged(file, &text, line, contents, Change));
    return yes;
}

// The table is built once, on the first call, as a function-local static. DeleteFile and
// DeleteDirectory share `remove`, so either one deletes a file or a folder with its contents.
const BasicProviderMembers<Provider>& members()
{
    using Value = BasicRuntimeValue;
    static const BasicProviderMembers<Provider> rows = {
        {"AppendContents", appendContents},
        {"ReadContents",
         [](Provider& p, const std::string& m, const Arguments& a) {
             return Value::string(ops::readText(p.path(a, 0, m)));
         }},
        {"WriteContents", writeContents},
        {"FileExists", exists<isAnything>},
        {"DirectoryExists", exists<isFolder>},
        {"CopyFile", transfer<false>},
        {"MoveFile", transfer<true>},
        {"DeleteFile", remove},
        {"DeleteDirectory", remove},
        {"CreateDirectory", createDirectory},
        {"GetFileExtension", fileExtension},
        {"GetFileName",
         [](Provider& p, const std::string& m, const Arguments& a) {
             return Value::string(p.path(a, 0, m).filename().string());
         }},
        {"GetParentDirectory",
         [](Provider& p, const std::string& m, const Arguments& a) {
             return Value::string(p.path(a, 0, m).parent_path().string());
         }},
        {"GetTemporaryFilePath", [](auto&, auto&, auto&) { return Value::string(newTemporaryFile().string()); }},
        {"GetNumberOfLines",
         [](Provider& p, const std::string& m, const Arguments& a) {
             // Answers the number of entries `splitLines` produces for the file's text.
             return Value::number(static_cast<double>(ops::splitLines(ops::readText(p.path(a, 0, m))).size()));
         }},
        {"ReadLine", readLine},
        {"WriteLine", changeLine<BasicFileLineChange::replace>},
        {"InsertLine", changeLine<BasicFileLineChange::insert>},
        {"GetFiles",
         [](Provider& p, const std::string& m, const Arguments& a) {
             return listing(ops::listFolder(p.path(a, 0, m), false));
         }},
        {"GetDirectories",
         [](Provider& p, const std::string& m, const Arguments& a) {
             return listing(ops::listFolder(p.path(a, 0, m), true));
         }},
        {"GetAllFiles",
         [](Provider& p, const std::string& m, const Arguments& a) { return listing(allEntries(p.path(a, 0, m))); }},
    };
    return rows;
}

const BasicProviderProperties<Provider>& properties()
{
    // LastError has no writer (nullptr), so scripts can only read it. It answers "" when nothing
    // has been stored.
    static const BasicProviderProperties<Provider> rows = {
        {"LastError",
         {[](Provider&) {
              return BasicRuntimeValue::string(
                  BasicSettingsStore::readString(FileOperationsCompatibilityProvider::lastErrorKey, ""));
          },
          nullptr}},
    };
    return rows;
}

} // namespace

fs::path FileOperationsCompatibilityProvider::path(const std::vector<BasicRuntimeValue>& arguments, std::size_t index,
                                                   const std::string& member) const
{
    // Relative arguments are resolved by `projectURL` against the working directory given at
    // construction.
    return projectURL(argString(arguments, index, member), workingDirectory_);
}

std::optional<BasicRuntimeValue> FileOperationsCompatibilityProvider::value(const std::string& property)
{
    // `as_const` selects the const provider, which is the type the property table is written for.
    return basicReadProperty(properties(), std::as_const(*this), property);
}

std::optional<BasicRuntimeValue>
FileOperationsCompatibilityProvider::invoke(const std::string& member, const std::vector<BasicRuntimeValue>& arguments)
{
    // An unknown member answers nullopt rather than throwing, which leaves the call unhandled.
    const auto* row = members().find(lowercasedMember(member));
    if (!row) return std::nullopt;
    try {
        // The member is passed as the caller spelled it, so error messages repeat that spelling.
        return (*row)(*this, member, arguments);
    } catch (const std::exception& error) {
        const std::string description = error.what();
        // A failure to store the description is swallowed so that it cannot replace the original
        // error.
        try {
            BasicSettingsStore::write(lastErrorKey, description);
        } catch (...) {
            // The failure itself is still reported below.
        }
        throw NativeExtensionError::operation("Files." + member + " failed: " + description);
    }
}

// Lists the same names `invoke` accepts.
std::vector<std::string> FileOperationsCompatibilityProvider::memberNames() { return members().names(); }
