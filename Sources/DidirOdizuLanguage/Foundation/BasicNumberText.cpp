/*
 * Converts between doubles and text. append writes NaN and infinities as words and writes values
 * that wholeNumberKey maps as plain integers. Other values go through shortest round-trip
 * scientific text, which is rewritten as a plain decimal when non-whole with magnitude at least
 * 0.0001. parse reads with strtod_l under the C locale, so '.' is the decimal point whatever the
 * process locale. canonicalInteger accepts only the single canonical spelling of an int64, while
 * integerKeyValue also takes '+' and leading zeros. The saturating conversions clamp to the target
 * range and map NaN to 0.
 */
#include "Foundation/BasicNumberText.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace {

constexpr double twoTo63 = 9223372036854775808.0;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

locale_t posixLocale()
{
    // Created once and reused; strtod_l under this locale always reads '.' as the decimal point.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

// Writes the shortest round-trip digits of a finite, non-whole value with magnitude >= 0.0001
// as a plain decimal fraction.
void appendPlainDecimal(std::string& out, const char* scientific, const char* end)
{
    const char* p = scientific;
    if (*p == '-') {
        out += '-';
        ++p;
    }
    std::string digits;
    // Collects the mantissa digits without the point: "1.2345e+02" gives "12345".
    while (p < end && *p != 'e') {
        if (*p != '.') digits += *p;
        ++p;
    }
    int exponent = 0;
    if (p < end) {
        ++p; // 'e'
        if (*p == '+') ++p;
        // Skips the '+' that from_chars would reject; from_chars handles a '-' itself.
        std::from_chars(p, end, exponent);
    }
    // A non-negative exponent puts exponent + 1 digits before the point: "12345" with exponent 2
    // gives "123.45". A negative exponent gives "0.", then -exponent - 1 zeros, then the digits:
    // "1.5e-03" gives "0.0015".
    if (exponent >= 0) {
        const std::size_t integerDigits = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= integerDigits) {
            out += digits;
            out.append(integerDigits - digits.size(), '0');
            return;
        }
        out.append(digits, 0, integerDigits);
        out += '.';
        out.append(digits, integerDigits, std::string::npos);
    } else {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    }
}

} // namespace

namespace BasicNumberText {

void appendInteger(std::string& out, std::int64_t value)
{
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void append(std::string& out, double value)
{
    if (std::isnan(value)) {
        out += "nan";
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? "inf" : "-inf";
        return;
    }
    if (auto integer = wholeNumberKey(value)) {
        appendInteger(out, *integer);
        return;
    }
    char buffer[64];
    // Without a precision, to_chars gives the shortest digits that read back to the same double.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const bool whole = std::trunc(value) == value;
    // Values below 0.0001 and whole values not handled above keep the scientific form.
    if (!whole && std::fabs(value) >= 0.0001)
        appendPlainDecimal(out, buffer, result.ptr);
    else
        out.append(buffer, result.ptr); // "1e-05", "9.223372036854776e+18"
}

std::string format(double value)
{
    std::string out;
    append(out, value);
    return out;
}

std::optional<double> parse(std::string_view text)
{
    if (text.empty()) return std::nullopt;
    // Cheap rejection of the common non-numeric texts before the C conversion.
    std::size_t start = (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (start >= text.size()) return std::nullopt;
    const char first = text[start];
    // Only a digit, '.', or the first letter of inf or nan can start a number; this rejects texts
    // such as "abc" or " 1", including leading spaces that strtod would otherwise skip.
    if (!(isDigit(first) || first == '.' || first == 'i' || first == 'I' || first == 'n' || first == 'N'))
        return std::nullopt;

    char small[64];
    std::string large;
    const char* begin;
    // string_view has no terminator, so the text is copied and NUL-terminated for strtod_l; below
    // 64 characters it fits on the stack with room for the NUL.
    if (text.size() < sizeof small) {
        text.copy(small, text.size());
        small[text.size()] = '\0';
        begin = small;
    } else {
        large.assign(text);
        begin = large.c_str();
    }
    char* end = nullptr;
    const double value = strtod_l(begin, &end, posixLocale());
    if (end != begin + text.size()) return std::nullopt; // something left over (or an embedded NUL)
    return value;
}

std::optional<std::int64_t> canonicalInteger(std::string_view text)
{
    // The longest int64 text, the minimum with its sign, has 20 characters.
    if (text.empty() || text.size() > 20) return std::nullopt;
    std::size_t digitsStart = text[0] == '-' ? 1 : 0;
    if (digitsStart == text.size()) return std::nullopt;
    // A lone "0" is allowed; any other leading zero, and "-0", is refused so that each integer has
    // exactly one spelling.
    if (text[digitsStart] == '0' && (text.size() != 1)) return std::nullopt; // "01", "-0", "-01"
    for (std::size_t i = digitsStart; i < text.size(); ++i)
        if (!isDigit(text[i])) return std::nullopt;
    std::int64_t value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports overflow as an error, so "99999999999999999999" gives nothing.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

// Accepts a sign and leading zeros: "+007" passes the digit scan, then from_chars reads "007"
// after the '+' is skipped and returns 7.
std::optional<std::int64_t> integerKeyValue(std::string_view text)
{
    if (text.empty()) return std::nullopt;
    std::size_t digitsStart = (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (digitsStart == text.size()) return std::nullopt;
    for (std::size_t i = digitsStart; i < text.size(); ++i)
        if (!isDigit(text[i])) return std::nullopt;
    // from_chars takes a leading '-' but not '+'.
    const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
    std::int64_t value = 0;
    auto result = std::from_chars(begin, text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

std::int64_t saturatingInt64(double value)
{
    if (std::isnan(value)) return 0;
    // 2^63 is exactly representable, unlike INT64_MAX, so the comparison is exact; every double at
    // or beyond the limits clamps.
    if (value >= twoTo63) return std::numeric_limits<std::int64_t>::max();
    if (value <= -twoTo63) return std::numeric_limits<std::int64_t>::min();
    // Truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<std::int64_t>(value);
}

std::int32_t saturatingInt32(double value)
{
    if (std::isnan(value)) return 0;
    // The int32 limits are exact doubles: 3e9 gives 2147483647, and 1.5 gives 1.
    if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

} // namespace BasicNumberText
