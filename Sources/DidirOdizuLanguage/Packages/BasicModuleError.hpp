#pragma once
// Errors of the module resolver and reader; what() is the user-facing description.
#include <stdexcept>
#include <string>

class BasicModuleError : public std::runtime_error {
public:
    enum class Kind {
        invalidName,
        pathOutsideProject,
        invalidExtension,
        sourceTooLarge,
        invalidSource,
        tooManyModules
    };

    explicit BasicModuleError(Kind kind);

    Kind kind() const noexcept { return kind_; }

    static std::string description(Kind kind);

private:
    Kind kind_;
};
