/*
 * Keeps a cursor, a text attribute and a half-read key in file-local state, and writes each
 * character with its attribute straight into the ScreenCells buffer. NewLine moves down a row, or
 * scrolls once the cursor is on the last row, and ReadKey hands out an extended key over two
 * calls.
 */
#include "platform/console.h"

#include <algorithm>

#include "platform/keyboard.h"
#include "platform/video.h"

namespace {
int cur_x = 1;
int cur_y = 1;
std::uint8_t attr = 0x07;
int pending_scan = -1;  // scan code owed after a 0 from ReadKey

void ScrollUp()
{
    auto& c = ScreenCells();
    // 160 bytes is one row of 80 two-byte cells, so this moves every row up by one and leaves the
    // last row to be blanked in the current attribute.
    std::copy(c.begin() + 160, c.end(), c.begin());
    for (int i = ScreenBufferBytes - 160; i < ScreenBufferBytes; i += 2) {
        c[i] = ' ';
        c[i + 1] = attr;
    }
}

void NewLine()
{
    cur_x = 1;
    if (cur_y < ScreenRows) {
        ++cur_y;
    } else {
        ScrollUp();
    }
}
}  // namespace

void GotoXY(int column, int row)
{
    if (column < 1 || column > ScreenColumns || row < 1 || row > ScreenRows) return;
    cur_x = column;
    cur_y = row;
}

int WhereX() { return cur_x; }
int WhereY() { return cur_y; }

std::uint8_t TextAttr() { return attr; }
void SetTextAttr(std::uint8_t a) { attr = a; }
void TextColor(int foreground)
{
    // Keeps the background bits 0x70. The foreground's low nibble becomes the colour and its bit
    // 0x10 becomes the blink bit 0x80: TextColor(0x1E) on 0x17 gives 0x10|0x0E|0x80 = 0x9E.
    attr = static_cast<std::uint8_t>((attr & 0x70) | (foreground & 0x0F) | ((foreground & 0x10) ? 0x80 : 0));
}
void TextBackground(int background)
{
    attr = static_cast<std::uint8_t>((attr & 0x8F) | ((background & 0x07) << 4));
}

void ClrScr()
{
    auto& c = ScreenCells();
    for (int i = 0; i < ScreenBufferBytes; i += 2) {
        c[i] = ' ';
        c[i + 1] = attr;
    }
    cur_x = 1;
    cur_y = 1;
}

void ConsoleWrite(std::string_view text)
{
    auto& c = ScreenCells();
    for (char ch : text) {
        const int at = CellOffset(cur_x, cur_y);
        c[at] = static_cast<std::uint8_t>(ch);
        c[at + 1] = attr;
        if (++cur_x > ScreenColumns) NewLine();
    }
}

void ConsoleWriteLn(std::string_view text)
{
    ConsoleWrite(text);
    NewLine();
}

bool KeyPressed() { return pending_scan >= 0 || KeyWaiting(); }

std::uint8_t ReadKey()
{
    if (pending_scan >= 0) {
        const auto s = static_cast<std::uint8_t>(pending_scan);
        pending_scan = -1;
        return s;
    }
    const KeyPress k = NextKey();
    // A 0 character marks an extended key: its scan code is held back for the next call, and
    // KeyPressed reports it as waiting until then.
    if (k.ch == 0) pending_scan = k.scan;
    return k.ch;
}

void ResetConsole()
{
    cur_x = 1;
    cur_y = 1;
    attr = 0x07;
    pending_scan = -1;
}
