#pragma once
// One installed native (.swlib) package of the store.
#include <filesystem>
#include <string>

struct BasicSwiftLibraryInstalledRecord {
    std::string id; // the package folder's name without its extension
    std::string name; // the manifest's fields
    std::string namespaceName;
    std::string version;
    std::filesystem::path packageURL; // the folder as the listing returned it
    bool isEnabled = false;

    friend bool operator==(const BasicSwiftLibraryInstalledRecord&, const BasicSwiftLibraryInstalledRecord&) = default;
};
