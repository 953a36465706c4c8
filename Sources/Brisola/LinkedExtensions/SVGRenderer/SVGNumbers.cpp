/*
 * Reads numbers out of SVG attribute text with a hand-written scanner and std::from_chars, so "."
 * is the decimal separator whatever the locale. numberLength finds where a number ends, and value
 * converts exactly that span. wholeDouble, numberList and length are built from those two, for a
 * whole value, a list and a length with a unit.
 */
#include "LinkedExtensions/SVGRenderer/SVGNumbers.hpp"

#include <charconv>
#include <cmath>
#include <string>

#include "Foundation/BasicUnicode.hpp"

namespace SVGNumbers {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

// Examples: "-.5" is 3 long, "1.5e3x" is 5, "1." is 2, and "." or "-" is 0.
std::size_t numberLength(std::string_view text)
{
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const std::size_t digitsStart = at;
    while (at < text.size() && isDigit(text[at])) ++at;
    const bool integerDigits = at > digitsStart;
    // A "." is taken only when there are digits before it or after it, so "1." takes the dot but
    // "-." does not.
    if (at < text.size() && text[at] == '.') {
        std::size_t fraction = at + 1;
        while (fraction < text.size() && isDigit(text[fraction])) ++fraction;
        if (fraction > at + 1 || integerDigits) at = fraction;
    }
    // With no digits at all, a sign that was consumed still means no number, so "-x" gives 0.
    if (!integerDigits && (at == digitsStart)) return 0;
    // The exponent counts only when at least one digit follows, so "2e+" is 1 long and the "e+" is
    // left for the caller.
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        std::size_t exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
        const std::size_t exponentDigits = exponent;
        while (exponent < text.size() && isDigit(text[exponent])) ++exponent;
        if (exponent > exponentDigits) at = exponent;
    }
    return at;
}

double value(std::string_view number)
{
    const bool negative = !number.empty() && number.front() == '-';
    // std::from_chars takes no leading '+', so either sign is removed here and put back at the
    // end.
    if (!number.empty() && (number.front() == '+' || number.front() == '-')) number.remove_prefix(1);
    double result = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), result);
    if (error == std::errc::result_out_of_range) {
        // Overflow reads as infinity; underflow as zero.
        const auto exponent = number.find_first_of("eE");
        // "1e999" becomes infinity and "-1e999" negative infinity, while "1e-999" becomes 0.
        result = exponent != std::string_view::npos && number.substr(exponent + 1).starts_with('-') ? 0.0 : INFINITY;
    } else if (error != std::errc() || end != number.data() + number.size()) {
        // Text that from_chars rejects or only partly consumes reads as NaN, which the callers
        // below drop through isfinite.
        return NAN;
    }
    return negative ? -result : result;
}

std::optional<double> wholeDouble(std::string_view text)
{
    // The number must cover the whole text, so " 1" and "1px" give nothing.
    if (text.empty() || numberLength(text) != text.size()) return std::nullopt;
    const double result = value(text);
    if (!std::isfinite(result)) return std::nullopt;
    return result;
}

std::optional<std::vector<double>> numberList(std::optional<std::string_view> text)
{
    if (!text) return std::nullopt;
    std::vector<double> numbers;
    std::string_view rest = *text;
    // Any character that starts no number is skipped one at a time, so commas, blanks and letters
    // all separate numbers. "10,20 abc 30" gives {10, 20, 30}, and empty text gives an empty list,
    // not nothing.
    while (!rest.empty()) {
        const std::size_t length = numberLength(rest);
        if (length == 0) {
            rest.remove_prefix(1);
            continue;
        }
        const double number = value(rest.substr(0, length));
        if (std::isfinite(number)) numbers.push_back(number);
        rest.remove_prefix(length);
    }
    return numbers;
}

std::optional<double> length(std::optional<std::string_view> text)
{
    if (!text) return std::nullopt;
    // The unit after the leading number is ignored, so "2.5px" reads as 2.5.
    const std::string_view trimmed = BasicUnicode::trimmed(*text);
    const std::size_t count = numberLength(trimmed);
    if (count == 0) return std::nullopt;
    const double number = value(trimmed.substr(0, count));
    if (!std::isfinite(number)) return std::nullopt;
    return number;
}

} // namespace SVGNumbers
