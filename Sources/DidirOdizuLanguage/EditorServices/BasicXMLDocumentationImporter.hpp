#pragma once
// Turns a .NET XML documentation file into a documentation-only completion dictionary.
#include "EditorServices/BasicLibraryManifest.hpp"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class BasicXMLDocumentationError : public std::runtime_error {
public:
    enum class Kind { unreadableFile, parseFailed, invalidIdentifiers, noUsableMembers };

    // "Could not read XML documentation file '<name>'."
    static BasicXMLDocumentationError unreadableFile(const std::string& fileName);
    // "Could not parse XML documentation: <message>"
    static BasicXMLDocumentationError parseFailed(const std::string& message);
    // "The XML documentation contains invalid BASIC identifiers: <a, b>."
    static BasicXMLDocumentationError invalidIdentifiers(const std::vector<std::string>& qualifiedNames);
    // "The XML file contained no usable public methods, properties, fields, or events."
    static BasicXMLDocumentationError noUsableMembers();

    Kind kind() const { return kind_; }
    std::string errorDescription() const { return what(); }

private:
    BasicXMLDocumentationError(Kind kind, const std::string& description);
    Kind kind_;
};

namespace BasicXMLDocumentationImporter {

// The dictionary of the documented methods, properties, fields and events of the file. A library
// name (trimmed; blank counts as none) files every entry under it and names the dictionary;
// otherwise each member's type name picks its library. Throws BasicXMLDocumentationError.
BasicLibraryManifest importFile(const std::filesystem::path& file, const std::optional<std::string>& libraryName);

// The documentation of the classic library shipped as "StandardLibraries.xml" in the application's
// resource folder (or, in a development build, beside the sources), as one dictionary named
// "Built-in Libraries"; empty when it is missing or cannot be imported. Never throws.
std::vector<BasicLibraryManifest>
importBundledDocumentation(const std::optional<std::filesystem::path>& resourceFolder = std::nullopt);

// The library a .NET type's members are filed under ("LDMath" gives "Math").
std::string canonicalNamespace(const std::string& typeName);

} // namespace BasicXMLDocumentationImporter
