#pragma once
// The failures of packing and installing shared projects that are not plain file-system errors.
#include <exception>
#include <string>

class BasicProjectArchiveError : public std::exception {
public:
    enum class Case { invalidArchive, archiveTooLarge, archiveToolFailed };

    explicit BasicProjectArchiveError(Case errorCase);

    Case errorCase() const noexcept { return case_; }
    // The text users see.
    const char* what() const noexcept override { return description_.c_str(); }

private:
    Case case_;
    std::string description_;
};
