#pragma once
// Texts written for another desktop, worded for this one: "macOS" → "Linux", "Finder" → "file
// manager", "this Mac" → "this computer", any other "Mac" → "computer", "Keychain" → "keyring",
// Apple's controller framework → SDL's. The one place for them in the application.
#include <QString>

namespace OrvantaPlatformWording {
QString worded(QString text);
} // namespace OrvantaPlatformWording
