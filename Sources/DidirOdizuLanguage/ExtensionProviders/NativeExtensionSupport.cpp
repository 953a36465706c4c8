/*
 * Implements the shared helpers: resolving program paths against a base folder, sorting array
 * values with a stable merge sort over indices, lower-casing member names, and saturating
 * truncation. sortedArray converts each value to text once and parses numbers once when numeric
 * sorting is asked for. It then sorts positions rather than the values themselves.
 */
#include "ExtensionProviders/NativeExtensionSupport.hpp"

#include "Foundation/BasicNumberText.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Foundation/BasicUserDirectories.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

std::filesystem::path standardized(const std::filesystem::path& path)
{
    // lexically_normal keeps a trailing separator ("a/b/" stays "a/b/"), so trailing slashes are
    // stripped next. A lone "/" is kept, and an empty result becomes ".".
    auto normal = path.lexically_normal();
    std::string text = normal.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text.empty() ? std::filesystem::path(".") : std::filesystem::path(text);
}

bool isDrivePrefix(const std::string& text)
{
    return text.size() >= 3 && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z')) &&
        text[1] == ':' && text[2] == '/';
}

} // namespace

std::filesystem::path projectURL(const std::string& path, const std::filesystem::path& base)
{
    std::string text = path;
    // A leading "~" is expanded only when it stands alone or is followed by a slash or backslash;
    // "~name" stays literal.
    if (text == "~" || text.rfind("~/", 0) == 0 || text.rfind("~\\", 0) == 0)
        text = BasicUserDirectories::homeDirectory().string() + text.substr(1);
    std::replace(text.begin(), text.end(), '\\', '/');
    if (!text.empty() && text.front() == '/') return standardized(text);
    // The drive check runs after backslashes become slashes. "C:\\data\\a.txt" with base "/proj"
    // becomes "C:/data/a.txt", then "data/a.txt", then "/proj/data/a.txt". "C:" with no slash is
    // kept.
    if (isDrivePrefix(text)) text.erase(0, 3);
    return standardized(base / text);
}

namespace {

using Entry = std::pair<std::string, BasicRuntimeValue>;

// Merge sort of our own: the ordering below need not be a strict weak order (numbers against
// texts), and a merge never reads outside its ranges whatever the comparisons answer.
template <typename Less> void mergeSort(std::vector<std::size_t>& order, Less less)
{
    std::vector<std::size_t> buffer(order.size());
    // Bottom-up passes merge runs of width 1, 2, 4, ... from `order` into `buffer`, and the swap
    // makes `buffer` the input of the next pass. Each pass writes every index, so no stale entry
    // survives.
    for (std::size_t width = 1; width < order.size(); width *= 2) {
        for (std::size_t low = 0; low < order.size(); low += 2 * width) {
            const std::size_t middle = std::min(low + width, order.size());
            const std::size_t high = std::min(low + 2 * width, order.size());
            std::size_t left = low, right = middle, out = low;
            // On a tie, less(right, left) is false and the left element is taken, which keeps
            // equal items in their original order.
            while (left < middle && right < high)
                buffer[out++] = less(order[right], order[left]) ? order[right++] : order[left++];
            while (left < middle) buffer[out++] = order[left++];
            while (right < high) buffer[out++] = order[right++];
        }
        order.swap(buffer);
    }
}

} // namespace

BasicRuntimeValue::Array sortedArray(const BasicRuntimeValue::Array& values, bool numeric)
{
    std::vector<const BasicRuntimeValue*> items;
    std::vector<std::string> texts;
    std::vector<std::optional<double>> numbers;
    for (const auto& [key, value] : values) {
        items.push_back(&value);
        texts.push_back(value.stringValue());
        numbers.push_back(numeric ? BasicNumberText::parse(texts.back()) : std::nullopt);
    }
    std::vector<std::size_t> order(items.size());
    for (std::size_t index = 0; index < order.size(); ++index) order[index] = index;
    mergeSort(order, [&](std::size_t a, std::size_t b) {
        // Two numbers compare numerically. If either value is not a number, or `numeric` is false,
        // both compare as text. With `numeric` set, 9 and 10 compare as numbers, so 9 comes first.
        if (numbers[a] && numbers[b]) return *numbers[a] < *numbers[b];
        return BasicUnicode::standardCompare(texts[a], texts[b]) < 0;
    });
    BasicRuntimeValue::Array result;
    for (std::size_t position = 0; position < order.size(); ++position)
        result.emplace(std::to_string(position + 1), *items[order[position]]);
    return result;
}

std::string lowercasedMember(const std::string& member) { return BasicUnicode::lowercased(member); }

long long truncatedInteger(double value) { return BasicNumberText::saturatingInt64(value); }
