/*
 * Converts between text and numbers and picks words out of text for the configuration code. Every
 * number goes through ParseNumber, which either accepts the whole text and yields a 32-bit value
 * or rejects it; the public callers turn a rejection into 0. The word routines split at the space
 * alone and count positions from 1, matching String255's At; ExtractWords is built on
 * WordPosition.
 */
#include "config/text_routines.h"

#include <charconv>
#include <limits>

namespace {

// Whether the text is a valid number; the value when it is.
bool ParseNumber(std::string_view s, std::int32_t& value)
{
    // Only leading spaces are skipped; a trailing space is not a digit, so "12 " is rejected.
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    // Hexadecimal: at most 8 significant digits, with the sign applied modulo 2^32, so "$FFFFFFFF"
    // and "-$1" both give -1.
    if (i < s.size() && s[i] == '$') {
        ++i;
        // A lone "$" (or sign and "$") has no digits and is rejected.
        if (i == s.size()) return false;
        std::uint32_t bits = 0;
        int significant = 0;
        for (; i < s.size(); ++i) {
            const char c = s[i];
            std::uint32_t d;
            if (c >= '0' && c <= '9')
                d = static_cast<std::uint32_t>(c - '0');
            else if (c >= 'A' && c <= 'F')
                d = static_cast<std::uint32_t>(c - 'A' + 10);
            else if (c >= 'a' && c <= 'f')
                d = static_cast<std::uint32_t>(c - 'a' + 10);
            else
                return false;
            // Leading zeros are not counted, so "$000000001" is accepted while "$100000000" (nine
            // significant digits) is not.
            if (significant > 0 || d != 0) ++significant;
            if (significant > 8) return false;
            bits = (bits << 4) | d;
        }
        if (negative) bits = 0u - bits;
        value = static_cast<std::int32_t>(bits);
        return true;
    }
    // Empty text, only spaces, or a sign with no digits is rejected.
    if (i == s.size()) return false;
    // Magnitude up to 2147483648 (the negative limit); stop early on overflow.
    constexpr std::uint64_t limit = 2147483648u;
    std::uint64_t magnitude = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c < '0' || c > '9') return false;
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
        // Stopping as soon as the limit is passed keeps a long digit string from overflowing the
        // 64-bit magnitude.
        if (magnitude > limit) return false;
    }
    // 2147483648 fits only as "-2147483648"; without the minus it is rejected.
    if (!negative && magnitude == limit) return false;
    // Negating in 64 bits lets the magnitude 2147483648 become the int32 minimum.
    value = negative ? static_cast<std::int32_t>(0 - static_cast<std::int64_t>(magnitude))
                     : static_cast<std::int32_t>(magnitude);
    return true;
}

}  // namespace

std::int32_t TextToLongView(std::string_view s)
{
    std::int32_t v = 0;
    return ParseNumber(s, v) ? v : 0;
}

bool ReadNumberView(std::string_view s, std::int32_t& value)
{
    // Zeroed first because ParseNumber writes value only on success.
    value = 0;
    return ParseNumber(s, value);
}

std::uint16_t TextToIntView(std::string_view s)
{
    // The low 16 bits of the 32-bit value: "-1" gives 65535, "70000" gives 4464.
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(TextToLongView(s)) & 0xFFFFu);
}

std::string_view TrimSpaces(std::string_view s)
{
    const auto first = s.find_first_not_of(' ');
    // Empty or all-space text gives an empty view.
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(' ');
    return s.substr(first, last - first + 1);
}

std::string_view FirstWord(std::string_view s)
{
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto end = s.find(' ', first);
    return s.substr(first, end == std::string_view::npos ? std::string_view::npos : end - first);
}

int WordCountView(std::string_view s)
{
    int n = 0;
    bool inWord = false;
    for (char c : s) {
        if (c == ' ') {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++n;
        }
    }
    return n;
}

String255 UpperCase(String255 s)
{
    for (std::size_t i = 1; i <= s.Length(); ++i) {
        const std::uint8_t c = s.At(i);
        if (c >= 'a' && c <= 'z') s.Set(i, static_cast<char>(c - 0x20));
    }
    return s;
}

String255 LowerCaseAscii(String255 s)
{
    for (std::size_t i = 1; i <= s.Length(); ++i) {
        const std::uint8_t c = s.At(i);
        if (c >= 'A' && c <= 'Z') s.Set(i, static_cast<char>(c + 0x20));
    }
    return s;
}

int WordCount(String255 s)
{
    return WordCountView(s.View());
}

// Example: "ab cd" with start 2 counts the "b" as a word, since a non-space byte at start always
// begins one.
int WordPosition(int start, int n, String255 s)
{
    const int len = static_cast<int>(s.Length());
    if (len == 0 || n < 1 || start > len) return 0;
    // A start below 1 is clamped here, after the start > len test, so a negative start with
    // non-empty text scans from 1.
    if (start < 1) start = 1;
    int seen = 0;
    for (int pos = start; pos <= len; ++pos) {
        const bool begins = s.At(static_cast<std::size_t>(pos)) != ' ' &&
                            (pos == start || s.At(static_cast<std::size_t>(pos - 1)) == ' ');
        if (begins && ++seen == n) return pos;
    }
    return 0;
}

String255 ExtractWords(int first, int count, String255 s)
{
    if (first < 1 || count < 1) return {};
    const int from = WordPosition(1, first, s);
    if (from == 0) return {};
    // Up to the word after the last one wanted, or to the end of the text.
    int to = static_cast<int>(s.Length());
    // Skips the search when first + count would overflow int, keeping the text's end.
    if (first <= std::numeric_limits<int>::max() - count) {
        const int next = WordPosition(1, first + count, s);
        if (next != 0) to = next - 1;
    }
    while (to > from && s.At(static_cast<std::size_t>(to)) == ' ') --to;
    return s.View().substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1));
}

std::uint16_t TextToInt(String255 s)
{
    return TextToIntView(s.View());
}

std::int32_t TextToLong(String255 s)
{
    return TextToLongView(s.View());
}

String255 IntToText(std::int32_t n)
{
    // 16 bytes hold the longest value, "-2147483648", 11 characters.
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    return std::string_view(buf, static_cast<std::size_t>(r.ptr - buf));
}
