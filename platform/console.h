// The console: text written at a cursor in a current attribute into the same
// cell buffer that the direct writes use.
#pragma once

#include <cstdint>
#include <string_view>

void GotoXY(int column, int row);
int WhereX();
int WhereY();

std::uint8_t TextAttr();
void SetTextAttr(std::uint8_t attr);
void TextColor(int foreground);      // 0 to 15, keeps the background
void TextBackground(int background); // 0 to 7, keeps the foreground

// Clears the whole screen in the text attribute; the cursor goes to 1,1.
void ClrScr();
// Writes text at the cursor; the cursor advances, wraps at column 80 and the
// screen scrolls up at the bottom.
void ConsoleWrite(std::string_view text);
void ConsoleWriteLn(std::string_view text = {});

// Whether a key is waiting, and one key: a character, or 0 followed (on the
// next call) by the scan code.
bool KeyPressed();
std::uint8_t ReadKey();

// Back to the state at start: cursor 1,1, attribute 0x07, no half-read key.
void ResetConsole();
