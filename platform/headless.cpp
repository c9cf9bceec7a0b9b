#include "platform/headless.h"

#include <string>
#include <utility>

void HeadlessHost::WaitForKeys() { throw KeyScriptEnded{}; }

KeyPress KeyFromCode(int code)
{
    // Codes above 255 are extended keys; the program's keys have scan codes of
    // 3 and more, so a code below 256 is always a character.
    if (code > 255) return {0, static_cast<std::uint8_t>(code / 100)};
    switch (code) {
        case 13: return {13, Scan::Enter};
        case 27: return {27, Scan::Esc};
        case 8: return {8, Scan::Backspace};
        case 9: return {9, Scan::Tab};
        default: return {static_cast<std::uint8_t>(code), 0};
    }
}

void PushKeyCode(int code) { PushKey(KeyFromCode(code)); }

void PushPaste(std::string_view text)
{
    KeyPress k{0, Scan::Paste};
    k.paste.text = std::string(text);
    PushKey(std::move(k));
}
