/*
 * Classifies code points, answering ASCII from fixed ranges and every other code point from ICU's
 * general category or White_Space property.
 */
#include "Foundation/BasicUnicode.hpp"

#include <unicode/uchar.h>

namespace BasicUnicode {

bool isLetter(char32_t codePoint)
{
    if (codePoint < 0x80) return (codePoint >= 'a' && codePoint <= 'z') || (codePoint >= 'A' && codePoint <= 'Z');
    // The category mask covers all the letter categories: Lu, Ll, Lt, Lm and Lo.
    return (U_GET_GC_MASK(static_cast<UChar32>(codePoint)) & U_GC_L_MASK) != 0;
}

bool isNumeric(char32_t codePoint)
{
    if (codePoint < 0x80) return codePoint >= '0' && codePoint <= '9';
    return (U_GET_GC_MASK(static_cast<UChar32>(codePoint)) & U_GC_N_MASK) != 0;
}

bool isDecimalDigit(char32_t codePoint)
{
    if (codePoint < 0x80) return codePoint >= '0' && codePoint <= '9';
    return u_charType(static_cast<UChar32>(codePoint)) == U_DECIMAL_DIGIT_NUMBER;
}

bool isWhitespace(char32_t codePoint)
{
    // There is no ASCII shortcut here, so tab, line feed and space are also answered by ICU.
    return u_hasBinaryProperty(static_cast<UChar32>(codePoint), UCHAR_WHITE_SPACE);
}

} // namespace BasicUnicode
