// The program shell: start-up, the main menu loop and the closing screen.
#pragma once

#include <array>

#include "screen/short_string.h"

// The nine entries of the main menu, each a space, the label and spaces up
// to 19 characters.
extern const std::array<ShortString<20>, 9> MainMenuItems;

// Runs the whole program: start-up, then the main loop. Ends by throwing
// ProgramEnd (closing screen) or RuntimeErrorExit (platform/program_exit.h).
[[noreturn]] void RunZazIze();

// Choice 1 to 9 of the main menu, after Enter.
int MainMenu();

// Puts back the screen the main menu saved, prints the closing text, shows
// the cursor and ends the program with exit code 0.
[[noreturn]] void ClosingScreen();
