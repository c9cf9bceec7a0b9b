// The real terminal under the screen and keyboard: raw input, the cell
// buffer shown through terminfo, resizes, and the terminal given back clean on
// every way out, signals included.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/key_decoder.h"
#include "platform/screen_renderer.h"

class TerminalHost final : public Host {
public:
    // mouse_allowed false (--no-mouse): the mouse stays the terminal's.
    explicit TerminalHost(bool mouse_allowed = true);
    ~TerminalHost() override;
    TerminalHost(const TerminalHost&) = delete;
    TerminalHost& operator=(const TerminalHost&) = delete;

    bool Ready() const { return ready_; }
    const std::string& Problem() const { return problem_; }

    void WaitForKeys() override;
    void PollKeys() override;
    void ShowScreen() override;
    bool Monochrome() const override;

    // Gives the terminal back. With keep_console_text, the console lines at
    // the top of the screen (the closing text) are printed on the terminal's
    // normal screen so they stay readable.
    void Finish(bool keep_console_text);

private:
    void Present();
    void ProbeCharset(bool locale_utf8);
    std::string ReadWithin(int timeout_ms);
    void TakeDecoded();
    void ReadInput(int timeout_ms, bool may_time_out);
    void WriteAll(const std::string& bytes);
    bool WriteOut(const std::string& bytes);
    void QuerySize();

    bool ready_ = false;
    bool finished_ = false;
    std::string problem_;
    std::unique_ptr<ScreenRenderer> renderer_;
    std::unique_ptr<KeyDecoder> decoder_;
    std::vector<KeyPress> decoded_;
};
