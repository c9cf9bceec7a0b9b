// The text and number conversions of the configuration store.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>

#include "config/text_routines.h"

namespace {

// The string holds every nonzero byte once, so At(i) holds byte value i and the loop can compare
// against i directly. UpperCase may change only 'a'..'z', by subtracting 32 (for example 'z' 0x7A
// becomes 0x5A). LowerCaseAscii may change only 'A'..'Z'. Bytes from 0x80 up come out unchanged
// from both.
TEST(TextRoutines, CaseConversionsTouchOnlyAsciiLetters)
{
    const std::string all = [] {
        std::string s;
        for (int i = 1; i < 256; ++i) s += static_cast<char>(i);
        return s;
    }();
    // 255 bytes, every byte but 0.
    const String255 upper = UpperCase(all);
    const String255 lower = LowerCaseAscii(all);
    ASSERT_EQ(upper.Length(), 255u);
    ASSERT_EQ(lower.Length(), 255u);
    for (std::size_t i = 1; i <= 255; ++i) {
        const auto c = static_cast<std::uint8_t>(i);
        EXPECT_EQ(upper.At(i), c >= 'a' && c <= 'z' ? c - 32 : c) << "byte " << i;
        EXPECT_EQ(lower.At(i), c >= 'A' && c <= 'Z' ? c + 32 : c) << "byte " << i;
    }
    EXPECT_EQ(UpperCase("zip.Define").View(), "ZIP.DEFINE");
    EXPECT_EQ(LowerCaseAscii("C:\\NUKED\x8E").View(), "c:\\nuked\x8E");  // Ä stays
}

TEST(TextRoutines, WordCount)
{
    const struct {
        const char* text;
        int words;
    } cases[] = {
        {"", 0}, {"   ", 0}, {"a", 1}, {" a ", 1}, {"a b", 2}, {"  ab   cd  e ", 3},
        {"a\tb", 1},  // a tab does not separate
        {",,,", 1},
    };
    // Only the space byte separates words. A tab joins its neighbours into one word, a run of
    // commas is one word, and empty or all-space text has none.
    for (const auto& c : cases) EXPECT_EQ(WordCount(c.text), c.words) << '"' << c.text << '"';
}

TEST(TextRoutines, WordPosition)
{
    const struct {
        int start, n;
        const char* text;
        int pos;
    } cases[] = {
        {1, 1, "  ab cd", 3},
        {1, 2, "  ab cd", 6},
        {1, 3, "  ab cd", 0},   // fewer words
        {4, 1, "  ab cd", 4},   // a non-space byte at the start position begins a word
        {4, 2, "  ab cd", 6},
        {5, 1, "  ab cd", 6},
        {8, 1, "  ab cd", 0},   // beyond the end
        {7, 1, "  ab cd", 7},
        {1, 0, "ab", 0},        // n below 1
        {1, 1, "", 0},          // empty
        {0, 1, " ab", 2},       // a start below 1 scans from 1
        {1, 1, "\tx y", 1},
    };
    // WordPosition gives the 1-based index where the n-th word begins, counting from start. For
    // example, start 1 and n 2 on "  ab cd" skip "ab" at 3 and return 6. The result 0 means there
    // is no such word.
    for (const auto& c : cases)
        EXPECT_EQ(WordPosition(c.start, c.n, c.text), c.pos)
            << "start " << c.start << " n " << c.n << " \"" << c.text << '"';
}

TEST(TextRoutines, ExtractWords)
{
    const struct {
        int first, count;
        const char* text;
        const char* words;
    } cases[] = {
        {1, 1, "  ab   cd  ef  ", "ab"},
        {1, 2, "  ab   cd  ef  ", "ab   cd"},
        {2, 2, "  ab   cd  ef  ", "cd  ef"},
        {2, 9, "  ab   cd  ef  ", "cd  ef"},  // not that many: up to the end, trailing spaces gone
        {3, 1, "  ab   cd  ef  ", "ef"},
        {4, 1, "  ab   cd  ef  ", ""},
        {1, 0, "ab", ""},
        {0, 1, "ab", ""},
        {1, 1, "", ""},
        {1, 1, "     ", ""},
        {1, 3, " c:\\temp = x ", "c:\\temp = x"},
        {2, 1, "moveto c:\\nuked", "c:\\nuked"},
    };
    // ExtractWords gives the text from the start of word first to the end of word first+count-1,
    // keeping the spaces between the words as they stand. For example, first 2 and count 2 on "
    // ab   cd  ef  " give "cd  ef".
    for (const auto& c : cases)
        EXPECT_EQ(ExtractWords(c.first, c.count, c.text).View(), c.words)
            << "first " << c.first << " count " << c.count << " \"" << c.text << '"';
}

TEST(TextRoutines, TextToIntAndTextToLong)
{
    const struct {
        const char* text;
        std::int32_t value;  // TextToLong; TextToInt is its low 16 bits
    } cases[] = {
        {"70000", 70000},
        {"-1", -1},
        {"$10", 16},
        {"12abc", 0},
        {"", 0},
        {"   42", 42},
        {"42 ", 0},  // nothing may follow the digits
        {"+7", 7},
        {"-", 0},
        {"+", 0},
        {"$", 0},
        {"-$", 0},
        {"- 5", 0},
        {"\t5", 0},
        {"007", 7},
        {"-$10", -16},
        {"$fFfF", 65535},
        {"$FFFFFFFF", -1},
        {"-$FFFFFFFF", 1},
        {"$0000000001", 1},  // leading zeros are not significant
        {"$100000000", 0},   // nine significant digits
        {"$G", 0},
        {"2147483647", INT32_MAX},
        {"2147483648", 0},
        {"+2147483648", 0},
        {"-2147483648", INT32_MIN},
        {"-2147483649", 0},
        {"99999999999999999999", 0},
        {"4464", 4464},
    };
    // TextToInt's expected value is the low 16 bits of TextToLong's. So 70000 (0x11170) gives
    // 0x1170 = 4464, and -1 gives 65535. The malformed and out-of-range cases give 0 from both:
    // trailing spaces, a bare sign or '$', a tab, more than eight significant hex digits, and
    // decimals outside the 32-bit range.
    for (const auto& c : cases) {
        EXPECT_EQ(TextToLong(c.text), c.value) << '"' << c.text << '"';
        EXPECT_EQ(TextToInt(c.text), static_cast<std::uint16_t>(static_cast<std::uint32_t>(c.value) & 0xFFFF))
            << '"' << c.text << '"';
    }
    EXPECT_EQ(TextToInt("70000"), 4464);
    EXPECT_EQ(TextToInt("-1"), 65535);
}

TEST(TextRoutines, IntToText)
{
    EXPECT_EQ(IntToText(0).View(), "0");
    EXPECT_EQ(IntToText(65535).View(), "65535");
    EXPECT_EQ(IntToText(-1).View(), "-1");
    EXPECT_EQ(IntToText(INT32_MIN).View(), "-2147483648");
    EXPECT_EQ(IntToText(INT32_MAX).View(), "2147483647");
    // Whatever IntToText writes, TextToLong reads back as the same number, including both 32-bit
    // extremes.
    for (std::int32_t n : {0, 1, -7, 12345, INT32_MIN, INT32_MAX}) EXPECT_EQ(TextToLong(IntToText(n)), n);
}

// The trimming and first-word views the reader uses give what ExtractWords gives.
TEST(TextRoutines, ViewFormsAgreeWithTheRoutines)
{
    // The fixed seed makes the 3000 random strings the same on each run, so a failure repeats. The
    // alphabet weights spaces and mixes in tab, comma, sign, '$' and a byte above 0x7F to reach
    // the splitting edges.
    std::mt19937 rng(20240611);
    const char alphabet[] = {' ', ' ', ' ', 'a', 'B', '\t', ',', '$', '-', '1', '9', 'f', '\x8E'};
    for (int round = 0; round < 3000; ++round) {
        std::string s(rng() % 20, ' ');
        for (char& c : s) c = alphabet[rng() % sizeof alphabet];
        SCOPED_TRACE('"' + s + '"');
        // ExtractWords from word 1 through the last word is the text without its outer spaces. For
        // empty or all-space text WordCount is 0, and both sides are empty.
        EXPECT_EQ(TrimSpaces(s), ExtractWords(1, WordCount(s), s).View());
        EXPECT_EQ(FirstWord(s), ExtractWords(1, 1, s).View());
    }
}

}  // namespace
