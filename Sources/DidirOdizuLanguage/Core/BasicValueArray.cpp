#include "Core/BasicValueArray.hpp"

#include "Foundation/BasicNumberText.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <algorithm>

namespace {

// Index values that are not texts and not whole numbers spell their key through their text form.
std::string nonIntegerKeyText(const BasicValue& index)
{
    return index.stringValue();
}

std::string normalizedKey(std::string_view key)
{
    return BasicUnicode::isASCII(key) ? std::string(key) : BasicUnicode::nfc(key);
}

} // namespace

std::string BasicValueArrayKey::toText() const
{
    std::string out;
    appendTo(out);
    return out;
}

void BasicValueArrayKey::appendTo(std::string& out) const
{
    if (isInteger)
        BasicNumberText::appendInteger(out, integer);
    else
        out += text;
}

void BasicValueArray::clear() noexcept
{
    dense_.clear();
    denseCount_ = 0;
    sparse_.clear();
    texts_.clear();
}

// --- lookup ----------------------------------------------------------------------------------

const BasicValue* BasicValueArray::findSparse(std::int64_t key) const
{
    auto found = sparse_.find(key);
    return found == sparse_.end() ? nullptr : &found->second;
}

BasicValue* BasicValueArray::findIntegerSlot(std::int64_t key)
{
    if (key >= 0 && static_cast<std::uint64_t>(key) < dense_.size()) {
        BasicValue& value = dense_[static_cast<std::size_t>(key)];
        return value.isHole() ? nullptr : &value;
    }
    if (sparse_.empty())
        return nullptr;
    auto found = sparse_.find(key);
    return found == sparse_.end() ? nullptr : &found->second;
}

BasicValue* BasicValueArray::findTextSlot(std::string_view key)
{
    if (texts_.empty())
        return nullptr;
    auto found = BasicUnicode::isASCII(key) ? texts_.find(key) : texts_.find(BasicUnicode::nfc(key));
    return found == texts_.end() ? nullptr : &found->second.value;
}

const BasicValue* BasicValueArray::find(std::string_view key) const
{
    auto* self = const_cast<BasicValueArray*>(this);
    if (auto integer = BasicNumberText::canonicalInteger(key))
        return self->findIntegerSlot(*integer);
    return self->findTextSlot(key);
}

const BasicValue* BasicValueArray::find(const BasicValue& index) const
{
    if (index.isNumber()) {
        if (auto integer = BasicNumberText::wholeNumberKey(index.numberPayload()))
            return findInteger(*integer);
        return const_cast<BasicValueArray*>(this)->findTextSlot(nonIntegerKeyText(index));
    }
    if (index.isText())
        return find(index.textPayload());
    return find(std::string_view(nonIntegerKeyText(index)));
}

// --- insertion -------------------------------------------------------------------------------

// Extends the dense part so that it covers `key` when the key is close enough to its end.
bool BasicValueArray::growDenseTo(std::int64_t key)
{
    if (key < 0)
        return false;
    const std::size_t oldSize = dense_.size();
    const std::uint64_t wanted = static_cast<std::uint64_t>(key);
    if (wanted < oldSize)
        return true;
    const std::size_t slack = std::max<std::size_t>(16, oldSize);
    if (wanted - oldSize > slack)
        return false;
    const std::size_t newSize = static_cast<std::size_t>(wanted) + 1;
    if (newSize > dense_.capacity())
        dense_.reserve(std::max(newSize, 2 * dense_.capacity()));
    dense_.resize(newSize, BasicValue::hole());
    // Integer keys now covered by the dense part move there from the sparse map.
    if (!sparse_.empty()) {
        auto adopt = [&](std::int64_t k, BasicValue&& value) {
            dense_[static_cast<std::size_t>(k)] = std::move(value);
            ++denseCount_;
        };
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

BasicValue& BasicValueArray::slotIntegerSlow(std::int64_t key)
{
    if (key >= 0 && static_cast<std::uint64_t>(key) < dense_.size()) {
        BasicValue& value = dense_[static_cast<std::size_t>(key)];
        if (value.isHole()) {
            value = BasicValue();
            ++denseCount_;
        }
        return value;
    }
    if (!sparse_.empty()) {
        auto found = sparse_.find(key);
        if (found != sparse_.end())
            return found->second;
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
    if (auto integer = BasicNumberText::canonicalInteger(key))
        return slotInteger(*integer);
    std::string normalized = normalizedKey(key);
    auto found = texts_.find(normalized);
    if (found != texts_.end())
        return found->second.value;
    TextEntry entry;
    if (normalized != key)
        entry.spelling.assign(key);
    return texts_.emplace(std::move(normalized), std::move(entry)).first->second.value;
}

BasicValue& BasicValueArray::slot(const BasicValue& index)
{
    if (index.isNumber()) {
        if (auto integer = BasicNumberText::wholeNumberKey(index.numberPayload()))
            return slotInteger(*integer);
        return slot(std::string_view(nonIntegerKeyText(index)));
    }
    if (index.isText())
        return slot(index.textPayload());
    return slot(std::string_view(nonIntegerKeyText(index)));
}

// --- removal ---------------------------------------------------------------------------------

bool BasicValueArray::removeInteger(std::int64_t key)
{
    if (key >= 0 && static_cast<std::uint64_t>(key) < dense_.size()) {
        BasicValue& value = dense_[static_cast<std::size_t>(key)];
        if (value.isHole())
            return false;
        value = BasicValue::hole();
        --denseCount_;
        return true;
    }
    return sparse_.erase(key) > 0;
}

bool BasicValueArray::remove(std::string_view key)
{
    if (auto integer = BasicNumberText::canonicalInteger(key))
        return removeInteger(*integer);
    if (texts_.empty())
        return false;
    auto found = BasicUnicode::isASCII(key) ? texts_.find(key) : texts_.find(BasicUnicode::nfc(key));
    if (found == texts_.end())
        return false;
    texts_.erase(found);
    return true;
}

bool BasicValueArray::remove(const BasicValue& index)
{
    if (index.isNumber()) {
        if (auto integer = BasicNumberText::wholeNumberKey(index.numberPayload()))
            return removeInteger(*integer);
    } else if (index.isText()) {
        return remove(index.textPayload());
    }
    return remove(std::string_view(nonIntegerKeyText(index)));
}

// --- iteration -------------------------------------------------------------------------------

void BasicValueArray::forEach(const std::function<void(const BasicValueArrayKey&, const BasicValue&)>& visit) const
{
    BasicValueArrayKey key;
    key.isInteger = true;
    for (std::size_t i = 0; i < dense_.size(); ++i) {
        if (dense_[i].isHole())
            continue;
        key.integer = static_cast<std::int64_t>(i);
        visit(key, dense_[i]);
    }
    for (const auto& [integer, value] : sparse_) {
        key.integer = integer;
        visit(key, value);
    }
    key.isInteger = false;
    key.integer = 0;
    for (const auto& [normalized, entry] : texts_) {
        key.text = entry.spelling.empty() ? std::string_view(normalized) : std::string_view(entry.spelling);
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
        if (dense_[i].isHole())
            continue;
        const auto key = static_cast<std::int64_t>(i);
        integers.push_back({key, {{true, key, {}}, &dense_[i]}});
    }
    bool needsSort = false;
    for (const auto& [integer, value] : sparse_) {
        integers.push_back({integer, {{true, integer, {}}, &value}});
        needsSort = true;
    }
    for (const auto& [normalized, entry] : texts_) {
        const std::string_view spelling =
            entry.spelling.empty() ? std::string_view(normalized) : std::string_view(entry.spelling);
        const Entry item{{false, 0, spelling}, &entry.value};
        if (auto integer = BasicNumberText::integerKeyValue(spelling)) {
            integers.push_back({*integer, item});
            needsSort = true;
        } else {
            others.push_back(item);
        }
    }
    if (needsSort) {
        std::sort(integers.begin(), integers.end(), [](const Integer& a, const Integer& b) {
            if (a.value != b.value)
                return a.value < b.value;
            // Equal values written differently ("1", "+1", "01").
            const std::string left = a.entry.key.toText();
            const std::string right = b.entry.key.toText();
            const int order = BasicValue::compareTexts(left, right);
            return order != 0 ? order < 0 : left < right;
        });
    }
    std::sort(others.begin(), others.end(), [](const Entry& a, const Entry& b) {
        const int order = BasicValue::compareTexts(a.key.text, b.key.text);
        return order != 0 ? order < 0 : a.key.text < b.key.text;
    });
    std::vector<Entry> result;
    result.reserve(integers.size() + others.size());
    for (const Integer& integer : integers)
        result.push_back(integer.entry);
    result.insert(result.end(), others.begin(), others.end());
    return result;
}
