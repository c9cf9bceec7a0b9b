// Clicks and the wheel as the keys they stand for. A screen that reads a
// mouse key (KeyCode::Mouse from ReadKeyCode, or 0 and Scan::Mouse from the
// console's ReadKey) finds the report in LastMouse() and acts as the keys
// that would have the same effect; anything else a report could do is
// nothing at all.
#pragma once

#include <span>

#include "platform/keyboard.h"

// A press of the left button.
bool Clicked(const MouseReport& m);
// A click inside the rectangle from column x1, row y1 to column x2, row y2.
bool ClickedIn(const MouseReport& m, int x1, int y1, int x2, int y2);
// The key a turn of the wheel stands for: KeyCode::Up or KeyCode::Down;
// 0 for anything else.
int WheelKey(const MouseReport& m);
// The wheel in a form: Up or Down as WheelKey gives them, but 0 where the
// focus would go past the form's first or last field (CurrentField of
// FieldCount): unlike the keys, the wheel never wraps round the form.
int FormWheelKey(const MouseReport& m);

// One click never opens, saves or quits: a click on an entry selects it, and
// only a second click on the entry the click before it selected opens it (or
// flips it). A screen keeps one of these for as long as it reads keys and
// tells it of every key; any key other than that second click starts over,
// and where the bar or the focus stands does not count.
class ClickPair {
public:
    // A click on entry (1 and up): true when the click before it selected
    // the same entry with nothing in between; otherwise this click selects it.
    bool Second(int entry);
    // Any other key, or a click on no entry.
    void Reset() { selected_ = 0; }

private:
    int selected_ = 0;
};

// Where a field of a form can be clicked: on its row, from the start of its
// label to its closing bracket.
struct FieldSpot {
    int row;
    int first_column;
    int last_column;
};

// The fields of the form in front, field n at spots[n - 1], for as long as
// the object lives; a one-field box has none. The line editor and the
// toggles of a form move the focus to a clicked field with them.
class FormFields {
public:
    explicit FormFields(std::span<const FieldSpot> spots);
    ~FormFields();
    FormFields(const FormFields&) = delete;
    FormFields& operator=(const FormFields&) = delete;

private:
    std::span<const FieldSpot> previous_;
};

// The number of the form's field clicked (1 to the number of fields); 0
// when the click is on none of them.
int ClickedField(const MouseReport& m);

// Waits for one key press through the console (an extended key read with its
// scan code), or for a click inside the box from x1, y1 to x2, y2 that
// stands for one; the wheel, clicks elsewhere and a paste do nothing.
void WaitForKeyOrClickIn(int x1, int y1, int x2, int y2);
