/*
 * Orders the values of a runtime array for its ByValue and ByIndex members. ByValue stably sorts
 * indices by each value's text, using literalNumericCompare when CaseSensitive is on and an ICU
 * collator that ignores case otherwise. Ties are broken by the original key, and the result is
 * renumbered from "1". ByIndex returns the array as given. The CaseSensitive flag is the
 * provider's only state, read and written under lock_ through the property table.
 */
#include "ExtensionProviders/SortCompatibilityProvider.hpp"

#include "Core/BasicArgumentReaders.hpp"
#include "Core/BasicProviderMembers.hpp"
#include "ExtensionProviders/NativeExtensionSupport.hpp"
#include "Foundation/BasicICUi18n.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <algorithm>
#include <memory>
#include <numeric>

namespace {

bool isDigit(char32_t codePoint) { return codePoint >= U'0' && codePoint <= U'9'; }

// Returns the index just past the run of ASCII digits starting at `start`, or `start` itself when
// there is none.
std::size_t digitRunEnd(const std::u32string& text, std::size_t start)
{
    while (start < text.size() && isDigit(text[start])) ++start;
    return start;
}

// The user's locale order, ignoring case, with runs of digits compared by value.
BasicICUi18n::Owned<UCollator> caseInsensitiveNumericCollator()
{
    BasicICUi18n::Owned<UCollator> collator = BasicICUi18n::openUserCollator();
    if (!collator) return nullptr;
    const BasicICUi18nFunctions& i18n = *BasicICUi18n::functions();
    UErrorCode status = U_ZERO_ERROR;
    // Secondary strength ignores case but keeps accent differences, and numeric collation compares
    // digit runs by value, so "a9" sorts before "a10"; the status from setting the attribute is
    // not checked.
    i18n.ucolSetStrength(collator.get(), UCOL_SECONDARY);
    i18n.ucolSetAttribute(collator.get(), UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    return collator;
}

int collatorCompare(UCollator* collator, const std::string& a, const std::string& b)
{
    // Without a collator, or when ICU reports an error, the compare falls back to BasicUnicode's
    // case-insensitive compare.
    if (!collator) return BasicUnicode::caseInsensitiveCompare(a, b);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = BasicICUi18n::functions()->ucolStrcollUTF8(
        collator, a.data(), static_cast<int32_t>(a.size()), b.data(), static_cast<int32_t>(b.size()), &status);
    if (U_FAILURE(status)) return BasicUnicode::caseInsensitiveCompare(a, b);
    return result;
}

} // namespace

int SortCompatibilityProvider::literalNumericCompare(const std::string& a, const std::string& b)
{
    // Works on code points rather than bytes, so a multi-byte character is one step on each side.
    const std::u32string left = BasicUnicode::toUTF32(a);
    const std::u32string right = BasicUnicode::toUTF32(b);
    std::size_t i = 0, j = 0;
    while (i < left.size() && j < right.size()) {
        if (isDigit(left[i]) && isDigit(right[j])) {
            // Leading zeros are skipped but one digit is always kept, so "007" and "7" both
            // compare as "7". After that the longer run is larger, and runs of equal length
            // compare digit by digit. Example: "file10" against "file9" gives 1, since the run
            // lengths are 2 and 1.
            std::size_t leftEnd = digitRunEnd(left, i), rightEnd = digitRunEnd(right, j);
            while (i + 1 < leftEnd && left[i] == U'0') ++i;
            while (j + 1 < rightEnd && right[j] == U'0') ++j;
            if (leftEnd - i != rightEnd - j) return leftEnd - i < rightEnd - j ? -1 : 1;
            for (; i < leftEnd; ++i, ++j)
                if (left[i] != right[j]) return left[i] < right[j] ? -1 : 1;
            // Both indices now sit just past their digit runs, so the outer loop carries on after
            // the numbers.
            continue;
        }
        if (left[i] != right[j]) return left[i] < right[j] ? -1 : 1;
        ++i;
        ++j;
    }
    // When one text is a prefix of the other, the shorter sorts first; "a007" and "a7" end
    // together and compare equal.
    if (i < left.size()) return 1;
    return j < right.size() ? -1 : 0;
}

BasicRuntimeValue::Array SortCompatibilityProvider::byValue(const BasicRuntimeValue::Array& values, bool caseSensitive)
{
    std::vector<std::string> keys;
    std::vector<std::string> texts;
    std::vector<const BasicRuntimeValue*> items;
    for (const auto& [key, value] : values) {
        keys.push_back(key);
        texts.push_back(value.stringValue());
        items.push_back(&value);
    }
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The collator is opened once per call, and only for case-insensitive sorting.
    const auto collator = caseSensitive ? nullptr : caseInsensitiveNumericCollator();
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int byText = caseSensitive ? literalNumericCompare(texts[a], texts[b])
                                         : collatorCompare(collator.get(), texts[a], texts[b]);
        // Texts that compare equal are ordered by their original keys.
        if (byText != 0) return byText < 0;
        return BasicUnicode::standardCompare(keys[a], keys[b]) < 0;
    });
    BasicRuntimeValue::Array result;
    // The original keys are dropped; positions become "1", "2" and so on in sorted order.
    for (std::size_t position = 0; position < order.size(); ++position)
        result.emplace(std::to_string(position + 1), *items[order[position]]);
    return result;
}

bool SortCompatibilityProvider::isCaseSensitive() const
{
    // Read under the same lock that setCaseSensitive takes.
    std::lock_guard<std::mutex> guard(lock_);
    return isCaseSensitive_;
}

namespace {

using Provider = SortCompatibilityProvider;

const BasicProviderMembers<Provider>& members()
{
    // Both handlers rely on invoke having checked that the first argument exists and is an array.
    static const BasicProviderMembers<Provider> rows = {
        // The map is already in key order; the copy shares it.
        {"ByIndex", [](Provider&, auto&, const auto& arguments) { return arguments.front(); }},
        {"ByValue",
         [](Provider& provider, auto&, const auto& arguments) {
             return BasicRuntimeValue::array(
                 Provider::byValue(arguments.front().arrayPayload(), provider.isCaseSensitive()));
         }},
    };
    return rows;
}

} // namespace

std::optional<BasicRuntimeValue> SortCompatibilityProvider::invoke(const std::string& member,
                                                                   const std::vector<BasicRuntimeValue>& arguments)
{
    // A missing or non-array first argument yields no answer for any member name, before the table
    // is consulted.
    if (arguments.empty() || !arguments.front().isArray()) return std::nullopt;
    return basicAnswerMember(members(), *this, member, arguments);
}

std::vector<std::string> SortCompatibilityProvider::memberNames() { return members().names(); }

void SortCompatibilityProvider::setCaseSensitive(bool on)
{
    std::lock_guard<std::mutex> guard(lock_);
    isCaseSensitive_ = on;
}

namespace {

const BasicProviderProperties<Provider>& properties()
{
    static const BasicProviderProperties<Provider> rows = {
        {"CaseSensitive",
         {[](Provider& provider) { return BasicRuntimeValue::boolean(provider.isCaseSensitive()); },
          [](Provider& provider, const BasicRuntimeValue& newValue) {
              // Any value is accepted and turned into a flag by basicTruthValue, so this setter
              // reports success every time.
              provider.setCaseSensitive(basicTruthValue(newValue));
              return true;
          }}},
    };
    return rows;
}

} // namespace

std::optional<BasicRuntimeValue> SortCompatibilityProvider::value(const std::string& property)
{
    // Property reads and writes go through the one-row table; other property names are left to
    // basicReadProperty and basicWriteProperty.
    return basicReadProperty(properties(), *this, property);
}

bool SortCompatibilityProvider::setValue(const BasicRuntimeValue& newValue, const std::string& property)
{
    return basicWriteProperty(properties(), *this, newValue, property);
}
