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

// Drives the real program in tmux from an empty directory, adds a file type and a nuke method,
// saves, and compares exact byte runs in kor.cfg.
TEST(WholeProgramLists, AddAFileTypeAndANukeMethodThenSave)
{
    ScratchDir dir;
    TmuxSession t(dir.Path(), Binary);
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    // The bar starts on row 6, so four Downs take it to row 10, Filetypes.
    for (int i = 0; i < 4; ++i) t.Keys("Down");
    ASSERT_TRUE(BarOn(t, 10, "Filetypes"));

    Key(t, "Enter", "FileTypes");
    // IC is tmux's name for Insert; it opens an empty form whose first field, the name, takes the
    // typed text.
    Key(t, "IC", "FileType Configuration");
    Type(t, "Zip archive");
    Key(t, "Down", "[Mandatory] Extension for this filetype.");
    Type(t, "zip");
    Key(t, "Down", "Where in the file to look");
    Type(t, "0");
    Key(t, "Down", "The unike bytes which");
    Type(t, "PK");
    // Seven Downs pass the fields left empty and stop on the archiving command; each waits for its
    // help text minus the first character.
    for (const char* help : {"where in this filetype the description", "The length of the description",
                             "Text to put in front", "Command for editing", "Command for viewing",
                             "Command for expanding", "Command for archiving"})
        Key(t, "Down", std::string(help).substr(1));
    Type(t, "pkzip -a");
    Key(t, "Down", "Command for adding archive comments");
    // Escape leaves the form keeping the new entry, which the list then shows.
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
    // Space ticks Erase; the saved action starts with erase.
    Key(t, "Space", "Erase      [■]");
    Key(t, "Down", "Install description for nuked file?");
    Key(t, "Down", "Remove X times upload credit");
    Type(t, "2");
    Key(t, "Down", "Give X times upload credit");
    // F10 also closes the form and keeps the entry.
    t.Keys("F10");
    ASSERT_TRUE(Gone(t, "NukeMethod Configuration"));
    t.Keys("Escape");
    ASSERT_TRUE(Gone(t, "NukeMethods"));
    t.Keys("Escape");
    // Escape on the main menu moves the bar to Exit (Save) on row 14; Enter saves and exits with
    // 0.
    ASSERT_TRUE(BarOn(t, 14, "Exit"));
    t.Keys("Enter");
    ASSERT_EQ(t.WaitExit(), 0);

    const std::string saved = ReadFile(dir.Path() / "kor.cfg");
    // Each block stands between blank lines and omits fields left empty; names keep their trailing
    // blanks (20 after Delete, 14 after Zip archive), and Remove X times 2 is written as
    // remove_credits 2.
    EXPECT_NE(saved.find("\r\n\r\nnuke_name=Delete" + std::string(20, ' ') +
                         "\r\nnuke_action=erase,remove_credits 2,\r\n\r\n"),
              std::string::npos);
    EXPECT_NE(saved.find("\r\n\r\nzip.define=0,PK\r\nzip.name=Zip archive" + std::string(14, ' ') +
                         "\r\nzip.archive.dos=pkzip -a\r\n\r\n"),
              std::string::npos);
    // The file ends on a blank line after its last block.
    EXPECT_EQ(saved.substr(saved.size() - 4), "\r\n\r\n");
}

// Values the next read of kor.cfg would lose are told where they are typed:
// the nuke method form left with an External of two words, and with Erase
// beside Move To, says so in a box; BBBS Reg.# refuses 99999 and keeps the
// focus until it is mended. What is saved is what was typed.
TEST(WholeProgramLists, NukeMethodFormAndRegistrationNumberTellWhatTheNextReadLoses)
{
    ScratchDir dir;
    TmuxSession t(dir.Path(), Binary);
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    Key(t, "Enter", "Global Options");
    // Up from the first field wraps to the last one, BBBS Reg.#.
    t.Keys("Up");
    ASSERT_TRUE(t.WaitFor("BBBS Reg.#: [0....]"));
    Type(t, "99999");
    // 99999 is above 65535, so Down is refused and the message names the range.
    Key(t, "Down", "BBBS Reg.# takes 0 to 65535, not 99999.");
    ASSERT_TRUE(t.WaitFor("Type a number from 0 to 65535, or Esc to put back 0."));
    t.Keys("Escape");  // a field that keeps the focus: Esc does not leave the form
    ASSERT_TRUE(t.WaitFor("BBBS Reg.#: [0....]"));
    ASSERT_TRUE(t.WaitFor("Global Options"));
    // 12345 lies within 0 to 65535, so this Down is taken and wraps to TempDir, the first field.
    Type(t, "12345");
    Key(t, "Down", "[Mandatory] The directory where temporary files are stored.");
    t.Keys("Escape");
    ASSERT_TRUE(Gone(t, "Global Options"));

    // Five Downs from row 6 reach Nukemethods on row 11.
    for (int i = 0; i < 5; ++i) t.Keys("Down");
    ASSERT_TRUE(BarOn(t, 11, "Nukemethods"));
    Key(t, "Enter", "NukeMethods");
    Key(t, "a", "NukeMethod Configuration");
    Type(t, "Scan");
    Key(t, "Up", "What to look for when autonuking");
    Key(t, "Up", "External command to run");
    Type(t, "scan.bat %1");
    Key(t, "Down", "What to look for when autonuking");
    // Leaving with a two-word External opens a warning box; Space closes it and the form, and the
    // entry is kept as typed.
    Key(t, "Escape", "External takes one word: 'scan.bat %1' is lost when kor.cfg is read again");
    t.Keys("Space");
    ASSERT_TRUE(Gone(t, "External takes one word"));
    ASSERT_TRUE(Gone(t, "NukeMethod Configuration"));

    Key(t, "a", "NukeMethod Configuration");
    Type(t, "Move");
    Key(t, "Down", "Delete the nuked file?");
    Key(t, "Space", "Erase      [■]");
    // Six Downs walk from Erase to the move-to directory field.
    for (const char* help : {"Install description", "Remove X times", "Give X times", "to uploader of nuked",
                             "to the sysop", "BBBS Directory to move file to"})
        Key(t, "Down", help);
    Type(t, "c:\\nuked");
    Key(t, "Down", "Add this line to the description");
    // F10 with both Erase and Move To set warns in a box; Enter closes box and form.
    Key(t, "F10", "Erase gives way to Move To");
    t.Keys("Enter");
    ASSERT_TRUE(Gone(t, "Erase gives way"));
    ASSERT_TRUE(Gone(t, "NukeMethod Configuration"));
    t.Keys("Escape");
    ASSERT_TRUE(Gone(t, "NukeMethods"));
    SaveAndExit(t);

    const std::string saved = ReadFile(dir.Path() / "kor.cfg");
    EXPECT_NE(saved.find("\r\nbbbsregnum=12345\r\n"), std::string::npos);
    EXPECT_NE(saved.find("\r\nnuke_action=external scan.bat %1,\r\n"), std::string::npos);
    // Erase is still saved beside moveto: the warning leaves what was typed unchanged.
    EXPECT_NE(saved.find("\r\nnuke_action=erase,moveto c:\\nuked,\r\n"), std::string::npos);
}
