#include "editors/list_browser.h"

#include <cstdint>
#include <string>

#include "screen/help_box.h"
#include "screen/mouse_keys.h"
#include "screen/primitives.h"

namespace {

constexpr int BoxLeft = 17, BoxTop = 4, FirstRow = 5;
constexpr int MaxRows = 10;
constexpr std::uint8_t BoxAttr = 0x2F;      // white on green
constexpr std::uint8_t CurrentAttr = 0x3F;  // white on cyan
constexpr std::uint8_t TitleColor = 0x0F;
constexpr std::uint8_t FrameStyle = 3;
constexpr int KeyA = 'A', Keya = 'a';

// The browser's window: C the current entry (0 when there is none), T the
// entry on the box's first row, R the number of rows.
struct Window {
    int current = 1;
    int top = 1;
    int rows = 0;
};

int RowsFor(int count) { return count < MaxRows ? count : MaxRows; }

void Pad(const ListBrowserTable& list, int k)
{
    const std::string_view text = list.shown_text(k);
    if (text.size() >= list.pad_width) return;
    std::string padded(text);
    padded.resize(list.pad_width, ' ');
    list.set_shown_text(k, padded);
}

void DrawFrame(const ListBrowserTable& list, const Window& w)
{
    const int bottom = w.rows + FirstRow;
    DrawBox(BoxLeft, BoxTop, list.box_right, bottom, BoxAttr, TitleColor, FrameStyle, list.title);
    DrawShadow(BoxLeft, BoxTop, list.box_right, bottom);
}

// Wipes everything drawn since the browser started (a larger box, an
// entry's form, a message box) and draws the box again.
void Repaint(const ListBrowserTable& list, const Window& w)
{
    RestoreScreenKeep();
    DrawFrame(list, w);
}

void DrawRows(const ListBrowserTable& list, const Window& w)
{
    if (w.current == 0) return;
    for (int i = w.top; i <= w.top + w.rows - 1; ++i)
        WriteAt(list.text_column, FirstRow + (i - w.top), i == w.current ? CurrentAttr : BoxAttr,
                list.shown_text(i));
}

// Runs the list's editor on the current entry, pads it again and repaints.
void EditCurrent(const ListBrowserTable& list, const Window& w)
{
    list.edit(w.current);
    Pad(list, w.current);
    Repaint(list, w);
    QuickHelp(list.help_number);
}

// Tells that nothing can be added and waits for a key.
void RefuseFull(const ListBrowserTable& list, const Window& w)
{
    DrawInfoBox(list.full_message);
    // Any key, or a click on the box.
    const InfoBoxSpan box = InfoBoxPlace(list.full_message);
    WaitForKeyOrClickIn(box.x1, box.y1, box.x2, box.y2);
    Repaint(list, w);
    QuickHelp(list.help_number);
}

void Append(const ListBrowserTable& list, Window& w)
{
    if (list.full()) return RefuseFull(list, w);
    list.add_new(list.count() + 1);
    const int n = list.count();
    w.rows = RowsFor(n);
    w.current = n;
    w.top = n - w.rows + 1;
    Repaint(list, w);
    DrawRows(list, w);
    EditCurrent(list, w);
}

// A new entry at the current position: the current entry and those after it
// move down one row, C and T stay, so the new entry is the highlighted one.
// With no current entry the new one goes to the end.
void InsertAtCurrent(const ListBrowserTable& list, Window& w)
{
    if (w.current < 1 || w.current > list.count()) return Append(list, w);
    if (list.full()) return RefuseFull(list, w);
    list.add_new(w.current);
    w.rows = RowsFor(list.count());
    Repaint(list, w);
    DrawRows(list, w);
    EditCurrent(list, w);
}

void Delete(const ListBrowserTable& list, Window& w)
{
    if (w.current >= 1 && w.current <= list.count()) list.remove(w.current);
    const int n = list.count();
    if (w.current > n) --w.current;
    if (w.current < w.top) --w.top;
    w.rows = RowsFor(n);
    if (w.top + w.rows - 1 > n) --w.top;
    Repaint(list, w);
    QuickHelp(list.help_number);
}

// What the mouse report just read stands for. The wheel is Up and Down; a
// click on a row makes it current (as Up or Down pressed until it got there
// would; 0 is returned, no key), and only a second click on the row the
// click before it selected is Enter. Anything else is no key.
int MouseKey(const ListBrowserTable& list, Window& w, ClickPair& clicks)
{
    const MouseReport& m = LastMouse();
    if (const int wheel = WheelKey(m); wheel != 0) {
        clicks.Reset();
        return wheel;
    }
    const bool on_rows =
        w.current != 0 && ClickedIn(m, BoxLeft + 1, FirstRow, list.box_right - 1, FirstRow + w.rows - 1);
    const int entry = on_rows ? w.top + (m.row - FirstRow) : 0;
    if (entry < 1 || entry > list.count()) {
        clicks.Reset();
        return 0;
    }
    if (clicks.Second(entry)) return KeyCode::Enter;
    w.current = entry;
    return 0;
}

}  // namespace

void RunListBrowser(const ListBrowserTable& list)
{
    SaveScreen();
    for (int k = 1; k <= list.count(); ++k) Pad(list, k);
    Window w;
    w.rows = RowsFor(list.count());
    DrawFrame(list, w);
    DrawRows(list, w);
    QuickHelp(list.help_number);

    int key = 0;
    ClickPair clicks;
    do {
        key = ReadKeyCode();
        if (key == KeyCode::Mouse) {
            key = MouseKey(list, w, clicks);
        } else {
            clicks.Reset();
        }
        const int n = list.count();
        switch (key) {
            case KeyCode::Up:
                if (w.current > 1) {
                    --w.current;
                    if (w.current < w.top) --w.top;
                }
                break;
            case KeyCode::Down:
                if (w.current < n) {
                    ++w.current;
                    if (w.current > w.top + w.rows - 1) ++w.top;
                }
                break;
            case KeyCode::Enter:
                // An empty list has no entry to edit.
                if (w.current >= 1 && w.current <= n) {
                    if (list.cut != nullptr) list.cut(w.current);
                    EditCurrent(list, w);
                }
                break;
            case KeyCode::Del:
                Delete(list, w);
                break;
            case KeyCode::Ins:
                if (list.adding == ListAdding::InsertAtCurrent) {
                    InsertAtCurrent(list, w);
                } else {
                    Append(list, w);
                }
                break;
            case KeyA:
            case Keya:
                if (list.adding == ListAdding::InsertAtCurrent) Append(list, w);
                break;
            default:
                break;
        }
        DrawRows(list, w);
    } while (key != KeyCode::Esc);

    if (list.cut != nullptr)
        for (int k = 1; k <= list.count(); ++k) list.cut(k);
    RestoreScreen();
}
