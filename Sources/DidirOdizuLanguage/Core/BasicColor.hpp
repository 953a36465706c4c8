#pragma once
// Colour texts of programs: a colour name (Red, SlateBlue) or a hexadecimal text (#FF8000).
#include <string>
#include <string_view>

struct BasicColor {
    BasicColor() = delete;

    // Turns a colour text into a hexadecimal colour text. A known name (ignoring case and
    // surrounding white space) gives its value; otherwise a text that begins with "#" is
    // returned unchanged; anything else gives "#808080". Safe to call from any thread.
    static std::string normalized(std::string_view text);
};
