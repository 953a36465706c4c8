#pragma once
// The line operations of the File members: reading one line, replacing or inserting one.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

struct BasicBuiltinCall;

enum class BasicFileLineChange : unsigned char { replace, insert };

// The whole part of the line-number argument, 1 at least (saturating for huge values); a
// line number that is not a number at all (NaN) is a runtime error.
std::int64_t basicFileLineNumber(const BasicBuiltinCall& call, std::size_t index);

// Line `line` (from 1) of the text, or the empty text when it has fewer lines.
std::string basicLineOfText(std::string_view text, std::int64_t line);

// The new file text: the lines of `text` (none when it is null), filled up with empty lines to
// `line`, with `contents` replacing or inserted before line `line`, joined by line feeds.
// Throws BasicPlatformError when the line lies too far beyond the end of the file to fill up.
std::string basicTextWithLineChanged(const std::filesystem::path& path, const std::string* text, std::int64_t line,
                                     std::string_view contents, BasicFileLineChange change);
