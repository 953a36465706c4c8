#pragma once
// The interpreter's own value: a number, a text, a boolean, an array or null, in 16 bytes.
//
// Texts are UTF-8. Up to 14 bytes stay inline; longer texts live in a shared, reference-counted
// buffer that knows whether it is ASCII and caches its character count. Arrays live in a shared,
// reference-counted BasicValueArray and are copied only when a shared one is about to change,
// so copying a value is always O(1) and an array assignment into an unshared array is in place.
#include "Foundation/BasicTextCharacterIndex.hpp"

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

class BasicValueArray;
class BasicRuntimeValue;

enum class BasicValueKind : std::uint8_t { number, string, boolean, array, null };

// Raised when an array nested too deeply would cross the provider boundary. It carries no
// source position: the interpreter reports it as a runtime error of the current statement.
class BasicValueNestingError : public std::runtime_error {
public:
    BasicValueNestingError();
};

// Heap buffer of a long text. Shared between values; never changed while shared.
struct BasicTextStorage {
    std::atomic<std::uint32_t> references{1};
    bool ascii = true;
    mutable std::atomic<std::int64_t> cachedCharacterCount{-1};
    std::string bytes;
    // Character positions for the position-based Text members; reset when `bytes` changes.
    BasicTextCharacterIndexCache characterIndex;
};

// Heap holder of an array. Shared between values; never changed while shared.
struct BasicArrayStorage;

class BasicValue {
public:
    // Arrays nested deeper than this cannot cross the provider boundary (conversion to or
    // from BasicRuntimeValue raises BasicValueNestingError instead of exhausting the stack).
    static constexpr int maximumConversionDepth = 256;
    // Depth beyond which a nested array contributes nothing to its parent's array text.
    static constexpr int maximumArrayTextDepth = 31;
    static constexpr std::size_t inlineTextCapacity = 14;

    // --- construction -------------------------------------------------------------------
    BasicValue() noexcept : raw_{static_cast<std::uint64_t>(Tag::null), 0} { } // null
    static BasicValue null() noexcept { return BasicValue(); }
    static BasicValue number(double value) noexcept
    {
        BasicValue v;
        v.storeWords(static_cast<std::uint64_t>(Tag::number), std::bit_cast<std::uint64_t>(value));
        return v;
    }
    static BasicValue boolean(bool value) noexcept
    {
        BasicValue v;
        v.storeWords(static_cast<std::uint64_t>(Tag::boolean), value ? 1 : 0);
        return v;
    }
    static BasicValue text(std::string_view utf8);
    static BasicValue text(std::string&& utf8);
    static BasicValue text(const char* utf8) { return text(std::string_view(utf8)); }
    static BasicValue emptyArray();
    static BasicValue array(BasicValueArray&& elements);
    static BasicValue array(const BasicValueArray& elements);

    [[gnu::always_inline]] BasicValue(const BasicValue& other) noexcept
    {
        copyBytesFrom(other);
        retain();
    }
    [[gnu::always_inline]] BasicValue(BasicValue&& other) noexcept
    {
        copyBytesFrom(other);
        other.setTag(Tag::null);
    }
    [[gnu::always_inline]] BasicValue& operator=(const BasicValue& other) noexcept
    {
        if (this != &other) {
            // `other` may live inside the array that releasing this value frees.
            BasicValue copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    [[gnu::always_inline]] BasicValue& operator=(BasicValue&& other) noexcept
    {
        if (this != &other) {
            // Releasing may free the array that holds `other`; take it out first.
            BasicValue taken(std::move(other));
            release();
            copyBytesFrom(taken);
            taken.setTag(Tag::null);
        }
        return *this;
    }
    [[gnu::always_inline]] ~BasicValue() { release(); }
    // Becomes null, releasing a text or array.
    [[gnu::always_inline]] void clear() noexcept { release(); }
    // Replaces this value by a number in place (the engine's arithmetic).
    [[gnu::always_inline]] void assignNumber(double value) noexcept
    {
        if (isCounted()) releaseCounted();
        storeWords(static_cast<std::uint64_t>(Tag::number), std::bit_cast<std::uint64_t>(value));
    }

    // Changes the number of a value that already is one (the engine's loop counters).
    [[gnu::always_inline]] void setNumberPayload(double value) noexcept
    {
        raw_[1] = std::bit_cast<std::uint64_t>(value);
    }

    // The same, the number stored before the old value is released; tells whether this was the
    // unset marker. Nothing the caller computed has to live across a call before the store.
    [[gnu::always_inline]] bool replaceByNumber(double value) noexcept
    {
        // The old payload is read only when it must be released.
        const std::uint64_t header = raw_[0];
        const auto old = static_cast<Tag>(header & 0xFF);
        if (old >= Tag::heapText) [[unlikely]] {
            const std::uint64_t payload = raw_[1];
            storeWords(static_cast<std::uint64_t>(Tag::number), std::bit_cast<std::uint64_t>(value));
            releaseWords(header, payload);
            return false;
        }
        storeWords(static_cast<std::uint64_t>(Tag::number), std::bit_cast<std::uint64_t>(value));
        return old == Tag::hole;
    }

    // A value copied by its bytes alone: no text storage or array to share, not the unset marker.
    bool isPlain() const noexcept { return tag() != Tag::hole && !isCounted(); }
    // Becomes a copy of the plain value `other`, stored before the old value is released; tells
    // whether this was the unset marker.
    [[gnu::always_inline]] bool replaceByPlain(const BasicValue& other) noexcept
    {
        const std::uint64_t header = raw_[0];
        const std::uint64_t payload = raw_[1];
        storeWords(other.raw_[0], other.raw_[1]);
        const auto old = static_cast<Tag>(header & 0xFF);
        if (old >= Tag::heapText) [[unlikely]]
            releaseWords(header, payload);
        return old == Tag::hole;
    }

    // From a provider's value: case by case, arrays element by element with every key.
    // Throws BasicValueNestingError for arrays nested deeper than maximumConversionDepth.
    explicit BasicValue(const BasicRuntimeValue& value);
    // To a provider's value; the same conversion in the other direction (same error).
    BasicRuntimeValue toRuntimeValue() const;

    // --- kind ---------------------------------------------------------------------------
    BasicValueKind kind() const noexcept;
    bool isNumber() const noexcept { return tag() == Tag::number; }
    bool isText() const noexcept { return tag() == Tag::smallText || tag() == Tag::heapText; }
    bool isBoolean() const noexcept { return tag() == Tag::boolean; }
    bool isArray() const noexcept { return tag() == Tag::array; }
    bool isNull() const noexcept { return tag() == Tag::null; }
    // The marker of a variable slot that was never set; never a value of the language.
    static BasicValue unset() noexcept { return hole(); }
    bool isUnset() const noexcept { return tag() == Tag::hole; }

    // --- payloads (precondition: the matching kind) ----------------------------------
    double numberPayload() const noexcept { return std::bit_cast<double>(raw_[1]); }
    bool booleanPayload() const noexcept { return raw_[1] != 0; }
    std::string_view textPayload() const noexcept
    {
        return tag() == Tag::smallText ? std::string_view(small_.chars, small_.size)
                                       : std::string_view(large_.text->bytes);
    }
    bool textIsASCII() const noexcept; // text payload only uses ASCII
    std::size_t textCharacterCount() const; // user-perceived characters, cached
    // Where each character of a long text starts, built once per text buffer; nullptr for a
    // short inline text (cheap to index on the spot). Precondition: isText().
    const BasicTextCharacterIndex* textCharacterIndex() const;
    const BasicValueArray& arrayPayload() const noexcept;

    // The array, unshared first (copied when another value still holds it); in place afterwards.
    // Precondition: isArray().
    BasicValueArray& mutableArray();
    // Like mutableArray(), but a value that is not an array first becomes an empty array
    // (the rule of index assignment and of the in-place Array calls).
    // A reference obtained from either must not be kept while this value is copied: a copy
    // would share the array that is about to change.
    BasicValueArray& makeMutableArray();
    // Index assignment: this value becomes an array (when it is not one) holding `element`
    // under the key of `index`. Safe when `element` is a copy of this value.
    void setElement(const BasicValue& index, BasicValue element);
    // Removes the key of `index`; a value that is not an array becomes an empty array.
    void removeElement(const BasicValue& index);

    // --- the language's conversions ---------------------------------------------------
    // Text form: numbers by BasicNumberText::format, "True"/"False", texts unchanged,
    // arrays as their array text, null as "".
    std::string stringValue() const;
    void appendStringValue(std::string& out) const;
    // The text form as a text value; a text value is returned shared, without copying.
    BasicValue textValue() const;
    // Number form: numbers themselves, booleans 1/0, texts by BasicNumberText::parse,
    // arrays and null nothing.
    std::optional<double> numberValue() const;
    // Truth for conditions and And/Or/Not: false, 0, -0, "" and null are false.
    bool truthy() const noexcept;

    // The array text of `elements` at nesting depth `depth` (0 at the top): "key=value;"
    // per entry, integer keys first in numeric order, then the other keys in the standard
    // localized order; empty beyond maximumArrayTextDepth.
    static std::string didirOdizuArrayString(const BasicValueArray& elements, int depth = 0);
    static void appendArrayString(std::string& out, const BasicValueArray& elements, int depth);

    // --- element access ---------------------------------------------------------------
    // The element under the key of `index` (its text form; whole numbers need no text),
    // or nullptr when this is not an array or the key is absent.
    const BasicValue* element(const BasicValue& index) const;

    // --- text building ----------------------------------------------------------------
    // Appends to this text value, in place when its buffer is not shared. Precondition: isText().
    void appendText(std::string_view utf8);
    // Appends the text form of `other`. Precondition: isText().
    void appendTextForm(const BasicValue& other);
    // The concatenation of both text forms, left first. Reuses the left buffer when `left`
    // holds the only reference (pass an rvalue to allow that).
    static BasicValue concatenateTextForms(BasicValue left, const BasicValue& right);

    // True when both values hold the very same payload: the same shared text buffer or array,
    // or the same inline bytes. Lets the evaluator check that a variable it snapshotted still
    // holds that value before appending to it in place.
    bool identicalTo(const BasicValue& other) const noexcept
    {
        return raw_[0] == other.raw_[0] && raw_[1] == other.raw_[1];
    }
    // True when this text's buffer is shared with another value (appending would copy it).
    bool textIsShared() const noexcept;

    // --- comparisons --------------------------------------------------------------------
    // Texts: canonical equivalence, byte comparison when both are ASCII.
    static bool textsEqual(std::string_view a, std::string_view b);
    // Text forms equal under canonical equivalence (numbers without formatting).
    static bool textFormsEqual(const BasicValue& a, const BasicValue& b);
    // The language's "=": text forms canonically equal, or both have number forms that are equal.
    static bool operatorEquals(const BasicValue& a, const BasicValue& b);
    // The language's ordering: -1, 0 or 1. Numbers (and numeric texts, booleans) by value;
    // NaN on either side gives 1; otherwise the text forms, canonical equality giving 0,
    // then the standard localized comparison.
    static int operatorCompare(const BasicValue& a, const BasicValue& b);
    // The standard localized order of two texts, ASCII-equal texts without the collator.
    static int compareTexts(std::string_view a, std::string_view b);

private:
    friend class BasicValueArray;
    // Reference-counted payloads come last, so one comparison tells whether a value owns one.
    enum class Tag : std::uint8_t { number, boolean, null, hole, smallText, heapText, array };
    struct Small {
        Tag tag;
        std::uint8_t size;
        char chars[inlineTextCapacity];
    };
    struct Large {
        Tag tag;
        std::uint8_t unused[7];
        union {
            double number;
            bool boolean;
            BasicTextStorage* text;
            BasicArrayStorage* array;
        };
    };
    // Copies and tag changes go through whole 64-bit words so that a store is always followed
    // by loads of the same width (no store-forwarding stalls on the hot paths).
    union {
        std::uint64_t raw_[2];
        Small small_;
        Large large_;
    };

    Tag tag() const noexcept { return small_.tag; }
    // Sets the tag of a value that is not an inline text (the rest of the header is zeroed).
    void setTag(Tag t) noexcept { raw_[0] = static_cast<std::uint64_t>(t); }
    bool isCounted() const noexcept { return tag() >= Tag::heapText; }
    // Both words in one 16-byte store: a whole-value copy that follows (one 16-byte load)
    // is then forwarded from the store instead of waiting for it to retire.
    [[gnu::always_inline]] void storeWords(std::uint64_t first, std::uint64_t second) noexcept
    {
        using Words = std::uint64_t __attribute__((vector_size(16)));
        const Words words = {first, second};
        std::memcpy(raw_, &words, sizeof words);
    }
    void copyBytesFrom(const BasicValue& other) noexcept
    {
        raw_[0] = other.raw_[0];
        raw_[1] = other.raw_[1];
    }
    [[gnu::always_inline]] void retain() const noexcept
    {
        if (tag() == Tag::heapText)
            large_.text->references.fetch_add(1, std::memory_order_relaxed);
        else if (tag() == Tag::array)
            retainArray();
    }
    [[gnu::always_inline]] void release() noexcept
    {
        if (isCounted()) releaseCounted();
        setTag(Tag::null);
    }
    void retainArray() const noexcept;
    void unshareArray();
    void releaseCounted() noexcept;
    // Releases the text or array of a value's two words.
    static void releaseWords(std::uint64_t header, std::uint64_t payload) noexcept;
    static BasicValue hole() noexcept
    {
        BasicValue v;
        v.setTag(Tag::hole);
        return v;
    }
    bool isHole() const noexcept { return tag() == Tag::hole; }
    static void releaseArrayStorage(BasicArrayStorage* storage) noexcept;
};

static_assert(sizeof(BasicValue) == 16, "BasicValue stays a 16-byte tagged value");

#include "Core/BasicValueArray.hpp"
