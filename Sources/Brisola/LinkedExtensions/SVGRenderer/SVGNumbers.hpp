#pragma once
// The number readings of SVG attributes, all with "." as the decimal separator whatever the
// locale.
#include <optional>
#include <string_view>
#include <vector>

namespace SVGNumbers {

// The length of the number at the start of `text` by the pattern
// [-+]?(?:\d*\.\d+|\d+\.?\d*)(?:[eE][-+]?\d+)?, or 0 when none starts there.
std::size_t numberLength(std::string_view text);

// The double a matched number spells (may be infinite when it overflows).
double value(std::string_view number);

// The whole text as a finite double (no blanks, no unit), or nothing.
std::optional<double> wholeDouble(std::string_view text);

// Every number of the pattern in order, non-finite ones skipped; nothing only for no text.
std::optional<std::vector<double>> numberList(std::optional<std::string_view> text);

// The leading number after trimming, units ignored ("10cm" is 10, "50%" is 50); nothing when
// there is no text, no leading number or it is not finite.
std::optional<double> length(std::optional<std::string_view> text);

} // namespace SVGNumbers
