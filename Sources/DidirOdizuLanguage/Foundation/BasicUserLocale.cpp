/*
 * Hands out ICU's default locale and, for ordering, swaps a POSIX or language-less locale for
 * ICU's root order.
 */
#include "Foundation/BasicUserLocale.hpp"

#include <cstring>

icu::Locale basicUserLocale() { return icu::Locale::getDefault(); }

icu::Locale basicCollationLocale()
{
    const icu::Locale locale = basicUserLocale();
    if (std::strcmp(locale.getVariant(), "POSIX") == 0 || std::strlen(locale.getLanguage()) == 0)
        return icu::Locale::getRoot();
    return locale;
}
