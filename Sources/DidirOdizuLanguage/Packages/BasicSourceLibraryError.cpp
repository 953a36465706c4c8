/*
 * Each factory builds one error kind with a fixed description that what() returns. Only
 * invalidManifest keeps its caller's text, both as message() and after a prefix in the
 * description; the other kinds store an empty message.
 */
#include "Packages/BasicSourceLibraryError.hpp"

BasicSourceLibraryError::BasicSourceLibraryError(Kind kind, const std::string& description, std::string message)
    : std::runtime_error(description), kind_(kind), message_(std::move(message))
{
}

BasicSourceLibraryError BasicSourceLibraryError::invalidManifest(const std::string& message)
{
    // For example, invalidManifest("x") gives what() "Invalid .sblib manifest: x" and message()
    // "x".
    return BasicSourceLibraryError(Kind::invalidManifest, "Invalid .sblib manifest: " + message, message);
}

BasicSourceLibraryError BasicSourceLibraryError::unsafeEntry()
{
    return BasicSourceLibraryError(Kind::unsafeEntry, "The .sblib entry path must stay inside its package.", {});
}

BasicSourceLibraryError BasicSourceLibraryError::missingSource()
{
    return BasicSourceLibraryError(Kind::missingSource, "The .sblib source file is missing.", {});
}

BasicSourceLibraryError BasicSourceLibraryError::sourceTooLarge()
{
    return BasicSourceLibraryError(Kind::sourceTooLarge, "The .sblib source exceeds the 2 MB package limit.", {});
}
