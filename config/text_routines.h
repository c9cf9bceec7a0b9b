// Text and number conversions of the configuration store, shared with the
// editors and the migration. Only the space (byte 32) separates words; a tab
// is part of a word. Text arguments are copies of at most 255 bytes.
#pragma once

#include <cstdint>
#include <string_view>

#include "screen/short_string.h"

// a to z turned into A to Z; every other byte unchanged.
String255 UpperCase(String255 s);
// A to Z turned into a to z; every other byte (accented capitals too) unchanged.
String255 LowerCaseAscii(String255 s);

// The number of words (runs of non-space bytes).
int WordCount(String255 s);
// The 1-based position of the first byte of the n-th word met when scanning
// from position start (a word begins at a non-space byte standing at start or
// after a space); 0 when s is empty, n < 1, start lies beyond the end, or
// fewer than n words follow. A start below 1 scans from 1.
int WordPosition(int start, int n, String255 s);
// Words first to first+count-1 with the spacing between them but without
// spaces around them; fewer when there are not that many; empty when there is
// no word number first (or first < 1, or count < 1).
String255 ExtractWords(int first, int count, String255 s);

// A number: leading spaces, an optional sign, then decimal digits or "$" and
// hexadecimal digits, and nothing after. Anything else gives 0.
// TextToInt keeps the low 16 bits of the 32-bit value.
std::uint16_t TextToInt(String255 s);
std::int32_t TextToLong(String255 s);
// Decimal text, a minus sign when negative.
String255 IntToText(std::int32_t n);

// The same rules on a view, for the reader's single pass.
std::int32_t TextToLongView(std::string_view s);
std::uint16_t TextToIntView(std::string_view s);
// Whether the text is a valid number by those rules, and its 32-bit value
// (0 when it is not).
bool ReadNumberView(std::string_view s, std::int32_t& value);
// The text without leading and trailing spaces: ExtractWords(1, WordCount(s), s).
std::string_view TrimSpaces(std::string_view s);
// The first word: ExtractWords(1, 1, s).
std::string_view FirstWord(std::string_view s);
// WordCount on a view.
int WordCountView(std::string_view s);
