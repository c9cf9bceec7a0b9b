// The text screen: 80 by 25 cells of a code page 437 character and an
// attribute byte, laid out as on the PC (character, then attribute; column c,
// row r at byte (r-1)*160 + (c-1)*2), and the shape of the text cursor.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int ScreenColumns = 80;
inline constexpr int ScreenRows = 25;
inline constexpr int ScreenBufferBytes = ScreenColumns * ScreenRows * 2;

using CellBuffer = std::array<std::uint8_t, ScreenBufferBytes>;

// The one cell buffer that every drawing routine writes into.
CellBuffer& ScreenCells();

inline constexpr int CellOffset(int column, int row) { return (row - 1) * 160 + (column - 1) * 2; }

// The cursor shape as start and end scan line; bit 0x20 of the start line
// switches the cursor off.
void SetCursorShape(std::uint8_t start_line, std::uint8_t end_line);
bool CursorShown();

// Brings what the cell buffer holds onto the display now. Drawing otherwise
// reaches the display when the program next waits for a key.
void ShowScreenNow();

// Whether the display is monochrome (no colours: no shadows are drawn).
bool MonochromeDisplay();
