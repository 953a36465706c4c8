/*
 * Keeps integer keys in a dense vector of values with holes, and sends keys far past its end to a
 * hash map. Text keys go in an insertion-ordered table of entries, with an open-addressing index
 * that stores each table position plus one. Each lookup, insertion and removal first tries to read
 * the key as an integer and otherwise takes the text path, which normalizes non-ASCII keys to NFC
 * before hashing. Removal leaves holes in the dense vector and the text table, and the text table
 * is compacted and rehashed once more than half of it is removed. Growing the dense part moves the
 * newly covered keys out of the sparse map, so no integer key sits in both.
 */
#include "Core/BasicValueArray.hpp"

#include "Foundation/BasicNumberText.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <algorithm>
#include <bit>

namespace {

// Index values that are not texts and not whole numbers spell their key through their text form.
std::string nonIntegerKeyText(const BasicValue& index) { return index.stringValue(); }

// Folds the upper half of the library hash into the lower half, so the 32-bit hash kept in each
// entry still carries bits from the whole hash.
std::uint32_t textKeyHash(std::string_view key) noexcept
{
    const std::size_t hash = std::hash<std::string_view>()(key);
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

} // namespace

std::string BasicValueArrayKey::toText() const
{
    std::string out;
    appendTo(out);
    return out;
}

// Integer keys are formatted by BasicNumberText, and text keys are appended as stored.
void BasicValueArrayKey::appendTo(std::string& out) const
{
    if (isInteger)
        BasicNumberText::appendInteger(out, integer);
    else
        out += text;
}

// The counters must be reset along with the containers, because size() adds them up.
void BasicValueArray::clear() noexcept
{
    dense_.clear();
    denseCount_ = 0;
    sparse_.clear();
    texts_.clear();
    textIndex_.clear();
    textCount_ = 0;
    spellings_.clear();
}

// --- lookup ----------------------------------------------------------------------------------

const BasicValue* BasicValueArray::findSparse(std::int64_t key) const
{
    auto found = sparse_.find(key);
    return found == sparse_.end() ? nullptr : &found->second;
}

// A hole in the dense range means the key is absent. The hash lookup is skipped when the sparse
// map is empty.
BasicValue* BasicValueArray::findIntegerSlot(std::int64_t key)
{
    if (key >= 0 && static_cast<std::uint64_t>(key) < dense_.size()) {
        BasicValue& value = dense_[static_cast<std::size_t>(key)];
        return value.isHole() ? nullptr : &value;
    }
    if (sparse_.empty()) return nullptr;
    auto found = sparse_.find(key);
    return found == sparse_.end() ? nullptr : &found->second;
}

// Linear probing starts at hash & mask, which works because the capacity is a power of two. For
// example, with 16 slots and hash 0x25 the probe visits 5, 6, … 15, then wraps to 0. Tombstones
// are stepped over, and only a free slot (0) ends a miss. The stored hash is compared before the
// text. The result is a position in texts_.
std::size_t BasicValueArray::findTextPosition(std::string_view canonicalKey, std::uint32_t hash) const noexcept
{
    if (textIndex_.empty()) return noTextPosition;
    const std::size_t mask = textIndex_.size() - 1;
    for (std::size_t probe = hash & mask;; probe = (probe + 1) & mask) {
        const std::uint32_t slot = textIndex_[probe];
        if (slot == 0) return noTextPosition;
        if (slot != removedTextSlot) {
            const TextEntry& entry = texts_[slot - 1];
            if (entry.hash == hash && entry.key.textPayload() == canonicalKey) return slot - 1;
        }
    }
}

void BasicValueArray::rebuildTextIndex(std::size_t minimumEntries)
{
    // Holes are dropped only when some key was removed. spellings_ is left untouched, so each kept
    // entry's spelling number still points at its own string.
    if (textCount_ != texts_.size()) std::erase_if(texts_, [](const TextEntry& entry) { return entry.value.isHole(); });
    const std::size_t wanted = std::max(minimumEntries, texts_.size());
    // At most half full, at least a quarter after a rebuild.
    const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(16, 2 * wanted));
    textIndex_.assign(capacity, 0);
    const std::size_t mask = capacity - 1;
    for (std::size_t position = 0; position < texts_.size(); ++position) {
        std::size_t probe = texts_[position].hash & mask;
        while (textIndex_[probe] != 0) probe = (probe + 1) & mask;
        // Stores position plus one because 0 marks a free slot.
        textIndex_[probe] = static_cast<std::uint32_t>(position + 1);
    }
}

BasicValue* BasicValueArray::findTextSlot(std::string_view key)
{
    if (textCount_ == 0) return nullptr;
    std::size_t position;
    // ASCII text is already in NFC, so it is hashed as given without building a normalized copy.
    if (BasicUnicode::isASCII(key)) {
        position = findTextPosition(key, textKeyHash(key));
    } else {
        const std::string canonical = BasicUnicode::nfc(key);
        position = findTextPosition(canonical, textKeyHash(canonical));
    }
    return position == noTextPosition ? nullptr : &texts_[position].value;
}

const BasicValue* BasicValueArray::find(std::string_view key) const
{
    // The slot helpers return pointers without changing anything, so the const lookup reuses them.
    auto* self = const_cast<BasicValueArray*>(this);
    if (auto integer = BasicNumberText::canonicalInteger(key)) return self->findIntegerSlot(*integer);
    return self->findTextSlot(key);
}

const BasicValue* BasicValueArray::find(const BasicValue& index) const
{
    if (index.isNumber()) {
        // Whole-valued numbers go straight to the integer store. Any other number is looked up by
        // its text form as a text key.
        if (auto integer = BasicNumberText::wholeNumberKey(index.numberPayload())) return findInteger(*integer);
        return const_cast<BasicValueArray*>(this)->findTextSlot(nonIntegerKeyText(index));
    }
    if (index.isText()) return find(index.textPayload());
    // Other kinds of index use their text form, which still goes through the integer check in
    // find(string_view).
    return find(std::string_view(nonIntegerKeyText(index)));
}

// --- insertion -------------------------------------------------------------------------------

// Extends the dense part so that it covers `key` when the key is close enough to its end.
bool BasicValueArray::growDenseTo(std::int64_t key)
{
    // Negative keys never go in the dense part.
    if (key < 0) return false;
    const std::size_t oldSize = dense_.size();
    const std::uint64_t wanted = static_cast<std::uint64_t>(key);
    if (wanted < oldSize) return true;
    // A key may land at most max(16, size) slots past the end. With size 100, key 200 (gap 100)
    // grows the vector to 201, while key 201 (gap 101) goes to the sparse map. With an empty
    // vector, keys 0 through 16 grow it.
    const std::size_t slack = std::max<std::size_t>(16, oldSize);
    if (wanted - oldSize > slack) return false;
    const std::size_t newSize = static_cast<std::size_t>(wanted) + 1;
    // Reserving at least double keeps growth amortized when a resize jumps by more than one.
    if (newSize > dense_.capacity()) dense_.reserve(std::max(newSize, 2 * dense_.capacity()));
    dense_.resize(newSize, BasicValue::hole());
    // Integer keys now covered by the dense part move there from the sparse map.
    if (!sparse_.empty()) {
        auto adopt = [&](std::int64_t k, BasicValue&& value) {
            dense_[static_cast<std::size_t>(k)] = std::move(value);
            ++denseCount_;
        };
        // Takes whichever is fewer steps: scanning the whole map, or probing each newly covered
        // index.
        if (sparse_.size() < newSize - oldSize) {
            for (auto it = sparse_.begin(); it != sparse_.end();) {
                if (it->first >= static_cast<std::int64_t>(oldSize) && it->first < static_cast<std::int64_t>(newSize)) {
                    adopt(it->first, std::move(it->second));
                    it = sparse_.erase(it);
                } else {
                    ++it;
                }
            }
        } else {
            for (std::size_t k = oldSize; k < newSize; ++k) {
                auto found = sparse_.find(static_cast<std::int64_t>(k));
                if (found != sparse_.end()) {
                    adopt(static_cast<std::int64_t>(k), std::move(found->second));
                    sparse_.erase(found);
                }
            }
        }
    }
    return true;
}

// Tries the dense part, then an existing sparse entry, then growing the dense part. Only a key out
// of reach of all three makes a new sparse entry.
BasicValue& BasicValueArray::slotIntegerSlow(std::int64_t key)
{
    if (key >= 0 && static_cast<std::uint64_t>(key) < dense_.size()) {
        BasicValue& value = dense_[static_cast<std::size_t>(key)];
        if (value.isHole()) {
            // Filling a hole adds an element, so the count goes up.
            value = BasicValue();
            ++denseCount_;
        }
        return value;
    }
    if (!sparse_.empty()) {
        auto found = sparse_.find(key);
        if (found != sparse_.end()) return found->second;
    }
    if (growDenseTo(key)) {
        BasicValue& value = dense_[static_cast<std::size_t>(key)];
        if (value.isHole()) {
            value = BasicValue();
            ++denseCount_;
        }
        return value;
    }
    return sparse_[key];
}

BasicValue& BasicValueArray::slot(std::string_view key)
{
    if (auto integer = BasicNumberText::canonicalInteger(key)) return slotInteger(*integer);
    const bool ascii = BasicUnicode::isASCII(key);
    std::string canonical = ascii ? std::string() : BasicUnicode::nfc(key);
    const std::string_view canonicalKey = ascii ? key : std::string_view(canonical);
    const std::uint32_t hash = textKeyHash(canonicalKey);
    const std::size_t found = findTextPosition(canonicalKey, hash);
    if (found != noTextPosition) return texts_[found].value;
    // Rebuilding before the insert keeps the index at most half used. texts_.size() counts removed
    // entries too, so tombstones are included and probes still reach a free slot.
    if (2 * (texts_.size() + 1) > textIndex_.size()) rebuildTextIndex(texts_.size() + 1);
    const std::size_t mask = textIndex_.size() - 1;
    std::size_t probe = hash & mask;
    while (textIndex_[probe] != 0 && textIndex_[probe] != removedTextSlot) probe = (probe + 1) & mask;
    TextEntry& entry = texts_.emplace_back();
    entry.hash = hash;
    if (ascii) {
        entry.key = BasicValue::text(key);
    } else {
        // The first spelling is kept only when it differs from its NFC form. The stored number is
        // its position plus one, so 0 means none.
        if (canonical != key) {
            spellings_.emplace_back(key);
            entry.spelling = static_cast<std::uint32_t>(spellings_.size());
        }
        entry.key = BasicValue::text(std::move(canonical));
    }
    // After emplace_back, texts_.size() equals the new position plus one.
    textIndex_[probe] = static_cast<std::uint32_t>(texts_.size());
    ++textCount_;
    // This reference may be invalidated by the next emplace_back into texts_.
    return entry.value;
}

BasicValue& BasicValueArray::slot(const BasicValue& index)
{
    if (index.isNumber()) {
        if (auto integer = BasicNumberText::wholeNumberKey(index.numberPayload())) return slotInteger(*integer);
        return slot(std::string_view(nonIntegerKeyText(index)));
    }
    if (index.isText()) return slot(index.textPayload());
    return slot(std::string_view(nonIntegerKeyText(index)));
}

// --- removal ---------------------------------------------------------------------------------

bool BasicValueArray::removeInteger(std::int64_t key)
{
    if (key >= 0 && static_cast<std::uint64_t>(key) < dense_.size()) {
        BasicValue& value = dense_[static_cast<std::size_t>(key)];
        if (value.isHole()) return false;
        // The dense vector never shrinks on removal; the element just becomes a hole again.
        value = BasicValue::hole();
        --denseCount_;
        return true;
    }
    // An integer key outside the dense range can only be in the sparse map.
    return sparse_.erase(key) > 0;
}

bool BasicValueArray::remove(std::string_view key)
{
    if (auto integer = BasicNumberText::canonicalInteger(key)) return removeInteger(*integer);
    if (textCount_ == 0) return false;
    const std::string canonical = BasicUnicode::isASCII(key) ? std::string() : BasicUnicode::nfc(key);
    // An empty `canonical` can only come from the ASCII branch, because NFC of non-ASCII text is
    // not empty.
    const std::string_view canonicalKey = canonical.empty() ? key : std::string_view(canonical);
    const std::uint32_t hash = textKeyHash(canonicalKey);
    const std::size_t position = findTextPosition(canonicalKey, hash);
    if (position == noTextPosition) return false;
    const std::size_t mask = textIndex_.size() - 1;
    std::size_t probe = hash & mask;
    while (textIndex_[probe] != position + 1) probe = (probe + 1) & mask;
    textIndex_[probe] = removedTextSlot;
    TextEntry& entry = texts_[position];
    entry.value = BasicValue::hole();
    entry.key.clear();
    // The spelling string is freed but its place is kept, so other entries' spelling numbers stay
    // valid.
    if (entry.spelling != 0) std::string().swap(spellings_[entry.spelling - 1]);
    --textCount_;
    // Removing the last text key drops all text storage at once.
    if (textCount_ == 0) {
        texts_.clear();
        textIndex_.clear();
        spellings_.clear();
    } else if (texts_.size() >= 32 && 2 * textCount_ < texts_.size()) {
        rebuildTextIndex(textCount_);
    }
    return true;
}

bool BasicValueArray::remove(const BasicValue& index)
{
    if (index.isNumber()) {
        if (auto integer = BasicNumberText::wholeNumberKey(index.numberPayload())) return removeInteger(*integer);
    } else if (index.isText()) {
        return remove(index.textPayload());
    }
    return remove(std::string_view(nonIntegerKeyText(index)));
}

// --- iteration -------------------------------------------------------------------------------

void BasicValueArray::forEach(const std::function<void(const BasicValueArrayKey&, const BasicValue&)>& visit) const
{
    // Visits dense keys in ascending order, then sparse keys in hash-map order, then text keys in
    // insertion order.
    BasicValueArrayKey key;
    key.isInteger = true;
    for (std::size_t i = 0; i < dense_.size(); ++i) {
        if (dense_[i].isHole()) continue;
        key.integer = static_cast<std::int64_t>(i);
        visit(key, dense_[i]);
    }
    for (const auto& [integer, value] : sparse_) {
        key.integer = integer;
        visit(key, value);
    }
    key.isInteger = false;
    key.integer = 0;
    for (const TextEntry& entry : texts_) {
        if (entry.value.isHole()) continue;
        // Text keys are reported in their first spelling. The view points into the array's
        // storage.
        key.text = written(entry);
        visit(key, entry.value);
    }
}

std::vector<BasicValueArray::Entry> BasicValueArray::entriesInTextOrder() const
{
    struct Integer {
        std::int64_t value;
        Entry entry;
    };
    std::vector<Integer> integers;
    std::vector<Entry> others;
    integers.reserve(denseCount_ + sparse_.size());
    for (std::size_t i = 0; i < dense_.size(); ++i) {
        if (dense_[i].isHole()) continue;
        const auto key = static_cast<std::int64_t>(i);
        // Dense keys are pushed in ascending order, so sorting is needed only once sparse keys or
        // integer-like text keys join them.
        integers.push_back({key, {{true, key, {}}, &dense_[i]}});
    }
    bool needsSort = false;
    for (const auto& [integer, value] : sparse_) {
        integers.push_back({integer, {{true, integer, {}}, &value}});
        needsSort = true;
    }
    for (const TextEntry& entry : texts_) {
        if (entry.value.isHole()) continue;
        const std::string_view spelling = written(entry);
        const Entry item{{false, 0, spelling}, &entry.value};
        // Text keys that integerKeyValue reads as a number, such as "+1" or "007", are sorted
        // among the integer keys.
        if (auto integer = BasicNumberText::integerKeyValue(spelling)) {
            integers.push_back({*integer, item});
            needsSort = true;
        } else {
            others.push_back(item);
        }
    }
    if (needsSort) {
        std::sort(integers.begin(), integers.end(), [](const Integer& a, const Integer& b) {
            if (a.value != b.value) return a.value < b.value;
            // Equal values written differently ("1", "+1", "01").
            const std::string left = a.entry.key.toText();
            const std::string right = b.entry.key.toText();
            const int order = BasicValue::compareTexts(left, right);
            // Byte order breaks ties that compareTexts leaves, so the result does not depend on
            // sort order.
            return order != 0 ? order < 0 : left < right;
        });
    }
    std::sort(others.begin(), others.end(), [](const Entry& a, const Entry& b) {
        const int order = BasicValue::compareTexts(a.key.text, b.key.text);
        return order != 0 ? order < 0 : a.key.text < b.key.text;
    });
    std::vector<Entry> result;
    result.reserve(integers.size() + others.size());
    // The value pointers refer into the array and are valid only while it is unchanged.
    for (const Integer& integer : integers) result.push_back(integer.entry);
    result.insert(result.end(), others.begin(), others.end());
    return result;
}
