#include "platform/keyboard.h"

#include <array>
#include <cstddef>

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
}  // namespace

void PushKey(KeyPress k)
{
    if (count == QueueSize) return;
    queue[(head + count) % QueueSize] = k;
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
    const KeyPress k = queue[head];
    head = (head + 1) % QueueSize;
    --count;
    if (IsMouse(k)) last_mouse = k.mouse;
    return k;
}

const MouseReport& LastMouse() { return last_mouse; }

std::size_t QueuedKeys() { return count; }

void ClearKeys()
{
    head = 0;
    count = 0;
    last_mouse = MouseReport{};
}
