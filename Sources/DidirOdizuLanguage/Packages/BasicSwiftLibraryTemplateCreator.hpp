#pragma once
// Writes a new native (.swlib) package from a starter into the "Extensions" folder of the
// product's source checkout, whose root package it depends on by a relative path.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Packages/BasicSwiftLibraryStarter.hpp"

class BasicSwiftLibraryTemplateError : public std::runtime_error {
public:
    enum class Case { invalidInput, alreadyExists };
    static BasicSwiftLibraryTemplateError invalidInput(const std::string& message)
    {
        return {Case::invalidInput, message};
    }
    static BasicSwiftLibraryTemplateError alreadyExists(const std::string& name)
    {
        return {Case::alreadyExists,
                "A library named " + name +
                    " already exists. Choose another namespace or rename the existing package."};
    }
    Case errorCase() const { return case_; }

private:
    BasicSwiftLibraryTemplateError(Case errorCase, const std::string& message)
        : std::runtime_error(message), case_(errorCase)
    {
    }
    Case case_;
};

struct BasicSwiftLibraryTemplateCreator {
    BasicSwiftLibraryTemplateCreator() = delete;

    // The checkout (a folder with Package.swift and Sources/DidirOdizuLanguage) at or above the
    // source file, else at or above the current folder; at most 12 folders up from each.
    static std::optional<std::filesystem::path> locateOrvantaProjectRoot(std::string_view sourceFile);

    // "<checkout>/Extensions/<namespace>.swlib"; nothing stays behind on failure. Throws
    // BasicSwiftLibraryTemplateError and file errors.
    static std::filesystem::path create(std::string_view name, std::string_view namespaceName, std::string_view author,
                                        std::string_view summary, BasicSwiftLibraryStarter starter,
                                        const std::filesystem::path& checkout);
};
