#pragma once
// Hands a link or a path to the desktop's opener, xdg-open, found on PATH. It is started
// directly (no shell) with the target as its only argument, inherits only standard input,
// output and error, and is reaped in the background without being waited for.
#include <string>

namespace BasicExternalOpener {

enum class Outcome { started, openerMissing };

// Throws BasicPlatformError when the opener exists but could not be started.
Outcome open(const std::string& target);

// The executable xdg-open on PATH, or the empty text.
std::string openerPath();

} // namespace BasicExternalOpener
