#include "platform/keyboard.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "platform/headless.h"
#include "platform/host.h"

namespace {
// A ring of key presses; room for far more than a PC's keyboard buffer, so
// a paste into a field arrives whole. It grows as keys wait, up to that
// size: a session that is typed holds a handful.
constexpr std::size_t QueueSize = 4096;
constexpr std::size_t FirstQueueSize = 16;
std::vector<KeyPress> queue;
std::size_t head = 0;
std::size_t count = 0;
MouseReport last_mouse{};

// Makes room for more waiting keys, keeping their order.
void GrowQueue()
{
    std::vector<KeyPress> bigger(std::min(QueueSize, std::max(FirstQueueSize, queue.size() * 2)));
    for (std::size_t i = 0; i < count; ++i) bigger[i] = std::move(queue[(head + i) % queue.size()]);
    queue.swap(bigger);
    head = 0;
}
PasteText last_paste{};
bool last_was_mouse = false;
}  // namespace

void PushKey(KeyPress k)
{
    if (count == QueueSize) return;
    if (count == queue.size()) GrowQueue();
    queue[(head + count) % queue.size()] = std::move(k);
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
    head = (head + 1) % queue.size();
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
