/*
 * Gives bookmark read results a text view, copying the bytes and checking UTF-8.
 */
#include "Capabilities/ORVOSFileRecords.hpp"

#include "Foundation/BasicUnicode.hpp"

std::optional<std::string> ORVOSBookmarkReadResult::text() const
{
    std::string contents(data.begin(), data.end());
    if (!BasicUnicode::isValidUTF8(contents)) return std::nullopt;
    return contents;
}
