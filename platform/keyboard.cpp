#include "platform/keyboard.h"

#include <array>
#include <cstddef>
#include <utility>

#include "platform/headless.h"
#include "platform/host.h"

namespace {
// A ring of key presses; far more than a PC's keyboard buffer, so a paste
// into a field arrives whole.
constexpr std::size_t QueueSize = 4096;
std::array<KeyPress, QueueSize> queue{};
std::size_t head = 0;
std::size_t count = 0;
MouseReport last_mouse{};
PasteText last_paste{};
bool last_was_mouse = false;
}  // namespace

void PushKey(KeyPress k)
{
    if (count == QueueSize) return;
    queue[(head + count) % QueueSize] = std::move(k);
    ++count;
}

bool KeyWaiting()
{
    if (count == 0)
        if (Host* h = CurrentHost()) h->PollKeys();
    return count > 0;
}

KeyPress NextKey()
{
    while (count == 0) {
        if (Host* h = CurrentHost()) {
            h->WaitForKeys();
        } else {
            throw KeyScriptEnded{};
        }
    }
    KeyPress k = std::move(queue[head]);
    queue[head] = KeyPress{};
    head = (head + 1) % QueueSize;
    --count;
    last_was_mouse = IsMouse(k);
    if (last_was_mouse) last_mouse = k.mouse;
    if (IsPaste(k)) last_paste = k.paste;
    return k;
}

const MouseReport& LastMouse() { return last_mouse; }

const PasteText& LastPaste() { return last_paste; }

bool LastKeyWasMouse() { return last_was_mouse; }

std::size_t QueuedKeys() { return count; }

void ClearKeys()
{
    head = 0;
    count = 0;
    for (KeyPress& k : queue) k.paste = PasteText{};
    last_mouse = MouseReport{};
    last_paste = PasteText{};
    last_was_mouse = false;
}
