#pragma once
// Where each user-perceived character of one text starts, computed once per text so that
// position-based Text members stay linear over a loop on a long text.
#include <atomic>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

class BasicTextCharacterIndex {
public:
    explicit BasicTextCharacterIndex(std::string_view text);

    // True when every byte is its own character (ASCII without CR LF pairs).
    bool isBytewise() const { return boundaries_.empty(); }
    std::size_t characterCount() const;
    // Byte offset where the character at zero-based `character` starts; characterCount()
    // gives the text's byte size.
    std::size_t byteOffset(std::size_t character) const;
    // Number of characters that start before `byteOffset` (an offset on a boundary gives the
    // zero-based index of the character that starts there).
    std::size_t characterIndexAt(std::size_t byteOffset) const;

private:
    std::size_t byteSize_ = 0;
    std::vector<std::size_t> boundaries_; // empty when bytewise; otherwise count + 1 offsets
};

// A lazily built index to keep beside a shared text. Copies start empty; building is safe
// from several threads (the first published index wins).
class BasicTextCharacterIndexCache {
public:
    BasicTextCharacterIndexCache() = default;
    BasicTextCharacterIndexCache(const BasicTextCharacterIndexCache&) { }
    BasicTextCharacterIndexCache& operator=(const BasicTextCharacterIndexCache&)
    {
        reset();
        return *this;
    }
    ~BasicTextCharacterIndexCache() { reset(); }

    // `text` must be the text this cache sits beside, unchanged since the index was built.
    const BasicTextCharacterIndex& get(std::string_view text) const;
    // Call when the text changes in place.
    void reset();

private:
    mutable std::atomic<const BasicTextCharacterIndex*> index_{nullptr};
};
