// The headless stand-in used by tests: the same cell buffer, a scripted key
// queue, and no terminal. Reading from an empty queue throws KeyScriptEnded
// at once instead of waiting for ever.
#pragma once

#include <string_view>

#include "platform/host.h"
#include "platform/keyboard.h"

struct KeyScriptEnded {};

class HeadlessHost final : public Host {
public:
    explicit HeadlessHost(bool monochrome = false) : monochrome_(monochrome) {}
    void WaitForKeys() override;
    void PollKeys() override {}
    void ShowScreen() override {}
    bool Monochrome() const override { return monochrome_; }

private:
    bool monochrome_;
};

// The key press that gives a program key code: a character code (1 to 255)
// or a scan code times 100 (codes above 255).
KeyPress KeyFromCode(int code);
void PushKeyCode(int code);
// Queues a paste of CP437 text, as the decoder gives one.
void PushPaste(std::string_view text);
