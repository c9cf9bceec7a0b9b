// FileExists, LowerChar and LowerString.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "config_test_support.h"
#include "screen/file_names.h"

namespace {

using config_test::TempCwd;
using config_test::WriteFile;

// Works out the expected value for each of the 256 bytes: capitals 'A' to 'Z' move up by 0x20, the
// nine bytes in the accented map take their listed value, and every other byte stays, so 'A'
// (0x41) must give 0x61 and 0x80 must give 0x87.
TEST(LowerChar, EveryByte)
{
    const std::map<int, int> accented{
        {0x80, 0x87}, {0x8E, 0x84}, {0x8F, 0x86}, {0x90, 0x82}, {0x92, 0x91},
        {0x99, 0x94}, {0x9A, 0x81}, {0x9D, 0x9B}, {0xA5, 0xA4},
    };
    for (int b = 0; b < 256; ++b) {
        int want = b;
        if (b >= 'A' && b <= 'Z') want = b + 0x20;
        // The map only has keys from 0x80 up, so it never overrides the letter rule; it just adds
        // to it.
        if (auto it = accented.find(b); it != accented.end()) want = it->second;
        EXPECT_EQ(LowerChar(static_cast<std::uint8_t>(b)), want) << "byte " << b;
    }
}

TEST(LowerChar, NeighboursAndGreekCapitalsStay)
{
    // These bytes sit right next to the changed ones, or are themselves targets of the map (0x84,
    // 0x94 lies elsewhere), so a range that is off by one would show up here.
    for (int b : {0x40, 0x5B, 0x5F, 0x60, 0x7B, 0x7F, 0x84, 0x9B, 0x9C, 0xE2, 0xE4, 0xE8, 0xEA})
        EXPECT_EQ(LowerChar(static_cast<std::uint8_t>(b)), b) << "byte " << b;
}

TEST(LowerString, KeepsTheLength)
{
    EXPECT_EQ(LowerString("").Length(), 0u);
    EXPECT_EQ(LowerString("C:\\BBS\\FILEDIRG.1").View(), "c:\\bbs\\filedirg.1");
    EXPECT_EQ(LowerString("\x8E\x99\x9A\xE4").View(), "\x84\x94\x81\xE4");
    // A String255 holding 255 bytes checks that lowering keeps every byte and does not cut the
    // string short.
    const String255 full(std::string(255, 'Q'));
    const String255 lower = LowerString(full);
    EXPECT_EQ(lower.Length(), 255u);
    EXPECT_EQ(lower.View(), std::string(255, 'q'));
    String255 same = "ABC";
    // Using the same variable as source and target checks that lowering is correct even when the
    // result overwrites its own input.
    same = LowerString(same);  // the same variable as input and result
    EXPECT_EQ(same.View(), "abc");
}

TEST(FileExists, FilesYesDirectoriesNo)
{
    TempCwd tmp;
    WriteFile("plain.txt", "x");
    WriteFile(".hidden", "x");
    WriteFile("readonly.txt", "x");
    ::chmod("readonly.txt", 0444);
    std::filesystem::create_directory("adir");
    WriteFile("adir/inner.dat", "x");
    std::filesystem::create_symlink("adir", "dirlink");
    std::filesystem::create_symlink("nowhere", "dangling");
    std::filesystem::create_symlink("plain.txt", "filelink");

    // Each name is paired with the FileExists answer it should give; the loop prints the name when
    // a case fails.
    const struct {
        const char* name;
        bool exists;
    } cases[] = {
        {"plain.txt", true},
        {".hidden", true},
        {"readonly.txt", true},
        {"PLAIN.TXT", true},           // letters match without regard to case
        {"adir\\inner.dat", true},     // backslash separates directories
        {"ADIR\\INNER.DAT", true},
        {"adir", false},               // a directory
        {"adir\\", false},
        {"dirlink", false},            // a link to a directory
        {"filelink", true},
        {"dangling", false},
        {"missing.txt", false},
        {"missing\\plain.txt", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(FileExists(c.name), c.exists) << c.name;

    // An absolute path is tried as well as the relative names above.
    const std::string absolute = (tmp.Dir() / "plain.txt").string();
    EXPECT_TRUE(FileExists(absolute));
}

}  // namespace
