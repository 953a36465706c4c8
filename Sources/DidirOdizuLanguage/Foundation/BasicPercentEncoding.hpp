#pragma once
// Percent-encoding of URL parts (RFC 3986) and the hexadecimal digit value it rests on.
#include <string>
#include <string_view>

namespace BasicPercentEncoding {

// 0–15 for a hexadecimal digit in either case, -1 for anything else.
int hexDigitValue(char c);

// Every byte outside the unreserved set (letters, digits, "-._~") as "%XX" with upper-case digits.
std::string encoded(std::string_view text);

// "%XX" with two hexadecimal digits becomes its byte; a "%" not followed by two digits stays.
std::string decoded(std::string_view text);

} // namespace BasicPercentEncoding
