// PickMenu: a vertical list of items in a framed box with one highlighted
// item, moved with the cursor keys and confirmed with Enter. It keeps its own
// copy of the screen from Init and puts it back in Done.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/video.h"
#include "screen/mouse_keys.h"
#include "screen/short_string.h"

struct PickMenu {
    using Item = ShortString<80>;
    static constexpr int MaxItems = 500;

    std::uint8_t X1 = 0;
    std::uint8_t X2 = 0;
    std::uint8_t Y1 = 0;
    std::uint8_t Y2 = 0;
    std::uint8_t NormalBack = 0;
    std::uint8_t NormalFore = 0;
    std::uint8_t HighBack = 0;
    std::uint8_t HighFore = 0;
    std::uint8_t TitleColor = 0;
    std::uint8_t FrameStyle = 0;
    std::unique_ptr<CellBuffer> SavedScreen;
    std::array<std::unique_ptr<Item>, MaxItems> Items;  // item i at index i - 1
    std::uint16_t Count = 0;
    std::uint16_t Top = 0;
    std::uint8_t PageRows = 0;
    bool Shadow = true;
    std::int16_t Current = 0;
    std::uint8_t Outcome = 0;  // how the last Run ended: 0 Esc, 1 Enter, 2 Ins, 3 Del
    bool Framed = true;

    void Init();
    void SetBounds(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2);
    void SetColors(std::uint8_t normal_fore, std::uint8_t normal_back, std::uint8_t high_fore,
                   std::uint8_t high_back, std::uint8_t title_color);
    void SetFrameStyle(std::uint8_t style);
    void AddItem(std::string_view text);
    void Run(std::string_view title);
    // Frees the items and puts back the screen saved by Init. With dispose,
    // the menu, which must then have been made with new, is deleted too.
    void Done(bool dispose);

    void Draw(int hint);

private:
    void DrawItem(int item, std::uint8_t attr);
    // What the mouse report just read stands for: a key, or 0 when it did
    // all there was to do itself (or nothing).
    int MouseKey(ClickPair& clicks);
};

namespace Outcomes {
inline constexpr std::uint8_t Esc = 0, Enter = 1, Ins = 2, Del = 3;
}
