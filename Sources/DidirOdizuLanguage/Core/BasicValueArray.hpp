#pragma once
// The elements of an array value: a map from text keys to values.
//
// Keys that are the exact text of a whole number ("0", "17", "-3") are kept as 64-bit
// integers, in a dense vector while they stay close together and in a hash map otherwise,
// so a[i] never formats or parses text. Other keys are kept by their canonical (NFC) form,
// remembering the spelling first written, in a flat table in insertion order with an
// open-addressing index; the array text orders the keys itself.
#include "Core/BasicValue.hpp"
#include "Foundation/BasicLargePages.hpp"
#include "Foundation/BasicNumberText.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A key as stored: an integer key, or a text key spelled as first written.
struct BasicValueArrayKey {
    bool isInteger = false;
    std::int64_t integer = 0;
    std::string_view text;

    std::string toText() const;
    void appendTo(std::string& out) const;
    BasicValue toValue() const { return BasicValue::text(toText()); }
};

class BasicValueArray {
public:
    BasicValueArray() = default;
    BasicValueArray(const BasicValueArray&) = default;
    BasicValueArray(BasicValueArray&&) noexcept = default;
    BasicValueArray& operator=(const BasicValueArray&) = default;
    BasicValueArray& operator=(BasicValueArray&&) noexcept = default;

    std::size_t size() const noexcept { return denseCount_ + sparse_.size() + textCount_; }
    bool empty() const noexcept { return size() == 0; }
    void clear() noexcept;

    // Lookup by an index value (its text form decides the key), by key text, by integer key.
    const BasicValue* find(const BasicValue& index) const;
    const BasicValue* find(std::string_view key) const;
    const BasicValue* findInteger(std::int64_t key) const
    {
        if (key >= 0 && static_cast<std::uint64_t>(key) < dense_.size()) {
            const BasicValue& value = dense_[static_cast<std::size_t>(key)];
            return value.isHole() ? nullptr : &value;
        }
        return sparse_.empty() ? nullptr : findSparse(key);
    }
    bool contains(const BasicValue& index) const { return find(index) != nullptr; }

    // The element slot under a key, created as null when absent; stays valid until the next
    // insertion or removal. Never store into a slot a copy of an array value that holds this
    // array (take such copies before asking the owner for mutableArray()).
    BasicValue& slot(const BasicValue& index);
    BasicValue& slot(std::string_view key);
    BasicValue& slotInteger(std::int64_t key)
    {
        if (key >= 0 && static_cast<std::uint64_t>(key) < dense_.size()) {
            BasicValue& value = dense_[static_cast<std::size_t>(key)];
            if (!value.isHole()) return value;
        } else if (static_cast<std::uint64_t>(key) == dense_.size() && dense_.size() < dense_.capacity() &&
                   sparse_.empty()) {
            ++denseCount_;
            return dense_.emplace_back();
        }
        return slotIntegerSlow(key);
    }

    // Storing this very array into itself stores a copy of its current elements (never a cycle).
    void set(const BasicValue& index, BasicValue value)
    {
        if (index.isNumber()) {
            if (auto integer = BasicNumberText::wholeNumberKey(index.numberPayload())) {
                slotInteger(*integer) = detached(std::move(value));
                return;
            }
        }
        slot(index) = detached(std::move(value));
    }
    void set(std::string_view key, BasicValue value) { slot(key) = detached(std::move(value)); }
    void setInteger(std::int64_t key, BasicValue value) { slotInteger(key) = detached(std::move(value)); }

    // True when the key was present.
    bool remove(const BasicValue& index);
    bool remove(std::string_view key);
    bool removeInteger(std::int64_t key);

    // Every entry once, in no particular order.
    void forEach(const std::function<void(const BasicValueArrayKey&, const BasicValue&)>& visit) const;

    struct Entry {
        BasicValueArrayKey key;
        const BasicValue* value;
    };
    // The entries in array-text order: integer keys (any spelling: "+1", "007") ascending,
    // equal values by the standard localized order of their spelling; then the other keys
    // in the standard localized order.
    std::vector<Entry> entriesInTextOrder() const;

private:
    friend class BasicValue;
    // 40 bytes: a short key lives inside the entry.
    struct TextEntry {
        BasicValue key; // canonical (NFC) form, a text
        BasicValue value; // a hole once the key was removed
        std::uint32_t hash; // of `key`
        std::uint32_t spelling = 0; // 0 when written as `key`, else its position in spellings_ + 1
    };
    std::string_view written(const TextEntry& entry) const noexcept
    {
        return entry.spelling == 0 ? entry.key.textPayload() : std::string_view(spellings_[entry.spelling - 1]);
    }
    static constexpr std::uint32_t removedTextSlot = UINT32_MAX;
    static constexpr std::size_t noTextPosition = SIZE_MAX;

    // Elements of integer keys 0 ..< dense_.size(); absent ones are holes.
    std::vector<BasicValue> dense_;
    std::size_t denseCount_ = 0;
    std::unordered_map<std::int64_t, BasicValue> sparse_;
    // Text keys in insertion order (removed ones stay as holes until the table is rebuilt) and
    // their index: 0 for a free slot, removedTextSlot, or a position in texts_ plus one.
    // At most half of the index is in use, so a probe always ends.
    std::vector<TextEntry, BasicLargePages::Allocator<TextEntry>> texts_;
    std::vector<std::uint32_t, BasicLargePages::Allocator<std::uint32_t>> textIndex_;
    std::size_t textCount_ = 0;
    std::vector<std::string> spellings_; // of keys first written other than in canonical form

    BasicValue detached(BasicValue value) const
    {
        if (value.isArray() && &value.arrayPayload() == this) return BasicValue::array(*this);
        return value;
    }
    BasicValue* findIntegerSlot(std::int64_t key);
    const BasicValue* findSparse(std::int64_t key) const;
    BasicValue& slotIntegerSlow(std::int64_t key);
    BasicValue* findTextSlot(std::string_view key);
    std::size_t findTextPosition(std::string_view canonicalKey, std::uint32_t hash) const noexcept;
    void rebuildTextIndex(std::size_t minimumEntries);
    bool growDenseTo(std::int64_t key);
    template <class Visit> void forEachMutable(Visit&& visit);
};

struct BasicArrayStorage {
    std::atomic<std::uint32_t> references{1};
    BasicValueArray elements;
};

template <class Visit> void BasicValueArray::forEachMutable(Visit&& visit)
{
    for (BasicValue& value : dense_)
        if (!value.isHole()) visit(value);
    for (auto& [key, value] : sparse_) visit(value);
    for (TextEntry& entry : texts_)
        if (!entry.value.isHole()) visit(entry.value);
}

// --- inline fast paths of BasicValue that need the array ----------------------------------

inline const BasicValueArray& BasicValue::arrayPayload() const noexcept { return large_.array->elements; }

inline BasicValueArray& BasicValue::mutableArray()
{
    if (large_.array->references.load(std::memory_order_acquire) != 1) unshareArray();
    return large_.array->elements;
}

inline BasicValueArray& BasicValue::makeMutableArray()
{
    if (tag() != Tag::array) *this = emptyArray();
    return mutableArray();
}

inline void BasicValue::setElement(const BasicValue& index, BasicValue element)
{
    // `element` is already a separate reference, so unsharing copies when it must.
    makeMutableArray().set(index, std::move(element));
}

inline const BasicValue* BasicValue::element(const BasicValue& index) const
{
    if (tag() != Tag::array) return nullptr;
    if (index.isNumber())
        if (auto integer = BasicNumberText::wholeNumberKey(index.numberPayload()))
            return large_.array->elements.findInteger(*integer);
    return large_.array->elements.find(index);
}
