/*
 * Runs a boxed pick list. Init resets the geometry and saves a copy of the screen. The Set calls
 * and AddItem fill in bounds, colours and items. Run draws the frame, shadow and page, then reads
 * keys until Enter, Esc, Ins or Del and records which one in Outcome. Current is the highlighted
 * item and Top the first item on the page, both counted from 1. Draw(0) re-derives PageRows and
 * clamps both, while Draw with a hint repaints only the two rows that a one-step move touches.
 * Done frees the items and writes the saved screen back.
 */
#include "shell/pick_menu.h"

#include <algorithm>
#include <new>
#include <string>

#include "platform/program_exit.h"
#include "screen/mouse_keys.h"
#include "screen/primitives.h"

// Only geometry, selection and flags are reset here; colours and frame style keep their values.
// The screen as it stands at this call is what Done later restores.
void PickMenu::Init()
{
    X1 = X2 = Y1 = Y2 = 0;
    Count = Top = 0;
    PageRows = 0;
    Current = 0;
    Outcome = 0;
    Shadow = true;
    Framed = true;
    // A failed allocation ends the program through RunError, so SavedScreen is never left empty
    // after Init.
    SavedScreen.reset(new (std::nothrow) CellBuffer);
    if (!SavedScreen) RunError(ErrOutOfMemory);
    *SavedScreen = ScreenCells();
}

void PickMenu::SetBounds(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2)
{
    X1 = x1;
    Y1 = y1;
    X2 = x2;
    Y2 = y2;
}

// Foreground and background are kept apart and only added into one attribute byte when drawing.
// For example, background 1 becomes 16, and with foreground 15 it gives attribute 31.
void PickMenu::SetColors(std::uint8_t normal_fore, std::uint8_t normal_back, std::uint8_t high_fore,
                         std::uint8_t high_back, std::uint8_t title_color)
{
    NormalFore = normal_fore;
    HighFore = high_fore;
    TitleColor = title_color;
    // A background is a colour number 0 to 7, or an attribute part already
    // shifted into the high nibble.
    NormalBack = normal_back <= 7 ? static_cast<std::uint8_t>(normal_back * 16) : normal_back;
    HighBack = high_back <= 7 ? static_cast<std::uint8_t>(high_back * 16) : high_back;
}

void PickMenu::SetFrameStyle(std::uint8_t style) { FrameStyle = style; }

// Items are numbered from 1 in the order they are added.
void PickMenu::AddItem(std::string_view text)
{
    if (Count >= MaxItems) return;  // the table is full; callers stay far below
    auto item = std::unique_ptr<Item>(new (std::nothrow) Item(text));
    if (!item) RunError(ErrOutOfMemory);
    Items[Count] = std::move(item);
    ++Count;
}

// The row counts from the page's first item: with Y1 5 and Top 1, item 1 lands on row 6, just
// under the top border. Shorter text is padded with spaces so that the attribute fills the whole
// bar; longer text is written as it is.
void PickMenu::DrawItem(int item, std::uint8_t attr)
{
    const int row = Y1 + (item - Top) + 1;
    std::string text(Items[static_cast<std::size_t>(item - 1)]->View());
    // With X1 3 and X2 25 the bar is 19 columns wide.
    const int bar = X2 - X1 - 3;  // columns X1 + 2 to X2 - 2
    if (static_cast<int>(text.size()) < bar) text.append(static_cast<std::size_t>(bar) - text.size(), ' ');
    WriteAt(X1 + 2, row, attr, text);
}

// A hint of 0 means a full recompute. A hint of +1 or -1 is where the bar was relative to Current,
// after an Up or a Down.
void PickMenu::Draw(int hint)
{
    if (Count == 0) return;
    if (hint == 0) {
        // Bounds 5 to 15 give 9 inner rows: with 20 items PageRows is 9, and with 4 items it is 4.
        PageRows = static_cast<std::uint8_t>(std::min<int>(Y2 - Y1 - 1, Count));
        // Example: Count 20, PageRows 9 and Current 15 give 24 > 20, so Top becomes 11 and the
        // page shows items 11 to 19.
        if (PageRows + Current > Count) Top = static_cast<std::uint16_t>(Count - PageRows);
        if (Top > Count) Top = static_cast<std::uint16_t>(Count - PageRows);
        // When every item fits, Count - PageRows is 0, so Top is raised to 1.
        if (Top == 0) Top = 1;
        if (Current < 1) Current = static_cast<std::int16_t>(Top);  // not yet chosen
        if (Current > Count) Current = static_cast<std::int16_t>(Count);
    }
    const auto normal = static_cast<std::uint8_t>(NormalBack + NormalFore);
    const auto high = static_cast<std::uint8_t>(HighBack + HighFore);
    // Fast path: the bar moved one step within the visible page, so only the row it left (Current
    // + hint) and its new row are repainted.
    if (hint != 0 && Top < Current && Current <= Top + PageRows - 1) {
        DrawItem(Current + hint, normal);
        DrawItem(Current, high);
        return;
    }
    // Otherwise the page scrolls by at most one row to bring Current back into view, and then
    // every row on it is repainted.
    if (Current > Top + PageRows - 1) ++Top;
    if (Current < Top) --Top;
    for (int i = Top; i <= Top + PageRows - 1 && i <= Count; ++i) DrawItem(i, i == Current ? high : normal);
}

// Current and Top carry over from the previous Run, so the bar reopens where it was left.
void PickMenu::Run(std::string_view title)
{
    const auto normal = static_cast<std::uint8_t>(NormalBack + NormalFore);
    if (Framed) DrawBox(X1, Y1, X2, Y2, normal, TitleColor, FrameStyle, title);
    if (Shadow) DrawShadow(X1, Y1, X2, Y2);
    Draw(0);
    ClickPair clicks;  // a Run starts over: the click before it selected nothing here
    for (;;) {
        int key = ReadKeyCode();
        // Any real key clears the click pair before it is acted on.
        if (key == KeyCode::Mouse) {
            key = MouseKey(clicks);
        } else {
            clicks.Reset();
        }
        switch (key) {
            case KeyCode::Up:
                // Up on the first item wraps to the last; Draw(0) then moves Top so that the last
                // page is shown.
                if (Current == 1) {
                    Current = static_cast<std::int16_t>(Count);
                    Draw(0);
                } else {
                    --Current;
                    Draw(+1);
                }
                break;
            case KeyCode::Down:
                // Down on the last item wraps to the first, with Top reset so that the first page
                // shows.
                if (Current == Count) {
                    Current = 1;
                    Top = 1;
                    Draw(0);
                } else {
                    ++Current;
                    Draw(-1);
                }
                break;
            case KeyCode::PgUp:
                if (Current > 1) {
                    // PgUp moves a page back and puts Current at the top of the page. For example,
                    // Current 12 with 9 rows gives Current and Top 3; nearer the start it goes to
                    // item 1.
                    if (Current - PageRows < 1) {
                        Current = 1;
                        Top = 1;
                    } else {
                        Current = static_cast<std::int16_t>(Current - PageRows);
                        Top = static_cast<std::uint16_t>(Current);
                    }
                    Draw(0);
                }
                break;
            case KeyCode::PgDn:
                if (Current < Count) {
                    // Example: Current 5, 9 rows and 20 items give Current 14. Draw(0) then
                    // re-derives Top as 11, since 9 + 14 passes 20.
                    if (Current + PageRows > Count) {
                        Current = static_cast<std::int16_t>(Count);
                        Top = static_cast<std::uint16_t>(Count - PageRows);
                    } else {
                        Current = static_cast<std::int16_t>(Current + PageRows);
                        Top = static_cast<std::uint16_t>(Current - PageRows);
                    }
                    Draw(0);
                }
                break;
            case KeyCode::Home:
                Current = 1;
                Top = 1;
                Draw(0);
                break;
            case KeyCode::End:
                Current = static_cast<std::int16_t>(Count);
                Top = static_cast<std::uint16_t>(Count - PageRows);
                // When every item fits on one page, Count - PageRows is 0, and Top must be at
                // least 1.
                if (Top == 0) Top = 1;
                Draw(0);
                break;
            // These four keys end Run; any other key not handled above is ignored.
            case KeyCode::Enter: Outcome = Outcomes::Enter; return;
            case KeyCode::Esc: Outcome = Outcomes::Esc; return;
            case KeyCode::Ins: Outcome = Outcomes::Ins; return;
            case KeyCode::Del: Outcome = Outcomes::Del; return;
            default: break;
        }
    }
}

int PickMenu::MouseKey(ClickPair& clicks)
{
    const MouseReport& m = LastMouse();
    // The wheel moves the bar as Up and Down, but stops at the ends: turning
    // it never carries the bar round to the other end of the menu.
    if (const int wheel = WheelKey(m); wheel != 0) {
        clicks.Reset();
        // At item 1 a wheel Up becomes 0, so Run does nothing with it.
        if (wheel == KeyCode::Up) return Current > 1 ? wheel : 0;
        return Current < Count ? wheel : 0;
    }
    // A click on an item selects it: the bar moves there, as Up or Down
    // pressed until it got there would. Only a second click on the item the
    // click before it selected is Enter; the bar alone never makes a click
    // one.
    const int item = Count == 0 || !ClickedIn(m, X1 + 1, Y1 + 1, X2 - 1, Y1 + PageRows) ? 0 : Top + (m.row - Y1 - 1);
    if (item < 1 || item > Count) {
        clicks.Reset();
        return 0;
    }
    // The pair test comes before the check against Current, so a second click on the highlighted
    // item still gives Enter.
    if (clicks.Second(item)) return KeyCode::Enter;
    if (item == Current) return 0;
    const int old = Current;
    Current = static_cast<std::int16_t>(item);
    // The old item is repainted only if it is on the page. The clicked item always is on the page,
    // so no scroll is needed.
    if (old >= Top && old <= Top + PageRows - 1) DrawItem(old, static_cast<std::uint8_t>(NormalBack + NormalFore));
    DrawItem(item, static_cast<std::uint8_t>(HighBack + HighFore));
    return 0;
}

// A later Done finds SavedScreen empty and leaves the screen as it is.
void PickMenu::Done(bool dispose)
{
    for (int i = 0; i < Count; ++i) Items[static_cast<std::size_t>(i)].reset();
    Count = 0;
    if (SavedScreen) {
        ScreenCells() = *SavedScreen;
        SavedScreen.reset();
    }
    // Nothing may use the menu after Done(true).
    if (dispose) delete this;
}
