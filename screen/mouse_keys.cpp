/*
 * Turns mouse reports into the key codes and field numbers that screens already handle.
 * ClickedField searches form_fields, a span that each FormFields object swaps in for its lifetime
 * and puts back when it ends.
 */
#include "screen/mouse_keys.h"

#include "platform/console.h"
#include "screen/line_editor.h"
#include "screen/primitives.h"

namespace {
// Empty until a FormFields is built; each FormFields destructor puts back the span that object
// replaced.
std::span<const FieldSpot> form_fields;
}  // namespace

bool Clicked(const MouseReport& m) { return m.button == MouseButton::Left && !m.release && !m.motion; }

bool ClickedIn(const MouseReport& m, int x1, int y1, int x2, int y2)
{
    return Clicked(m) && m.column >= x1 && m.column <= x2 && m.row >= y1 && m.row <= y2;
}

int WheelKey(const MouseReport& m)
{
    if (m.release || m.motion) return 0;
    if (m.button == MouseButton::WheelUp) return KeyCode::Up;
    if (m.button == MouseButton::WheelDown) return KeyCode::Down;
    return 0;
}

int FormWheelKey(const MouseReport& m)
{
    const int key = WheelKey(m);
    // With CurrentField at 1 a turn up gives 0, and with CurrentField at FieldCount a turn down
    // gives 0.
    if ((key == KeyCode::Up && CurrentField <= 1) || (key == KeyCode::Down && CurrentField >= FieldCount)) return 0;
    return key;
}

bool ClickPair::Second(int entry)
{
    // Entry 0 never completes a pair. After a completed pair selected_ is 0, so a third click on
    // the same entry only selects it again.
    const bool second = entry >= 1 && entry == selected_;
    selected_ = second ? 0 : entry;
    return second;
}

FormFields::FormFields(std::span<const FieldSpot> spots) : previous_(form_fields) { form_fields = spots; }

FormFields::~FormFields() { form_fields = previous_; }

int ClickedField(const MouseReport& m)
{
    for (std::size_t i = 0; i < form_fields.size(); ++i) {
        const FieldSpot& s = form_fields[i];
        if (ClickedIn(m, s.first_column, s.row, s.last_column, s.row)) return static_cast<int>(i) + 1;
    }
    return 0;
}

void WaitForKeyOrClickIn(int x1, int y1, int x2, int y2)
{
    for (;;) {
        if (ReadKey() != 0) return;
        const std::uint8_t scan = ReadKey();
        if (scan == Scan::Paste) continue;  // a paste is no key
        if (scan != Scan::Mouse || ClickedIn(LastMouse(), x1, y1, x2, y2)) return;
    }
}
