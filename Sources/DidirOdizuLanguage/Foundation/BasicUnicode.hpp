#pragma once
// Text services shared by the whole language library: UTF-8 in, UTF-8 out.
// "Character" always means a user-perceived character (extended grapheme cluster).
// Every function has an ASCII fast path and never throws on invalid UTF-8
// (each maximal invalid byte sequence is treated as one U+FFFD, one character).
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace BasicUnicode {

bool isASCII(std::string_view text);
bool isValidUTF8(std::string_view text);

// Decodes one code point at byte offset `offset`, advancing it; invalid bytes give U+FFFD.
char32_t decodeNext(std::string_view text, std::size_t& offset);
void appendUTF8(std::string& out, char32_t codePoint);
std::u32string toUTF32(std::string_view text);
std::string fromUTF32(std::u32string_view text);
// The text with every invalid byte sequence replaced by U+FFFD (the text itself when valid).
std::string replacingInvalidUTF8(std::string_view text);

// Byte length of the extended grapheme cluster that starts at `offset`.
std::size_t graphemeLength(std::string_view text, std::size_t offset);
// Number of user-perceived characters.
std::size_t characterCount(std::string_view text);
// Byte offsets where each character starts, plus text.size() at the end.
std::vector<std::size_t> characterBoundaries(std::string_view text);
std::vector<std::string_view> characters(std::string_view text);

// Walks the characters of one text. Uses the thread's character break iterator when no other
// cursor of the thread holds it, else a private copy. The text must outlive the cursor.
class GraphemeCursor {
public:
    explicit GraphemeCursor(std::string_view text);
    ~GraphemeCursor();
    GraphemeCursor(const GraphemeCursor&) = delete;
    GraphemeCursor& operator=(const GraphemeCursor&) = delete;

    // Byte offset where the character that starts at `offset` ends (text.size() at most).
    std::size_t characterEnd(std::size_t offset);

private:
    struct State;
    std::string_view text_;
    std::unique_ptr<State> state_; // created on the first character that is not plain ASCII
};

// Unicode general properties of one code point.
bool isLetter(char32_t codePoint);
bool isNumeric(char32_t codePoint); // any Unicode number (Nd, Nl, No)
bool isDecimalDigit(char32_t codePoint); // Nd
bool isWhitespace(char32_t codePoint); // White_Space property

// Full (context-sensitive, locale-independent) case mapping.
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);

// Canonical composition (NFC) and canonical equivalence.
std::string nfc(std::string_view text);
bool canonicallyEqual(std::string_view a, std::string_view b);

// The standard localized comparison (numeric ordering on, case as a tie-break) and the
// localized case-insensitive comparison. Return <0, 0, >0.
int standardCompare(std::string_view a, std::string_view b);
int caseInsensitiveCompare(std::string_view a, std::string_view b);

// Finds a pattern inside texts under the localized case-insensitive comparison (ICU at
// secondary strength: letter case is ignored, accents count): "Sc" is found in "Score". Build one per pattern and
// ask it about many texts. An empty pattern is found everywhere.
class CaseInsensitiveSearch {
public:
    explicit CaseInsensitiveSearch(std::string_view pattern);
    ~CaseInsensitiveSearch();
    CaseInsensitiveSearch(const CaseInsensitiveSearch&) = delete;
    CaseInsensitiveSearch& operator=(const CaseInsensitiveSearch&) = delete;

    bool isFoundIn(std::string_view text);

private:
    struct State;
    std::unique_ptr<State> state_;
    bool emptyPattern_;
};

// The text without the Unicode white space (White_Space property) at either end.
std::string_view trimmed(std::string_view text);

// Equal when only the letters A to Z differ in case (keywords, names that are ASCII by rule).
bool equalsIgnoringASCIICase(std::string_view a, std::string_view b) noexcept;
// Equal under the localized case-insensitive comparison, with the ASCII rule when both are ASCII.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

} // namespace BasicUnicode
