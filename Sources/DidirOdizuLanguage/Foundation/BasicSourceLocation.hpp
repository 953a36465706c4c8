#pragma once
#include "Foundation/BasicSourceName.hpp"
#include <string>

// A 1-based position in a source unit; the column counts user-perceived characters.
struct BasicSourceLocation {
    BasicSourceName sourceName;
    int line = 1;
    int column = 1;

    // "<sourceName>:<line>:<column>", for example Main.sb:12:5.
    std::string display() const;

    friend bool operator==(const BasicSourceLocation& a, const BasicSourceLocation& b)
    {
        return a.line == b.line && a.column == b.column && a.sourceName == b.sourceName;
    }
};
