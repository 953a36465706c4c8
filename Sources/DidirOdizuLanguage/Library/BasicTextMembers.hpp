#pragma once
// The Text members as pure functions over already-read arguments. Positions, lengths and
// indexes count user-perceived characters and are truncated toward zero; a text's
// BasicTextCharacterIndex is passed in so that a cached one can be reused.
#include "Foundation/BasicTextCharacterIndex.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace BasicTextMembers {

std::string append(std::string_view first, std::string_view second);
// Character-wise, case-sensitive, with canonical equivalence; an empty prefix/suffix matches.
// Only the characters at the start or end are examined.
bool startsWith(std::string_view text, const BasicTextCharacterIndex& characters, std::string_view prefix);
bool endsWith(std::string_view text, const BasicTextCharacterIndex& characters, std::string_view suffix);
std::string upperCase(std::string_view text);
std::string lowerCase(std::string_view text);

// The results point into `text`.
std::string_view subText(std::string_view text, const BasicTextCharacterIndex& characters, double start, double length);
std::string_view subTextToEnd(std::string_view text, const BasicTextCharacterIndex& characters, double start);
std::string_view characterAt(std::string_view text, const BasicTextCharacterIndex& characters, double position);

bool isLetters(std::string_view text);
// One-based position of the first occurrence (canonical equivalence, whole characters only);
// 0 when absent or when `search` is empty.
std::int64_t indexOf(std::string_view text, std::string_view search);
bool isSubText(std::string_view text, std::string_view search);

// Code of the first scalar of the character at a one-based position; 0 outside the text.
double characterCode(std::string_view text, const BasicTextCharacterIndex& characters, double position);
// The one-character text of a scalar value; empty for negative, non-finite, too large or
// surrogate codes. Code 0 gives the text holding U+0000.
std::string characterFromCode(double code);

} // namespace BasicTextMembers
