// Adding a file type and a nuke method through the list editors of the real
// program, and saving them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/e2e/tmux.h"

namespace {

const std::string Binary = ZAZIZE_BINARY;

}  // namespace

TEST(WholeProgramLists, AddAFileTypeAndANukeMethodThenSave)
{
    ScratchDir dir;
    TmuxSession t(dir.Path(), Binary);
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    for (int i = 0; i < 4; ++i) t.Keys("Down");
    ASSERT_TRUE(BarOn(t, 10, "Filetypes"));

    Key(t, "Enter", "FileTypes");
    Key(t, "IC", "FileType Configuration");
    Type(t, "Zip archive");
    Key(t, "Down", "[Mandatory] Extension for this filetype.");
    Type(t, "zip");
    Key(t, "Down", "Where in the file to look");
    Type(t, "0");
    Key(t, "Down", "The unike bytes which");
    Type(t, "PK");
    for (const char* help : {"where in this filetype the description", "The length of the description",
                             "Text to put in front", "Command for editing", "Command for viewing",
                             "Command for expanding", "Command for archiving"})
        Key(t, "Down", std::string(help).substr(1));
    Type(t, "pkzip -a");
    Key(t, "Down", "Command for adding archive comments");
    t.Keys("Escape");
    ASSERT_TRUE(Gone(t, "FileType Configuration"));
    ASSERT_TRUE(t.WaitFor("Zip archive"));
    t.Keys("Escape");
    ASSERT_TRUE(Gone(t, "FileTypes"));

    t.Keys("Down");
    ASSERT_TRUE(BarOn(t, 11, "Nukemethods"));
    Key(t, "Enter", "NukeMethods");
    Key(t, "a", "NukeMethod Configuration");
    Type(t, "Delete");
    Key(t, "Down", "Delete the nuked file?");
    Key(t, "Space", "Erase      [■]");
    Key(t, "Down", "Install description for nuked file?");
    Key(t, "Down", "Remove X times upload credit");
    Type(t, "2");
    Key(t, "Down", "Give X times upload credit");
    t.Keys("F10");
    ASSERT_TRUE(Gone(t, "NukeMethod Configuration"));
    t.Keys("Escape");
    ASSERT_TRUE(Gone(t, "NukeMethods"));
    t.Keys("Escape");
    ASSERT_TRUE(BarOn(t, 14, "Exit"));
    t.Keys("Enter");
    ASSERT_EQ(t.WaitExit(), 0);

    const std::string saved = ReadFile(dir.Path() / "kor.cfg");
    EXPECT_NE(saved.find("\r\n\r\nnuke_name=Delete" + std::string(20, ' ') +
                         "\r\nnuke_action=erase,remove_credits 2,\r\n\r\n"),
              std::string::npos);
    EXPECT_NE(saved.find("\r\n\r\nzip.define=0,PK\r\nzip.name=Zip archive" + std::string(14, ' ') +
                         "\r\nzip.archive.dos=pkzip -a\r\n\r\n"),
              std::string::npos);
    EXPECT_EQ(saved.substr(saved.size() - 4), "\r\n\r\n");
}
