#pragma once
// Colour texts of programs read as colours: a name or "#RRGGBB" / "#RRGGBBAA" (alpha last).
#include <QColor>

#include <optional>
#include <string_view>

namespace ProgramColor {
// The colour of a text after BasicColor::normalized; nothing for a malformed hexadecimal text
// (each window has its own fallback: grey on the canvas, white in the TextWindow).
std::optional<QColor> parse(std::string_view text);
// parse() with the fallback.
QColor parse(std::string_view text, const QColor& fallback);
} // namespace ProgramColor
