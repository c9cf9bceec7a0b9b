// Screen primitives: direct writes into the cell buffer, framed boxes,
// shadows, the one saved screen, cursor shapes and key codes.
#pragma once

#include <array>
#include <cstdint>

#include "screen/short_string.h"

// Key codes: the character code for ordinary keys, the PC scan code times 100
// for the others.
namespace KeyCode {
inline constexpr int Enter = 13, Esc = 27, Space = 32;
inline constexpr int F10 = 6800, Home = 7100, Up = 7200, PgUp = 7300, Left = 7500, Right = 7700,
                     End = 7900, Down = 8000, PgDn = 8100, Ins = 8200, Del = 8300;
// A click or a turn of the wheel: LastMouse() holds the report.
inline constexpr int Mouse = 25400;
// A paste: LastPaste() holds its text. Only the line editor takes it; every
// other screen ignores it as a key it does not know.
inline constexpr int Paste = 25300;
}  // namespace KeyCode

// Size of one saved screen; set at start-up.
extern int ScreenBytes;

// Frame characters: four styles of 14 characters; DrawBox uses the first 8
// (corners top-left, top-right, bottom-left, bottom-right, horizontal,
// vertical, the mark right of the title, the mark left of it).
using FrameStyle = std::array<std::uint8_t, 14>;
extern const std::array<FrameStyle, 4> FrameStyles;

// The built-in colour set.
struct ColorSetRecord {
    std::array<std::uint8_t, 70> entries;  // entry n at index n - 1
    ShortString<255> name;
    ShortString<255> author;
    ShortString<255> description;

    std::uint8_t Entry(int n) const { return entries[static_cast<std::size_t>(n - 1)]; }
};
extern const ColorSetRecord ColorSet;
namespace ColorEntry {
inline constexpr int ShadowAttr = 1, InfoBack = 33, InfoText = 34, InfoFrame = 35, InfoStyle = 36,
                     InfoTitle = 37;
}

void WriteAt(int column, int row, std::uint8_t attr, std::string_view text);
void DrawBox(int x1, int y1, int x2, int y2, std::uint8_t frame_attr, std::uint8_t title_color,
             std::uint8_t style, std::string_view title);
void DrawShadow(int x1, int y1, int x2, int y2);

void SaveScreen();
void RestoreScreen();
void RestoreScreenKeep();
// Whether the save slot holds a screen (tests and sanity checks).
bool ScreenSaved();
// Empties the slot without restoring (start of a test).
void DiscardSavedScreen();

void HideCursor();
void ShowCursor();

int ReadKeyCode();
