#pragma once
// The one source of the user's locale for everything that formats or orders text: ICU's default
// locale (taken from the process environment once), so every caller agrees.
#include <unicode/locid.h>

// The user's locale; the C and POSIX locales appear as en_US_POSIX.
icu::Locale basicUserLocale();

// The locale whose order text comparisons follow: the user's, or the root order when the process
// runs under the C or POSIX locale.
icu::Locale basicCollationLocale();
