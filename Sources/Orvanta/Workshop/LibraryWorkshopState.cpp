/*
 * Two state helpers: the user's display name from the account database, and the project root found
 * from this source file's path.
 */
#include "Workshop/LibraryWorkshopState.hpp"

#include "Packages/BasicSwiftLibraryTemplateCreator.hpp"

#include <pwd.h>
#include <unistd.h>

QString LibraryWorkshopState::fullUserName()
{
    const passwd* account = getpwuid(getuid());
    if (!account) return {};
    // The comment field's first item is the full name.
    const QString full =
        QString::fromLocal8Bit(account->pw_gecos ? account->pw_gecos : "").section(u',', 0, 0).trimmed();
    // The first comma-separated field of the comment, trimmed, is used, falling back to the login
    // name when it is empty.
    return full.isEmpty() ? QString::fromLocal8Bit(account->pw_name) : full;
}

std::optional<std::filesystem::path> LibraryWorkshopState::ownProjectRoot()
{
    // __FILE__ is this source file's path as the build saw it, so the result depends on where that
    // build took place.
    return BasicSwiftLibraryTemplateCreator::locateOrvantaProjectRoot(__FILE__);
}
