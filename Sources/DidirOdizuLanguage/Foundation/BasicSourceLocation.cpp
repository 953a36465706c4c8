/*
 * Formats a location as its source name, line and column joined by colons.
 */
#include "Foundation/BasicSourceLocation.hpp"

std::string BasicSourceLocation::display() const
{
    return sourceName.str() + ":" + std::to_string(line) + ":" + std::to_string(column);
}
