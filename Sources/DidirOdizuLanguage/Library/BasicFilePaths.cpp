/*
 * Turns a program's path text into a file system path. resolvedFileURL expands a leading tilde,
 * keeps absolute paths and turns backslashes into slashes. For relative and drive-letter paths it
 * searches the base folder for an existing item, one component at a time without regard to case,
 * and tries several fallback names for drive paths. When nothing exists it returns the plain
 * joined path under the base folder. Both entry points also have runtime overloads that use the
 * runtime's working directory.
 */
#include "Library/BasicFilePaths.hpp"

#include "Core/BasicRuntime.hpp"
#include "Foundation/BasicFileLocations.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Foundation/BasicUserDirectories.hpp"

#include <algorithm>
#include <system_error>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The home folder of the user `name`, or nothing when there is no such user.
std::optional<std::string> homeOfUser(const std::string& name)
{
    // sysconf returns -1 when there is no fixed limit, and 16384 bytes is used instead.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry { };
    struct passwd* found = nullptr;
    // A lookup error, an unknown user and a missing home folder all give nothing.
    if (::getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr)
        return std::nullopt;
    return std::string(found->pw_dir);
}

// "~" and "~/x" become the user's home folder, "~name/x" that user's; anything else is unchanged.
std::string expandingTilde(std::string_view text)
{
    if (text.empty() || text.front() != '~') return std::string(text);
    const std::size_t slash = text.find('/');
    // For "~bob/x" the slash is at 4 and the user is "bob". For "~" and "~/x" the user is empty,
    // which means the current user.
    const std::string user(text.substr(1, slash == std::string_view::npos ? std::string_view::npos : slash - 1));
    std::optional<std::string> home;
    if (user.empty())
        home = BasicUserDirectories::homeDirectory().string();
    else
        home = homeOfUser(user);
    if (!home) return std::string(text);
    std::string expanded = *home;
    if (slash != std::string_view::npos) {
        while (!expanded.empty() && expanded.back() == '/') expanded.pop_back();
        expanded += text.substr(slash);
    }
    return expanded.empty() ? std::string("/") : expanded;
}

std::vector<std::string_view> splitComponents(std::string_view text)
{
    std::vector<std::string_view> components;
    std::size_t start = 0;
    // The <= lets the part after the last slash be taken. Empty pieces from leading, trailing or
    // doubled slashes are dropped, so "/a//b/" gives "a" and "b".
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) components.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

bool isWindowsDrivePath(std::string_view text)
{
    return text.size() >= 3 && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z')) &&
        text[1] == ':' && text[2] == '/';
}

bool namesEqualIgnoringCase(std::string_view a, std::string_view b)
{
    // Plain ASCII names are compared directly. Other names are NFC-normalized and then lowercased,
    // so composed and decomposed accents match.
    if (BasicUnicode::isASCII(a) && BasicUnicode::isASCII(b)) return BasicUnicode::equalsIgnoringASCIICase(a, b);
    return BasicUnicode::lowercased(BasicUnicode::nfc(a)) == BasicUnicode::lowercased(BasicUnicode::nfc(b));
}

bool itemExists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(path, error);
}

// The first existing candidate found by the case-insensitive lookup, if any.
std::optional<fs::path> firstExisting(const fs::path& base, std::string_view candidate)
{
    std::optional<fs::path> found = caseInsensitiveProjectURL(base, candidate);
    if (found && itemExists(*found)) return found;
    return std::nullopt;
}

std::string joined(const std::vector<std::string_view>& components)
{
    std::string text;
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i > 0) text += '/';
        text += components[i];
    }
    return text;
}

} // namespace

std::optional<fs::path> caseInsensitiveProjectURL(const fs::path& workingDirectory, std::string_view pathText)
{
    std::vector<std::string_view> components = splitComponents(pathText);
    // "." components are dropped, and any ".." rejects the path, so the search never climbs out of
    // the base folder.
    std::erase(components, std::string_view("."));
    if (std::find(components.begin(), components.end(), std::string_view("..")) != components.end())
        return std::nullopt;

    fs::path current = basicBaseFolder(workingDirectory);
    for (std::string_view component : components) {
        fs::path exact = current / std::string(component);
        // The exact name is tried first, and the folder is listed only when that name does not
        // exist.
        if (itemExists(exact)) {
            current = std::move(exact);
            continue;
        }
        std::error_code error;
        fs::directory_iterator listing(current, error);
        if (error) return std::nullopt;
        std::optional<fs::path> match;
        for (const fs::directory_entry& entry : listing) {
            const std::string name = entry.path().filename().string();
            // Hidden entries are never matched.
            if (!name.empty() && name.front() == '.') continue;
            // The first entry matching in listing order wins when several names differ only in
            // case.
            if (namesEqualIgnoringCase(name, component)) {
                match = entry.path();
                break;
            }
        }
        if (!match) return std::nullopt;
        current = std::move(*match);
    }
    return basicStandardizedPath(current);
}

fs::path resolvedFileURL(const fs::path& workingDirectory, std::string_view pathText)
{
    std::string text = expandingTilde(pathText);
    // A path that is absolute after tilde expansion is only standardized, with no case search.
    if (!text.empty() && text.front() == '/') return basicStandardizedPath(text);

    std::replace(text.begin(), text.end(), '\\', '/');
    const fs::path base = basicBaseFolder(workingDirectory);

    if (isWindowsDrivePath(text)) {
        // "C:/Users/me/pic.png" gives rest "Users/me/pic.png" and name "pic.png". The candidates
        // are "Users/me/pic.png" (twice), "pic.png", "Assets/pic.png", "Images/pic.png" and
        // "Resources/pic.png", tried in that order.
        const std::string rest = text.substr(3);
        const std::vector<std::string_view> components = splitComponents(rest);
        const std::string name = components.empty() ? rest : std::string(components.back());
        std::vector<std::string> candidates;
        if (components.size() >= 2) candidates.push_back(joined(components));
        candidates.push_back(rest);
        candidates.push_back(name);
        for (const char* folder : {"Assets/", "Images/", "Resources/"}) candidates.push_back(folder + name);
        for (const std::string& candidate : candidates) {
            if (std::optional<fs::path> found = firstExisting(base, candidate)) return *found;
        }
        // When no candidate exists, the drive letter is dropped and the path is placed under the
        // base folder.
        return basicStandardizedPath(base / joined(components));
    }

    // Text that began with a backslash is absolute after conversion; "\data\x.txt" becomes
    // "/data/x.txt".
    if (!text.empty() && text.front() == '/') return basicStandardizedPath(text);

    // Relative text is first looked up case-insensitively; when that fails it is joined under the
    // base folder, with empty components removed.
    if (std::optional<fs::path> found = firstExisting(base, text)) return *found;
    return basicStandardizedPath(base / joined(splitComponents(text)));
}

std::optional<fs::path> caseInsensitiveProjectURL(const BasicRuntime& runtime, std::string_view pathText)
{
    return caseInsensitiveProjectURL(runtime.workingDirectory, pathText);
}

fs::path resolvedFileURL(const BasicRuntime& runtime, std::string_view pathText)
{
    return resolvedFileURL(runtime.workingDirectory, pathText);
}
