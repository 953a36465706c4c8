/*
 * Opens ICU's i18n shared library on first use and resolves each needed C function by its exported
 * name into one BasicICUi18nFunctions table, which functions() caches for the rest of the process.
 * If opening or resolving throws, functions() returns nullptr and a later call tries again. The
 * closers destroy ICU objects through the same table, so a caller must obtain a non-null table and
 * open objects with it before any owning pointer reaches a closer. openUserCollator combines these
 * pieces: it opens a collator for the user's collation locale, falls back to the root collator,
 * and returns nullptr when ICU is unavailable.
 */
#include "Foundation/BasicICUi18n.hpp"

#include "Foundation/BasicSharedLibrary.hpp"
#include "Foundation/BasicUserLocale.hpp"

#include <unicode/locid.h>

namespace {

// The exported name of an ICU function, version suffix included ("ucol_open_72").
#define ORV_ICU_SYMBOL_TEXT(name) #name
// The extra macro level makes the preprocessor expand the function name before # turns it into
// text, because # does not expand its own operand; this yields the name the library actually
// exports.
#define ORV_ICU_SYMBOL(name) ORV_ICU_SYMBOL_TEXT(name)
// Expects a local `library` and a local table `f` in scope, as load() provides.
#define ORV_RESOLVE(member, function) library.resolve(ORV_ICU_SYMBOL(function), f.member)

// An exception raised while opening the library or resolving a symbol propagates to functions(),
// which catches std::exception.
BasicICUi18nFunctions load()
{
    // The file name carries the ICU short version from the headers being compiled against, so the
    // library loaded at run time matches those declarations.
    const BasicSharedLibrary library("libicui18n.so." U_ICU_VERSION_SHORT, "Unicode library");
    // Value-initialised, so every pointer is nullptr until it is resolved.
    BasicICUi18nFunctions f{};
    ORV_RESOLVE(ucolOpen, ucol_open);
    ORV_RESOLVE(ucolClose, ucol_close);
    ORV_RESOLVE(ucolSetStrength, ucol_setStrength);
    ORV_RESOLVE(ucolSetAttribute, ucol_setAttribute);
    ORV_RESOLVE(ucolStrcollUTF8, ucol_strcollUTF8);
    ORV_RESOLVE(usearchOpenFromCollator, usearch_openFromCollator);
    ORV_RESOLVE(usearchClose, usearch_close);
    ORV_RESOLVE(usearchSetText, usearch_setText);
    ORV_RESOLVE(usearchFirst, usearch_first);
    ORV_RESOLVE(uregexOpen, uregex_open);
    ORV_RESOLVE(uregexClose, uregex_close);
    ORV_RESOLVE(uregexClone, uregex_clone);
    ORV_RESOLVE(uregexSetText, uregex_setText);
    ORV_RESOLVE(uregexFind, uregex_find);
    ORV_RESOLVE(uregexFindNext, uregex_findNext);
    ORV_RESOLVE(uregexGroupCount, uregex_groupCount);
    ORV_RESOLVE(uregexStart, uregex_start);
    ORV_RESOLVE(uregexEnd, uregex_end);
    ORV_RESOLVE(uregexReplaceAll, uregex_replaceAll);
    ORV_RESOLVE(uregexSetMatchCallback, uregex_setMatchCallback);
    ORV_RESOLVE(udatOpen, udat_open);
    ORV_RESOLVE(udatClose, udat_close);
    ORV_RESOLVE(udatSetLenient, udat_setLenient);
    ORV_RESOLVE(udatSetCalendar, udat_setCalendar);
    ORV_RESOLVE(udatParse, udat_parse);
    ORV_RESOLVE(udatFormat, udat_format);
    ORV_RESOLVE(udatCountSymbols, udat_countSymbols);
    ORV_RESOLVE(udatGetSymbols, udat_getSymbols);
    ORV_RESOLVE(ucalOpen, ucal_open);
    ORV_RESOLVE(ucalClose, ucal_close);
    ORV_RESOLVE(ucalGetDefaultTimeZone, ucal_getDefaultTimeZone);
    ORV_RESOLVE(ucalGetTimeZoneID, ucal_getTimeZoneID);
    ORV_RESOLVE(ucalSetMillis, ucal_setMillis);
    ORV_RESOLVE(ucalGetMillis, ucal_getMillis);
    ORV_RESOLVE(ucalGet, ucal_get);
    ORV_RESOLVE(ucalSet, ucal_set);
    ORV_RESOLVE(ucalClear, ucal_clear);
    return f;
}

} // namespace

// The function-local static is initialised once and thread-safely; concurrent first callers wait
// for that one load().
const BasicICUi18nFunctions* BasicICUi18n::functions() noexcept
{
    try {
        // A throwing initialiser leaves the static unset, so the next call tries again.
        static const BasicICUi18nFunctions loaded = load();
        return &loaded;
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Only objects that the loaded table opened reach a closer.
void BasicICUi18n::Closer::operator()(UCollator* object) const noexcept { functions()->ucolClose(object); }
void BasicICUi18n::Closer::operator()(UStringSearch* object) const noexcept { functions()->usearchClose(object); }
void BasicICUi18n::Closer::operator()(URegularExpression* object) const noexcept { functions()->uregexClose(object); }
void BasicICUi18n::DateFormatCloser::operator()(UDateFormat* format) const noexcept { functions()->udatClose(format); }
void BasicICUi18n::CalendarCloser::operator()(UCalendar* calendar) const noexcept { functions()->ucalClose(calendar); }

// Returns nullptr straight away when the library is missing, so callers need no separate
// availability check.
BasicICUi18n::Owned<UCollator> BasicICUi18n::openUserCollator()
{
    const BasicICUi18nFunctions* i18n = functions();
    if (i18n == nullptr) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    Owned<UCollator> collator(i18n->ucolOpen(basicCollationLocale().getName(), &status));
    if (U_FAILURE(status) || !collator) {
        status = U_ZERO_ERROR;
        collator.reset(i18n->ucolOpen("", &status)); // the root collator
        // status was reset before the fallback, so only the root collator's own error decides
        // here; when that also fails, the result is nullptr.
        if (U_FAILURE(status)) collator.reset();
    }
    return collator;
}
