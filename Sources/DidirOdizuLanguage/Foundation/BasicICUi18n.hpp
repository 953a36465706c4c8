#pragma once
// ICU's i18n library (collation, string search, regular expressions, calendars and date
// formats) is opened on first use instead of being linked: a run that never sorts by locale,
// matches a pattern or formats a date does not load it. Its C interface is called through this
// table; the common library (UnicodeString, Locale, properties) stays linked.
#include <unicode/ucal.h>
#include <unicode/ucol.h>
#include <unicode/udat.h>
#include <unicode/unistr.h>
#include <unicode/uregex.h>
#include <unicode/usearch.h>

#include <memory>
#include <string>

// Each member is the ICU function of that name in camel case: ucolOpen is ucol_open.
struct BasicICUi18nFunctions {
    decltype(&ucol_open) ucolOpen;
    decltype(&ucol_close) ucolClose;
    decltype(&ucol_setStrength) ucolSetStrength;
    decltype(&ucol_setAttribute) ucolSetAttribute;
    decltype(&ucol_strcollUTF8) ucolStrcollUTF8;

    decltype(&usearch_openFromCollator) usearchOpenFromCollator;
    decltype(&usearch_close) usearchClose;
    decltype(&usearch_setText) usearchSetText;
    decltype(&usearch_first) usearchFirst;

    decltype(&uregex_open) uregexOpen;
    decltype(&uregex_close) uregexClose;
    decltype(&uregex_clone) uregexClone;
    decltype(&uregex_setText) uregexSetText;
    decltype(&uregex_find) uregexFind;
    decltype(&uregex_findNext) uregexFindNext;
    decltype(&uregex_groupCount) uregexGroupCount;
    decltype(&uregex_start) uregexStart;
    decltype(&uregex_end) uregexEnd;
    decltype(&uregex_replaceAll) uregexReplaceAll;
    decltype(&uregex_setMatchCallback) uregexSetMatchCallback;

    decltype(&udat_open) udatOpen;
    decltype(&udat_close) udatClose;
    decltype(&udat_setLenient) udatSetLenient;
    decltype(&udat_setCalendar) udatSetCalendar;
    decltype(&udat_parse) udatParse;
    decltype(&udat_format) udatFormat;
    decltype(&udat_countSymbols) udatCountSymbols;
    decltype(&udat_getSymbols) udatGetSymbols;

    decltype(&ucal_open) ucalOpen;
    decltype(&ucal_close) ucalClose;
    decltype(&ucal_getDefaultTimeZone) ucalGetDefaultTimeZone;
    decltype(&ucal_getTimeZoneID) ucalGetTimeZoneID;
    decltype(&ucal_setMillis) ucalSetMillis;
    decltype(&ucal_getMillis) ucalGetMillis;
    decltype(&ucal_get) ucalGet;
    decltype(&ucal_set) ucalSet;
    decltype(&ucal_clear) ucalClear;
};

namespace BasicICUi18n {

// The library, opened by the first call; nullptr when it cannot be opened (the callers then
// take the path they take when ICU cannot build the object they asked for).
const BasicICUi18nFunctions* functions() noexcept;

// Closes what the table's functions open.
struct Closer {
    void operator()(UCollator* object) const noexcept;
    void operator()(UStringSearch* object) const noexcept;
    void operator()(URegularExpression* object) const noexcept;
};
template <typename Object> using Owned = std::unique_ptr<Object, Closer>;

// Date formats and calendars share one handle type (void*), so each has its own closer.
struct DateFormatCloser {
    void operator()(UDateFormat* format) const noexcept;
};
struct CalendarCloser {
    void operator()(UCalendar* calendar) const noexcept;
};
using DateFormat = std::unique_ptr<UDateFormat, DateFormatCloser>;
using Calendar = std::unique_ptr<UCalendar, CalendarCloser>;

// The collator of the user's collation locale, else the root collator; nullptr when neither
// can be made.
Owned<UCollator> openUserCollator();

// The text an ICU function writes into a caller's buffer, in UTF-8: `write(buffer, capacity,
// status)` is called again with a buffer of the length it asked for. Empty when it fails.
template <typename Write> std::string utf8Result(Write write, std::size_t initialCapacity = 64)
{
    std::u16string text(initialCapacity, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = write(text.data(), static_cast<int32_t>(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && length > 0) {
        text.assign(static_cast<std::size_t>(length), u'\0');
        status = U_ZERO_ERROR;
        length = write(text.data(), length, &status);
    }
    std::string out;
    if (U_FAILURE(status) || length < 0) return out;
    icu::UnicodeString(false, text.data(), length).toUTF8String(out);
    return out;
}

} // namespace BasicICUi18n
