/*
 * Normalizes paths and decides whether a path names a folder that file members must protect: the
 * root, the program's base folder, any folder holding it, or the home folder. Each check compares
 * both the plain absolute path and the path with its parent links resolved, so reaching a
 * protected folder through a symbolic link still counts.
 */
#include "Foundation/BasicFileLocations.hpp"

#include "Foundation/BasicUserDirectories.hpp"

#include <system_error>

namespace fs = std::filesystem;

namespace {

fs::path resolved(const fs::path& path)
{
    std::error_code error;
    fs::path canonical = fs::weakly_canonical(path, error);
    // When canonicalizing fails, the path comes back unchanged instead of throwing.
    return error ? path : basicStandardizedPath(canonical);
}

std::string sentence(const std::string& what, const fs::path& path)
{
    return "File members never delete or overwrite " + what + " '" + path.string() + "'.";
}

} // namespace

fs::path basicResolvedParentPath(const fs::path& path)
{
    // A bare name or the root has no parent to resolve, so it comes back as given.
    if (!path.has_parent_path() || path == path.root_path()) return path;
    std::error_code error;
    fs::path parent = fs::weakly_canonical(path.parent_path(), error);
    if (error) return path;
    return basicStandardizedPath(parent / path.filename());
}

bool basicIsSameOrAncestor(const fs::path& folder, const fs::path& inner)
{
    auto f = folder.begin();
    auto i = inner.begin();
    // Walks the components of folder, and inner must match each one, so "/a" is an ancestor of
    // "/a/b" but not of "/ab".
    for (; f != folder.end(); ++f, ++i) {
        if (i == inner.end() || *f != *i) return false;
    }
    return true;
}

fs::path basicStandardizedPath(const fs::path& path)
{
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return fs::path(text);
}

fs::path basicBaseFolder(const fs::path& workingDirectory)
{
    std::error_code error;
    if (workingDirectory.empty()) {
        fs::path current = fs::current_path(error);
        // When the current directory cannot be read, the root folder is used as the base.
        return error ? fs::path("/") : basicStandardizedPath(current);
    }
    if (workingDirectory.is_absolute()) return basicStandardizedPath(workingDirectory);
    fs::path absolute = fs::absolute(workingDirectory, error);
    return basicStandardizedPath(error ? workingDirectory : absolute);
}

std::optional<std::string> basicProtectedLocationReason(const fs::path& workingDirectory, const fs::path& path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    const fs::path lexical = basicStandardizedPath(error ? path : absolute);
    const fs::path linked = basicResolvedParentPath(lexical);
    if (lexical == lexical.root_path() || linked == linked.root_path()) return sentence("the root folder", lexical);

    const fs::path base = basicBaseFolder(workingDirectory);
    const fs::path realBase = resolved(base);
    // Each candidate is compared with the base as given and with its resolved form, so a base
    // reached through a link still matches.
    for (const fs::path& candidate : {lexical, linked}) {
        if (candidate == base || candidate == realBase) return sentence("the program's own folder", lexical);
        if (basicIsSameOrAncestor(candidate, base) || basicIsSameOrAncestor(candidate, realBase))
            return sentence("the folder that holds the program's folder", lexical);
    }

    const fs::path home = basicStandardizedPath(BasicUserDirectories::homeDirectory());
    // An empty home skips this check; the resolved home is compared only with the parent-resolved
    // path.
    if (!home.empty() && (lexical == home || linked == home || linked == resolved(home)))
        return sentence("the home folder", lexical);
    return std::nullopt;
}
