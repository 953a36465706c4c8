/*
 * Reads line-number arguments and rebuilds file text for line reads and line changes. The text is
 * split by the shared line splitter and edited as a vector of views into the original text and the
 * new contents. It is then joined again with line feeds, padded with empty lines when the target
 * line lies past the end.
 */
#include "Library/BasicFileLines.hpp"

#include "Core/BasicBuiltinArguments.hpp"
#include "Core/BasicRuntime.hpp"
#include "Foundation/BasicFileOperations.hpp"
#include "Foundation/BasicNumberText.hpp"
#include "Foundation/BasicPlatformError.hpp"

#include <cmath>
#include <vector>

namespace {

// The most empty lines a line change adds to reach its line (one byte each).
constexpr std::int64_t maximumFillLines = 16 * 1024 * 1024;

} // namespace

std::int64_t basicFileLineNumber(const BasicBuiltinCall& call, std::size_t index)
{
    const double number = call.number(index);
    if (std::isnan(number))
        throw call.runtime.runtimeError(std::string(call.name) + " requires a whole line number; received '" +
                                        BasicNumberText::format(number) + "'.");
    const std::int64_t line = BasicNumberText::saturatingInt64(number);
    // Zero and negative numbers become 1, so a line number of -3 addresses the first line.
    return line < 1 ? 1 : line;
}

std::string basicLineOfText(std::string_view text, std::int64_t line)
{
    const std::vector<std::string_view> lines = BasicFileOperations::splitLines(text);
    if (line < 1 || static_cast<std::uint64_t>(line) > lines.size()) return std::string();
    return std::string(lines[static_cast<std::size_t>(line - 1)]);
}

std::string basicTextWithLineChanged(const std::filesystem::path& path, const std::string* text, std::int64_t line,
                                     std::string_view contents, BasicFileLineChange change)
{
    std::vector<std::string_view> lines;
    if (text != nullptr) lines = BasicFileOperations::splitLines(*text);
    const auto existing = static_cast<std::int64_t>(lines.size());
    // A line inside the file is replaced or inserted in place. A line past the end is handled
    // after joining.
    if (line <= existing) {
        const auto at = lines.begin() + static_cast<std::ptrdiff_t>(line - 1);
        if (change == BasicFileLineChange::replace)
            *at = contents;
        else
            lines.insert(at, contents);
    } else if (line - existing > maximumFillLines) {
        throw BasicPlatformError("Could not write the file '" + path.string() + "': line " + std::to_string(line) +
                                 " lies too far beyond the end of the file.");
    }

    std::string joined;
    std::int64_t count = 0;
    auto addLine = [&](std::string_view part) {
        if (count++ > 0) joined += '\n';
        joined += part;
    };
    for (std::string_view part : lines) addLine(part);
    if (line > existing) {
        // Empty lines up to the one before `line`, one line feed each.
        const std::int64_t empty = line - 1 - existing;
        if (empty > 0) {
            joined.append(static_cast<std::size_t>(count == 0 ? empty - 1 : empty), '\n');
            count += empty;
        }
        addLine(contents);
        if (change == BasicFileLineChange::insert) addLine(""); // the filled line moved down
    }
    return joined;
}
