/*
 * Finds extended grapheme cluster boundaries with an ICU character break iterator, with a shortcut
 * for runs of ASCII. Each thread keeps one iterator that one GraphemeCursor at a time may borrow,
 * and a cursor that finds it busy opens its own. A cursor sets up its iterator only at the first
 * character that is not plain ASCII. If that setup fails, or the text exceeds 32-bit offsets, each
 * code point counts as a character. The free functions walk a text through one cursor.
 */
#include "Foundation/BasicUnicode.hpp"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <climits>
#include <memory>

namespace {
struct ThreadCharacterIterator {
    std::unique_ptr<icu::BreakIterator> iterator;
    // Set while a cursor borrows `iterator`, because setting another text on it would disturb that
    // cursor.
    bool busy = false;
};

thread_local ThreadCharacterIterator threadIterator;

std::unique_ptr<icu::BreakIterator> makeCharacterIterator()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) return nullptr;
    return iterator;
}
} // namespace

namespace BasicUnicode {

struct GraphemeCursor::State {
    icu::BreakIterator* iterator = nullptr;
    std::unique_ptr<icu::BreakIterator> owned; // when the thread's iterator is in use
    bool borrowed = false;
    UText text = UTEXT_INITIALIZER;
    bool usable = false;

    ~State()
    {
        utext_close(&text);
        // Frees the thread's iterator for the next cursor to borrow.
        if (borrowed) threadIterator.busy = false;
    }
};

GraphemeCursor::GraphemeCursor(std::string_view text) : text_(text) { }

GraphemeCursor::~GraphemeCursor() = default;

std::size_t GraphemeCursor::characterEnd(std::size_t offset)
{
    const std::size_t size = text_.size();
    if (offset >= size) return size;
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text_[i]); };
    // Two ASCII code points always have a boundary between them, except CR LF.
    if (byteAt(offset) < 0x80 && (offset + 1 == size || byteAt(offset + 1) < 0x80)) {
        if (text_[offset] == '\r' && offset + 1 < size && text_[offset + 1] == '\n') return offset + 2;
        return offset + 1;
    }
    if (!state_) {
        state_ = std::make_unique<State>();
        // ICU offsets are int32_t, so larger texts leave the state unusable and take the code
        // point fallback.
        if (size <= static_cast<std::size_t>(INT32_MAX)) {
            if (!threadIterator.busy) {
                if (!threadIterator.iterator) threadIterator.iterator = makeCharacterIterator();
                if (threadIterator.iterator) {
                    threadIterator.busy = true;
                    state_->borrowed = true;
                    state_->iterator = threadIterator.iterator.get();
                }
            }
            if (!state_->iterator) {
                state_->owned = makeCharacterIterator();
                state_->iterator = state_->owned.get();
            }
            UErrorCode status = U_ZERO_ERROR;
            utext_openUTF8(&state_->text, text_.data(), static_cast<int64_t>(size), &status);
            // usable stays false when no iterator could be made or the UTF-8 text could not be
            // opened.
            if (state_->iterator && U_SUCCESS(status)) {
                state_->iterator->setText(&state_->text, status);
                state_->usable = U_SUCCESS(status);
            }
        }
    }
    if (state_->usable) {
        const int32_t boundary = state_->iterator->following(static_cast<int32_t>(offset));
        // A boundary that is missing, or that is not past offset, is treated as the end of the
        // text.
        if (boundary != icu::BreakIterator::DONE && static_cast<std::size_t>(boundary) > offset)
            return static_cast<std::size_t>(boundary);
        return size;
    }
    // Without a break iterator every code point is a character.
    std::size_t next = offset;
    decodeNext(text_, next);
    return next;
}

std::size_t graphemeLength(std::string_view text, std::size_t offset)
{
    if (offset >= text.size()) return 0;
    GraphemeCursor cursor(text);
    return cursor.characterEnd(offset) - offset;
}

std::size_t characterCount(std::string_view text)
{
    GraphemeCursor cursor(text);
    std::size_t count = 0;
    // For "e" plus U+0301 then "x", the 'e' is followed by a non-ASCII byte, so ICU gives boundary
    // 3, and 'x' then ends at 4: count 2.
    for (std::size_t offset = 0; offset < text.size(); offset = cursor.characterEnd(offset)) ++count;
    return count;
}

std::vector<std::size_t> characterBoundaries(std::string_view text)
{
    GraphemeCursor cursor(text);
    std::vector<std::size_t> boundaries;
    std::size_t offset = 0;
    while (offset < text.size()) {
        boundaries.push_back(offset);
        offset = cursor.characterEnd(offset);
    }
    // The closing text.size() entry makes the vector one longer than the character count, and an
    // empty text gives {0}.
    boundaries.push_back(text.size());
    return boundaries;
}

std::vector<std::string_view> characters(std::string_view text)
{
    GraphemeCursor cursor(text);
    std::vector<std::string_view> result;
    std::size_t offset = 0;
    while (offset < text.size()) {
        const std::size_t end = cursor.characterEnd(offset);
        result.push_back(text.substr(offset, end - offset));
        offset = end;
    }
    return result;
}

} // namespace BasicUnicode
