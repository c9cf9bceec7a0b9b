// The help box at the bottom of the screen, with the fixed table of help
// texts, and the one-line message box in the middle of the screen.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Help numbers run from 0 to 113; a screen's base plus the focused field.
inline constexpr std::size_t HelpTableSize = 114;

// Separates the two lines of a help text that chooses its own split.
inline constexpr char HelpLineSeparator = '\x01';

// The help text of a number; empty for unused numbers and those outside the table.
std::string_view HelpText(int number);

// The two lines of the help box.
struct HelpLines {
    std::string_view first;
    std::string_view second;
};

// Splits a help text into the box's two lines: at the first separator if
// there is one; else the whole text on line 1 if it has at most 71
// characters; else at the last space among characters 1 to 71 (the space on
// neither line); else hard after character 70.
HelpLines SplitHelpText(std::string_view text);

// Draws the help box (columns 4 to 76, rows 20 to 23) with the text of the
// help number. The box is not saved: the next call draws over it and the
// calling screen's RestoreScreen takes it away.
void QuickHelp(int help_number);
// The same box with a text of the screen's own (a message about what was
// just refused), split as help texts are.
void QuickHelpText(std::string_view text);

// Saves the screen with SaveScreen and shows the message in a box around
// row 15; returns at once. The caller's RestoreScreen removes it. Messages
// are cut to 64 characters.
void InfoBox(std::string_view message);
// The drawing of InfoBox without the save: for a screen that already holds
// the save slot and wipes the box with its own RestoreScreenKeep.
void DrawInfoBox(std::string_view message);

// Where the message box of a message stands.
struct InfoBoxSpan {
    int x1, y1, x2, y2;
};
InfoBoxSpan InfoBoxPlace(std::string_view message);

// A message of one or more lines in the message box's colours and frame,
// about the middle of the screen, that waits for a key (or a click on the
// box) and then puts the screen back as it was (the save slot of
// SaveScreen is left to the screen under it): what the sysop must read
// before going on. Lines too long for the screen are broken at a blank.
void MessageBox(const std::vector<std::string>& lines);
// The lines as MessageBox shows them, and where its box stands.
std::vector<std::string> WrapMessage(const std::vector<std::string>& lines);
InfoBoxSpan MessageBoxPlace(const std::vector<std::string>& wrapped);
