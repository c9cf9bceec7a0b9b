// Keys typed ahead: several keys reaching the program in one write are all
// acted on, in order, an Esc among them included.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/tmux.h"

namespace {

const std::string Binary = ZAZIZE_BINARY;

}  // namespace

// Esc puts the bar on "Exit (Save)", Enter takes it.
TEST(WholeProgramKeys, EscAndEnterInOneWriteSaveAndEnd)
{
    ScratchDir dir;
    TmuxSession t(dir.Path(), Binary);
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    ASSERT_FALSE(std::filesystem::exists(dir.Path() / "kor.cfg"));
    t.Raw("\x1b\r");
    EXPECT_EQ(t.WaitExit(), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "kor.cfg"));
}

// Enter opens Global Options, the letter replaces the first field's value and
// Esc undoes that edit: the form stays open with the value back, untouched,
// so that the next Esc leaves it.
TEST(WholeProgramKeys, EnterLetterAndEscInOneWriteUndoTheLetterInTheForm)
{
    ScratchDir dir;
    WriteFile(dir.Path() / "kor.cfg", "tempdir=c:\\temp\r\n");
    TmuxSession t(dir.Path(), Binary);
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    t.Raw("\rx\x1b");
    ASSERT_TRUE(t.WaitFor("Global Options"));
    const std::string field = "TempDir   : [c:\\temp" + std::string(39, '.') + "]";
    EXPECT_TRUE(t.WaitFor(field)) << t.Line(5);
    EXPECT_NE(t.Line(4).find("Global Options"), std::string::npos) << t.Line(4);

    t.Keys("Escape");
    ASSERT_TRUE(Gone(t, "Global Options"));
    t.Raw("\x1b\r");
    EXPECT_EQ(t.WaitExit(), 0);
    EXPECT_NE(ReadFile(dir.Path() / "kor.cfg").find("\r\ntempdir=c:\\temp\r\n"), std::string::npos);
}
