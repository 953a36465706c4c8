/*
 * Maps each module error kind to a fixed user-facing message that becomes what(), so a kind and
 * its text always agree.
 */
#include "Packages/BasicModuleError.hpp"

BasicModuleError::BasicModuleError(Kind kind) : std::runtime_error(description(kind)), kind_(kind) { }

std::string BasicModuleError::description(Kind kind)
{
    switch (kind) {
    case Kind::invalidName: return "Import requires a non-empty module name.";
    case Kind::pathOutsideProject: return "Module imports must remain inside the current project folder.";
    case Kind::invalidExtension: return "BASIC modules must use the .sb extension.";
    case Kind::sourceTooLarge: return "The BASIC module exceeds the 2 MB source limit.";
    case Kind::invalidSource: return "The BASIC module is empty or is not valid UTF-8 text.";
    case Kind::tooManyModules: return "The project imports more than the 64-module safety limit.";
    }
    // Reached only for a value outside the enumerators, giving an empty message.
    return {};
}
