#include "platform/mouse.h"

#include "platform/term_caps.h"
#include "platform/term_colors.h"
#include "platform/video.h"

namespace {

// The Linux console ("linux", "linux-16color", "linux-m"): its terminfo
// entry names the mouse key that gpm's clients read, but the console itself
// never reports a click to the program.
bool LinuxConsole(std::string_view term)
{
    return SameWord(TerminalFamily(term), "linux");
}

}  // namespace

MouseButton MouseButtonOf(unsigned code, bool& motion)
{
    motion = (code & 32u) != 0;
    if ((code & 128u) != 0) return MouseButton::Other;  // buttons 8 to 11
    const unsigned low = code & 3u;
    if ((code & 64u) != 0) {
        switch (low) {
            case 0: return MouseButton::WheelUp;
            case 1: return MouseButton::WheelDown;
            default: return MouseButton::Other;  // the wheel turned sideways
        }
    }
    switch (low) {
        case 0: return MouseButton::Left;
        case 1: return MouseButton::Middle;
        case 2: return MouseButton::Right;
        default: return MouseButton::None;  // X10's release: which button is not told
    }
}

bool MouseActs(const MouseReport& m)
{
    if (m.release || m.motion) return false;
    return m.button == MouseButton::Left || m.button == MouseButton::WheelUp || m.button == MouseButton::WheelDown;
}

bool MouseToScreen(MouseReport& m, int origin_column, int origin_row, int shown_rows)
{
    if (!MouseActs(m)) return false;
    const int column = m.column - origin_column;
    const int row = m.row - origin_row;
    if (m.column < 1 || m.row < 1 || column < 1 || column > ScreenColumns || row < 1 || row > shown_rows) return false;
    m.column = static_cast<std::uint16_t>(column);
    m.row = static_cast<std::uint16_t>(row);
    return true;
}

bool InGnuScreen(std::string_view term, bool sty_set, bool tmux_set)
{
    return sty_set || (SameWord(TerminalFamily(term), "screen") && !tmux_set);
}

bool MouseWanted(const TermCaps& caps, std::string_view zazize_mouse, bool allowed_by_command_line,
                 bool in_gnu_screen)
{
    if (!allowed_by_command_line || SameWord(zazize_mouse, "off")) return false;
    if (SameWord(zazize_mouse, "on")) return true;
    if (LinuxConsole(caps.name) || in_gnu_screen) return false;
    return caps.mouse_key || ModernTerminalFamily(caps.name);
}
