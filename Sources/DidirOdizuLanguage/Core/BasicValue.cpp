/*
 * Implements the heap side of the 16-byte tagged value: building inline or reference-counted texts
 * and arrays, releasing them, the language's conversions to text, number and truth, in-place text
 * appending, and equality and ordering. Texts up to inlineTextCapacity bytes are packed into the
 * value itself; longer ones go to a BasicTextStorage whose ASCII flag, set at creation and kept
 * current by appendText, lets counting and comparing skip Unicode work. Reference counts are
 * atomic; the last release deletes the storage, and a text buffer or array held by more than one
 * value is copied before it changes. Comparisons try byte equality first and fall back to
 * BasicUnicode's canonical equivalence and standard comparison.
 */
#include "Core/BasicValue.hpp"

#include "Core/BasicMemoryCeiling.hpp"

#include "Foundation/BasicNumberText.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A byte is non-ASCII when its top bit is set, so masking a 64-bit word with 0x80 in every byte
// tests eight bytes at once; memcpy reads the word without an alignment requirement. The remaining
// 0 to 7 bytes go one at a time, and an empty text counts as ASCII.
bool bytesAreASCII(std::string_view text) noexcept
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t n = text.size();
    while (n >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080ULL) return false;
        p += 8;
        n -= 8;
    }
    while (n--) {
        if (*p++ & 0x80) return false;
    }
    return true;
}

BasicTextStorage* newTextStorage(std::string&& bytes, bool ascii)
{
    // The new storage starts with one reference (the member default), which belongs to the value
    // it is stored in.
    auto* storage = new BasicTextStorage;
    storage->bytes = std::move(bytes);
    storage->ascii = ascii;
    return storage;
}

// In ASCII every byte is a character except that CR LF is one.
std::size_t countCharacters(std::string_view text, bool ascii)
{
    if (!ascii) return BasicUnicode::characterCount(text);
    // For example "a\r\nb" is 4 bytes; the pair found at i = 2 lowers the count to 3.
    std::size_t count = text.size();
    for (std::size_t i = 1; i < text.size(); ++i)
        if (text[i] == '\n' && text[i - 1] == '\r') --count;
    return count;
}

void releaseText(BasicTextStorage* storage) noexcept
{
    // Acquire-release ordering lets the thread that drops the last reference see every write other
    // holders made before deleting the buffer.
    if (storage->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete storage;
}

} // namespace

BasicValueNestingError::BasicValueNestingError()
    : std::runtime_error("Arrays nested more than " + std::to_string(BasicValue::maximumConversionDepth) +
                         " levels deep cannot be passed to or from a library.")
{
}

// --- construction and lifetime ---------------------------------------------------------------

BasicValue BasicValue::text(std::string_view utf8)
{
    BasicValue v;
    // Inline layout: byte 0 is the tag, byte 1 the length, bytes 2 to 15 the characters. The
    // zero-filled buffer keeps unused bytes at 0, so two inline texts with the same bytes have
    // identical words for identicalTo.
    if (utf8.size() <= inlineTextCapacity) {
        unsigned char bytes[sizeof(BasicValue)] = {};
        bytes[0] = static_cast<unsigned char>(Tag::smallText);
        bytes[1] = static_cast<unsigned char>(utf8.size());
        if (!utf8.empty()) std::memcpy(bytes + 2, utf8.data(), utf8.size());
        std::memcpy(v.raw_, bytes, sizeof bytes);
        return v;
    }
    // A text past the ceiling raises BasicMemoryExhausted before any buffer is allocated.
    if (utf8.size() > BasicMemoryCeiling::maximumTextBytes) [[unlikely]]
        throw BasicMemoryExhausted();
    v.large_.text = newTextStorage(std::string(utf8), bytesAreASCII(utf8));
    v.setTag(Tag::heapText);
    return v;
}

BasicValue BasicValue::text(std::string&& utf8)
{
    // A short text is copied inline and the string passed in is left as it was.
    if (utf8.size() <= inlineTextCapacity) return text(std::string_view(utf8));
    if (utf8.size() > BasicMemoryCeiling::maximumTextBytes) [[unlikely]]
        throw BasicMemoryExhausted();
    BasicValue v;
    // Computed before the move, which empties `utf8`.
    const bool ascii = bytesAreASCII(utf8);
    v.large_.text = newTextStorage(std::move(utf8), ascii);
    v.setTag(Tag::heapText);
    return v;
}

BasicValue BasicValue::emptyArray()
{
    BasicValue v;
    // The fresh storage has a single holder, so the array factories below can fill it in place.
    v.large_.array = new BasicArrayStorage;
    v.setTag(Tag::array);
    return v;
}

BasicValue BasicValue::array(BasicValueArray&& elements)
{
    BasicValue v = emptyArray();
    v.large_.array->elements = std::move(elements);
    return v;
}

BasicValue BasicValue::array(const BasicValueArray& elements)
{
    BasicValue v = emptyArray();
    v.large_.array->elements = elements;
    return v;
}

// Relaxed ordering is enough here: the caller already holds a reference, so the count cannot reach
// zero meanwhile.
void BasicValue::retainArray() const noexcept { large_.array->references.fetch_add(1, std::memory_order_relaxed); }

void BasicValue::releaseWords(std::uint64_t header, std::uint64_t payload) noexcept
{
    // Rebuilds a value from two saved words so the ordinary release path applies; replaceByNumber
    // and replaceByPlain call it after they have already stored the new value.
    static_assert(std::endian::native == std::endian::little, "the tag is the low byte of the first word");
    BasicValue value;
    value.raw_[0] = header;
    value.raw_[1] = payload;
    value.release();
}

void BasicValue::releaseCounted() noexcept
{
    // Called only for counted tags, so anything that is not heap text is an array.
    if (tag() == Tag::heapText)
        releaseText(large_.text);
    else
        releaseArrayStorage(large_.array);
}

// Releases an array without recursion, however deeply arrays are nested inside it.
void BasicValue::releaseArrayStorage(BasicArrayStorage* storage) noexcept
{
    // Only the holder of the last reference frees the array; every other release just lowers the
    // count.
    if (storage->references.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    std::vector<BasicArrayStorage*> pending;
    BasicArrayStorage* current = storage;
    while (current) {
        // Each array element is turned into null before its parent is deleted, so the element's
        // destructor does not release the child a second time; a child whose count reached zero is
        // pushed on `pending` instead of being freed recursively. Text elements are released by
        // their destructors during the delete.
        current->elements.forEachMutable([&](BasicValue& element) {
            if (element.tag() != Tag::array) return;
            BasicArrayStorage* child = element.large_.array;
            element.setTag(Tag::null);
            if (child->references.fetch_sub(1, std::memory_order_acq_rel) == 1) pending.push_back(child);
        });
        delete current;
        current = nullptr;
        // For A holding B holding C: A is deleted after B is pushed, then B is popped, C pushed
        // and B deleted, then C is popped and deleted; the call stack stays flat at any depth.
        if (!pending.empty()) {
            current = pending.back();
            pending.pop_back();
        }
    }
}

// --- kind and payloads -----------------------------------------------------------------------

BasicValueKind BasicValue::kind() const noexcept
{
    switch (tag()) {
    case Tag::number: return BasicValueKind::number;
    case Tag::boolean: return BasicValueKind::boolean;
    case Tag::array: return BasicValueKind::array;
    case Tag::smallText:
    case Tag::heapText: return BasicValueKind::string;
    case Tag::null:
    // The unset marker reports itself as null.
    case Tag::hole: break;
    }
    return BasicValueKind::null;
}

bool BasicValue::textIsASCII() const noexcept
{
    // A heap text reads its stored flag; an inline text is scanned, at most 14 bytes.
    if (tag() == Tag::heapText) return large_.text->ascii;
    return bytesAreASCII(textPayload());
}

std::size_t BasicValue::textCharacterCount() const
{
    // Inline texts are counted on every call; they have no storage to cache the result in.
    if (tag() == Tag::smallText) return countCharacters(textPayload(), bytesAreASCII(textPayload()));
    const BasicTextStorage* storage = large_.text;
    // A value of -1 means not yet counted. Two readers may both count and store; the buffer does
    // not change while it is shared, so both store the same number.
    std::int64_t cached = storage->cachedCharacterCount.load(std::memory_order_relaxed);
    if (cached < 0) {
        cached = static_cast<std::int64_t>(countCharacters(storage->bytes, storage->ascii));
        storage->cachedCharacterCount.store(cached, std::memory_order_relaxed);
    }
    return static_cast<std::size_t>(cached);
}

const BasicTextCharacterIndex* BasicValue::textCharacterIndex() const
{
    if (tag() != Tag::heapText) return nullptr;
    // The cache builds the index from the bytes on the first request and hands the same one back
    // afterwards.
    return &large_.text->characterIndex.get(large_.text->bytes);
}

void BasicValue::unshareArray()
{
    BasicArrayStorage* storage = large_.array;
    auto* copy = new BasicArrayStorage;
    copy->elements = storage->elements; // element copies only retain
    // The old storage is released only after its elements are copied, so it stays alive while it
    // is read; the copy has one reference, held by this value.
    releaseArrayStorage(storage);
    large_.array = copy;
}

void BasicValue::removeElement(const BasicValue& index) { makeMutableArray().remove(index); }

// --- conversions -----------------------------------------------------------------------------

void BasicValue::appendStringValue(std::string& out) const
{
    // Null and the unset marker append nothing, which makes null's text form "".
    switch (tag()) {
    case Tag::number: BasicNumberText::append(out, numberPayload()); return;
    case Tag::boolean: out += booleanPayload() ? "True" : "False"; return;
    case Tag::smallText:
    case Tag::heapText: out += textPayload(); return;
    // A top-level array starts at depth 0 of the array text.
    case Tag::array: appendArrayString(out, large_.array->elements, 0); return;
    case Tag::null:
    case Tag::hole: return;
    }
}

std::string BasicValue::stringValue() const
{
    // A text is returned directly, skipping the append path.
    if (isText()) return std::string(textPayload());
    std::string out;
    appendStringValue(out);
    return out;
}

BasicValue BasicValue::textValue() const
{
    // A text value is returned as a copy that shares its buffer.
    if (isText()) return *this;
    std::string out;
    appendStringValue(out);
    return text(std::move(out));
}

std::optional<double> BasicValue::numberValue() const
{
    switch (tag()) {
    case Tag::number: return numberPayload();
    case Tag::boolean: return booleanPayload() ? 1.0 : 0.0;
    case Tag::smallText:
    // A text has whatever number form BasicNumberText::parse gives it, possibly none.
    case Tag::heapText: return BasicNumberText::parse(textPayload());
    default: return std::nullopt;
    }
}

bool BasicValue::truthy() const noexcept
{
    switch (tag()) {
    case Tag::boolean: return booleanPayload();
    case Tag::number: return numberPayload() != 0; // NaN is true, -0 false
    // An inline text is false only when its length byte is 0.
    case Tag::smallText: return small_.size != 0;
    case Tag::heapText: return !large_.text->bytes.empty();
    case Tag::array: return true;
    case Tag::null:
    case Tag::hole: break;
    }
    return false;
}

std::string BasicValue::didirOdizuArrayString(const BasicValueArray& elements, int depth)
{
    std::string out;
    appendArrayString(out, elements, depth);
    return out;
}

void BasicValue::appendArrayString(std::string& out, const BasicValueArray& elements, int depth)
{
    // With depth limit 31, an array entry inside an array at depth 31 recurses with depth 32,
    // which returns at once and leaves just "key=;" for that entry.
    if (depth > maximumArrayTextDepth) return;
    for (const BasicValueArray::Entry& entry : elements.entriesInTextOrder()) {
        entry.key.appendTo(out);
        out += '=';
        if (entry.value->isArray())
            appendArrayString(out, entry.value->arrayPayload(), depth + 1);
        else
            entry.value->appendStringValue(out);
        out += ';';
    }
}

// --- text building ---------------------------------------------------------------------------

void BasicValue::appendText(std::string_view utf8)
{
    if (utf8.empty()) return;
    // Fast path while the result still fits inline. memmove, because `utf8` may point into these
    // very inline bytes.
    if (tag() == Tag::smallText && small_.size + utf8.size() <= inlineTextCapacity) {
        std::memmove(small_.chars + small_.size, utf8.data(), utf8.size());
        small_.size = static_cast<std::uint8_t>(small_.size + utf8.size());
        return;
    }
    // Appending a piece of this very text: copy it before the buffer can move.
    const std::string_view own = textPayload();
    // The ceiling is checked before anything is copied, so an oversized append throws and leaves
    // this value unchanged.
    if (own.size() + utf8.size() > BasicMemoryCeiling::maximumTextBytes) [[unlikely]]
        throw BasicMemoryExhausted();
    // A view that starts at or inside this text's bytes would dangle once the buffer moves; the
    // recursive call receives a copy that lives elsewhere and so takes the normal path.
    if (utf8.data() >= own.data() && utf8.data() <= own.data() + own.size()) {
        const std::string copy(utf8);
        appendText(copy);
        return;
    }
    if (tag() != Tag::heapText || large_.text->references.load(std::memory_order_acquire) != 1) {
        // Small text that outgrows its inline room, or a shared buffer: make an own buffer.
        const std::string_view current = textPayload();
        std::string bytes;
        // Room for half again the combined size lets later appends grow in place; 10 bytes plus 10
        // reserve 30.
        bytes.reserve(current.size() + utf8.size() + (current.size() + utf8.size()) / 2);
        bytes.append(current);
        // Read from the old payload before the assignment below replaces it.
        const bool ascii = textIsASCII();
        BasicValue replaced;
        replaced.large_.text = newTextStorage(std::move(bytes), ascii);
        replaced.setTag(Tag::heapText);
        *this = std::move(replaced);
    }
    BasicTextStorage* storage = large_.text;
    storage->bytes.append(utf8);
    // The flag only ever goes from true to false, matching the bytes just added.
    if (storage->ascii && !bytesAreASCII(utf8)) storage->ascii = false;
    // The bytes changed, so the cached count and the character index no longer hold and are
    // rebuilt on the next request.
    storage->cachedCharacterCount.store(-1, std::memory_order_relaxed);
    storage->characterIndex.reset();
}

bool BasicValue::textIsShared() const noexcept
{
    return tag() == Tag::heapText && large_.text->references.load(std::memory_order_acquire) != 1;
}

void BasicValue::appendTextForm(const BasicValue& other)
{
    if (other.isText()) {
        appendText(other.textPayload());
        return;
    }
    // Null's text form is empty, so nothing is appended.
    if (other.isNull()) return;
    std::string formatted;
    other.appendStringValue(formatted);
    appendText(formatted);
}

BasicValue BasicValue::concatenateTextForms(BasicValue left, const BasicValue& right)
{
    // A text `left` is kept as it is; when it was passed as an rvalue holding the only reference,
    // appendText extends its buffer in place, and otherwise appendText copies first.
    BasicValue result = left.isText() ? std::move(left) : left.textValue();
    result.appendTextForm(right);
    return result;
}

// --- comparisons -----------------------------------------------------------------------------

bool BasicValue::textsEqual(std::string_view a, std::string_view b)
{
    // Equal bytes settle it at once; two ASCII texts with different bytes cannot be canonically
    // equivalent, so the Unicode comparison runs only when one of them has other bytes.
    if (a == b) return true;
    if (bytesAreASCII(a) && bytesAreASCII(b)) return false;
    return BasicUnicode::canonicallyEqual(a, b);
}

int BasicValue::compareTexts(std::string_view a, std::string_view b)
{
    if (a == b) return 0;
    return BasicUnicode::standardCompare(a, b);
}

bool BasicValue::textFormsEqual(const BasicValue& a, const BasicValue& b)
{
    if (a.isNumber() && b.isNumber()) {
        const double x = a.numberPayload();
        const double y = b.numberPayload();
        // Two NaNs count as equal here, although == alone would say they differ.
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    if (a.isText() && b.isText()) {
        const std::string_view left = a.textPayload();
        const std::string_view right = b.textPayload();
        if (left == right) return true;
        // Uses the stored ASCII flags of heap texts instead of scanning their bytes again.
        if (a.textIsASCII() && b.textIsASCII()) return false;
        return BasicUnicode::canonicallyEqual(left, right);
    }
    if (a.isBoolean() && b.isBoolean()) return a.booleanPayload() == b.booleanPayload();
    if (a.isNull() && b.isNull()) return true;
    // Mixed kinds, such as a number and a text, compare their text forms.
    return textsEqual(a.stringValue(), b.stringValue());
}

bool BasicValue::operatorEquals(const BasicValue& a, const BasicValue& b)
{
    if (textFormsEqual(a, b)) return true;
    if (a.isNumber() && b.isNumber()) return false; // equal numbers already have equal text forms
    // Otherwise both number forms decide: True and 1 have different text forms, but each has the
    // number form 1, so they are equal.
    const std::optional<double> x = a.numberValue();
    if (!x) return false;
    const std::optional<double> y = b.numberValue();
    return y && *x == *y;
}

int BasicValue::operatorCompare(const BasicValue& a, const BasicValue& b)
{
    // Both sides need a number form. A NaN on either side makes both tests false, so the result is
    // 1.
    if (const std::optional<double> x = a.numberValue()) {
        if (const std::optional<double> y = b.numberValue()) {
            if (*x == *y) return 0;
            return *x < *y ? -1 : 1;
        }
    }
    if (a.isText() && b.isText()) {
        const std::string_view left = a.textPayload();
        const std::string_view right = b.textPayload();
        if (textsEqual(left, right)) return 0;
        return compareTexts(left, right) < 0 ? -1 : 1;
    }
    // Reached when either side lacks a number form and they are not both texts, such as an array
    // against a number; the text forms are built and compared.
    const std::string left = a.stringValue();
    const std::string right = b.stringValue();
    if (textsEqual(left, right)) return 0;
    return compareTexts(left, right) < 0 ? -1 : 1;
}
