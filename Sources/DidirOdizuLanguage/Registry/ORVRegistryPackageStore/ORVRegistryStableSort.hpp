#pragma once
// A stable merge sort that stays well-defined when the comparison is not a strict weak order
// (version texts such as 1.0.0-01 and 1.0.0-1 each come "after" the other).
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace ORVRegistryStableSort {

// `before(a, b)` true moves b's element ahead of a's; ties keep their order.
template <typename T, typename Before> void sort(std::vector<T>& items, Before before)
{
    const std::size_t count = items.size();
    if (count < 2) return;
    std::vector<T> buffer(count);
    for (std::size_t width = 1; width < count; width *= 2) {
        for (std::size_t left = 0; left < count; left += 2 * width) {
            const std::size_t middle = std::min(left + width, count);
            const std::size_t right = std::min(left + 2 * width, count);
            std::size_t i = left, j = middle, k = left;
            while (i < middle && j < right)
                buffer[k++] = before(items[j], items[i]) ? std::move(items[j++]) : std::move(items[i++]);
            while (i < middle) buffer[k++] = std::move(items[i++]);
            while (j < right) buffer[k++] = std::move(items[j++]);
        }
        items.swap(buffer);
    }
}

} // namespace ORVRegistryStableSort
