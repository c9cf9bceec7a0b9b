/*
 * Draws straight into the cell buffer from ScreenCells, two bytes per cell (character, then
 * attribute), and keeps one saved copy of the screen in save_slot. SaveScreen replaces any earlier
 * copy. RestoreScreen writes the copy back and empties the slot, while RestoreScreenKeep leaves it
 * there for a later restore. ReadKeyCode turns key presses into KeyCode numbers.
 */
#include "screen/primitives.h"

#include <memory>
#include <new>
#include <string>

#include "platform/keyboard.h"
#include "platform/program_exit.h"
#include "platform/video.h"

// SaveScreen and both restores copy this many bytes into or out of an array of ScreenBufferBytes.
int ScreenBytes = ScreenBufferBytes;

const std::array<FrameStyle, 4> FrameStyles = {{
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20},
    {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3, 0xC3, 0xB4, 0xC1, 0xC2, 0xC0, 0xD9, 0xC3, 0xB4},
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA, 0xCC, 0xB9, 0xCA, 0xCB, 0xC8, 0xBC, 0xCC, 0xB9},
    {0xDA, 0xBF, 0xC0, 0xD9, 0xCD, 0xBA, 0xC3, 0xB4, 0xC1, 0xC2, 0xD3, 0xBD, 0xC7, 0xB6},
}};

namespace {
constexpr std::array<std::uint8_t, 70> StandardColors()
{
    // Entry(n) reads index n - 1, so the indices set below are entries 1 and 33 to 37 of
    // ColorEntry.
    std::array<std::uint8_t, 70> e{};
    // Colours of screens this program does not have; kept so a colour set
    // stays a complete record.
    for (std::size_t i = 0; i < e.size(); ++i) e[i] = static_cast<std::uint8_t>(0x1F);
    e[0] = 0x08;   // ShadowAttr
    e[32] = 0x20;  // InfoBack
    e[33] = 0x0F;  // InfoText
    e[34] = 0x0F;  // InfoFrame
    e[35] = 3;     // InfoStyle
    e[36] = 0x0F;  // InfoTitle
    return e;
}

using SavedScreen = std::array<std::uint8_t, ScreenBufferBytes>;
std::unique_ptr<SavedScreen> save_slot;

// Keeps bits 4 to 6 of frame_attr: 0x1F gives 0x10 and 0x3E gives 0x30. Anything from 0x70 up
// gives 0x70, so 0x9F gives 0x70 rather than 0x10.
std::uint8_t TitleBackground(std::uint8_t frame_attr)
{
    if (frame_attr >= 0x70) return 0x70;
    return static_cast<std::uint8_t>(frame_attr & 0x70);
}
}  // namespace

const ColorSetRecord ColorSet = {StandardColors(), "Standard Colorset", "The ZazIze team",
                                 "Built-In standard colors"};

void WriteAt(int column, int row, std::uint8_t attr, std::string_view text)
{
    auto& cells = ScreenCells();
    int at = CellOffset(column, row);
    for (char ch : text) {
        // The screen ends at column 80 of row 25; nothing is written beyond it.
        if (at < 0 || at + 1 >= ScreenBufferBytes) break;
        cells[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(ch);
        cells[static_cast<std::size_t>(at) + 1] = attr;
        at += 2;
    }
}

void DrawBox(int x1, int y1, int x2, int y2, std::uint8_t frame_attr, std::uint8_t title_color,
             std::uint8_t style, std::string_view title)
{
    // style & 3 maps any style byte onto one of the four styles; ch(pos) takes the 1-based
    // positions the header lists.
    const FrameStyle& f = FrameStyles[style & 3];
    const auto ch = [&f](int pos) { return static_cast<char>(f[static_cast<std::size_t>(pos - 1)]); };
    const int inner = x2 - x1 - 1;
    const auto repeat = [](int n, char c) { return std::string(static_cast<std::size_t>(n < 0 ? 0 : n), c); };

    WriteAt(x1, y1, frame_attr, ch(1) + repeat(inner, ch(5)) + ch(2));
    // The title is written over the finished top line from column x1 + 3 as mark, title, mark. The
    // title alone is then rewritten one column to the right, so only the title takes title_color,
    // on the background given by TitleBackground.
    WriteAt(x1 + 3, y1, frame_attr, ch(8) + std::string(title) + ch(7));
    WriteAt(x1 + 4, y1, static_cast<std::uint8_t>(title_color + TitleBackground(frame_attr)), title);
    const std::string middle = ch(6) + repeat(inner, ' ') + ch(6);
    for (int y = y1 + 1; y <= y2 - 1; ++y) WriteAt(x1, y, frame_attr, middle);
    WriteAt(x1, y2, frame_attr, ch(3) + repeat(inner, ch(5)) + ch(4));
}

void DrawShadow(int x1, int y1, int x2, int y2)
{
    if (MonochromeDisplay()) return;
    const std::uint8_t shadow = ColorSet.Entry(ColorEntry::ShadowAttr);
    auto& cells = ScreenCells();
    const auto shade = [&](int column, int row) {
        if (column < 1 || column > ScreenColumns || row < 1 || row > ScreenRows) return;
        cells[static_cast<std::size_t>(CellOffset(column, row)) + 1] = shadow;
    };
    // Shades two columns right of the box from row y1 + 1 to y2 + 1, then one row under it from
    // column x1 + 2 to x2 + 2. Only the attribute byte changes, and shade skips cells off the
    // screen.
    for (int row = y1 + 1; row <= y2 + 1; ++row) {
        shade(x2 + 1, row);
        shade(x2 + 2, row);
    }
    for (int column = x1 + 2; column <= x2 + 2; ++column) shade(column, y2 + 1);
}

void SaveScreen()
{
    // With nothrow new, a failed allocation goes to RunError; save_slot is replaced only after the
    // copy is done.
    auto block = std::unique_ptr<SavedScreen>(new (std::nothrow) SavedScreen);
    if (!block) RunError(ErrOutOfMemory);
    std::copy_n(ScreenCells().begin(), ScreenBytes, block->begin());
    save_slot = std::move(block);
}

void RestoreScreenKeep()
{
    if (save_slot) std::copy_n(save_slot->begin(), ScreenBytes, ScreenCells().begin());
}

void RestoreScreen()
{
    RestoreScreenKeep();
    save_slot.reset();
}

bool ScreenSaved() { return save_slot != nullptr; }
void DiscardSavedScreen() { save_slot.reset(); }

void HideCursor() { SetCursorShape(0x26, 0x07); }
void ShowCursor() { SetCursorShape(0x05, 0x06); }

static_assert(KeyCode::Mouse == Scan::Mouse * 100);
static_assert(KeyCode::Paste == Scan::Paste * 100);

int ReadKeyCode()
{
    const KeyPress k = NextKey();
    // A character byte of 0 or 0xE0 means the scan code names the key, so scan 72 gives 7200,
    // which is KeyCode::Up.
    if (k.ch == 0 || k.ch == 0xE0) return k.scan * 100;
    return k.ch;
}
