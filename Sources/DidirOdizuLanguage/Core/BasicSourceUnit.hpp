#pragma once
#include <string>

// Source-library code handed to a run besides the main program; `name` becomes the source
// name of every token of the unit.
struct BasicSourceUnit {
    std::string name;
    std::string source;

    friend bool operator==(const BasicSourceUnit&, const BasicSourceUnit&) = default;
};
