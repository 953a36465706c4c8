#pragma once
// What loading installed source libraries for a run produced.
#include "Core/BasicSourceUnit.hpp"

#include <string>
#include <vector>

struct BasicSourceLibraryLoadReport {
    // Per loaded library a header comment line and its source; blocks joined by one blank line.
    std::string source;
    std::vector<std::string> names; // manifest names, in load order
    std::vector<std::string> failures; // "<folder>.sblib: <description>", or one line about the folder
    std::vector<BasicSourceUnit> units; // (namespace, source as read), in load order

    friend bool operator==(const BasicSourceLibraryLoadReport&, const BasicSourceLibraryLoadReport&) = default;
};
