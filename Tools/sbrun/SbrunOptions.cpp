/*
 * Turns sbrun's argv into SbrunOptions. Each option is matched by its exact spelling, and one that
 * needs a value takes the next argument. Any other argument is collected as a program file.
 * Parsing stops at the first error, whose text is written to the caller's string, and succeeds
 * only if exactly one file was named.
 */
#include "SbrunOptions.hpp"

#include <charconv>
#include <cstring>
#include <string_view>
#include <system_error>

const char* const sbrunUsage =
    "usage: sbrun [--statement-limit N] [--timeout SECONDS] [--depth N] [--source-name NAME]\n"
    "             [--working-dir DIR] [--source-library-dir DIR] [--native-library-dir DIR]\n"
    "             [--arg TEXT]... [--keep-alive]\n"
    "             [--stats] [--graphics-events FILE] [--validate] FILE.sb\n";

namespace {

// Accepts only a non-empty text that from_chars consumes completely. "12" passes, while "12x" and
// "" fail. A value outside the target type's range returns result_out_of_range and also fails.
template <class Number> bool parseNumber(std::string_view text, Number& out)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

} // namespace

std::optional<SbrunOptions> parseSbrunOptions(int argc, char** argv, std::string& error)
{
    SbrunOptions options;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        // Consumes the next argv entry by advancing i, so the loop does not see it again. On the
        // last argument it records "<option> needs a value" instead.
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc) {
                error = std::string(option) + " needs a value";
                return std::nullopt;
            }
            return std::string_view(argv[++i]);
        };
        // Generic over the target type, so the same lambda fills the int64 statement limit, the
        // double timeout and the int depth.
        auto number = [&](auto& target) {
            const auto text = value();
            if (!text) return false;
            if (!parseNumber(*text, target)) {
                error = std::string(option) + " expects a number, not '" + std::string(*text) + "'";
                return false;
            }
            return true;
        };
        // Stores the value as a string and reports whether one was present.
        auto text = [&](auto& target) {
            const auto given = value();
            if (given) target = std::string(*given);
            return given.has_value();
        };
        bool ok = true;
        if (option == "--statement-limit")
            ok = number(options.statementLimit);
        else if (option == "--timeout")
            ok = number(options.timeoutSeconds);
        else if (option == "--depth")
            ok = number(options.depth);
        else if (option == "--source-name")
            ok = text(options.sourceName);
        else if (option == "--working-dir")
            ok = text(options.workingDirectory);
        else if (option == "--source-library-dir")
            ok = text(options.sourceLibraryDirectory);
        else if (option == "--native-library-dir")
            ok = text(options.nativeLibraryDirectory);
        else if (option == "--graphics-events")
            ok = text(options.graphicsEventsFile);
        else if (option == "--arg") {
            std::string argument;
            // --arg may repeat, and each occurrence appends its value in command-line order.
            ok = text(argument);
            options.arguments.push_back(argument);
        } else if (option == "--keep-alive")
            options.keepAlive = true;
        else if (option == "--stats")
            options.stats = true;
        else if (option == "--validate")
            options.validateOnly = true;
        else if (option.size() > 1 && option.front() == '-') {
            error = "unknown option " + std::string(option);
            return std::nullopt;
        } else
            files.emplace_back(option);
        if (!ok) return std::nullopt;
    }
    // For example, "sbrun a.sb b.sb" fails with "give exactly one program file", and a command
    // with only options fails with "no program file given".
    if (files.size() != 1) {
        error = files.empty() ? "no program file given" : "give exactly one program file";
        return std::nullopt;
    }
    options.file = files.front();
    return options;
}
